/*
 * Makes preset company databases in a folder shared by the run, and reads the request counter of
 * the current session. Creation loads the template, opens a connection and marks the first-login
 * questions as settled, then lets the caller add its own records.
 */
#include "benchmarks/databases/program_company.h"

#include "benchmarks/harness/run_folder.h"
#include "database/administration.h"
#include "database/company_templates.h"
#include "database/core/client.h"
#include "database/database.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "tests/database/support/test_database.h"

#include <filesystem>

namespace {

const RunFolder folder("moxal-sales-");

} // namespace

db::Location fresh_preset_database(const std::string& name) {
    const db::Location location = db::Location::file((folder / (name + ".moxl")).string());
    // Files beside the database go too, so that leftovers of an earlier one of the same name do
    // not meet the new file.
    for (const char* suffix : {"", "-wal", "-shm", "-locks", "-clients"})
        std::filesystem::remove(location.address + suffix);
    make_preset_books(location, [] { return ok; });
    return location;
}

void make_preset_books(const db::Location& location, const std::function<ErrorCode()>& fill) {
    std::string preset;
    must(db::read_company_template(db::CompanyTemplate::Preset, preset));
    must(create_database(location, preset, db::program_definition()));
    // As the wizard makes a company, which settles the questions of the first login.
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    // The flag is added with OR, which keeps those the template already set.
    must(db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) {
        status.flags = status.flags.get() | StatusFlags::FirstLoginDone;
    }));
    must(db::modify<CommonData>(
        1, [](CommonData& common) { common.upgrades = common.upgrades.get() | DataUpgrades::GroupingsOffered; }));
    // Runs last, while the connection is still open, so the fill can use the database directly.
    must(fill());
}

std::int64_t requests_so_far() {
    const std::shared_ptr<db::Session> session = db::current_session();
    return session ? session->description.request_count.get() : 0;
}
