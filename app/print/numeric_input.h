// The small window that asks for a number, such as the page to go to, and hands it to the one who asked.
#pragma once

#include "framework/runtime/error.h"

#include <functional>

class ProcedureTable;

/// Answers below 0 refuse the number and keep the window open.
using NumericInputCallback = std::function<ErrorCode(std::int32_t value)>;

/// Opens the window "Pagina Numero:"; the callback hears the number when the user confirms it.
void open_numeric_input(NumericInputCallback callback);
void add_numeric_input_procedures(ProcedureTable& procedures);
