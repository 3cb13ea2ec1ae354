// Questions, warnings and errors by code: the program's message box and its sets of buttons.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

/// Each set's buttons, from the left, give the results noted.
enum class ButtonSet {
    Confirm,         ///< "Continua" 0, "Annulla" 1
    Error,           ///< "Correggi" 0
    Warning,         ///< "Prosegui" 0, "Correggi" 1
    FiscalYear,      ///< "Precedente" 3, "Corrente" 2
    NoYes,           ///< "No" 1, "Sì" 0
    Continue,        ///< "Continua" 0
    Cancel,          ///< "Annulla" 0
    Generate,        ///< "Generare" 2, "Nessuna" 1
    GeneratePay,     ///< "Generare" 2, "Pagare" 3, "Nessuna" 1
    GenerateMove,    ///< "Generare" 2, "Movimentare" 3, "Nessuna" 1
    Information,     ///< "Continua" 0, beside the information icon: a report of what has been done
    WarningToCorrect ///< "Prosegui" 0, "Correggi" 1, Return taking "Correggi": where going on by reflex stores a wrong
                     ///< code
};

/// Waits for a button and gives its result. The text is in Windows-1252; a carriage return breaks a line. Return
/// takes the set's usual answer, Esc the one that changes nothing, and a button's first letter that button. The menus
/// are disabled and the main status window is hidden meanwhile.
int show_message_box(std::string_view text, int beeps, ButtonSet buttons);
/// The box alone, with no beep, and the menus and the status window left as they are.
int run_message_box(std::string_view text, ButtonSet buttons);

class MemberWindow;

/// A message box that stays open while the program goes on, such as one that offers to stop a wait; it closes with
/// the object.
class ModelessMessageBox {
public:
    ModelessMessageBox(std::string_view text, ButtonSet buttons);
    ~ModelessMessageBox();
    ModelessMessageBox(const ModelessMessageBox&) = delete;
    ModelessMessageBox& operator=(const ModelessMessageBox&) = delete;

    /// The result of the button pressed, as show_message_box gives it; negative while none has been.
    int result() const;

private:
    std::unique_ptr<MemberWindow> window_;
};

/// An error gives 1 once the box is closed; a warning 1 for "Correggi" and -1 for "Prosegui". A code without a text
/// shows its number.
int show_message_by_code(ErrorCode code);

/// Several warnings in one box, to be answered once: 1 for "Correggi" and -1 for "Prosegui".
int show_warnings(std::span<const ErrorCode> warnings);

/// 0 for success or a warning, -1 for an error.
int is_ok_or_warning(ErrorCode code);

/// 0 when the user chose "Continua".
int confirm_by_code(ErrorCode code);

/// The text of a message code, or the unknown-code text followed by the number.
std::string message_text(ErrorCode code);
/// The text of one of the program's own messages, by its number; empty for any other code.
std::string program_message_text(ErrorCode code);

class DialogObject;
class ProcedureTable;

/// For the boxes' procedures: the text with its line breaks as the screen takes them.
std::string box_text(std::string_view text);
/// The button, from 1, that a key presses in a box's button group: Esc the escape button, a letter the button whose
/// caption begins with it; 0 for another key.
int press_box_key(DialogObject& dialog, FourCharCode group, int escape, std::int32_t key);

void add_message_procedures(ProcedureTable& procedures);
