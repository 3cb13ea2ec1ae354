// The steps of the record window that its buttons and keys start, and the pieces of the window they need: the
// window shown, its pages, the rights of its member.
#pragma once

#include "app/archives/record_window.h"
#include "app/shell/rights.h"

namespace record_steps {

inline constexpr int first_currency_picture = 1104, second_currency_picture = 1103;

bool may(const ArchiveDesc& archive, Right right);
void redraw_pages(DialogObject& dialog, const ArchiveDesc& archive);
void preset_pages(DialogObject& dialog, const ArchiveDesc& archive);

/// The pages are made again with the forms of the current record type.
void change_record_pages(WindowId window, DialogObject& dialog, ArchiveDesc& archive);

void show_new_record(DialogObject& dialog, ArchiveDesc& archive);

struct Shown {
    WindowId window;
    DialogObject* dialog;
};

Shown record_window_of(const ArchiveDesc& archive);
void run_command(WindowId window, DialogObject& dialog, ArchiveDesc& archive, RecordCommand command, RecordId id);
ErrorCode save_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
void cancel_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive, bool from_key);
void move_in_list(WindowId window, DialogObject& dialog, ArchiveDesc& archive, int step);
void modify_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
void open_element_list(ArchiveDesc& archive);
void open_notes(ArchiveDesc& archive);
void toggle_currency(DialogObject& dialog, ArchiveDesc& archive);
void change_record_type(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
void apply_template_button(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
void duplicate_shown_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive);

} // namespace record_steps
