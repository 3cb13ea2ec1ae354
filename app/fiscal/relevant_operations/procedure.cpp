// The procedure page "Comunicazione Operazioni IVA Rilevanti": its defaults, the checks of its form, "Soggetto", which
// opens the subject that files the communication, and "Accetta", which runs the update, the control print or the file.
#include "app/fiscal/date_range.h"
#include "app/fiscal/relevant_operations/relevant_operations.h"
#include "app/fiscal/telematic/comm_subject.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/shell/session_area.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;

/// Operations of the list "Tipo di Comunicazione": the second is this communication.
constexpr std::int16_t relevant_operations_kind = 2;

constexpr std::uint32_t every_quadro = (1u << quadro_count) - 1;

void set_defaults(DialogObject& dialog) {
    RelevantOperationsData& data = dialog.data<RelevantOperationsData>();
    data.operation = to_underlying(RelevantOperationsTask::Update);
    data.source = 1;
    data.delete_first = 0;
    data.include_not_listed = 0;
    data.quadri = every_quadro;
    data.receipt = 1;
}

/// A fresh form proposes the VAT year, whole, as an ordinary analytic communication; a redraw keeps what was typed.
ErrorCode page_fields(FieldCall& call) {
    RelevantOperationsSelectionForm* shown = call.form<RelevantOperationsSelectionForm>();
    if (!shown)
        return ok;
    RelevantOperationsSelectionForm& form = *shown;
    if (call.n == field_event::leaving) {
        if (form.anno.get() <= 0)
            return msg::relevant_operations_year_missing;
        return check_date_range(form.ddat, form.adat);
    }
    if (call.n != field_event::reformatted || form.anno.get() != 0)
        return ok;
    const int year = session().status.vat_year.get();
    form.anno = static_cast<std::int16_t>(year);
    form.iltc = relevant_operations_kind;
    form.ddat = day_from_calendar({year, 1, 1}).value_or(DayNumber());
    form.adat = day_from_calendar({year, 12, 31}).value_or(DayNumber());
    form.impe = 1;
    form.tipo = 1;
    form.forc = to_underlying(CommunicationFormat::Analytic);
    for (const FourCharCode field : {"ANNO"_cc, "ILTC"_cc, "DDAT"_cc, "ADAT"_cc, "IMPE"_cc, "TIPO"_cc, "FORC"_cc})
        (void)call.view.update_field(field);
    return ok;
}

void run(DialogObject& dialog, ByteView conditions) {
    const auto* form = WMGetFormRecord<RelevantOperationsSelectionForm>(dialog, form_item);
    if (!form)
        return;
    const RelevantOperationsRequest request{dialog.data<RelevantOperationsData>(), *form};
    switch (static_cast<RelevantOperationsTask>(request.options.operation.get())) {
        case RelevantOperationsTask::Update: build_relevant_operations(request); break;
        case RelevantOperationsTask::ControlPrint: print_relevant_operations(request, conditions); break;
        case RelevantOperationsTask::File: write_relevant_operations_file(request); break;
    }
}

} // namespace

void register_relevant_operations_procedure() {
    add_accounting_procedure({
        .code = "COOR"_cc,
        .member = members::coor,
        .window = windows::relevant_operations,
        .defaults = set_defaults,
        .form_fields = page_fields,
        .reactions = {{"SOGG"_cc, [](DialogObject&) { open_communication_subject_window(); }}},
        .report = run,
    });
}
