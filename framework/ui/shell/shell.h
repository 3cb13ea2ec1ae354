// The program's entry point: it makes the frame, runs the event loop and calls the application with selectors.
#pragma once

#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/small_db.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/documents.h"
#include "framework/ui/shell/event_loop.h"

#include <functional>
#include <string>
#include <vector>

enum class MainSelector {
    Initialise = 1, ///< the frame exists but is hidden; 0 stops the program
    Quit = 2,       ///< 0 refuses; anything else says that the application has released what it held
    Name = 3,       ///< before any window: sets application_name
    MenuSetUp = 4,
    MenuCommand = 5, ///< see menu_command
    Idle = 6,
    Connect = 9, ///< the frame is shown
    OpenDocuments = 10
};

struct ShellGlobals {
    std::vector<std::string> command_line; ///< UTF-8, without the program's name
    std::string application_name;
    std::unique_ptr<MenuBar> menu_bar;
    AcceleratorTable resource_accelerators;
    AcceleratorTable active_accelerators;
    int menu_command = 0;
    int quit_code = 0;
    int exit_code = 0;
    SDTree small_db;
    DocumentList documents;
    FileSpec program_spec;
    FileSpec data_folder_spec;    ///< where the shipped files are
    FileSpec program_folder_spec; ///< where the program writes
};

using MainProc = std::function<int(MainSelector selector, ShellGlobals& shell)>;

/// The whole program. Gives the status for the process to exit with.
int SHWinMain(MainProc main, std::vector<std::string> command_line);
ShellGlobals& shell_globals();

/// Asks the application and, when it agrees, ends the loop.
void SHRequestQuit(int quit_code);
/// True from the application's agreement on.
bool quit_agreed();
/// Tells the application to quit, whatever it answers, and ends the process.
[[noreturn]] void SHExitProcess(int exit_code);
/// Ends the process with status 255 and tells nobody.
[[noreturn]] void SHAbortProgram();

/// After the menus have changed.
void SHRebuildAccelerators();
void SHMaximizeFrameWindow();

using ShellHook = std::function<void()>;

// Each gives the hook that it replaces.

/// Called before every event.
ShellHook SHSetPreDispatchProc(ShellHook hook);
/// Called at every tick while a menu is open.
ShellHook SHSetMenuIdleProc(ShellHook hook);
/// Called at every tick while an alert or a file dialog is open.
ShellHook SHSetDialogIdleProc(ShellHook hook);
