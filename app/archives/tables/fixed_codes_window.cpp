// The window of the fixed codes: one page of the company's record at a time, shown as stored, changed once
// "Modifica" has taken the record, and stored by "Accetta" with the company's status.
#include "app/archives/amounts.h"
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/archives/program_helpers.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/tables/company_record_window.h"
#include "app/archives/tables/fixed_codes.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/archives/utilities.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "database/posting/ledger/accounts.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/app_resources.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/member_defs.h"
#include "framework/ui/members/procedure_table.h"
#include "resources/declared_archives.h"
#include "resources/tables/fixed_codes.h"

#include <cstring>

namespace {

constexpr int window_slot = 84;

/// What the window keeps while it is open.
struct FixedCodesWindow {
    FixedCodesPage page = FixedCodesPage::Accounting;
};

FixedCodesWindow& window_state(DialogObject& dialog) { return dialog.state<FixedCodesWindow>(); }

RecordId company_record() { return session().company_number(); }

CompanyFixedData fixed_of(const ArchiveDesc& archive) {
    CompanyFixedData fixed{};
    std::memcpy(&fixed, archive.window.record.data(), std::min(sizeof fixed, archive.window.record.size()));
    return fixed;
}

void set_record(ArchiveDesc& archive, const CompanyFixedData& fixed) {
    if (archive.window.record.size() < sizeof fixed)
        archive.window.record.resize(sizeof fixed);
    std::memcpy(archive.window.record.data(), &fixed, sizeof fixed);
}

/// The record as read into the descriptor, shown on the page the window is at.
ErrorCode show_page_of_record(ArchiveDesc& archive, ArchiveEvent) {
    const TableWindowSlot slot = table_window_slot(archive.code);
    if (!slot.dialog)
        return ok;
    // The status is read again, so that the grouping it holds is the one stored now.
    if (const ErrorCode status = QRMUpdate_Local_Systatus(session().status); status.failed()) {
        report_error(status, "XFRE"_cc);
        return status;
    }
    load_fixed_codes_page(window_state(*slot.dialog).page, fixed_of(archive), session().status,
                          page_image(*slot.dialog, "FM01"_cc));
    return ok;
}

/// The pages have no code field: the first one is a field like the others.
class FixedCodesEvents : public ArchiveSelectors {
public:
    ErrorCode load(ArchiveDesc& archive) override {
        if (DialogObject* dialog = table_window_slot(archive.code).dialog)
            set_field_options(*dialog, "FM01"_cc, 1, SlotFlags::Protected, false);
        return ok;
    }
};

void show_currency(DialogObject& dialog, bool second) {
    Item(dialog, "VALU"_cc).set_caption(1, program_text(second ? "PREU"_cc : "PRLI"_cc));
}

ErrorCode show_stored(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    return show_record_with_rows(window, dialog, archive, company_record());
}

void install_fixed_codes_page_proc(WindowId window, DialogObject& dialog, FixedCodesPage page) {
    window_state(dialog).page = page;
    WMSetFormNumber(dialog, "FM01"_cc, fixed_codes_form(page));
    WMSetFormFieldProc(dialog, "FM01"_cc, fixed_codes_page_proc(page));
    if (window != WindowId::None)
        set_form_colors(window, dialog, "FM01"_cc);
}

int current_page(DialogObject& dialog) { return static_cast<int>(window_state(dialog).page); }

void show_page_choice(DialogObject& dialog, int page) {
    dialog.data<FixedCodesWindowData>().tipo = static_cast<std::uint8_t>(page);
    Item(dialog, "TIPO"_cc).load();
}

void install_page(WindowId window, DialogObject& dialog, ArchiveDesc&, int page) {
    install_fixed_codes_page_proc(window, dialog, static_cast<FixedCodesPage>(page));
}

void show_failure(ErrorCode failure, FourCharCode tag) {
    if (failure.value() <= -2001 && failure.value() >= -3999)
        (void)show_message_by_code(failure);
    else
        report_error(failure, tag);
}

/// The page's fields into the record as it is stored now, and the grouping into the status, in one transaction. The
/// status is written as a change of that field alone, so that its counters stay as other workstations left them.
ErrorCode store_page(DialogObject& dialog, ArchiveDesc& archive, FourCharCode& tag) {
    const FixedCodesPage page = window_state(dialog).page;
    CompanyFixedData fixed{};
    tag = "XFR1"_cc;
    TRY(QRMGetRecordFromRecID(archive.code, company_record(), writable_bytes_of(fixed)));
    TRY(QRMUpdate_Local_Systatus(session().status));
    SystemStatus status = session().status;
    const CompanyFixedData stored = fixed;
    store_fixed_codes_page(page, page_image(dialog, "FM01"_cc), fixed, status);

    // The control accounts are checked in the transaction that writes the codes.
    db::Transaction transaction;
    tag = "XFCA"_cc;
    TRY(db::check_control_account_changes(stored, fixed));
    tag = "XFWR"_cc;
    const ByteVector shown = archive.window.record;
    set_record(archive, fixed);
    ErrorCode written = write_config_record(archive, company_record());
    if (written.succeeded() && status.extraordinary_income_grouping != session().status.extraordinary_income_grouping)
        written = QRMWrite_Systatus(status);
    if (written.succeeded())
        written = transaction.commit();
    if (written.failed()) {
        archive.window.record = shown;
        return written;
    }
    session().status = status;
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    return ok;
}

void save_fixed_codes_page(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (archive.window.edit_state != EditState::Editing)
        return;
    // A field that refuses its value keeps the caret, and nothing is stored.
    if (WMGetSelection(dialog) > 0)
        return;
    FourCharCode tag;
    if (const ErrorCode stored = store_page(dialog, archive, tag); stored.failed()) {
        // What was typed stays, with the record taken: the user may try again or cancel.
        show_failure(stored, tag);
        return;
    }
    clear_record_modified(dialog);
    lock_record_for_edit(window, dialog, archive, false);
    archive.window.edit_state = EditState::None;
    begin_record_edit(window, dialog, archive);
}

void take_record(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    lock_record_for_edit(window, dialog, archive, true);
}

void print(DialogObject& dialog, ArchiveDesc&) { (void)print_company_config_page(window_state(dialog).page); }

void create(DialogObject& dialog, ArchiveDesc& archive) {
    archive.window.record_id = company_record();
    archive.window.edit_state = EditState::None;
    set_second_currency(archive, get_selected_year_currency() == AccountCurrency::Euro);
    dialog.data<FixedCodesWindowData>().tipo = 1;
    install_fixed_codes_page_proc(WindowId::None, dialog, FixedCodesPage::Accounting);
}

void shown(WindowId window, DialogObject&, ArchiveDesc& archive) { set_list_window_title(window, archive); }

constexpr CompanyRecordWindow fixed_codes_window{
    .window_layout = layouts::fixed_codes_window,
    .page_count = fixed_codes_page_count,
    .page_question = "CHRE"_cc,
    .current_page = current_page,
    .show_page_choice = show_page_choice,
    .install_page = install_page,
    .show_stored = show_stored,
    .show_currency = show_currency,
    .take_record = take_record,
    .accept = save_fixed_codes_page,
    .print = print,
    .created = create,
    .shown = shown,
};

ErrorCode fixed_codes_window_proc(const DialogEvent& event) {
    ArchiveDesc* archive = archive_of_record_dialog(event.dialog);
    return archive ? company_record_window_proc(fixed_codes_window, event, *archive) : ok;
}

} // namespace

void add_fixed_codes_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(window_slot, "fixed_codes_window_proc", fixed_codes_window_proc);
}

void register_fixed_codes() {
    declare_archive(table_declaration("TBXF"_cc));
    constexpr int record_window = declared::archive("TBXF"_cc).record_layout;
    if (const WindowCreateData* standard = RFGetAppResource<WindowCreateData>(record_window)) {
        WindowCreateData window = *standard;
        window.procedure = "fixed_codes_window_proc";
        register_app_resource(record_window, std::move(window));
    }
    register_table_record_moves("TBXF"_cc, {.load = show_page_of_record});
    register_table_events("TBXF"_cc, std::make_shared<FixedCodesEvents>());
}
