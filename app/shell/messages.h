// Questions, warnings and errors by code: the program's message box and its sets of buttons.
#pragma once

#include "framework/runtime/error.h"

#include <string_view>

/// Each set's buttons, from the left, give the results noted.
enum class ButtonSet {
    Confirm,     ///< "Continua" 0, "Annulla" 1
    Error,       ///< "Correggi" 0
    Warning,     ///< "Prosegui" 0, "Correggi" 1
    FiscalYear,  ///< "Precedente" 3, "Corrente" 2
    NoYes,       ///< "No" 1, "Sì" 0
    Continue,    ///< "Continua" 0
    Cancel,      ///< "Annulla" 0
    Generate,    ///< "Generare" 2, "Nessuna" 1
    GeneratePay, ///< "Generare" 2, "Pagare" 3, "Nessuna" 1
    GenerateMove ///< "Generare" 2, "Movimentare" 3, "Nessuna" 1
};

/// Waits for a button and gives its result. The text is in Windows-1252.
int show_message_box(std::string_view text, int beeps, ButtonSet buttons);

/// An error gives 1 once the box is closed; a warning 1 for "Correggi" and -1 for "Prosegui". A code without a text
/// shows its number.
int show_message_by_code(ErrorCode code);

/// 0 for success or a warning, -1 for an error.
int is_ok_or_warning(ErrorCode code);

/// 0 when the user chose "Continua".
int confirm_by_code(ErrorCode code);

/// The text of a message code, or the unknown-code text followed by the number.
std::string message_text(ErrorCode code);
