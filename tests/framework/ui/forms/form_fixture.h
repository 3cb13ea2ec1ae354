// The program with the made-up forms, the stand-ins of the application, and a field procedure that records what it
// hears.
#pragma once

#include "framework/ui/dialogs/dialog.h"
#include "tests/driver/form_driver.h"
#include "tests/framework/ui/forms/form_application.h"
#include "tests/framework/ui/forms/resources/forms.h"
#include "tests/framework/ui/forms/resources/long.h"
#include "tests/framework/ui/forms/resources/resources.h"
#include "tests/support/testing.h"

#include <map>
#include <utility>

using Lines = std::vector<std::string>;

class FormFixture : public testing::Test {
protected:
    /// Opens the window and gives its form.
    FormDriver open(int window) {
        driver.call([=] { SHMemberSend(members::form, MemberMessage::Open, OpenFlags::ByNumber, window); });
        return {driver, DialogDriver(driver, SHMemberEntry(members::form)->window), "FM01"};
    }

    /// The form's record, seen as the struct that its resources declare.
    template <typename Record>
    static Record& record_of(const FormDriver& form) {
        Record* record = form.view().form<Record>();
        EXPECT_NE(record, nullptr) << "the form shows another record";
        return *record;
    }

    Lines take_heard() { return std::exchange(heard, {}); }

    ProcedureTable procedures() {
        register_forms_resources();
        ProcedureTable table;
        table.add_window_proc(17, "form_window_proc", [this](const DialogEvent& event) {
            if (event.operation == WLayout)
                WMSetFormFieldProc(event.dialog, "FM01"_cc, [this](FieldCall& call) { return field_proc(call); });
            if (event.operation == WTextChanged)
                pressed.push_back(code_to_text(event.code) + " " + std::to_string(event.b.integer()));
            if (event.operation == WRowHit)
                ++row_hits;
            return ok;
        });
        return table;
    }

    ErrorCode field_proc(FieldCall& call) {
        heard.push_back(std::to_string(call.n) +
                        (call.code == FourCharCode::None ? "" : " " + code_to_text(call.code)));
        return react ? react(call) : ok;
    }

    FormApplication application;
    Lines heard;
    Lines pressed;
    /// What the form's item reported of the keys and clicks that it took.
    int row_hits = 0;
    std::function<ErrorCode(FieldCall&)> react;
    Driver driver{dialog_main_proc(procedures())};
};
