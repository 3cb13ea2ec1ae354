/*
 * Reads and fills in the fields of a form in a dialog, addressed by code or label and by a row
 * counted from 1. slot() finds the field, and reading, clicking and typing build on it.
 */
#include "tests/driver/form_driver.h"

#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"

FormDriver::FormDriver(Driver& driver, const DialogDriver& window, std::string_view item)
    : driver_(driver), window_(window), item_(window.item(item)) {
    if (item_.def.kind != ItemKindNumber::Form)
        driver.fail(std::string(item) + " is no form");
}

// Looked up anew on each call instead of being kept.
FormView& FormDriver::view() const {
    FormView* view = WMGetFormView(window_.dialog(), item_.number);
    if (!view)
        driver_.fail("the form has no view");
    return *view;
}

SlotReading FormDriver::slot(std::string_view field, int row) const {
    FormView& form = view();
    const auto is_it = [&](const SlotReading& slot) {
        return code_to_text(slot.code) == bare_caption(field) || is_named(slot.label, field);
    };
    // A row out of view is first brought into it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const SlotReading& slot : form.read())
            if (is_it(slot) && (slot.field - 1) / form.fields_per_row() + 1 == row)
                return slot;
        if (!form.def().is_list() || row < 1 || row > form.def().data_rows)
            break;
        // Rows count from 1 here but from 0 in the view: from first visible row 3, row 9 needs 9 -
        // 1 - 3 = 5 rows. The second attempt then reads again.
        form.scroll_rows(row - 1 - form.first_visible_row());
        driver_.settle();
    }
    driver_.fail("the form has no field \"" + std::string(field) + "\" in row " + std::to_string(row));
}

std::string FormDriver::text(std::string_view field, int row) const { return to_utf8(slot(field, row).text); }

std::string FormDriver::current() const {
    const FormView& form = view();
    if (form.current_field() == 0)
        return {};
    // Field 0 means none. Otherwise the remainder gives the column: field 6 with 4 per row is
    // index 1.
    std::string code = code_to_text(form.def().fields[(form.current_field() - 1) % form.fields_per_row()].id.get());
    return std::string(bare_caption(code));
}

int FormDriver::current_row() const { return view().current_field() == 0 ? 0 : view().current_row() + 1; }

bool FormDriver::is_protected(std::string_view field, int row) const { return slot(field, row).is_protected; }

Point FormDriver::reach(std::string_view field, int row) {
    // A form with a scroll area of its own moves first.
    const Rect rect = slot(field, row).rect;
    driver_.call([&] { view().reveal(rect.inset(-4, -4)); });
    // Read again, since revealing may have moved the field.
    return window_.reach(item_, slot(field, row).rect);
}

void FormDriver::click(std::string_view field, int row) { driver_.click(window_.window(), reach(field, row)); }

void FormDriver::enter(std::string_view field, std::string_view text, int row) {
    // A user cannot type into a locked field: a scenario that tries has lost its way, and would go on as if it had.
    if (is_protected(field, row))
        driver_.fail("the field \"" + std::string(field) + "\" is locked: nothing can be typed into it");
    // The click puts the caret in the field; the keys then select and delete the old text, so an
    // empty `text` just clears it.
    click(field, row);
    driver_.key("End");
    driver_.key("Shift+Home");
    driver_.key("Delete");
    driver_.type(text);
}

// Takes the first shown form with such a field. A code matches by its beginning, "AB" finding
// "ABCD", but a label only as a whole.
std::optional<FormDriver> find_form_with(Driver& driver, const std::string& field) {
    DialogDriver window(driver);
    for (DialogItem& item : window.dialog().items) {
        if (item.def.kind != ItemKindNumber::Form || item.is_hidden())
            continue;
        FormDriver form(driver, window, code_to_text(item.code));
        for (const SlotReading& slot : form.view().read())
            if (code_to_text(slot.code).starts_with(field) || to_utf8(slot.label) == field)
                return form;
    }
    return std::nullopt;
}
