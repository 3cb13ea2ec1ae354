/*
 * Opens the shell's message boxes and error box through a driver that runs the program's own
 * procedures, types keys or presses captions, and reads back what is on screen. A box is opened
 * inside `driver.call`, which comes back while the box still waits, so its answer arrives later
 * through a variable captured by reference. The tests therefore give that variable a value that is
 * no answer, check that the box is open, send the key, and then look at the variable. The report
 * texts are checked without opening a box.
 */
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/error_box.h"
#include "app/shell/messages.h"
#include "app/shell/status_window.h"
#include "framework/platform/events.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/windows/windows.h"
#include "resources/resources.h"
#include "resources/textio/textio.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;

namespace {

// The resources are registered before the table is handed out. This runs while the fixture's
// `driver` member is being built.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

class MessageBoxes : public testing::Test {
protected:
    // Members are built before this body runs, so the resources are registered by the time the
    // dictionary opens. The destructor's body closes the dictionary while the driver still exists.
    MessageBoxes() { EXPECT_OK(open_data_dictionary()); }
    ~MessageBoxes() override { close_data_dictionary(); }

    /// Opens the box and leaves it waiting; the answer lands in `result`.
    void ask(std::string text, ButtonSet set, int& result) {
        // No case below expects -100 from a button, so finding it afterwards means that the box
        // has not been answered. It is set here, before the call, so that a value left by an
        // earlier box cannot pass for an answer.
        result = -100;
        // The assignment to `result` happens when `show_message_box` returns, which is after `ask`
        // itself has returned. The caller's variable must therefore outlive the box. The text is
        // moved into the closure, so the caller's string need not stay.
        driver.call([text = std::move(text), set, &result] { result = show_message_box(text, 1, set); });
    }

    void shoot(const std::string& name) {
        // For looking at: build/screenshots/message-NAME.png.
        fs::create_directories(build_path("screenshots"));
        // The picture is of the active window, so the box must be open and in front when this is
        // called.
        driver.screenshot(build_path("screenshots/message-" + name + ".png").string(), driver.active_window());
    }

    Driver driver{dialog_main_proc(registered_procedures())};
};

// For each set of buttons, checks the captions in their order and the number that a key or a
// caption gives back.
TEST_F(MessageBoxes, EachSetAnswersByItsButtonsReturnEscapeAndLetters) {
    struct Case {
        ButtonSet set;
        std::vector<std::string> buttons;
        std::string key; ///< a key, or a button's caption to press
        int result;
    };
    // The number is not the button's position. "No" is the first button of NoYes and answers 1,
    // while "Sì" answers 0; "Generare" is the first of its set and answers 2, with "Nessuna"
    // giving 1. Callers compare with these numbers, so a change in the order of the captions must
    // not change them.
    const std::vector<Case> cases = {
        {ButtonSet::NoYes, {"No", "Sì"}, "Return", 0},
        {ButtonSet::NoYes, {"No", "Sì"}, "Escape", 1},
        {ButtonSet::NoYes, {"No", "Sì"}, "n", 1},
        {ButtonSet::NoYes, {"No", "Sì"}, "S", 0},
        {ButtonSet::NoYes, {"No", "Sì"}, "No", 1},
        {ButtonSet::Confirm, {"Continua", "Annulla"}, "Return", 0},
        {ButtonSet::Confirm, {"Continua", "Annulla"}, "Escape", 1},
        {ButtonSet::Confirm, {"Continua", "Annulla"}, "a", 1},
        {ButtonSet::Error, {"Correggi"}, "Escape", 0},
        {ButtonSet::Warning, {"Prosegui", "Correggi"}, "Return", 0},
        {ButtonSet::Warning, {"Prosegui", "Correggi"}, "Escape", 1},
        {ButtonSet::Warning, {"Prosegui", "Correggi"}, "c", 1},
        {ButtonSet::FiscalYear, {"Precedente", "Corrente"}, "Return", 2},
        {ButtonSet::FiscalYear, {"Precedente", "Corrente"}, "p", 3},
        {ButtonSet::FiscalYear, {"Precedente", "Corrente"}, "Escape", 2},
        {ButtonSet::Continue, {"Continua"}, "Return", 0},
        {ButtonSet::Information, {"Continua"}, "Escape", 0},
        {ButtonSet::Cancel, {"Annulla"}, "Escape", 0},
        {ButtonSet::Generate, {"Generare", "Nessuna"}, "Escape", 1},
        {ButtonSet::Generate, {"Generare", "Nessuna"}, "Generare", 2},
        {ButtonSet::GeneratePay, {"Generare", "Pagare", "Nessuna"}, "p", 3},
        {ButtonSet::GeneratePay, {"Generare", "Pagare", "Nessuna"}, "Return", 2},
        {ButtonSet::GenerateMove, {"Generare", "Movimentare", "Nessuna"}, "m", 3},
        {ButtonSet::GenerateMove, {"Generare", "Movimentare", "Nessuna"}, "Escape", 1},
        // Another letter, or one with Control, presses nothing.
        {ButtonSet::NoYes, {"No", "Sì"}, "x", -100},
        {ButtonSet::NoYes, {"No", "Sì"}, "Ctrl+N", -100},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key + " on " + test.buttons.front());
        int result = 0;
        ask("Domanda di prova", test.set, result);
        const std::optional<AlertState> open = driver.alert();
        ASSERT_TRUE(open);
        EXPECT_EQ(open->text, "Domanda di prova");
        EXPECT_EQ(open->buttons, test.buttons);
        // The comparison is exact: "No" is a caption and is pressed as a button, while "n" is not
        // in the list and is typed as a key.
        if (std::ranges::find(test.buttons, test.key) != test.buttons.end())
            driver.answer(test.key);
        else
            driver.key(test.key);
        EXPECT_EQ(result, test.result);
        // The keys that press nothing must leave the box open. Escape then closes it, so that the
        // next case does not find two boxes.
        if (result == -100) {
            ASSERT_TRUE(driver.alert());
            driver.key("Escape");
        }
        EXPECT_FALSE(driver.alert());
    }
}

// A letter typed ahead must not confirm a deletion that the user has not yet read.
TEST_F(MessageBoxes, KeysTypedBeforeTheBoxShowedDoNotAnswerIt) {
    int result = -100;
    driver.call([&] {
        // Posted in the same call and ahead of the box, so the letter is already queued when the
        // box opens. Typed again once the box shows, the same letter answers 1.
        platform::post_event({.kind = platform::EventKind::Character, .value = 'n'});
        result = show_message_box("Eliminare la registrazione?", 1, ButtonSet::NoYes);
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(result, -100);
    driver.key("n");
    EXPECT_EQ(result, 1);
}

// Two boxes are nested: the inner one is answered first, and the outer one keeps waiting with its
// own variable.
TEST_F(MessageBoxes, TheStatusWindowHidesWhileABoxIsOpenAndABoxCanOpenOverABox) {
    driver.call([] { open_main_status_window(); });
    const WindowId status = driver.window("Azienda");
    ASSERT_TRUE(WMIsWindowVisible(status));
    // Taken after the status window has opened, to compare with the window that is in front once
    // both boxes are gone.
    const WindowId before = driver.active_window();

    int outer = 0;
    int inner = 0;
    ask("Prima domanda", ButtonSet::NoYes, outer);
    EXPECT_FALSE(WMIsWindowVisible(status));
    ask("Seconda domanda, sopra la prima", ButtonSet::Confirm, inner);
    EXPECT_EQ(driver.alert()->text, "Seconda domanda, sopra la prima");
    // The key goes to the box on top. It answers 1 for Confirm, and the first question is then the
    // one showing.
    driver.key("Escape");
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(driver.alert()->text, "Prima domanda");
    // One box is still open, so closing the inner one must not bring the status window back.
    EXPECT_FALSE(WMIsWindowVisible(status));
    driver.key("Return");
    EXPECT_EQ(outer, 0);
    EXPECT_TRUE(WMIsWindowVisible(status));
    // The status window comes back without taking the place of the window that was in front.
    EXPECT_EQ(driver.active_window(), before);
}

// The constructor returns at once, unlike `show_message_box`, and the owner asks for the answer
// through `result()`.
TEST_F(MessageBoxes, AModelessBoxStaysOpenWhileTheProgramGoesOnAndKeepsItsAnswer) {
    std::unique_ptr<ModelessMessageBox> box;
    driver.call(
        [&] { box = std::make_unique<ModelessMessageBox>("In attesa delle altre postazioni", ButtonSet::Cancel); });
    // -1 means not answered yet; pressing "Annulla" turns it into 0, the same number that the
    // waiting box gives for Cancel.
    EXPECT_EQ(box->result(), -1);
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->buttons, std::vector<std::string>{"Annulla"});
    driver.answer("Annulla");
    EXPECT_EQ(box->result(), 0);
    EXPECT_TRUE(driver.alert()) << "it stays until its caller closes it";
    // Destroying the object is what closes the box. It is done inside `driver.call`, as the
    // creation was.
    driver.call([&] { box.reset(); });
    EXPECT_FALSE(driver.alert());
}

TEST_F(MessageBoxes, LongTextsAndEveryIconShowWhole) {
    int result = 0;
    const std::string long_text =
        from_utf8_lossy("La registrazione non quadra: il totale dare è diverso dal totale avere.\r\rControllare le "
                        "righe della registrazione e gli importi in valuta, poi salvarla di nuovo. Se la differenza "
                        "resta, l'arrotondamento dei cambi potrebbe esserne la causa.");
    ask(long_text, ButtonSet::Warning, result);
    EXPECT_EQ(driver.alert()->text.substr(0, 20), "La registrazione non");
    // The text is given with carriage returns and read back with newlines, so the blank line
    // between the two paragraphs appears here as two newlines.
    EXPECT_NE(driver.alert()->text.find("\n\nControllare"), std::string::npos);
    shoot("warning");
    driver.key("Return");
    ask(message_text(-2197), ButtonSet::Error, result);
    EXPECT_EQ(driver.alert()->buttons, std::vector<std::string>{"Correggi"});
    shoot("error");
    driver.key("Return");
    ask(from_utf8_lossy("Generare le partite aperte e gli effetti?"), ButtonSet::GenerateMove, result);
    EXPECT_TRUE(driver.alert());
    shoot("question");
    driver.key("Escape");
    EXPECT_EQ(result, 1);
    ask(from_utf8_lossy("Schede importate: 3, Errori: 0, Warning: 0"), ButtonSet::Information, result);
    EXPECT_TRUE(driver.alert());
    shoot("information");
    driver.key("Return");
    EXPECT_EQ(result, 0);
}

TEST_F(MessageBoxes, ABoxThatOnlyInformsShowsTheInformationIconAndAQuestionTheQuestionMark) {
    const std::vector<std::pair<ButtonSet, std::string>> cases = {
        {ButtonSet::Continue, "IINF"}, {ButtonSet::Cancel, "IINF"},   {ButtonSet::Information, "IINF"},
        {ButtonSet::NoYes, "IASK"},    {ButtonSet::Confirm, "IASK"},  {ButtonSet::Error, "IERR"},
        {ButtonSet::Warning, "IWRN"},  {ButtonSet::Generate, "IASK"},
    };
    for (const auto& [set, icon] : cases) {
        SCOPED_TRACE(icon);
        int result = 0;
        ask("Testo", set, result);
        ASSERT_TRUE(driver.alert());
        const DialogDriver box(driver);
        // All four icons are looked at, so the test also fails when a second icon shows beside the
        // right one.
        for (const std::string other : {"IINF", "IASK", "IERR", "IWRN"})
            EXPECT_EQ(box.is_visible(other), other == icon) << other;
        driver.key("Escape");
    }
}

TEST_F(MessageBoxes, AReportSaysWhatItsTagAndNumberMeanAndTheWordsOfTheProgramsOwnMessage) {
    // The explanation of the tag GETV by itself, expected in the three cases that use this tag.
    const std::string general = "'Dal file non è stata importata nessuna scheda.'";
    struct Case {
        ErrorCode code;
        FourCharCode tag;
        std::vector<std::string> said;
    };
    // The whole check runs inside one call. It builds texts and opens no box, so nothing has to be
    // answered.
    driver.call([&] {
        const Case cases[] = {
            // The tag's explanation, and the message's own words.
            {msg::import_file_empty, "GETV"_cc, {general, to_utf8(program_message_text(msg::import_file_empty))}},
            // A number that is no message has the tag's explanation alone.
            {ER_PARAM, "GETV"_cc, {"Errore: -4 / GETV (Orvex General)", general}},
            // A file that the user may not open is not said to be memory running out.
            {ER_ACCESS_DENIED, "GETV"_cc, {"Errore: -5 / GETV", general}},
            // The explanation of the tag and the number together takes the place of both.
            {-7002, "VBUL"_cc, {"'La lista campi è di un archivio"}},
        };
        for (const Case& c : cases) {
            const std::string text = error_report_text(c.code, c.tag, "riga 3", false);
            for (const std::string& said : c.said)
                EXPECT_THAT(text, testing::HasSubstr(from_utf8_lossy(said))) << text;
            EXPECT_THAT(text, testing::EndsWith("riga 3"));
            // The words for an unknown code must not appear, not even for ER_PARAM, which has no
            // message of its own.
            EXPECT_THAT(text, testing::Not(testing::HasSubstr(program_text("UNKN"_cc))));
        }
        // Looks for the start of a different explanation, which must be left out when the tag and
        // the number together have their own.
        EXPECT_THAT(error_report_text(-7002, "VBUL"_cc, "", false), testing::Not(testing::HasSubstr("'La scheda")));
        // `message_text` gives -5 the same words as -2007. Their absence shows that the report
        // does not take them for a refused file.
        EXPECT_THAT(error_report_text(ER_ACCESS_DENIED, "GETV"_cc, "", false),
                    testing::Not(testing::HasSubstr(from_utf8_lossy(message_text(-2007)))));
    });
}

// Goes through the keys and captions of the error box, for a report that lets the program go on
// and for a fatal one.
TEST_F(MessageBoxes, TheErrorBoxGoesOnAtRiskOrLeavesTheProgram) {
    struct Case {
        bool fatal;
        std::string key;
        bool leaves;
    };
    const Case cases[] = {{false, "Return", false},
                          {false, "Escape", false},
                          {false, "e", true},
                          {false, "Esci dal Programma", true},
                          {false, "Continua a Rischio", false},
                          {true, "Return", true},
                          {true, "Escape", true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        // Empty until `show_error_box` returns, which tells a box that is still open from one that
        // answered false.
        std::optional<bool> leaves;
        // Starts as true, so that the false expected below can come only from the second call
        // having returned.
        bool second = true;
        const std::string report = from_utf8_lossy("Errore: 1 / FINF (File Index Package)\r\rUn'altra riga.");
        driver.call([&] { leaves = show_error_box(report, test.fatal); });
        ASSERT_TRUE(driver.alert());
        EXPECT_EQ(driver.alert()->text, "Errore: 1 / FINF (File Index Package)\n\nUn'altra riga.");
        // Only one error box is open at a time; a report meanwhile shows nothing.
        driver.call([&] { second = show_error_box("di nuovo", false); });
        EXPECT_FALSE(second);
        ASSERT_TRUE(driver.alert());
        // Length tells the two apart here: "Return" and "Escape" have exactly 6 characters and are
        // keys, while the captions are longer. A new caption of 6 characters or fewer would be
        // typed as a key.
        if (test.key.size() > 6)
            driver.answer(test.key);
        else
            driver.key(test.key);
        // Escape leaves the fatal box open with no answer, so Return has to follow for the case to
        // end with true.
        if (test.fatal && test.key == "Escape") {
            // Nothing but its button leaves a fatal report.
            EXPECT_FALSE(leaves);
            ASSERT_TRUE(driver.alert());
            driver.key("Return");
        }
        ASSERT_TRUE(leaves) << "the box is still open";
        EXPECT_EQ(*leaves, test.leaves);
    }
    // Opened for the screenshot. The answer is dropped, and the Return below closes the box before
    // the fixture is torn down.
    driver.call([] { (void)show_error_box(program_text("ERRW"_cc), false); });
    EXPECT_TRUE(driver.alert());
    shoot("error-report");
    driver.key("Return");
}

} // namespace
