// The program with the made-up windows, and procedures that record what they hear.
#pragma once

#include "framework/ui/dialogs/item.h"
#include "tests/driver/dialog_driver.h"
#include "tests/framework/ui/dialogs/resources/demo.h"
#include "tests/framework/ui/dialogs/resources/resources.h"
#include "tests/support/testing.h"

#include <utility>

using Lines = std::vector<std::string>;

// Starts the dialog program with two procedures of its own. One records member messages, the other
// records dialog operations, with choices also kept as text; a test reads these lists after acting
// through the driver.
class DialogFixture : public testing::Test {
public:
    ~DialogFixture() noexcept override = default;

protected:
    DialogDriver open(int member, int window) {
        driver.call([=] { SHMemberSend(member, MemberMessage::Open, OpenFlags::ByNumber, window); });
        return {driver, SHMemberEntry(member)->window};
    }

    /// What the dialog procedure was told of choices since the last call: "SORT 0 2".
    Lines take_choices() { return std::exchange(choices, {}); }

    ProcedureTable procedures() {
        register_dialogs_resources();
        ProcedureTable table;
        // The message is passed on to the class procedure after being noted, so members behave as
        // they would without the recording.
        table.add_member_proc(0, "recording_member_proc", [this](int member, MemberMessage message, Arg a, Arg b) {
            member_messages.push_back(std::to_string(member) + ":" + std::to_string(to_underlying(message)));
            return SHMemberCallClassProc(member, message, a, b);
        });
        table.add_window_proc(16, "demo_window_proc", [this](const DialogEvent& event) {
            if (event.operation == WTextChanged)
                choices.push_back(code_to_text(event.code) + " " + std::to_string(event.a.integer()) + " " +
                                  std::to_string(event.b.integer()));
            // Idle and activation events are left out, so that heard can be compared with an exact
            // sequence.
            if (event.operation != WIdle && event.operation != WActivate)
                heard.push_back(event.operation);
            return react ? react(event) : ok;
        });
        return table;
    }

    Lines choices;
    Lines member_messages;
    std::vector<ItemOp> heard;
    /// What the dialog procedure does besides.
    DialogProc react;
    // Has to stay the last member: procedures() runs in its initializer and hands out lambdas that
    // use the lists and react through this. Being last, it is also destroyed first, while those
    // still exist.
    Driver driver{dialog_main_proc(procedures())};
};
