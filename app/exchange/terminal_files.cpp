#include "app/exchange/terminal_files.h"

#include "app/shell/messages.h"
#include "framework/platform/application.h"
#include "framework/runtime/files/folders.h"
#include "resources/exchange/terminal_files.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <span>
#include <tuple>

namespace {

/// A folder of that name in the parent, whatever its case; ER_NOT_FOUND when there is none.
ErrorCode find_folder(const FileSpec& parent, std::string_view name, FileSpec& folder) {
    return FAFolderExists(parent.with_name(name), &folder);
}

/// A regular file that the user may run. Batch files copied from elsewhere may lack the permission, which the message
/// then tells.
bool is_runnable(const std::string& path) {
    std::error_code failed;
    return std::filesystem::is_regular_file(path, failed) && access(path.c_str(), X_OK) == 0;
}

} // namespace

namespace {

/// A folder inside BHT, with the message that tells it missing.
using InsideFolder = std::tuple<std::string_view, FileSpec*, ErrorCode>;

/// BHT, then each folder inside it: each missing one is told, so that the user makes them all at once, and any of them
/// stops the exchange; a missing BHT is told alone.
ErrorCode check_folders(FileSpec& bht, ErrorCode bht_missing, std::span<const InsideFolder> inside, bool shown) {
    const auto missing = [shown](ErrorCode message) {
        if (shown)
            (void)show_message_by_code(message);
        return message;
    };
    if (find_folder(program_folder(), "BHT", bht).failed())
        return missing(bht_missing);
    ErrorCode result = ok;
    for (const auto& [name, folder, message] : inside)
        if (find_folder(bht, name, *folder).failed()) {
            const ErrorCode told = missing(message);
            if (result.succeeded())
                result = told;
        }
    return result;
}

} // namespace

ErrorCode check_terminal_folders(TerminalFolders& folders, bool shown) {
    const std::array<InsideFolder, 3> inside = {{
        {"PGM", &folders.programs, msg::terminal_programs_folder_missing},
        {"DATI_IN", &folders.data_in, msg::terminal_input_folder_missing},
        {"DATI_OUT", &folders.data_out, msg::terminal_output_folder_missing},
    }};
    return check_folders(folders.bht, msg::terminal_folder_missing, inside, shown);
}

ErrorCode check_document_terminal_folders(DocumentTerminalFolders& folders, bool shown) {
    const std::array<InsideFolder, 2> inside = {{
        {"PGM", &folders.programs, msg::terminal_programs_folder_missing},
        {"DATI", &folders.data, msg::terminal_data_folder_missing},
    }};
    return check_folders(folders.bht, msg::terminal_documents_folder_missing, inside, shown);
}

ErrorCode start_terminal_program(const FileSpec& bht, std::string_view name, ErrorCode missing) {
    std::string program;
    std::string folder;
    if (native_path(bht.with_name(name), program).failed() || !is_runnable(program))
        return missing;
    TRY(native_path(bht, folder));
    return platform::host().start_program(std::filesystem::absolute(program).string(), {}, folder);
}
