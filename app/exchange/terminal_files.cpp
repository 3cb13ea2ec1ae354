#include "app/exchange/terminal_files.h"

#include "app/shell/messages.h"
#include "framework/platform/application.h"
#include "framework/runtime/files/folders.h"
#include "resources/exchange/terminal_files.h"

#include <unistd.h>

#include <array>
#include <filesystem>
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

ErrorCode check_terminal_folders(TerminalFolders& folders, bool shown) {
    const auto missing = [shown](ErrorCode message) {
        if (shown)
            (void)show_message_by_code(message);
        return message;
    };
    if (find_folder(program_folder(), "BHT", folders.bht).failed())
        return missing(msg::terminal_folder_missing);
    ErrorCode result = ok;
    const std::array<std::tuple<std::string_view, FileSpec*, ErrorCode>, 3> inside = {{
        {"PGM", &folders.programs, msg::terminal_programs_folder_missing},
        {"DATI_IN", &folders.data_in, msg::terminal_input_folder_missing},
        {"DATI_OUT", &folders.data_out, msg::terminal_output_folder_missing},
    }};
    // Each missing folder is told, so that the user makes them all at once; any of them stops the exchange.
    for (const auto& [name, folder, message] : inside)
        if (find_folder(folders.bht, name, *folder).failed()) {
            const ErrorCode told = missing(message);
            if (result.succeeded())
                result = told;
        }
    return result;
}

ErrorCode start_terminal_program(const TerminalFolders& folders, std::string_view name, ErrorCode missing) {
    std::string program;
    std::string folder;
    if (native_path(folders.bht.with_name(name), program).failed() || !is_runnable(program))
        return missing;
    TRY(native_path(folders.bht, folder));
    return platform::host().start_program(std::filesystem::absolute(program).string(), {}, folder);
}
