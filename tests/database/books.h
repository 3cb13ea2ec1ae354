// What the tests of the database share: the sample books on each engine, request blocks, and child processes.
#pragma once

#include "records/core/syst.h"
#include "tests/database/support/processes.h"
#include "tests/database/support/sample_books.h"
#include "tests/support/testing.h"

using namespace sample;

/// The sample books with their two accounts. After the test they must pass the check, unless it has spoilt them.
class Books : public testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool is_on_server() const { return GetParam() == EngineKind::Postgres; }
    /// The schema and rules of the database.
    virtual const db::Definition& books() const { return definition(); }

    std::optional<TestDatabase> database;
    bool is_spoilt = false;
    std::vector<ErrorCode> shown; ///< the failures that the callback was asked to show
};

QRMRequestRef new_request(FourCharCode archive, RequestCode code, RecordId id = 0, ByteView record = {});

/// The reply points into the request.
CatalogueReply ask_catalogue(QRMRequestRef& request);
CatalogEntry catalogue_entry(FourCharCode archive);

SystemStatus stored_status();

/// For what a server does in its own time, such as noticing a dead client.
bool eventually(const std::function<bool()>& condition);
