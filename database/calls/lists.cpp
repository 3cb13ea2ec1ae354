// Records in the order of a key: by position, and by scans.
#include "database/core/client.h"

#include <climits>

using namespace db;

namespace {

// With a position, reads the entry at that place. Without one, reads the entry after the one
// described in `entry`, which must therefore still hold the result of an earlier call. `entry` is
// then overwritten with what was found.
ErrorCode read_entry(FourCharCode archive, int key_number, std::optional<int> position, FIKeyEntry& entry,
                     ByteSpan record) {
    return with_index(archive, key_number, Warehouse::Reference, [&](const Index& index) {
        // The read and the position lookup share one snapshot, so that the position belongs to the
        // entry that was read.
        const Storage::Snapshot snapshot(index.store().storage());
        std::vector<Hit> hits;
        TRY(position ? index.read_at(*position, 1, hits) : index.read(index.after(index.entry_of(entry)), 1, hits));
        // An empty index, a position past the end and a step beyond the last entry all end here.
        if (hits.empty())
            return ER_END_OF_SCAN;
        index.describe(hits.front(), position ? *position : TRY_VALUE(index.position_of(hits.front().entry)), entry);
        deliver(hits.front().record, record);
        return ok;
    });
}

/// `key` is where to go first, if anywhere.
ErrorCode step_scan(FourCharCode archive, QRMScanHandle scan, std::optional<ByteView> key, ByteSpan record,
                    FIKeyEntry* entry) {
    return with_session([&](Session& session) {
        const auto found = session.scans.find(scan);
        // A handle is accepted only with the archive on which its scan was opened. This is tested
        // before the cursor is touched, so a wrong call leaves the scan where it was.
        if (found == session.scans.end() || found->second.index().store().schema().code != archive)
            return ER_BAD_CALL;
        Cursor& cursor = found->second;
        // Locating only sets the place, and the step below does the reading. A locate thus returns
        // the first record there, and the next call the one after it.
        if (key)
            cursor.locate(*key);
        TRY(session.step(cursor));
        deliver(cursor.hit().record, record);
        if (entry)
            cursor.index().describe(cursor.hit(), cursor.position(), *entry);
        return ok;
    });
}

} // namespace

ErrorCode QRMGetKeyInfo(FourCharCode archive, ByteSpan description, int& length) {
    // Cleared first, so that every failure leaves a length of 0.
    length = 0;
    return with_store(archive, Warehouse::Reference, [&](Session&, const Store& store) -> ErrorCode {
        ByteVector bytes;
        // Each key takes one byte for its number, one for its segment count and two for each
        // segment, its kind and its size. A key of two segments followed by a key of one takes 6 +
        // 4 = 10 bytes.
        for (const ArchiveKey& key : store.schema().keys) {
            bytes.push_back(static_cast<std::uint8_t>(key.number));
            bytes.push_back(static_cast<std::uint8_t>(key.segments.size()));
            for (const KeySegment& segment : key.segments) {
                bytes.push_back(to_underlying(segment.kind));
                bytes.push_back(static_cast<std::uint8_t>(segment.size));
            }
        }
        // The size is tested before anything is delivered: a description that does not fit is
        // refused whole, not cut.
        if (bytes.size() > description.size())
            return ER_BAD_CALL;
        deliver(bytes, description);
        length = static_cast<int>(bytes.size());
        return length;
    });
}

// The position counts from 1 and matters only for Nth; First is the same read at position 1. The
// empty record span is there because only the key is wanted.
ErrorCode QRMGetKey(FourCharCode archive, int key_number, KeyMode mode, int position, FIKeyEntry& entry) {
    switch (mode) {
        case KeyMode::Nth: return read_entry(archive, key_number, position, entry, {});
        case KeyMode::First: return read_entry(archive, key_number, 1, entry, {});
        case KeyMode::Next: return read_entry(archive, key_number, std::nullopt, entry, {});
    }
    return ER_BAD_CALL;
}

ErrorCode QRMGetData(FourCharCode archive, int key_number, DataMode mode, int position, FIKeyEntry& entry,
                     ByteSpan record) {
    switch (mode) {
        case DataMode::Nth: return read_entry(archive, key_number, position, entry, record);
        case DataMode::Next: return read_entry(archive, key_number, std::nullopt, entry, record);
    }
    return ER_BAD_CALL;
}

ErrorCode QRMGetCache(FourCharCode archive, int key_number, int first, FIKeyEntry& last, ByteSpan slots, int slot_size,
                      int slot_count) {
    // The product is computed in 64 bits, since 70000 slots of 70000 bytes would overflow an int
    // and could pass the test.
    if (first < 1 || slot_size < 1 || slot_count < 0 || std::int64_t{slot_size} * slot_count > std::ssize(slots))
        return ER_BAD_CALL;
    return with_index(archive, key_number, Warehouse::Reference, [&](const Index& index) -> ErrorCode {
        std::vector<Hit> hits;
        TRY(index.read_at(first, slot_count, hits));
        // Slot i begins at i times the slot size: with 128 bytes, the third record starts at byte
        // 256. Slots beyond the records found are not written.
        for (std::size_t i = 0; i < hits.size(); ++i)
            deliver(hits[i].record, slots.subspan(i * slot_size, slot_size));
        // The count may be lower than asked for near the end of the index. Starting at 11 with 5
        // records read, the last has position 15. With none read, `last` keeps its value and the
        // result is 0.
        const int count = static_cast<int>(hits.size());
        if (count > 0)
            index.describe(hits.back(), first + count - 1, last);
        return count;
    });
}

ErrorCode QRMScanArchOpenREF(FourCharCode archive, int key_number, Warehouse warehouse) {
    return with_session([&](Session& session) -> ErrorCode {
        Index index;
        // The index is opened before a handle is chosen, so a failure here uses up no handle.
        TRY(session.open_index(archive, key_number, index, warehouse));
        // Handles run from 1 to INT_MAX and then start again at 1; taking the remainder first
        // keeps the addition from overflowing. try_emplace refuses a handle that is still open,
        // and the loop goes on to the next. The handle is also the result, so it has to be
        // positive.
        do
            session.last_scan = session.last_scan % INT_MAX + 1;
        while (!session.scans.try_emplace(session.last_scan, index, index.all()).second);
        return session.last_scan;
    });
}

ErrorCode QRMScanOpen(FourCharCode archive, int key_number) {
    return QRMScanArchOpenREF(archive, key_number, Warehouse::Reference);
}

ErrorCode QRMScanArchOpen(FourCharCode archive, int key_number) { return QRMScanOpen(archive, key_number); }

ErrorCode QRMScanLocate(FourCharCode archive, QRMScanHandle scan, ByteView key, ByteSpan record) {
    return step_scan(archive, scan, key, record, nullptr);
}

ErrorCode QRMScanArchLocate(FourCharCode archive, QRMScanHandle scan, ByteView key, ByteSpan record) {
    return QRMScanLocate(archive, scan, key, record);
}

ErrorCode QRMScanLocateKey(FourCharCode archive, QRMScanHandle scan, ByteView key, ByteSpan record, FIKeyEntry& entry) {
    return step_scan(archive, scan, key, record, &entry);
}

ErrorCode QRMScanNext(FourCharCode archive, QRMScanHandle scan, ByteSpan record) {
    return step_scan(archive, scan, std::nullopt, record, nullptr);
}

ErrorCode QRMScanArchNext(FourCharCode archive, QRMScanHandle scan, ByteSpan record) {
    return QRMScanNext(archive, scan, record);
}

ErrorCode QRMScanNextKey(FourCharCode archive, QRMScanHandle scan, ByteSpan record, FIKeyEntry& entry) {
    return step_scan(archive, scan, std::nullopt, record, &entry);
}

ErrorCode QRMScanArchNextKey(FourCharCode archive, QRMScanHandle scan, ByteSpan record, FIKeyEntry& entry) {
    return QRMScanNextKey(archive, scan, record, entry);
}

ErrorCode QRMScanClose(QRMScanHandle scan) {
    // The scan and its cursor go together. Closing the same handle twice gives ER_BAD_CALL the
    // second time, unless the number has been given out again.
    return with_session([&](Session& session) { return session.scans.erase(scan) == 1 ? ok : ER_BAD_CALL; });
}
