/*
 * Opens the export log under a fixed clock, closes it and compares the whole file with the
 * expected text. The settings reader has to be registered before the log is opened, because
 * opening writes down what the reader gave. The file is read back after closing.
 */
#include "app/shell/export_log.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <filesystem>

namespace {

/// The one log in the user's Logs folder.
std::string only_log() {
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox_path()))
        if (entry.path().filename().string().starts_with("moxal-export-"))
            logs.push_back(entry.path());
    // The count is returned as text, so the comparison in the test fails and shows how many logs
    // there were.
    if (logs.size() != 1)
        return "logs: " + std::to_string(logs.size());
    // The name has the time before the date, 093005 then 281226, while the lines inside have the
    // date first.
    EXPECT_EQ(logs[0].filename(), "moxal-export-093005281226.txt");
    EXPECT_EQ(logs[0].parent_path().filename(), "Logs");
    return read_file(logs[0]);
}

TEST(ExportLog, TheStartWritesWhetherTheSettingsWereThere) {
    const FixedClock clock({2026, 12, 28}, 9, 30, 5);
    register_export_settings_reader({});
    open_export_log();
    EXPECT_TRUE(export_log_is_open());
    EXPECT_FALSE(unattended_export_settings().has_value());
    close_export_log();
    EXPECT_EQ(only_log(), "281226 093005 INFO: file di configurazione non presente\r\n");
}

TEST(ExportLog, TheSettingsFoundAreWrittenOneToALine) {
    const FixedClock clock({2026, 12, 28}, 9, 30, 5);
    register_export_settings_reader([] {
        return std::optional<UnattendedExportSettings>({"/srv/copie", "/srv/ripristino", "moxal", "2130"});
    });
    open_export_log();
    ASSERT_TRUE(unattended_export_settings().has_value());
    write_export_log_line("INFO: fine");
    close_export_log();
    // The reader outlives the test, so it is emptied again for the tests that follow.
    register_export_settings_reader({});
    EXPECT_EQ(only_log(), "281226 093005 INFO: file di configurazione presente\r\n"
                          "281226 093005 INFO: pathname bek_backup_fs = /srv/copie\r\n"
                          "281226 093005 INFO: pathname bek_restore_fs = /srv/ripristino\r\n"
                          "281226 093005 INFO: bek_stripfname = moxal, orario export = 2130\r\n"
                          "281226 093005 INFO: fine\r\n");
    // Once closed, nothing more is written.
    write_export_log_line("INFO: dopo");
    EXPECT_FALSE(export_log_is_open());
}

} // namespace
