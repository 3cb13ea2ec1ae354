/*
 * Runs the program from start to exit status around one Shell object, which holds the main
 * procedure, the globals, the hooks and the state of quitting. SHWinMain fills that object, asks
 * for the application's name, makes the main windows and runs the event loop inside an outermost
 * error handler. Requests to quit go through ask_to_quit, whose result send_selector consults
 * before it passes anything more to the application. When the main windows end, a fresh Shell
 * replaces the old one, so references to the globals do not outlive them.
 */
#include "framework/ui/shell/shell.h"

#include "framework/platform/application.h"
#include "framework/platform/windows.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/runtime/traps.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/shell/shell_link.h"
#include "framework/ui/windows/window_list.h"

#include <cstdio>
#include <utility>

namespace {

constexpr int failure_status = 255;
constexpr std::size_t max_accelerators = 100;

enum class Quitting { No, Asking, Agreed };

struct Shell {
    MainProc main;
    ShellGlobals globals;
    shell_link::Hooks hooks;
    Quitting quitting = Quitting::No;
};

/// Never destroyed at exit, which may come from inside the main procedure.
std::unique_ptr<Shell>& shell_slot() {
    static auto& slot = *new std::unique_ptr<Shell>(new Shell);
    return slot;
}

Shell& shell() { return *shell_slot(); }

// Without a main procedure the answer is 1, which counts both as a successful start and as an
// agreement to quit.
int call_main(MainSelector selector) { return shell().main ? shell().main(selector, shell().globals) : 1; }

void ask_to_quit() {
    // A request made while the application is still answering, or after it agreed, returns here
    // and does not send Quit again.
    if (shell().quitting != Quitting::No)
        return;
    shell().quitting = Quitting::Asking;
    bool agreed = false;
    ERTry(
        0, [&] { agreed = call_main(MainSelector::Quit) != 0; },
        [&] {
            // When the main procedure raised, agreed is still false: the state goes back to No, a
            // later request can ask again, and the error travels on.
            shell().quitting = agreed ? Quitting::Agreed : Quitting::No;
            if (ERTryFailed())
                ERRethrow();
        });
}

/// Only the low byte reaches the parent process, and a failure must not read as 0 there.
int exit_status(int code) {
    // 256 has a low byte of 0 and becomes 255, 257 becomes 1, and 0 stays 0.
    const int low_byte = code & 0xFF;
    return code != 0 && low_byte == 0 ? failure_status : low_byte;
}

int fail_to_start(const char* reason) {
    std::fprintf(stderr, "moxal: %s\n", reason);
    return failure_status;
}

/// The frame and its port, and the end of everything that lives on them.
class MainWindows {
public:
    MainWindows() {
        platform::create_frame(shell().globals.application_name);
        surface_ = platform::window_surface(WindowId::Frame);
        port_.emplace(WindowId::Frame, *surface_);
        port_->screen_position = [] { return platform::client_to_screen(WindowId::Frame, {}); };
        GXSetPort(WindowId::Frame);
    }

    ~MainWindows() {
        // The order matters: timers and idle tasks stop first, so that none runs for a window
        // being discarded, and the windows go while the frame still exists. The port, built on the
        // surface, ends before the frame. The application_ member is destroyed after this body, as
        // it was made before the constructor's.
        SHTimersStop();
        clear_idle_tasks();
        window_list::discard_all();
        shell_link::reset_event_loop();
        port_.reset();
        platform::destroy_frame();
        shell_slot() = std::make_unique<Shell>();
    }

private:
    platform::Application application_;
    std::shared_ptr<Surface> surface_;
    std::optional<Port> port_;
};

int run_application() {
    if (call_main(MainSelector::Initialise) == 0) {
        // The application hears Quit even after a failed start, so it can release what it had
        // already taken. Its answer does not change the status.
        SHRequestQuit(0);
        return fail_to_start("avvio non riuscito: l'inizializzazione del programma si è interrotta.");
    }
    platform::show_window(WindowId::Frame, true);
    shell_link::send_selector(MainSelector::Connect);

    SHParseCommandLineFiles(shell().globals.command_line);
    if (!shell().globals.documents.empty())
        shell_link::send_selector(MainSelector::OpenDocuments);

    while (SHDispatchEvent()) {
    }
    return 0;
}

} // namespace

shell_link::Hooks& shell_link::hooks() { return shell().hooks; }

void shell_link::send_selector(MainSelector selector) {
    if (!quit_agreed())
        call_main(selector);
}

int SHWinMain(MainProc main, std::vector<std::string> command_line) {
    if (!platform::display_available())
        return fail_to_start("nessuno schermo disponibile: il programma richiede un ambiente grafico.");

    shell_slot() = std::make_unique<Shell>();
    shell().main = std::move(main);
    ShellGlobals& globals = shell().globals;
    globals.command_line = std::move(command_line);
    // Nothing is read through it, so the program also runs from a path that a file spec cannot hold.
    (void)FAGetProgramSpec(globals.program_spec);
    if (FAGetSharedResFolder(globals.data_folder_spec).failed())
        globals.data_folder_spec = globals.program_spec;
    globals.program_folder_spec = program_folder();
    if (SDOpenRoot(globals.small_db).failed())
        return fail_to_start("avvio non riuscito: memoria insufficiente.");

    call_main(MainSelector::Name);
    // The name has to be set by now, because the constructor gives it to the frame. Declared
    // outside the error handler, the windows still exist while an error is reported and Quit is
    // sent.
    const MainWindows windows;
    int status = 0;
    if (const std::optional<Raise> raise = ERTryOutermost([&] { status = run_application(); })) {
        SHBeep();
        std::fprintf(stderr, "moxal: errore irreversibile %d.\n", raise->code.value());
        ERTryOutermost(ask_to_quit);
        return raise->code == ok ? failure_status : exit_status(raise->code.value());
    }
    return status;
}

ShellGlobals& shell_globals() { return shell().globals; }

void SHRequestQuit(int quit_code) {
    // The first request fixes the code; one that arrives while the application is being asked does
    // not overwrite it.
    if (shell().quitting == Quitting::No)
        shell().globals.quit_code = quit_code;
    ask_to_quit();
}

bool quit_agreed() { return shell().quitting == Quitting::Agreed; }

void SHExitProcess(int exit_code) {
    shell().globals.exit_code = exit_code;
    // An error raised by the application stops here, and a call from inside its own Quit handling
    // returns at once, so the exit below is reached either way.
    ERTryOutermost(ask_to_quit);
    platform::host().exit(exit_status(exit_code));
    std::abort();
}

void SHAbortProgram() {
    platform::host().exit(failure_status);
    std::abort();
}

void SHRebuildAccelerators() {
    ShellGlobals& globals = shell().globals;
    if (globals.menu_bar)
        globals.active_accelerators =
            MNMakeAcceleratorTable(*globals.menu_bar, max_accelerators, globals.resource_accelerators);
}

void SHMaximizeFrameWindow() { platform::maximize_window(WindowId::Frame); }

ShellHook SHSetPreDispatchProc(ShellHook hook) { return std::exchange(shell().hooks.pre_dispatch, std::move(hook)); }
ShellHook SHSetMenuIdleProc(ShellHook hook) { return std::exchange(shell().hooks.menu_idle, std::move(hook)); }
ShellHook SHSetDialogIdleProc(ShellHook hook) { return std::exchange(shell().hooks.dialog_idle, std::move(hook)); }
