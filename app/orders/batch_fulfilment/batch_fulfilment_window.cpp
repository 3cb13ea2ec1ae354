// The window "Evasione degli Ordini": the options of the run, what to generate, and the selection of the orders.
#include "app/orders/batch_fulfilment/batch_fulfilment.h"
#include "app/print/print_windows.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/item_ops.h"
#include "resources/orders/batch_fulfilment.h"

#include <array>

namespace {

// Registers the print window and turns what the user set in it into a BatchFulfilmentRun. The
// settings live in two places: the dialog's BatchFulfilmentData holds the options and choices, and
// the form record under FM01 holds the typed ranges, dates and list position. The defaults fill
// the first, start_form completes the second, and run reads both. follow_generation derives the
// locks afresh from the current choices at each call, so it keeps no state of its own.
constexpr FourCharCode window_code = "EVAS"_cc;
constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode document_types = "l_td"_cc;
constexpr int generate_controls = 11802;
constexpr int mode_controls = 11803;

Text<2> type_at(int position) {
    std::array<char, 2> code{' ', ' '};
    // Positions count from 1, so 0 means nothing chosen. That and a failed lookup both give a
    // blank code instead of a partly filled one.
    if (position <= 0 || get_code_from_list(document_types, position, code) < 0)
        return Text<2>();
    return Text<2>(std::string_view(code.data(), code.size()));
}

bool generating(DialogObject& dialog) { return dialog.data<BatchFulfilmentData>().generate.get() != 0; }

void set_defaults(DialogObject& dialog) {
    BatchFulfilmentData& data = dialog.data<BatchFulfilmentData>();
    data.warehouses = 1;
    data.titles = 1;
    // Only bit 0 of the company's setting counts: a setting of 3 gives 2, which is
    // FulfilmentOption::CheckStock, and a setting of 4 gives 0.
    data.options = session().status.checks_stock_on_fulfilment.get() & 1 ? 2u : 0u;
    data.generate = 0;
    data.mode = to_underlying(BatchTarget::Document);
    data.which = 1;
}

/// What to generate opens only with "Genera:"; the transport's start only for documents, their type only for one
/// type of them.
void follow_generation(DialogObject& dialog) {
    const bool generate = generating(dialog);
    const int mode = option_value(dialog, "WHDC"_cc);
    const bool documents = mode == to_underlying(BatchTarget::Document);
    lock_form_field(dialog, "DEVA"_cc, !generate);
    lock_form_field(dialog, "DITR"_cc, !(generate && documents));
    lock_form_field(dialog, "OITR"_cc, !(generate && documents));
    // With generation on, documents chosen and WHDF at 1, the three date and time fields open and
    // DFTX stays locked. With movements chosen, DEVA alone is open.
    lock_form_field(dialog, "DFTX"_cc, !(generate && documents && option_value(dialog, "WHDF"_cc) == 2));
    WMApplyControlList(dialog, generate_controls, generate ? 2 : 1);
    // The choice in WHDC is passed on as the list's state, so a change to the values of
    // BatchTarget also changes what this control list receives.
    WMApplyControlList(dialog, mode_controls, generate ? mode : 1);
}

void start_form(DialogObject& dialog) {
    if (auto* form = WMGetFormRecord<FulfilmentSelectionForm>(dialog, form_item)) {
        // Position 1 gives type_at a usable position even if the user never touches the list. The
        // record is written directly, so the form is then told to update the field.
        form->dftx = 1;
        WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    }
    // The labels come from their own package; without it there are none to print.
    Item(dialog, "POPT"_cc).enable_button(5, fulfilment_labels_installed());
    follow_generation(dialog);
}

void run(DialogObject& dialog, ByteView conditions) {
    const auto* form = WMGetFormRecord<FulfilmentSelectionForm>(dialog, form_item);
    if (form == nullptr)
        return;
    const BatchFulfilmentData& data = dialog.data<BatchFulfilmentData>();
    BatchFulfilmentRun options;
    options.options = static_cast<FulfilmentOption>(data.options.get());
    // Disabling the button does not clear a bit already in the data, so it is masked out here:
    // 0x12 becomes 0x2, leaving the stock check on.
    if (!fulfilment_labels_installed())
        options.options = options.options & ~FulfilmentOption::Labels;
    options.selection = {.from_number = form->dnum.get(),
                         .to_number = form->anum.get(),
                         .from_date = form->ddat,
                         .to_date = form->adat,
                         .from_customer = form->dccl,
                         .to_customer = form->accl,
                         .carrier = form->vett};
    options.zone = form->zona;
    options.generation.generating = data.generate.get() != 0;
    // Anything other than Movement counts as Document, so the target is one of the two whatever
    // the control returns.
    options.generation.target = option_value(dialog, "WHDC"_cc) == to_underlying(BatchTarget::Movement)
                                    ? BatchTarget::Movement
                                    : BatchTarget::Document;
    // DFTX keeps its position while locked, so it is read only under the same two conditions that
    // open it. Otherwise the document type keeps its default.
    if (options.generation.target == BatchTarget::Document && option_value(dialog, "WHDF"_cc) == 2)
        options.generation.document_type = type_at(form->dftx.get());
    options.document_date = form->deva;
    options.transport_date = form->ditr;
    options.transport_time = form->oitr.get();
    (void)run_order_fulfilment(options, conditions);
}

} // namespace

// The three controls share one reaction because the locks depend on their combination, not on the
// control that changed.
void register_batch_fulfilment() {
    add_print_window({
        .code = window_code,
        .member = members::evas,
        .window = windows::batch_fulfilment,
        .defaults = set_defaults,
        .reactions = {{"GENE"_cc, follow_generation}, {"WHDC"_cc, follow_generation}, {"WHDF"_cc, follow_generation}},
        .shown = start_form,
        .report = run,
    });
}
