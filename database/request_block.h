// A request as the archive windows build it: a header and a payload, which the reply replaces.
#pragma once

#include "database/errors.h"
#include "database/types.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/flags.h"

#include <memory>
#include <vector>

enum class RequestCode : std::uint16_t {
    Read = 3,
    WriteConfiguration = 4,
    CheckInsert = 6,
    CheckUpdate = 7,
    Insert = 8,
    ReadWithRows = 9,
    Update = 10,
    Count = 13,
    Catalogue = 18,
    CompleteFields = 25,
    FromProcedure = 0x8000 ///< may be added to a check, and changes nothing
};
FLAG_ENUM(RequestCode);

inline constexpr std::int16_t own_record_kind = -1;
inline constexpr std::int16_t common_record_kind = 0;

struct QRMLocalRequest {
    Stored<FourCharCode> archive;
    Stored<RequestCode> code;
    Int32 record_id;
    Int32 status;
    Int32 new_number;
    Int16 completed; ///< 1 once the reply is there
    Stored<NumberChoice> number_choice;
    std::array<std::uint8_t, 43> reserve_21{};
    Int16 kind;
    std::array<std::uint8_t, 4> reserve_66{};
    Int32 key_number;
    Int32 entry_count;
    Int16 master_count;
    Int16 row_count;
    std::array<std::uint8_t, 4> reserve_82{};
    Int32 master_length;
    std::array<std::uint8_t, 4> reserve_90{};
    Int32 row_size;
    std::array<std::uint8_t, 128> reserve_98{};
};
static_assert(sizeof(QRMLocalRequest) == 226 && offsetof(QRMLocalRequest, status) == 10 &&
              offsetof(QRMLocalRequest, kind) == 64 && offsetof(QRMLocalRequest, row_size) == 94);

struct QRMRequest {
    QRMLocalRequest header;
    ByteVector payload;
    ByteVector extra; ///< for the rules: RuleContext::extra
    /// Of a check: every warning of the record and of the requests that it brings, the first of which is the status.
    std::vector<ErrorCode> warnings;

    ErrorCode status() const { return header.status.get(); }
};

/// Dropping it destroys the request, also one that has not run yet.
using QRMRequestRef = std::shared_ptr<QRMRequest>;

void QRMFillSimpleHeader(QRMLocalRequest& header, FourCharCode archive, RequestCode code, RecordId id);
QRMRequestRef QRMInitNewReq(const QRMLocalRequest& header);
/// The master record, then its rows.
ErrorCode QRMAppendData2Req(QRMRequest& request, ByteView records);
ErrorCode QRMAppendRAWData2Req(QRMRequest& request, ByteView bytes);

/// Returns the reply's status.
ErrorCode QRMProcessReq(QRMRequest& request);
/// It runs at the next QRMClientIdle.
ErrorCode QRMAsyncReq(const QRMRequestRef& request);

ByteView QRMGetMasterPtr(const QRMRequest& request);
ByteView QRMGetDetailPtr(const QRMRequest& request);
ByteView QRMGetRAWDataPtr(const QRMRequest& request);
ErrorCode QRMDestroyReq(QRMRequestRef& request);

struct CountReply {
    Stored<FourCharCode> archive;
    Int32 key_number;
    Int32 count;
};

struct CatalogEntry {
    Stored<FourCharCode> code;
    Int32 count;  ///< for the current company
    UInt32 stamp; ///< moves with every change, whoever makes it
    Int16 shared;
};
static_assert(sizeof(CatalogEntry) == 14);

/// The reply to a catalogue request is this, then its entries, then a message.
struct CatalogueHead {
    static constexpr std::int16_t must_close = -1;

    std::array<char, 32> database_name{}; ///< terminated
    Int16 text_length;                    ///< or must_close
};
static_assert(sizeof(CatalogueHead) == 34);

/// Views into the request.
struct CatalogueReply {
    std::string_view database_name;
    std::span<const CatalogEntry> entries;
    std::string_view message;
    bool must_close; ///< the client was removed, or has lost its server
};

/// Of a catalogue request that succeeded.
CatalogueReply catalogue_reply(const QRMRequest& request);
