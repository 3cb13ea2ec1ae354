// Entries are sent and read in the layout of their type; only the common layout is stored.
#include "database/posting/ledger/journal_rules.h"

namespace db {
namespace {

template <class Head, class Row>
using Kind = WithRows<Head, Row>;

/// A fault of the request itself, rather than of the entry it carries.
ErrorCode as_request_error(ErrorCode result) { return result == ER_PARAM ? ER_BAD_CALL : result; }

template <class Head, class Row>
ErrorCode to_common(const RuleContext&, const Kind<Head, Row>& kind, WholeEntry& entry) {
    EntryTableHolder holder;
    TRY(load_entry_tables(kind.record.causal, kind.record.flags, holder));
    const EntryShape<Head, Row> typed{kind.record, kind.rows};
    StoredEntry stored;
    TRY(as_request_error(shape_entry(holder.tables(), typed, stored)));
    entry.record = stored.record;
    entry.rows = std::move(stored.rows);
    return ok;
}

template <class Head, class Row>
ErrorCode from_common(const RuleContext&, const WholeEntry& entry, Kind<Head, Row>& kind) {
    // The general layout shows any entry row for row; the others only their own type.
    if (Head::record_kind != static_cast<int>(EntryType::General) &&
        static_cast<int>(entry.record.type.get()) != Head::record_kind)
        return ER_BAD_CALL;
    EntryTableHolder holder;
    TRY(load_entry_tables(entry.record.causal, entry.record.flags, holder));
    EntryShape<Head, Row> typed;
    TRY(read_entry(holder.tables(), StoredEntry{entry.record, entry.rows}, typed));
    kind.record = typed.record;
    kind.rows = std::move(typed.rows);
    return ok;
}

/// A daily total carries no rows.
ErrorCode daily_to_common(const RuleContext& context, const Kind<DailyTakingsEntry, DailyTakingsEntryRow>& kind,
                          WholeEntry& entry) {
    if (!kind.rows.empty())
        return ER_BAD_CALL;
    return to_common(context, kind, entry);
}

template <class Head, class Row>
void add_kind(Rules& rules, ErrorCode (*to)(const RuleContext&, const Kind<Head, Row>&, WholeEntry&)) {
    rules.convert<DBPNRecord, Kind<Head, Row>>(Head::record_kind, to, from_common<Head, Row>);
}

} // namespace

void add_journal_shapes(Rules& rules) {
    add_kind(rules, to_common<GeneralEntry, GeneralEntryRow>);
    add_kind(rules, to_common<VatEntry, VatEntryRow>);
    add_kind(rules, to_common<EuEntry, EuEntryRow>);
    add_kind(rules, to_common<TakingsEntry, TakingsEntryRow>);
    add_kind(rules, daily_to_common);
}

} // namespace db
