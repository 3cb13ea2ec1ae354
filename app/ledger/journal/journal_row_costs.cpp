// The cost centres of the journal window's rows. Each row of the entry, over all its row pages, has a state with the
// allocation list of each side; the row's mark RNCR says whether each side takes part ("-"), is covered ("*") or
// still has value to assign ("."). The lists are read back from the entry's movement when it is loaded, and go with
// the entry's request as the movement that replaces it.
#include "app/ledger/journal/journal_row_costs.h"

#include "app/archives/amounts.h"
#include "app/archives/row_pages.h"
#include "app/ledger/cost_centres/movements_from_entries.h"
#include "app/ledger/journal/journal_head_fields.h"
#include "app/ledger/journal/journal_window.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/ledger/entry_cost_movements.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/forms/form_def.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/causals.h"
#include "records/rules/posting_dates.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <vector>

namespace {

// Bits of a row state's flags, one for each side that takes part; the single side of the types
// other than General uses the debit bit.
constexpr std::uint32_t debit_flag = 1;
constexpr std::uint32_t credit_flag = 2;

bool by_card() { return session().status.cost_centre_mode.get() == CostCentreMode::Custom; }

// The start date itself already counts as inside.
bool allocates_on_date(DayNumber date) { return is_on_or_after_date(session().status.cost_centres_since, date); }

// Place of the side in list_accounts and in the sources of distribute_rows_by_card; None shares
// place 0 with Debit.
int side_index(RowSide side) { return side == RowSide::Credit ? 1 : 0; }
// The number by which a movement row names its side in journal_side; None counts as 1, like Debit.
int side_number(RowSide side) { return side == RowSide::Credit ? 2 : 1; }

FourCharCode account_field(EntryType type, RowSide side) {
    if (type != EntryType::General)
        return "RNCP"_cc;
    return side == RowSide::Credit ? "RNAV"_cc : "RNDA"_cc;
}

/// The sides of a row of that type: both of a general row, the counter-account's of the others.
std::vector<RowSide> sides_of(EntryType type) {
    if (type == EntryType::General)
        return {RowSide::Debit, RowSide::Credit};
    return {RowSide::None};
}

AllocationList& side_list(RowCostState& cost, RowSide side) {
    return side == RowSide::Credit ? cost.second_list : cost.first_list;
}
const AllocationList& side_list(const RowCostState& cost, RowSide side) {
    return side == RowSide::Credit ? cost.second_list : cost.first_list;
}
// The types other than General keep their kind in row_kind, while their list shares first_list
// with the debit side.
AllocationKind& side_kind(RowCostState& cost, EntryType type, RowSide side) {
    if (type != EntryType::General)
        return cost.row_kind;
    return side == RowSide::Credit ? cost.credit_kind : cost.debit_kind;
}
AllocationKind side_kind(const RowCostState& cost, EntryType type, RowSide side) {
    // The cast only lets the two forms share one choice of field; the kind is read and returned by
    // value.
    return side_kind(const_cast<RowCostState&>(cost), type, side);
}
std::uint32_t side_flag(EntryType type, RowSide side) {
    return type == EntryType::General && side == RowSide::Credit ? credit_flag : debit_flag;
}

// The vector grows on demand, with untouched states for the rows in between. Growth can move the
// states, so a reference from an earlier call must not be used after a call with a higher index.
RowCostState& cost_of(JournalEditState& state, int index) {
    if (index >= static_cast<int>(state.row_costs.size()))
        state.row_costs.resize(static_cast<std::size_t>(index) + 1);
    return state.row_costs[static_cast<std::size_t>(index)];
}

int first_shown_row(const JournalEditState& state) {
    return state.archive ? state.archive->window.current_page * rows_per_page : 0;
}

/// One row of the entry: its bytes in the row form's layout, from the page shown or from the window's store.
struct EntryRow {
    // A view, not a copy: what set_row_mark writes through it lands in the form's record or in the
    // page store.
    RecordDescriptor values;
    int index = 0;  ///< from 0 over all row pages
    int shown = -1; ///< its row in the page shown; -1 on another page
};

// Gives nothing when the type has no row collection or when neither the form nor the store holds
// the whole row. Callers walking the entry take that as its end.
std::optional<EntryRow> entry_row(JournalEditState& state, FormView* rows, int index) {
    const std::optional<RowCollection> collection = row_collection_of(state.type);
    if (!collection)
        return std::nullopt;
    const std::size_t size = collection->typed.record_size;
    const int shown = index - first_shown_row(state);
    // A row of the page shown is read from the form, where its current values are; with a null
    // form even that page comes from the store.
    if (rows && shown >= 0 && shown < std::max(rows->def().data_rows, 1)) {
        const ByteSpan record = rows->record();
        // The form's record holds its rows one after another at equal width, and the typed record
        // may be narrower than that. A record of 600 bytes with 10 rows has a width of 60, so row
        // 3 starts at byte 180.
        const std::size_t width = record.size() / std::max(rows->def().data_rows, 1);
        if ((shown + 1) * width <= record.size() && size <= width)
            return EntryRow{RecordDescriptor(collection->typed, record.subspan(shown * width, size)), index, shown};
    }
    if (!state.archive)
        return std::nullopt;
    const ByteSpan stored = page_row(*state.archive, index);
    if (stored.size() < size)
        return std::nullopt;
    return EntryRow{RecordDescriptor(collection->typed, stored.first(size)), index, -1};
}

/// Every row of the entry, on every page.
int entry_row_count(const JournalEditState& state, const FormView* rows) {
    // Counts the places for rows, filled or not: 3 pages of 10 give 30. It is an upper bound, and
    // the loops still stop at the first row that entry_row cannot give.
    const int pages = state.archive ? std::max(state.archive->window.page_count, 1) : 1;
    const int per_page = rows ? std::max(rows->def().data_rows, 1) : rows_per_page;
    return pages * per_page;
}

DayNumber registration_date(const JournalEditState& state) {
    const FormView* head = journal_head_form(state);
    return head ? shown_registration_date(*head) : DayNumber();
}

/// The date that the shares' periods start from: the document's, else the registration's.
DayNumber distribution_date(const JournalEditState& state) {
    // The distribution date is used only when set. Whether a row takes part at all is decided
    // elsewhere by the registration date, not by this one.
    return state.distribution_date.is_set() ? state.distribution_date : registration_date(state);
}

CausalType causal_type(const JournalEditState& state) { return state.causal ? state.causal->type.get() : CausalType{}; }

/// What the side divides, as the movements of stored entries count it.
Amount side_amount(const JournalEditState& state, ConstRecordDescriptor row, RowSide side) {
    return entry_side_amount(state.type, row, side_number(side), causal_type(state));
}

char side_mark(const JournalEditState& state, const RowCostState& cost, ConstRecordDescriptor row, RowSide side) {
    if (side_kind(cost, state.type, side) == AllocationKind::None)
        return '-';
    return compare_allocation_total(side_amount(state, row, side), side_list(cost, side)) == 0 ? '*' : '.';
}

void set_row_mark(JournalEditState& state, FormView* rows, EntryRow& row) {
    const RowCostState& cost = cost_of(state, row.index);
    // The first character is the debit or the only side, the second the credit and blank in the
    // other types. A general row with its debit covered and its credit outside the cost centres
    // shows "*-".
    std::string mark(2, ' ');
    mark[0] = side_mark(state, cost, row.values, state.type == EntryType::General ? RowSide::Debit : RowSide::None);
    if (state.type == EntryType::General)
        mark[1] = side_mark(state, cost, row.values, RowSide::Credit);
    const Text<2> text(mark);
    // The row's bytes are written whichever page it is on; the form is told only of a row that it
    // shows.
    set_field_value(row.values, "RNCR"_cc, text);
    if (rows && row.shown >= 0)
        set_row_value(*rows, "RNCR"_cc, row.shown, text);
}

/// By card, a general side is divided again over the account of its other side: the sub-account itself, or the
/// counterpart of a customer or supplier. None otherwise.
Text<10> counter_account(const JournalEditState& state, ConstRecordDescriptor row, RowSide side) {
    if (!by_card() || state.type != EntryType::General)
        return {};
    // The sides cross over here: the credit looks at the debit account and the debit at the credit
    // account.
    const Text<10> other = field_value<Text<10>>(row, side == RowSide::Credit ? "RNDA"_cc : "RNAV"_cc);
    const AccountCodeKind kind = classify_account_code(other.trimmed());
    if (kind == AccountCodeKind::SubAccount)
        return other;
    if (kind == AccountCodeKind::Customer || kind == AccountCodeKind::Supplier)
        if (const std::optional<DBCFRecord> party = find_party(other))
            return party->counterpart_account;
    return {};
}

/// The kind of the account's group, whatever the company's mode: what chooses the default rule.
AllocationKind group_kind(const Text<10>& account) {
    DBSKRecord group;
    // Only the first level of the code is looked up, so the nature is that of the group and not of
    // the account's own card.
    if (db::value_or_reported(db::find(group, AccountKey::by_code, Text<10>(copy_code_level(account.view(), 10, 1)))) ==
        0)
        return AllocationKind::None;
    switch (group.nature.get()) {
        case AccountNature::Costs: return AllocationKind::Costs;
        case AccountNature::Revenues: return AllocationKind::Revenues;
        default: return AllocationKind::None;
    }
}

/// By card, what a general side is divided by: the account of its other side, with that account's rule.
struct CardSource {
    // Becomes the account of each share made from this source, in place of the divided side's own
    // account.
    Text<10> account;
    Text<10> rule;
    AllocationKind kind = AllocationKind::None;
};

// Gives a source only for a sub-account whose card is found. open_item_source relies on this test
// for an account that it passes on unchecked.
std::optional<CardSource> card_source_of(const Text<10>& account) {
    DBSKRecord card;
    if (classify_account_code(account.trimmed()) != AccountCodeKind::SubAccount ||
        db::value_or_reported(db::find(card, AccountKey::by_code, account)) == 0)
        return std::nullopt;
    return CardSource{account, card.cost_centre_split, group_kind(account)};
}

/// The account that the entry which made the open item moved: row 1's debit or credit, else row 2's credit or debit,
/// the first that is a sub-account.
std::optional<CardSource> open_item_source(const Text<10>& party, const Text<12>& reference) {
    DBPARecord item;
    // The key is the first six characters of the party's code, then the year and the document
    // number cut from the reference at its second character, as propose_open_item joins them.
    if (db::value_or_reported(db::find(item, OpenItemKey::by_document, Text<6>(party.view().substr(0, 6)),
                                       Text<2>(reference.view().substr(0, 2)),
                                       Text<10>(reference.view().substr(2, 10)))) == 0)
        return std::nullopt;
    DBPNRecord entry;
    const RecordId id = db::value_or_reported(db::find(entry, JournalEntryKey::by_number, item.journal_entry));
    std::vector<DBRNRow> rows;
    if (id == 0 || db::read_rows(rows, id).failed())
        return std::nullopt;
    const auto is_sub_account = [](const Text<10>& code) {
        return classify_account_code(code.trimmed()) == AccountCodeKind::SubAccount;
    };
    // In row 2 the debit is taken without a test when the credit is no sub-account, and
    // card_source_of then turns it down if it is none either. An entry with a customer in debit
    // and a sub-account in credit on row 1 gives that credit account.
    std::optional<Text<10>> chosen;
    if (!rows.empty() && is_sub_account(rows[0].debit))
        chosen = rows[0].debit;
    else if (!rows.empty() && is_sub_account(rows[0].credit))
        chosen = rows[0].credit;
    else if (rows.size() > 1)
        chosen = is_sub_account(rows[1].credit) ? rows[1].credit : rows[1].debit;
    return chosen ? card_source_of(*chosen) : std::nullopt;
}

std::optional<CardSource> by_card_source(ConstRecordDescriptor row, RowSide side) {
    const Text<10> other = field_value<Text<10>>(row, side == RowSide::Credit ? "RNDA"_cc : "RNAV"_cc);
    const AccountCodeKind kind = classify_account_code(other.trimmed());
    if (kind == AccountCodeKind::SubAccount)
        return card_source_of(other);
    if (kind != AccountCodeKind::Customer && kind != AccountCodeKind::Supplier)
        return std::nullopt;
    const Text<12> reference = field_value<Text<12>>(row, "RNAP"_cc);
    // A row that names an open item is divided by the entry behind that item. If that gives
    // nothing, the party's counterpart account is not tried in its place.
    if (!reference.is_blank())
        return open_item_source(other, reference);
    const std::optional<DBCFRecord> party = find_party(other);
    if (!party || party->counterpart_account.is_blank())
        return std::nullopt;
    // Here the rule is the party's own, not that of the account's card, and the kind follows from
    // the party: costs for a supplier, revenues for a customer.
    return CardSource{party->counterpart_account, party->allocation_rule,
                      kind == AccountCodeKind::Supplier ? AllocationKind::Costs : AllocationKind::Revenues};
}

ReplaceAllocationQuestion replace_question(JournalEditState& state) {
    return [&state] {
        // A "Yes" is remembered in the state and answers the later rows without a new box; a "No"
        // is not, so the next replacement asks again. The function holds the state by reference
        // and must not outlive it.
        if (state.allocation_question_answered)
            return true;
        const bool yes = show_message_box(program_text("CCHN"_cc), 1, ButtonSet::NoYes) == 0;
        state.allocation_question_answered = yes;
        return yes;
    };
}

/// Classifies the side's account and builds, rebuilds or divides again its list; `blank` takes the account as
/// blank, which frees the list.
ErrorCode refresh_side(JournalEditState& state, FormView* rows, EntryRow& row, RowSide side, bool blank = false) {
    RowCostState& cost = cost_of(state, row.index);
    const Text<10> account = blank ? Text<10>() : field_value<Text<10>>(row.values, account_field(state.type, side));
    // The registration date decides whether the account takes part, while the request below dates
    // the shares by the distribution date.
    const AllocationKind kind =
        allocates_on_date(registration_date(state)) ? account_allocation_kind(account) : AllocationKind::None;
    AllocationList& list = side_list(cost, side);
    side_kind(cost, state.type, side) = kind;
    // Cleared first and set again only for a side that takes part, so a side that drops out cannot
    // keep its old bit.
    cost.flags &= ~side_flag(state.type, side);
    ErrorCode result = ok;
    if (kind == AllocationKind::None) {
        list.reset();
        // The remembered account goes with the list, so the same account typed again later is
        // divided anew.
        cost.list_accounts[side_index(side)] = Text<10>();
    } else {
        cost.flags |= side_flag(state.type, side);
        const Amount amount = side_amount(state, row.values, side);
        Text<10>& built_for = cost.list_accounts[side_index(side)];
        if (list && account == built_for) {
            // The same account with another amount: the shares stay, their amounts follow.
            if (compare_allocation_total(amount, list) != 0)
                reapportion_allocation(*list, amount, counter_account(state, row.values, side));
        } else {
            // The previous account is given only when there is a list to replace; a first division
            // has none.
            const AllocationRequest request{.account = account,
                                            .amount = amount,
                                            .previous_account = list ? built_for : Text<10>(),
                                            .kind = kind,
                                            .date = distribution_date(state)};
            bool kept = false;
            // Passes the question on and notes a "No", because the shares that stay must be
            // treated differently after the call. The question may go unasked, and kept then stays
            // false.
            const ReplaceAllocationQuestion ask = [&kept, question = replace_question(state)] {
                kept = !question();
                return !kept;
            };
            result = allocate_to_cost_centres(list, request, ask);
            // Shares kept on "No" now divide the new account: those that went with the old one follow it.
            if (kept && list)
                for (AllocationEntry& share : *list)
                    if (share.account == built_for)
                        share.account = account;
            // Updated last, since the request and the renaming of kept shares both need the old
            // account. If a side goes from account A to B and the user answers "No", the shares
            // under A are put under B.
            built_for = account;
        }
    }
    // The mark depends on the kind and the list, so it is set after both are final.
    set_row_mark(state, rows, row);
    return result;
}

/// A list read back or made by rule: each share as its part of what the list divides, cut at 2 decimals.
void set_shares_from_amounts(std::vector<AllocationEntry>& list) {
    // The total must be complete before the first share is taken, hence two passes. Amounts of
    // 30.00 and 60.00 divide 90.00 into 33.33 and 66.66.
    Amount total;
    for (const AllocationEntry& entry : list)
        add_amount_cur(entry.amount, total);
    for (AllocationEntry& entry : list)
        entry.share = share_of_amount(entry.amount, total);
}

/// A movement row's amount in the sign of the share: the builder's sign turned back.
bool movement_sign_negated(EntryType type, int side, CausalType causal) {
    switch (type) {
        // By card the credit side is turned, otherwise the debit side.
        case EntryType::General: return by_card() ? side == 2 : side == 1;
        case EntryType::VatDocument:
        // For documents the causal's sign decides; a causal for which no sign is known turns
        // nothing.
        case EntryType::EuDocument: return is_causal_sign_negative(causal).value_or(false);
        default: return false;
    }
}

/// The side's list from the movement rows of the entry's row, in their order.
void rebuild_side(const JournalEditState& state, std::int32_t entry, int position, RowSide side, const Amount& amount,
                  AllocationList& list) {
    list.emplace();
    db::Scan<DBRBRow> rows(CostMovementRowKey::by_journal_row, Int32(entry),
                           Int16(static_cast<std::int16_t>(position)));
    while (const DBRBRow* row = rows.next()) {
        // The key covers the entry and the row only, so rows of both sides come through and the
        // other side's are passed over.
        if (row->journal_side.get() != side_number(side))
            continue;
        AllocationEntry share;
        init_allocation_entry(share);
        share.cost_centre = row->cost_centre;
        // The description is looked up now and cut to the 30 characters of the share; without one
        // the field keeps its initial value.
        if (const std::optional<Text<40>> description = cost_centre_description(row->cost_centre))
            share.description = Text<30>(description->view().substr(0, 30));
        share.account = row->account;
        share.amount =
            movement_sign_negated(state.type, side_number(side), causal_type(state)) ? -row->amount : row->amount;
        // The current, proposed and accepted values start equal. move_allocation_periods compares
        // the last two, so a period read back counts as unchanged and follows the document date.
        share.period_start = share.proposed_start = share.accepted_start = row->period_start;
        share.period_end = share.proposed_end = share.accepted_end = row->period_end;
        share.out_of_budget = share.proposed_out_of_budget = share.accepted_out_of_budget =
            Int16(static_cast<std::int16_t>(to_underlying(row->out_of_budget.get())));
        share.repeatable = share.proposed_repeatable = share.accepted_repeatable =
            Int16(static_cast<std::int16_t>(to_underlying(row->repeatable.get())));
        share.job = share.loaded_job = row->job;
        list->push_back(share);
    }
    (void)rows.status();
    // The shares of a list that adds up come to 100: the rounding goes to the largest.
    Amount total;
    Percent shares;
    std::size_t largest = 0;
    for (std::size_t n = 0; n < list->size(); ++n) {
        AllocationEntry& share = (*list)[n];
        share.share = share_of_amount(share.amount, amount);
        add_amount_cur(share.amount, total);
        (void)DNAdd(ScaleRule::Larger, Rounding::Cut, share.share, shares);
        // The comparison is strict, so the first of several equal shares takes the rounding.
        if (share.share > (*list)[largest].share)
            largest = n;
    }
    // Amounts of 30.00, 30.00 and 30.00 over 90.00 are each cut to 33.33, which makes 99.99; the
    // missing 0.01 goes to the first and makes it 33.34. A list that does not add up to the side's
    // amount keeps its shares as they are.
    if (!list->empty() && total == amount && shares != Percent(100_dec)) {
        Percent rest = 100_dec;
        (void)DNSubtract(ScaleRule::Larger, Rounding::Cut, shares, rest);
        (void)DNAdd(ScaleRule::Larger, Rounding::Cut, rest, (*list)[largest].share);
    }
}

} // namespace

bool cost_centres_on() { return (session().status.uses_cost_centres.get() & 1) != 0; }

// The head must already show the new date when this is called: refresh_side reads the registration
// date from there and not from `after`.
void reallocate_rows_for_date(JournalEditState& state, FormView& rows, DayNumber before, DayNumber after) {
    const bool was_on = allocates_on_date(before);
    // Only crossing the start of the cost centres matters. Two dates on the same side of it leave
    // every list as it is.
    if (was_on == allocates_on_date(after))
        return;
    // Moving in, each side is divided from its rule as typed anew; moving out, each loses its list.
    if (!was_on)
        state.previous_accounts = {};
    for (int index = 0; index < entry_row_count(state, &rows); ++index) {
        std::optional<EntryRow> row = entry_row(state, &rows, index);
        if (!row)
            break;
        // Sides without an account are passed over. When moving out, was_on makes refresh_side
        // take the account as blank, which frees the list.
        for (const RowSide side : sides_of(state.type))
            if (!field_value<Text<10>>(row->values, account_field(state.type, side)).is_blank())
                (void)refresh_side(state, &rows, *row, side, was_on);
    }
}

ErrorCode refresh_row_allocation(JournalEditState& state, FormView& rows, int row, RowSide side) {
    // The row number counts within the page shown and is turned into the index over all pages, by
    // which the states are kept.
    std::optional<EntryRow> entry = entry_row(state, &rows, first_shown_row(state) + row);
    if (!entry)
        return ok;
    // The side passed in counts only for a general entry; the other types have one side, whatever
    // the caller names.
    return refresh_side(state, &rows, *entry, state.type == EntryType::General ? side : RowSide::None);
}

void move_allocation_periods(JournalEditState& state, FormView&, DayNumber document_date) {
    for (RowCostState& cost : state.row_costs) {
        if (!cost.first_list)
            continue;
        for (AllocationEntry& share : *cost.first_list) {
            // A share without a cost centre has nothing to date and is passed over.
            if (share.cost_centre.is_blank())
                continue;
            // A period changed in the dialog is the user's: only one still as first proposed follows the date.
            if (share.proposed_start == share.accepted_start)
                share.period_start = share.accepted_start = share.proposed_start = document_date;
            // Start and end are judged apart: if only the end was changed in the dialog, the start
            // still follows the date and the end stays.
            if (share.proposed_end == share.accepted_end)
                share.period_end = share.accepted_end = share.proposed_end = document_date;
        }
    }
}

bool current_side_allocated(const JournalEditState& state) {
    const int index = first_shown_row(state) + state.current_row;
    // A row without a state yet has not been classified, so it counts as not allocated; the vector
    // is not grown for the question.
    if (index < 0 || index >= static_cast<int>(state.row_costs.size()))
        return false;
    const RowCostState& cost = state.row_costs[static_cast<std::size_t>(index)];
    if (state.type != EntryType::General)
        return cost.flags != 0;
    // Columns 1 and 4 stand for the debit side, 2 and 5 for the credit side; any other column
    // belongs to neither.
    switch (state.current_column) {
        case 1:
        case 4: return (cost.flags & debit_flag) != 0;
        case 2:
        case 5: return (cost.flags & credit_flag) != 0;
        default: return false;
    }
}

ErrorCode check_row_allocations(JournalEditState& state, FormView&, FormView& rows) {
    bool incomplete = false;
    bool subject = false;
    for (int index = 0; index < entry_row_count(state, &rows); ++index) {
        const std::optional<EntryRow> row = entry_row(state, &rows, index);
        if (!row)
            break;
        for (const RowSide side : sides_of(state.type)) {
            if (field_value<Text<10>>(row->values, account_field(state.type, side)).is_blank())
                continue;
            // The mark is worked out again from the current amount and list, so the answer does
            // not rest on the text in RNCR.
            const char mark = side_mark(state, cost_of(state, index), row->values, side);
            incomplete = incomplete || mark == '.';
            subject = subject || mark != '-';
        }
    }
    // A side with value still to assign outweighs the warning below, and one such side on any page
    // is enough.
    if (incomplete)
        return msg::allocation_incomplete;
    // The warning needs three things: a side that takes part, the setting that asks for it, and no
    // distribution dialog opened so far. An answer above 0 refuses the field, any other lets it
    // pass.
    if (subject && session().status.warns_of_cost_centre.get() != 0 && !state.distribution_opened)
        return show_message_by_code(msg::rows_never_distributed) > 0 ? ErrorCode(field_answer::refused) : ok;
    return ok;
}

void close_up_row_states(JournalEditState& state, FormView& rows) {
    // A row without its first account is not stored: what it had of the cost centres goes with it.
    for (int index = 0; index < static_cast<int>(state.row_costs.size()); ++index) {
        const std::optional<EntryRow> row = entry_row(state, &rows, index);
        if (!row)
            break;
        // The layout names the account fields that decide whether a row is stored; for a type with
        // two of them, either one keeps the row.
        const EntryTypeLayout& layout = entry_type_layout(state.type);
        const bool kept = !field_value<Text<10>>(row->values, layout.first_account).is_blank() ||
                          (layout.second_account != FourCharCode::None &&
                           !field_value<Text<10>>(row->values, layout.second_account).is_blank());
        // Emptied in place and not erased: the states after it must keep the index of their rows.
        if (!kept)
            state.row_costs[static_cast<std::size_t>(index)] = RowCostState{};
    }
}

void free_row_allocations(JournalEditState& state) {
    state.row_costs.clear();
    state.distribution.reset();
    // With no row recorded, take_row_distribution does nothing even if it is called later.
    state.distribution_row = -1;
    state.distribution_side = RowSide::None;
    state.cost_movement_number = 0;
}

void clear_row_allocations(JournalEditState& state, int from, int to) {
    // The range leaves out `to` and is cut to the states that exist: from -1 to 5 with 3 states
    // clears 0, 1 and 2.
    for (int row = std::max(from, 0); row < std::min(to, static_cast<int>(state.row_costs.size())); ++row)
        state.row_costs[static_cast<std::size_t>(row)] = RowCostState{};
}

// The mark's field is hatched on every row while the company does not use cost centres, and open
// again when it does.
void set_cost_mark_column(FormView& rows) {
    const bool on = cost_centres_on();
    for (int row = 0; row < std::max(rows.def().data_rows, 1); ++row)
        if (const int field = row_field(rows, "RNCR"_cc, row))
            (void)FMSetFieldOptions(rows, field, SlotFlags::Hatched, !on);
}

void load_row_costs(JournalEditState& state, ArchiveDesc& archive, std::int32_t entry_number) {
    state.row_costs.clear();
    // Stays 0 when no movement is found for the entry; carry_row_costs passes the number on to the
    // head of the movement it builds.
    state.cost_movement_number = 0;
    DBMCRecord movement;
    const bool has_movement =
        db::value_or_reported(db::find(movement, CostMovementKey::by_journal_entry, Int32(entry_number))) != 0;
    if (has_movement)
        state.cost_movement_number = movement.head.number.get();
    const int count = archive.window.rows_in_use;
    // When the cost centres are off or the entry precedes their start, each side gets the kind
    // None and the mark "-", and no list is read.
    const bool on = cost_centres_on() && allocates_on_date(registration_date(state));
    for (int index = 0; index < count; ++index) {
        // The null form makes entry_row take the rows from the page store, the current page's
        // included.
        std::optional<EntryRow> row = entry_row(state, nullptr, index);
        if (!row)
            break;
        RowCostState& cost = cost_of(state, index);
        for (const RowSide side : sides_of(state.type)) {
            const Text<10> account = field_value<Text<10>>(row->values, account_field(state.type, side));
            const AllocationKind kind = on ? account_allocation_kind(account) : AllocationKind::None;
            side_kind(cost, state.type, side) = kind;
            if (kind == AllocationKind::None)
                continue;
            cost.flags |= side_flag(state.type, side);
            // Remembering the account lets refresh_side see it as unchanged later, so a new amount
            // divides the loaded shares again instead of starting from the rule.
            cost.list_accounts[side_index(side)] = account;
            // A side that the movement does not name has no list: it counts as covered, as one never divided.
            if (has_movement)
                rebuild_side(state, entry_number, index + 1, side, side_amount(state, row->values, side),
                             side_list(cost, side));
        }
        set_row_mark(state, nullptr, *row);
    }
}

void distribute_rows_by_card(JournalEditState& state, FormView& rows, bool all) {
    // An entry registered before the cost centres began takes no part in them.
    if (state.type != EntryType::General || !by_card() || !allocates_on_date(registration_date(state)))
        return;
    const DayNumber date = distribution_date(state);
    // What each row's side is divided by, found once for the whole pass: step 2 asks it of every other row.
    std::vector<std::array<std::optional<std::optional<CardSource>>, 2>> sources;
    const auto source_of = [&](const EntryRow& row, RowSide side) -> const std::optional<CardSource>& {
        // Growing the vector can move what was returned before, so a reference from here is used
        // up before the next call.
        if (row.index >= static_cast<int>(sources.size()))
            sources.resize(static_cast<std::size_t>(row.index) + 1);
        std::optional<std::optional<CardSource>>& found =
            sources[static_cast<std::size_t>(row.index)][side_index(side)];
        if (!found)
            found = by_card_source(row.values, side);
        return *found;
    };
    for (int index = 0; index < entry_row_count(state, &rows); ++index) {
        std::optional<EntryRow> row = entry_row(state, &rows, index);
        if (!row)
            break;
        RowCostState& cost = cost_of(state, index);
        bool marked = false;
        for (const RowSide side : {RowSide::Debit, RowSide::Credit}) {
            const Text<10> account = field_value<Text<10>>(row->values, account_field(state.type, side));
            if (account.is_blank())
                continue;
            marked = true;
            // Sides whose account is not divided by card keep their list, but the row's mark is
            // still refreshed at the end.
            if (account_allocation_kind(account) != AllocationKind::ByCard)
                continue;
            const Amount amount = side_amount(state, row->values, side);
            AllocationList& list = side_list(cost, side);
            // A list read back from the movement, or divided in the dialog, stays unless it no longer adds up.
            if (!all && list && compare_allocation_total(amount, list) == 0)
                continue;
            const RowSide other_side = side == RowSide::Credit ? RowSide::Debit : RowSide::Credit;
            const Text<10> other = field_value<Text<10>>(row->values, account_field(state.type, other_side));
            // With nothing on the other side there is no account to divide by, and the side stays
            // as it is.
            if (other.is_blank())
                continue;
            // The other side's account, or, when it names neither a sub-account nor a customer or supplier, the
            // accounts that the other rows hold on that side, each with its own amount.
            const auto divide_by = [&](const CardSource& source, const Amount& part, bool append) {
                // Remembers where the new shares begin, so that an appended part puts its account
                // on its own shares and not on those of the parts before.
                const std::size_t first = list ? list->size() : 0;
                const AllocationRequest request{.rule = source.rule,
                                                .account = source.account,
                                                .amount = part,
                                                .kind = source.kind,
                                                .date = date,
                                                .force = true,
                                                .append = append};
                // The side keeps what it had; a failed read is told.
                if (const ErrorCode divided = allocate_to_cost_centres(list, request, {});
                    divided.failed() && !is_engine_failure(divided))
                    report_error(divided);
                if (list)
                    for (std::size_t n = append ? first : 0; n < list->size(); ++n)
                        (*list)[n].account = source.account;
            };
            const AccountCodeKind other_kind = classify_account_code(other.trimmed());
            if (other_kind == AccountCodeKind::SubAccount || other_kind == AccountCodeKind::Customer ||
                other_kind == AccountCodeKind::Supplier) {
                // A sub-account, customer or supplier that gives nothing to divide by leaves the side as it is.
                const std::optional<CardSource>& source = source_of(*row, side);
                if (!source)
                    continue;
                divide_by(*source, amount, false);
            } else {
                bool appends = false;
                // Each other row gives its account on the opposite side and its amount there. If
                // row 1 debits 100.00 against "#" and rows 2 and 3 credit 60.00 and 40.00, the
                // first part replaces the list, the second is appended, and the two make 100.00.
                for (int each = 0; each < entry_row_count(state, &rows); ++each) {
                    if (each == index)
                        continue;
                    const std::optional<EntryRow> counter = entry_row(state, &rows, each);
                    if (!counter)
                        break;
                    const std::optional<CardSource>& found = source_of(*counter, side);
                    if (!found)
                        continue;
                    divide_by(*found, side_amount(state, counter->values, other_side), appends);
                    appends = true;
                }
            }
            if (!list)
                continue;
            // The parts were divided separately, so the percentages are taken again over the whole
            // list: parts of 60.00 and 40.00 come to 60 and 40.
            set_shares_from_amounts(*list);
            side_kind(cost, state.type, side) = AllocationKind::ByCard;
            cost.flags |= side_flag(state.type, side);
            // The side's own account is remembered here, although its shares carry the accounts
            // that it was divided by.
            cost.list_accounts[side_index(side)] = account;
        }
        if (marked)
            set_row_mark(state, &rows, *row);
    }
}

void carry_row_costs(JournalEditState& state, ArchiveDesc& archive, ByteVector& extra) {
    if (state.type == EntryType::DailyTakings)
        return;
    const EntryTypeLayout& layout = entry_type_layout(state.type);
    const std::optional<RowCollection> collection = row_collection_of(state.type);
    if (!collection)
        return;
    const std::int32_t entry_number = archive.window.head.number.get();
    CostMovementDraft movement;
    fill_dbmc_head_from_entry(movement.head, entry_head(archive, state.type), entry_number, state.cost_movement_number,
                              state.type);
    // The rows kept are those that the collect kept, in their order: a movement row names the stored row's place.
    const std::size_t sent_size = layout.row.record_size;
    // Counts the rows kept, while index counts the window's places. With places 0 and 2 filled and
    // 1 empty, place 2 has position 2, and its bytes in the collected rows start at one record
    // size.
    int position = 0;
    for (int index = 0; index < archive.window.page_rows_allocated; ++index) {
        const ByteSpan stored = page_row(archive, index);
        if (stored.size() < collection->typed.record_size)
            break;
        const ConstRecordDescriptor typed(collection->typed, stored.first(collection->typed.record_size));
        const bool kept = !field_value<Text<10>>(typed, layout.first_account).is_blank() ||
                          (layout.second_account != FourCharCode::None &&
                           !field_value<Text<10>>(typed, layout.second_account).is_blank());
        if (!kept)
            continue;
        // Raised before the tests that may skip the row: a kept row without a state still takes
        // its place in the numbering.
        ++position;
        if (index >= static_cast<int>(state.row_costs.size()) ||
            static_cast<std::size_t>(position) * sent_size > archive.window.rows.size())
            continue;
        // The window's store and the collected rows have different layouts; the accounts were read
        // from the first, and the movement row is built from the second.
        const ConstRecordDescriptor sent(layout.row,
                                         ByteView(archive.window.rows).subspan((position - 1) * sent_size, sent_size));
        const RowCostState& cost = state.row_costs[static_cast<std::size_t>(index)];
        for (const RowSide side : sides_of(state.type)) {
            const AllocationList& list = side_list(cost, side);
            // A side without a part, or without a list, adds no movement row.
            if (side_kind(cost, state.type, side) == AllocationKind::None || !list)
                continue;
            for (const AllocationEntry& share : *list)
                append_dbrb_from_allocation(movement, sent, share, entry_number, position, state.type,
                                            side_number(side), causal_type(state));
        }
    }
    db::RequestOptions options;
    // What extra already holds goes in first, and the result is moved back, so the caller's
    // earlier parts are not lost by the assignment.
    options.extra = extra;
    db::carry_entry_cost_movement(options, db::WholeCostMovement{movement.head, movement.rows});
    extra = std::move(options.extra);
}

ErrorCode open_row_distribution(JournalEditState& state, ArchiveDesc& archive) {
    FormView* rows = journal_rows_form(state);
    if (!rows || !current_side_allocated(state))
        return ok;
    const int index = first_shown_row(state) + state.current_row;
    const std::optional<EntryRow> row = entry_row(state, rows, index);
    if (!row)
        return ok;
    RowSide side = RowSide::None;
    if (state.type == EntryType::General)
        side = state.current_column == 2 || state.current_column == 5 ? RowSide::Credit : RowSide::Debit;
    const RowCostState& cost = cost_of(state, index);
    std::shared_ptr<CostDistribution> distribution;
    try {
        // The dialog gets its own copy of the list. The row keeps its shares until
        // take_row_distribution brings the copy back.
        distribution = std::make_shared<CostDistribution>();
        if (const AllocationList& list = side_list(cost, side))
            distribution->list = *list;
    } catch (const std::bad_alloc&) {
        report_error(ER_NO_MEMORY, "LOMH"_cc);
        return ER_NO_MEMORY;
    }
    distribution->account = field_value<Text<10>>(row->values, account_field(state.type, side));
    DBSKRecord card;
    if (db::value_or_reported(db::find(card, AccountKey::by_code, distribution->account)) != 0)
        distribution->description = card.description;
    distribution->kind = group_kind(distribution->account);
    distribution->amount = side_amount(state, row->values, side);
    // Takings are dated by the registration even if a distribution date is set.
    distribution->document_date =
        state.type == EntryType::Takings ? registration_date(state) : distribution_date(state);
    // The row and side are recorded with the distribution because the user may be on another row
    // or page when the result is taken back.
    state.distribution = distribution;
    state.distribution_row = index;
    state.distribution_side = side;
    // Only a dialog that opened counts as the rows' distribution.
    const ErrorCode opened = open_cost_centre_dialog(archive, distribution);
    if (opened.succeeded())
        state.distribution_opened = true;
    else
        state.distribution.reset();
    return opened;
}

ErrorCode take_row_distribution(JournalEditState& state, FormView* rows) {
    // Taking the pointer out of the state makes the result count once: a second call finds nothing
    // and returns ok.
    const std::shared_ptr<CostDistribution> distribution = std::exchange(state.distribution, nullptr);
    if (!distribution || state.distribution_row < 0)
        return ok;
    RowCostState& cost = cost_of(state, state.distribution_row);
    try {
        // Only the list is replaced; the side's kind, flag and remembered account stay as they
        // were when the dialog was opened.
        side_list(cost, state.distribution_side) = distribution->list;
    } catch (const std::bad_alloc&) {
        report_error(ER_NO_MEMORY, "LOMH"_cc);
        return ER_NO_MEMORY;
    }
    // The mark is worked out after the new list is in place; for a row on another page it goes to
    // the store alone.
    if (std::optional<EntryRow> row = entry_row(state, rows, state.distribution_row))
        set_row_mark(state, rows, *row);
    return ok;
}
