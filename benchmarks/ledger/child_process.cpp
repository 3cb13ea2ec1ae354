/*
 * Forks, runs the work in the child and brings its one figure back through a pipe.
 */
#include "benchmarks/ledger/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>

double in_child(const std::function<double()>& work) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        double result = -1;
        try {
            result = work();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
        }
        (void)!write(pipe_ends[1], &result, sizeof result);
        // Unlike exit, this neither runs the static destructors nor flushes the output buffers
        // copied from the parent.
        _exit(0);
    }
    // While the parent held this end, read would wait forever on a child that died without
    // writing.
    close(pipe_ends[1]);
    double result = -1;
    const bool read_back = read(pipe_ends[0], &result, sizeof result) == sizeof result;
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read_back ? result : -1;
}
