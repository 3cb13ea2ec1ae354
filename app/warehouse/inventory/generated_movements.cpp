/*
 * Builds movement rows from the articles' own data, gathers them, and stores them as movements.
 * add() flushes by itself when the limit is reached, so the caller must call flush() once more
 * after the last row, or the remainder is never stored.
 */
#include "app/warehouse/inventory/generated_movements.h"

#include "app/archives/business_tables.h"
#include "app/shell/messages.h"
#include "database/request.h"
#include "records/rules/amounts.h"
#include "records/rules/percentages.h"

DBRMRow generated_row(const CompanyRules& rules, const DBMGRecord& article, const Quantity& quantity,
                      const AmountPair& unit_value) {
    DBRMRow row{};
    row.article = article.code;
    row.unit = article.unit;
    row.quantity = quantity;
    row.unit_value = unit_value;
    row.category = article.category;
    row.product_type = article.product_type;
    row.vat_code = article.vat_code;
    // Starts as the net value, which is what an article without a VAT code keeps. Otherwise the
    // VAT is added to it: 10.00 at 22% gets 2.20 and becomes 12.20.
    row.unit_value_with_vat = unit_value;
    if (!article.vat_code.is_blank()) {
        row.vat_rate = get_vat_rate(article.vat_code);
        const AmountPair vat{calc_rounded_percent_c1(rules, row.vat_rate, unit_value.first, Precision::Prices),
                             calc_rounded_percent_c2(rules, row.vat_rate, unit_value.second, Precision::Prices)};
        add_price_pair(rules, vat, row.unit_value_with_vat);
    }
    row.fiscal_quantity = quantity;
    row.fiscal_unit_value = unit_value;
    return row;
}

ErrorCode GeneratedMovements::add(const DBRMRow& row) {
    rows_.push_back(row);
    return rows_.size() >= generated_movement_rows ? flush() : ok;
}

ErrorCode GeneratedMovements::flush() {
    if (rows_.empty())
        return ok;
    db::Request<DBMVRecord> movement;
    movement.record = head_;
    // Each movement draws the next number of the counter.
    movement.record.head.number = 0;
    movement.rows = std::move(rows_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
    // rows arrive.
    rows_.clear();
    if (const ErrorCode checked = movement.check_insert(); is_ok_or_warning(checked) != 0) {
        // Only a refusal of the check is kept here; a failed insert is returned to the caller and
        // leaves refusal() at ok.
        refusal_ = checked;
        return checked;
    }
    TRY(movement.insert());
    ++stored_;
    return ok;
}
