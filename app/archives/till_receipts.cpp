/*
 * Turns the sale rows of a till receipt into movement entries, and totals the receipts of a day
 * from them. Each entry has its customer, agent, quantity and unit price settled before it goes to
 * the ReceiptReplay, which gathers the results. The rows of one receipt must share one replay, and
 * its unloads and loads are read only after the last row.
 */
#include "app/archives/till_receipts.h"

#include "app/archives/articles.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/rounding.h"
#include "records/sales/dbag.h"

namespace {

/// Scales weigh goods into bar codes that begin with 2 and carry the price in their middle digits.
bool find_weighed_article(Text<16>& code, DBMGRecord& article) {
    // The whole code is tried first, so an article stored under a code that begins with 2 is found
    // as it stands.
    if (find_dbmg_by_any_code(code, article))
        return true;
    if (code[0] != '2')
        return false;
    Text<16> product = code;
    // Clearing these digits makes the old check digit wrong, so it is computed again before the
    // search: 2012345012342 becomes 201234000000 with check digit 6.
    for (std::size_t i = 6; i < 12; ++i)
        product[i] = '0';
    return complete_ean13(product) && find_dbmg_by_any_code(product, article);
}

void weigh(const CompanyRules& rules, MovementRowEntry& entry) {
    DBMGRecord article;
    // A copy goes to the search, which takes it by reference, so the entry keeps the code of its
    // row.
    Text<16> code = entry.article;
    if (!find_weighed_article(code, article) || article.is_priced_by_weight != YesNo::Yes)
        return;
    // In the reference currency, which is the second only when the company names it; an article without a price
    // in it gives no quantity.
    const Amount& price = half_of(article.price_with_vat, rules.price_currency);
    // Amount and price must be in the same currency for their quotient to be a quantity: 3.50
    // taken at a price of 14.00 gives 0.25, given two decimals or more.
    const Amount amount = half_of(entry.amount_with_vat, rules.price_currency);
    entry.quantity =
        price.is_zero() ? Quantity() : to_quantity(rounded_quotient(rules.quantity_decimals, amount, price));
}

} // namespace

TillOperation build_row_from_sale_line(const CompanyRules& rules, const DBRSRow& row, const DBSNRecord& receipt,
                                       ReceiptReplay& replay) {
    MovementRowEntry entry = movement_row_of(row, receipt);
    if (!entry.customer.is_blank() && !db::value_or_reported(db::exists(PartyKey::by_code, entry.customer)))
        entry.customer = session().fiscal_meter.counter_customer;
    if (!entry.agent.is_blank() && !db::value_or_reported(db::exists(AgentKey::by_code, entry.agent)))
        entry.agent = Text<4>();
    if (has(session().status.till, TillFlags::NormaliseCodes))
        weigh(rules, entry);
    // Comes after the weighing, which may have replaced the quantity that this price is divided
    // by.
    entry.unit_price = compute_average_price(rules, entry.quantity, entry.amount_with_vat);

    const TillOperation operation = row.operation;
    replay.replay(rules, operation, entry);
    return operation;
}

ErrorOr<std::vector<ReceiptOfDay>> receipts_of_day(DayNumber day) {
    const CompanyRules rules = company_rules();
    std::vector<ReceiptOfDay> found;
    db::Scan<DBSNRecord> scan(ReceiptKey::by_date, day);
    for (const DBSNRecord& receipt : scan) {
        std::vector<DBRSRow> rows;
        TRY(db::read_rows(rows, scan.id()));
        // A new replay for each receipt, so that a correction cannot reach the rows of another
        // one.
        ReceiptReplay replay;
        for (const DBRSRow& row : rows)
            (void)build_row_from_sale_line(rules, row, receipt, replay);
        ReceiptOfDay listed{.head = receipt};
        // Unloads add and loads subtract: sales of 10.00 and 5.00 with a return of 3.00 total
        // 12.00.
        for (const MovementRowEntry& sold : replay.unloads())
            add_amount_pair(rules, sold.amount_with_vat, listed.total);
        for (const MovementRowEntry& returned : replay.loads())
            subtract_amount_pair(rules, returned.amount_with_vat, listed.total);
        found.push_back(std::move(listed));
    }
    // The loop also ends when the scan fails; without this test a partial list would pass for the
    // whole day.
    TRY(scan.status());
    return found;
}
