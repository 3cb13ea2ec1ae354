// The window "Elenco IVA Clienti-Fornitori": its choice of the rebuild, the print or the file, the year with its range,
// and the data of who sends the file, which only the file takes.
#include "app/fiscal/date_range.h"
#include "app/fiscal/vat_list/vat_list.h"
#include "app/print/print_windows.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/fiscal/vat_list.h"

#include <array>
#include <cstring>

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode operation_item = "OPER"_cc;

enum class VatListOperation { Update = 1, Print = 2, File = 3 };

/// The fields that only the file reads, and those that only the rebuild reads.
constexpr std::array file_fields = {"CFIN"_cc, "CAAF"_cc, "IMPE"_cc, "DIMP"_cc, "CFSO"_cc};
constexpr std::array update_fields = {"ANNO"_cc, "DDAT"_cc, "ADAT"_cc};

VatListOperation operation(DialogObject& dialog) {
    const int chosen = option_value(dialog, operation_item);
    return chosen >= 2 && chosen <= 3 ? static_cast<VatListOperation>(chosen) : VatListOperation::Update;
}

/// 1 January to 31 December of the year.
void follow_year(VatListOptionsForm& options) {
    const int year = options.anno.get();
    const std::optional<DayNumber> first = day_from_calendar({year, 1, 1});
    const std::optional<DayNumber> last = day_from_calendar({year, 12, 31});
    options.ddat = first.value_or(DayNumber());
    options.adat = last.value_or(DayNumber());
}

void lock_fields(DialogObject& dialog) {
    const VatListOperation chosen = operation(dialog);
    for (const FourCharCode field : file_fields)
        lock_form_field(dialog, field, chosen != VatListOperation::File);
    for (const FourCharCode field : update_fields)
        lock_form_field(dialog, field, chosen != VatListOperation::Update);
}

void set_defaults(DialogObject& dialog) {
    dialog.data<VatListData>().operation = static_cast<std::uint32_t>(VatListOperation::Update);
}

/// The list's year is proposed as the VAT year, with its whole range.
void shown(DialogObject& dialog) {
    if (auto* options = WMGetFormRecord<VatListOptionsForm>(dialog, form_item); options && options->anno.get() == 0) {
        options->anno = static_cast<std::int16_t>(session().status.vat_year.get());
        options->impe = 1;
        follow_year(*options);
        WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    }
    lock_fields(dialog);
}

VatListUpdate update_of(const VatListOptionsForm& options) {
    return {.year = options.anno.get(), .from = options.ddat, .to = options.adat};
}

/// The dates follow a changed year; the rebuild refuses a year or a range that selects nothing before it starts.
ErrorCode option_fields(FieldCall& call) {
    auto* options = call.form<VatListOptionsForm>();
    DialogObject* dialog = call.view.dialog();
    if (!options || !dialog || operation(*dialog) != VatListOperation::Update)
        return ok;
    if (call.code == "ANNO"_cc && call.value.size() == sizeof(options->anno)) {
        std::memcpy(&options->anno, call.value.data(), sizeof(options->anno));
        follow_year(*options);
        (void)call.view.update_field("DDAT"_cc);
        (void)call.view.update_field("ADAT"_cc);
        return ok;
    }
    if (call.n == field_event::leaving)
        return check_vat_list_update(update_of(*options));
    return ok;
}

void run(DialogObject& dialog, ByteView) {
    const auto* options = WMGetFormRecord<VatListOptionsForm>(dialog, form_item);
    if (!options)
        return;
    switch (operation(dialog)) {
        case VatListOperation::Update: (void)update_cf_vat_list_totals(update_of(*options)); return;
        case VatListOperation::Print: print_vat_list(); return;
        case VatListOperation::File:
            (void)write_elenco_cf_file({.intermediary = options->cfin,
                                        .caf_number = options->caaf,
                                        .prepared_by_taxpayer = options->impe.get() != 2,
                                        .commitment_date = options->dimp,
                                        .obliged_subject = options->cfso});
            return;
    }
}

} // namespace

void register_vat_list() {
    add_print_window({
        .code = "ALLE"_cc,
        .member = members::alle,
        .window = windows::vat_list,
        .defaults = set_defaults,
        .form_fields = option_fields,
        .reactions = {{operation_item, lock_fields}},
        .shown = shown,
        .report = run,
    });
}
