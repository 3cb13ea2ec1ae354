// The record window that every archive shares: its member, which carries out the record commands, its dialog
// procedure, and the edit states through which a record is shown, locked, changed and saved.
#pragma once

#include "app/archives/archive_windows.h"
#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/members/procedure_table.h"

#include <array>
#include <span>
#include <string>

/// The standard layouts that an archive's record window takes with `layout=`: one page, or a page and rows in pages.
inline constexpr int standard_record_layout = 12900;
inline constexpr int standard_rows_record_layout = 12901;

/// The record window's member procedure: the record commands, and the member class's procedure for the rest.
ErrorCode run_record_command(int member, MemberMessage message, Arg a, Arg b);
/// Carries out a record command in the archive's open record window; nothing without one.
void run_record_command(ArchiveDesc& archive, RecordCommand command, RecordId id = 0);
ErrorCode archive_window_proc(const DialogEvent& event);
/// As if the user chose that type in the window's `TIPO`: what was typed is dropped only when the user agrees.
void choose_record_type(ArchiveDesc& archive, int type);

/// The archive whose record window this dialog is; null for another.
ArchiveDesc* archive_of_record_dialog(const DialogObject& dialog);

ErrorCode show_record_with_rows(WindowId window, DialogObject& dialog, ArchiveDesc& archive, RecordId id);
void lock_record_for_edit(WindowId window, DialogObject& dialog, ArchiveDesc& archive, bool lock);
/// A refusal that the user can act on is a message; anything else is an error report under the step.
void show_save_failure(ErrorCode failure, FourCharCode step = "PUTR"_cc);
/// The name of the workstation that holds a lock, for the text that says the record is in use.
std::string lock_holder_name(int holder);
void begin_record_edit(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
/// False when a page refuses to give up what is typed, and the edit stays open.
bool end_record_edit(WindowId window, DialogObject& dialog, ArchiveDesc& archive, bool cancel);
/// Every page takes the lock code of the edit state: -1 keeps the archive's access code.
void set_record_fields_access(WindowId window, DialogObject& dialog, ArchiveDesc& archive, int access_code);
void set_record_buttons(WindowId window, DialogObject& dialog, ArchiveDesc& archive);
bool is_record_modified(const DialogObject& dialog, const ArchiveDesc& archive);
/// The user's field settings of the archive on the pages: hidden or protected fields.
void apply_user_field_settings(ArchiveDesc& archive, DialogObject& dialog);
/// A setting that stands for several fields, such as the debit of both groups of totals.
struct SharedFieldSetting {
    FourCharCode setting;
    std::array<FourCharCode, 2> fields;
};
/// The user's settings that name one of `shared`, applied to its fields.
void apply_shared_field_settings(const ArchiveDesc& archive, DialogObject& dialog,
                                 std::span<const SharedFieldSetting> shared);
/// The modified marks of every item and of the dialog cleared.
void clear_record_modified(DialogObject& dialog);

void add_record_window_procedures(ProcedureTable& procedures);
