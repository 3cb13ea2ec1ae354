// The operation log opened, written and closed in the program, apart from the dialog drivers: the print engine's
// headers and the windows' cannot share a file.
#pragma once

#include <string>
#include <vector>

/// Opens the log, prints each line with the progress and closes it. False when the log did not start.
bool print_operation_log(const std::vector<std::string>& lines);
/// True while an operation such as the log's runs on this workstation.
bool client_operation_runs();
