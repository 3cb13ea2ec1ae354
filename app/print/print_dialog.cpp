// The print dialog: the user chooses printer, screen or disk, and the dialog stays open as the print's progress
// window, with "Sospendi" and "Annulla".
#include "resources/print/print_dialog.h"

#include "app/print/print_devices.h"
#include "app/print/print_dialog_window.h"
#include "app/print/print_registration.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/status_window.h"
#include "database/qrm.h"
#include "framework/platform/printing.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/files/folders.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/file_dialogs.h"
#include "framework/ui/windows/windows.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int print_dialog_slot = 90;
constexpr int destination_controls = 1009;

namespace button {
constexpr int print = 1;
constexpr int cancel = 2;
constexpr int pause = 3;
} // namespace button

/// What the dialog keeps while it is open: the status window stays hidden and the menus disabled until the print
/// closes it.
struct DialogState {
    /// The print runs: "Stampa" now only resumes it, and the choices stand as they were made.
    bool started = false;
    std::unique_ptr<StatusWindowHidden> status_hidden;
    std::unique_ptr<MenusDisabled> menus;
};

DialogState& state_of(DialogObject& dialog) { return dialog.state<DialogState>(); }

/// The dialog of the running print: there is one at a time.
DialogObject* dialog_object() {
    DialogObject* dialog = SHMemberDialog(members::prnw);
    return dialog && !dialog->closed ? dialog : nullptr;
}

/// The block of the control list: the number of the destination's bit.
int destination_block(std::uint32_t destination) {
    for (int block = 1; block <= 3; ++block)
        if ((destination & mask_of(block)) != 0)
            return block;
    return 1;
}

void set_message(DialogObject& dialog, FourCharCode text) { Item(dialog, "MESS"_cc).set(program_text(text)); }

void show_currency(DialogObject& dialog) {
    const bool second = has(print_state().flags, PrintFlag::SecondCurrency);
    Item(dialog, "VALU"_cc).set_caption(1, program_text(second ? "PREU"_cc : "PRLI"_cc));
}

const PrinterClass& printer_class_prefs(int printer_class) {
    return program_prefs().printer_classes.at(static_cast<std::size_t>(std::clamp(printer_class, 1, 4) - 1));
}

/// A class that prints through the system's print service, on a machine that has no printer: nothing can go there.
bool has_no_printer(int printer_class) {
    return printer_class_prefs(printer_class).kind.get() == 1 && !platform::has_system_printer();
}

void prn_show_device_name(DialogObject& dialog, int printer_class) {
    const PrinterClass& group = printer_class_prefs(printer_class);
    std::string name;
    if (group.kind.get() == system_printer_kind)
        name = program_text(platform::has_system_printer() ? "PRST"_cc : "PRNO"_cc);
    else if (const int found = find_print_device(group.definition.get()); found > 0)
        name = print_devices()[static_cast<std::size_t>(found - 1)].device_name();
    else
        name = program_text("PRDI"_cc);
    Item(dialog, "P002"_cc).set(name);
}

/// Near the top of the desk, centred: the pages of a preview and the boxes that a print may bring up stay in view.
void place_dialog(WindowId window) {
    constexpr int from_top = 40;
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    const Rect client = WMGetClientRectInParent(window);
    WMMoveWindow(window, desk.left + std::max(0, desk.width() - client.width()) / 2, desk.top + from_top,
                 default_coordinate, default_coordinate, MoveFlags::KeepSize | MoveFlags::Repaint);
}

void show_initial_state(DialogObject& dialog) {
    const PrintDialogData& data = dialog.data<PrintDialogData>();
    set_message(dialog, "PRMS"_cc);
    WMApplyControlList(dialog, destination_controls, destination_block(data.dest.get()));
    prn_show_device_name(dialog, data.prnr);
    show_currency(dialog);
    Item(dialog, "VALU"_cc).show(!has(print_state().flags, PrintFlag::FixedCurrency));
    // The destination is chosen by the arrows from the start; Return and Esc work from anywhere.
    (void)WMSetFocusItem(dialog, "DEST"_cc);
}

void start_pressed(DialogObject& dialog) {
    PrintState& state = print_state();
    const PrintDialogData& data = dialog.data<PrintDialogData>();
    Item(dialog, "butt"_cc).enable_only(mask_of(button::cancel) | mask_of(button::pause));
    set_message(dialog, "PRRU"_cc);
    state.run_state = RunState::Running;
    if (state_of(dialog).started)
        return;
    state.disk_kind = static_cast<DiskKind>(std::clamp<int>(data.dimo, 1, 4));
    state.destination = static_cast<PrintDestination>(mask_of(destination_block(data.dest.get())));
    state.printer_class = static_cast<std::uint8_t>(std::clamp<int>(data.prnr, 1, 4));
    const ModifierKeys keys = WMGetModifiers();
    state.diagnostic = has(keys, ModifierKeys::Control) && has(keys, ModifierKeys::Shift);
}

void pause_pressed(DialogObject& dialog) {
    Item(dialog, "butt"_cc).enable_only(mask_of(button::print) | mask_of(button::cancel));
    set_message(dialog, "PRSO"_cc);
    print_state().run_state = RunState::Waiting;
}

ErrorCode prn_dialog_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.operation == WLayout) {
        PrintDialogData& data = dialog.data<PrintDialogData>();
        data.cove = 0;
        // With no printer to print on, the screen is where a print can go at once.
        data.dest = mask_of(has_no_printer(print_state().printer_class) ? 2 : 1);
        data.dimo = static_cast<std::uint8_t>(DiskKind::Spool);
        data.prnr = print_state().printer_class;
        return ok;
    }
    if (event.changed("DEST"_cc)) {
        WMApplyControlList(dialog, destination_controls, destination_block(dialog.data<PrintDialogData>().dest.get()));
    } else if (event.changed("PRNR"_cc)) {
        prn_show_device_name(dialog, std::clamp<int>(dialog.data<PrintDialogData>().prnr, 1, 4));
    } else if (event.pressed("VALU"_cc, 1)) {
        PrintFlag& flags = print_state().flags;
        flags = has(flags, PrintFlag::SecondCurrency) ? flags & ~PrintFlag::SecondCurrency
                                                      : flags | PrintFlag::SecondCurrency;
        show_currency(dialog);
    } else if (event.pressed("butt"_cc, button::print)) {
        start_pressed(dialog);
    } else if (event.pressed("butt"_cc, button::cancel)) {
        print_state().run_state = RunState::Cancelled;
    } else if (event.pressed("butt"_cc, button::pause)) {
        pause_pressed(dialog);
    }
    return ok;
}

/// Whether a new file can be made in the folder: asked before the report runs, so that nobody waits for a print
/// that cannot be kept.
bool folder_is_writable(const FileSpec& folder) {
    std::string path;
    if (native_path(folder, path).failed())
        return false;
    std::string probe = path + (path.ends_with('/') ? "" : "/") + ".moxal-XXXXXX";
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

/// The disk file, asked for in the save dialog. False when the user cancelled, or chose a folder that cannot be
/// written (then told so).
bool ask_disk_file() {
    PrintState& state = print_state();
    FileTypeList types;
    switch (state.disk_kind) {
        case DiskKind::Spool: GXAddFileType(types, "PMSP"_cc, program_text("PRSP"_cc), "pmsp"); break;
        case DiskKind::Text:
        case DiskKind::TabSeparated: GXAddFileType(types, "TEXT"_cc, program_text("PRTX"_cc), "txt"); break;
        case DiskKind::Pdf: GXAddFileType(types, "PDF "_cc, "Documento PDF", "pdf"); break;
    }
    const std::string name = state.default_name.empty() ? program_text("PRDS"_cc) : state.default_name;
    FileReply reply;
    if (!GXPutFile(reply, types, program_text("PRND"_cc), name))
        return false;
    if (!folder_is_writable(reply.spec.without_name())) {
        (void)show_message_by_code(msg::print_folder_not_writable);
        return false;
    }
    return native_path(reply.spec, state.disk_file).succeeded();
}

void tell_diagnostic_mode() {
    SHBeep();
    (void)show_message_box(program_text("FRBO"_cc), 0, ButtonSet::Continue);
    if (is_database_open())
        QRMAdd2Journal("FRBO"_cc, 0);
}

void lock_choices(DialogObject& dialog) {
    for (const FourCharCode item : {"PRNR"_cc, "COVE"_cc, "DIMO"_cc, "DEST"_cc, "VALU"_cc})
        Item(dialog, item).disable();
    Item(dialog, "INDI"_cc).show();
    state_of(dialog).started = true;
    // The choices are gone from the keyboard: "Annulla" and "Sospendi" take it.
    (void)WMSetFocusItem(dialog, "butt"_cc);
}

} // namespace

bool print_dialog_is_open() { return dialog_object() != nullptr; }

void prn_wait_resume() {
    SHDispatchUntil([] { return print_state().run_state != RunState::Waiting || !print_dialog_is_open(); });
    if (!print_dialog_is_open() && print_state().run_state == RunState::Waiting)
        print_state().run_state = RunState::Cancelled;
    SHFlushEvents(EventKinds::Paint | EventKinds::Activation);
}

void print_dialog_gauge(GaugeChange change, std::int32_t value) {
    DialogObject* dialog = dialog_object();
    if (!dialog)
        return;
    if (change == GaugeChange::Range) {
        Item(*dialog, "INDI"_cc).set(std::max(value, 1));
        Item(*dialog, "INDI"_cc).select(0);
    } else {
        Item(*dialog, "INDI"_cc).select(value);
    }
}

PrintDestination open_print_dialog() {
    auto status_hidden = std::make_unique<StatusWindowHidden>();
    PrintState& state = print_state();
    DialogObject* dialog =
        SHMemberSend(members::prnw, MemberMessage::Open, OpenFlags::ByNumber, windows::print_dialog) >= 0
            ? dialog_object()
            : nullptr;
    if (!dialog) {
        close_print_dialog_window();
        return PrintDestination::None;
    }
    DialogState& opened = state_of(*dialog);
    opened.status_hidden = std::move(status_hidden);
    opened.menus = std::make_unique<MenusDisabled>();
    state.dialog = dialog->window;
    place_dialog(dialog->window);
    show_initial_state(*dialog);

    for (;;) {
        Item(*dialog, "butt"_cc).enable_only(mask_of(button::print) | mask_of(button::cancel));
        state.run_state = RunState::Waiting;
        state.diagnostic = false;
        prn_wait_resume();
        if (state.diagnostic)
            tell_diagnostic_mode();
        if (state.run_state == RunState::Cancelled || !(dialog = dialog_object())) {
            close_print_dialog_window();
            return PrintDestination::None;
        }
        if (state.destination != PrintDestination::Disk || ask_disk_file())
            break;
        set_message(*dialog, "PRMS"_cc);
    }

    FVSetIndexVariable(IndexVariable::E, has(state.flags, PrintFlag::SecondCurrency) ? 2 : 1);
    lock_choices(*dialog);
    print_dialog_gauge(GaugeChange::Range, state.record_total / state.progress_scale);
    return state.destination;
}

void close_print_dialog_window() {
    // Also a dialog that has closed already gives the menus and the status window back now.
    DialogObject* member_dialog = SHMemberDialog(members::prnw);
    const std::shared_ptr<DialogObject> dialog = member_dialog ? member_dialog->shared_from_this() : nullptr;
    if (dialog && !dialog->closed)
        WMCloseDialog(*dialog);
    print_state().dialog = WindowId::None;
    if (dialog) {
        DialogState& opened = state_of(*dialog);
        opened.menus.reset();
        opened.status_hidden.reset();
    }
}

void add_print_dialog_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(print_dialog_slot, "prn_dialog_proc", prn_dialog_proc);
}
