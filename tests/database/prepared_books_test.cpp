// The books that tests start from are copies of books that this build made once from the same template at the same
// moment: a copy must be what a new creation makes, on either engine, and other inputs must make books of their own.
#include "database/administration.h"
#include "database/company_templates.h"
#include "tests/database/support/test_database.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/prepared_files.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string preset_text() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + "DBCF code=C00001 name=\"Ferramenta Alfa Srl\" summary_account=1\n";
}

/// The stored rows, but those of the workstations logged in, and the lines of the dump's own random key.
std::string dump(const std::string& connection) {
    const ProgramResult dumped =
        run_program({"pg_dump", "--data-only", "--no-owner", "--exclude-table-data=clients", connection});
    EXPECT_EQ(dumped.exit_code, 0) << dumped.errors;
    std::istringstream lines(dumped.output);
    std::string rows;
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("\\restrict") && !line.starts_with("\\unrestrict"))
            rows += line + '\n';
    return rows;
}

std::string hex(std::string_view text) {
    std::string digits;
    for (const char character : text) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(character));
        digits += pair;
    }
    return digits;
}

TEST(PreparedBooks, OnSqliteAreByteForByteTheFileThatANewCreationMakes) {
    const FixedClock clock{{2025, 12, 31}, 9};
    // Both are closed after a login, which leaves everything in the file.
    { const TestDatabase copied(preset_text()); }
    const std::string copy = read_file(sandbox_path("Prova.moxl"));
    const db::Location fresh = db::Location::file(sandbox_path("Nuovo.moxl"));
    must(create_database(fresh, preset_text()));
    {
        db::Connection connection;
        must(connection.open(fresh));
    }
    ASSERT_GT(copy.size(), 100'000u);
    EXPECT_TRUE(read_file(fresh.address) == copy);
}

TEST(PreparedBooks, OnPostgresqlHoldWhatANewCreationStores) {
    const FixedClock clock{{2025, 12, 31}, 9};
    const TestDatabase copied(preset_text(), EngineKind::Postgres);
    const std::string fresh = copied.server->add_database("nuovo");
    must(create_database(db::Location::server(fresh), preset_text()));
    // Logged in, as the copy is.
    db::Connection connection;
    must(connection.open(db::Location::server(fresh)));
    const std::string stored = dump(copied.location.address);
    EXPECT_THAT(stored, testing::HasSubstr(hex("Ferramenta Alfa Srl")));
    EXPECT_TRUE(dump(fresh) == stored);
}

/// Each run makes its own, with inputs that no other run gives, and removes them.
TEST(PreparedFiles, AreMadeOnceForTheSameInputsAgainForOthersAndNeverHalf) {
    const std::string run = sandbox_path().string();
    int made = 0;
    const auto make = [&](const fs::path& folder) {
        ++made;
        write_file(folder / "books", "books of " + run);
    };
    const fs::path first = prepared_folder("probe", run + " a", make);
    EXPECT_EQ(prepared_folder("probe", run + " a", make), first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(read_file(first / "books"), "books of " + run);

    const fs::path other = prepared_folder("probe", run + " b", make);
    EXPECT_NE(other, first);
    EXPECT_EQ(made, 2);

    // A make that fails leaves nothing that a later call would take for its files.
    const auto failing = [&](const fs::path& folder) {
        write_file(folder / "books", "half");
        throw std::runtime_error("no room");
    };
    EXPECT_THROW(prepared_folder("probe", run + " c", failing), std::runtime_error);
    const fs::path third = prepared_folder("probe", run + " c", make);
    EXPECT_EQ(read_file(third / "books"), "books of " + run);
    for (const fs::directory_entry& entry : fs::directory_iterator(first.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".tests_database-probe-")) << entry.path();
    for (const fs::path& folder : {first, other, third})
        fs::remove_all(folder);
}

} // namespace
