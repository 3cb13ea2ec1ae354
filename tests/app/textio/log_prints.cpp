/*
 * Takes an operation log through its whole life in one call, sized by the number of lines; it
 * closes when the local log goes out of scope.
 */
#include "tests/app/textio/log_prints.h"

#include "app/textio/operation_log.h"

#include <gtest/gtest.h>

bool print_operation_log(const std::vector<std::string>& lines) {
    OperationLog log(static_cast<int>(lines.size()));
    if (!log.started())
        return false;
    for (int n = 0; const std::string& line : lines) {
        EXPECT_EQ(print_log_line(log.print(), line), ok);
        log.progress(++n);
    }
    log.set_processed(static_cast<int>(lines.size()));
    return true;
}

bool client_operation_runs() { return running_client_state() != FourCharCode::None; }
