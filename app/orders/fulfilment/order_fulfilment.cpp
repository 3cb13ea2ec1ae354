/*
 * Opens a new document or movement for the order shown, may fill it at once, and opens beside it a
 * window listing the customer's other open rows. start_fulfilment gathers target and list in a
 * FulfilmentOpener, which passes through a static channel to the window's state at its first
 * event. From then on the window procedure lays out the list and pulls chosen lines into the
 * target, while an idle task ties the window's visibility and life to the target's. The list is
 * one shared object: pulls work on the same entries that the rows are drawn from.
 */
#include "app/orders/fulfilment/order_fulfilment.h"

#include "app/archives/archive_windows.h"
#include "app/archives/form_values.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/orders/fulfilment/fulfilment_list.h"
#include "app/orders/order_numbers.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_hooks.h"
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/movements/order_fill.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/pens.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/windows/windows.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"
#include "resources/orders/fulfilment.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/// The type of movement that a customer's order is fulfilled into: an unload.
constexpr int unload_type = 2;
/// The field of the document's head that the caret goes to in a new document.
constexpr int document_first_field = 4;

using List = std::vector<FulfilmentEntry>;

// Each target has its own member. start_fulfilment tests both before opening, and the idle task
// needs the right one to close the window.
int member_of(FulfilmentTarget target) {
    return target == FulfilmentTarget::Document ? members::fulfilment_of_document : members::fulfilment_of_movement;
}

/// What the launch hands to the window: where the rows go, and the list.
struct FulfilmentOpener {
    FulfilmentTarget target = FulfilmentTarget::Document;
    // Weak, so that an open list does not keep the target's descriptor alive; live_target locks it
    // at each pull.
    std::weak_ptr<ArchiveDesc> archive;
    WindowId target_window = WindowId::None;
    std::shared_ptr<List> list;
};

// A single channel serves both targets. It is filled as the window is opened and emptied by
// window_of.
DialogHandOver<FulfilmentOpener>& hand_over() {
    static DialogHandOver<FulfilmentOpener> channel;
    return channel;
}

struct FulfilmentWindow {
    std::optional<FulfilmentOpener> opener;
};

// Every event of the window passes here first, so the earliest one collects the opener. Without a
// hand-over an empty opener is put in place: the rest may then dereference it untested, and a null
// list shows no rows and pulls nothing.
FulfilmentWindow& window_of(DialogObject& dialog) {
    FulfilmentWindow& window = dialog.state<FulfilmentWindow>();
    hand_over().take(window.opener);
    if (!window.opener)
        window.opener.emplace();
    return window;
}

// ---- The list's rows ----

/// The list's columns: title and width in characters; the quantities right-aligned.
struct ColumnDef {
    std::string_view title;
    int width;
};
// The order is a rule for line_text, which takes columns 0 to 2 for the texts and 3 to 6 for the
// quantities. A column added or moved here must be moved there too.
constexpr std::array<ColumnDef, 7> column_defs{{{"Codice", 16},
                                                {"Descrizione", 30},
                                                {"UM", 4},
                                                {"Ordinata", 10},
                                                {"Evasa", 10},
                                                {"Da Evad.", 10},
                                                {"Dispon.", 10}}};

// Built at the first call and shared by the header, the column lines and the content width, so the
// three agree. The widths are the same ones that line_text pads to.
const std::vector<ListColumn>& list_columns() {
    static const std::vector<ListColumn> columns = [] {
        std::vector<ListColumn> made;
        for (const ColumnDef& def : column_defs) {
            ListColumn column;
            column.set_title(def.title);
            column.format = static_cast<std::uint32_t>(def.width);
            made.push_back(column);
        }
        return made;
    }();
    return columns;
}

// Cuts a long text and pads a short one, so the next column starts at the same character in each
// row: at width 4, "ABCDE" becomes "ABCD" and "PZ" gets two blanks.
std::string text_column(std::string_view text, int width) {
    std::string column(text.substr(0, std::min(static_cast<std::size_t>(width), text.size())));
    column.resize(static_cast<std::size_t>(width), ' ');
    return column;
}

/// A quantity at the company's decimals, right-aligned in its column.
std::string quantity_column(const CompanyRules& rules, Quantity quantity, int width) {
    (void)DNRound(rules.quantity_decimals, Rounding::HalfUp, quantity);
    const std::string text = TXFormat("%F", quantity);
    const auto size = static_cast<int>(text.size());
    // A text of 5 characters in a column of 10 gets 5 blanks before it. One wider than the column
    // is written whole and pushes the following columns right, rather than losing digits.
    return size < width ? std::string(static_cast<std::size_t>(width - size), ' ') + text : text;
}

/// A blank, then each column at its width, two blanks apart, as the list's header spaces them.
std::string line_text(const CompanyRules& rules, const FulfilmentEntry& line) {
    // An order's line writes its number and date under the description, clear of the columns' lines.
    if (line.head_line)
        return " " + text_column(line.code.view(), column_defs[0].width) + "  " +
               std::string(line.description.trimmed());
    // With the leading blank at character 0, the code starts at 1, the description at 19 (1 + 16 +
    // 2), the unit at 51 and the first quantity at 57.
    std::string text = " " + text_column(line.code.view(), column_defs[0].width) + "  " +
                       text_column(line.description.view(), column_defs[1].width) + "  " +
                       text_column(line.unit.view(), column_defs[2].width);
    // A text line ends after its unit: quantities would show as figures that it does not have.
    if (line.is_text())
        return text;
    // Same order as the last four column titles; the index i is matched with column 3 + i.
    const std::array quantities{&line.ordered, &line.delivered, &line.to_deliver, &line.available};
    for (std::size_t i = 0; i < quantities.size(); ++i)
        text += "  " + quantity_column(rules, *quantities[i], column_defs[3 + i].width);
    return text;
}

/// An order's line opens its group of rows: a rule along its top, its text in bold.
void draw_head_line(ListCall& call, const std::string& text) {
    {
        // The pen is scoped to this block, so that it is given up before the row's text is drawn.
        const PenScope pen(GXGetColor(ColorNumber::Black));
        GXMoveTo({call.rect.left, call.rect.top});
        GXLineTo({call.rect.right, call.rect.top});
    }
    draw_list_row(call, text, RowLook{});
}

// The procedure holds the list weakly and locks it for each row drawn. Once the window's list is
// gone, rows are drawn blank instead of reading freed entries.
ListRowProc fulfilment_rows(std::weak_ptr<const List> shown) {
    return [shown = std::move(shown)](ListCall& call) {
        const std::vector<ListColumn>& columns = list_columns();
        switch (call.selector) {
            case ListSelector::Header: draw_list_header(call, columns, 0); return ListAnswer::Done;
            case ListSelector::EndRows: draw_list_column_lines(call, columns); return ListAnswer::Done;
            case ListSelector::LeftEdge: draw_list_left_edge(call); return ListAnswer::Done;
            case ListSelector::Highlight:
            case ListSelector::Unhighlight: invert_list_row(call); return ListAnswer::Done;
            case ListSelector::Row: break;
            default: return ListAnswer::Done;
        }
        const std::shared_ptr<const List> list = shown.lock();
        std::string text;
        // List rows count from 1 and entries from 0: row 1 shows entry 0. A row outside the list
        // falls through and is drawn with an empty text.
        if (list && call.row >= 1 && call.row <= static_cast<int>(list->size())) {
            const FulfilmentEntry& line = (*list)[static_cast<std::size_t>(call.row - 1)];
            text = line_text(company_rules(), line);
            if (line.head_line) {
                draw_head_line(call, text);
                call.text = text;
                return ListAnswer::Done;
            }
        }
        draw_list_row(call, text, RowLook{});
        call.text = text;
        return ListAnswer::Done;
    };
}

// ---- Beside its target ----

/// At every idle step: the window is on show only while its target or itself is the active window, and it closes
/// once its target has closed.
void follow_target(WindowId picker, WindowId target, int member) {
    if (!WMWindowExists(picker))
        return;
    // The picker's own existence is tested before this, as there is nothing to close or show
    // without it. After closing it the step must end, since the lines below still use its id.
    if (!WMWindowExists(target)) {
        close_member_window(member);
        return;
    }
    const WindowId active = WMGetActiveWindow();
    // Activating a third window hides the picker, and going back to the target shows it again. The
    // picker counts as well, or it would vanish as soon as the user clicked in it.
    const bool shown = active == target || active == picker;
    // Called on a change only, not at each idle step.
    if (WMIsWindowVisible(picker) != shown)
        WMShowWindow(picker, shown);
}

// The task runs long after this call has returned, so it captures copies of the two window ids and
// the member, not the opener.
void watch_target(const FulfilmentOpener& opener, WindowId picker) {
    SHIdleTaskAdd(
        picker, "EVAO"_cc,
        [picker, target = opener.target_window, member = member_of(opener.target)](IdleTask&) {
            follow_target(picker, target, member);
        },
        0);
}

// ---- The pull ----

/// The descriptor of the target while its record window is the one that the window was opened beside.
ArchiveDesc* live_target(const FulfilmentOpener& opener) {
    // A live descriptor is not enough: the archive may since have opened another record window,
    // and the rows would go into a record that the list was not opened for. The pointer returned
    // does not own the descriptor, so use it at once.
    const std::shared_ptr<ArchiveDesc> archive = opener.archive.lock();
    if (!archive || open_record_window(*archive).window != opener.target_window)
        return nullptr;
    return archive.get();
}

// Success, a field's refusal and engine failures bring up no message here; any other code is shown
// by its number.
void show_pull_failure(ErrorCode result) {
    if (result.succeeded() || result == field_answer::refused || is_engine_failure(result))
        return;
    (void)show_message_by_code(result);
}

// Brings the selected line into the target. Selection, open quantity and target are checked in
// that order, so a line with nothing to bring only beeps, while a vanished target closes the
// window.
void pull(DialogObject& dialog, FulfilmentWindow& window) {
    const FulfilmentOpener& opener = *window.opener;
    const int row = dialog.data<FulfilmentData>().list.selected_row.get();
    if (!opener.list || row < 1 || row > static_cast<int>(opener.list->size()))
        return;
    const auto chosen = static_cast<std::size_t>(row - 1);
    const FulfilmentEntry& line = (*opener.list)[chosen];
    // A line with nothing left, or an order's line whose rows are all taken, brings nothing.
    const bool open = line.head_line
                          ? std::ranges::any_of(*opener.list,
                                                [&](const FulfilmentEntry& other) {
                                                    // An order's line stands for its group: with rows
                                                    // that have 0 and 5 left it is open, with 0 and 0 it
                                                    // is not.
                                                    return other.order == line.order && other.to_deliver.is_positive();
                                                })
                          : line.to_deliver.is_positive();
    if (!open) {
        SHBeep();
        return;
    }
    ArchiveDesc* archive = live_target(opener);
    if (!archive) {
        dialog.request_close();
        return;
    }
    // A second owner for the length of the call: the list outlives the filling even if the window
    // and its opener go away meanwhile.
    const std::shared_ptr<List> list = opener.list;
    // The whole list goes in with the chosen index, and not as const, so the filling can reach the
    // other rows of an order and change what is left on them. The redraw below then shows the
    // entries as they stand, whatever the result.
    show_pull_failure(opener.target == FulfilmentTarget::Document
                          ? bring_order_from_fulfilment(document_state(*archive), *list, chosen)
                          : fill_movement_from_fulfilment(movement_state(*archive), *list, chosen));
    Item(dialog, "LIST"_cc).redraw();
}

void lay_out(DialogObject& dialog, FulfilmentWindow& window) {
    auto& data = dialog.data<FulfilmentData>();
    const std::size_t count = window.opener->list ? window.opener->list->size() : 0;
    data.list.row_count = static_cast<std::int32_t>(count);
    // The first row starts selected; 0 means no selection, which pull ignores.
    data.list.selected_row = count == 0 ? 0 : 1;
    WMSetListRowProc(dialog, "LIST"_cc, fulfilment_rows(window.opener->list));
}

void window_shown(const DialogEvent& event, FulfilmentWindow& window) {
    // The rows scroll sideways as far as the columns go.
    WMItemOp(event.dialog, "LIST"_cc, WListSetContentWidth, {}, get_list_columns_width(list_columns()));
    watch_target(*window.opener, event.window);
    // The next order brought into the document names itself again with its reference rows.
    if (window.opener->target == FulfilmentTarget::Document)
        if (ArchiveDesc* archive = live_target(*window.opener))
            document_state(*archive).last_referenced_order = 0;
}

ErrorCode fulfilment_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    FulfilmentWindow& window = window_of(dialog);
    switch (event.operation) {
        case WLayout: lay_out(dialog, window); break;
        case WSet:
            // A WSet for a single item is passed over: the idle watch and the content width are
            // set up for the window as a whole.
            if (!event.item)
                window_shown(event, window);
            break;
        default: break;
    }
    if (event.changed("LIST"_cc) && event.a)
        pull(dialog, window);
    // Answers ok after a failed pull as well, because show_pull_failure has already dealt with its
    // result.
    return ok;
}

// ---- "Evasione" ----

/// A new document or movement in its record window, the caret in a new document's head; the descriptor, or null when
/// its window does not open.
ArchiveDesc* open_new_target(FulfilmentTarget target) {
    // Opens the list window first, then the record window, and gives up with null at the first one
    // missing. The commands that follow act on the record window, so they come after the test of
    // its dialog.
    ArchiveDesc* archive =
        find_archive_desc(target == FulfilmentTarget::Document ? DBDFRecord::archive_code : DBMVRecord::archive_code);
    if (!archive || open_archive_list_window(archive->list_window, list_layout_of(archive->record_layout_id),
                                             archive->record_window) == 0)
        return nullptr;
    (void)open_archive_window(*archive);
    const OpenRecordWindow open = open_record_window(*archive);
    if (!open.dialog)
        return nullptr;
    // New comes before the type is chosen, so that the unload type applies to the new movement and
    // not to a record shown earlier.
    send_record_command(*archive, RecordCommand::New);
    if (target == FulfilmentTarget::Movement)
        choose_record_type(*archive, unload_type);
    archive->flags = archive->flags | ArchiveFlags::ChangedBySubDialog;
    // The message counts fields from 0, so field 4 is sent as 3.
    if (target == FulfilmentTarget::Document)
        WMItemOp(*open.dialog, "FM01"_cc, WMFORM_MSG_GOTO_FIELD, 0, document_first_field - 1);
    return archive;
}

/// The order shown, already in the target when the company fills it at once: its number in the target's head, and
/// its rows. Its internal number, to leave it out of the list; 0 when the company does not.
std::int32_t fill_target_from_order(FulfilmentTarget target, ArchiveDesc& archive, const DBORRecord& order,
                                    std::int32_t number) {
    // The 0 returned here skips no order, so the order shown appears in the list with the others.
    if (session().status.proposes_all_order_rows.get() == 0)
        return 0;
    if (target == FulfilmentTarget::Document) {
        DocumentWindowState& state = document_state(archive);
        // Without a head form the number is not shown, but the rows are still brought.
        if (FormView* head = document_head_form(state))
            show(*head, "BOND"_cc, Int32(number));
        show_pull_failure(bring_order_by_number(state, number));
    } else {
        if (FormView* head = record_form(archive))
            show(*head, "MVNO"_cc, Int32(number));
        show_pull_failure(fill_movement_from_order(movement_state(archive), number));
    }
    // Two numbers are in play: the parameter is the one shown in the target's head and used to
    // bring the rows, while the list is filtered by this internal one.
    return order.head.number.get();
}

void start_fulfilment(ArchiveDesc& orders) {
    CustomerOrderWindowState& state = customer_order_state(orders);
    (void)QRMUpdate_Local_Systatus(session().status);
    // A copy, taken before other windows open, so the later steps all work on the order as it was
    // shown at the start.
    const DBORRecord order = shown_order_head(state);
    // One such window at a time, whichever its target. The test comes before a new document or
    // movement is opened, so a refusal leaves nothing behind.
    if (SHMemberTestFlags(members::fulfilment_of_document, MemberFlags::Open) ||
        SHMemberTestFlags(members::fulfilment_of_movement, MemberFlags::Open)) {
        (void)show_message_box(program_text("AOIE"_cc), 1, ButtonSet::Continue);
        return;
    }
    const FulfilmentTarget target =
        fulfils_into_document(order) ? FulfilmentTarget::Document : FulfilmentTarget::Movement;
    ArchiveDesc* archive = open_new_target(target);
    if (!archive)
        return;
    // Has to run before the list is built, which needs the number to skip. From here on the target
    // stays open even if the list fails or is empty; only the window beside it is left out.
    const std::int32_t skipped = fill_target_from_order(target, *archive, order, customer_order_number(order));
    ErrorOr<List> built = build_fulfilment_list(order.customer, skipped);
    if (built.failed()) {
        report_error(built.error(), DBORRecord::archive_code);
        return;
    }
    if (built.value().empty())
        return;
    // The target's window is read from the same descriptor that live_target will ask later, so the
    // two ids match until another record window takes its place.
    FulfilmentOpener opener{.target = target,
                            .archive = keep_archive_desc(archive),
                            .target_window = open_record_window(*archive).window,
                            .list = std::make_shared<List>(std::move(built.value()))};
    (void)hand_over().hand(std::move(opener),
                           [&] { return open_layout_window(member_of(target), windows::fulfilment); });
}

} // namespace

// Puts start_fulfilment in the order window's table of parts, through which that window reaches
// it. The close hook covers the window beside a movement only.
void register_order_fulfilment() {
    customer_order_parts_to_fill().fulfilment = start_fulfilment;
    set_order_fulfilment_close([] { close_member_window(members::fulfilment_of_movement); });
}

void add_order_fulfilment_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(members::fulfilment_of_document, "fulfilment_window_proc", fulfilment_window_proc);
}
