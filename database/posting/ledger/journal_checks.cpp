// What refuses a journal entry, in the order in which the user is told: the checking and the storing request make
// the same tests, and a refusal changes nothing.
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_rules.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/posting_dates.h"
#include "records/tables/tbrv.h"
#include "resources/archives/lookups.h"
#include "resources/archives/rules.h"

#include <algorithm>

namespace db {
namespace {

bool is_unused(const Text<10>& side) { return side.is_blank() || side == unused_side; }

/// Each side names a sub-account that is not a control account, or a customer or supplier that exists.
ErrorCode check_account(const CompanyFixedData& fixed, const Text<10>& code) {
    if (is_unused(code))
        return ok;
    switch (classify_account_code(code.trimmed())) {
        case AccountCodeKind::Customer:
        case AccountCodeKind::Supplier:
            return TRY_VALUE(exists(PartyKey::by_code, Text<6>(code.trimmed()))) ? ok : msg::code_not_found;
        case AccountCodeKind::SubAccount:
            if (find_fixed_account(fixed, code) != 0)
                return msg::control_account_in_row;
            return TRY_VALUE(exists(AccountKey::by_code, code)) ? ok : msg::code_not_found;
        default: return msg::not_an_account_code;
    }
}

ErrorCode check_accounts(const CompanyFixedData& fixed, const WholeEntry& entry) {
    for (const DBRNRow& row : entry.rows) {
        TRY(check_account(fixed, row.debit));
        TRY(check_account(fixed, row.credit));
    }
    return ok;
}

/// A VAT document has a customer for a sale and a supplier for a purchase.
ErrorCode check_party(const TBCCRecord& causal, const WholeEntry& entry) {
    const EntryType type = entry.record.type;
    if (type != EntryType::VatDocument && type != EntryType::EuDocument)
        return ok;
    const Text<6> party = entry.rows.empty() ? Text<6>() : entry.rows.front().party;
    if (party.is_blank())
        return msg::vat_document_without_party;
    const AccountCodeKind expected = is_sales_causal(causal) ? AccountCodeKind::Customer : AccountCodeKind::Supplier;
    return classify_account_code(party.trimmed()) == expected ? ok : msg::party_on_wrong_side;
}

ErrorCode check_vat_codes(const WholeEntry& entry) {
    for (const DBRNRow& row : entry.rows) {
        if (!has(row.flags.get(), EntryRowFlags::VatRow) || has(row.flags.get(), EntryRowFlags::SkipsVatTotals))
            continue;
        if (row.vat_code.is_blank())
            return msg::row_without_vat_code;
        if (!journal_vat_code(row.vat_code))
            return msg::discount_code_missing;
    }
    return ok;
}

ErrorCode check_dates(const CompanyRules& rules, const SystemStatus& status, const DBPNRecord& head) {
    const FiscalYear year = year_of_entry(head.flags.get());
    const DayRange range = rules.dates_of(year);
    if (!head.date.is_set() || head.date < range.first)
        return msg::day_before_fiscal_year;
    if (has_protocol(head.type)) {
        if (head.date > range.last)
            return msg::day_after_fiscal_year;
        if (get_fiscal_year_class(rules, head.date) == FiscalYearClass::Other)
            return msg::day_outside_vat_years;
    }
    const DayNumber taken_over =
        year == FiscalYear::Previous ? status.balances_taken_over_previous_year : status.balances_taken_over;
    if (head.date <= status.last_closed_day || (taken_over.is_set() && head.date <= taken_over))
        return msg::day_already_closed;
    return ok;
}

std::optional<TBRVRecord> register_of(const Text<2>& code) {
    TBRVRecord vat_register;
    if (code.is_blank() || value_or_reported(find(vat_register, VatRegisterKey::by_code, code)) == 0)
        return std::nullopt;
    return vat_register;
}

/// The register is printed through `day`; a register that is not there is not printed.
bool is_register_printed_through(const Text<2>& code, DayNumber day) {
    const std::optional<TBRVRecord> vat_register = register_of(code);
    return vat_register && vat_register->last_printed_date.is_set() && day <= vat_register->last_printed_date;
}

ErrorCode check_register_printed(const TBCCRecord& causal, const DBPNRecord& head) {
    return has_protocol(head.type) && is_register_printed_through(causal.vat_register, head.date)
               ? msg::register_already_printed
               : ok;
}

/// How a causal treats open items, as far as a stored entry must keep it; a value of no handling is a class apart.
enum class OpenItemClass { Unknown, NoItem, OpensItem, MovesItem };

OpenItemClass open_item_class(OpenItemHandling handling) {
    switch (handling) {
        case OpenItemHandling::None: return OpenItemClass::NoItem;
        case OpenItemHandling::OpensItem: return OpenItemClass::OpensItem;
        case OpenItemHandling::Increases:
        case OpenItemHandling::Decreases: return OpenItemClass::MovesItem;
    }
    return to_underlying(handling) == 0 ? OpenItemClass::NoItem : OpenItemClass::Unknown;
}

/// A stored entry keeps the way its causal treats open items and deferred VAT.
ErrorCode check_causal_kept(const TBCCRecord& causal, const DBPNRecord& stored) {
    const std::optional<TBCCRecord> before = journal_causal(stored.causal);
    if (before && open_item_class(before->open_item_handling) != open_item_class(causal.open_item_handling))
        return msg::causal_class_changed;
    if (is_suspended(stored.vat_handling) && stored.vat_handling.get() != causal.vat_handling.get())
        return msg::deferred_kind_changed;
    return ok;
}

/// What is printed, settled or made by a procedure stays as it is.
ErrorCode check_stored_entry_open(const RuleContext& context, const SystemStatus& status, const DBPNRecord& stored) {
    if (stored.date <= status.last_closed_day)
        return msg::journal_already_printed;
    if (has_protocol(stored.type)) {
        const bool is_printed = is_register_printed_through(stored.vat_register, stored.date);
        const bool is_settled = status.last_settlement_date.is_set() && stored.date <= status.last_settlement_date;
        if (is_printed || is_settled)
            return msg::register_or_settlement_closed;
    }
    if (has(stored.flags.get(), EntryFlags::ByProcedure) && !context.is_made_by_rule)
        return msg::entry_made_by_procedure;
    return ok;
}

/// Debit equals credit, and no amount stands on an unused side.
ErrorCode check_balance(const WholeEntry& entry, bool& has_overflowed) {
    Amount debit, credit;
    has_overflowed = false;
    for (const DBRNRow& row : entry.rows) {
        if ((is_unused(row.debit) && !row.debit_amount.is_zero()) ||
            (is_unused(row.credit) && !row.credit_amount.is_zero()))
            return msg::entry_does_not_balance;
        has_overflowed |= DNAdd(ScaleRule::Larger, Rounding::Cut, row.debit_amount, debit).failed() ||
                          DNAdd(ScaleRule::Larger, Rounding::Cut, row.credit_amount, credit).failed();
    }
    return has_overflowed || debit == credit ? ok : msg::entry_does_not_balance;
}

ErrorCode check_protocol_free(const DBPNRecord& stored, const TBCCRecord& causal, const DBPNRecord& head) {
    if (!has_protocol(head.type) || head.protocol <= 0)
        return ok;
    bool is_taken = false;
    TRY(find_protocol_holder(causal.vat_register, calendar_date(head.date).year, head.protocol,
                             stored.head.number.get(), is_taken));
    return is_taken ? msg::protocol_in_use : ok;
}

ErrorCode check_entry(const RuleContext& context, const WholeEntry* old, const WholeEntry& entry) {
    const DBPNRecord& head = entry.record;
    const auto type = to_underlying(head.type.get());
    const bool is_known_type =
        type >= to_underlying(EntryType::General) && type <= to_underlying(EntryType::DailyTakings);
    if (!is_known_type || !has_well_formed_amounts(StoredEntry{head, entry.rows}))
        return ER_BAD_CALL;
    EntryTableHolder holder;
    TRY(load_entry_tables(head.causal, head.flags, holder));
    if (!holder.causal || !causal_fits_entry(head.type, holder.causal->type))
        return msg::causal_does_not_fit_form;
    const TBCCRecord& causal = *holder.causal;
    // What the postings read, the status block among it, is read once for every check below.
    PostingGround ground;
    TRY(load_posting_ground(ground));
    const SystemStatus& status = ground.status;

    TRY(read_entry_cards(holder.fixed, entry));
    TRY(check_accounts(holder.fixed, entry));
    TRY(check_party(causal, entry));
    TRY(check_vat_codes(entry));
    TRY(check_dates(holder.rules, status, head));
    TRY(check_register_printed(causal, head));
    // The items that the rows name, chosen as the posting chooses them.
    TRY(check_named_items(ground, entry));
    if (old) {
        TRY(check_causal_kept(causal, old->record));
        TRY(check_stored_entry_open(context, status, old->record));
    }
    bool has_overflowed = false;
    TRY(check_balance(entry, has_overflowed));
    // A document's rows are its VAT rows; the party's row alone is no document.
    const bool has_rows =
        head.type == EntryType::General ? !entry.rows.empty() : std::ranges::any_of(entry.rows, [](const DBRNRow& row) {
            return has(row.flags.get(), EntryRowFlags::VatRow);
        });
    if (!has_rows && head.type != EntryType::DailyTakings)
        return msg::entry_has_no_rows;
    TRY(check_entry_postings(ground, old, entry));
    if (has_protocol(head.type) && !register_of(causal.vat_register))
        return msg::fixed_account_missing;
    if (old)
        TRY(check_protocol_free(old->record, causal, head));
    return has_overflowed ? msg::amount_overflow : ok;
}

ErrorCode check_entry_deletion(const RuleContext& context, const WholeEntry& stored) {
    SystemStatus status;
    TRY(read(status, current_company()));
    return check_stored_entry_open(context, status, stored.record);
}

} // namespace

void add_journal_checks(Rules& rules) {
    rules.check(check_entry);
    rules.may_delete(check_entry_deletion);
}

} // namespace db
