/*
 * Stands between the database and its engine. Rewritten records and facts wait in cells until the
 * outermost commit, or until there are too many, while insertions, deletions and key changes go to
 * the engine at once. Each nested transaction is a level that undoes its cells from saved copies
 * and its engine writes by a savepoint. Within a transaction or snapshot, reads are answered from
 * memory where possible; at its end they are carried to the next, which takes those of stores
 * whose state is unchanged. An engine error passes through watch and dooms the whole transaction.
 */
#include "database/core/storage.h"

#include "framework/runtime/windows_1252.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace db {
namespace {

// With more cells of records and facts than this, relieve writes them out before the outermost
// commit.
constexpr std::size_t many_cells = 50'000;
/// Beyond these a transaction keeps no more lookups, and starts again.
constexpr std::size_t most_lookups = 4'096;
/// A lookup that may answer more entries is a page of a scan, which is seldom made twice: it is neither sent ahead nor
/// kept, unless its answer turned out as short (the rows of one master, read whole).
constexpr std::size_t longest_kept_lookup = 16;
/// A read that this many requests in a row have not asked for is not carried to the next.
constexpr int most_idle = 1;
/// The store and key number that begin every key entry.
constexpr std::size_t group_size = 5;

/// The store and key whose entries the range holds, or nothing when it is wider than one key.
std::string_view group_of(std::string_view from, std::string_view to) {
    if (from.size() < group_size)
        return {};
    const std::string_view group = from.substr(0, group_size);
    if (to.size() > group_size && to.substr(0, group_size) == group)
        return group;
    // A range over one whole key ends just behind its prefix, so its end does not begin with the
    // prefix and has to be compared with the end that with_prefix gives.
    return to == NameRange::with_prefix(std::string(group)).to ? group : std::string_view();
}

bool overlap(std::string_view from, std::string_view to, const NameRange& range) {
    // Both ranges exclude their end: a to c and c to e only touch, and do not overlap.
    return from < range.to && range.from < to;
}

} // namespace

ErrorCode Storage::begin(std::chrono::milliseconds patience) {
    // A snapshot promises unchanging reads, so no transaction may begin while one is open.
    if (snapshots_ > 0)
        return begin_refused(ER_BAD_CALL);
    // Pushed before the first check that can fail, so that a failed begin also has a level for its
    // rollback.
    levels_.push_back({undo_.size()});
    TRY(status());
    // An inner level costs the engine nothing yet; prepare_engine_write makes its savepoint when
    // one is needed.
    if (depth() > 1)
        return ok;
    forget_reads();
    bool has_states = false;
    std::vector<std::pair<Ref, std::string>> status_blocks;
    std::map<std::string, CarriedFact> fresh_facts;
    // What this callback sends travels with the request for the writer's turn, so the answers are
    // read under the lock without a wait of their own. If the engine does not call it, has_states
    // stays false and the carried reads are dropped.
    TRY(watch(engine_->begin_write(patience, [&] {
        has_states = true;
        TRY(send_store_states());
        // Every request reads them, and a posting before has often changed them.
        for (const Ref ref : status_refs_)
            TRY(engine_->send_read_record(
                ref, [&status_blocks](Ref ref, std::string_view data) { status_blocks.emplace_back(ref, data); }));
        // The parts and counted ranges carried for a store that another writer changed last time are likely to
        // have changed again: read with the turn, they cost no wait of their own.
        std::vector<std::string> again;
        if (carried_)
            for (const auto& [name, fact] : carried_->facts)
                if (moved_by_others_.contains(fact_number(name, 0))) {
                    // A fact carried with idle 0 gets 1 here and, if nobody asks for it, is
                    // carried once more; one that had 1 gets 2 and is left behind. If the engine
                    // sends no value, it stays empty, which means that there is no such fact.
                    fresh_facts[name].idle = fact.idle + 1;
                    again.push_back(name);
                }
        return engine_->send_read_facts(again, [&fresh_facts](std::string_view name, std::string_view value) {
            if (const auto fresh = fresh_facts.find(std::string(name)); fresh != fresh_facts.end())
                fresh->second.value = copy_of(bytes_of(value));
        });
    })));
    // Set only once the engine has given the turn. Without it, rollback leaves the engine alone.
    is_writer_ = true;
    turn_began_ = std::chrono::steady_clock::now();
    waits_at_turn_ = engine_->waits();
    // All store states were listed, so a state without a cell is known to be absent.
    if (has_states)
        whole_prefixes_.push_back(fact_name(Fact::StoreState));
    // Counted as idle, since nobody has asked for it yet; read_record sets that back to 0.
    for (const auto& [ref, data] : status_blocks)
        keep_read_record(ref, data, most_idle);
    // Has to come after the store states are marked as complete, because without them it throws
    // the carried reads away.
    take_carried_reads();
    // Read under the lock and before any write, each is as the engine has it for the whole transaction.
    if (has_states)
        for (auto& [name, fact] : fresh_facts)
            if (!facts_.contains(name))
                carried_facts_.insert_or_assign(name, std::move(fact));
    return ok;
}

ErrorCode Storage::begin_refused(ErrorCode reason) {
    // The doomed level lets the caller pair this begin with a commit or rollback as usual. The
    // commit will answer with the reason.
    levels_.push_back({undo_.size()});
    return doom(reason);
}

ErrorCode Storage::commit() {
    ErrorCode result = status();
    // Taken by the next transaction, or check, for every store that nobody has changed meanwhile.
    std::optional<Carried> carried;
    const auto committing = std::chrono::steady_clock::now();
    if (result.succeeded() && depth() == 1) {
        // Gathered before write_cells, which clears the cells and lookups that it draws on.
        carried = reads_to_carry();
        result = write_cells();
    }
    if (result.succeeded() && depth() == 1) {
        result = watch(engine_->commit());
        if (is_writer_)
            turns_.committing += std::chrono::steady_clock::now() - committing;
    }
    if (result.succeeded() && levels_.back().has_savepoint)
        result = watch(engine_->release_savepoint());
    // The level is closed here on failure, so the caller must not roll it back again.
    if (result.failed()) {
        rollback();
        return result;
    }
    if (depth() == 1) {
        // Clears what this transaction held. The reads are kept for the next one only now that the
        // engine has committed, so a failed commit carries nothing.
        end_transaction();
        if (carried)
            carried_ = std::move(carried);
        return ok;
    }
    hand_undo_to_parent();
    levels_.pop_back();
    return relieve();
}

void Storage::rollback() {
    // The outermost level needs no saved copies: its cells were never sent, or are undone by the
    // engine, and are simply dropped. A level must be open.
    if (depth() == 1) {
        if (is_writer_)
            engine_->rollback();
        end_transaction();
        return;
    }
    // A doomed transaction may be gone from the engine already, and nothing of it will be committed.
    if (levels_.back().has_savepoint && status().succeeded())
        static_cast<void>(watch(engine_->undo_savepoint()));
    // Newest first. A saved copy also brings back its old saved_at, so the marks of the outer
    // levels are right again.
    for (; undo_.size() > levels_.back().first_undo; undo_.pop_back())
        *undo_.back().cell = std::move(undo_.back().before);
    levels_.pop_back();
    // The lookups may contain entries that were just undone in the engine.
    drop_all_lookups();
    forget_reads();
}

void Storage::end_transaction() {
    if (is_writer_) {
        ++turns_.count;
        turns_.waits += engine_->waits() - waits_at_turn_;
        turns_.held += std::chrono::steady_clock::now() - turn_began_;
    }
    levels_.clear();
    undo_.clear();
    records_.clear();
    facts_.clear();
    carried_facts_.clear();
    whole_prefixes_.clear();
    drop_all_lookups();
    forget_sent_lookups();
    is_writer_ = false;
    doom_ = ok;
    forget_reads();
}

/// Lets the innermost level undo a change that is about to be made. The outermost just drops all cells.
Storage::Cell& Storage::save(Cell& cell) {
    assert(depth() > 0);
    // A cell changed at level 2 and then at level 3 has two copies. A second change at level 3
    // adds none, since the mark already says 3. The pointer stays good because the maps are
    // cleared only at depth 1 or less, when nothing is left to undo.
    if (depth() > 1 && cell.saved_at != depth()) {
        undo_.push_back({&cell, cell});
        cell.saved_at = depth();
    }
    return cell;
}

/// The parent needs one copy of each cell, however many of its children have changed it.
void Storage::hand_undo_to_parent() {
    const std::size_t parent = depth() - 1;
    const auto first = undo_.begin() + levels_.back().first_undo;
    for (auto undo = first; undo != undo_.end(); ++undo)
        undo->cell->saved_at = parent;
    // A copy is spare when the parent is the outermost level, which drops its cells whole, or when
    // the parent had saved the cell before its child did. Otherwise the child's copy becomes the
    // parent's.
    const auto is_spare = [&](const Undo& undo) { return parent == 1 || undo.before.saved_at == parent; };
    undo_.erase(std::remove_if(first, undo_.end(), is_spare), undo_.end());
}

ErrorCode Storage::prepare_engine_write() {
    assert(depth() > 0);
    TRY(status());
    forget_reads();
    // The outermost level is skipped, as the engine's own rollback undoes it. The others get their
    // savepoints from the outside in, once each, right before the first engine write. A nested
    // transaction that only rewrites records or facts thus makes none.
    for (Level& level : std::span(levels_).subspan(1))
        if (!std::exchange(level.has_savepoint, true))
            TRY(watch(engine_->begin_savepoint()));
    return ok;
}

ErrorCode Storage::write_cells() {
    // In the order of their keys, as the facts are, so that a server locks the rows of any two writers in one order.
    std::vector<std::pair<Ref, const ByteVector*>> dirty;
    // A clean cell equals what the engine has, and an unknown one belongs to an erased record or
    // an undone read, so only dirty cells are sent.
    for (const auto& [ref, cell] : records_)
        if (cell.state == Cell::State::Dirty)
            dirty.emplace_back(ref, &cell.value);
    std::ranges::sort(dirty, {}, &std::pair<Ref, const ByteVector*>::first);
    for (const auto& [ref, value] : dirty)
        TRY(watch(engine_->update_record(ref, *value)));
    // An empty value stands for a fact that does not exist, so it is erased instead of stored.
    for (const auto& [name, cell] : facts_)
        if (cell.state == Cell::State::Dirty)
            TRY(watch(cell.value.empty() ? engine_->erase_fact(name) : engine_->put_fact(name, cell.value)));
    // The engine now has it all. As the mark for complete store states goes too, a transaction
    // relieved midway carries no reads on, unless it lists the states again.
    records_.clear();
    facts_.clear();
    carried_facts_.clear();
    whole_prefixes_.clear();
    // What the engine answered before may be older than the records just written.
    drop_all_lookups();
    return ok;
}

ErrorCode Storage::relieve() {
    TRY(status());
    // Only at depth 1, where undo_ is empty: at a deeper level its pointers would refer to cells
    // that write_cells clears.
    return depth() == 1 && records_.size() + facts_.size() > many_cells ? write_cells() : ok;
}

Storage::Snapshot::Snapshot(Storage& storage, bool needed) {
    // Within a transaction no snapshot is opened. storage_ then stays unset, and the destructor
    // has nothing to end.
    if (!needed || storage.depth() > 0)
        return;
    storage_ = &storage;
    // Nested snapshots share the engine's snapshot of the outermost one, and the count tells which
    // destructor is the last.
    if (storage.snapshots_++ > 0 || storage.is_lost_)
        return;
    static_cast<void>(storage.watch(storage.engine_->begin_snapshot()));
}

Storage::Snapshot::~Snapshot() {
    if (!storage_ || --storage_->snapshots_ > 0)
        return;
    storage_->engine_->end_snapshot();
    // Comes before the clearing, as it gathers from the same maps.
    storage_->carry_reads();
    storage_->facts_.clear();
    storage_->carried_facts_.clear();
    storage_->whole_prefixes_.clear();
    storage_->drop_all_lookups();
    storage_->forget_sent_lookups();
    storage_->doom_ = ok;
}

ErrorCode Storage::watch(ErrorCode result) {
    // A missing key is an answer, not a fault. Once the connection is lost, later errors are
    // passed on without replacing the first.
    if (result.succeeded() || result == ER_NO_KEY || is_lost_)
        return result;
    // The first failure is kept with its text, since the engine's last error text may change
    // before anyone shows it.
    if (is_engine_failure(result) && unshown_failure_.succeeded()) {
        unshown_failure_ = result;
        unshown_reason_ = to_utf8(last_error_text());
    }
    is_lost_ = result == ER_CONNECTION_LOST;
    return doom(result);
}

ErrorCode Storage::doom(ErrorCode reason) {
    // The first reason stays, whatever fails after it. Outside any transaction or snapshot there
    // is nothing to doom.
    if (!is_idle() && doom_.succeeded())
        doom_ = reason;
    return reason;
}

ErrorCode Storage::take_failure() {
    // Hands the failure out once, with the text that was kept for it, and clears it.
    return unshown_failure_.failed() ? failure(std::exchange(unshown_failure_, ok), unshown_reason_) : ok;
}

const Storage::Cell* Storage::known_record(Ref ref) const {
    const auto found = records_.find(ref);
    // A cell may exist without a known value, as after erase_record; the caller then has to look
    // elsewhere.
    return found == records_.end() || found->second.state == Cell::State::Unknown ? nullptr : &found->second;
}

ErrorCode Storage::read_record(Ref ref, ByteVector& data, Keep keep) {
    TRY(status());
    // Asked in order of freshness: a cell may hold a rewrite that the engine has not seen, a kept
    // read holds what the engine last answered, and the engine comes last.
    if (const Cell* cell = known_record(ref)) {
        data = cell->value;
        return ok;
    }
    if (keeps_lookups()) {
        if (const auto found = read_records_.find(ref); found != read_records_.end()) {
            found->second.idle = 0;
            const ByteView bytes = bytes_of(found->second.data);
            data.assign(bytes.begin(), bytes.end());
            return ok;
        }
    }
    TRY(watch(engine_->read_record(ref, data)));
    if (keeps_lookups())
        keep_read_record(ref, text_of(data));
    // Such a record also joins the list that begin reads along with the writer's turn. The list
    // takes eight; a ninth is still kept in a cell but not read ahead.
    if (keep == Keep::ForTransaction && depth() > 0) {
        constexpr std::size_t most_status_blocks = 8;
        if (status_refs_.size() < most_status_blocks && std::ranges::find(status_refs_, ref) == status_refs_.end())
            status_refs_.push_back(ref);
        // Saved although it is only read: if an inner level is undone, the cell is unknown again.
        Cell& cell = save(records_[ref]);
        cell.state = Cell::State::Clean;
        cell.value = data;
    }
    return ok;
}

ErrorCode Storage::list_records(Ref from, Ref to, int limit, const Engine::RecordReader& reader) {
    TRY(status());
    // Insertions and deletions are in the engine already, so its list of records is right. Only
    // their contents may be older than the cells.
    return watch(engine_->list_records(from, to, limit, [&](Ref ref, std::string_view data) {
        const Cell* cell = known_record(ref);
        reader(ref, cell ? text_of(cell->value) : data);
    }));
}

ErrorCode Storage::insert_record(Ref ref, ByteView data) {
    TRY(prepare_engine_write());
    drop_lookups_of(ref);
    return watch(engine_->insert_record(ref, data));
}

ErrorCode Storage::rewrite_record(Ref ref, ByteView data) {
    TRY(status());
    // The engine is not called here. Many rewrites of one record end as a single update in
    // write_cells, with the last contents.
    forget_reads();
    Cell& cell = save(records_[ref]);
    cell.state = Cell::State::Dirty;
    cell.value.assign(data.begin(), data.end());
    return ok;
}

ErrorCode Storage::erase_record(Ref ref) {
    TRY(prepare_engine_write());
    // Otherwise write_cells would update a record that is no longer there.
    if (known_record(ref))
        save(records_[ref]).state = Cell::State::Unknown;
    drop_lookups_of(ref);
    return watch(engine_->erase_record(ref));
}

Storage::Lookup* Storage::kept_lookup(const NameRange& range, Page page, bool with_records) {
    const auto group = lookups_.find(group_of(range.from, range.to));
    if (group == lookups_.end())
        return nullptr;
    const LookupKey key{range.from, range.to, page.limit, page.skip, with_records};
    // Of equal keys, the first kept.
    const auto found = group->second.lower_bound(key);
    if (found == group->second.end() || found->first != key)
        return nullptr;
    // Marks the lookup as asked for in this request, which keeps it among the reads to carry.
    found->second.idle = 0;
    return &found->second;
}

void Storage::keep_lookup(Lookup lookup) {
    // At the limit all of them go at once, which also marks answers still on their way as stale.
    if (lookup_count_ >= most_lookups)
        drop_all_lookups();
    if (lookup.with_records)
        for (const Lookup::Found& found : lookup.found) {
            // The records found also serve single reads. found_refs_ counts the lookups that
            // contain each record, so that drop_lookups_of can tell quickly whether any does.
            keep_read_record(found.ref, found.data, lookup.idle);
            ++found_refs_[found.ref];
        }
    const std::string group(group_of(lookup.from, lookup.to));
    LookupKey key{lookup.from, lookup.to, lookup.page.limit, lookup.page.skip, lookup.with_records};
    lookups_[group].emplace(std::move(key), std::move(lookup));
    ++lookup_count_;
}

void Storage::drop_lookups(const NameRange& range) {
    // An answer still on its way is only marked: its reader goes on writing into it until the
    // engine has waited.
    for (const auto& sent : sent_lookups_)
        sent->is_stale = sent->is_stale || overlap(sent->lookup.from, sent->lookup.to, range);
    const auto drop_in = [&](KeptLookups& lookups) {
        const std::size_t dropped = std::erase_if(lookups, [&](const auto& kept) {
            if (!overlap(kept.second.from, kept.second.to, range))
                return false;
            forget_found(kept.second);
            return true;
        });
        lookup_count_ -= dropped;
    };
    // A range within one key can touch only the lookups of that key and those kept without a group
    // because they are wider. A wider range has to go through all groups.
    if (const std::string_view group = group_of(range.from, range.to); !group.empty()) {
        for (const std::string_view each : {std::string_view(), group})
            if (const auto found = lookups_.find(each); found != lookups_.end())
                drop_in(found->second);
        return;
    }
    for (auto& [group, lookups] : lookups_)
        drop_in(lookups);
}

void Storage::drop_lookups_of(Ref ref) {
    read_records_.erase(ref);
    // Which records these will find is not known yet, so all that fetch records count as stale.
    for (const auto& sent : sent_lookups_)
        sent->is_stale = sent->is_stale || sent->lookup.with_records;
    if (!found_refs_.contains(ref))
        return;
    for (auto& [group, lookups] : lookups_)
        lookup_count_ -= std::erase_if(lookups, [&](const auto& kept) {
            const Lookup& lookup = kept.second;
            if (!lookup.with_records ||
                !std::ranges::any_of(lookup.found, [&](const Lookup::Found& found) { return found.ref == ref; }))
                return false;
            forget_found(lookup);
            return true;
        });
}

void Storage::keep_read_record(Ref ref, std::string_view data, int idle) {
    // An empty record is not kept, so the next read asks the engine again.
    if (data.empty())
        return;
    if (read_records_.size() >= most_lookups)
        read_records_.clear();
    const auto [kept, is_new] = read_records_.try_emplace(ref, ReadRecord{std::string(data), idle});
    if (!is_new) {
        // The later contents win, and the lower idle count: a record asked for now stays so even
        // if a carried lookup brings it again.
        kept->second.data = data;
        kept->second.idle = std::min(kept->second.idle, idle);
    }
}

void Storage::forget_found(const Lookup& lookup) {
    if (!lookup.with_records)
        return;
    // Takes back what keep_lookup counted. The entry goes with the last lookup that has the
    // record.
    for (const Lookup::Found& found : lookup.found)
        if (const auto counted = found_refs_.find(found.ref); counted != found_refs_.end() && --counted->second <= 0)
            found_refs_.erase(counted);
}

void Storage::drop_all_lookups() {
    lookups_.clear();
    found_refs_.clear();
    read_records_.clear();
    lookup_count_ = 0;
    for (const auto& sent : sent_lookups_)
        sent->is_stale = true;
    for (const auto& sent : sent_facts_)
        sent->is_stale = true;
}

/// The engine may still call their readers until it has waited.
void Storage::forget_sent_lookups() {
    if (sent_lookups_.empty() && sent_facts_.empty())
        return;
    // The result is not needed, as the answers are thrown away. An error here has already been
    // followed by the end of the work.
    static_cast<void>(engine_->wait());
    sent_lookups_.clear();
    sent_facts_.clear();
}

ErrorCode Storage::send_fact_reads(std::span<const std::string> names) {
    TRY(status());
    if (!keeps_lookups())
        return ok;
    std::vector<std::string> unknown;
    std::map<std::string, ByteVector*, std::less<>> values;
    for (const std::string& name : names) {
        const bool is_known =
            facts_.contains(name) || carried_facts_.contains(name) || values.contains(name) ||
            std::ranges::any_of(whole_prefixes_, [&](const auto& whole) { return name.starts_with(whole); });
        if (is_known)
            continue;
        // Held by pointer, so the address of its value stays the same while the vector grows.
        auto sent = std::make_unique<SentFact>(SentFact{name});
        values.emplace(name, &sent->value);
        sent_facts_.push_back(std::move(sent));
        unknown.push_back(name);
    }
    // Each value is kept by its SentFact until the wait.
    return watch(engine_->send_read_facts(unknown, [values](std::string_view name, std::string_view found) {
        if (const auto value = values.find(name); value != values.end())
            *value->second = copy_of(bytes_of(found));
    }));
}

bool Storage::is_sent(const NameRange& range, Page page, bool with_records) const {
    return std::ranges::any_of(sent_lookups_, [&](const auto& sent) {
        const Lookup& lookup = sent->lookup;
        // A stale one does not count, so the same lookup is sent again after a change.
        return !sent->is_stale && lookup.with_records == with_records && lookup.page.limit == page.limit &&
               lookup.page.skip == page.skip && lookup.from == range.from && lookup.to == range.to;
    });
}

ErrorCode Storage::send_lookup(const NameRange& range, Page page, bool with_records) {
    TRY(status());
    // The rows of an entry often name one card many times: the server is asked once, and the answer kept once.
    if (!keeps_lookups() || page.limit > static_cast<int>(longest_kept_lookup) ||
        kept_lookup(range, page, with_records) || is_sent(range, page, with_records))
        return ok;
    // Owned by pointer, so the reference to its list stays good when more lookups are sent before
    // the answer comes.
    auto sent = std::make_unique<SentLookup>(SentLookup{{range.from, range.to, page, with_records, {}}});
    std::vector<Lookup::Found>& found = sent->lookup.found;
    sent_lookups_.push_back(std::move(sent));
    // Lookups with records are sent by limit alone, so their page must skip nothing.
    if (with_records)
        return watch(engine_->send_list_filed_records(range, page.limit, [&found](auto entry, Ref ref, auto data) {
            found.push_back({std::string(entry), ref, std::string(data)});
        }));
    return watch(engine_->send_list_keys(range, page, [&found](std::string_view entry, Ref ref) {
        found.push_back({std::string(entry), ref, {}});
    }));
}

ErrorCode Storage::wait_for_lookups() {
    TRY(status());
    if (sent_lookups_.empty() && sent_facts_.empty())
        return ok;
    const ErrorCode result = watch(engine_->wait());
    // Taken out whether or not the wait succeeded, since the readers are done with them in either
    // case.
    std::vector<std::unique_ptr<SentLookup>> sent = std::exchange(sent_lookups_, {});
    std::vector<std::unique_ptr<SentFact>> facts = std::exchange(sent_facts_, {});
    TRY(result);
    // Dropped if a change overtook it or the same lookup was kept meanwhile; keeping it twice
    // would only fill the count.
    for (const auto& each : sent)
        if (!each->is_stale &&
            !kept_lookup({each->lookup.from, each->lookup.to}, each->lookup.page, each->lookup.with_records))
            keep_lookup(std::move(each->lookup));
    // Facts reach the engine only through write_cells, so one read since then is as the cells would have it.
    for (const auto& each : facts)
        if (!each->is_stale && !facts_.contains(each->name) && !carried_facts_.contains(each->name)) {
            Cell& cell = facts_[each->name];
            cell.state = Cell::State::Clean;
            // Stays empty for a fact that the engine did not find, which is then known to be
            // absent.
            cell.value = std::move(each->value);
        }
    return ok;
}

ErrorCode Storage::list_keys(const NameRange& range, Page page, const Engine::KeyReader& reader) {
    TRY(status());
    if (!keeps_lookups())
        return watch(engine_->list_keys(range, page, reader));
    // A lookup of the same entries with their records has the same answer.
    const Lookup* kept = kept_lookup(range, page, false);
    // The lookup with records knows no skip, so it can stand in only for a page that starts at the
    // first entry.
    if (!kept && page.skip == 0)
        kept = kept_lookup(range, page, true);
    if (kept) {
        // The reader must not write through this storage, since dropping lookups would destroy the
        // list being walked.
        for (const Lookup::Found& found : kept->found)
            reader(found.entry, found.ref);
        return ok;
    }
    Lookup lookup{range.from, range.to, page, false, {}};
    TRY(watch(engine_->list_keys(range, page, [&](std::string_view entry, Ref ref) {
        // One entry more than the limit is gathered, to tell a long answer from a short one.
        // Sixteen entries are kept; of twenty, seventeen are gathered and then thrown away. The
        // reader gets all twenty.
        if (lookup.found.size() <= longest_kept_lookup)
            lookup.found.push_back({std::string(entry), ref, {}});
        reader(entry, ref);
    })));
    if (lookup.found.size() <= longest_kept_lookup)
        keep_lookup(std::move(lookup));
    return ok;
}

/// The entries of a lookup without records that this transaction or snapshot has kept, with the records as it has
/// read them: false when it has not kept them all.
bool Storage::answer_from_keys(const NameRange& range, int limit, const Engine::FiledReader& reader) {
    const Lookup* keys = kept_lookup(range, {.limit = limit}, false);
    if (!keys)
        return false;
    // All records are found before the reader hears of the first. A missing one can then still
    // answer false, and the engine's full list follows without repeating entries.
    std::vector<std::string_view> records;
    for (const Lookup::Found& found : keys->found) {
        if (const Cell* cell = known_record(found.ref))
            records.push_back(text_of(cell->value));
        else if (const auto read = read_records_.find(found.ref); read != read_records_.end())
            records.push_back(read->second.data);
        else
            return false;
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        reader(keys->found[i].entry, keys->found[i].ref, records[i]);
    return true;
}

ErrorCode Storage::list_filed_records(const NameRange& range, int limit, const Engine::FiledReader& reader) {
    TRY(status());
    // A rewrite in a cell takes the place of the contents that came from the engine or a kept
    // lookup.
    const auto read = [&](std::string_view entry, Ref ref, std::string_view data) {
        const Cell* cell = known_record(ref);
        reader(entry, ref, cell ? text_of(cell->value) : data);
    };
    if (!keeps_lookups())
        return watch(engine_->list_filed_records(range, limit, read));
    const Page page{.limit = limit};
    if (const Lookup* kept = kept_lookup(range, page, true)) {
        for (const Lookup::Found& found : kept->found)
            read(found.entry, found.ref, found.data);
        return ok;
    }
    // Takes the plain reader, as it has looked in the cells itself.
    if (answer_from_keys(range, limit, reader))
        return ok;
    Lookup lookup{range.from, range.to, page, true, {}};
    TRY(watch(engine_->list_filed_records(range, limit, [&](std::string_view entry, Ref ref, std::string_view data) {
        if (lookup.found.size() <= longest_kept_lookup)
            lookup.found.push_back({std::string(entry), ref, std::string(data)});
        read(entry, ref, data);
    })));
    // A page of a scan is seldom read twice: only short answers are kept.
    if (lookup.found.size() <= longest_kept_lookup)
        keep_lookup(std::move(lookup));
    return ok;
}

ErrorCode Storage::count_keys(const NameRange& range) {
    TRY(status());
    // Keys are written to the engine at once, so its count includes those of this transaction.
    return watch(engine_->count_keys(range));
}

ErrorCode Storage::insert_key(std::string_view entry, Ref ref) {
    TRY(prepare_engine_write());
    // No other name sorts between the entry and the entry followed by a zero byte, so the range
    // holds just this one.
    drop_lookups({std::string(entry), std::string(entry) + '\0'});
    return watch(engine_->insert_key(entry, ref));
}

ErrorCode Storage::erase_key(std::string_view entry) {
    TRY(prepare_engine_write());
    drop_lookups({std::string(entry), std::string(entry) + '\0'});
    return watch(engine_->erase_key(entry));
}

ErrorCode Storage::erase_keys(const NameRange& range) {
    TRY(prepare_engine_write());
    drop_lookups(range);
    return watch(engine_->erase_keys(range));
}

ErrorCode Storage::insert_derived_records(const DerivedRecords& records, const NameRange& range) {
    TRY(prepare_engine_write());
    // The range must cover the keys that the new records get, as only lookups that overlap it are
    // dropped.
    drop_lookups(range);
    return watch(engine_->insert_derived_records(records));
}

ErrorCode Storage::erase_filed_records(const NameRange& range, std::span<const Ref> refs) {
    TRY(prepare_engine_write());
    // The refs must name the records filed in the range. One left out could keep a dirty cell,
    // which would be written after its record is gone.
    for (const Ref ref : refs) {
        if (known_record(ref))
            save(records_[ref]).state = Cell::State::Unknown;
        read_records_.erase(ref);
    }
    // A lookup with records may hold one of them under another key's entry.
    drop_all_lookups();
    return watch(engine_->erase_filed_records(range));
}

ErrorCode Storage::send_store_states() {
    return engine_->send_list_facts(NameRange::with_prefix(fact_name(Fact::StoreState)),
                                    [this](std::string_view name, std::string_view value) {
                                        Cell& cell = facts_[std::string(name)];
                                        // A cell that is known already may have been changed here,
                                        // and is newer than the engine's answer.
                                        if (cell.state != Cell::State::Unknown)
                                            return;
                                        cell.state = Cell::State::Clean;
                                        cell.value = copy_of(bytes_of(value));
                                    });
}

ErrorCode Storage::read_store_states_ahead() {
    TRY(status());
    const std::string prefix = fact_name(Fact::StoreState);
    // Once listed, the states stay complete until the cells are cleared, so a second call costs
    // nothing.
    if (!keeps_lookups() || std::ranges::find(whole_prefixes_, prefix) != whole_prefixes_.end())
        return ok;
    TRY(watch(send_store_states()));
    TRY(watch(engine_->wait()));
    // Set only after the wait, when all states have arrived, and before take_carried_reads, which
    // depends on it.
    whole_prefixes_.push_back(prefix);
    take_carried_reads();
    return ok;
}

bool Storage::has_all_store_states() const {
    return std::ranges::find(whole_prefixes_, fact_name(Fact::StoreState)) != whole_prefixes_.end();
}

ByteVector Storage::store_state_of(std::uint32_t store) const {
    const auto cell = facts_.find(fact_name(Fact::StoreState, {store}));
    // With all states listed, an empty answer means that the store has none, which can be compared
    // like any other state.
    return cell == facts_.end() ? ByteVector() : cell->second.value;
}

/// What this transaction or snapshot read, as it will be once it ends: a record that the transaction rewrote as it
/// wrote it. What neither it nor the request before asked for is left behind. A snapshot, or a transaction, that did
/// not read the state of every store leaves what an earlier one carried, which is checked as well when taken.
std::optional<Storage::Carried> Storage::reads_to_carry() {
    // Without the states of the stores, the next request could not tell which of the reads still
    // hold.
    if (!has_all_store_states())
        return std::nullopt;
    Carried carried;
    // The state is noted as this transaction leaves it, its own changes included, so its own
    // writes do not make the reads look outdated to the next.
    const auto note_store = [&](std::uint32_t store) {
        if (!carried.states.contains(store))
            carried.states[store] = store_state_of(store);
    };
    // A record rewritten is in its cell; one erased has taken its lookups and its read with it.
    const auto as_it_ends = [&](Ref ref, std::string& data) {
        if (const Cell* cell = known_record(ref))
            data = std::string(text_of(cell->value));
    };
    for (auto& [group, lookups] : lookups_) {
        // A lookup wider than one key has no group, and so no single store whose state could vouch
        // for it.
        if (group.size() != group_size)
            continue;
        std::vector<Lookup> carried_lookups;
        for (auto& [key, lookup] : lookups) {
            if (lookup.idle > most_idle)
                continue;
            // The engine gave these contents before the transaction rewrote some of them.
            if (lookup.with_records)
                for (Lookup::Found& found : lookup.found)
                    as_it_ends(found.ref, found.data);
            carried_lookups.push_back(std::move(lookup));
        }
        if (carried_lookups.empty())
            continue;
        // The first four bytes of a group are the store's number and the fifth is the key's.
        note_store(number_in(std::string_view(group).substr(0, 4)));
        carried.lookups[group] = std::move(carried_lookups);
    }
    for (auto& [ref, read] : read_records_) {
        if (read.idle > most_idle)
            continue;
        note_store(StoreId::of(ref).number());
        as_it_ends(ref, read.data);
        carried.records.emplace(ref, std::move(read));
    }
    // Adds the records known only from cells, such as those rewritten without having been read
    // before.
    for (const auto& [ref, cell] : records_)
        if (cell.state != Cell::State::Unknown && !carried.records.contains(ref)) {
            note_store(StoreId::of(ref).number());
            carried.records.emplace(ref, ReadRecord{std::string(text_of(cell.value))});
        }
    // The parts of records and the counted ranges of keys change only with their store's state. One that was carried
    // here and not asked for is as the engine has it: a write would have taken it into a cell.
    for (const Fact kind : {Fact::Part, Fact::RangeNode}) {
        const std::string prefix = fact_name(kind);
        // Facts are sorted by name, so those of one kind stand together from the prefix on.
        for (auto cell = facts_.lower_bound(prefix); cell != facts_.end() && cell->first.starts_with(prefix); ++cell) {
            if (cell->second.state == Cell::State::Unknown)
                continue;
            note_store(fact_number(cell->first, 0));
            carried.facts.emplace(cell->first, CarriedFact{cell->second.value});
        }
    }
    // These were not moved into a cell by load_facts, so nobody asked for them in this request.
    for (auto& [name, fact] : carried_facts_)
        if (fact.idle <= most_idle) {
            note_store(fact_number(name, 0));
            carried.facts.emplace(name, std::move(fact));
        }
    return carried;
}

void Storage::carry_reads() {
    if (std::optional<Carried> carried = reads_to_carry())
        carried_ = std::move(carried);
}

/// What is taken has one more request in which nobody asked for it, until this one does.
void Storage::take_carried_reads() {
    if (!carried_)
        return;
    // Taken at most once. If the store states are not complete, the reads are lost rather than
    // used unchecked.
    Carried carried = std::move(*carried_);
    carried_.reset();
    if (!has_all_store_states())
        return;
    std::set<std::uint32_t> unchanged;
    moved_by_others_.clear();
    for (const auto& [store, state] : carried.states) {
        // An equal state means that nobody else has changed the store since. The next begin reads
        // the facts of the stores that were changed together with its turn.
        if (store_state_of(store) == state)
            unchanged.insert(store);
        else
            moved_by_others_.insert(store);
    }
    for (auto& [group, lookups] : carried.lookups)
        if (unchanged.contains(number_in(std::string_view(group).substr(0, 4))))
            for (Lookup& lookup : lookups) {
                // A lookup used in the last request starts with 1 here, and kept_lookup sets it to
                // 0 if it is used. Unused, it is carried once more, comes back with 2 and is then
                // left behind.
                ++lookup.idle;
                keep_lookup(std::move(lookup));
            }
    for (auto& [ref, read] : carried.records)
        if (unchanged.contains(StoreId::of(ref).number()))
            keep_read_record(ref, read.data, read.idle + 1);
    // A cell that exists already is at least as new and wins.
    for (auto& [name, fact] : carried.facts)
        if (unchanged.contains(fact_number(name, 0)) && !facts_.contains(name)) {
            ++fact.idle;
            carried_facts_.emplace(name, std::move(fact));
        }
}

/// Facts reach the engine only through write_cells, so a clean cell stays true whatever is undone.
ErrorCode Storage::load_facts(std::span<const std::string> names) {
    std::vector<std::string> unknown;
    const auto is_known_absent = [&](const std::string& name) {
        return std::ranges::any_of(whole_prefixes_,
                                   [&](const std::string& prefix) { return name.starts_with(prefix); });
    };
    for (const std::string& name : names) {
        if (facts_.contains(name))
            continue;
        if (const auto carried = carried_facts_.find(name); carried != carried_facts_.end()) {
            // Moving the fact into a cell marks it as asked for, since what stays in
            // carried_facts_ counts as idle.
            Cell& cell = facts_[name];
            cell.state = Cell::State::Clean;
            cell.value = std::move(carried->second.value);
            carried_facts_.erase(carried);
        } else if (is_known_absent(name))
            facts_[name].state = Cell::State::Clean;
        else
            unknown.push_back(name);
    }
    if (unknown.empty())
        return ok;
    // The cells are made before the read, because the engine names only the facts that it finds.
    // The others stay clean and empty, and so are known to be absent.
    for (const std::string& name : unknown)
        facts_[name].state = Cell::State::Clean;
    return watch(engine_->read_facts(unknown, [&](std::string_view name, std::string_view value) {
        facts_[std::string(name)].value = copy_of(bytes_of(value));
    }));
}

ErrorCode Storage::read_facts(std::span<const std::string> names, const Engine::NamedReader& reader) {
    TRY(status());
    // A snapshot does not change, so what it has read is known until it ends.
    if (depth() == 0 && snapshots_ == 0)
        return watch(engine_->read_facts(names, reader));
    TRY(load_facts(names));
    // A fact without a value is passed over, just as the engine does not report one that it lacks.
    for (const std::string& name : names)
        if (const ByteVector& value = facts_[name].value; !value.empty())
            reader(name, text_of(value));
    return ok;
}

ErrorCode Storage::read_fact(const std::string& name, ByteVector& value) {
    // Cleared first, so it stays empty when there is no such fact.
    value.clear();
    return read_facts({&name, 1}, [&](std::string_view, std::string_view found) { value = copy_of(bytes_of(found)); });
}

ErrorCode Storage::list_facts(const std::string& prefix, Facts& facts) {
    TRY(status());
    facts.clear();
    TRY(watch(engine_->list_facts(NameRange::with_prefix(prefix), INT_MAX,
                                  [&](auto name, auto value) { facts.emplace(name, copy_of(bytes_of(value))); })));
    // The cells are laid over the engine's list: an empty one removes a fact that is yet to be
    // erased, and any other adds or replaces its value.
    for (auto cell = facts_.lower_bound(prefix); cell != facts_.end() && cell->first.starts_with(prefix); ++cell) {
        if (cell->second.value.empty())
            facts.erase(cell->first);
        else
            facts[cell->first] = cell->second.value;
    }
    return ok;
}

ErrorCode Storage::edit_fact(const std::string& name, ByteVector*& value) {
    TRY(status());
    auto found = facts_.find(name);
    if (found == facts_.end()) {
        // The old value is loaded first, so the caller can change a part of it and an inner level
        // can restore it.
        TRY(load_facts({&name, 1}));
        found = facts_.find(name);
    }
    forget_reads();
    Cell& cell = save(found->second);
    // Marked before the caller has written anything. The pointer leads into the cell, so it must
    // not be used after the cells are written out or the transaction ends.
    cell.state = Cell::State::Dirty;
    value = &cell.value;
    return ok;
}

ErrorCode Storage::replace_fact(const std::string& name, ByteVector*& value) {
    TRY(status());
    if (!facts_.contains(name)) {
        // The cell starts empty instead of costing a read, and the carried value goes, since the
        // cell takes its place.
        carried_facts_.erase(name);
        facts_[name].state = Cell::State::Clean;
    }
    return edit_fact(name, value);
}

ErrorCode Storage::set_fact(const std::string& name, ByteView value) {
    ByteVector* stored = nullptr;
    // An empty value given here erases the fact when the cells are written.
    TRY(edit_fact(name, stored));
    stored->assign(value.begin(), value.end());
    return ok;
}

ErrorCode Storage::erase_facts(const std::string& prefix) {
    Facts facts;
    // The list includes facts set earlier in this transaction, so they go too. The engine hears of
    // the erasures only from write_cells.
    TRY(list_facts(prefix, facts));
    for (const auto& [name, value] : facts)
        TRY(set_fact(name, {}));
    return ok;
}

} // namespace db
