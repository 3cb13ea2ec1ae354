/*
 * Gives the stock block of an article as it stood on a given day. It starts from the block that
 * the take-over left and has the movement rows up to the day posted on top of it, in the record
 * held by the caller. block_at() chooses between that block and the running one, and the session
 * variant fills in the current year and reference warehouse.
 */
#include "app/warehouse/reports/stock_at_date.h"

#include "app/shell/session_area.h"
#include "database/database.h"

// The enum's number holds the two characters, the first in the high byte: 0x3031 gives "01".
Text<2> warehouse_code(Warehouse warehouse) {
    const auto number = static_cast<std::uint16_t>(warehouse);
    const char code[2] = {static_cast<char>(number >> 8), static_cast<char>(number & 0xFF)};
    return Text<2>(std::string_view(code, 2));
}

ProgressiveBlock& taken_over_block(DBMGRecord& article, FiscalYear year) {
    return article.stock[year == FiscalYear::Previous ? 1 : 0].taken_over;
}

ErrorCode post_article_rows_until(const CompanyRules& rules, DBMGRecord& article, DayNumber day, FiscalYear year,
                                  const Text<2>& warehouse, PostingLookups* lookups) {
    // The rows are added to what the block already holds, so a second call on the same record
    // would count them twice; read the article afresh before each posting.
    const ArticleMovements movements{
        .article = article.code, .year = year, .first_day = DayNumber(0), .last_day = day, .warehouse = warehouse};
    StockTotal& without_agreement =
        article.recalculation[year == FiscalYear::Previous ? 1 : 0].taken_over_without_agreement;
    return _agg_mg(rules, movements, taken_over_block(article, year), lookups, &without_agreement);
}

ErrorCode post_article_rows_until_session(DBMGRecord& article, DayNumber day) {
    const Warehouse reference = TRY_VALUE(db::reference_warehouse());
    return post_article_rows_until(company_rules(), article, day, session().fiscal_year, warehouse_code(reference));
}

ErrorCode block_at(const CompanyRules& rules, DBMGRecord& article, DayNumber until, DayNumber take_over,
                   FiscalYear year, const Text<2>& warehouse, ProgressiveBlock*& block, PostingLookups* lookups) {
    StockYear& stock = article.stock[year == FiscalYear::Previous ? 1 : 0];
    // The block answered points into the article and lasts only as long as that record. Without a
    // day nothing is posted; with a day on or before the take-over, the taken-over block is
    // answered as it stands.
    if (!until.is_set()) {
        block = &stock.latest;
        return ok;
    }
    block = &stock.taken_over;
    if (until > take_over)
        TRY(post_article_rows_until(rules, article, until, year, warehouse, lookups));
    return ok;
}
