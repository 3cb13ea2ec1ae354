/*
 * Supports an order's window around its save and its print. Before a save, the rows are counted
 * one by one into OrderRowsCheck, whose result either stops the save or adds warnings. Before a
 * print, save_shown_order stores pending changes and gives the id to print, or 0.
 */
#include "app/orders/order_window.h"

#include "app/archives/amounts.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/sub_dialogs.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "framework/runtime/system_error.h"
#include "framework/ui/dialogs/item.h"
#include "resources/sales/definitive_print.h"
#include "resources/sales/document_rows.h"

#include <string>
#include <string_view>

void tell_order_failure(ErrorCode failure) {
    if (failure.succeeded())
        return;
    // The system's own text comes first; an empty one means the code is the program's and has its
    // own message.
    if (const std::string_view system = system_error_text(failure); !system.empty())
        (void)show_message_box(system, 1, ButtonSet::Error);
    else
        (void)show_message_by_code(failure);
}

void show_order_description_caption(ArchiveDesc& archive, std::uint32_t modifiers, int button) {
    DialogObject* dialog = open_record_window(archive).dialog;
    if (!dialog)
        return;
    const bool control = has(static_cast<ModifierKeys>(modifiers), ModifierKeys::Control);
    const DocumentWindowTexts& texts = document_window_texts();
    const std::string& caption = control ? texts.list_caption : texts.description_caption;
    // An empty text leaves the button's caption as it is.
    if (!caption.empty())
        Item(*dialog, "xbut"_cc).set_caption(button, caption);
}

RecordId save_shown_order(ArchiveDesc& archive) {
    const OpenRecordWindow open = open_record_window(archive);
    if (!open.dialog)
        return 0;
    if (is_record_modified(*open.dialog, archive)) {
        // The window shows the order it stored, rather than a new one, so that it is the one printed.
        const bool finds_again = has(archive.flags, ArchiveFlags::FindAfterSave);
        archive.flags = archive.flags | ArchiveFlags::FindAfterSave;
        const ErrorCode saved = record_steps::save_record(open.window, *open.dialog, archive);
        // The flag is put back before the result is tested, so a failed save does not leave it
        // changed either.
        if (!finds_again)
            archive.flags = archive.flags & ~ArchiveFlags::FindAfterSave;
        if (saved.failed())
            return 0;
    }
    if (archive.window.record_id == 0)
        (void)show_message_box(message_text(msg::document_not_stored), 1, ButtonSet::Error);
    return archive.window.record_id;
}

bool confirms_printed_number(FourCharCode confirm_command) {
    // The right is tested first, so a user without it is not asked at all.
    if (get_command_right(confirm_command, Right::Run) == 0)
        return false;
    return show_message_box(program_text("ORSD"_cc), 1, ButtonSet::NoYes) == 0;
}

void OrderRowsCheck::count(bool text_row, const Quantity& quantity, const AmountPair& price) {
    any_row_ = true;
    // A text row still counts as a row, so an order made only of text rows passes without
    // warnings.
    if (text_row)
        return;
    without_quantity_ = without_quantity_ || quantity.is_zero();
    without_price_ = without_price_ || price_is_zero(price);
}

// Call it after the last `count`. Warnings are appended to what the list already holds, one of
// each sort however many rows lack the figure.
ErrorCode OrderRowsCheck::result(std::vector<ErrorCode>& warnings) const {
    if (!any_row_)
        return msg::document_without_rows;
    if (without_quantity_)
        warnings.push_back(msg::row_without_quantity);
    if (without_price_)
        warnings.push_back(msg::row_without_price);
    return ok;
}
