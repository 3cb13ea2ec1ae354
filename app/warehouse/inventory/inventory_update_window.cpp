/*
 * Pages through a shared inventory list in a form and collects the quantities typed there.
 * open_inventory_update() leaves a list in a hand-over channel, and window_of(), called for each
 * event, takes it in place of the current one. Typed quantities go straight into the list, so
 * show_page() can reload the rows from it at a page change without losing them. The articles
 * themselves change only in accept().
 */
#include "app/warehouse/inventory/inventory_update_window.h"

#include "app/archives/layout_windows.h"
#include "app/print/numeric_input.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/warehouse/inventory/terminal_exchange.h"
#include "database/database.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/warehouse/inventory.h"

#include <optional>

namespace {

constexpr FourCharCode rows_form = "FM01"_cc;
enum Button { accept_button = 1, cancel_button = 2, next_page = 3, previous_page = 4 };

using SharedList = std::shared_ptr<InventoryList>;

// The static inside the function gives the opener and the window one common channel, created at
// its first use.
DialogHandOver<SharedList>& hand_over() {
    static DialogHandOver<SharedList> channel;
    return channel;
}

// The list starts as an empty object and is replaced only by a non-null one, so the code here uses
// it without a null test. `menus` holds a value from the window's setup to its close, and so also
// tells whether the window has been set up.
struct InventoryUpdateWindow {
    std::optional<MenusDisabled> menus;
    SharedList list = std::make_shared<InventoryList>();
    bool changed = false;
};

void show_page(DialogObject& dialog);

InventoryUpdateWindow& window_of(DialogObject& dialog) {
    InventoryUpdateWindow& window = dialog.state<InventoryUpdateWindow>();
    std::optional<SharedList> handed;
    hand_over().take(handed);
    if (handed && *handed) {
        window.list = std::move(*handed);
        window.changed = false;
        // Before the setup there is nothing to redraw: the WSet event fills `menus` and shows the
        // page itself.
        if (window.menus)
            show_page(dialog);
    }
    return window;
}

/// The rows of the current page, the articles' category, description and unit read as they are now.
void load_inventory_page(DialogObject& dialog, const InventoryList& list) {
    InventoryRowsForm* rows = WMGetFormRecord<InventoryRowsForm>(dialog, rows_form);
    if (!rows)
        return;
    // Page 1 starts at entry 0 and page 2 at entry 55.
    const std::size_t first = static_cast<std::size_t>(list.page - 1) * inventory_page_rows;
    for (std::size_t d = 0; d < rows->rows.size(); ++d) {
        InventoryRowsRow& row = rows->rows[d];
        // Every row is emptied before it is filled, so a short or empty last page shows blanks and
        // not the rows of the page before.
        row = {};
        if (first + d >= list.entries.size())
            continue;
        const InventoryEntry& entry = list.entries[first + d];
        row.prog = entry.row;
        row.mgcd = entry.code;
        row.mggi = entry.book;
        row.mgfi = entry.edited;
        DBMGRecord article;
        // If the article cannot be read, category, description and unit stay blank, but the row
        // keeps its code and quantities.
        if (const ErrorOr<RecordId> found = db::find(article, ArticleKey::by_code, entry.code);
            found.succeeded() && found.value() != 0) {
            row.mgct = article.category;
            row.mgde = article.description;
            row.mgum = article.unit;
        }
    }
}

void show_page(DialogObject& dialog) {
    InventoryList& list = *dialog.state<InventoryUpdateWindow>().list;
    // Callers may step the page without checking it, since an excess is corrected here. With 60
    // entries there are two pages, and page 3 becomes 2.
    list.page = std::clamp(list.page, 1, list.pages());
    // Input is closed before the rows are replaced and opened again after the last of them is
    // filled, so that no field is being edited while its content changes.
    Item(dialog, rows_form).end_accept();
    Item(dialog, "VSFM"_cc).set(1);
    WMItemOp(dialog, rows_form, WPreset);
    load_inventory_page(dialog, list);
    if (FormView* view = WMGetFormView(dialog, rows_form))
        (void)view->update_field(0);
    Item(dialog, "PAGS"_cc).set(TXFormat("%d/%d", list.page, list.pages()));
    Item(dialog, rows_form).accept();
}

/// A quantity typed in a row's "G. Fisica" becomes the edited quantity of the row's article.
ErrorCode inventory_form_field_proc(FieldCall& call) {
    DialogObject* dialog = call.view.dialog();
    InventoryRowsForm* rows = call.form<InventoryRowsForm>();
    if (!dialog || !rows || call.n < 1 || call.code != "MGFI"_cc)
        return ok;
    // Fields are numbered from 1 through the whole form, seven to a row: 1 to 7 give index 0, and
    // 8 gives index 1.
    const std::size_t index = static_cast<std::size_t>((call.n - 1) / 7);
    if (index >= rows->rows.size())
        return ok;
    InventoryUpdateWindow& window = window_of(*dialog);
    const InventoryRowsRow& row = rows->rows[index];
    Quantity typed = row.mgfi;
    // A value that comes with the call takes precedence over the one in the form record. The size
    // test ensures that the bytes make up a whole Quantity before they are copied.
    if (call.value.size() == sizeof(Quantity))
        std::memcpy(&typed, call.value.data(), sizeof(Quantity));
    // The row's own number leads to its entry whatever the page: 56 is entries[55]. An unused row
    // has number 0, so typing there changes nothing.
    const std::int32_t number = row.prog.get();
    if (number >= 1 && static_cast<std::size_t>(number) <= window.list->entries.size()) {
        window.list->entries[static_cast<std::size_t>(number - 1)].edited = typed;
        window.changed = true;
    }
    return ok;
}

// Runs at idle time and derives the whole state afresh, so the code that changes the page or a
// quantity need not touch the buttons. Cancel is always available.
void enable_buttons(DialogObject& dialog, const InventoryUpdateWindow& window) {
    std::uint32_t mask = mask_of(cancel_button);
    if (window.changed || dialog.modified != Modified::None)
        mask |= mask_of(accept_button);
    if (window.list->page < window.list->pages())
        mask |= mask_of(next_page);
    if (window.list->page > 1)
        mask |= mask_of(previous_page);
    Item(dialog, "buts"_cc).enable_only(mask);
}

// The number arrives from another window, by which time this one may be closed; the weak pointer
// then gives nothing and the number is ignored.
void go_to_row(std::weak_ptr<DialogObject> weak, std::int32_t n) {
    const std::shared_ptr<DialogObject> dialog = weak.lock();
    if (!dialog)
        return;
    InventoryList& list = *dialog->state<InventoryUpdateWindow>().list;
    const auto count = static_cast<std::int32_t>(list.entries.size());
    // A number beyond the list leads to the last row and a negative one to the first, each with a
    // beep. With an empty list the row becomes 0, which page_of_row() turns into page 1.
    if (n < 1 || n > count) {
        SHBeep();
        n = n < 0 ? 1 : count;
    }
    list.page = list.page_of_row(n);
    show_page(*dialog);
}

/// Names the articles that "Accetta" could not write; they keep their edited quantities for another try.
void accept(DialogObject& dialog, InventoryUpdateWindow& window) {
    if (WMGetSelection(dialog) > 0)
        return;
    const InventoryWriteOutcome outcome = write_inventory_counts(*window.list);
    const auto joined = [](const std::vector<std::string>& codes) {
        std::string text;
        for (const std::string& code : codes)
            text += (text.empty() ? "" : ", ") + code;
        return text;
    };
    // Articles that no longer exist are only reported, since another attempt could not help; they
    // do not keep the window open.
    if (!outcome.missing.empty())
        (void)show_message_box(TXFormat(program_text("INNF"_cc), joined(outcome.missing)), 1, ButtonSet::Information);
    if (!outcome.not_written.empty()) {
        (void)show_message_box(TXFormat(program_text("INNW"_cc), joined(outcome.not_written)), 1, ButtonSet::Error);
        // The window stays open here, because closing it would lose the quantities that were not
        // written.
        return;
    }
    dialog.request_close();
}

void received(DialogObject& dialog, InventoryUpdateWindow& window) {
    // `changed` is only ever set here, never cleared, so that a reception that brings nothing does
    // not hide quantities typed earlier.
    if (receive_inventory_from_terminal(*window.list))
        window.changed = true;
    SHBeep();
    show_page(dialog);
}

} // namespace

ErrorCode inventory_update_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    InventoryUpdateWindow& window = window_of(dialog);
    switch (event.operation) {
        case WLayout: WMSetFormFieldProc(dialog, rows_form, inventory_form_field_proc); break;
        case WSet:
            // An event without an item concerns the window as a whole; the setup must run for that
            // one and not for each item.
            if (!event.item) {
                window.menus.emplace();
                set_form_colors(event.window, dialog, rows_form);
                show_page(dialog);
            }
            break;
        case WIdle: enable_buttons(dialog, window); break;
        case WRowHit: follow_row_scroll_bar(event, rows_form, "VSFM"_cc); break;
        case WClose: window.menus.reset(); break;
        default: break;
    }
    if (event.pressed("buts"_cc, accept_button)) {
        accept(dialog, window);
    } else if (event.pressed("buts"_cc, cancel_button)) {
        dialog.request_close();
    } else if (event.pressed("buts"_cc, next_page) || event.pressed("buts"_cc, previous_page)) {
        // The step is not checked here: show_page() brings the page back within the list.
        window.list->page += event.pressed("buts"_cc, next_page) ? 1 : -1;
        show_page(dialog);
    } else if (event.changed("BHT1"_cc)) {
        SHBeep();
        send_inventory_to_terminal(*window.list);
    } else if (event.changed("BHT2"_cc)) {
        received(dialog, window);
    } else if (event.changed("gopa"_cc)) {
        // The callback holds a weak pointer, so a number window left open does not keep this
        // dialog alive.
        open_numeric_input([weak = dialog.weak_from_this()](std::int32_t n) {
            go_to_row(weak, n);
            return ok;
        });
    }
    return ok;
}

// Ownership is shared with the caller: edits made in the window appear in the caller's list too,
// and the list lives as long as either holds it.
void open_inventory_update(std::shared_ptr<InventoryList> list) {
    if (!list)
        return;
    (void)hand_over().hand(std::move(list),
                           [] { return open_layout_window(members::inag, windows::inventory_update); });
}

void add_inventory_update_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(members::inag, "inventory_update_proc", inventory_update_proc);
}
