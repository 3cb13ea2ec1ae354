/*
 * Turns reported errors into a modal box and ends the program when the error is fatal or the user
 * asks to leave. install_error_box registers show_error_report, which journals the report in an
 * open database, has error_report_text compose the message, and passes it to show_error_box. That
 * function runs its own event loop until error_box_proc sets a result. Two flags are shared by
 * these steps, one against a second box and one against journalling, and scope objects put both
 * back on every return.
 */
#include "app/shell/error_box.h"

#include "app/shell/dictionary.h"
#include "app/shell/member_window.h"
#include "app/shell/messages.h"
#include "app/shell/shell_state.h"
#include "database/qrm.h"
#include "framework/runtime/error_decoding.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/shell.h"
#include "resources/shell/message_box.h"

#include <cstring>
#include <utility>

namespace {

// Applied to the finished message, so a long report loses its end and keeps the error number at
// its start.
constexpr std::size_t largest_report = 2047;
// The tag under which the dictionary keeps explanations that belong to no particular tag.
constexpr FourCharCode no_tag = "none"_cc;

// The box dispatches events while it waits, so another error can be reported meanwhile. That one
// gets no box of its own.
bool error_box_open = false;
bool journal_reports = true; ///< false while a report comes from the database itself

/// The dictionary's explanation of a tag and a number; empty when it has none.
std::string explanation(FourCharCode tag, int number) {
    // The tag is the resource type and the number its id. The text begins after 4 leading bytes
    // and ends at the first zero, so a resource of 4 bytes or fewer has no text.
    ByteVector bytes;
    if (!data_dictionary().file.is_open() || RFLoadIntoBuffer(data_dictionary().file, tag, number, bytes).failed() ||
        bytes.size() <= 4)
        return {};
    const std::string text(reinterpret_cast<const char*>(bytes.data()) + 4, bytes.size() - 4);
    return "'" + std::string(text.c_str()) + "'\r\r";
}

// Set by show_error_box after the window opens; until then the procedure treats the box as not
// fatal.
struct ErrorBoxState {
    bool fatal = false;
};

ErrorCode error_box_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    const bool fatal = dialog.state<ErrorBoxState>().fatal;
    const FourCharCode group = fatal ? "SHUT"_cc : "ERRW"_cc;
    int button = 0;
    if (event.changed(group))
        button = event.b.integer();
    else if (event.operation == WKey)
        // Esc goes on at risk; only the button leaves the program.
        button = press_box_key(dialog, group, fatal ? 0 : 1, event.b.integer());
    // Buttons count from 1 and results from 0: button 2 gives result 1, which show_error_box reads
    // as leaving the program. Other values leave the box open.
    if (button == 1 || button == 2)
        WMSetDialogResult(dialog, button - 1);
    return ok;
}

} // namespace

std::string error_report_text(ErrorCode code, FourCharCode tag, std::string_view text, bool fatal) {
    const DecodedError decoded = ERDecodeCode(code);
    std::string message = TXFormat("Errore: %d / %R (%s)\r\r", decoded.local_number, tag, decoded.package_name);
    const FourCharCode explained = tag == FourCharCode::None ? no_tag : tag;
    // The most exact explanation wins. For tag "CSTR" and number 5 it looks for CSTR/5; failing
    // that it adds the general CSTR/0, then the program's own message for the code or, without
    // one, none/5.
    if (std::string exact = explanation(explained, decoded.local_number); !exact.empty()) {
        message += exact;
    } else {
        message += explanation(explained, 0);
        // One of the program's own messages says in its words what went wrong.
        if (const std::string own = program_message_text(code); !own.empty())
            message += "'" + own + "'\r\r";
        else
            message += explanation(no_tag, decoded.local_number);
    }
    message += text.empty() ? program_text(fatal ? "SHUT"_cc : "ERRW"_cc) : from_utf8_lossy(text);
    return message.substr(0, largest_report);
}

// True means that the program must end.
bool show_error_box(const std::string& message, bool fatal) {
    if (error_box_open)
        return false;
    error_box_open = true;
    // Declared before the window, so it is destroyed after it: the flag falls only once the box is
    // gone, and also on the early return.
    struct Closed {
        ~Closed() { error_box_open = false; }
    } const closed;
    SHBeep();
    const MemberWindow box(members::syer, windows::syer);
    DialogObject* dialog = box.dialog();
    // Without its window the program cannot ask: a fatal error ends it all the same.
    if (!dialog)
        return fatal;
    dialog->state<ErrorBoxState>().fatal = fatal;
    Item(*dialog, "MESG"_cc).set(box_text(message));
    Item(*dialog, fatal ? "SHUT"_cc : "ERRW"_cc).show();
    // The size depends on the text and the buttons shown, so this follows both and comes before
    // centring.
    WMRefitDialog(*dialog);
    box.center();
    // 0 and 1 are both answers, so -1 marks the box as unanswered for the loop below.
    WMSetDialogResult(*dialog, -1);
    const std::shared_ptr<DialogObject> kept = dialog->shared_from_this();
    // Keys typed before the box appeared must not answer it.
    SHDropTypedAhead();
    SHDispatchUntil([&] { return kept->closed || WMGetDialogResult(*kept) >= 0; });
    // ERRW answers 1 for "Esci dal Programma", SHUT has only that button.
    return fatal || WMGetDialogResult(*kept) == 1;
}

namespace {

void show_error_report(ErrorCode code, FourCharCode tag, std::string_view text, Severity severity) {
    // Journalled before the box opens, since the program may end straight after it.
    if (shell_state().connected && journal_reports)
        QRMAdd_Internal_Err(tag, code, 0, text);
    const bool fatal = severity == Severity::Fatal;
    // The second test of fatal matters when a box is already open: show_error_box then returns
    // false, and a fatal error must still end the program.
    if (show_error_box(error_report_text(code, tag, text, fatal), fatal) || fatal)
        SHExitProcess(-1);
}

} // namespace

// A reporter that was already set is put back, so this one takes effect only where there was none.
void install_error_box() {
    if (ErrorReporter watching = set_error_reporter(show_error_report))
        set_error_reporter(std::move(watching));
}

void report_error_unjournalled(ErrorCode code, FourCharCode tag, std::string_view text) {
    struct Restore {
        // Restores the earlier value instead of plain true, so that after a nested call the outer
        // one still goes unjournalled.
        ~Restore() { journal_reports = journalled; }
        bool journalled;
    } const restore{std::exchange(journal_reports, false)};
    report_error(code, tag, text);
}

void add_error_box_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(82, "error_box_proc", error_box_proc);
}
