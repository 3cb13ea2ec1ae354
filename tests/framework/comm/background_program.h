// A server or other peer that runs for as long as a test needs it.
#pragma once

#include "tests/support/testing.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

/// Waits until something that another process does has happened; false when it never does.
inline bool eventually(const std::function<bool()>& happened) {
    for (int attempt = 0; attempt < 6000 && !happened(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return happened();
}

class BackgroundProgram {
public:
    /// The program is ready once it has made that file in the sandbox.
    BackgroundProgram(std::vector<std::string> arguments, std::string_view ready_file)
        : process_(fork()), ready_file_(ready_file) {
        if (process_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            _exit(execvp(argv[0], argv.data()));
        }
        EXPECT_TRUE(eventually([&] { return exists(sandbox_path(ready_file)); })) << arguments[0] << " did not start";
    }

    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    /// A killed program cleans nothing up: its ready file goes too, so that a program started after it in the same
    /// place is not taken as ready before it is (a link left to a pseudo-terminal whose number another test now has).
    ~BackgroundProgram() {
        kill(process_, SIGKILL);
        waitpid(process_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove(sandbox_path(ready_file_), ignored);
    }

private:
    pid_t process_;
    std::string ready_file_;
};
