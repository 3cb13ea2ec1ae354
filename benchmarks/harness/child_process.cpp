/*
 * Forks, runs the work in the child and passes its figures back through a pipe as raw bytes, which
 * works because both processes share one struct layout.
 */
#include "benchmarks/harness/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

ChildFigures in_child(const std::function<ChildFigures()>& work) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return {};
    // Text still buffered would otherwise be copied by the fork and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        ChildFigures figures;
        try {
            figures = work();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
        }
        (void)!write(pipe_ends[1], &figures, sizeof figures);
        std::fflush(nullptr);
        // Leaves without running the exit handlers and static destructors inherited from the
        // parent.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early gives end of file instead of a
    // read that waits forever.
    close(pipe_ends[1]);
    ChildFigures figures;
    if (child < 0 || read(pipe_ends[0], &figures, sizeof figures) != sizeof figures)
        figures = {};
    close(pipe_ends[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return figures;
}

double in_child(const std::function<double()>& work) {
    return in_child([&] { return ChildFigures{.seconds = work()}; }).seconds;
}
