#include "app/print/selection_conditions.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "resources/resources.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

class SelectionEditor : public testing::Test {
protected:
    SelectionEditor() {
        EXPECT_OK(open_data_dictionary());
        sel_init_queries();
    }
    ~SelectionEditor() override {
        sel_free_queries();
        close_data_dictionary();
    }

    DialogDriver open(FourCharCode code) {
        driver.call([code] { EXPECT_EQ(sel_open_editor(code), -1); });
        return DialogDriver(driver, driver.window("Selezioni aggiuntive"));
    }

    /// The text stored for a field of one of the query's archives, without its trailing blanks.
    static std::string stored(FourCharCode code, int archive, FourCharCode field) {
        SelectionQuery query;
        EXPECT_GE(sel_find_query(code, query), 0);
        const SelectionArchive& page = query.archives.at(static_cast<std::size_t>(archive));
        const auto place = std::ranges::find(page.fields, field);
        if (place == page.fields.end())
            return "no field";
        const std::string_view text = page.text(static_cast<std::size_t>(place - page.fields.begin()));
        return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
    }

    static bool has_conditions(FourCharCode code) {
        SelectionQuery query;
        return sel_find_query(code, query) >= 0 && query.has_conditions();
    }

    void shoot(DialogDriver& editor, std::string_view name) {
        // For looking at: build/screenshots/selection-NAME.png.
        fs::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/selection-" + std::string(name) + ".png").string(), editor.window());
    }

    Driver driver{dialog_main_proc(registered_procedures())};
};

TEST_F(SelectionEditor, OperatorsFollowTheTextAndALeftPageKeepsItsTextsWhenCancelled) {
    ASSERT_GE(sel_create_query("PART"_cc), 0);
    DialogDriver editor = open("PART"_cc);
    EXPECT_TRUE(editor.is_enabled("QUAR"));
    FormDriver cards(driver, editor);
    cards.enter("Codice", "RO");
    editor.choose("SYMB", "Inizia con");
    EXPECT_EQ(cards.text("Codice"), "RO&");
    EXPECT_EQ(editor.text("SYMB"), "Caratteri Speciali");

    editor.choose("QUAR", "Clienti/Fornitori");
    FormDriver customers(driver, editor);
    EXPECT_EQ(customers.text("Ragione Sociale"), "");
    customers.enter("Ragione Sociale", "ROSSI");
    shoot(editor, "customers");
    editor.press("Annulla");
    EXPECT_FALSE(driver.find_window("Selezioni aggiuntive"));
    // The page that was left kept its text; the one shown at "Annulla" did not, and nothing was compiled.
    EXPECT_EQ(stored("PART"_cc, 0, "PCCD"_cc), "RO&");
    EXPECT_EQ(stored("PART"_cc, 1, "CFDE"_cc), "");
    EXPECT_FALSE(has_conditions("PART"_cc));

    // Opened again, it shows what was kept.
    DialogDriver again = open("PART"_cc);
    EXPECT_EQ(FormDriver(driver, again).text("Codice"), "RO&");
    again.press("Accetta");
    EXPECT_TRUE(has_conditions("PART"_cc));
}

TEST_F(SelectionEditor, AFullFieldTakesNoOperator) {
    ASSERT_GE(sel_create_query("ALLE"_cc), 0);
    DialogDriver editor = open("ALLE"_cc);
    EXPECT_FALSE(editor.is_enabled("QUAR"));
    FormDriver form(driver, editor);
    const std::string full(50, 'X');
    form.enter("Ragione Sociale", full);
    editor.choose("SYMB", "Diverso");
    EXPECT_EQ(form.text("Ragione Sociale"), full);
    form.enter("Località", "MI");
    editor.choose("SYMB", "Gamma");
    EXPECT_EQ(form.text("Località"), "MI\\");
    editor.press("Annulla");
}

TEST_F(SelectionEditor, ANumberThatCannotBeReadKeepsTheEditorOpenOnItsField) {
    ASSERT_GE(sel_create_query("PART"_cc), 0);
    DialogDriver editor = open("PART"_cc);
    editor.choose("QUAR", "Clienti/Fornitori");
    FormDriver customers(driver, editor);
    customers.enter("Listino", "1O");
    editor.choose("QUAR", "Schede Contabili");
    editor.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("non è un numero"));
    driver.answer(driver.alert()->buttons.front());
    // The page of the refused text, with the caret in it.
    ASSERT_TRUE(driver.find_window("Selezioni aggiuntive"));
    EXPECT_EQ(editor.text("QUAR"), "Clienti/Fornitori");
    EXPECT_EQ(FormDriver(driver, editor).current(), "CFLI");
    EXPECT_FALSE(has_conditions("PART"_cc));

    FormDriver(driver, editor).enter("Listino", "10");
    editor.press("Accetta");
    EXPECT_FALSE(driver.find_window("Selezioni aggiuntive"));
    ByteVector buffer;
    EXPECT_EQ(sel_count_conditions("DBCF"_cc, sel_pack_conditions("PART"_cc, buffer)), 1);
}

TEST_F(SelectionEditor, TheCommissionsListIsNarrowedByTheCommissionsFields) {
    ASSERT_GE(sel_create_query("LIPR"_cc), 0);
    DialogDriver editor = open("LIPR"_cc);
    shoot(editor, "commissions");
    FormDriver form(driver, editor);
    EXPECT_GT(form.view().total_fields(), 0);
    form.enter("Agente", "A1");
    editor.press("Accetta");
    EXPECT_TRUE(has_conditions("LIPR"_cc));
    EXPECT_EQ(stored("LIPR"_cc, 0, "PRAG"_cc), "A1");
}

} // namespace
