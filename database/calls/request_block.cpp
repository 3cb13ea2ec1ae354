// Runs request blocks.
#include "database/core/client.h"
#include "database/core/requests.h"
#include "database/core/writes.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"

#include <algorithm>
#include <utility>

using namespace db;

namespace {

void append_bytes(ByteVector& payload, ByteView bytes) { payload.insert(payload.end(), bytes.begin(), bytes.end()); }

/// Fields whose stored value a window's write keeps unless its user changed them.
bool has_counters(const Archive& archive) {
    // One such field is enough. An archive with neither kind gets no copies, so write passes
    // store_whole an empty span for it.
    return std::ranges::any_of(archive.schema.fields,
                               [](const ArchiveField& field) { return field.counter || field.adjustable; });
}

/// The versions of a record with counters or adjustable figures that the session was given or sent since it locked it,
/// if it still holds the lock; null otherwise.
std::vector<ByteVector>* copies_under_lock(Session& session, const Store& store, const QRMLocalRequest& header) {
    const Ref ref = store.id().ref(header.record_id);
    // Most reads are of records that the session has not locked: the lock is looked up before the fields are scanned.
    return session.locks().contains(ref) && has_counters(store.archive()) ? &session.copies_under_lock[ref] : nullptr;
}

// For write, which has no store open yet. An archive that cannot be opened gives null here, so the
// caller goes on without copies and the error is not passed on from this call.
std::vector<ByteVector>* copies_under_lock(Session& session, const QRMLocalRequest& header) {
    Store store;
    return session.open_store(header.archive, store).failed() ? nullptr : copies_under_lock(session, store, header);
}

/// A lookup or a list may read the record again while its window edits the copy it read first: each version counts.
void remember_copy(std::vector<ByteVector>& copies, ByteView record) {
    // Versions are compared byte for byte, so reading A, B and then A again leaves two copies, in
    // the order in which they were first seen.
    if (std::ranges::none_of(copies, [&](const ByteVector& copy) { return std::ranges::equal(copy, record); }))
        copies.emplace_back(record.begin(), record.end());
}

// Answers Read and ReadWithRows: the payload becomes the record followed directly by its rows, and
// the header gets the sizes by which QRMGetMasterPtr and QRMGetDetailPtr split it again. A failure
// in opening or reading returns before the header or the payload is touched.
ErrorCode read(Session& session, QRMRequest& request, Rows rows) {
    QRMLocalRequest& header = request.header;
    Store store;
    TRY(session.open_store(header.archive, store));
    int kind = header.kind;
    RecordBytes bytes;
    TRY(read_whole(session, store, header.record_id, rows, kind, bytes));
    // The status block is remembered apart from the other archives: write_configuration merges
    // against this copy while the record is locked.
    if (header.archive == SystemStatus::archive_code)
        session.read_by_request[store.id().ref(header.record_id)] = bytes.record;
    else if (std::vector<ByteVector>* copies = copies_under_lock(session, store, header))
        remember_copy(*copies, bytes.record);

    const RecordKind sizes = *sizes_of_kind(store.archive(), kind);
    header.kind = static_cast<std::int16_t>(kind);
    header.master_count = 1;
    header.master_length = sizes.size;
    header.row_size = sizes.row_size;
    // The test for empty rows also keeps a kind without rows, whose row_size is 0, from dividing
    // by zero. With rows of 40 bytes, 120 bytes count as 3.
    header.row_count = static_cast<std::int16_t>(bytes.rows.empty() ? 0 : bytes.rows.size() / sizes.row_size);
    // The record is moved out here, so whatever needs bytes.record, such as remember_copy, has to
    // come before.
    request.payload = std::move(bytes.record);
    append_bytes(request.payload, bytes.rows);
    return ok;
}

// Checks the caller's header against the catalogue before its payload is split, so that write and
// write_configuration work only on blocks of the exact size of their kind. The header's own
// lengths are never taken on trust.
ErrorCode unpack(Session& session, const QRMRequest& request, RecordBytes& bytes) {
    const QRMLocalRequest& header = request.header;
    const Archive* archive = session.catalogue.find(header.archive);
    if (!archive)
        return ER_UNKNOWN_ARCHIVE;
    const std::optional<RecordKind> sizes = sizes_of_kind(*archive, header.kind);
    if (!sizes || header.master_length != sizes->size || header.row_count < 0)
        return ER_BAD_CALL;
    // Without rows the header's row_size is not looked at; with rows it must match, and the kind
    // must have rows at all.
    if (header.row_count > 0 && (sizes->row_size == 0 || header.row_size != sizes->row_size))
        return ER_BAD_CALL;
    // The payload must be neither short nor long: a record of 200 bytes with 3 rows of 40 needs
    // exactly 320. The product is taken in 64 bits, so a large row count cannot overflow it.
    if (std::ssize(request.payload) != sizes->size + std::int64_t{header.row_count} * sizes->row_size)
        return ER_BAD_CALL;
    bytes = {copy_of(QRMGetMasterPtr(request)), copy_of(QRMGetDetailPtr(request))};
    return ok;
}

// Serves the two checks and the two stores. Both pairs go through the same unpacking and the same
// WriteRequest, and part only at check_whole and store_whole.
ErrorCode write(Session& session, QRMRequest& request, RequestCode code) {
    QRMLocalRequest& header = request.header;
    RecordBytes bytes;
    TRY(unpack(session, request, bytes));
    const bool is_insert = code == RequestCode::Insert || code == RequestCode::CheckInsert;
    // An insert ignores the header's record_id and passes 0 below; an update needs a positive one.
    if (!is_insert && header.record_id <= 0)
        return ER_RECORD_VANISHED;
    const RequestOptions options{.number = header.number_choice, .extra = request.extra};
    // Null for an insert, for a record that is not locked and for an archive without counters or
    // adjustable figures; the write then carries an empty span.
    std::vector<ByteVector>* copies = is_insert ? nullptr : copies_under_lock(session, header);
    const WriteRequest write{header.archive, is_insert ? 0 : header.record_id.get(), header.kind, options,
                             copies ? std::span<const ByteVector>(*copies) : std::span<const ByteVector>()};
    // A check ends here: it stores nothing, sets no new_number and adds no copy. Its warnings
    // replace those of an earlier check on the same request.
    if (code == RequestCode::CheckInsert || code == RequestCode::CheckUpdate) {
        request.warnings.clear();
        return check_whole(session, write, std::move(bytes), &request.warnings);
    }
    // Taken before store_whole is handed bytes, so that the version remembered below is the one
    // the caller sent.
    ByteVector sent = bytes.record;
    header.new_number = TRY_VALUE(store_whole(session, write, bytes));
    // As for the status blocks: the caller's copy is not refreshed, so its next write may be this one again.
    if (copies)
        remember_copy(*copies, sent);
    return ok;
}

// Stores a status block or the company's fixed data as a raw update. Only the status block is
// merged against a base, the version that the caller is taken to have started from; the fixed data
// are merged against an empty view.
ErrorCode write_configuration(Session& session, const QRMRequest& request) {
    const FourCharCode archive = request.header.archive;
    const bool is_status = archive == SystemStatus::archive_code;
    if (!is_status && archive != CompanyFixedData::archive_code)
        return ER_BAD_CALL;
    RecordBytes sent;
    TRY(unpack(session, request, sent));
    const Store store = session.shared_store(archive);
    const RecordId id = request.header.record_id;
    const Ref ref = store.id().ref(id);
    // A window that locked the status block and read it by request edits that copy; without both,
    // the base is the version in handed_out. A record that neither map knows yet gets an empty
    // base.
    const bool is_edited_under_lock = session.locks().contains(ref) && session.read_by_request.contains(ref);
    ByteVector& base = (is_edited_under_lock ? session.read_by_request : session.handed_out)[ref];

    // Merging and journalling run inside one session write, so a failure of either leaves through
    // TRY and the base below stays as it was.
    TRY(session.write([&] {
        ByteVector merged;
        TRY(merge_block(store, id, is_status ? ByteView(base) : ByteView(), sent.record, merged));
        return session.journal.add_record_event(JournalEvent::RawUpdate, store, id, merged);
    }));
    // The caller's copy is not refreshed, so its next write must be compared with this one.
    base = std::move(sent.record);
    return ok;
}

ErrorCode count(Session& session, QRMRequest& request) {
    const QRMLocalRequest& header = request.header;
    Index index;
    TRY(session.open_index(header.archive, header.key_number, index));
    request.payload = copy_of(bytes_of(CountReply{header.archive, header.key_number, TRY_VALUE(index.count())}));
    return ok;
}

// Builds the catalogue in a list of its own and hands it over only when complete. After a failure,
// entries still holds the previous catalogue, which is what catalogue falls back on.
ErrorCode list_archives(Session& session, std::vector<CatalogEntry>& entries) {
    session.storage.forget_reads();
    const Storage::Snapshot snapshot(session.storage);
    Storage::Facts states;
    TRY(session.storage.list_facts(fact_name(Fact::StoreState), states));
    std::vector<CatalogEntry> listed;
    for (const Archive& archive : session.catalogue.archives()) {
        const StoreId store{archive.number, TRY_VALUE(session.owner_of(archive))};
        // An archive without a stored state gets an empty entry here, which the resize fills with
        // zeros, so it is listed with a count of 0 instead of failing.
        ByteVector& bytes = states[fact_name(Fact::StoreState, {store.number()})];
        bytes.resize(sizeof(StoreState));
        const auto state = record_in<StoreState>(bytes);
        listed.push_back({archive.code(), state.count, state.stamp + session.polling.stamp_offset,
                          store.owner == shared_owner ? std::int16_t{1} : std::int16_t{0}});
    }
    entries = std::move(listed);
    session.polling.saw_uncommitted = session.storage.depth() > 0;
    return ok;
}

// What exchange_news learns for the rest of a Catalogue request: catalogue uses the removal and
// the message, QRMProcessReq the change of clients once the session's work is over.
struct News {
    bool is_removed = false;
    bool have_clients_changed = false;
    std::optional<std::string> message;
};

// Compares the client list with that of the last exchange, fetches a waiting message and publishes
// this client's moment of activity. A failure may come after news is partly filled; catalogue goes
// on with what is there.
ErrorCode exchange_news(Session& session, News& news) {
    std::vector<ClientSessionRecord> clients;
    TRY(session.presence->list_clients(clients));
    std::vector<int> ids;
    for (const ClientSessionRecord& client : clients) {
        ids.push_back(client.client_id);
        news.is_removed |= client.client_id == session.client_id() && client.state == ClientState::Removed;
    }
    const std::vector<int> known = std::exchange(session.polling.client_ids, ids);
    // The first exchange has nothing to compare with and reports no change. Later, 3 and 5
    // followed by 3, 5 and 8 is a change, and so is the same set in another order.
    news.have_clients_changed = !known.empty() && known != ids;
    // A removed client takes no message, since its reply carries must_close in place of the text's
    // length.
    if (!news.is_removed)
        TRY(session.presence->take_message(session.client_id(), news.message));
    session.journal.inherit();
    session.journal.retry();

    const DateTime now = current_moment();
    session.description.active_on = now.day;
    session.description.active_at = now.time;
    return session.presence->describe_self(session.description);
}

// Answers the regular poll with a head, the entries and the message text, in the order that
// catalogue_reply reads. Trouble with the client lists alone does not fail the request.
ErrorCode catalogue(Session& session, QRMRequest& request, News& news) {
    session.forget_shown_failure();
    // The lists of clients can fail, as on a full disk, while the books can still be read.
    if (const ErrorCode result = exchange_news(session, news); result == ER_CONNECTION_LOST)
        static_cast<void>(session.storage.watch(result));

    // A client that has lost its server, or whose transaction has failed, gets the catalogue that it last had.
    std::vector<CatalogEntry>& entries = session.polling.entries;
    const ErrorCode listed = list_archives(session, entries);
    // The old catalogue is served only if there is one and the storage itself reports a failed
    // state. An error that leaves the storage's status good is returned to the caller.
    if (listed.failed() && (entries.empty() || session.storage.status().succeeded()))
        return listed;

    // The head holds the length in 16 signed bits, so a longer message is cut to fit.
    const std::string message = news.message.value_or("").substr(0, INT16_MAX);
    const bool must_close = news.is_removed || listed == ER_CONNECTION_LOST;
    CatalogueHead head{.text_length =
                           must_close ? CatalogueHead::must_close : static_cast<std::int16_t>(message.size())};
    set_terminated_text(head.database_name, session.database_name);
    request.header.entry_count = static_cast<std::int32_t>(entries.size());
    request.payload = copy_of(bytes_of(head));
    for (const CatalogEntry& entry : entries)
        append_bytes(request.payload, bytes_of(entry));
    append_bytes(request.payload, bytes_of(message));
    return ok;
}

ErrorCode run(Session& session, QRMRequest& request, News& news) {
    // The flag is masked out, so a request from a procedure takes the same branch as any other;
    // the code in the header keeps it.
    const RequestCode code = request.header.code & ~RequestCode::FromProcedure;
    switch (code) {
        case RequestCode::Read: return read(session, request, Rows::Omit);
        case RequestCode::ReadWithRows: return read(session, request, Rows::Include);
        case RequestCode::CheckInsert:
        case RequestCode::CheckUpdate:
        case RequestCode::Insert:
        case RequestCode::Update: return write(session, request, code);
        case RequestCode::WriteConfiguration: return write_configuration(session, request);
        case RequestCode::Count: return count(session, request);
        case RequestCode::Catalogue: return catalogue(session, request, news);
        // Accepted without any work: header and payload stay as they came.
        case RequestCode::CompleteFields: return ok;
        default: return ER_BAD_CALL;
    }
}

} // namespace

void QRMFillSimpleHeader(QRMLocalRequest& header, FourCharCode archive, RequestCode code, RecordId id) {
    // The whole header is replaced: fields not named here fall back to their defaults, so anything
    // else must be set after this call.
    header = {.archive = archive, .code = code, .record_id = id};
}

QRMRequestRef QRMInitNewReq(const QRMLocalRequest& header) { return std::make_shared<QRMRequest>(QRMRequest{header}); }

ErrorCode QRMAppendData2Req(QRMRequest& request, ByteView records) { return QRMAppendRAWData2Req(request, records); }

ErrorCode QRMAppendRAWData2Req(QRMRequest& request, ByteView bytes) {
    append_bytes(request.payload, bytes);
    return ok;
}

// Runs a request at once, also for QRMClientIdle. It is marked completed on failure too, so the
// status tells whether it succeeded.
ErrorCode QRMProcessReq(QRMRequest& request) {
    News news;
    const ErrorCode status = with_session([&](Session& session) { return run(session, request, news); });
    request.header.status = status.value();
    request.header.completed = 1;
    // The session is looked up again, as the request may have ended it, and the listener is told
    // only when header and status are final.
    if (const auto session = current_session(); session && news.have_clients_changed)
        session->notify(ClientNotice::ClientListChanged);
    return status;
}

// Only queues the request; QRMClientIdle runs it. The queue does not own it, so the caller must
// keep its reference: a request released before its turn is dropped.
ErrorCode QRMAsyncReq(const QRMRequestRef& request) {
    if (!current_session())
        return ER_NOT_LOGGED_IN;
    request->header.completed = 0;
    current_client()->waiting_requests.push_back(request);
    return ok;
}

void QRMClientIdle() {
    if (!current_session())
        return;
    // The list is taken out first, so that requests put back or added during the loop go into a
    // fresh one and wait for the next idle call instead of disturbing this pass.
    for (const auto& waiting : std::exchange(current_client()->waiting_requests, {})) {
        const QRMRequestRef request = waiting.lock();
        // Looked up for each request, since the one before may have ended the session. The
        // remaining requests are then dropped.
        const auto session = current_session();
        if (!request || !session)
            continue;
        // Any other request would become part of the procedure that is running.
        if (request->header.code == RequestCode::Catalogue || session->storage.is_idle())
            static_cast<void>(QRMProcessReq(*request));
        else
            current_client()->waiting_requests.push_back(request);
    }
}

// The header's length is clamped to the payload: 100 claimed bytes over a payload of 60 give 60,
// and a negative length gives none. The view lasts only while the payload is unchanged.
ByteView QRMGetMasterPtr(const QRMRequest& request) {
    const auto length = std::clamp<std::int64_t>(request.header.master_length, 0, std::ssize(request.payload));
    return ByteView(request.payload).first(length);
}

// Starts where the clamped master part ends, so the two views never overlap and together cover the
// payload.
ByteView QRMGetDetailPtr(const QRMRequest& request) {
    return ByteView(request.payload).subspan(QRMGetMasterPtr(request).size());
}

ByteView QRMGetRAWDataPtr(const QRMRequest& request) { return request.payload; }

// Gives up this reference only; the request lives on while another holder has one.
ErrorCode QRMDestroyReq(QRMRequestRef& request) {
    request.reset();
    return ok;
}

// Reads the payload that catalogue built. The entries point into it, so the request must outlive
// the reply and not be processed again meanwhile. It is meant for a succeeded request, as the
// assertion demands.
CatalogueReply catalogue_reply(const QRMRequest& request) {
    const std::size_t count = request.header.entry_count;
    const std::size_t text_start = sizeof(CatalogueHead) + count * sizeof(CatalogEntry);
    assert(request.status() == ok && request.payload.size() >= text_start);
    const auto& head = *reinterpret_cast<const CatalogueHead*>(request.payload.data());
    return {.database_name = terminated_text(head.database_name),
            .entries = {reinterpret_cast<const CatalogEntry*>(request.payload.data() + sizeof head), count},
            .message = text_of(request.payload).substr(text_start),
            .must_close = head.text_length == CatalogueHead::must_close};
}
