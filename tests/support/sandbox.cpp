/*
 * Gives a test a temporary folder, points the environment's home folders into it, and runs
 * programs whose input and output are kept in files. The sandbox's path is one variable of the
 * process, set first by the constructor and read by sandbox_path(); a second Sandbox would take it
 * over from the first. Programs started by run_program() inherit both the environment and the
 * current folder, and so work inside the sandbox too.
 */
#include "tests/support/sandbox.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path current_sandbox;

fs::path make_temporary_folder() {
    // mkdtemp() writes the name that it chose over the X's, so the text must be one that can be
    // changed.
    std::string name = fs::temp_directory_path() / "moxal-XXXXXX";
    if (!mkdtemp(name.data()))
        throw std::system_error(errno, std::generic_category(), name);
    return name;
}

void set_folder_variable(const char* variable, std::string_view relative) {
    const fs::path folder = sandbox_path(relative);
    fs::create_directories(folder);
    // Takes access from everybody else whatever the umask left; the XDG rules require this of
    // XDG_RUNTIME_DIR.
    fs::permissions(folder, fs::perms::owner_all);
    setenv(variable, folder.c_str(), 1);
}

} // namespace

Sandbox::Sandbox() : previous_folder_(fs::current_path()) {
    // Must come before the variables, whose folders are resolved against it.
    current_sandbox = make_temporary_folder();
    set_folder_variable("HOME", "home");
    set_folder_variable("MOXAL_HOME", "home/moxal");
    set_folder_variable("XDG_DATA_HOME", "home/.local/share");
    set_folder_variable("XDG_STATE_HOME", "home/.local/state");
    set_folder_variable("XDG_CONFIG_HOME", "home/.config");
    set_folder_variable("XDG_CACHE_HOME", "home/.cache");
    set_folder_variable("XDG_RUNTIME_DIR", "home/.run");
    fs::current_path(current_sandbox);
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    // Leaves the folder before removing it. Errors are ignored, since a destructor must not throw.
    fs::current_path(previous_folder_, ignored);
    fs::remove_all(current_sandbox, ignored);
}

fs::path sandbox_path(std::string_view relative) {
    // Joining an empty path would add a separator at the end.
    return relative.empty() ? current_sandbox : current_sandbox / relative;
}
fs::path source_path(std::string_view relative) { return fs::path(MOXAL_SOURCE_DIR) / relative; }
fs::path build_path(std::string_view relative) { return fs::path(MOXAL_BUILD_DIR) / relative; }

std::string read_file(const fs::path& path) {
    std::ostringstream content;
    // A file that cannot be opened gives an empty text, not an error.
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return std::move(content).str();
}

void write_file(const fs::path& path, std::string_view content) {
    // A bare file name has no parent path; made absolute, it has the current folder.
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

ProgramResult run_program(const std::vector<std::string>& arguments, std::string_view input) {
    // Files rather than pipes: the program can write any amount to either stream without waiting
    // for a reader.
    const fs::path streams = make_temporary_folder();
    write_file(streams / "in", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, (streams / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (streams / "out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (streams / "err").c_str(), O_WRONLY | O_CREAT, 0600);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Stands when the program cannot be started, with 127 as in a shell. There must be at least
    // one argument, the program itself.
    ProgramResult result{127, "", "could not start " + arguments.front()};
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A signal to this process can interrupt the wait, which then starts again.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        result = {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_file(streams / "out"),
                  read_file(streams / "err")};
    }
    posix_spawn_file_actions_destroy(&actions);
    fs::remove_all(streams);
    return result;
}

ProgramResult run_python(std::string_view script, std::vector<std::string> arguments, std::string_view input) {
    // -B keeps Python from writing __pycache__ folders into the source tree.
    arguments.insert(arguments.begin(), {"/usr/bin/python3", "-B", source_path(script)});
    return run_program(arguments, input);
}
