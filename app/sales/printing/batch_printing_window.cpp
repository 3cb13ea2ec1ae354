// The window "Stampa documenti fiscali": deferred invoices or the documents of one type, the ranges of the documents,
// the invoice type with its last number and date, which the window shows again after each run.
#include "app/archives/business_tables.h"
#include "app/archives/layout_windows.h"
#include "app/print/print_windows.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/sales/printing/batch_printing.h"
#include "app/shell/commands.h"
#include "app/shell/messages.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item_ops.h"
#include "resources/sales/batch_printing.h"
#include "resources/tables/tables.h"

#include <array>

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode procedure_item = "FDDF"_cc;
constexpr FourCharCode document_types = "l_td"_cc;
constexpr int procedure_controls = 11502;

Text<2> type_at(int position) {
    std::array<char, 2> code{' ', ' '};
    if (position <= 0 || get_code_from_list(document_types, position, code) < 0)
        return Text<2>();
    return Text<2>(std::string_view(code.data(), code.size()));
}

std::int16_t position_of(std::string_view code) {
    return static_cast<std::int16_t>(std::max(find_code_in_list(document_types, code), 0));
}

BatchProcedure procedure_of(DialogObject& dialog) {
    return option_value(dialog, procedure_item) == to_underlying(BatchProcedure::DocumentsOfType)
               ? BatchProcedure::DocumentsOfType
               : BatchProcedure::DeferredInvoices;
}

/// The last number and date of the type, or of the type whose counter it uses; false when the type cannot be read.
bool read_type_last_number(const Text<2>& code, BatchPrintSelectionForm& form) {
    TBTDRecord type{};
    if (code.is_blank() || db::value_or_reported(db::find(type, DocumentTypeKey::by_code, code)) == 0)
        return false;
    const FiscalYear year = session().fiscal_year;
    if (shares_numbering(type, year)) {
        TBTDRecord owner{};
        if (db::value_or_reported(db::find(owner, DocumentTypeKey::by_code, default_numbering_type(type.kind))) != 0)
            type = owner;
    }
    form.nufs = year == FiscalYear::Previous ? type.last_number_previous_year : type.last_number;
    // A type that has numbered nothing yet leaves the date as the user typed it.
    if (const DayNumber last = last_numbered_date(type, year); last.is_set())
        form.data = last;
    return true;
}

void show_invoice_numbering(DialogObject& dialog) {
    auto* form = WMGetFormRecord<BatchPrintSelectionForm>(dialog, form_item);
    if (form == nullptr || !read_type_last_number(type_at(form->dftx.get()), *form))
        return;
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, batch_print_selection_fields::nufs);
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, batch_print_selection_fields::data);
}

void set_defaults(DialogObject& dialog) {
    BatchPrintingData& data = dialog.data<BatchPrintingData>();
    data.procedure = to_underlying(BatchProcedure::DeferredInvoices);
    data.note_choice = 1;
    data.only_grouped = 0;
    data.reprint = 0;
}

/// Deferred invoices choose the invoice type and date; the print by type chooses the documents' type.
void lock_procedure_fields(DialogObject& dialog) {
    const bool deferred = procedure_of(dialog) == BatchProcedure::DeferredInvoices;
    lock_form_field(dialog, "DFTY"_cc, deferred);
    lock_form_field(dialog, "DFTX"_cc, !deferred);
    lock_form_field(dialog, "DATA"_cc, !deferred);
}

/// The form starts on the delivery notes' type and on the invoices' type with its last number.
void start_form(DialogObject& dialog) {
    if (auto* form = WMGetFormRecord<BatchPrintSelectionForm>(dialog, form_item)) {
        form->dfty = position_of("01");
        if (read_type_last_number(Text<2>("02"), *form))
            form->dftx = position_of("02");
        WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    }
    lock_procedure_fields(dialog);
}

ErrorCode selection_fields(FieldCall& call) {
    if (call.n != batch_print_selection_fields::dftx || call.view.dialog() == nullptr)
        return ok;
    auto* form = call.form<BatchPrintSelectionForm>();
    if (form != nullptr && read_type_last_number(type_at(form->dftx.get()), *form))
        FMRedrawAll(call.view);
    return ok;
}

BatchPrintOptions read_options(DialogObject& dialog, const BatchPrintSelectionForm& form) {
    const BatchPrintingData& data = dialog.data<BatchPrintingData>();
    return {.procedure = procedure_of(dialog),
            .only_grouped = data.only_grouped.get() != 0,
            .reprint = data.reprint.get() != 0,
            .note_type = form.dftd,
            .document_type = type_at(form.dfty.get()),
            .from_number = form.dnum.get(),
            .to_number = form.anum.get(),
            .from_internal = static_cast<std::uint32_t>(std::max(form.dnri.get(), 0)),
            .to_internal = static_cast<std::uint32_t>(std::max(form.anri.get(), 0)),
            .from_customer = form.dcod,
            .to_customer = form.acod,
            .from_order = form.dnro.get(),
            .to_order = form.anro.get(),
            .agent = form.agen,
            .invoice_type = type_at(form.dftx.get()),
            .invoice_date = form.data};
}

void run(DialogObject& dialog, ByteView conditions) {
    const auto* form = WMGetFormRecord<BatchPrintSelectionForm>(dialog, form_item);
    if (form == nullptr)
        return;
    print_fiscal_documents_batch(read_options(dialog, *form), conditions);
    show_invoice_numbering(dialog);
}

/// A company whose books are kept with its documents needs the accounts and causals of their posting first.
void open_batch_printing(FourCharCode) {
    if (!check_document_accounts()) {
        (void)show_message_by_code(msg::document_codes_missing);
        return;
    }
    (void)open_layout_window(members::stdf, windows::batch_printing);
}

} // namespace

void register_batch_printing() {
    if (!is_command_registered("STDF"_cc))
        register_command("STDF"_cc, open_batch_printing);
    add_print_window({
        .code = "STDF"_cc,
        .member = members::stdf,
        .window = windows::batch_printing,
        .defaults = set_defaults,
        .form_fields = selection_fields,
        .control_item = procedure_item,
        .control_list = procedure_controls,
        .reactions = {{procedure_item, lock_procedure_fields}},
        .shown = start_form,
        .report = run,
    });
}
