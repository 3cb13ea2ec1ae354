// The long report that the print benchmarks time through one driver or another: a row band of a code and a name,
// printed once for each customer.
#pragma once

#include "app/print/print_job.h"

#include <string>

/// Prints that many rows through the driver, on A4 pages, into the output's file.
void print_customer_rows(OutputDriver& driver, const OutputRecord& output, int rows);

/// A failure ends the benchmark, whose figures would mean nothing.
void must(ErrorCode code);
