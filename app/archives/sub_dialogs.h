// The small dialogs in which an archive's handler asks the user for a value while a document or an article is edited,
// and what they share with the handler that opened them.
#pragma once

#include "app/archives/archive_windows.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/text.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/members/procedure_table.h"

#include <memory>
#include <optional>
#include <string>

/// On which printed documents a description row appears.
enum class PrintOn : std::uint32_t { None = 0, Orders = 1, DeliveryNotes = 2, Invoices = 4, Lists = 8 };
FLAG_ENUM(PrintOn);

inline constexpr int description_rows = 15;
inline constexpr int description_width = 40;

/// The till receipt chosen in the receipts dialog: its number, its day and its cash register.
struct ChosenReceipt {
    std::int16_t number = 0;
    DayNumber date;
    std::int16_t till = 0;
};

/// What a handler prepares before it opens a dialog and reads after it has heard the result; its record window keeps
/// it, and shares it with the dialog.
struct SubDialogState {
    std::array<Text<description_width>, description_rows> rows{};
    std::array<PrintOn, description_rows> row_flags{};
    /// What the kit and the base-times-height dialogs give.
    Quantity result_quantity{};
    /// Follow every change in the base-times-height dialog.
    Quantity base{};
    Quantity height{};
    Quantity product{};
    /// What the receipts dialog gives: none when the chosen day had no receipt.
    std::optional<ChosenReceipt> receipt;
};
/// The values of the archive's record window, made when first asked for and gone when the window closes.
SubDialogState& sub_dialogs(ArchiveDesc& archive);

/// The captions of the document windows' second button, the same for every window: texts of the program.
struct DocumentWindowTexts {
    std::string description_caption;
    std::string list_caption;
};
DocumentWindowTexts& document_window_texts();

/// The description text, with the rows of 40 characters flowed into one: rows are taken from the first, as far as
/// the first blank row.
std::string description_text_of_rows(const SubDialogState& state);
/// Flows a text into rows of 40 characters, moving a word that a row's end would cut to the next row. Nullopt when the
/// text needs more rows than there are.
std::optional<std::array<Text<description_width>, description_rows>> flow_description_text(std::string_view text,
                                                                                           int* rows_used = nullptr);

/// The captions `RADE` and `RADL`, for the windows of fiscal documents and orders.
void load_document_window_texts();

/// The buttons of every sub-dialog, "Accetta" and "Annulla".
inline constexpr int sub_dialog_accept = 1;
inline constexpr int sub_dialog_cancel = 2;

/// The archive that opened a sub-dialog hears the dialog's code: `SubDialogConfirmed` once the result is stored, the
/// archive then being marked as changed by a sub-dialog, `SubDialogCancelled` when it was cancelled. Nothing is said
/// to an archive that has gone.
void tell_sub_dialog_owner(const std::weak_ptr<ArchiveDesc>& owner, bool confirmed, FourCharCode code);

/// "Annulla" tells the owner and closes the dialog; "Accetta", once the form has taken what was typed, runs `accept`,
/// which stores the result and answers true, then tells the owner and closes it.
template <class Accept>
void sub_dialog_buttons(const DialogEvent& event, const std::weak_ptr<ArchiveDesc>& owner, FourCharCode code,
                        Accept accept) {
    DialogObject& dialog = event.dialog;
    if (event.pressed("buts"_cc, sub_dialog_cancel)) {
        tell_sub_dialog_owner(owner, false, code);
        dialog.request_close();
    }
    if (event.pressed("buts"_cc, sub_dialog_accept) && WMGetSelection(dialog) <= 0 && accept()) {
        tell_sub_dialog_owner(owner, true, code);
        dialog.request_close();
    }
}

/// "Accetta" is offered once something in the dialog has changed; "Annulla" always.
void enable_accept_when_changed(DialogObject& dialog);

void add_sub_dialog_procedures(ProcedureTable& procedures);
