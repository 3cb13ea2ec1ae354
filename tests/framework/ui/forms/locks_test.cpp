/*
 * Tries to alter the demo page's record while something forbids it, and checks both the record's
 * bytes and the codes reported to the application. A lock code stops each kind of change, a
 * read-only code stops changes of text but leaves the check box working, and the field procedure
 * can refuse through react. Taking the reports also empties them, so each check sees just the
 * codes since the last take, and a step whose reports are not taken leaks into the next check.
 */
#include "tests/framework/ui/forms/form_fixture.h"

namespace {

// The window is opened by the initialiser of form, which runs after the base class has built the
// driver and the application, so each test starts with the demo page open.
class Locks : public FormFixture {
protected:
    FormDriver form = open(windows::page);
    // Gives a copy, since record() shows the live bytes and a comparison with them would always
    // succeed.
    ByteVector bytes() { return {form.view().record().begin(), form.view().record().end()}; }

    /// Types, pastes, deletes and clicks the check box.
    void try_to_change() {
        driver.type("abc");
        driver.set_clipboard("XYZ");
        driver.call([] { WMCallActiveWindow(WindowEvent::Paste); });
        driver.key("Delete");
        form.click("Bloccato");
    }
};

TEST_F(Locks, ALockCodeChangesNoByteAndTabStillMoves) {
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_LOCK, -2156); });
    const ByteVector before = bytes();
    try_to_change();
    EXPECT_EQ(bytes(), before);
    // The last attempt above was a click on the check box, BLOC, so a caret elsewhere after Tab
    // shows that a locked form can still be walked through.
    driver.key("Tab");
    EXPECT_NE(form.current(), "BLOC");
    EXPECT_FALSE(application.take_reports().empty());
}

// A card only consulted, and rows that another part of the program made, are still moved through.
TEST_F(Locks, ALockedOrReadOnlyFormMovesWithTheArrowsWithoutAWordAndStillRefusesTyping) {
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "lock code" : "read-only code");
        driver.call([&] {
            // One code is in force in each round and the other is cleared with 0, so the report
            // checked below can come from one source only.
            WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_LOCK, locked ? -2156 : 0);
            FMSetReadOnly(form.view(), locked ? 0 : -2256);
            (void)FMGotoField(form.view(), false, "CODE"_cc);
        });
        (void)application.take_reports();
        const ByteVector before = bytes();
        driver.key("Right");
        driver.key("Left");
        driver.key("Down");
        driver.key("Up");
        EXPECT_TRUE(application.take_reports().empty());
        driver.type("a");
        // Exactly one report for one typed letter: the four arrow keys before it have added none.
        EXPECT_EQ(application.take_reports(), (std::vector<std::int32_t>{locked ? -2156 : -2256}));
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(Locks, AReadOnlyCodeRefusesTypingButLetsTheCheckBoxChange) {
    FMSetReadOnly(form.view(), -2256);
    driver.type("a");
    driver.set_clipboard("XYZ");
    driver.call([] { WMCallActiveWindow(WindowEvent::Paste); });
    EXPECT_EQ(form.text("Codice"), "");
    // Two attempts, two reports: one for the typed letter and one for the whole paste, not one for
    // each of its three characters.
    EXPECT_EQ(application.take_reports(), (std::vector<std::int32_t>{-2256, -2256}));
    driver.key("Tab");
    EXPECT_EQ(form.current(), "NAME");
    form.click("Bloccato");
    // The check box is the field at index 10, counted from zero, and keeps its state in one byte
    // of the record: check_box_mark or a space.
    EXPECT_EQ(form.view().record()[form.view().descriptor().fields[10].offset], std::uint8_t(check_box_mark));
    EXPECT_EQ(FMCheckEditable(form.view()), ErrorCode(-2256));

    driver.call([&] { (void)FMGotoField(form.view(), false, "BLOC"_cc); });
    driver.key("Space");
    EXPECT_EQ(form.view().record()[form.view().descriptor().fields[10].offset], std::uint8_t(' '))
        << "Space works the check box as a click does";
    EXPECT_TRUE(application.take_reports().empty());

    // The list of a drop-down would change the text as typing does.
    const Point middle = form.reach("Magazzino");
    const Rect field = WMItemRectToWindow(form.dialog(), form.item().number,
                                          form.view().read()[FMFieldIndex(form.view(), "MAGA"_cc) - 1].rect);
    // The click lands 6 units inside the field's right edge, and only its height comes from
    // reach().
    driver.click(form.window().window(), {field.right - 6, middle.y});
    EXPECT_FALSE(form.view().drop_down_is_open());
    EXPECT_EQ(application.take_reports(), std::vector<std::int32_t>{-2256});
}

TEST_F(Locks, ARefusedToggleIsPutBack) {
    react = [](FieldCall& call) { return call.code == "BLOC"_cc ? ErrorCode(-2100) : ok; };
    form.click("Bloccato");
    EXPECT_EQ(application.take_reports(), std::vector<std::int32_t>{-2100});
    EXPECT_EQ(form.view().record()[form.view().descriptor().fields[10].offset], std::uint8_t(' '));
    // With react empty, field_proc answers ok again, so the same toggle that was refused now goes
    // through.
    react = {};
    driver.call([&] { (void)FMGotoField(form.view(), false, "BLOC"_cc); });
    driver.key("Space");
    EXPECT_EQ(form.view().record()[form.view().descriptor().fields[10].offset], std::uint8_t(check_box_mark));

    // Backspace blanks the box and any other character marks it, each once.
    const struct {
        // The box is marked when the loop begins. The repeated Backspace and the two different
        // letters show that these keys set a state and do not toggle it: blank, blank, marked,
        // marked.
        const char* key;
        char stored;
    } keys[] = {{"Backspace", ' '}, {"Backspace", ' '}, {"x", check_box_mark}, {"S", check_box_mark}};
    for (const auto& typed : keys) {
        driver.key(typed.key);
        EXPECT_EQ(form.view().record()[form.view().descriptor().fields[10].offset], std::uint8_t(typed.stored))
            << typed.key;
    }
}

TEST_F(Locks, AProcedureThatClosesItsWindowEndsTheCommit) {
    react = [&](FieldCall& call) {
        // Event 1 comes when a field with typed text is committed, so the window closes while that
        // commit is still running. The commit must then stop without touching the closed form or
        // reporting anything.
        if (call.n == 1)
            form.dialog().request_close();
        if (call.n == 1)
            WMCloseDialog(form.dialog());
        return ok;
    };
    driver.type("abc");
    driver.key("Tab");
    EXPECT_TRUE(form.dialog().closed);
    EXPECT_TRUE(application.take_reports().empty()) << "no message once the window has gone";
}

TEST_F(Locks, ARefusedLeaveKeepsTheFieldAndIsToldOnce) {
    // A procedure that has asked the user itself refuses without a second message.
    const struct {
        ErrorCode answer;
        std::vector<std::int32_t> reports;
    } cases[] = {{ErrorCode(-2100), {-2100}}, {ErrorCode(field_answer::refused), {}}};
    for (const auto& refusal : cases) {
        react = [&](FieldCall& call) { return call.n == field_event::leaving ? refusal.answer : ok; };
        driver.type("abc");
        const std::string before = form.current();
        ErrorCode left = ok;
        driver.call([&] { left = form.view().leave(0); });
        // A refused leave answers with a positive value whatever the procedure returned: -2100
        // goes to the application as a report and does not come back from leave().
        EXPECT_GT(left.value(), 0) << refusal.answer.value();
        EXPECT_EQ(form.current(), before) << refusal.answer.value();
        EXPECT_EQ(application.take_reports(), refusal.reports) << refusal.answer.value();
    }
}

} // namespace
