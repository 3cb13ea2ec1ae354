// The command of the new fiscal year and its window, which also serves the window of the suppliers' data exchange.
#include "app/archives/layout_windows.h"
#include "app/ledger/procedures/new_year.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/error_box.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/status_window.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/windows/windows.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "resources/ledger/new_year.h"
#include "resources/shell/shell.h"

#include <string>

namespace {

// The procedure table files new_year_proc under this slot.
constexpr int new_year_slot = 34;
// Both windows compare these numbers with the button pressed in their "buts" item.
constexpr int cancel_button = 1;
constexpr int accept_button = 2;

/// The update kinds and protocols, as the window's boxes give them.
constexpr std::uint32_t kind_boxes = 0xF;
// A box is a bit: 8 is the fourth one, which box_index turns into kind 4. The handlers below tie
// this kind to the HTTP protocol.
constexpr std::uint32_t http_kind_box = 8;
constexpr std::uint32_t http_protocol_box = 2;
// The protocol bits have the same values as the protocol numbers 1, 2 and 4, so a chosen box goes
// into the request as it is, while a kind has to pass through box_index.
constexpr std::uint32_t all_protocol_boxes = 1 | 2 | 4;

// The comma goes in front of the second and later titles, so one archive gives its bare title and
// an empty list gives an empty text.
std::string archive_list(const std::vector<FourCharCode>& archives) {
    std::string names;
    for (const FourCharCode archive : archives) {
        if (!names.empty())
            names += ", ";
        names += archive_title(archive);
    }
    return names;
}

/// The text of the window's menu command without its dots.
std::string window_title(bool closing) {
    std::string title = program_text(closing ? "CHPR"_cc : "PNES"_cc);
    // Every trailing dot goes, however many there are. The test for an empty title comes first
    // because back() on an empty string is undefined.
    while (!title.empty() && title.back() == '.')
        title.pop_back();
    return title;
}

std::string full_date(DayNumber day) { return DTDateToText(day, DateText::Separators | DateText::FullYear); }

// Closing quotes the previous year's stored dates. Opening works out dates that are not stored
// yet: a current year ending on 31 December 2023 is announced as 1 January 2024 to 31 December
// 2024.
std::string new_year_text(bool closing) {
    const TBUTRecord& company = session().company;
    if (closing)
        return TXFormat(program_text("STPC"_cc), program_text("CHIE"_cc), program_text("SONO"_cc),
                        full_date(company.previous_year_start), full_date(company.previous_year_end));
    const FiscalYearDays next = following_fiscal_year(company.current_year_end);
    return TXFormat(program_text("STPC"_cc), program_text("CREE"_cc), program_text("SARA"_cc), full_date(next.start),
                    full_date(next.end));
}

/// Refreshes the session's copies of the company and its status, and what the menus and the desk show of them.
void refresh_company() {
    (void)QRMUpdate_Local_Systatus(session().status);
    // The company is read into a local record, so a failed read leaves the session's copy as it
    // was.
    TBUTRecord company;
    if (db::read(company, session().company_number()).succeeded())
        session().company = company;
    refresh_menu_texts();
    update_main_status_window();
}

/// What the run will do: the status block's mark, whatever the database allows the menus to offer.
bool closes_previous_year() { return has(session().status.flags.get(), StatusFlags::TwoYearsOpen); }

// The window may have stood open for a while, so the status is read again before the direction of
// the run is chosen from it.
void run_new_year() {
    (void)QRMUpdate_Local_Systatus(session().status);
    // The direction is fixed once for the whole run. The run itself changes the company's years
    // and refresh_company rereads the status, so asking again afterwards could pick the messages
    // of the opposite operation.
    const bool closing = closes_previous_year();
    YearChangeOutcome outcome;
    ErrorCode result = ok;
    {
        // The progress window lives in this block only, so it is gone before a message box
        // appears. If it does not start, the function returns with no record touched.
        ProgressWindow progress;
        if (!progress.start(program_text(closing ? "CHPR"_cc : "PNES"_cc), 3))
            return;
        progress.set_total(year_change_record_count(closing));
        int n = 0;
        // The counter is captured by reference, so finish receives the number of records really
        // read. Returning ER_CANCELLED is what makes the run undo its transaction.
        const YearRecordVisit visit = [&](std::string_view shown) -> ErrorCode {
            progress.step(++n);
            progress.set_code_text(shown);
            return progress.is_cancelled() ? ER_CANCELLED : ok;
        };
        const YearArchiveStart started = [&](FourCharCode archive) { progress.set_message(archive_title(archive)); };
        result = closing ? close_previous_year(outcome, visit, started) : start_new_year(outcome, visit, started);
        progress.finish(n);
    }
    // The refresh follows success, failure and cancel alike, so the session shows what the
    // database now holds.
    refresh_company();
    // A list of archives takes precedence over the error code. Closing with records left ends here
    // too, because their archives come back in the outcome. A plain cancel shows nothing.
    if (!outcome.failed_archives.empty())
        (void)show_message_box(
            TXFormat(program_text(closing ? "NOCH"_cc : "NOAP"_cc), archive_list(outcome.failed_archives)), 1,
            ButtonSet::Error);
    else if (result.failed() && result != ER_CANCELLED)
        report_error(result, closing ? "CHPR"_cc : "PNES"_cc);
}

// The same window serves both directions, so its title is set from the status mark.
void new_year_layout(const DialogEvent& event) {
    WMSetTitle(event.window, to_utf8(window_title(closes_previous_year())));
}

void new_year_shown(const DialogEvent& event) {
    Item(event.dialog, "PACH"_cc).set(new_year_text(closes_previous_year()));
}

/// The hook belongs to the program's registry, filled before anyone logs in.
const ExchangeUpdate& exchange_update() { return program_registry().part<ExchangeUpdate>(); }

// Gives the position, counted from 1, of the one bit set: 1 gives 1 and 8 gives 4. A mask with no
// bit or with several matches no position and falls back to 1.
int box_index(std::uint32_t mask) {
    for (int index = 0; index < 32; ++index)
        if (mask == (1u << index))
            return index + 1;
    return 1;
}

/// The protocol digit of the exchange settings; what is not 1, 2 or 4 stands for 4.
std::uint32_t protocol_box() {
    // Without a hook for the settings the digit is taken as 4.
    const char digit = exchange_update().protocol_digit ? exchange_update().protocol_digit() : '4';
    return digit == '1' ? 1 : digit == '2' ? 2 : 4;
}

// These starting values are also what the two functions that narrow the boxes read when the window
// is set up.
void exchange_layout(const DialogEvent& event) {
    auto& data = event.dialog.data<ExchangeUpdateData>();
    data.tiag = 1;
    data.prot = protocol_box();
    data.conf = 1;
}

/// The exchange proposes the day from which to update.
void preset_exchange_day(DialogObject& dialog) {
    // If the form is absent or no preset is installed, the day stays as it is.
    auto* form = WMGetFormRecord<ExchangeUpdateDayForm>(dialog, "FM01"_cc);
    if (!form || !exchange_update().preset)
        return;
    // The hook writes into the form's record and not into the field on screen, so the form is told
    // afterwards to update its field.
    exchange_update().preset(form->data);
    WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
}

// This function and exchange_protocol_changed keep the two choices compatible from both sides.
// Kind 4 leaves only the HTTP protocol open, and the other kinds leave all three.
void exchange_kind_changed(DialogObject& dialog) {
    const auto& data = dialog.data<ExchangeUpdateData>();
    Item(dialog, "PROT"_cc).enable_only((data.tiag & http_kind_box) != 0 ? http_protocol_box : all_protocol_boxes);
}

// With protocol 1 or 4 the mask becomes 0xF without 8, which is 7, so kinds 1 to 3 stay open.
// Protocol 2 opens all four.
void exchange_protocol_changed(DialogObject& dialog) {
    const auto& data = dialog.data<ExchangeUpdateData>();
    Item(dialog, "TIAG"_cc).enable_only(data.prot == http_protocol_box ? kind_boxes : kind_boxes & ~http_kind_box);
}

void start_exchange_update(DialogObject& dialog) {
    // A selection above zero, or a missing hook, makes the accept button do nothing.
    if (WMGetSelection(dialog) > 0 || !exchange_update().run)
        return;
    const auto& data = dialog.data<ExchangeUpdateData>();
    // A kind box of 4 becomes kind 3 here, while a protocol box of 4 stays protocol 4.
    const ExchangeUpdateRequest request{
        .kind = box_index(data.tiag), .protocol = static_cast<int>(data.prot), .confirms = data.conf != 0};
    if (const ErrorCode done = exchange_update().run(request); done.failed())
        report_error(done, "OPLK"_cc);
}

ErrorCode exchange_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    switch (event.operation) {
        case WLayout: exchange_layout(event); return ok;
        case WSet:
            // Only the WSet without an item prepares the window. Both narrowing steps run then,
            // because no change event has yet matched the boxes to the starting values.
            if (!event.item) {
                preset_exchange_day(dialog);
                exchange_kind_changed(dialog);
                exchange_protocol_changed(dialog);
            }
            return ok;
        default: break;
    }
    if (event.changed("TIAG"_cc))
        exchange_kind_changed(dialog);
    else if (event.changed("PROT"_cc))
        exchange_protocol_changed(dialog);
    else if (event.pressed("buts"_cc, cancel_button))
        dialog.request_close();
    else if (event.pressed("buts"_cc, accept_button))
        start_exchange_update(dialog);
    return ok;
}

// Both windows arrive at this one procedure, and the dialog's code tells them apart.
ErrorCode new_year_proc(const DialogEvent& event) {
    if (event.dialog.code() == "OPLK"_cc)
        return exchange_proc(event);
    DialogObject& dialog = event.dialog;
    switch (event.operation) {
        case WLayout: new_year_layout(event); return ok;
        case WSet:
            if (!event.item)
                new_year_shown(event);
            return ok;
        default: break;
    }
    if (event.pressed("buts"_cc, cancel_button)) {
        dialog.request_close();
    } else if (event.pressed("buts"_cc, accept_button)) {
        // This test stands before the close request, so a refused accept leaves the window open.
        if (WMGetSelection(dialog) > 0)
            return ok;
        // The close is requested ahead of the run, since afterwards the window's title and dates
        // would describe a change already made.
        dialog.request_close();
        run_new_year();
    }
    return ok;
}

/// Only alone on the database, and with every window closed.
void start_new_year_command(FourCharCode) {
    // This workstation counts as one client, so 2 means that another is connected. The run refuses
    // that case again by itself, as someone may connect later.
    if (QRMClientNum() >= 2) {
        (void)show_message_by_code(msg::other_workstations_connected);
        return;
    }
    // A nonzero answer to the close message abandons the command.
    if (SHMemberSendToChildren(main_member, MemberMessage::Close) != 0)
        return;
    (void)open_layout_window(members::pnes, windows::new_year);
}

} // namespace

void set_exchange_update(ExchangeUpdate update) {
    // The hook is stored before the command is registered, so OPLK finds it in place. A later call
    // replaces the hook and keeps the registration.
    program_registry().to_fill<ExchangeUpdate>("the data exchange's hook") = std::move(update);
    // Also after the commands were cleared, as a test does between its cases.
    if (!is_command_registered("OPLK"_cc))
        register_command("OPLK"_cc,
                         [](FourCharCode) { (void)open_layout_window(members::oplk, windows::exchange_update); });
}

void register_new_year() { register_command("XXES"_cc, start_new_year_command); }

void add_new_year_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(new_year_slot, "new_year_proc", new_year_proc);
}
