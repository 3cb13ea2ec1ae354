// What the record windows of the banks and of the company's bank accounts share: their form, reached from the
// handler, and the parts of the IBAN dialog and the company banks that the registration puts in place.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/procedure_table.h"

/// Installs the field procedure on the first page of the archive's record window, when it is open.
void install_record_field_proc(const ArchiveDesc& archive, FieldProc procedure);
/// The form of that page; null while the window is closed.
FormView* record_form(const ArchiveDesc& archive);
/// A field of that page open to typing, or read-only.
void set_record_field_editable(const ArchiveDesc& archive, FourCharCode field, bool editable);
/// The checking request of the record window's form; -9999 while the window is closed.
ErrorCode save_record_window_form(FourCharCode archive);
/// The record id of an imported record's code, which lies at `offset` for `length` bytes; ER_NO_KEY when it is short.
ErrorCode imported_code_id(FourCharCode archive, ByteView record, std::size_t offset, std::size_t length);

void register_company_banks();
void add_iban_dialog_procedures(ProcedureTable& procedures);
