// The status blocks, of which the program keeps copies, and the flags that all its workstations share.
#include "database/core/client.h"
#include "database/core/writes.h"
#include "database/database.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"

using namespace db;

namespace {

// Besides filling the caller's copy, it keeps the block as read in handed_out, where take_back
// later finds the state that the caller started from.
ErrorCode hand_out(FourCharCode code, ByteSpan copy) {
    return with_session([&](Session& session) {
        // The separation flags may have changed with it.
        session.storage.forget_reads();
        const Store store = session.shared_store(code);
        const RecordId id = session.block_id(store);
        ByteVector block;
        TRY(store.read_bare(id, block));
        deliver(block, copy);
        session.handed_out[store.id().ref(id)] = std::move(block);
        return ok;
    });
}

// Merges the caller's copy into the stored block, with the image from the last hand-out as the
// common starting point. It expects hand_out to have run for the same block in this session.
ErrorCode take_back(FourCharCode code, ByteSpan copy) {
    return with_session([&](Session& session) {
        const Store store = session.shared_store(code);
        const RecordId id = session.block_id(store);
        ByteVector& image = session.handed_out[store.id().ref(id)];
        ByteVector merged;
        // The caller's copy and the image change only after the write has succeeded. Both then
        // hold the merged block, so a second write back starts from what was stored by the first.
        TRY(session.write([&] { return merge_block(store, id, image, copy, merged); }));
        deliver(merged, copy);
        image = std::move(merged);
        return ok;
    });
}

template <class Block>
ErrorCode raise_last_number(Session& session, AutomaticCode which, std::int32_t number) {
    TRY(edit_block(session, Block::archive_code, [&](ByteSpan bytes) {
        auto& block = view_as<Block>(bytes);
        Int32& last = which == AutomaticCode::Customers ? block.last_party_number : block.last_article_number;
        // The stored number never goes down: with 120 stored, asking for 100 leaves and returns
        // 120, while 150 is stored and returned. A negative result is ruled out by the 0.
        number = std::max({number, last.get(), 0});
        last = number;
    }));
    return number;
}

ErrorCode read_common_flags(Session& session) {
    ByteVector bytes;
    TRY(session.storage.read_fact(fact_name(Fact::CommonFlags), bytes));
    // Gives an absent or short fact the full two bytes that are read as the flags.
    bytes.resize(sizeof(UInt16));
    return record_in<UInt16>(bytes).get();
}

// Reads and writes within one transaction, so the other bits are kept as stored: clearing 4 in 5
// leaves 1.
ErrorCode change_common_flag(std::uint16_t bit, bool on) {
    return with_transaction([&](Session& session) {
        const int flags = TRY_VALUE(read_common_flags(session));
        return session.storage.set_fact(fact_name(Fact::CommonFlags),
                                        bytes_of(UInt16(on ? flags | bit : flags & ~bit)));
    });
}

} // namespace

ErrorCode QRMUpdate_Local_Systatus(SystemStatus& status) {
    return hand_out(SystemStatus::archive_code, writable_bytes_of(status));
}

ErrorCode QRMUpdate_Local_CoFix(CompanyFixedData& fixed_data) {
    return hand_out(CompanyFixedData::archive_code, writable_bytes_of(fixed_data));
}

ErrorCode QRMUpdate_Local_CmmnData(CommonData& common) {
    return hand_out(CommonData::archive_code, writable_bytes_of(common));
}

ErrorCode QRMWrite_Systatus(SystemStatus& status) {
    return take_back(SystemStatus::archive_code, writable_bytes_of(status));
}

ErrorCode QRMWrite_CmmnData(CommonData& common) {
    return take_back(CommonData::archive_code, writable_bytes_of(common));
}

ErrorCode QRMUpdateULXX(std::int32_t number, AutomaticCode which) {
    return with_transaction([&](Session& session) -> ErrorCode {
        ByteVector status;
        // The separation flags come from the stored block, not from the program's copy, and in the
        // same transaction as the numbers they govern.
        TRY(session.shared_store(SystemStatus::archive_code).read_bare(session.company, status));
        const auto group = which == AutomaticCode::Customers ? SeparationFlags::Customers : SeparationFlags::Articles;
        if (has(view_as<SystemStatus>(status).separation, group))
            return raise_last_number<SystemStatus>(session, which, number);
        // Without separation the common number decides and the company's follows. With 500 in
        // common, 480 in the company and 490 asked for, common stays at 500, the company rises to
        // 500 and 500 is returned.
        const int last = TRY_VALUE(raise_last_number<CommonData>(session, which, number));
        TRY(raise_last_number<SystemStatus>(session, which, last));
        return last;
    });
}

ErrorCode QRMSetCommonFlag(std::uint16_t bit) { return change_common_flag(bit, true); }

ErrorCode QRMClearCommonFlag(std::uint16_t bit) { return change_common_flag(bit, false); }

ErrorCode db::common_flags() { return with_session(read_common_flags); }
