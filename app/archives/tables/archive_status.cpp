// The archive status window. Other workstations' postings advance the counters of the status record while it is
// open, so a save stores only the fields of the page that the user changed, into the record as it is stored then.
#include "app/archives/tables/archive_status.h"

#include "app/archives/amounts.h"
#include "app/archives/archive_commands.h"
#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/archives/program_helpers.h"
#include "app/archives/record_window.h"
#include "app/archives/tables/company_record_window.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "resources/tables/archive_status.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr FourCharCode page_item = "FM01"_cc;
/// The form of page p is this number plus p.
constexpr int page_form_base = windows::archive_status;
constexpr int vat_page = 3;
constexpr int apportioned_takings_page = 4;
constexpr int archive_status_slot = 85;

/// The fields that a page protects, so that they change only on purpose: Ctrl with the up arrow lets them be typed.
struct ProtectedField {
    int page;
    FourCharCode field;
};
constexpr ProtectedField protected_fields[] = {
    {2, "DUPA"_cc}, {vat_page, "IVAC"_cc}, {14, "DIGL"_cc}, {14, "DGLS"_cc}, {16, "IGCR"_cc},
};

/// Shown for reference only: the relevant-operations procedure keeps it.
constexpr FourCharCode shown_only = "ULIL"_cc;

/// What the open window works with: its page, and the page's values as they were loaded, against which a save finds
/// what the user changed.
struct StatusWindow {
    int page = 1;
    ByteVector loaded;
};

StatusWindow& window_state(DialogObject& dialog) { return dialog.state<StatusWindow>(); }

const CompanyRecordWindow& status_window();

ArchiveDesc* status_archive() { return find_archive_desc(SystemStatus::archive_code); }

RecordId company_record() { return session().company_number(); }

FormView* page_view(DialogObject& dialog) { return table_form_page(dialog); }

ConstRecordDescriptor status_descriptor(const SystemStatus& status) {
    return {SystemStatus::layout(), bytes_of(status)};
}

SystemStatus status_of(const ArchiveDesc& archive) {
    SystemStatus status{};
    std::memcpy(&status, archive.window.record.data(), std::min(sizeof status, archive.window.record.size()));
    return status;
}

AmountPair pair_in(const FormView& view, FourCharCode field) {
    AmountPair pair{};
    (void)view.get_field(field, writable_bytes_of(pair));
    return pair;
}

AmountPair residual_credit(const FormView& view) {
    return status_residual_credit(pair_in(view, "IDCT"_cc), pair_in(view, "IUCT"_cc), pair_in(view, "IUCL"_cc));
}

ErrorCode null_page_proc(FieldCall&) { return ok; }

/// The residual credit follows the three credits; nothing is saved from here.
ErrorCode status_vat_page_proc(FieldCall& call) {
    if (call.n == field_event::reformatted || call.code == "IDCT"_cc || call.code == "IUCT"_cc ||
        call.code == "IUCL"_cc)
        compute_status_residual_credit(call.view);
    return ok;
}

void install_status_page_proc(DialogObject& dialog, int page) {
    WMSetFormFieldProc(dialog, page_item, page == vat_page ? FieldProc(status_vat_page_proc) : null_page_proc);
}

/// The lists that belong to the page: the VAT summaries and returns to the VAT page, the taxable amounts to the
/// apportioned takings.
void show_list_buttons(DialogObject& dialog, int page) {
    Item(dialog, "btri"_cc).show(page == vat_page);
    Item(dialog, "btdp"_cc).show(page == vat_page);
    Item(dialog, "btim"_cc).show(page == apportioned_takings_page);
}

void show_currency(DialogObject& dialog, bool second) {
    const char* name = second ? "Euro" : "Lire";
    Item(dialog, "VALU"_cc).set_caption(1, program_text("SYVP"_cc) + name);
}

/// Reads the stored record and shows the page's fields. A failed read is told, and leaves no values against which a
/// save would find changes.
ErrorCode load_archive_status_page(WindowId, DialogObject& dialog, ArchiveDesc& archive) {
    archive.window.record_id = company_record();
    if (const ErrorCode read = read_record_by_recid(archive, archive.window.record_id); read.failed()) {
        window_state(dialog).loaded.clear();
        report_error(read, "SARE"_cc);
        return read;
    }
    FormView* view = page_view(dialog);
    if (!view)
        return ER_NOT_FOUND;
    const SystemStatus status = status_of(archive);
    FVClearRecord(view->descriptor());
    FVCopyMatchingFields(status_descriptor(status), view->descriptor());
    // Drawn with the rest of the page: a page just put in place is not yet where it will be shown.
    if (window_state(dialog).page == vat_page)
        (void)FMSetFieldText(*view, "IRES"_cc, residual_credit(*view));
    WMItemOp(dialog, page_item, WMFORM_MSG_UPDATE_FIELD, 0);
    const ByteSpan shown = view->record();
    window_state(dialog).loaded.assign(shown.begin(), shown.end());
    return ok;
}

/// "Modifica": the record is locked and read again, so that the page starts from what is stored now.
void take_status(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (archive.window.edit_state != EditState::ReadOnly)
        return;
    int holder = 0;
    const ErrorCode locked = QRMLockEx(archive.code, archive.window.record_id, holder);
    if (locked == ER_RECORD_LOCKED) {
        (void)show_message_box(TXFormat(program_text("LOCK"_cc), lock_holder_name(holder)), 1, ButtonSet::Error);
        return;
    }
    if (locked.failed()) {
        report_error(locked, "LOCK"_cc);
        return;
    }
    // The page is shown again from the record read under the lock, as a fresh edit.
    archive.window.edit_state = EditState::None;
    if (load_company_page(status_window(), window, dialog, archive).failed()) {
        (void)QRMUnlock(archive.code, archive.window.record_id);
        archive.window.edit_state = EditState::ReadOnly;
        return;
    }
    archive.window.edit_state = EditState::Editing;
    set_record_fields_access(window, dialog, archive, -1);
}

/// False, with the reason shown, when nothing was stored: the edit stays open with what was typed, and the session's
/// copy stays as it was.
bool save_archive_status_page(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (WMGetSelection(dialog) > 0)
        return false;
    FormView* view = page_view(dialog);
    if (!view || archive.window.edit_state != EditState::Editing)
        return false;
    // The record as stored now, under the lock: the database then takes from it only what differs.
    ByteVector kept = archive.window.record;
    if (const ErrorCode read = read_record_by_recid(archive, archive.window.record_id); read.failed()) {
        archive.window.record = std::move(kept);
        report_error(read, "SARE"_cc);
        return false;
    }
    SystemStatus status = status_of(archive);
    put_changed_status_fields(*view, window_state(dialog).loaded, status);
    std::memcpy(archive.window.record.data(), &status, std::min(sizeof status, archive.window.record.size()));
    if (const ErrorCode written = write_config_record(archive, archive.window.record_id); written.failed()) {
        report_error(written, "XFWR"_cc);
        return false;
    }
    QRMAdd2Journal("SYCH"_cc, static_cast<std::uint32_t>(window_state(dialog).page));
    if (const ErrorCode refreshed = QRMUpdate_Local_Systatus(session().status); refreshed.failed())
        report_error(refreshed, "SYST"_cc);
    clear_record_modified(dialog);
    (void)end_record_edit(window, dialog, archive, false);
    (void)load_company_page(status_window(), window, dialog, archive);
    return true;
}

void accept_status(WindowId window, DialogObject& dialog, ArchiveDesc& archive) {
    if (archive.window.edit_state != EditState::Editing || !is_record_modified(dialog, archive))
        return;
    const std::string question = program_text("MDSA"_cc).substr(0, 128);
    if (show_message_box(question, 1, ButtonSet::Warning) != 0)
        return;
    (void)save_archive_status_page(window, dialog, archive);
}

int current_page(DialogObject& dialog) { return window_state(dialog).page; }

void show_page_choice(DialogObject& dialog, int page) { WMItemOp(dialog, "TIPO"_cc, WSet | WSync, {}, page); }

void show_page(WindowId window, DialogObject& dialog, ArchiveDesc& archive, int page) {
    window_state(dialog).page = page;
    archive.record_type = page;
    archive.page_forms[0] = page_form_base + page;
    WMSetFormNumber(dialog, page_item, page_form_base + page);
    install_status_page_proc(dialog, page);
    set_form_colors(window, dialog, page_item);
    show_list_buttons(dialog, page);
}

void unlock_protected_fields(DialogObject& dialog) {
    const int page = window_state(dialog).page;
    for (const ProtectedField& field : protected_fields)
        if (field.page == page)
            set_field_options(dialog, page_item, field.field, SlotFlags::Protected, false);
}

void key_typed(const DialogEvent& event, ArchiveDesc&) {
    if (get_ctrl_updown_key(static_cast<std::uint32_t>(event.b.integer())) == std::optional<char>(key_word::up))
        unlock_protected_fields(event.dialog);
}

void window_created(DialogObject& dialog, ArchiveDesc& archive) {
    window_state(dialog) = StatusWindow{};
    dialog.data<ArchiveStatusData>().tipo = 1;
    archive.record_type = 1;
    archive.window.record_id = company_record();
    archive.window.edit_state = EditState::None;
    archive.page_forms[0] = page_form_base + 1;
    install_status_page_proc(dialog, 1);
}

void window_shown(WindowId, DialogObject& dialog, ArchiveDesc& archive) {
    set_second_currency(archive, get_selected_year_currency() == AccountCurrency::Euro);
    show_list_buttons(dialog, 1);
}

void print(DialogObject&, ArchiveDesc& archive) { (void)print_program_config(archive); }

/// The lists of the VAT tables that the pages open.
void item_event(const DialogEvent& event, ArchiveDesc&) {
    if (event.pressed("btri"_cc, 1))
        (void)open_vat_summaries_list();
    else if (event.pressed("btim"_cc, 1))
        (void)open_taxable_amounts_list();
    else if (event.pressed("btdp"_cc, 1))
        (void)open_vat_models_list();
}

const CompanyRecordWindow& status_window() {
    static constexpr CompanyRecordWindow kind{
        .window_layout = windows::archive_status,
        .page_count = status_page_count,
        .page_question = "SYPG"_cc,
        .current_page = current_page,
        .show_page_choice = show_page_choice,
        .install_page = show_page,
        .show_stored = load_archive_status_page,
        .show_currency = show_currency,
        .take_record = take_status,
        .accept = accept_status,
        .print = print,
        .created = window_created,
        .shown = window_shown,
        .key = key_typed,
        .item = item_event,
    };
    return kind;
}

ErrorCode archive_status_window_proc(const DialogEvent& event) {
    ArchiveDesc* archive = status_archive();
    return archive ? company_record_window_proc(status_window(), event, *archive) : ok;
}

} // namespace

int open_archive_status() {
    if (!status_archive())
        return 0;
    return open_layout_window(members::syst, windows::archive_status);
}

// Each by the numbers of its table's settings.
int open_vat_summaries_list() { return open_table_list_window("TBPI"_cc); }
int open_taxable_amounts_list() { return open_table_list_window("TBIC"_cc); }
int open_vat_models_list() { return open_table_list_window("TBDP"_cc); }
int open_vat_settlements_list() { return open_table_list_window("TBLQ"_cc); }

AmountPair status_residual_credit(AmountPair available, const AmountPair& used_in_offsetting,
                                  const AmountPair& used_in_settlements) {
    subtract_amount_pair(used_in_offsetting, available);
    subtract_amount_pair(used_in_settlements, available);
    return available;
}

void compute_status_residual_credit(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "IRES"_cc, residual_credit(view));
}

void put_changed_status_fields(FormView& view, ByteView loaded, SystemStatus& status) {
    const RecordDescriptor page = view.descriptor();
    const RecordDescriptor stored(SystemStatus::layout(), writable_bytes_of(status));
    for (const FormField& field : page.fields) {
        const std::size_t offset = field.offset.get();
        const std::size_t size = std::size_t{field.size.get()} * field.count.get();
        if (field.id.get() == shown_only || offset + size > page.record.size() || offset + size > loaded.size())
            continue;
        if (std::ranges::equal(page.record.subspan(offset, size), loaded.subspan(offset, size)))
            continue;
        FVCopyMatchingFields(ConstRecordDescriptor(FieldTable(&field, 1), page.record), stored);
    }
}

void add_archive_status_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(archive_status_slot, "archive_status_window_proc", archive_status_window_proc);
}

void register_archive_status() {
    if (!is_command_registered("SYST"_cc))
        register_command("SYST"_cc, [](FourCharCode) { (void)open_archive_status(); });
    if (!is_command_registered("TDIP"_cc))
        register_command("TDIP"_cc, [](FourCharCode) { (void)open_vat_models_list(); });
    if (!is_command_registered("TLIQ"_cc))
        register_command("TLIQ"_cc, [](FourCharCode) { (void)open_vat_settlements_list(); });
}
