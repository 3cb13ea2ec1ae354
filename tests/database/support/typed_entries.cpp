/*
 * Carries journal entries as plain bytes through request blocks, with the kind in the header
 * telling which layout they have. The templates that call these two functions convert typed
 * entries to bytes and back, and TRY hands the first failure to the caller.
 */
#include "tests/database/support/typed_entries.h"

ErrorCode send_entry(RequestCode code, RecordId id, int kind, ByteView head, ByteView rows, int row_count,
                     int row_size) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBPNRecord::archive_code, code, id);
    header.kind = static_cast<std::int16_t>(kind);
    header.master_count = 1;
    header.master_length = static_cast<std::int32_t>(head.size());
    header.row_count = static_cast<std::int16_t>(row_count);
    // The calling template passes the size of a row even when it sends none, so it is cleared
    // here.
    header.row_size = row_count > 0 ? row_size : 0;
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMAppendData2Req(*request, head));
    TRY(QRMAppendData2Req(*request, rows));
    TRY(QRMProcessReq(*request));
    return code == RequestCode::Insert ? ErrorCode(request->header.new_number.get()) : ErrorCode(ok);
}

ErrorCode read_entry_bytes(RecordId id, int kind, ByteVector& head, ByteVector& rows) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBPNRecord::archive_code, RequestCode::ReadWithRows, id);
    header.kind = static_cast<std::int16_t>(kind);
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMProcessReq(*request));
    const ByteView master = QRMGetMasterPtr(*request);
    const ByteView details = QRMGetDetailPtr(*request);
    // The bytes are copied because the views point into a request that is local to this call.
    head.assign(master.begin(), master.end());
    rows.assign(details.begin(), details.end());
    return ok;
}
