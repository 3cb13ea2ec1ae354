// The windows of a record that the company has one of, such as its fixed codes or its archive status: the record shown
// a page at a time, taken by "Modifica", given up by "Annulla", stored by "Accetta", its amounts in either currency.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/dialogs/dialog_object.h"

/// What each such window does its own way; the buttons, the keys, the currency and the page change are the same.
struct CompanyRecordWindow {
    /// The layout whose place on the screen the window keeps.
    int window_layout;
    /// The number of pages, and what is asked before a changed page is left for another.
    int page_count;
    FourCharCode page_question;
    /// The page the window is at, counted from 1.
    int (*current_page)(DialogObject& dialog);
    /// The page choice set back to `page`, when the user keeps the changes of the page shown.
    void (*show_page_choice)(DialogObject& dialog, int page);
    /// Puts page `page` in the window, without its values.
    void (*install_page)(WindowId window, DialogObject& dialog, ArchiveDesc& archive, int page);
    /// Reads the stored record and shows it on the page; a failure is told here and shows nothing.
    ErrorCode (*show_stored)(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
    /// The currency button's caption.
    void (*show_currency)(DialogObject& dialog, bool second);
    /// "Modifica" once the right is granted: the record locked and shown again for changing.
    void (*take_record)(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
    void (*accept)(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
    void (*print)(DialogObject& dialog, ArchiveDesc& archive);
    /// When the window is laid out, and when it is shown before its record is.
    void (*created)(DialogObject& dialog, ArchiveDesc& archive);
    void (*shown)(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
    /// A key other than the cancel keys, and an item other than the buttons, the currency and the pages; may be null.
    void (*key)(const DialogEvent& event, ArchiveDesc& archive) = nullptr;
    void (*item)(const DialogEvent& event, ArchiveDesc& archive) = nullptr;
};

/// Cancel and print always; accept once something was changed while the record is taken; modify while it is not.
void set_config_buttons(DialogObject& dialog, const ArchiveDesc& archive);

/// The amounts of the window, and of the program's amount fields, in the second currency or the first.
void set_second_currency(ArchiveDesc& archive, bool second);

/// The stored record on the page, as a fresh read-only view; a record that cannot be read leaves the page empty.
ErrorCode load_company_page(const CompanyRecordWindow& window_kind, WindowId window, DialogObject& dialog,
                            ArchiveDesc& archive);

/// The window procedure of such a window, for the archive of its record.
ErrorCode company_record_window_proc(const CompanyRecordWindow& window_kind, const DialogEvent& event,
                                     ArchiveDesc& archive);
