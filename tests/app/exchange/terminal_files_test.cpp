#include "app/exchange/terminal_files.h"
#include "framework/runtime/files/folders.h"
#include "resources/exchange/terminal_files.h"
#include "tests/support/testing.h"

#include <filesystem>

namespace {

std::filesystem::path home() {
    std::string path;
    EXPECT_TRUE(native_path(program_folder(), path).succeeded());
    return path;
}

TEST(TerminalFiles, TheFoldersAreFoundWhateverTheirCaseAndAnyMissingOneStops) {
    TerminalFolders folders;
    EXPECT_EQ(check_terminal_folders(folders, false), msg::terminal_folder_missing);
    std::filesystem::create_directories(home() / "bht" / "Pgm");
    std::filesystem::create_directories(home() / "bht" / "dati_in");
    EXPECT_EQ(check_terminal_folders(folders, false), msg::terminal_output_folder_missing);
    std::filesystem::create_directories(home() / "bht" / "DATI_OUT");
    ASSERT_EQ(check_terminal_folders(folders, false), ok);
    std::string path;
    ASSERT_EQ(native_path(folders.data_in.with_name("RIGHECAR.DAT"), path), ok);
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
    std::filesystem::permissions(home() / "BHT" / "RICEVI.BAT", std::filesystem::perms::owner_read);
    EXPECT_EQ(start_terminal_program(folders, terminal_receive_program, missing), missing) << "not executable";
    std::filesystem::create_directory(home() / "BHT" / "aggiorna11.bat");
    EXPECT_EQ(start_terminal_program(folders, terminal_send_program, msg::terminal_send_program_missing),
              msg::terminal_send_program_missing)
        << "a folder";
}

} // namespace
