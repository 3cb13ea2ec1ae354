/*
 * Opens windows and forms one at a time and describes in words what is wrong with their layout.
 * survey_all_windows() joins the numbers of the windows with those of the forms that no window
 * shows. For each number open_for_survey() builds a dialog, layout_faults() measures it as a whole
 * and item by item, and the dialog is closed before the next one opens. A form is wrapped in a
 * one-item window definition, so that both kinds take the same path.
 */
#include "tests/driver/window_survey.h"

#include "framework/runtime/app_resources.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/graphics/fonts.h"

#include <deque>
#include <set>

namespace {

/// What 1366 x 768 leaves after the desktop's panel, the frame's title and menu bar, and the window's own border.
constexpr Size largest_client{1340, 640};

std::string name_of(const DialogItem& item) {
    return item.code != FourCharCode::None ? to_utf8(code_to_text(item.code)) : "item " + std::to_string(item.number);
}

std::string text_of(Size size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

// The limits are inclusive: exactly 1340 x 640 still fits largest_client.
bool fits(Size size, Size room) { return size.width <= room.width && size.height <= room.height; }

// Items that fail this test are left out of the overlap check, on either side of a pair.
bool paints(const DialogItem& item) {
    return !item.is_hidden() && item.def.kind != ItemKindNumber::HotAreas && item.def.kind != ItemKindNumber::Null;
}

// Button groups that are not radio buttons stay as they opened.
void choose_first_entries(DialogObject& dialog) {
    for (const DialogItem& item : dialog.items) {
        const auto* buttons = std::get_if<ButtonGroupDef>(&item.def.properties);
        if (item.def.kind == ItemKindNumber::PopUp || (buttons && buttons->type == ButtonType::Radio))
            Item(dialog, item.number).set(1);
    }
}

std::vector<std::string> faults_of(DialogObject& dialog, const DialogItem& item) {
    // These scopes last to the end of the function, so the measuring below is done in the dialog's
    // window and with the item's own font, set over the system font.
    const PortScope port(dialog.window);
    const FontScope system(system_font);
    const FontScope own(item.def.font);
    std::vector<std::string> faults = item.kind->layout_faults();

    const DialogItem* parent = dialog.find(item.parent);
    // An item with a parent must lie inside the parent's content, any other inside the client
    // area. An empty rectangle has no place to leave and is passed over.
    if (!item.rect.is_empty() &&
        !(parent ? parent->kind->content_rect() : WMGetClientRect(dialog.window)).contains(item.rect))
        faults.push_back("it reaches out of its place");
    const Size needed = item.kind->measure().natural;
    // Other kinds are not judged by their natural size. A pop-up that needs 120 x 20 and has a
    // body of 100 x 20 is reported with "they need 120 x 20".
    const bool shows_texts = item.def.kind == ItemKindNumber::Buttons || item.def.kind == ItemKindNumber::PopUp;
    if (shows_texts && !fits(needed, item.body().size()))
        faults.push_back("its texts are cut: they need " + text_of(needed));

    // Pages of one parent lie over each other by design, so their overlap is no fault.
    const bool shares_its_place = parent && parent->def.placement.arrangement == Arrangement::Pages;
    // Looking only at later siblings reports a pair once, under the earlier item: of A, B and C, A
    // is compared with B and C, then B with C.
    for (const DialogItem* later = dialog.find(item.next); later; later = dialog.find(later->next))
        if (!shares_its_place && paints(item) && paints(*later) && item.rect.intersects(later->rect))
            faults.push_back("it overlaps " + name_of(*later));
    return faults;
}

/// Whether the form says that it is shown in an item that scrolls.
bool scrolls(int form) {
    const FormDef* def = FMGetFormDef(form);
    return def && has(def->flags, FormFlags::FramedScroll);
}

/// A window of one item for a form that no window shows.
struct FormWindow {
    // The definition points at the item member of the same object, so a FormWindow must stay where
    // it was built: a copy's definition would still refer to the first object's item.
    explicit FormWindow(int form)
        : item{.code = "FM01"_cc,
               .kind = ItemKindNumber::Form,
               .flags = ItemFlags::TabStop,
               .properties = FormItemDef{.form = form, .scrolls = scrolls(form)}},
          definition{.code = "FORM"_cc, .flags = DialogFlags::FocusFirst, .items = {&item, 1}} {}

    ItemDef item;
    WindowDef definition;
};

const WindowDef* form_window(int form) {
    // A deque does not move its elements when it grows at the end, so pointers returned earlier
    // stay valid; a vector would break them. Being static, the definitions also outlive the
    // dialogs made from them, and a form asked for again gets the same one.
    static std::deque<FormWindow> windows;
    for (const FormWindow& window : windows)
        if (std::get<FormItemDef>(window.item.properties).form == form)
            return &window.definition;
    return &windows.emplace_back(form).definition;
}

/// The forms that some window shows.
std::set<int> shown_forms() {
    std::set<int> forms;
    for (const int window : app_resource_numbers(WindowDef::resource_type))
        for (const ItemDef& item : RFGetAppResource<WindowDef>(window)->items)
            if (const auto* form = std::get_if<FormItemDef>(&item.properties))
                forms.insert(form->form);
    return forms;
}

} // namespace

std::vector<int> surveyed_forms() {
    const std::set<int> shown = shown_forms();
    std::vector<int> forms;
    for (const int form : app_resource_numbers(FormDef::resource_type))
        if (!shown.contains(form))
            forms.push_back(form);
    return forms;
}

std::vector<int> surveyed_windows() {
    const std::vector<int> layouts = app_resource_numbers(WindowDef::resource_type);
    std::set<int> numbers(layouts.begin(), layouts.end());
    for (const int window : app_resource_numbers(WindowCreateData::resource_type)) {
        // One window stands for all that share its layout.
        if (numbers.erase(RFGetAppResource<WindowCreateData>(window)->layout) != 0)
            numbers.insert(window);
    }
    return {numbers.begin(), numbers.end()};
}

std::shared_ptr<DialogObject> open_for_survey(Driver& driver, int number) {
    // A number without a creation record is taken as the number of a layout and gets a default
    // rectangle.
    WindowCreateData record =
        SHReadWindowCreationData(number).value_or(WindowCreateData{.rect = {40, 40, 240, 140}, .layout = number});
    const WindowDef* definition = WMGetWindowDef(record.layout);
    // A window layout wins over a form with the same number.
    if (!definition && FMGetFormDef(number)) {
        definition = form_window(number);
        record.title = "Scheda " + std::to_string(number);
    }
    if (!definition)
        driver.fail("there is no window " + std::to_string(number) + " with items");

    std::shared_ptr<DialogObject> dialog;
    // The window is built in the program's turn, not the test's; the dialog is handed out through
    // the captured variable.
    driver.call([&] {
        const WindowId window =
            WMNewWindow(record.rect, record.title, record.flags | NewWindowFlags::Visible, record.code, WMNullProc);
        dialog = WMNewDialog(*definition, window, {}, NewDialogFlags::None, {}, {});
        choose_first_entries(*dialog);
    });
    return dialog;
}

std::vector<std::string> layout_faults(DialogObject& dialog) {
    std::vector<std::string> faults;
    // A dialog that holds more items than its definition lists is judged by its natural size, any
    // other by its minimum.
    const Size unscrolled =
        dialog.items.size() > dialog.definition.items.size() ? dialog.size.natural : dialog.size.minimum;
    if (!fits(unscrolled, largest_client))
        faults.push_back("it needs " + text_of(unscrolled) + ", and a small screen has " + text_of(largest_client));
    for (const DialogItem& item : dialog.items)
        for (const std::string& fault : faults_of(dialog, item))
            faults.push_back(name_of(item) + ": " + fault);
    return faults;
}

std::vector<std::string> survey_all_windows(Driver& driver) {
    std::vector<std::string> faults;
    std::vector<int> numbers = surveyed_windows();
    const std::vector<int> forms = surveyed_forms();
    numbers.insert(numbers.end(), forms.begin(), forms.end());
    for (const int number : numbers) {
        const std::shared_ptr<DialogObject> dialog = open_for_survey(driver, number);
        for (const std::string& fault : layout_faults(*dialog))
            faults.push_back((WMGetWindowDef(number) ? "window " : "form ") + std::to_string(number) + ": " + fault);
        // Closed in the program's turn as well, while the shared pointer still holds the dialog.
        driver.call([&] { WMCloseDialog(*dialog); });
    }
    return faults;
}
