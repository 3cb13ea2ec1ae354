/*
 * Checks that the terminal's folders are looked up without regard to case, and that its batch
 * files are started only when they can run. Each test builds a folder tree under the program
 * folder, lets a check fill a folders structure, and then uses that structure to build a path or
 * start a program. The order counts: the start functions take their location from what the check
 * found.
 */
#include "app/exchange/terminal_files.h"
#include "framework/runtime/files/folders.h"
#include "resources/exchange/terminal_files.h"
#include "tests/support/testing.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

std::filesystem::path home() {
    std::string path;
    // EXPECT is used because ASSERT returns without a value, which a function returning a path
    // cannot do.
    EXPECT_TRUE(native_path(program_folder(), path).succeeded());
    return path;
}

TEST(TerminalFiles, TheFoldersAreFoundWhateverTheirCaseAndAnyMissingOneStops) {
    TerminalFolders folders;
    EXPECT_EQ(check_terminal_folders(folders, false), msg::terminal_folder_missing);
    std::filesystem::create_directories(home() / "bht" / "Pgm");
    std::filesystem::create_directories(home() / "bht" / "dati_in");
    // Two of the three subfolders exist now, so the check gets past them and names the output
    // folder.
    EXPECT_EQ(check_terminal_folders(folders, false), msg::terminal_output_folder_missing);
    std::filesystem::create_directories(home() / "bht" / "DATI_OUT");
    ASSERT_EQ(check_terminal_folders(folders, false), ok);
    std::string path;
    ASSERT_EQ(native_path(folders.data_in.with_name("RIGHECAR.DAT"), path), ok);
    // The comparison of paths is case-sensitive, so it passes only if the folder was resolved to
    // its spelling on disk.
    EXPECT_EQ(std::filesystem::path(path).parent_path(), home() / "bht" / "dati_in");
}

TEST(TerminalFiles, TheDocumentsFindTheirDataFolderWhateverItsCase) {
    DocumentTerminalFolders folders;
    EXPECT_EQ(check_document_terminal_folders(folders, false), msg::terminal_documents_folder_missing);
    std::filesystem::create_directories(home() / "Bht" / "DATI_IN");
    EXPECT_EQ(check_document_terminal_folders(folders, false), msg::terminal_programs_folder_missing)
        << "the first missing one, and DATI_IN is not DATI";
    std::filesystem::create_directories(home() / "Bht" / "pgm");
    EXPECT_EQ(check_document_terminal_folders(folders, false), msg::terminal_data_folder_missing);
    std::filesystem::create_directories(home() / "Bht" / "dati");
    ASSERT_EQ(check_document_terminal_folders(folders, false), ok);
    std::string path;
    ASSERT_EQ(native_path(folders.data.with_name("RIGHE.DAT"), path), ok);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), home() / "Bht" / "dati");
}

TEST(TerminalFiles, OnlyARunnableBatchFileIsStarted) {
    std::filesystem::create_directories(home() / "BHT" / "PGM");
    std::filesystem::create_directories(home() / "BHT" / "DATI_IN");
    std::filesystem::create_directories(home() / "BHT" / "DATI_OUT");
    TerminalFolders folders;
    ASSERT_EQ(check_terminal_folders(folders, false), ok);
    const ErrorCode missing = msg::terminal_receive_program_missing;
    EXPECT_EQ(start_terminal_program(folders, terminal_receive_program, missing), missing) << "absent";
    write_file(home() / "BHT" / "RICEVI.BAT", "#!/bin/sh\n");
    // The permissions are replaced, not added to, so the file exists but has no execute bit.
    std::filesystem::permissions(home() / "BHT" / "RICEVI.BAT", std::filesystem::perms::owner_read);
    EXPECT_EQ(start_terminal_program(folders, terminal_receive_program, missing), missing) << "not executable";
    // A folder normally has its execute bits set, so a test of the permissions alone would accept
    // it.
    std::filesystem::create_directory(home() / "BHT" / "aggiorna11.bat");
    EXPECT_EQ(start_terminal_program(folders, terminal_send_program, msg::terminal_send_program_missing),
              msg::terminal_send_program_missing)
        << "a folder";
}

TEST(TerminalFiles, ABatchFileRunsOnItsOwnInBht) {
    std::filesystem::create_directories(home() / "bht" / "pgm");
    std::filesystem::create_directories(home() / "bht" / "dati");
    // The script writes to ran.tmp and renames it, so ran.txt never appears half written to the
    // loop that waits for it.
    write_file(home() / "bht" / "fattura.bat", "#!/bin/sh\npwd > ran.tmp && mv ran.tmp ran.txt\n");
    std::filesystem::permissions(home() / "bht" / "fattura.bat", std::filesystem::perms::owner_all);
    DocumentTerminalFolders folders;
    ASSERT_EQ(check_document_terminal_folders(folders, false), ok);
    ASSERT_EQ(start_terminal_program(folders.bht, terminal_document_program, msg::terminal_programs_folder_missing),
              ok);
    const std::filesystem::path ran = home() / "bht" / "ran.txt";
    // The start does not wait for the script, so the test polls: 400 tries of 25 ms, ten seconds
    // at most.
    for (int tries = 0; tries < 400 && !std::filesystem::exists(ran); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(std::filesystem::exists(ran)) << "started without waiting for it";
    std::ifstream in(ran);
    std::string folder;
    std::getline(in, folder);
    // Both sides are made canonical because pwd may spell the same folder differently, for example
    // through a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(home() / "bht")) << "its working folder";
}

} // namespace
