/*
 * Adds an article's movement rows to stock totals by scanning the rows in key order, finding the
 * movement and the causal kind of each, and passing them to post_movement_row. The two scans
 * differ in range and target block but share movement_of and post_row_of, with their caches in
 * PostingLookups. Nothing here clears a block, so postings add to what the caller left in it.
 */
#include "app/archives/stock_progressives.h"

#include "database/database.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "records/rules/causals.h"

namespace {

/// A causal that is not in its table has kind 0; a read that fails otherwise is the answer.
ErrorCode kind_of_causal(const Text<4>& code, CausalKinds* kinds, int& kind) {
    if (kinds) {
        if (const auto known = kinds->find(code); known != kinds->end()) {
            kind = known->second;
            return ok;
        }
    }
    TBCMRecord causal;
    const RecordId found = TRY_VALUE(db::find(causal, StockCausalKey::by_code, code));
    kind = found != 0 ? get_tbcm_kind(causal) : 0;
    // A kind of 0 is kept too, so a causal absent from its table is not searched for again.
    if (kinds)
        kinds->emplace(code, kind);
    return ok;
}

/// A movement kept from an earlier row, or read and kept.
ErrorCode movement_of(const DBRMRow& row, PostingLookups& lookups, const DBMVRecord*& head) {
    // At this size the whole map is emptied, not just its oldest entries. That destroys the record
    // behind any head answered earlier, so a caller must be done with one head before asking for
    // the next; adding entries alone does not move them.
    constexpr std::size_t kept_at_most = 100'000;
    const RecordId id = row.head.master;
    if (const auto known = lookups.movements.find(id); known != lookups.movements.end()) {
        head = &known->second;
        return ok;
    }
    if (lookups.movements.size() >= kept_at_most)
        lookups.movements.clear();
    DBMVRecord read;
    TRY(db::read(read, id));
    head = &lookups.movements.emplace(id, read).first->second;
    return ok;
}

ErrorCode post_row_of(const CompanyRules& rules, const DBMVRecord& head, const DBRMRow& row, ProgressiveBlock& block,
                      const Text<2>& warehouse, StockTotal* extra, CausalKinds* kinds) {
    // Tested first, so a movement of another warehouse costs no causal read.
    if (!concerns_warehouse(head, warehouse))
        return ok;
    int kind = 0;
    TRY(kind_of_causal(head.causal, kinds, kind));
    if (kind != 0)
        post_movement_row(rules, head, row, block, warehouse, get_movement_deposits(head), kind, PostingSign::Add,
                          extra);
    return ok;
}

} // namespace

// Reads the movement afresh on each call and caches at most the kinds. A missing movement comes
// back as a failure here, while the scans below skip it.
ErrorCode add_dbmv_to_progressives(const CompanyRules& rules, const DBRMRow& row, ProgressiveBlock& block,
                                   const Text<2>& warehouse, StockTotal* extra, CausalKinds* kinds) {
    DBMVRecord head;
    TRY(db::read(head, row.head.master));
    return post_row_of(rules, head, row, block, warehouse, extra, kinds);
}

ErrorCode _agg_mg(const CompanyRules& rules, const ArticleMovements& movements, ProgressiveBlock& block,
                  PostingLookups* lookups, StockTotal* extra) {
    using Key = StockMovementRowKey;
    const Stored<FiscalYear> year = movements.year;
    db::Scan<DBRMRow> rows(Key::by_article, db::KeyRange{Key::by_article(movements.article, year, movements.first_day),
                                                         Key::by_article(movements.article, year, movements.last_day)});
    // Used when the caller passes no lookups; the cache then lasts for this one article.
    PostingLookups own_lookups;
    PostingLookups& known = lookups ? *lookups : own_lookups;
    while (const DBRMRow* row = rows.next()) {
        SHRunTimerTasksNow();
        const DBMVRecord* head = nullptr;
        ErrorCode posted = movement_of(*row, known, head);
        if (posted.succeeded())
            posted = post_row_of(rules, *head, *row, block, movements.warehouse, extra, &known.kinds);
        // ER_NO_KEY drops just this row, and the scan goes on.
        if (posted.failed() && posted != ER_NO_KEY)
            return posted;
    }
    // The loop ends on a null row, which does not tell the end of the range from a failed read;
    // the status does.
    return rows.status();
}

ErrorCode _agg_mg_both_years(const CompanyRules& rules, const Text<16>& article, const Text<2>& warehouse,
                             const std::array<YearPosting, 2>& years, PostingLookups* lookups) {
    using Key = StockMovementRowKey;
    const Stored<FiscalYear> current = FiscalYear::Current;
    const Stored<FiscalYear> previous = FiscalYear::Previous;
    // One range covers both years because Current sorts before Previous in the key: it starts at
    // day 0 of the first and ends at the last day of the second.
    db::Scan<DBRMRow> rows(Key::by_article, db::KeyRange{Key::by_article(article, current, DayNumber(0)),
                                                         Key::by_article(article, previous, last_day_number)});
    PostingLookups own_lookups;
    PostingLookups& known = lookups ? *lookups : own_lookups;
    while (const DBRMRow* row = rows.next()) {
        SHRunTimerTasksNow();
        const YearPosting& year = years[row->year.get() == FiscalYear::Previous ? 1 : 0];
        // A year without a block is skipped before its movement is read, so a caller can ask for
        // one year alone.
        if (year.block == nullptr)
            continue;
        const DBMVRecord* head = nullptr;
        ErrorCode posted = movement_of(*row, known, head);
        if (posted.succeeded())
            posted = post_row_of(rules, *head, *row, *year.block, warehouse, year.extra, &known.kinds);
        if (posted.failed() && posted != ER_NO_KEY)
            return posted;
    }
    return rows.status();
}
