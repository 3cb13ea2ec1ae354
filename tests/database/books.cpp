/*
 * Runs each test of the fixture once on SQLite and once on PostgreSQL, on sample books made anew
 * in SetUp and checked for faults in TearDown. Failures that the client library asks to show are
 * collected in the fixture, where a test can compare them. The free functions build raw request
 * blocks, read the catalogue or the stored status, and wait for a server.
 */
#include "tests/database/books.h"

#include <csignal>
#include <thread>
#include <utility>

INSTANTIATE_TEST_SUITE_P(On, Books, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

void Books::SetUp() {
    database.emplace(two_accounts, GetParam(), books());
    must(QRMClientInit([this](ClientNotice notice, int, std::int32_t code, std::int32_t, std::int32_t) {
        if (notice == ClientNotice::ShowError)
            shown.push_back(code);
        return 0;
    }));
}

void Books::TearDown() {
    // The optional is still empty if SetUp failed before making the database; the faults are read
    // before the reset, while the books are open.
    if (database && !is_spoilt) {
        EXPECT_EQ(database->faults(), std::vector<std::string>());
    }
    database.reset();
}

QRMRequestRef new_request(FourCharCode archive, RequestCode code, RecordId id, ByteView record) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, archive, code, id);
    header.master_length = static_cast<int>(record.size());
    QRMRequestRef request = QRMInitNewReq(header);
    must(QRMAppendData2Req(*request, record));
    return request;
}

CatalogueReply ask_catalogue(QRMRequestRef& request) {
    request = new_request(FourCharCode::None, RequestCode::Catalogue);
    must(QRMProcessReq(*request));
    return catalogue_reply(*request);
}

CatalogEntry catalogue_entry(FourCharCode archive) {
    QRMRequestRef request;
    // The request is declared outside the loop because the entries point into it; the entry found
    // is returned as a copy.
    for (const CatalogEntry& entry : ask_catalogue(request).entries)
        if (entry.code == archive)
            return entry;
    throw std::runtime_error("not in the catalogue");
}

SystemStatus stored_status() {
    SystemStatus status;
    must(db::read(status, db::current_company()));
    return status;
}

bool eventually(const std::function<bool()>& condition) {
    // The condition is tried before the clock is looked at, so one that already holds returns
    // without sleeping.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
