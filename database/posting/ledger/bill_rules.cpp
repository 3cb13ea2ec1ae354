// What the database keeps true of the bills portfolio, whoever writes it: a bill names a customer that exists, a
// customer's bills falling due (CFEE) are the sum of its bills not yet paid, and a customer with bills stays. Beside
// them, the open items' grouping code, and the rows that an unpaid bill or a promissory note adds to its items.
#include "database/posting/ledger/bill_rules.h"

#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_tables.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "records/rules/journal_rows.h"
#include "resources/ledger/bills.h"

#include <cstdio>
#include <string>

namespace db {

namespace {

using WholeBill = WithRows<DBEFRecord>;
using WholeParty = WithRows<DBCFRecord>;

constexpr std::string_view unpaid_mark = "EFINSOL";

bool is_marked_unpaid(const RuleContext& context) { return context.carries(unpaid_mark); }

/// A paid bill is no longer falling due: only the others count in the customer's exposure.
bool is_falling_due(const DBEFRecord& bill) { return !has(bill.state.get(), BillState::Paid); }

bool is_unpaid(const WholeBill* bill) { return bill && has(bill->record.state.get(), BillState::Unpaid); }

ErrorCode check_bill_customer(const RuleContext&, const WholeBill*, const WholeBill& now) {
    const Text<6>& customer = now.record.customer;
    return !customer.is_blank() && TRY_VALUE(exists(PartyKey::by_code, customer)) ? ok : msg::bill_customer_missing;
}

/// The amount is added to a customer's figures: one that is no decimal is refused before it reaches them.
ErrorCode check_bill_amount(const RuleContext&, const WholeBill*, const WholeBill& now) {
    return is_well_formed(now.record.amount) ? ok : ER_BAD_CALL;
}

ErrorCode move_falling_due(const Text<6>& customer, const AmountPair& amount, bool adds) {
    return move_party_figure(customer, &DBCFRecord::bills_falling_due, amount, adds);
}

ErrorCode follow_falling_due(const RuleContext&, const WholeBill* old, const WholeBill* now) {
    if (old && is_falling_due(old->record))
        TRY(move_falling_due(old->record.customer, old->record.amount, false));
    if (now && is_falling_due(now->record))
        TRY(move_falling_due(now->record.customer, now->record.amount, true));
    return ok;
}

/// The last bill's number is the archive's counter; its day is kept beside it.
ErrorCode note_last_bill_day(const RuleContext& context, const WholeBill* old, const WholeBill* now) {
    if (old || !now)
        return ok;
    SystemStatus status;
    TRY(read(status, context.company));
    status.last_bill_date = DTToday();
    return put(status, context.company);
}

/// The update that marks a bill unpaid moves the items of its invoices in the same request.
ErrorCode move_items_of_unpaid_bill(const RuleContext& context, const WholeBill* old, const WholeBill* now) {
    if (!is_marked_unpaid(context) || !is_unpaid(now) || is_unpaid(old))
        return ok;
    return move_bill_items(now->record, BillMovement::Unpaid);
}

/// A customer that has bills, in any company that sees it, stays.
ErrorCode keep_customer_with_bills(const RuleContext&, const WholeParty& party) {
    std::vector<int> companies;
    TRY(companies_seeing(DBCFRecord::archive_code, DBEFRecord::archive_code, companies));
    const auto key = BillKey::by_customer(party.record.code);
    for (const int company : companies) {
        ByteScan bills(DBEFRecord::archive_code, BillKey::by_customer.number, key, Warehouse::Reference, company);
        ByteVector record(sizeof(DBEFRecord));
        const bool has_bills = bills.next(record);
        TRY(bills.status());
        if (has_bills)
            return msg::customer_has_bills;
    }
    return ok;
}

/// An item stored without a grouping code takes that of its customer or supplier, which the summaries group by.
ErrorCode give_item_group(const RuleContext&, const WholeItem* old, WholeItem& now) {
    if (old || !now.record.group.is_blank())
        return ok;
    DBCFRecord party;
    const ErrorCode found = required(find(party, PartyKey::by_code, now.record.party));
    if (found == ER_NO_KEY)
        return ok;
    TRY(found);
    now.record.group = party.group;
    return ok;
}

/// "insoluto del " or "paghero' del ", a blank and the bill's due date as dd/mm/yy.
Text<24> movement_description(BillMovement movement, DayNumber due) {
    const std::string_view prefix = movement == BillMovement::Unpaid ? "insoluto del " : "paghero' del ";
    std::string text(prefix);
    if (due.is_set()) {
        const CalendarDate date = calendar_date(due);
        char digits[12];
        std::snprintf(digits, sizeof digits, " %02d/%02d/%02d", date.day, date.month, date.year % 100);
        text += digits;
    }
    return Text<24>(text);
}

Text<10> bill_number_text(const DBEFRecord& bill) {
    return Text<10>(std::to_string(bill.head.number.get()).substr(0, 10));
}

ErrorCode movement_causal(BillMovement movement, Text<4>& causal) {
    if (movement == BillMovement::PromissoryNote) {
        causal = Text<4>("VP");
        return ok;
    }
    CompanyFixedData fixed;
    const ErrorCode read_fixed = journal_fixed_codes(fixed);
    if (read_fixed == ER_NO_KEY)
        return msg::no_unpaid_bill_causal;
    TRY(read_fixed);
    causal = fixed.unpaid_bill_causal;
    return causal.is_blank() ? ErrorCode(msg::no_unpaid_bill_causal) : ErrorCode(ok);
}

/// The item that a reference names; ER_NO_KEY for none, and for an empty reference.
ErrorCode find_reference_item(const Text<6>& customer, const BillInvoice& invoice) {
    if (invoice.number.is_blank() || !invoice.date.is_set())
        return ER_NO_KEY;
    return required(find_id(OpenItemKey::by_document, customer, short_year(invoice.date), invoice.number));
}

/// Calls `act` with the item of each reference and the reference, in their order; a reference without an item is
/// passed over.
template <class Act>
ErrorCode for_each_reference_item(const DBEFRecord& bill, Act act) {
    for (const BillInvoice& invoice : bill.invoices) {
        const ErrorCode found = find_reference_item(bill.customer, invoice);
        if (found == ER_NO_KEY)
            continue;
        TRY(found);
        TRY(act(found.value(), invoice));
    }
    return ok;
}

} // namespace

RequestOptions unpaid_bill_marking() { return marked_options(unpaid_mark); }

ErrorCode find_bill_items(const DBEFRecord& bill, std::vector<RecordId>& items) {
    items.clear();
    return for_each_reference_item(bill, [&](RecordId id, const BillInvoice&) -> ErrorCode {
        items.push_back(id);
        return ok;
    });
}

ErrorCode move_bill_items(const DBEFRecord& bill, BillMovement movement, std::vector<RecordId>* moved) {
    Text<4> causal;
    TRY(movement_causal(movement, causal));
    const std::optional<TBCCRecord> causal_record = journal_causal(causal);
    const bool decreases = causal_record && causal_record->open_item_handling.get() == OpenItemHandling::Decreases;
    DBRPRow row{};
    row.date = DTToday();
    row.document_number = bill_number_text(bill);
    row.causal = causal;
    row.description = movement_description(movement, bill.due_date);
    row.flags = decreases ? OpenItemRowFlags::Decreases : OpenItemRowFlags::None;
    Transaction transaction;
    TRY(for_each_reference_item(bill, [&](RecordId id, const BillInvoice& invoice) -> ErrorCode {
        Request<DBPARecord> item;
        TRY(item.load(id));
        row.amount = invoice.instalment;
        item.rows.push_back(row);
        TRY(item.update());
        if (moved)
            moved->push_back(id);
        return ok;
    }));
    return transaction.commit();
}

void add_bill_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Bills);
    rules.check(check_bill_customer);
    rules.check(check_bill_amount);
    rules.post(follow_falling_due);
    rules.post(note_last_bill_day);
    rules.post(move_items_of_unpaid_bill);
    rules.may_delete(keep_customer_with_bills);
    rules.prepare(give_item_group);
}

} // namespace db
