// The label format of the company's article labels, and the font of their Alpha 39 bar codes, which belongs to this
// workstation's preferences.
#include "app/archives/layout_windows.h"
#include "app/shell/company_config.h"
#include "app/shell/config_forms.h"
#include "app/shell/config_saving.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"

namespace {

/// The last of the font sizes, "32": what a company that never chose one shows.
constexpr std::int16_t largest_font_size = 6;
constexpr std::string_view default_label_font = "Code 39";

/// What the window showed when it was filled, as stored.
struct LabelFormatState {
    SystemStatus filled{};
    /// False while no archive is open: only the workstation's font can be kept then.
    bool has_company = true;
};

LabelFormatForm* label_form(DialogObject& dialog) { return WMGetFormRecord<LabelFormatForm>(dialog, "FM01"_cc); }

std::string stored_label_font() {
    std::string font(default_label_font);
    ResFile prefs;
    if (open_prefs_file(prefs).succeeded()) {
        (void)get_pref_string(prefs, pref_string::bar_code_font, font);
        (void)RFCloseFile(prefs);
    }
    return font;
}

void fill_label_format(DialogObject& dialog) {
    SystemStatus& status = session().status;
    LabelFormatState& state = dialog.state<LabelFormatState>();
    state.has_company = QRMUpdate_Local_Systatus(status) != ER_NOT_LOGGED_IN;
    state.filled = status;
    if (status.label_font_size == 0)
        status.label_font_size = largest_font_size;
    auto& choices = dialog.data<LabelFormatData>();
    choices.frmt = static_cast<std::uint8_t>(static_cast<int>(status.label_size.get()) & 0xFF);
    choices.barcode_type = static_cast<std::uint8_t>(status.label_barcode.get());
    choices.font_size = static_cast<std::uint8_t>(status.label_font_size.get());
    choices.printed_code = static_cast<std::uint8_t>(status.label_code.get());
}

void show_label_format(const DialogEvent& event) {
    LabelFormatForm* form = label_form(event.dialog);
    if (!form)
        return;
    form->etpr = session().status.labels_per_row;
    form->falf = stored_label_font();
    WMItemOp(event.dialog, "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, 0);
    // With no archive open only this workstation's font can be kept: the company's choices wait for its archive.
    if (!event.dialog.state<LabelFormatState>().has_company) {
        for (const FourCharCode item : {"FRMT"_cc, "0004"_cc, "1004"_cc, "0008"_cc})
            Item(event.dialog, item).enable(false);
        if (FormView* view = WMGetFormView(event.dialog, "FM01"_cc))
            (void)view->set_field_options("ETPR"_cc, SlotFlags::Protected, true);
    }
}

/// Each value the user changed from what was stored when the window was filled.
SystemStatus changed_label_format(const LabelFormatData& choices, const LabelFormatForm& form,
                                  const SystemStatus& filled, SystemStatus status) {
    const auto put = [](auto& field, const auto& was, auto value) {
        if (static_cast<std::int64_t>(was.get()) != static_cast<std::int64_t>(value))
            field = static_cast<std::remove_cvref_t<decltype(field.get())>>(value);
    };
    put(status.label_size, filled.label_size, choices.frmt);
    put(status.label_barcode, filled.label_barcode, choices.barcode_type);
    put(status.label_code, filled.label_code, choices.printed_code);
    put(status.label_font_size, filled.label_font_size, choices.font_size);
    put(status.labels_per_row, filled.labels_per_row, form.etpr.get());
    return status;
}

bool save_label_format(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    const LabelFormatForm* form = label_form(dialog);
    if (!form)
        return false;
    const std::string font(form->falf.trimmed());
    ResFile prefs;
    if (const ErrorCode opened = open_prefs_file(prefs); opened.failed()) {
        report_error(opened, "SCPG"_cc);
        return false;
    }

    if (LabelFormatState& state = dialog.state<LabelFormatState>(); state.has_company) {
        const StatusBlocksBefore before;
        SystemStatus& status = session().status;
        ErrorCode stored = QRMUpdate_Local_Systatus(status);
        SystemStatus edited = changed_label_format(dialog.data<LabelFormatData>(), *form, state.filled, status);
        if (stored.succeeded())
            stored = write_company_status(edited);
        if (stored.failed()) {
            (void)RFCloseFile(prefs);
            before.restore();
            report_error(stored, "SSWR"_cc);
            return false;
        }
        state.filled = edited;
    }

    // An empty name keeps the font the file names.
    ErrorCode kept = font.empty() ? ok : put_pref_string(prefs, pref_string::bar_code_font, font);
    if (const ErrorCode closed = RFCloseFile(prefs); kept.succeeded())
        kept = closed;
    if (kept.failed()) {
        report_error(kept, "SCPG"_cc);
        return false;
    }
    return true;
}

} // namespace

void register_label_format_form() {
    register_config_form({
        .window_code = "ETKF"_cc,
        .subforms = {"FM01"_cc},
        .layout = fill_label_format,
        .set = show_label_format,
        .save = save_label_format,
    });
}

int open_label_format() { return open_layout_window(members::etkf, windows::label_format); }
