/*
 * Gives the text benchmarks their processor clock, the paths of one shared run folder, and preset
 * company databases that are ready to open without the questions of a first login.
 */
#include "benchmarks/textio/run_figures.h"

#include "benchmarks/harness/run_folder.h"
#include "database/administration.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "tests/database/support/test_database.h"

#include <cstdlib>
#include <ctime>

double processor_seconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

namespace {

// Built with this file's static objects, so run_path may be called from main onwards but not from
// another file's static initialiser.
const RunFolder folder("moxal-textio-");

} // namespace

std::filesystem::path run_path(std::string_view name) { return folder / name; }

void let_steps_take_long() { setenv("MOXAL_STEP_SECONDS", "0", 1); }

db::Location fresh_preset_database(const std::string& name) {
    const db::Location location = db::Location::file(run_path(name + ".moxl").string());
    // The empty suffix removes the database file itself. Its companions must go too, or a leftover
    // "-wal" would be taken for the new file's own; removing one that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm", "-locks", "-clients"})
        std::filesystem::remove(location.address + suffix);
    std::string preset;
    must(db::read_company_template(db::CompanyTemplate::Preset, preset));
    must(create_database(location, preset, db::program_definition()));
    // Made as the wizard makes a company, which settles the questions of the first login: the accounting's
    // integration and the balance-sheet groupings.
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    // Or-ed in, so that the flags the template has already set stay.
    must(db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) {
        status.flags = status.flags.get() | StatusFlags::FirstLoginDone;
    }));
    must(db::modify<CommonData>(
        1, [](CommonData& common) { common.upgrades = common.upgrades.get() | DataUpgrades::GroupingsOffered; }));
    return location;
}
