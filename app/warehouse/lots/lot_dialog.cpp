// "Inserimento Lotti/Matricole": the lots of one row, a line each, checked as they are typed against the company's lot
// settings and each lot's stock, and handed back to the row on "Accetta".
#include "app/warehouse/lots/lot_dialog.h"

#include "app/archives/amounts.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/sub_dialogs.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_state.h"
#include "database/database.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "records/warehouse/lots.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/lot_dialog.h"
#include "resources/warehouse/lot_messages.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace {

constexpr FourCharCode lot_dialog_code = "LOMA"_cc;
constexpr int cancel_button = 1;
constexpr int accept_button = 2;
// Fields are numbered through the whole form, five to a line: the line of index 2 has the fields
// 10 to 14 counted from 0, which arrive as 11 to 15 in call.n.
constexpr int line_fields = 5;
/// With the barcode reader the caret goes from an identifier to the next line's; else to the line's quantity.
constexpr int next_line_identifier = line_fields;
constexpr int line_quantity = 1;

using Context = std::shared_ptr<LotDialogContext>;

// One channel for the program: open_lot_dialog puts the context in it and window_of takes it out
// for the window being opened.
DialogHandOver<Context>& hand_over() {
    static DialogHandOver<Context> channel;
    return channel;
}

// State of one dialog. The menus stay disabled as long as the optional holds a value, and the
// context is shared with whoever opened the window.
struct LotDialogWindow {
    std::optional<MenusDisabled> menus;
    Context context;
};

// Reached by events of the window and of both forms, so whichever comes first collects the context
// handed over. When nothing was handed, the window keeps the context it has.
LotDialogWindow& window_of(DialogObject& dialog) {
    LotDialogWindow& window = dialog.state<LotDialogWindow>();
    std::optional<Context> handed;
    hand_over().take(handed);
    if (handed && *handed)
        window.context = std::move(*handed);
    // A blank context stands in when none has come, so that callers can use the pointer without
    // testing it.
    if (!window.context)
        window.context = std::make_shared<LotDialogContext>();
    return window;
}

LotDialogContext& context_of(DialogObject& dialog) { return *window_of(dialog).context; }

// ---- The company's settings ----

const SystemStatus& status() { return session().status; }

bool serial_numbers() { return status().lot_mode.get() == LotMode::SerialNumbers; }
bool barcode_reader() { return has(status().scanner.get(), ScannerFlags::Enabled); }
bool is_required(LotRequiredFlags field) { return has(status().lot_required_fields.get(), field); }

/// An unload of a company that keeps lots in unloads and makes that check.
bool unload_checks(const LotDialogContext& context, LotCheckFlags check) {
    // On a load this is false for whichever check is asked, so callers need no test of the
    // direction.
    return !context.is_load && has(status().lot_managed_in.get(), LotMovementFlags::Unload) &&
           has(status().lot_unload_checks.get(), check);
}

Quantity one_unit() {
    // The unit is written with the company's decimals: with 2 of them the loop gives 100 units at
    // scale 2, which is 1.
    const int decimals = std::clamp(company_rules().quantity_decimals, 0, 9);
    std::int64_t units = 1;
    for (int n = 0; n < decimals; ++n)
        units *= 10;
    return Quantity::from_units(units, decimals);
}

// ---- Lines and the working list ----

LotLinesRow line_of(const LotListEntry& entry) {
    LotLinesRow line;
    line.loni = static_cast<std::int32_t>(entry.number);
    line.rmde = entry.identifier;
    line.rmqt = entry.quantity;
    line.lodp = entry.production;
    line.lods = entry.expiry;
    return line;
}

/// The line over the working entry's first five fields; its stored quantity stays, its current one follows.
void update_lot_work_entry(LotDialogContext& context, const LotLinesRow& line, std::size_t index) {
    // The working list is empty before the window is shown and after it closes; an index then
    // changes nothing.
    if (index >= context.working.size())
        return;
    LotListEntry& entry = context.working[index];
    entry.number = static_cast<std::uint32_t>(line.loni.get());
    entry.identifier = line.rmde;
    entry.quantity = entry.current = line.rmqt;
    entry.production = line.lodp;
    entry.expiry = line.lods;
}

// Makes one entry for each line of the dialog, blank past the row's lots, so that a line and its
// entry share the same index. Lots beyond the last line are not copied.
void build_working_list(LotDialogContext& context) {
    context.working.assign(lot_dialog_lines, LotListEntry{});
    const std::size_t shown = std::min(context.lots.size(), context.working.size());
    std::copy_n(context.lots.begin(), shown, context.working.begin());
}

/// The lots of the row past the lines that the dialog shows: they stay the row's.
std::span<const LotListEntry> lots_past_lines(const LotDialogContext& context) {
    // Tested first because a subspan that starts past the end is undefined. The span looks into
    // context.lots and is no longer valid once that list is replaced.
    if (context.lots.size() <= static_cast<std::size_t>(lot_dialog_lines))
        return {};
    return std::span(context.lots).subspan(lot_dialog_lines);
}

void store_lot_dialog_lines(LotDialogContext& context, const LotLinesForm& lines) {
    // Built aside because the lots past the lines are still read from context.lots, which may be
    // replaced only at the end.
    LotList accepted;
    // The form decides which lines are kept, while the entry comes from the working list, which
    // also has the stored quantity that a line lacks. Blank lines close up: with the first and
    // third lines named, they become entries 0 and 1.
    for (std::size_t n = 0; n < lines.rows.size() && n < context.working.size(); ++n)
        if (!lines.rows[n].rmde.is_blank())
            accepted.push_back(context.working[n]);
    for (const LotListEntry& entry : lots_past_lines(context))
        if (!entry.identifier.is_blank())
            accepted.push_back(entry);
    context.lots = std::move(accepted);
}

void show_lot_list_in_lines(const LotDialogContext& context, LotLinesForm& lines) {
    // Lines without a lot are blanked, so nothing of an earlier content remains in them.
    for (std::size_t n = 0; n < lines.rows.size(); ++n)
        lines.rows[n] = n < context.lots.size() ? line_of(context.lots[n]) : LotLinesRow{};
}

void redraw_lot_lines(FormView& view) { (void)view.update_field(0); }

/// Totale: the lines and the lots past them that name a lot, as only those are kept; Da Ass.: what the row's quantity
/// leaves.
void update_lot_dialog_totals(DialogObject& dialog, const LotDialogContext& context, const LotLinesForm& lines) {
    LotDialogHeadForm* head = WMGetFormRecord<LotDialogHeadForm>(dialog, "FM01"_cc);
    if (!head)
        return;
    Quantity total;
    for (const LotLinesRow& line : lines.rows)
        if (!line.rmde.is_blank())
            add_quantity(line.rmqt, total);
    for (const LotListEntry& entry : lots_past_lines(context))
        if (!entry.identifier.is_blank())
            add_quantity(entry.quantity, total);
    // With a row of 10, lines of 4 and 3 and a lot of 2 past them, the total is 9 and 1 is left.
    // The rest may go below zero here; lines_accepted refuses it later.
    Quantity left = context.quantity;
    subtract_quantity(total, left);
    head->qtto = total;
    head->qtda = left;
    if (FormView* view = WMGetFormView(dialog, "FM01"_cc)) {
        (void)view->update_field("QTTO"_cc);
        (void)view->update_field("QTDA"_cc);
    }
}

// Reads the figure last put in the head by update_lot_dialog_totals, so a line changed since then
// is not yet counted. Without a head it gives zero.
Quantity still_to_assign(DialogObject& dialog) {
    const LotDialogHeadForm* head = WMGetFormRecord<LotDialogHeadForm>(dialog, "FM01"_cc);
    return head ? Quantity(head->qtda) : Quantity{};
}

// Keeps a failed read apart from a lot that does not exist: the first is an error, the second an
// empty optional.
ErrorOr<std::optional<DBLORecord>> find_lot(const Text<16>& article, const Text<30>& identifier) {
    DBLORecord lot;
    if (TRY_VALUE(db::find(lot, LotKey::by_article, article, identifier)) == 0)
        return std::optional<DBLORecord>();
    return std::optional<DBLORecord>(lot);
}

// What the pending uses leave of the lot's stock; below zero means that more is claimed than there
// is. Both callers write the line into the working list first, so that its latest quantity is
// there to be counted.
Quantity pending_available(const LotDialogContext& context, const DBLORecord& lot) {
    // The owner is held weakly and may be gone; the movements' archive code is then used.
    const std::shared_ptr<ArchiveDesc> owner = context.owner.lock();
    return subtract_pending_lot_use(lot.article, lot.identifier, lot.stock,
                                    owner ? owner->code : DBMVRecord::archive_code);
}

ErrorCode check_expiry(const LotDialogContext& context, DayNumber expiry) {
    if (!expiry.is_set())
        return msg::lot_expiry_required;
    // A lot that expires on the movement's own day still passes; one that expired the day before
    // does not.
    return expiry < context.date ? ErrorCode(msg::lot_expired) : ok;
}

// ---- The lines' field procedure ----

struct LineCall {
    FieldCall& call;
    DialogObject& dialog;
    LotDialogContext& context;
    LotLinesForm& lines;
    std::size_t index;
    // The same row as lines.rows[index], so a change made here is seen by the totals, which run
    // over all the lines.
    LotLinesRow& line;
};

// Empties the whole line, since a quantity or dates without an identifier belong to no lot. The
// totals are made again after that, and the working entry follows when lot_dialog_lines_proc ends.
ErrorCode blank_identifier(LineCall& at) {
    at.line = LotLinesRow{};
    update_lot_dialog_totals(at.dialog, at.context, at.lines);
    redraw_lot_lines(at.call.view);
    if (barcode_reader())
        FMSetFieldReply(at.call.view, 0);
    return ok;
}

/// A new identifier over a line: the dates and the stored quantity that it held were the other lot's. The lot that the
/// line was read with has its stored quantity again.
void start_line_afresh(LineCall& at) {
    if (at.index >= at.context.working.size())
        return;
    LotListEntry& entry = at.context.working[at.index];
    // The working entry still has the identifier from before this edit, so the same one typed
    // again leaves dates and stored quantity alone.
    if (entry.identifier == at.line.rmde)
        return;
    at.line.lodp = DayNumber{};
    at.line.lods = DayNumber{};
    // context.lots stays as it was read until the dialog is accepted. A line read with lot A and a
    // stored quantity of 5 gets 0 when B is typed, and 5 again when A comes back.
    const bool read_with_it = at.index < at.context.lots.size() && at.context.lots[at.index].identifier == at.line.rmde;
    entry.stored = read_with_it ? at.context.lots[at.index].stored : Quantity{};
}

/// The lot named takes its number and dates, and the line a proposed quantity: what is left to assign, or one more
/// serial number. On an unload that checks the stock, no more than the lot has beyond what the rows under edit claim.
ErrorCode identifier_typed(LineCall& at) {
    if (at.line.rmde.is_blank())
        return blank_identifier(at);
    // Comes before the lookup so that the dates of the former lot are gone when the new identifier
    // has no record to replace them.
    start_line_afresh(at);
    const std::optional<DBLORecord> lot = TRY_VALUE(find_lot(at.context.article, at.line.rmde));
    if (unload_checks(at.context, LotCheckFlags::Exists)) {
        if (!lot)
            return msg::code_not_found;
        if (unload_checks(at.context, LotCheckFlags::ExpiryDate))
            TRY(check_expiry(at.context, lot->expiry));
    }
    if (lot) {
        at.line.loni = lot->head.number;
        at.line.lodp = lot->production;
        at.line.lods = lot->expiry;
    } else {
        // Number 0 marks an identifier without a record; its dates remain open to typing, as the
        // entered event locks them only for another number.
        at.line.loni = 0;
    }
    if (serial_numbers()) {
        // The amount is added to what the line has. For lots with a row of 10, 4 on other lines
        // and 3 here, 3 are left and the line becomes 6; when nothing is left it stays as it is.
        add_quantity(one_unit(), at.line.rmqt);
    } else if (const Quantity left = still_to_assign(at.dialog); left.is_positive()) {
        add_quantity(left, at.line.rmqt);
    }
    if (lot && unload_checks(at.context, LotCheckFlags::Stock)) {
        // What the line held when it was read is out of the lot's stock already, and may be taken again.
        Quantity limit = lot->stock;
        add_quantity(at.context.working[at.index].stored, limit);
        // With 3 in stock and 2 stored by this line the limit is 5, so a proposal of 8 is cut to
        // 5. A limit below zero proposes nothing.
        if (DNCompare(limit, at.line.rmqt) < 0)
            at.line.rmqt = limit.is_negative() ? Quantity{} : limit;
        // The cut quantity has to be in the working list before the pending uses are asked for.
        update_lot_work_entry(at.context, at.line, at.index);
        const Quantity available = pending_available(at.context, *lot);
        // The excess is negative, so adding it lowers the proposal: 5 with -2 available becomes 3.
        if (available.is_negative())
            add_quantity(available, at.line.rmqt);
    }
    // Only now is the line's quantity final, so the totals come after the cuts.
    update_lot_dialog_totals(at.dialog, at.context, at.lines);
    redraw_lot_lines(at.call.view);
    FMSetFieldReply(at.call.view, barcode_reader() ? next_line_identifier : line_quantity);
    return ok;
}

ErrorCode quantity_typed(LineCall& at) {
    // A quantity typed by hand is refused when the lot is short, not cut as a proposed one is. An
    // identifier without a record has no stock to compare and passes.
    if (unload_checks(at.context, LotCheckFlags::Stock) && !at.line.rmde.is_blank()) {
        const std::optional<DBLORecord> lot = TRY_VALUE(find_lot(at.context.article, at.line.rmde));
        if (lot) {
            update_lot_work_entry(at.context, at.line, at.index);
            if (pending_available(at.context, *lot).is_negative())
                return msg::lot_stock_short;
        }
    }
    update_lot_dialog_totals(at.dialog, at.context, at.lines);
    redraw_lot_lines(at.call.view);
    return ok;
}

ErrorCode line_field_changed(LineCall& at) {
    switch (at.call.code) {
        case "LODS"_cc:
            if (unload_checks(at.context, LotCheckFlags::ExpiryDate))
                return check_expiry(at.context, at.line.lods);
            return ok;
        case "RMDE"_cc: return identifier_typed(at);
        case "RMQT"_cc: return quantity_typed(at);
        default: return ok;
    }
}

/// The field (from 0) of a line's column, for the caret to go back to.
int field_of(std::size_t line, int column) { return static_cast<int>(line) * line_fields + column - 1; }

/// Before "Accetta": the expiry of an unload's lots, the fields that a load's lots must have, and no more assigned
/// than the row's quantity.
ErrorCode lines_accepted(FieldCall& call, DialogObject& dialog, const LotDialogContext& context,
                         const LotLinesForm& lines) {
    ErrorCode result = ok;
    if (unload_checks(context, LotCheckFlags::ExpiryDate))
        for (std::size_t n = 0; n < lines.rows.size(); ++n)
            if (!lines.rows[n].rmde.is_blank())
                if (const ErrorCode expiry = check_expiry(context, lines.rows[n].lods); expiry.failed()) {
                    // The loop goes on after a failure, so with several failing lines the error
                    // and the caret are those of the last.
                    result = expiry;
                    call.reenter = field_of(n, lot_lines_fields::lods);
                }
    if (context.is_load) {
        const auto named =
            std::ranges::find_if(lines.rows, [](const LotLinesRow& line) { return !line.rmde.is_blank(); });
        // One named lot is enough, whether on a line or among those past the lines.
        if (is_required(LotRequiredFlags::Identifier) && named == lines.rows.end() &&
            lots_past_lines(context).empty()) {
            call.reenter = field_of(0, lot_lines_fields::rmde);
            return msg::lot_identifier_missing;
        }
        for (std::size_t n = 0; n < lines.rows.size(); ++n) {
            const LotLinesRow& line = lines.rows[n];
            // Blank lines are not kept, so the required dates are asked only of lines that name a
            // lot.
            if (line.rmde.is_blank())
                continue;
            if (is_required(LotRequiredFlags::ExpiryDate) && !line.lods.is_set()) {
                call.reenter = field_of(n, lot_lines_fields::lods);
                return msg::lot_expiry_missing;
            }
            if (is_required(LotRequiredFlags::ProductionDate) && !line.lodp.is_set()) {
                call.reenter = field_of(n, lot_lines_fields::lodp);
                return msg::lot_production_missing;
            }
        }
    }
    // Assigning too much takes the place of an expiry error found above. A row of 10 with 12
    // assigned leaves -2 and is refused; assigning too little is let through here and only makes
    // accept beep.
    if (still_to_assign(dialog).is_negative())
        result = msg::lots_over_quantity;
    return result;
}

ErrorCode lot_dialog_lines_proc(FieldCall& call) {
    DialogObject* dialog = call.view.dialog();
    LotLinesForm* lines = call.form<LotLinesForm>();
    if (!dialog || !lines)
        return ok;
    LotDialogContext& context = context_of(*dialog);
    // call.n is either one of the events named here or, from 1 up, the number of the field that
    // changed.
    switch (call.n) {
        case field_event::entered: {
            // The dates of a stored lot are the lots' archive's.
            const int field = call.view.current_field() - 1;
            const std::size_t line = field < 0 ? 0 : static_cast<std::size_t>(field / line_fields);
            const int column = field < 0 ? 0 : field % line_fields + 1;
            const bool stored_dates = (column == lot_lines_fields::lodp || column == lot_lines_fields::lods) &&
                                      line < lines->rows.size() && lines->rows[line].loni.get() != 0;
            (void)FMSetReadOnly(call.view, static_cast<std::int16_t>(stored_dates ? msg::lot_dates_stored.value() : 0));
            return ok;
        }
        case field_event::leaving:
        case field_event::selection: return lines_accepted(call, *dialog, context, *lines);
        case field_event::reformatted: return ok;
        default: break;
    }
    if (call.n < 1)
        return ok;
    // Field 13 gives (13 - 1) / 5 = 2, the third line.
    const std::size_t index = static_cast<std::size_t>((call.n - 1) / line_fields);
    if (index >= lines->rows.size())
        return ok;
    LineCall at{call, *dialog, context, *lines, index, lines->rows[index]};
    const ErrorCode result = line_field_changed(at);
    // Follows the line whatever the result, so a refused value is in the working list too. It must
    // come after the field's own handling, where start_line_afresh compares the new identifier
    // with the one still in the entry.
    update_lot_work_entry(context, at.line, index);
    return result;
}

// ---- The head ----

ErrorCode lot_dialog_head_proc(FieldCall& call) {
    if (call.n != field_event::reformatted || !call.view.dialog())
        return ok;
    LotDialogHeadForm* head = call.form<LotDialogHeadForm>();
    if (!head)
        return ok;
    const LotDialogContext& context = context_of(*call.view.dialog());
    // When article, quantity and date are already shown, nothing is redrawn, so a reformatting
    // does not ask for another one.
    if (head->mgcd == context.article && head->qtmv == context.quantity && head->dtmv == context.date)
        return ok;
    head->mgcd = context.article;
    head->mgde = context.description;
    head->qtmv = context.quantity;
    head->dtmv = context.date;
    (void)call.view.update_field(0);
    return ok;
}

// ---- The window ----

void show_dialog(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    LotDialogWindow& window = window_of(dialog);
    LotDialogContext& context = *window.context;
    // Disables the menus until WClose resets the optional.
    window.menus.emplace();
    set_form_colors(event.window, dialog, "FM01"_cc);
    set_form_colors(event.window, dialog, "FM02"_cc);
    // The working list is filled before the context is marked open, so an open context has its
    // lines.
    build_working_list(context);
    context.open = true;
    WMItemOp(dialog, "FM01"_cc, WPreset);
    WMItemOp(dialog, "FM02"_cc, WPreset);
    if (LotLinesForm* lines = WMGetFormRecord<LotLinesForm>(dialog, "FM02"_cc)) {
        show_lot_list_in_lines(context, *lines);
        if (FormView* view = WMGetFormView(dialog, "FM02"_cc))
            redraw_lot_lines(*view);
        // Needs the lines already in the form, because it adds up the form's rows and not the
        // working list.
        update_lot_dialog_totals(dialog, context, *lines);
    }
    // Tells how many lots the row has when they do not all fit the lines; otherwise the item is
    // emptied.
    Item(dialog, "MORE"_cc)
        .set(context.lots.size() > static_cast<std::size_t>(lot_dialog_lines)
                 ? TXFormat(program_text("LOMR"_cc), static_cast<int>(context.lots.size()))
                 : std::string());
    Item(dialog, "FM02"_cc).accept();
}

/// An unload that checks the stock: the lines of each lot together, with what the row held of it when it was read
/// given back to the lot's stock. The first lot that is short is named.
bool lines_fit_stock(DialogObject& dialog, const LotDialogContext& context, const LotLinesForm& lines) {
    if (!unload_checks(context, LotCheckFlags::Stock))
        return true;
    std::set<std::string> checked;
    for (const LotLinesRow& line : lines.rows) {
        // A lot named on several lines is compared once, with the sum of them. With 5 in stock, 2
        // stored and two lines of 4, 7 are available and 8 needed: short, although either line
        // alone would fit.
        if (line.rmde.is_blank() || !checked.insert(std::string(line.rmde.view())).second)
            continue;
        const ErrorOr<std::optional<DBLORecord>> found = find_lot(context.article, line.rmde);
        if (found.failed()) {
            report_error(found.error());
            // A failed read counts as not fitting, so the dialog stays open and nothing is handed
            // back.
            return false;
        }
        // An identifier without a record has no stock to be compared with.
        if (!found.value())
            continue;
        Quantity needed;
        Quantity available = found.value()->stock;
        for (const LotLinesRow& other : lines.rows)
            if (other.rmde == line.rmde)
                add_quantity(other.rmqt, needed);
        // Runs over the whole list as it was read, lots past the lines included; what those still
        // take is added to the need just below, so both sides cover the same lots.
        for (const LotListEntry& entry : context.lots)
            if (entry.identifier == line.rmde)
                add_quantity(entry.stored, available);
        for (const LotListEntry& entry : lots_past_lines(context))
            if (entry.identifier == line.rmde)
                add_quantity(entry.quantity, needed);
        if (DNCompare(available, needed) < 0) {
            (void)show_message_box(TXFormat(program_text("GCLT"_cc), std::string(line.rmde.trimmed())), 1,
                                   ButtonSet::Error);
            Item(dialog, "FM02"_cc).accept();
            return false;
        }
    }
    return true;
}

void accept(DialogObject& dialog, LotDialogWindow& window) {
    if (WMGetSelection(dialog) > 0)
        return;
    LotDialogContext& context = *window.context;
    const LotLinesForm* lines = WMGetFormRecord<LotLinesForm>(dialog, "FM02"_cc);
    if (!lines || !lines_fit_stock(dialog, context, *lines))
        return;
    // Tells the owner what the row still lacks. A rest does not stop the acceptance, it only
    // sounds three beeps.
    context.unassigned = still_to_assign(dialog);
    if (!context.unassigned.is_zero())
        for (int beep = 0; beep < 3; ++beep)
            SHBeep();
    // The list is stored before the owner is told, so that the owner finds the accepted lots in
    // the context; the close is asked for last.
    store_lot_dialog_lines(context, *lines);
    tell_sub_dialog_owner(context.owner, true, lot_dialog_code);
    dialog.request_close();
}

} // namespace

ErrorCode lot_dialog_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    LotDialogWindow& window = window_of(dialog);
    switch (event.operation) {
        case WLayout:
            WMSetFormFieldProc(dialog, "FM01"_cc, lot_dialog_head_proc);
            WMSetFormFieldProc(dialog, "FM02"_cc, lot_dialog_lines_proc);
            break;
        case WSet:
            // Only the setting of the window itself fills the dialog; one that concerns a single
            // item is passed over.
            if (!event.item)
                show_dialog(event);
            break;
        case WRowHit: follow_row_scroll_bar(event, "FM02"_cc, "VSFM"_cc); break;
        case WClose:
            // Gives the menus back and empties the working list. The lots stay in the context,
            // which its other holders may still read.
            window.menus.reset();
            window.context->working.clear();
            window.context->open = false;
            break;
        default: break;
    }
    if (event.pressed("buts"_cc, cancel_button)) {
        // Nothing has to be undone on cancel: the edits went to the form and the working list, and
        // context.lots is replaced only by accept.
        tell_sub_dialog_owner(window.context->owner, false, lot_dialog_code);
        dialog.request_close();
    }
    if (event.pressed("buts"_cc, accept_button))
        accept(dialog, window);
    return ok;
}

void open_lot_dialog(std::shared_ptr<LotDialogContext> context) {
    if (!context)
        return;
    (void)hand_over().hand(std::move(context), [] { return open_layout_window(members::loma, windows::lot_dialog); });
}

void add_lot_dialog_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(members::loma, "lot_dialog_proc", lot_dialog_proc);
}

// ---- What the movement window asks ----

namespace {

constexpr std::uint32_t lots_button = 1;

// The date in the window's field goes first, as it may differ from the record's. The record is the
// second choice, and with neither an unset date is returned.
DayNumber shown_movement_date(const MovementWindowState& state) {
    DayNumber date;
    if (state.dialog)
        if (FormView* head = WMGetFormView(*state.dialog, "FM01"_cc);
            head && head->get_field("MVDT"_cc, writable_bytes_of(date)).succeeded())
            return date;
    if (const DBMVRecord* movement = state.archive ? state.archive->record_as<DBMVRecord>() : nullptr)
        return movement->date;
    return date;
}

} // namespace

// False for a movement that is neither a load nor an unload, whatever the company's settings.
bool lots_managed_for(MovementType type) {
    const LotMovementFlags managed = status().lot_managed_in.get();
    return (type == MovementType::Load && has(managed, LotMovementFlags::Load)) ||
           (type == MovementType::Unload && has(managed, LotMovementFlags::Unload));
}

void update_lot_button(MovementWindowState& state, DayNumber start) {
    if (!state.archive || !state.dialog)
        return;
    ArchiveDesc& archive = *state.archive;
    const EditState edit = archive.window.edit_state;
    // Starts from the movement's other buttons because enable_only takes the complete set: a mask
    // with the lots' bit alone would dim them.
    std::uint32_t mask = movement_buttons(state);
    const int row = archive.window.current_page * movement_page_rows + state.current_row;
    const MovementType type = state.type();
    // The range is tested before row_entry is called with the row. An unset start date, or a
    // movement dated before it, leaves the button dimmed.
    if (state.current_row >= 0 && row < row_entry_count(archive) &&
        row_entry(archive, row).lot_flag.get() == article_uses_lots && start.is_set() &&
        shown_movement_date(state) >= start && (type == MovementType::Load || type == MovementType::Unload) &&
        (edit == EditState::New || edit == EditState::Editing))
        mask |= lots_button;
    Item(*state.dialog, "xbut"_cc).enable_only(mask);
}

void update_lot_column(MovementWindowState& state) {
    // The column is hatched when the company keeps no lots for this type of movement, and cleared
    // when it does.
    if (state.dialog)
        set_field_options(*state.dialog, "FM02"_cc, "RMSL"_cc, SlotFlags::Hatched, !lots_managed_for(state.type()));
}

ErrorCode check_movement_lots_complete(MovementWindowState& state) {
    if (!state.archive)
        return ok;
    // Goes through all the rows of the movement, not just the page shown, and stops at the first
    // that does not match.
    for (int row = 0; row < row_entry_count(*state.archive); ++row) {
        const MovementRowsRow& shown = row_entry(*state.archive, row).shown;
        // Rows with a blank rmca are passed over; on the others a space as the first character of
        // rmsl means that the lots do not match.
        if (!shown.rmca.is_blank() && shown.rmsl.view().front() == ' ')
            return msg::lots_not_matching;
    }
    return ok;
}
