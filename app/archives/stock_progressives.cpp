#include "app/archives/stock_progressives.h"

#include "database/database.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "records/rules/causals.h"

namespace {

int kind_of_causal(const Text<4>& code, CausalKinds* kinds) {
    if (kinds) {
        if (const auto known = kinds->find(code); known != kinds->end())
            return known->second;
    }
    TBCMRecord causal;
    const int kind = db::find(causal, StockCausalKey::by_code, code).succeeded() ? get_tbcm_kind(causal) : 0;
    if (kinds)
        kinds->emplace(code, kind);
    return kind;
}

} // namespace

ErrorCode add_dbmv_to_progressives(const CompanyRules& rules, const DBRMRow& row, ProgressiveBlock& block,
                                   const Text<2>& warehouse, StockTotal* extra, CausalKinds* kinds) {
    DBMVRecord head;
    TRY(db::read(head, row.head.master));
    if (!concerns_warehouse(head, warehouse))
        return ok;
    const int kind = kind_of_causal(head.causal, kinds);
    if (kind != 0)
        post_movement_row(rules, head, row, block, warehouse, get_movement_deposits(head), kind, PostingSign::Add,
                          extra);
    return ok;
}

ErrorCode _agg_mg(const CompanyRules& rules, const ArticleMovements& movements, ProgressiveBlock& block) {
    using Key = StockMovementRowKey;
    const Stored<FiscalYear> year = movements.year;
    db::Scan<DBRMRow> rows(Key::by_article, db::KeyRange{Key::by_article(movements.article, year, movements.first_day),
                                                         Key::by_article(movements.article, year, movements.last_day)});
    CausalKinds kinds;
    while (const DBRMRow* row = rows.next()) {
        SHRunTimerTasksNow();
        const ErrorCode posted = add_dbmv_to_progressives(rules, *row, block, movements.warehouse, nullptr, &kinds);
        if (posted.failed() && posted != ER_NO_KEY)
            return posted;
    }
    return rows.status();
}
