// The verbs that work the field forms of the active window. A FIELD is a code or a label; in a list form `row N`
// before it names its row. A program that shows made-up forms, to try them on.
#include "tests/framework/ui/forms/resources/forms.h"

#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "tests/driver/form_driver.h"
#include "tests/driver/scenario.h"
#include "tests/framework/ui/forms/form_application.h"
#include "tests/framework/ui/forms/resources/resources.h"

namespace {

struct FieldName {
    std::string name;
    int row = 1;
    std::size_t next = 1; ///< the first word after it
};

/// `FIELD` or `row N FIELD`.
FieldName field_name(const Words& words) {
    if (words.size() >= 3 && words[0] == "row")
        return {words[2], number_in(words[1]), 3};
    return {words.at(0), 1, 1};
}

/// The form of the active window that has the field.
FormDriver form_with(Driver& driver, const std::string& field) {
    if (std::optional<FormDriver> form = find_form_with(driver, field))
        return *form;
    driver.fail("no form of the active window has the field \"" + field + "\"");
}

const Verb fill("fill", "[row] [N] FIELD TEXT", [](Workstation& station, const Words& words) {
    const FieldName field = field_name(words);
    form_with(station.driver(), field.name).enter(field.name, words.at(field.next), field.row);
});

const Verb go_to("go to", "[row] [N] FIELD", [](Workstation& station, const Words& words) {
    const FieldName field = field_name(words);
    form_with(station.driver(), field.name).click(field.name, field.row);
});

const Verb expect_field("expect field", "[row] [N] FIELD TEXT", [](Workstation& station, const Words& words) {
    const FieldName field = field_name(words);
    const FormDriver form = form_with(station.driver(), field.name);
    expect_equal(station.driver(), field.name, form.text(field.name, field.row), words.at(field.next));
});

/// A field that the user's settings hide is in no form of the window, by its code or its label.
const Verb expect_no_field("expect no field", "FIELD", [](Workstation& station, const Words& words) {
    const std::string& field = words.at(0);
    DialogDriver window(station.driver());
    for (DialogItem& item : window.dialog().items) {
        if (item.def.kind != ItemKindNumber::Form || item.is_hidden())
            continue;
        FormDriver form(station.driver(), window, code_to_text(item.code));
        for (const SlotReading& slot : form.view().read())
            if (code_to_text(slot.code).starts_with(field) || to_utf8(slot.label) == field)
                station.driver().fail("the field \"" + field + "\" is shown");
    }
});

const Verb expect_current("expect current", "[row] [N] FIELD", [](Workstation& station, const Words& words) {
    const FieldName field = field_name(words);
    const FormDriver form = form_with(station.driver(), field.name);
    const std::string where = form.view().def().is_list() ? " in row " + std::to_string(form.current_row()) : "";
    const std::string wanted = form.view().def().is_list() ? " in row " + std::to_string(field.row) : "";
    expect_equal(station.driver(), "the current field", form.current() + where, field.name + wanted);
});

/// Whether typing would reach the field: it is not protected, and its form is neither locked nor read-only, as a
/// record that is only being looked at is.
bool takes_typing(Driver& driver, const FieldName& field) {
    const FormDriver form = form_with(driver, field.name);
    return !form.is_protected(field.name, field.row) && form.view().lock_code() == 0 &&
           form.view().read_only_code() == 0;
}

const Verb expect_protected("expect protected", "[row] [N] FIELD", [](Workstation& station, const Words& words) {
    const FieldName field = field_name(words);
    if (takes_typing(station.driver(), field))
        station.driver().fail(field.name + " can be typed into");
});

const Verb expect_open("expect open", "[row] [N] FIELD", [](Workstation& station, const Words& words) {
    const FieldName field = field_name(words);
    if (!takes_typing(station.driver(), field))
        station.driver().fail(field.name + " is protected");
});

const Verb start("start form demo", "[WINDOW]", [](Workstation& station, const Words& words) {
    register_forms_resources();
    static FormApplication application;
    ProcedureTable procedures;
    procedures.add_window_proc(17, "form_window_proc", [](const DialogEvent& event) {
        if (event.changed("buts"_cc))
            event.dialog.request_close();
        return ok;
    });
    station.start(dialog_main_proc(procedures));
    // The page of a customer, or the rows of a document.
    const int window = !words.empty() && words[0] == "Righe" ? windows::rows : windows::page;
    station.driver().call([=] { SHMemberSend(members::form, MemberMessage::Open, OpenFlags::ByNumber, window); });
});

} // namespace
