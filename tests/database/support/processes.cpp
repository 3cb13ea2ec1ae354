/*
 * Forks a child that runs the given work and sends 32-bit values to its parent through a pipe. The
 * parent reads them one by one, then waits for the child or kills it.
 */
#include "tests/database/support/processes.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <stdexcept>
#include <utility>

Child::Child(const std::function<void(Child&)>& work) {
    int ends[2];
    if (pipe(ends) != 0 || (process_ = fork()) < 0)
        throw std::runtime_error("no child process");
    const bool is_child = process_ == 0;
    channel_ = ends[is_child ? 1 : 0];
    // Each side closes the end it does not use; if the parent kept the writing end open, its read
    // would never see the child's end.
    close(ends[is_child ? 0 : 1]);
    if (!is_child)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        work(*this);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        _exit(1);
    }
    // Leaves without running the destructors and exit handlers inherited from the parent.
    _exit(0);
}

Child::~Child() {
    kill();
    close(channel_);
}

void Child::report(std::int32_t value) {
    if (write(channel_, &value, sizeof value) != sizeof value)
        _exit(1);
}

std::optional<std::int32_t> Child::next_report() {
    std::int32_t value = 0;
    return read(channel_, &value, sizeof value) == sizeof value ? std::optional(value) : std::nullopt;
}

void Child::kill() {
    // Zero means already waited for; signalling process 0 would hit the whole process group.
    if (process_ == 0)
        return;
    ::kill(process_, SIGKILL);
    succeeded();
}

bool Child::succeeded() {
    int status = 0;
    waitpid(std::exchange(process_, 0), &status, 0);
    return status == 0;
}
