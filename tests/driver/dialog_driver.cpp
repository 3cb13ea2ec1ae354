/*
 * Turns the names that a test uses into items, parts and clicks. A name is looked up among the
 * codes, labels, titles and captions of the dialog's items, and the match gives a rectangle that
 * is revealed, converted to window coordinates and handed to the Driver's mouse. Clicks pass
 * through aim_at, which refuses hidden or disabled targets, while the reading methods look no
 * further than the match. Item state is read anew on each call, so between calls only the driver
 * and the dialog are kept. Failed lookups end in the Driver's fail, and the code after those calls
 * relies on it not returning.
 */
#include "tests/driver/dialog_driver.h"

#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"

#include <algorithm>

std::string_view bare_caption(std::string_view caption) {
    // For "Save as..." the last kept character is at 6, so 7 characters remain. With nothing to
    // keep, npos + 1 wraps to 0 and the result is empty.
    return caption.substr(0, caption.find_last_not_of(" :.") + 1);
}

bool is_named(std::string_view caption, std::string_view name) {
    return !caption.empty() && bare_caption(to_utf8(caption)) == bare_caption(name);
}

namespace {

std::string in_quotes(std::string_view name) { return '"' + std::string(name) + '"'; }

} // namespace

MainProc dialog_main_proc(ProcedureTable procedures) {
    return [procedures = std::move(procedures)](MainSelector selector, ShellGlobals& shell) {
        // The bare procedure handles each selector first, so its own initialisation is over before
        // the item kinds and the members are set up. Its answer is returned unchanged, whatever
        // the loading of the members gives.
        const int answer = bare_main_proc(selector, shell);
        if (selector == MainSelector::Initialise) {
            WMInitItemKinds();
            SHRegistryInit(procedures);
            (void)SHLoadMembers(program_members);
        }
        return answer;
    };
}

DialogDriver::DialogDriver(Driver& driver, WindowId window) : driver_(driver) {
    DialogObject* attached = WMGetWindowData(window).value_or(WindowData{}).user_value.get_if<DialogObject>();
    if (!attached)
        driver.fail("the window " + in_quotes(driver.title(window)) + " has no items");
    // Shares ownership with the window, which is what keeps the dialog alive for reading once the
    // window is gone.
    dialog_ = attached->shared_from_this();
}

DialogItem* DialogDriver::find_item(std::string_view name) const {
    // A name of up to four characters is tried as a code first, so a label as short as "Name" is
    // compared only when no item has that code.
    if (DialogItem* coded = !name.empty() && name.size() <= 4 ? dialog_->find(code_from_text(name)) : nullptr)
        return coded;
    DialogItem* found = nullptr;
    // The first match that shows wins, as a later one replaces only a hidden one. If all are
    // hidden, the last is returned, and the caller can report it as hidden rather than absent.
    for (DialogItem& item : dialog_->items)
        if ((is_named(item.def.label, name) || is_named(item.def.frame.title, name)) && !(found && shows(*found)))
            found = &item;
    return found;
}

DialogItem& DialogDriver::item(std::string_view name) const {
    DialogItem* found = find_item(name);
    if (!found)
        driver_.fail("there is no item " + in_quotes(name));
    return *found;
}

// An item inside a hidden parent is hidden too, however deep; the climb ends where no parent is
// found.
bool DialogDriver::shows(const DialogItem& item) const {
    const DialogItem* parent = dialog_->find(item.parent);
    return !item.is_hidden() && (!parent || shows(*parent));
}

std::optional<DialogDriver::Part> DialogDriver::find_part(ItemKindNumber kind, std::string_view caption,
                                                          const DialogItem* only) const {
    // Showing outweighs being enabled: 3 for both, 2 for shown but disabled, 1 for hidden but
    // enabled, 0 for neither. On a tie the earlier part stays, since only a greater merit replaces
    // it.
    const auto merit = [this](const Part& found) { return 2 * shows(*found.item) + found.part.enabled; };
    std::optional<Part> best;
    for (DialogItem& item : dialog_->items) {
        if (item.def.kind != kind || (only && only != &item))
            continue;
        for (const ItemPart& part : item.kind->read().parts)
            if (const Part found{&item, part};
                is_named(part.caption, caption) && (!best || merit(found) > merit(*best)))
                best = found;
    }
    return best;
}

DialogDriver::Part DialogDriver::button(std::string_view caption, const DialogItem* only) const {
    if (const std::optional<Part> found = find_part(ItemKindNumber::Buttons, caption, only))
        return *found;
    // A picture button is known by the code of its item.
    DialogItem* coded = only ? nullptr : find_item(caption);
    // With `only` given there is no search by code, because it covers the whole dialog and could
    // return a button of another item.
    if (!coded || coded->def.kind != ItemKindNumber::Buttons)
        driver_.fail("there is no button " + in_quotes(caption));
    return {coded, coded->kind->read().parts.front()};
}

DialogDriver::Part DialogDriver::field(std::string_view name) const {
    if (const std::optional<Part> found = find_part(ItemKindNumber::EditText, name))
        return *found;
    DialogItem& edit = item(name);
    if (edit.def.kind != ItemKindNumber::EditText)
        driver_.fail(in_quotes(name) + " is not a field");
    return {&edit, edit.kind->read().parts.at(0)};
}

DialogDriver::Part DialogDriver::row_in_view(std::string_view name, int row) {
    DialogItem& list = item(name);
    // The first pass takes the row where it already is. The second scrolls and reads the parts
    // again, since the earlier rectangles no longer hold.
    for (const bool scrolled : {false, true}) {
        if (scrolled)
            driver_.call([this, &list, row] { WMItemOp(*dialog_, list.number, WListScrollToRow, {}, row); });
        for (const ItemPart& part : list.kind->read().parts)
            if (part.number == row)
                return {&list, part};
    }
    driver_.fail(in_quotes(name) + " has no row " + std::to_string(row));
}

// The rectangle is in the item's own coordinates. It is converted only after the reveal has
// settled, because scrolling changes where it lies in the window.
Point DialogDriver::reach(const DialogItem& item, const Rect& rect) {
    WMRevealItemRect(*dialog_, item.number, rect);
    driver_.settle();
    return WMItemRectToWindow(*dialog_, item.number, rect).center();
}

Point DialogDriver::aim_at(const Part& part, std::string_view name) {
    if (!shows(*part.item))
        driver_.fail(in_quotes(name) + " is hidden");
    if (part.item->is_disabled() || !part.part.enabled)
        driver_.fail(in_quotes(name) + " is disabled");
    return reach(*part.item, part.part.rect);
}

void DialogDriver::press(std::string_view caption) { driver_.click(window(), aim_at(button(caption), caption)); }

void DialogDriver::press(std::string_view name, std::string_view caption) {
    driver_.click(window(), aim_at(button(caption, &item(name)), caption));
}

void DialogDriver::choose(std::string_view name, std::string_view entry) {
    DialogItem& pop_up = item(name);
    // The pop-up is clicked as one part that covers its whole body, so aim_at still checks that
    // the item shows and is enabled.
    driver_.click(window(), aim_at({&pop_up, {.rect = pop_up.body()}}, name));
    driver_.choose_popup(entry);
}

void DialogDriver::enter(std::string_view name, std::string_view text) {
    driver_.click(window(), aim_at(field(name), name));
    driver_.key("End");
    // The text is read after the click, as it stands once the field has the focus. It is still in
    // Windows-1252, one byte for each character, so its size is the number of Backspaces: 4 for
    // "Perù", where UTF-8 would count 5.
    for (std::size_t left = field(name).part.text.size(); left > 0; --left)
        driver_.key("Backspace");
    driver_.type(text);
}

void DialogDriver::select_row(std::string_view name, int row) {
    driver_.click(window(), aim_at(row_in_view(name, row), name));
}

void DialogDriver::open_row(std::string_view name, int row) {
    driver_.double_click(window(), aim_at(row_in_view(name, row), name));
}

std::string DialogDriver::text(std::string_view name) const {
    const DialogItem* found = find_item(name);
    // A name that matches no item may still be the caption of a field inside one, so it goes to
    // field, which fails if there is none.
    const bool is_field = !found || found->def.kind == ItemKindNumber::EditText;
    return to_utf8(is_field ? field(name).part.text : found->kind->read().text);
}

std::int64_t DialogDriver::value(std::string_view name) const { return item(name).kind->read().value; }

std::int64_t DialogDriver::maximum(std::string_view name) const { return item(name).kind->read().maximum; }

bool DialogDriver::is_visible(std::string_view name) const {
    const DialogItem* found = find_item(name);
    return shows(found ? *found : *button(name).item);
}

bool DialogDriver::is_enabled(std::string_view name) const {
    const DialogItem* found = find_item(name);
    if (!found)
        return button(name).part.enabled;
    const std::vector<ItemPart> parts = found->kind->read().parts;
    // A group counts as enabled while at least one of its parts is; an item without parts goes by
    // its own state.
    return !found->is_disabled() && (parts.empty() || std::ranges::any_of(parts, &ItemPart::enabled));
}

bool DialogDriver::is_checked(std::string_view caption) const { return button(caption).part.checked; }

std::string DialogDriver::focus() const {
    const DialogItem* current = dialog_->find(dialog_->current_item);
    return current ? std::string(without_padding(code_to_text(current->code))) : "";
}

std::string DialogDriver::focused_button() const {
    if (const DialogItem* current = dialog_->find(dialog_->current_item))
        for (const ItemPart& part : current->kind->read().parts)
            if (part.focused) {
                // Kept in a variable because bare_caption returns a view into it, which must last
                // until the copy is made.
                const std::string caption = to_utf8(part.caption);
                return std::string(bare_caption(caption));
            }
    return {};
}

std::vector<std::string> DialogDriver::row(std::string_view name, int row) {
    const Part found = row_in_view(name, row);
    // Called for its scrolling alone. The rectangle is converted again below, after the reveal, so
    // that the texts are taken from where the row now lies.
    reach(*found.item, found.part.rect);
    return driver_.texts(window(), WMItemRectToWindow(*dialog_, found.item->number, found.part.rect));
}
