#include "tests/database/books.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

Child::Child(const std::function<void(Child&)>& work) {
    int ends[2];
    if (pipe(ends) != 0 || (process_ = fork()) < 0)
        throw std::runtime_error("no child process");
    const bool is_child = process_ == 0;
    channel_ = ends[is_child ? 1 : 0];
    close(ends[is_child ? 0 : 1]);
    if (!is_child)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        work(*this);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        _exit(1);
    }
    _exit(0);
}

Child::~Child() {
    kill();
    close(channel_);
}

void Child::report(std::int32_t value) {
    if (write(channel_, &value, sizeof value) != sizeof value)
        _exit(1);
}

std::optional<std::int32_t> Child::next_report() {
    std::int32_t value = 0;
    return read(channel_, &value, sizeof value) == sizeof value ? std::optional(value) : std::nullopt;
}

void Child::kill() {
    if (process_ == 0)
        return;
    ::kill(process_, SIGKILL);
    succeeded();
}

bool Child::succeeded() {
    int status = 0;
    waitpid(std::exchange(process_, 0), &status, 0);
    return status == 0;
}

bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
