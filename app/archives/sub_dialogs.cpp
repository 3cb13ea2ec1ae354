/*
 * Runs five small dialogs that a record window opens: description rows, description text, kit
 * quantity, base times height, and invoice from a receipt. open_sub_dialog passes the archive and
 * a shared SubDialogState through a static channel, and the dialog's window procedure picks them
 * up when it first asks for its window state. The procedures fill their forms from the shared
 * values when the dialog opens and write the result back on accept; common_events handles the
 * menus and the buttons for all of them. tell_sub_dialog_owner reports the outcome to the
 * archive's handler. The dialog holds the archive weakly, so any use of it must first check that
 * it still exists.
 */
#include "app/archives/sub_dialogs.h"

#include "app/archives/amounts.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/record_window_access.h"
#include "app/archives/till_receipts.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/graphics/port.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/archives/notes.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

/// Rows of a supplier order print only on orders and lists.
constexpr std::uint32_t supplier_order_flags = 9;
// The four low bits, one for each column button; supplier_order_flags keeps bits 1 and 8 of them.
constexpr std::uint32_t all_print_flags = 15;
/// The field option that protects a field, with the high bit that sets it.

/// The column buttons, each with the print flag that it turns over.
constexpr std::array<std::pair<FourCharCode, PrintOn>, 4> column_buttons = {{{"PROR"_cc, PrintOn::Orders},
                                                                             {"PRDT"_cc, PrintOn::DeliveryNotes},
                                                                             {"PRFT"_cc, PrintOn::Invoices},
                                                                             {"PRLI"_cc, PrintOn::Lists}}};

/// The archive that opened the dialog and the values that its window keeps for the dialog.
struct SubDialogOpener {
    // Weak, so an open dialog does not keep a closed archive alive.
    std::weak_ptr<ArchiveDesc> archive;
    // Made by default, so values_of has an object to answer even when no opener was handed over.
    std::shared_ptr<SubDialogState> values = std::make_shared<SubDialogState>();
};

DialogHandOver<SubDialogOpener>& hand_over() {
    static DialogHandOver<SubDialogOpener> channel;
    return channel;
}

/// The receipts of the day that the receipts dialog shows.
struct ReceiptList {
    std::vector<ReceiptOfDay> receipts;
};

struct SubDialogWindow {
    // Filled at WSet and emptied at WClose; the menus stay off for as long as it holds a value.
    std::optional<MenusDisabled> menus;
    std::optional<SubDialogOpener> opener;
    std::shared_ptr<ReceiptList> receipts; ///< of the receipts dialog
};

// The accessors go through here, so whichever runs first in a new dialog collects the opener. With
// none in the channel, an empty one is put in: the archive then locks to null and the values are
// fresh, and callers need no test for a missing opener.
SubDialogWindow& window_of(DialogObject& dialog) {
    SubDialogWindow& window = dialog.state<SubDialogWindow>();
    hand_over().take(window.opener);
    if (!window.opener)
        window.opener.emplace();
    return window;
}

SubDialogState& values_of(DialogObject& dialog) { return *window_of(dialog).opener->values; }

// May answer null, which the callers test before they touch the form.
template <class Form>
Form* form_record(DialogObject& dialog) {
    return WMGetFormRecord<Form>(dialog, "FM01"_cc);
}

void show_form(DialogObject& dialog) { WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0); }

/// What every sub-dialog of this file does alike: the menu bar is off while it is open, and its buttons answer the
/// archive that opened it.
template <class Accept>
void common_events(const DialogEvent& event, SubDialog kind, Accept accept) {
    SubDialogWindow& window = window_of(event.dialog);
    if (event.operation == WSet)
        window.menus.emplace();
    if (event.operation == WClose)
        window.menus.reset();
    const std::weak_ptr<ArchiveDesc> owner = window.opener->archive;
    sub_dialog_buttons(event, owner, sub_dialog_code(kind), accept);
}

// The quantity one, written with the given number of decimals: 2 gives 100 units, shown as 1.00,
// and 0 gives a single unit.
Quantity one_with(int decimals) {
    std::int64_t units = 1;
    for (int i = 0; i < decimals; ++i)
        units *= 10;
    return Quantity::from_units(units, decimals);
}

// ---- Description rows ----

bool is_supplier_order(DialogObject& dialog) {
    // An archive that is already gone counts as no supplier order.
    const std::shared_ptr<ArchiveDesc> archive = window_of(dialog).opener->archive.lock();
    return archive && archive->code == "DBAQ"_cc;
}

/// The boxes of a row, one for each print flag.
constexpr std::array<std::pair<Text<1> DescriptionRowsRow::*, PrintOn>, 4> row_boxes = {
    {{&DescriptionRowsRow::flor, PrintOn::Orders},
     {&DescriptionRowsRow::fldt, PrintOn::DeliveryNotes},
     {&DescriptionRowsRow::flft, PrintOn::Invoices},
     {&DescriptionRowsRow::flli, PrintOn::Lists}}};

// The box comes as a pointer to member, so one loop over row_boxes can serve all four columns.
void set_box(DescriptionRowsRow& row, Text<1> DescriptionRowsRow::*box, bool ticked) {
    (row.*box).data()[0] = ticked ? check_box_mark : ' ';
}

// Any character but a space counts as ticked, not just check_box_mark.
PrintOn flags_of_row(const DescriptionRowsRow& row) {
    PrintOn flags = PrintOn::None;
    for (const auto& [box, flag] : row_boxes)
        if ((row.*box).data()[0] != ' ')
            flags |= flag;
    return flags;
}

// The index runs over the form's rows, so the shared rows and flags must be at least as many.
void fill_rows_form(DescriptionRowsForm& form, const SubDialogState& shared) {
    for (std::size_t row = 0; row < form.rows.size(); ++row) {
        form.rows[row].riga = shared.rows[row];
        for (const auto& [box, flag] : row_boxes)
            set_box(form.rows[row], box, has(shared.row_flags[row], flag));
    }
}

ErrorCode description_rows_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    SubDialogState& shared = values_of(dialog);
    if (event.operation == WSet) {
        if (auto* form = form_record<DescriptionRowsForm>(dialog)) {
            fill_rows_form(*form, shared);
            show_form(dialog);
        }
        set_form_colors(event.window, dialog, "FM01"_cc);
        if (is_supplier_order(dialog)) {
            // Only the orders and lists flags can be set.
            Item(dialog, "PRDT"_cc).disable();
            // The column buttons and the single boxes are two ways to the same flags, so both are
            // shut off for delivery notes and invoices.
            Item(dialog, "PRFT"_cc).disable();
            for (const FourCharCode box : {"FLDT"_cc, "FLFT"_cc})
                set_field_options(dialog, "FM01"_cc, box, SlotFlags::Protected, true);
        }
        Item(dialog, "FM01"_cc).accept();
    }
    if (event.operation == WIdle)
        enable_accept_when_changed(dialog);
    for (const auto& [button, flag] : column_buttons) {
        auto* form = form_record<DescriptionRowsForm>(dialog);
        if (!event.pressed(button, 1) || !form)
            continue;
        // Each row is turned over by itself, so a mixed column stays mixed: ticked, blank, ticked
        // becomes blank, ticked, blank.
        for (const auto& [box, box_flag] : row_boxes)
            if (box_flag == flag)
                for (DescriptionRowsRow& row : form->rows)
                    set_box(row, box, !has(flags_of_row(row), flag));
        show_form(dialog);
        // The boxes were changed by code, not by typing, so the change is marked by hand;
        // otherwise "Accetta" would stay off after a column button.
        WMSetModified(dialog, WMGetModified(dialog) | Modified::Buttons);
    }
    common_events(event, SubDialog::DescriptionRows, [&] {
        const auto* form = form_record<DescriptionRowsForm>(dialog);
        if (!form)
            return false;
        for (std::size_t row = 0; row < form->rows.size(); ++row) {
            shared.rows[row] = form->rows[row].riga;
            shared.row_flags[row] = flags_of_row(form->rows[row]);
            // The form was filled from the stored flags as they were, so a protected box may still
            // be ticked; the mask drops such flags on accept.
            if (is_supplier_order(dialog))
                shared.row_flags[row] &= PrintOn(supplier_order_flags);
        }
        return true;
    });
    return ok;
}

// ---- Description text ----

ErrorCode description_text_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    SubDialogState& shared = values_of(dialog);
    auto& data = dialog.data<RtxtData>();
    switch (event.operation) {
        case WLayout:
            // The text has one set of flags for all its rows, and it is taken from the first row;
            // flags that differ in later rows are not shown.
            data.r001 = to_underlying(shared.row_flags[0]);
            data.data = description_text_of_rows(shared);
            break;
        case WSet:
            if (is_supplier_order(dialog)) {
                Item(dialog, "PRDT"_cc).disable();
                Item(dialog, "PRFT"_cc).disable();
                Item(dialog, "R001"_cc).enable_only(supplier_order_flags);
            }
            Item(dialog, "DATA"_cc).accept();
            break;
        case WIdle: enable_accept_when_changed(dialog); break;
        default: break;
    }
    for (const auto& [button, flag] : column_buttons) {
        if (!event.pressed(button, 1))
            continue;
        // Exclusive or turns over that one bit and leaves the rest, so a second press restores it:
        // 9 with bit 1 gives 8, then 9 again.
        data.r001 = data.r001.get() ^ to_underlying(flag);
        // The value was changed in the dialog's data, so the item has to load it again to show it.
        Item(dialog, "R001"_cc).load();
        WMSetModified(dialog, WMGetModified(dialog) | Modified::Buttons);
    }
    common_events(event, SubDialog::DescriptionText, [&] {
        int used = 0;
        // Nothing is written to the shared values before this succeeds, so a text that is too long
        // leaves the earlier rows intact.
        const auto rows = flow_description_text(data.data.view(), &used);
        if (!rows) {
            // What does not fit stays on the screen, to be shortened.
            (void)show_message_by_code(msg::description_too_long);
            Item(dialog, "DATA"_cc).accept();
            return false;
        }
        shared.rows = *rows;
        // Flags go to the rows that the text fills; the rows after them become empty but keep the
        // flags they had.
        for (int row = 0; row < used; ++row)
            shared.row_flags[static_cast<std::size_t>(row)] = PrintOn(data.r001.get() & all_print_flags);
        return true;
    });
    return ok;
}

// ---- Kit quantity, base times height, invoice from a receipt ----

ErrorCode kit_quantity_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.operation == WSet) {
        // Set again at each opening, so an earlier answer does not come back. After a cancel the
        // shared result is this one, not the previous quantity.
        values_of(dialog).result_quantity = one_with(company_rules().quantity_decimals);
        if (auto* form = form_record<KitQuantityForm>(dialog)) {
            form->quan = values_of(dialog).result_quantity;
            show_form(dialog);
        }
        Item(dialog, "FM01"_cc).accept();
    }
    common_events(event, SubDialog::Kit, [&] {
        const auto* form = form_record<KitQuantityForm>(dialog);
        if (!form)
            return false;
        values_of(dialog).result_quantity = form->quan;
        return true;
    });
    return ok;
}

/// The product follows base and height as they are typed, and so do the shared values.
ErrorCode base_height_form_proc(FieldCall& call) {
    BaseHeightForm* shown = call.form<BaseHeightForm>();
    // Other fields, the product among them, do not start the calculation.
    if ((call.n != base_height_fields::base && call.n != base_height_fields::alte) || !shown)
        return ok;
    BaseHeightForm& form = *shown;
    Quantity typed{};
    // The typed value arrives as raw bytes. The copy is bounded by both sizes, and a shorter value
    // leaves the rest of the zeroed quantity at zero.
    std::memcpy(&typed, call.value.data(), std::min(call.value.size(), sizeof typed));
    (call.n == base_height_fields::base ? form.base : form.alte) = typed;
    if (!call.view.dialog())
        return ok;
    // These three follow the typing, so a cancel does not undo them; result_quantity is written on
    // accept alone.
    SubDialogState& shared = values_of(*call.view.dialog());
    shared.base = form.base;
    shared.height = form.alte;
    shared.product = form.base;
    // Multiplies in place, which is why the product is first set to the base: 2.00 by 3.00 starts
    // as 2.00 and ends as 6.00.
    mul_quantity(form.alte, shared.product);
    form.prod = shared.product;
    (void)call.view.update_field(base_height_fields::prod);
    return ok;
}

ErrorCode base_height_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    SubDialogState& shared = values_of(dialog);
    if (event.operation == WLayout)
        WMSetFormFieldProc(dialog, "FM01"_cc, base_height_form_proc);
    if (event.operation == WSet) {
        shared.base = one_with(2);
        shared.height = one_with(2);
        // One times one is one, so the three starting values agree before anything is typed; just
        // the product uses the company's decimals.
        shared.product = one_with(company_rules().quantity_decimals);
        if (auto* form = form_record<BaseHeightForm>(dialog)) {
            form->base = shared.base;
            form->alte = shared.height;
            form->prod = shared.product;
            show_form(dialog);
        }
        Item(dialog, "FM01"_cc).accept();
    }
    common_events(event, SubDialog::BaseHeight, [&] {
        const auto* form = form_record<BaseHeightForm>(dialog);
        if (!form)
            return false;
        shared.result_quantity = form->prod;
        return true;
    });
    return ok;
}

// Made on first use, because WLayout needs the list for the row procedure before any receipts are
// read.
std::shared_ptr<ReceiptList>& receipt_list_of(DialogObject& dialog) {
    std::shared_ptr<ReceiptList>& list = window_of(dialog).receipts;
    if (!list)
        list = std::make_shared<ReceiptList>();
    return list;
}

std::string receipt_list_line(std::string_view number, std::string_view till, std::string_view total) {
    constexpr std::size_t number_width = 10;
    constexpr std::size_t till_width = 8;
    constexpr std::size_t total_width = 16;
    const auto pad = [](std::string_view text, std::size_t width) {
        // Text is aligned to the right: "42" in a width of 10 gets 8 spaces. The comparison keeps
        // the unsigned subtraction from wrapping, and text wider than its column is not cut but
        // pushes the later columns along.
        return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
    };
    return pad(number, number_width) + pad(till, till_width) + pad(total, total_width);
}

// Holds the list weakly and draws empty lines once it is gone. list_receipts_of refills the same
// object instead of replacing it, so this procedure sees a new day's receipts without being set
// again.
ListRowProc receipt_rows(std::weak_ptr<const ReceiptList> shown) {
    return [shown = std::move(shown)](ListCall& call) {
        if (call.selector == ListSelector::Header) {
            call.text = receipt_list_line("Scontrino", "Cassa", "Totale");
            return ListAnswer::DrawText;
        }
        const std::shared_ptr<const ReceiptList> list = shown.lock();
        // Rows count from 1, with row 1 showing receipts[0]; a row past either end draws empty.
        if (!list || call.row < 1 || call.row > static_cast<int>(list->receipts.size()))
            return ListAnswer::DrawText;
        if (call.selector == ListSelector::Row) {
            const ReceiptOfDay& receipt = list->receipts[static_cast<std::size_t>(call.row - 1)];
            call.text = receipt_list_line(std::to_string(receipt.head.receipt_number.get()),
                                          std::to_string(receipt.head.till.get()),
                                          DNToText(half_of(receipt.total, company_rules().price_currency)));
        }
        return ListAnswer::DrawText;
    };
}

/// The receipts of the day into the list, the first one chosen.
void list_receipts_of(DialogObject& dialog, DayNumber day) {
    ReceiptList& list = *receipt_list_of(dialog);
    list.receipts = db::value_or_reported(receipts_of_day(day));
    auto& data = dialog.data<FscoData>();
    data.list.row_count = static_cast<std::int32_t>(list.receipts.size());
    // 0 stands for no choice, which the window procedure turns into a disabled "Accetta".
    data.list.selected_row = list.receipts.empty() ? 0 : 1;
    Item(dialog, "LIST"_cc).load();
    Item(dialog, "LIST"_cc).select(data.list.selected_row.get());
}

/// A date typed lists its receipts at once.
ErrorCode receipt_date_form_proc(FieldCall& call) {
    if (call.n != receipt_invoice_fields::dtfa || !call.view.dialog())
        return ok;
    DayNumber day;
    // The day is taken from the call, not from the form.
    std::memcpy(&day, call.value.data(), std::min(call.value.size(), sizeof day));
    list_receipts_of(*call.view.dialog(), day);
    return ok;
}

ErrorCode receipt_invoice_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.operation == WLayout) {
        WMSetFormFieldProc(dialog, "FM01"_cc, receipt_date_form_proc);
        WMSetListRowProc(dialog, "LIST"_cc, receipt_rows(receipt_list_of(dialog)));
    }
    if (event.operation == WSet) {
        // Cleared at opening, so that after a cancel the owner does not find the receipt of an
        // earlier visit.
        values_of(dialog).receipt.reset();
        if (auto* form = form_record<ReceiptInvoiceForm>(dialog)) {
            form->dtfa = DTToday();
            form->opzi = 1;
            show_form(dialog);
            // Today's date is set by code, not typed, so the list is filled here directly.
            list_receipts_of(dialog, form->dtfa);
        }
        Item(dialog, "FM01"_cc).accept();
    }
    // "Accetta" is offered while a receipt is chosen.
    const ReceiptList& list = *receipt_list_of(dialog);
    const int chosen = dialog.data<FscoData>().list.selected_row.get();
    // The selected row is checked against the list as it is now, which makes the index chosen - 1
    // valid when accept runs below.
    const bool has_choice = chosen >= 1 && chosen <= static_cast<int>(list.receipts.size());
    // Accept depends on the chosen row here, not on a change as in enable_accept_when_changed:
    // taking the preselected first receipt needs no typing.
    if (event.operation == WIdle)
        Item(dialog, "buts"_cc)
            .enable_only(mask_of(sub_dialog_cancel) | (has_choice ? mask_of(sub_dialog_accept) : 0u));
    common_events(event, SubDialog::ReceiptInvoice, [&] {
        if (!has_choice)
            return false;
        const DBSNRecord& head = list.receipts[static_cast<std::size_t>(chosen - 1)].head;
        // The values are copied out of the list, since the list belongs to the dialog and the
        // opener needs them after it closes.
        values_of(dialog).receipt =
            ChosenReceipt{.number = head.receipt_number.get(), .date = head.date, .till = head.till.get()};
        return true;
    });
    return ok;
}

struct SubDialogWindowNumbers {
    int member;
    int window;
};

SubDialogWindowNumbers numbers_of(SubDialog dialog) {
    switch (dialog) {
        case SubDialog::DescriptionRows: return {members::rdes, windows::rdes};
        case SubDialog::DescriptionText: return {members::rtxt, windows::rtxt};
        case SubDialog::Kit: return {members::qkit, windows::qkit};
        case SubDialog::BaseHeight: return {members::qbxa, windows::qbxa};
        case SubDialog::ReceiptInvoice: return {members::fsco, windows::fsco};
    }
    // Reached by a value outside the enumeration, which gets 0 for both numbers.
    return {};
}

} // namespace

// Does nothing when the archive is gone or has no handler, as a dialog can outlast its owner.
void tell_sub_dialog_owner(const std::weak_ptr<ArchiveDesc>& owner, bool confirmed, FourCharCode code) {
    const std::shared_ptr<ArchiveDesc> archive = owner.lock();
    if (!archive || !archive->handler)
        return;
    // Set before the handler runs, so the handler already sees the record as changed. A cancel
    // leaves the flag as it was, even if an earlier dialog set it.
    if (confirmed)
        archive->flags |= ArchiveFlags::ChangedBySubDialog;
    // What the owner redraws lands in its own window, not in the dialog that is closing.
    const PortScope port(open_record_window(*archive).window);
    (void)archive->handler(*archive, confirmed ? ArchiveEvent::SubDialogConfirmed : ArchiveEvent::SubDialogCancelled,
                           {}, code);
}

void enable_accept_when_changed(DialogObject& dialog) {
    const bool changed = WMGetModified(dialog) != Modified::None;
    // Sets both buttons at once: cancel stays on, and accept goes off again if the modified state
    // returns to None.
    Item(dialog, "buts"_cc).enable_only(mask_of(sub_dialog_cancel) | (changed ? mask_of(sub_dialog_accept) : 0u));
}

SubDialogState& sub_dialogs(ArchiveDesc& archive) { return window_state<SubDialogState>(archive); }

// One set for the whole program, empty until load_document_window_texts has run.
DocumentWindowTexts& document_window_texts() {
    static DocumentWindowTexts texts;
    return texts;
}

// The two description dialogs share a code, so a handler cannot tell from it which of them was
// used; both leave their result in the same rows and flags.
FourCharCode sub_dialog_code(SubDialog dialog) {
    switch (dialog) {
        case SubDialog::DescriptionRows:
        case SubDialog::DescriptionText: return "DESC"_cc;
        case SubDialog::Kit: return "HMKT"_cc;
        case SubDialog::BaseHeight: return "SAMU"_cc;
        case SubDialog::ReceiptInvoice: return "FASC"_cc;
    }
    return FourCharCode::None;
}

int open_sub_dialog(ArchiveDesc& archive, SubDialog dialog) {
    const SubDialogWindowNumbers numbers = numbers_of(dialog);
    SubDialogOpener opener{.archive = keep_archive_desc(&archive),
                           .values = archive.window.states.share<SubDialogState>()};
    // The window is opened inside the hand-over, so the opener is already in the channel when the
    // new dialog's first event looks for it.
    return hand_over().hand(std::move(opener), [&] { return open_layout_window(numbers.member, numbers.window); });
}

std::string description_text_of_rows(const SubDialogState& state) {
    std::string text;
    for (const Text<description_width>& row : state.rows) {
        // The first blank row ends the text: rows "A", blank, "B" give "A", and accepting that
        // text then drops "B".
        if (row.is_blank())
            break;
        text += row.view();
    }
    return std::string(without_padding(text));
}

std::optional<std::array<Text<description_width>, description_rows>> flow_description_text(std::string_view text,
                                                                                           int* rows_used) {
    std::array<Text<description_width>, description_rows> rows{};
    const std::string_view content = without_padding(text);
    std::size_t row = 0;
    std::size_t column = 0;
    for (char c : content) {
        // Each break or tab takes one column as a space, so a carriage return with a line feed
        // leaves two.
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
        // Tested before a character is written, not after, so a text that ends exactly at the last
        // column of the last row still fits.
        if (column == description_width) {
            if (++row == rows.size())
                return std::nullopt;
            column = 0;
            // A space here means that the word before it ended with the row; nothing moves, and
            // the space becomes the first character of the new row.
            if (c != ' ') {
                // A word that the end of the row would cut starts the next row instead.
                char* previous = rows[row - 1].data();
                std::size_t start = description_width;
                while (start > 0 && previous[start - 1] != ' ')
                    --start;
                // At 0 the row is one unbroken word, which is cut where it stands; at the full
                // width the row already ends in a space.
                if (start > 0 && start < description_width) {
                    // With a width of 10, "blue yellow" first fills a row with "blue yello". The
                    // last space gives start 5, "yello" moves down and "w" follows it in column 5.
                    // At most width - 1 characters move, so there is room for the one that comes
                    // next.
                    for (std::size_t i = start; i < description_width; ++i) {
                        rows[row].data()[column++] = previous[i];
                        previous[i] = ' ';
                    }
                }
            }
        }
        rows[row].data()[column++] = c;
    }
    // row is an index, so one is added; an empty text uses no rows, and its caller then sets no
    // flags.
    if (rows_used)
        *rows_used = content.empty() ? 0 : static_cast<int>(row) + 1;
    return rows;
}

void load_document_window_texts() {
    // Longer captions are cut to this length, and shorter ones are taken whole.
    constexpr std::size_t caption_length = 32;
    document_window_texts().description_caption = program_text("RADE"_cc).substr(0, caption_length);
    document_window_texts().list_caption = program_text("RADL"_cc).substr(0, caption_length);
}

// The procedures are local to this source, so this table is how the rest of the program reaches
// them. A new dialog needs an entry here as well as its cases in numbers_of and sub_dialog_code.
void add_sub_dialog_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(47, "description_rows_window_proc", description_rows_window_proc);
    procedures.add_window_proc(59, "kit_quantity_window_proc", kit_quantity_window_proc);
    procedures.add_window_proc(60, "receipt_invoice_window_proc", receipt_invoice_window_proc);
    procedures.add_window_proc(65, "base_height_window_proc", base_height_window_proc);
    procedures.add_window_proc(69, "description_text_window_proc", description_text_window_proc);
}
