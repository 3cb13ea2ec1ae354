/*
 * Checks a database by comparing its counts, notes, rows, key entries and parts with its records.
 * After the engine's own verification, each store of each archive gets one StoreCheck, all under a
 * single snapshot. Disagreements are appended to a list as text and the check goes on; an error
 * code is returned only when something cannot be read. Within a store the pass over the records
 * comes first, because the later checks use what it has counted.
 */
#include "database/core/consistency.h"

namespace db {
namespace {

// Good for one run: the counters start at zero and are not reset.
class StoreCheck {
public:
    StoreCheck(const Store& store, std::vector<std::string>& faults) : store_(store), faults_(faults) {}

    ErrorCode run() {
        TRY(store_.read_state(state_));
        TRY(store_.storage().list_facts(fact_name(Fact::Notes, {store_.id().number()}), notes_));
        TRY(store_.for_each([&](Hit& hit) { return check_record(hit); }));
        // `count_` is complete only now that every record has been visited.
        if (state_.count != count_)
            fault("the count is " + std::to_string(state_.count) + ", but there are " + std::to_string(count_));
        // check_record took out the notes of the records it met, so what is left belongs to none.
        for (const auto& [name, text] : notes_)
            fault(static_cast<RecordId>(fact_number(name, 1)), "is gone, but has notes");
        for (const ArchiveKey& key : store_.schema().keys)
            TRY(check_key(Index(store_, key)));
        TRY(check_parts());
        // check_rows sees only the rows filed under an existing record. Comparing the totals also
        // finds rows whose record is gone.
        if (store_.archive().rows && declared_rows_ != TRY_VALUE(store_.rows().count()))
            fault("there are rows that no record declares, or the reverse");
        return ok;
    }

private:
    void fault(const std::string& what) {
        const int owner = store_.id().owner;
        faults_.push_back(code_to_text(store_.schema().code) +
                          (owner == shared_owner ? "" : " of company " + std::to_string(owner)) + ": " + what);
    }

    void fault(RecordId id, const std::string& what) { fault("record " + std::to_string(id) + " " + what); }

    ErrorCode check_record(Hit& hit) {
        ++count_;
        // Gaps are allowed except in gapless numbering, where the nth record visited must have the
        // id n: with ids 1, 2, 4 the third record is reported.
        if (hit.id > state_.last_id || (store_.schema().numbering == Numbering::Gapless && hit.id != count_))
            fault(hit.id, "is out of sequence");
        // This comes before the head is read, which a record that is too short might not contain.
        if (hit.record.size() != store_.schema().size) {
            fault(hit.id, "has the wrong size");
            return ok;
        }
        if (!store_.archive().has_record_head())
            return ok;
        const RecordHead& head = head_of(hit.record);
        if (head.number != hit.id)
            fault(hit.id, "bears the number " + std::to_string(head.number));
        // The erase does two jobs: its result says whether there are notes, which must agree with
        // the flag in both directions, and it strikes them off the list for run.
        if (has(head.flags, HeadFlags::HasNotes) != (notes_.erase(store_.notes_name(hit.id)) == 1))
            fault(hit.id, "is wrong about having notes");
        return store_.archive().rows ? check_rows(head) : ok;
    }

    // Finds the rows through the first key of the row archive, by the record's number, and expects
    // them numbered from 1 in that order. Rows numbered 1 and 3 with a declared count of 2 have
    // the right count but still fail.
    ErrorCode check_rows(const RecordHead& head) {
        declared_rows_ += head.row_count;
        const Store rows = store_.rows();
        const Index by_master(rows, rows.schema().keys.front());
        int count = 0;
        bool are_in_order = true;
        TRY(walk(by_master.matching(bytes_of(head.number)), [&](std::string_view, RecordId, ByteView row) {
            // The size is tested before the row's head is read, and one bad row keeps the result
            // false.
            are_in_order =
                are_in_order && row.size() == rows.schema().size && record_in<RowHead>(row).number == count + 1;
            ++count;
        }));
        if (count != head.row_count || !are_in_order)
            fault(head.number, "does not have its rows 1 to " + std::to_string(head.row_count));
        return ok;
    }

    // Entries differ from each other, so if each is true to its record and they are as many as they should be, none is
    // missing.
    ErrorCode check_key(const Index& index) {
        const std::string key_name = "key " + std::to_string(index.key().number);
        int entry_count = 0;
        std::string previous_key;
        RecordId previous_id = 0;
        TRY(walk(index.all(), [&](std::string_view entry, RecordId id, ByteView record) {
            ++entry_count;
            // An entry's last byte tells which of the record's filings under this key it is.
            const int filing = static_cast<std::uint8_t>(entry.back());
            // The order matters: entry_of is asked only for a record of the right size and a
            // filing the key has.
            if (record.size() != store_.schema().size || filing >= index.key().filings ||
                entry != index.entry_of(record, id, filing))
                return fault(id, "does not match its entry in " + key_name);
            // Entries arrive in order, so equal keys are neighbours and comparing with the
            // previous one is enough. Several filings of the same record are no duplicate.
            if (index.key().unique && id != previous_id && index.key_in(entry) == previous_key)
                fault(id, "has the " + key_name + " of record " + std::to_string(previous_id));
            previous_key = index.key_in(entry);
            previous_id = id;
        }));
        // Ten records under a key with two filings must have twenty entries.
        if (entry_count != count_ * index.key().filings)
            fault(key_name + " has " + std::to_string(entry_count) + " entries for " + std::to_string(count_));
        if (index.has_positions() && TRY_VALUE(index.ranges().verify()) == 0)
            fault(key_name + " counts its positions wrongly");
        return ok;
    }

    ErrorCode check_parts() {
        const Layout& layout = store_.archive().layout;
        Storage::Facts parts;
        TRY(store_.storage().list_facts(fact_name(Fact::Part, {store_.id().number()}), parts));
        for (const auto& [name, packed] : parts) {
            const auto id = static_cast<RecordId>(fact_number(name, 1));
            if (packed.size() != (is_warehouse_part(name) ? layout.warehouse_part : layout.company_part).packed_size())
                fault(id, "has a company part of the wrong size");
            else if (TRY_VALUE(store_.contains(id)) == 0)
                fault(id, "is gone, but has a company part");
        }
        return ok;
    }

    // Reads a page at a time until one comes back short: 2000 entries take two full pages and an
    // empty third.
    ErrorCode walk(NameRange range, const std::function<void(std::string_view entry, RecordId, ByteView)>& visit) {
        constexpr int page_size = 1000;
        for (int count = page_size; count == page_size;) {
            count = 0;
            std::string last;
            TRY(store_.storage().list_filed_records(range, page_size, [&](auto entry, Ref ref, auto data) {
                visit(entry, id_of(ref), bytes_of(data));
                last = entry;
                ++count;
            }));
            // Appending a zero byte gives the smallest string after `last`, so the next page
            // neither repeats nor skips an entry.
            range.from = last + '\0';
        }
        return ok;
    }

    Store store_;
    std::vector<std::string>& faults_;
    StoreState state_;
    Storage::Facts notes_; ///< those whose record has not been met yet
    int count_ = 0;
    int declared_rows_ = 0;
};

} // namespace

ErrorCode check_consistency(Session& session, std::vector<std::string>& faults) {
    // Held until the return, so that all the parts compared are read under it.
    const Storage::Snapshot snapshot(session.storage);
    TRY(session.storage.engine().verify(faults));
    const int company_count = TRY_VALUE(session.count_companies());
    for (const Archive& archive : session.catalogue.archives())
        for (const int owner : archive.owners(company_count))
            TRY(StoreCheck(Store(session.storage, archive, owner, owner), faults).run());
    return ok;
}

} // namespace db
