// What the journal's head forms show beside the fields typed: the summary of the account a row names, the deferred
// VAT a collection settles, the protocol a register proposes, and the current row.
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/row_pages.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/chart/card_rules.h"
#include "app/ledger/journal/journal_head_fields.h"
#include "app/ledger/journal/journal_heads.h"
#include "app/ledger/journal/journal_row_costs.h"
#include "app/ledger/journal/journal_row_figures.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/item.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/journal_rows.h"
#include "records/tables/tbai.h"

// Finds the journal window's head and rows forms and fills in what the head shows beside its typed
// fields. Account codes are looked up for a name and a balance, a collection is linked to its
// deferred-VAT item, and the VAT shared out over the instalments is reduced by what the party is
// not charged. The results go into form fields or back to the caller, while the causal, the
// archive and the current row come from the shared JournalEditState. Most lookups that find
// nothing yield blanks or leave a field as it was instead of returning an error.
FormView* journal_head_form(const JournalEditState& state) {
    return state.dialog ? WMGetFormView(*state.dialog, "FM01"_cc) : nullptr;
}

FormView* journal_rows_form(const JournalEditState& state) {
    return state.dialog ? WMGetFormView(*state.dialog, "FM02"_cc) : nullptr;
}

void set_head_field_open(FormView& view, FourCharCode field, bool open) { set_field_editable(view, field, open); }

VatHandling causal_vat_handling(const JournalEditState& state) {
    return state.causal ? state.causal->vat_handling.get() : VatHandling{};
}

OpenItemHandling causal_open_item_handling(const JournalEditState& state) {
    return state.causal ? state.causal->open_item_handling.get() : OpenItemHandling{};
}

// Answers from the state's copy of the causal, so a caller that changes the causal has to store it
// in the state before asking, as causal_committed does.
bool settles_deferred_vat(const JournalEditState& state) {
    const VatHandling handling = causal_vat_handling(state);
    return handling == VatHandling::DeferredSettlement || handling == VatHandling::CashBasisSettlement;
}

DayNumber shown_registration_date(const FormView& head) { return field_value<DayNumber>(head, "MODT"_cc); }

// A register whose last protocol is 41 proposes 42. A day in the following fiscal year counts on
// from the separate last_protocol_next instead. Only the form is written: the register's own
// counters do not move here.
void propose_protocol(FormView& head, const TBRVRecord& vat_register, DayNumber day) {
    const bool following = get_fiscal_year_class(day) == FiscalYearClass::Following;
    const std::int32_t last = following ? vat_register.last_protocol_next.get() : vat_register.last_protocol.get();
    set_number(head, "MONP"_cc, last + 1);
    set_field_value(head, "MORI"_cc, vat_register.code);
}

void visit_entry_rows(const JournalEditState& state, FormView& rows, const std::function<void(ByteView row)>& visit) {
    const ByteSpan shown = rows.record();
    // At least one row, so that the division below never divides by zero. The form's record holds
    // its rows one after another: 800 bytes for 8 rows make a width of 100, and row 2 starts at
    // byte 200.
    const int data_rows = std::max(rows.def().data_rows, 1);
    const std::size_t width = shown.size() / data_rows;
    ArchiveDesc* archive = state.archive;
    // Without an archive there is one page and it is the current one, so the loop reads the form
    // alone and never reaches the dereference of the archive.
    const int pages = archive ? std::max(archive->window.page_count, 1) : 1;
    const int current = archive ? archive->window.current_page : 0;
    for (int page = 0; page < pages; ++page)
        for (int row = 0; row < data_rows; ++row) {
            if (page == current) {
                // The shown page is taken from the form, where the values now on screen are.
                visit(ByteView(shown).subspan(row * width, width));
            } else if (const ByteSpan stored = page_row(*archive, page * rows_per_page + row); !stored.empty()) {
                // A stored row may be shorter than the form's, so a visitor must not count on the
                // full width. value_in_row checks the bounds and gives a zero or blank value for a
                // field that lies beyond the end.
                visit(ByteView(stored).first(std::min(width, stored.size())));
            }
        }
}

namespace {

/// The VAT that the customer or supplier is not charged, by the rule by which the database posts the entry: all of
/// it, none, or (under a partial reverse charge) that of the rows whose VAT code asks for the integration entry. Before
/// a causal is chosen, the party's code tells the side.
Amount uncharged_row_vat(const JournalEditState& state, EntryType type, VatHandling handling, const Text<10>& party,
                         FormView* rows, const Amount& total) {
    // Works on a copy, so the causal in the state keeps its own type and VAT handling whatever is
    // set here.
    TBCCRecord causal = state.causal.value_or(TBCCRecord{});
    if (!state.causal)
        causal.type = classify_account_code(party.trimmed()) == AccountCodeKind::Customer ? CausalType::CustomerInvoice
                                                                                          : CausalType::SupplierInvoice;
    // The handling passed in replaces the causal's, so the charge rule judges the entry by the
    // handling its head shows.
    causal.vat_handling = handling;
    TBAIRecord ordinary;
    ordinary.needs_reverse_charge = YesNo::No;
    const bool charged_for_any = is_vat_charged_to_party(type, causal, nullptr);
    // The rule is asked twice, without a VAT code and with an ordinary one. Equal answers settle
    // the whole document: with a total of 22, a charged party gives 0 uncharged and an uncharged
    // one 22. Only differing answers make the rows worth reading, and without a rows form the
    // first answer has to do.
    if (charged_for_any == is_vat_charged_to_party(type, causal, &ordinary) || !rows)
        return charged_for_any ? Amount{} : total;
    const CompanyRules rules = company_rules();
    Amount uncharged;
    visit_entry_rows(state, *rows, [&](ByteView row) {
        // A row without a counterpart account does not count, whatever VAT its bytes still hold.
        if (value_in_row<Text<10>>(*rows, row, "RNCP"_cc).is_blank())
            return;
        TBAIRecord code;
        const bool known = db::value_or_reported(
                               db::find(code, VatCodeKey::by_code, value_in_row<Text<4>>(*rows, row, "RNCI"_cc))) != 0;
        // A code that is not found is judged as no code at all, not as an ordinary one.
        if (!is_vat_charged_to_party(type, causal, known ? &code : nullptr))
            add_amount_cur(rules, value_in_row<Amount>(*rows, row, "RNIV"_cc), uncharged);
    });
    return uncharged;
}

} // namespace

InstalmentTotals instalment_totals(const JournalEditState& state, EntryType type, FormView& head, FormView* rows) {
    const CompanyRules rules = company_rules();
    // The handling shown is the entry's own, which its stored instalments were built for.
    const auto handling = static_cast<VatHandling>(field_value<Int16>(head, "MOGI"_cc).get());
    // Starts from the whole VAT shown and takes off the uncharged part. With 22 shown and rows
    // worth 10 left uncharged, the instalments share out 12; when nothing is charged the VAT comes
    // to zero while the taxable stays whole.
    Amount charged = field_value<Amount>(head, "MOTV"_cc);
    subtract_amount_cur(rules,
                        uncharged_row_vat(state, type, handling, field_value<Text<10>>(head, "MOCF"_cc), rows, charged),
                        charged);
    return {fill_amount_pair_from_cur(rules, field_value<Amount>(head, "MOTM"_cc)),
            fill_amount_pair_from_cur(rules, charged)};
}

// ---- The account summary ----

namespace {

// Its empty value is what an unknown or blank code shows, so the head loses the name and balance
// of the account shown before.
struct AccountSummary {
    Text<40> name;
    Amount balance;
};

// The earlier year is added only while both years are open, the current one is selected and the
// status asks for it. As the current year is required, the previous totals are never added to
// themselves.
bool shows_previous_year_balance() {
    const SessionArea& area = session();
    return has(area.status.flags.get(), StatusFlags::TwoYearsOpen) && area.fiscal_year == FiscalYear::Current &&
           area.status.adds_previous_balance.get() != 0;
}

// The index into a record's totals: 0 for the current year, 1 for the previous one.
int selected_totals() { return session().fiscal_year == FiscalYear::Previous ? 1 : 0; }

// Customers and suppliers share one archive, read by a six-character code. The pointer to the
// previous totals refers to the local record, so the balance is worked out before that record goes
// away.
std::optional<AccountSummary> party_summary(std::string_view code) {
    DBCFRecord party;
    if (db::value_or_reported(db::find(party, PartyKey::by_code, Text<6>(code))) == 0)
        return std::nullopt;
    const ProgressiveTotals* previous = shows_previous_year_balance() ? &party.totals[1].latest : nullptr;
    return AccountSummary{party.name,
                          summary_balance(company_rules(), party.totals[selected_totals()].latest.balance, previous)};
}

std::optional<AccountSummary> sub_account_summary(std::string_view code) {
    const Text<10> account(code);
    DBSKRecord card;
    if (db::value_or_reported(db::find(card, AccountKey::by_code, account)) == 0)
        return std::nullopt;
    // Only the balance-sheet and memorandum groups carry their balance over from one year to the next.
    const ProgressiveTotals* previous = nullptr;
    // An account whose nature is not found gets the balance of the selected year alone.
    if (shows_previous_year_balance())
        if (const std::optional<AccountNature> nature = get_dbsk_field78(account);
            nature && carries_previous_balance(*nature))
            previous = &card.totals[1].latest;
    return AccountSummary{card.description,
                          summary_balance(company_rules(), card.totals[selected_totals()].latest.balance, previous)};
}

// The kind of the code decides which archive is read. A wildcard has a fixed program text for a
// name and no balance; other kinds, and codes without a record, end as an empty summary.
AccountSummary account_summary(const Text<10>& code) {
    const std::string_view trimmed = code.trimmed();
    std::optional<AccountSummary> found;
    switch (classify_account_code(trimmed)) {
        case AccountCodeKind::Customer:
        case AccountCodeKind::Supplier: found = party_summary(trimmed); break;
        case AccountCodeKind::SubAccount: found = sub_account_summary(trimmed); break;
        case AccountCodeKind::Wildcard: found = AccountSummary{Text<40>(program_text("DIVE"_cc)), {}}; break;
        default: break;
    }
    return found.value_or(AccountSummary{});
}

} // namespace

// Side 0 fills MOKD and MSLD, any other side MOKA and MSLA. Both fields are written each time,
// even with blanks, so a name never stands beside another account's balance.
void show_account_summary(JournalEditState&, FormView& head, const Text<10>& code, int side) {
    const AccountSummary summary = account_summary(code);
    set_field_value(head, side == 0 ? "MOKD"_cc : "MOKA"_cc, summary.name);
    set_field_value(head, side == 0 ? "MSLD"_cc : "MSLA"_cc, summary.balance);
}

// ---- Deferred VAT ----

void set_deferred_vat_access(JournalEditState& state, FormView& head, bool with_amount) {
    const bool open = settles_deferred_vat(state);
    set_head_field_open(head, "MOFD"_cc, open);
    // General entries pass true, and MOTV opens and closes together with MOFD. The VAT document
    // heads pass false, and the access to MOTV stays as it is.
    if (with_amount)
        set_head_field_open(head, "MOTV"_cc, open);
}

// Six characters of the party come first, then the reference. link_deferred_vat_item and
// open_item_committed cut the key again at 0, 6 and 8, so a change to this layout has to be made
// in all three.
std::string open_item_key(const Text<10>& party, const Text<12>& reference) {
    return std::string(party.view().substr(0, 6)) + std::string(reference.view());
}

void link_deferred_vat_item(JournalEditState& state, FormView& head, ByteView open_item_key, bool number_only) {
    // The parts read below: 6 for the party, 2 and 10 for the document. A shorter key would make
    // substr throw or return a cut part, so it is turned away first.
    constexpr std::size_t key_length = 18;
    if (!settles_deferred_vat(state) || open_item_key.size() < key_length)
        return;
    const std::string_view key = text_of(open_item_key);
    DBFDRecord item;
    // An item that is not found leaves MOFD and MOTV as they were, and the caller is not told.
    if (db::value_or_reported(db::find(item, DeferredVatKey::by_document, Text<6>(key.substr(0, 6)),
                                       Text<2>(key.substr(6, 2)), Text<10>(key.substr(8, 10)))) == 0)
        return;
    set_number(head, "MOFD"_cc, item.head.number.get());
    // The balance goes into MOTV in the currency of the selected year. With number_only the amount
    // already shown is kept.
    if (!number_only)
        set_field_value(head, "MOTV"_cc, half_of(item.balance, get_selected_year_currency(company_rules())));
}

// ---- Dates, the distribution button, the current row ----

void clamp_document_date(FormView& head, DayNumber registration, DayNumber document) {
    const DayNumber clamped = clamped_document_date(registration, document);
    // Written only when the date had to move, so a date already within the limit causes no field
    // update.
    if (clamped != document)
        set_field_value(head, "MODD"_cc, clamped);
}

void update_allocation_button(JournalEditState& state, EntryType type) {
    // With cost centres off the button is not touched at all, neither enabled nor disabled.
    if (!cost_centres_on() || !state.dialog)
        return;
    const FormView* head = journal_head_form(state);
    const bool editing = state.archive && (state.archive->window.edit_state == EditState::New ||
                                           state.archive->window.edit_state == EditState::Editing);
    // The test for a head comes first because the date is read through that pointer further on.
    // The button also needs an entry being edited, a type other than daily takings, a registration
    // date not before the day cost centres began, and an allocated current side.
    const bool enabled = head && editing && type != EntryType::DailyTakings &&
                         is_on_or_after_date(session().status.cost_centres_since, shown_registration_date(*head)) &&
                         current_side_allocated(state);
    Item(*state.dialog, "xbu2"_cc).enable(enabled);
}

void track_journal_row(JournalEditState& state, EntryType type, int field_number, FormView& rows, FourCharCode field) {
    const RowPlace place = row_place(field_number, row_form_columns(type));
    // Compared before the state takes the new row; afterwards the two would always be equal.
    const bool row_changed = place.row != state.current_row;
    state.current_row = place.row;
    state.current_column = place.column;
    FormView* head = journal_head_form(state);
    // The position has been stored by now, so the state follows the caret even when there is no
    // head to show it.
    if (!head)
        return;
    // A general entry names an account on each side of the row, a VAT or EU document only a
    // counterpart, shown on side 0. The accounts are looked up again only when the row changes or
    // one of these fields is concerned, not on each move between columns.
    switch (type) {
        case EntryType::General:
            if (row_changed || field == "RNDA"_cc || field == "RNAV"_cc) {
                show_account_summary(state, *head, row_value<Text<10>>(rows, "RNDA"_cc, place.row), 0);
                show_account_summary(state, *head, row_value<Text<10>>(rows, "RNAV"_cc, place.row), 1);
            }
            break;
        case EntryType::VatDocument:
        case EntryType::EuDocument:
            if (row_changed || field == "RNCP"_cc)
                show_account_summary(state, *head, row_value<Text<10>>(rows, "RNCP"_cc, place.row), 0);
            break;
        default: break;
    }
    // Also when only the rows page changed: the number counts across the pages.
    set_number(*head, "RIGA"_cc, shown_row_number(place.row, state.archive ? state.archive->window.current_page : 0));
}
