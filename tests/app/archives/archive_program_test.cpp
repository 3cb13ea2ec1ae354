// An archive of the tests' own, the customers, in the real program: its list, the find window, the conditions of
// "Altre Opzioni", the column chooser, a record template, a code field's lookup and the rights, through the windows a
// user works in.
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/column_chooser.h"
#include "app/archives/field_services.h"
#include "app/archives/record_window.h"
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/commands.h"
#include "app/shell/database_opening.h"
#include "app/shell/record_io.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/members/members.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbzo.h"
#include "tests/app/archives/resources/resources.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/program_registry.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

constexpr int customer_form = 30006;
constexpr int customer_window = 30020; // its list's creation record is 20020
constexpr int customer_sorts = 30021;

struct Customer {
    std::string code;
    int price_list = 0;
    std::string name;
};

/// What the oracle prints for the queries, one line each; without queries, the customers it draws.
std::vector<std::string> python(const std::vector<std::string>& queries = {}) {
    const ProgramResult result = run_python("tests/app/archives/customer_cases.py", queries);
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. After a
    // failure the lines read so far still go back, so callers check the count before they index.
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    std::vector<std::string> lines;
    std::istringstream output(result.output);
    // An empty line keeps its place in the result, so the answer to query i stays at index i.
    for (std::string line; std::getline(output, line);)
        lines.push_back(line);
    return lines;
}

// Reads lines of the form "code price-list name". The two extractions stop at the blank before the
// name, and getline takes the rest, so names with several words stay whole; the erase then drops
// that one leading blank. For "A1 7 Rossi Mario" the rest is " Rossi Mario" and the name "Rossi
// Mario".
std::vector<Customer> drawn_customers() {
    std::vector<Customer> customers;
    for (const std::string& line : python()) {
        std::istringstream words(line);
        Customer customer;
        words >> customer.code >> customer.price_list;
        std::getline(words, customer.name);
        customer.name.erase(0, 1);
        customers.push_back(customer);
    }
    return customers;
}

// Gives an empty string when the record cannot be read, which then shows as a mismatch in the
// comparison with the oracle's codes.
std::string code_of(RecordId id) {
    DBCFRecord customer;
    if (db::read(customer, id).failed())
        return {};
    return std::string(customer.code.trimmed());
}

// Starts the program on an empty archive, fills it with the customers the oracle draws and logs
// in, so that what the windows show can be compared with what Python computes from the same data.
// Work on the program's own state mostly goes through driver->call; keys, clicks and dialogs go
// through the drivers.
class CustomerArchive : public testing::Test {
protected:
    CustomerArchive() {
        make_empty_archive_with_wizard(*driver);
        // The records are appended before log_in, so the list already finds them when it is first
        // opened. A failed ASSERT leaves just this lambda: the constructor would go on to log in
        // with fewer customers.
        driver->call([this] {
            for (const Customer& drawn : customers) {
                DBCFRecord customer;
                customer.code = drawn.code;
                customer.name = drawn.name;
                customer.price_list = static_cast<std::int16_t>(drawn.price_list);
                ASSERT_OK(db::append(customer));
            }
        });
        log_in();
    }
    ~CustomerArchive() override { driver.reset(); }

    /// The members of the two windows, the declaration and the handler; a login gives the descriptor.
    void log_in() {
        // The order matters: the members must exist before the declaration, which holds their
        // numbers, and the declaration must be in place before the database is reopened, as that
        // login makes the descriptor archive() looks for. The restart test runs all of it again
        // for its second program.
        driver->call([this] {
            register_record_tests_resources();
            list_member = SHMemberAdd(main_member, "MXCF"_cc, {}, MemberClass::Window, MemberFlags::None, {}).value();
            // The record window's commands go to run_record_command, while the list member above
            // is added without a handler.
            record_member = SHMemberAdd(main_member, "FMCF"_cc, {}, MemberClass::Window, MemberFlags::None,
                                        [](int number, MemberMessage message, Arg a, Arg b) {
                                            return run_record_command(number, message, a, b);
                                        })
                                .value();
            declare_archive({.archive = "DBCF"_cc,
                             .title = "Clienti di prova",
                             .list_member = list_member,
                             .record_member = record_member,
                             .record_layout = customer_window,
                             .form = customer_form,
                             .sort_menu = customer_sorts,
                             .columns = {"CFCD"_cc, "CFDE"_cc, "CFLI"_cc},
                             .table = false});
            (void)close_database();
            open_database();
        });
    }

    // Looked up on each call instead of being kept, so it also finds the descriptor made by the
    // second login. It dereferences the result unchecked and therefore needs log_in to have run.
    ArchiveDesc& archive() const { return *find_archive_desc("DBCF"_cc); }

    DialogDriver open_list() {
        // 30020 - 10000 = 20020, the list's creation record. The window number is read from the
        // member after the call, once the list has been opened.
        driver->call([this] { EXPECT_NE(open_archive_list_window(list_member, customer_window - 10000, 0), 0); });
        return DialogDriver(*driver, SHMemberEntry(list_member)->window);
    }

    // Empty when the record window has not been opened or has been closed. The closed flag is
    // tested too, because a member can still hold its dialog after the window is gone. Tests use
    // the empty result to show that a refused command opened nothing.
    std::optional<DialogDriver> record_window() {
        const Member* member = SHMemberEntry(archive().record_window);
        if (!member || !member->dialog || member->dialog->closed)
            return std::nullopt;
        return DialogDriver(*driver, member->window);
    }

    // Rows count from 1, like the positions the oracle prints for its "locate" queries.
    int shown_row(DialogDriver& list) { return LSGetSelection(*WMGetListControl(list.dialog(), "INDX"_cc)); }

    // Reads the row as the list does: read_list_record leaves the record in the archive's list
    // entry, and its bytes are copied into a DBCFRecord. The row follows the list's current order
    // and selection, so the same number can give another customer after a sort or search. A row
    // that cannot be read gives an empty string.
    std::string code_of_row(int row) {
        std::string code;
        driver->call([&] {
            if (read_list_record(archive(), row).failed())
                return;
            DBCFRecord record;
            std::memcpy(&record, list_entry(archive()).data(), sizeof record);
            code = std::string(record.code.trimmed());
        });
        return code;
    }

    /// The codes of the selection, in its rows' order.
    std::string selected_codes() {
        std::string codes;
        // Without a selection there are no rows to walk and the result is empty, not the codes of
        // the whole archive.
        const int rows = archive().list.selection ? static_cast<int>(archive().list.selection->size()) : 0;
        for (int row = 1; row <= rows; ++row)
            codes += (row > 1 ? " " : "") + code_of_row(row);
        return codes;
    }

    /// The selection's codes in code order, as the oracle gives the conditions' results.
    std::string selected_codes_sorted() {
        // Goes through the selection's record ids instead of its rows, so the result does not
        // depend on how the list is sorted. The selection is dereferenced unchecked: callers
        // assert that there is one first.
        std::vector<std::string> codes;
        for (const RecordSpec& spec : *archive().list.selection)
            codes.push_back(code_of(spec.id.get()));
        std::ranges::sort(codes);
        std::string joined;
        for (const std::string& code : codes)
            joined += (joined.empty() ? "" : " ") + code;
        return joined;
    }

    void type_ahead(std::string_view text) {
        driver->type(text);
        // The clock is moved on after the letters, so that a following text does not come straight
        // after this one as if it continued the same word.
        driver->advance(std::chrono::milliseconds(600));
    }

    /// A click on the title of the name's column, which the code's narrow column leaves well to the right.
    void click_name_header(DialogDriver& list) {
        const DialogItem& rows = list.item("INDX");
        driver->click(list.window(), {rows.rect.left + 200, rows.rect.top + 8});
    }

    /// The find window of the list, with the index, the mode and the text.
    DialogDriver find(DialogDriver& list, int key, std::string_view mode, std::string_view text) {
        // Leaves the window filled in but not yet searched, so that the caller can take its
        // picture first and then press "Trova" itself.
        list.press("Trova");
        DialogDriver window(*driver);
        window.select_row("KEYL", key);
        window.choose("MODO", mode);
        FormDriver(*driver, window).enter("STRN", text);
        return window;
    }

    /// A condition typed in "Altre Opzioni", then searched for.
    void find_by_condition(DialogDriver& list, std::string_view field, std::string_view condition,
                           std::string_view shot = {}) {
        list.press("Trova");
        DialogDriver window(*driver);
        window.press("Altre Opzioni");
        // The editor is found by its title, as the find window is still open beneath it and is
        // needed again afterwards.
        DialogDriver editor(*driver, driver->window("Selezioni aggiuntive"));
        FormDriver(*driver, editor).enter(field, condition);
        if (!shot.empty())
            shoot(shot, editor.window());
        editor.press("Accetta");
        // After "Accetta" the find window shows ACTI as the sign that conditions are set; the
        // search that follows must close the window.
        EXPECT_TRUE(window.is_visible("ACTI"));
        window.press("Trova");
        EXPECT_TRUE(window.dialog().closed);
    }

    // Without a window the picture is of the whole screen. The name "list" gives
    // screenshots/customers-list.png under the build path, and the folder is made if it is not
    // there yet.
    void shoot(std::string_view name, WindowId window = WindowId::None) {
        fs::create_directories(build_path("screenshots"));
        const std::string path = build_path("screenshots/customers-" + std::string(name) + ".png").string();
        if (window == WindowId::None)
            driver->screenshot(path);
        else
            driver->screenshot(path, window);
    }

    // Initialised before the driver and before the constructor's body, which appends these
    // customers.
    std::vector<Customer> customers = drawn_customers();
    // Optional so that the restart test can end this program and start a second one within the
    // same fixture.
    std::optional<Driver> driver{std::in_place, moxal_main_proc};
    int list_member = 0;
    int record_member = 0;
};

// Runs the same searches in the program and in the oracle. The queries go to Python in one call,
// type-ahead texts first and find-window searches after them, so the answers are found by
// position: 0 to 6 for the former, 7 to 11 for the latter.
TEST_F(CustomerArchive, TypeAheadTheHeaderAndTheSearchesSelectWhatPythonSelects) {
    ASSERT_EQ(customers.size(), 500u);
    // The digit is the index searched: the first four texts need the list in code order, the last
    // three in name order.
    const std::vector<std::string> located = {"locate 1 M",   "locate 1 Z9",  "locate 1 A0", "locate 1 ZZ",
                                              "locate 2 ros", "locate 2 MOB", "locate 2 zz"};
    const std::vector<std::string> searches = {"begins rossi", "contains 100%", "contains dell'Est", "range", "below"};
    std::vector<std::string> queries = located;
    queries.insert(queries.end(), searches.begin(), searches.end());
    const std::vector<std::string> expected = python(queries);
    // The code below indexes the answers by query number, so a missing line has to stop the test
    // here.
    ASSERT_EQ(expected.size(), queries.size());

    DialogDriver list = open_list();
    EXPECT_EQ(list.text("NTOT"), "500");
    const auto locate = [&](std::size_t i) {
        const int before = shown_row(list);
        (void)driver->take_beeps();
        // "locate 1 " is nine characters long, so "locate 1 Z9" leaves "Z9" to type.
        type_ahead(located[i].substr(9));
        // The oracle prints 0 when no customer matches; the list must then beep once and stay on
        // its row.
        if (expected[i] == "0") {
            EXPECT_EQ(driver->take_beeps(), 1) << located[i];
            EXPECT_EQ(shown_row(list), before) << located[i];
        } else {
            EXPECT_EQ(std::to_string(shown_row(list)), expected[i]) << located[i];
        }
    };
    for (std::size_t i = 0; i < 4; ++i)
        locate(i);
    // The name's title orders the list by its index.
    click_name_header(list);
    EXPECT_EQ(archive().list.key_number, 2);
    EXPECT_EQ(list.value("SORT"), 2);
    for (std::size_t i = 4; i < located.size(); ++i)
        locate(i);
    shoot("list", list.window());

    // Several records found become the selection, in the order of the index searched; "Trova Tutti" ends it.
    const std::size_t first_search = located.size();
    const struct {
        std::string_view mode;
        std::string_view text;
    } by_name[] = {{"Comincia con:", "rossi"}, {"Contiene:", "100%"}, {"Contiene:", "dell'Est"}};
    // Answers 7, 8 and 9 belong to these three searches. Each round ends the selection with "Trova
    // Tutti", so the next one starts from the whole archive.
    for (std::size_t i = 0; i < std::size(by_name); ++i) {
        DialogDriver window = find(list, 2, by_name[i].mode, by_name[i].text);
        if (i == 2)
            shoot("find", window.window());
        window.press("Trova");
        ASSERT_TRUE(archive().list.selection) << by_name[i].text;
        EXPECT_EQ(selected_codes(), expected[first_search + i]) << by_name[i].text;
        EXPECT_EQ(list.text("NSEL"), std::to_string(archive().list.selection->size()));
        // The order box is disabled while a selection is shown, yet a click on the title can still
        // sort it, as seen further down.
        EXPECT_FALSE(list.is_enabled("SORT"));
        list.press("Trova Tutti");
        EXPECT_FALSE(archive().list.selection);
        EXPECT_EQ(list.text("NSEL"), "500");
    }

    // The conditions of "Altre Opzioni"; a header click sorts what they selected by the name.
    find_by_condition(list, "Ragione Sociale", "A\\M", "conditions");
    ASSERT_TRUE(archive().list.selection);
    EXPECT_EQ(selected_codes_sorted(), expected[first_search + 3]);
    click_name_header(list);
    // The oracle is asked a second time, with the codes it gave itself, for their order by name;
    // unlike the check before the click, this one compares the order too.
    EXPECT_EQ(selected_codes(), python({"sort " + expected[first_search + 3]}).at(0));
    shoot("selection", list.window());
    list.press("Trova Tutti");
    find_by_condition(list, "Listino", "<100~!50");
    ASSERT_TRUE(archive().list.selection);
    // Answer 11, the oracle's "below" query, holds the result for this condition on the price
    // list.
    EXPECT_EQ(selected_codes_sorted(), expected[first_search + 4]);
    list.press("Trova Tutti");
    EXPECT_FALSE(archive().list.selection);

    // One record found opens it.
    const Customer& one = customers[123];
    // A code that fits a single customer makes no selection: the record window opens straight
    // away, and settle lets that finish before it is looked for.
    find(list, 1, "E' uguale a:", one.code).press("Trova");
    driver->settle();
    EXPECT_FALSE(archive().list.selection);
    const auto shown = record_window();
    ASSERT_TRUE(shown);
    EXPECT_EQ(FormDriver(*driver, *shown).text("Codice"), one.code);
    EXPECT_EQ(FormDriver(*driver, *shown).text("Ragione Sociale"), one.name);
}

} // namespace

namespace {

/// The titles and widths of the list's columns.
std::vector<std::string> columns_of(const ArchiveDesc& archive) {
    // Title and width are joined into one string, as in "Zona 4", so one comparison covers titles,
    // widths and order.
    std::vector<std::string> titles;
    for (const ListColumn& column : archive.list.columns)
        titles.push_back(std::string(column.title_text()) + " " + std::to_string(column.width()));
    return titles;
}

TEST_F(CustomerArchive, ChosenColumnsTheirWidthsAndATemplateSurviveARestartAndAnnullaRestoresTheColumns) {
    DialogDriver list = open_list();
    const std::vector<std::string> before = columns_of(archive());
    // The second column is replaced by index below, so there must be at least two.
    ASSERT_GE(before.size(), 2u);
    // Turns a title into its row in the chooser's list of available fields, counting from 1. A
    // title that is not found fails the expectation and gives a row past the end.
    const auto field_row = [&](std::string_view title) {
        const auto& fields = archive().list.available_fields;
        const auto found = std::ranges::find(fields, title, &ListColumn::title_text);
        EXPECT_NE(found, fields.end()) << title;
        return static_cast<int>(found - fields.begin()) + 1;
    };

    // The declaration's columns, as the dictionary has none for the customers.
    std::vector<std::string> titles;
    for (const ListColumn& column : archive().list.columns)
        titles.emplace_back(column.title_text());
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Codice", "Ragione Sociale", std::string("Località"_w), "Partita IVA"}));

    // "Colonne": the zone is added, and the name's column narrowed.
    list.press("Colonne");
    DialogDriver chooser(*driver);
    chooser.select_row("FAVA", field_row("Zona"));
    chooser.press("> >");
    // Row 2 of the shown columns is the name, the same column as chosen[1] below, which counts
    // from 0.
    chooser.select_row("FSHO", 2);
    chooser.press("Opzioni");
    DialogDriver options(*driver);
    options.enter("WIDE", "25");
    options.press("Accetta");
    shoot("chooser", chooser.window());
    chooser.press("Accetta");
    std::vector<std::string> chosen = before;
    chosen[1] = "Ragione Sociale 25";
    // A column the user has not sized is as wide as its title.
    chosen.push_back("Zona 4");
    EXPECT_EQ(columns_of(archive()), chosen);

    // Changes that end in "Annulla" leave the columns as they were.
    list.press("Colonne");
    DialogDriver again(*driver);
    // The last shown row is the zone added just before. It is removed and another field added, so
    // "Annulla" has both a removal and an addition to undo.
    again.select_row("FSHO", static_cast<int>(chosen.size()));
    again.press("Elimina");
    again.select_row("FAVA", field_row("Agente"));
    again.press("> >");
    again.press("Annulla");
    EXPECT_EQ(columns_of(archive()), chosen);

    // A template: the list's "Modello" opens the record window in template mode.
    list.press("Modello");
    auto model = record_window();
    ASSERT_TRUE(model);
    EXPECT_THAT(driver->title(model->window()), HasSubstr("Modello di"));
    FormDriver(*driver, *model).enter("Listino", "7");
    model->press("Accetta");
    // Still 500: accepting the template has not added a customer.
    EXPECT_EQ(db::count("DBCF"_cc).value(), 500);

    // The first program has to end and its driver be destroyed before the registry is renewed and
    // a second one started. The archive is not made again, so the columns and the template can
    // only come from what the first run stored.
    driver->close(WindowId::Frame);
    ASSERT_TRUE(driver->exit_code());
    driver.reset();
    // A new process would start with no commands, declarations or columns: this one forgets those of the first start.
    renew_program_registry();
    column_cache() = {};
    driver.emplace(moxal_main_proc);
    log_in();
    EXPECT_EQ(columns_of(archive()), chosen);

    DialogDriver reopened = open_list();
    reopened.press("Aggiungi");
    auto fresh = record_window();
    ASSERT_TRUE(fresh);
    FormDriver page(*driver, *fresh);
    // The new record starts with an empty price list, so the 7 that appears after "Modello" must
    // come from the template.
    EXPECT_EQ(page.text("Listino"), "");
    fresh->press("Modello");
    EXPECT_EQ(page.text("Listino"), "7");
}

// Opens the zones' list beside the customers' record window and notes its state, then uses the
// lookup on the same archive with another index and a filter. Both work with the zones'
// descriptor, so a lookup that did not restore it would show in the open list.
TEST_F(CustomerArchive, ACodeFieldsLookupFiltersGivesTheChosenCodeAndLeavesTheTablesOpenListAsItWas) {
    driver->call([] {
        for (const auto& [code, description] :
             {std::pair{"N1", "Nord Ovest"}, std::pair{"N2", "Nord Est"}, std::pair{"S1", "Sud"}}) {
            TBZORecord zone;
            zone.code = code;
            zone.description = description;
            ASSERT_OK(db::append(zone));
        }
    });
    // The zones' own list, ordered by description with its last row chosen.
    const ArchiveDecl& zones = *find_archive_decl(TBZORecord::archive_code);
    driver->call([&] { (void)open_archive_list_window(zones.list_member, zones.list_layout(), zones.record_member); });
    DialogDriver zone_list(*driver, SHMemberEntry(zones.list_member)->window);
    zone_list.choose("SORT", "Descrizione");
    // By description the order is Nord Est, Nord Ovest, Sud, so row 3 is the zone S1.
    zone_list.select_row("INDX", 3);
    ArchiveDesc& zone_desc = *find_archive_desc(TBZORecord::archive_code);
    const auto zone_rows = [&] {
        std::vector<std::vector<std::string>> rows;
        for (int row = 1; row <= 3; ++row)
            rows.push_back(zone_list.row("INDX", row));
        return rows;
    };
    // Taken after the sort and the choice of row, since this is the state the lookup has to leave
    // behind.
    const auto rows_before = zone_rows();
    const int key = zone_desc.list.key_number, position = zone_desc.list.list_position,
              count = zone_desc.list.list_count;

    DialogDriver list = open_list();
    list.press("Aggiungi");
    auto window = record_window();
    ASSERT_TRUE(window);
    FormDriver page(*driver, *window);
    page.click("Zona");
    // Ctrl-D is also the menu's "Duplica", but a code field takes it for its lookup.
    driver->key("Ctrl+D");
    DialogDriver lookup(*driver);
    // A new window must be on top; otherwise the steps below would act on the record window
    // itself.
    ASSERT_NE(lookup.window(), window->window());
    lookup.select_row("KEYL", 2);
    FormDriver(*driver, lookup).enter("STRN", "Nord");
    lookup.press("Trova");
    // "Nord" fits N1 and N2 but not "Sud", so two of the three zones remain.
    EXPECT_EQ(lookup.maximum("LIST"), 2);
    lookup.select_row("LIST", 2);
    shoot("lookup", lookup.window());
    shoot("record", window->window());
    // Read before "Accetta", while the lookup window is still there to be asked.
    const std::vector<std::string> chosen = lookup.row("LIST", 2);
    lookup.press("Accetta");
    ASSERT_FALSE(chosen.empty());
    EXPECT_THAT(chosen.front(), HasSubstr(page.text("Zona")));
    // Needed beside the check above, because an empty field would count as a substring of any
    // text.
    EXPECT_THAT((std::vector<std::string>{"N1", "N2"}), testing::Contains(page.text("Zona")));

    EXPECT_EQ(zone_desc.list.key_number, key);
    EXPECT_EQ(zone_desc.list.list_position, position);
    EXPECT_EQ(zone_desc.list.list_count, count);
    EXPECT_FALSE(zone_desc.list.selection);
    EXPECT_EQ(zone_rows(), rows_before);
}

// Tries each change from the list and then from an open record, and expects the same refusal for
// all of them, while viewing stays possible.
TEST_F(CustomerArchive, AUserWithOnlyTheViewRightIsRefusedEveryChange) {
    // The right is put straight into the session's user, after the fixture's login. Code and mask
    // belong together by their index, here 0.
    driver->call([] {
        TBPURecord& user = session().user;
        user.right_codes[0] = "DBCF"_cc;
        user.right_masks[0] = UserRights(to_underlying(Right::View));
    });
    DialogDriver list = open_list();
    // Runs the action, expects the refusal and answers it with its first button, so that no alert
    // is left open in front of the next action. A failed ASSERT leaves the lambda, not the test.
    const auto refused = [&](std::string_view what, const std::function<void()>& action) {
        action();
        ASSERT_TRUE(driver->alert()) << what;
        EXPECT_THAT(driver->alert()->text, HasSubstr("non ha il permesso")) << what;
        driver->answer(driver->alert()->buttons.front());
    };
    list.select_row("INDX", 4);
    refused("add", [&] { list.press("Aggiungi"); });
    refused("delete", [&] { list.press("Cancella"); });
    refused("template", [&] { list.press("Modello"); });
    // Neither "Aggiungi" nor "Modello" may have opened the record window before the refusal.
    EXPECT_FALSE(record_window());

    // Noted before "Consulta", to show that the window opens on the row chosen in the list.
    const std::string code = code_of_row(4);
    list.press("Consulta");
    auto window = record_window();
    ASSERT_TRUE(window);
    EXPECT_EQ(FormDriver(*driver, *window).text("Codice"), code);
    refused("modify", [&] { window->press("Modifica"); });
    refused("new", [&] { window->press("Nuovo"); });
    refused("duplicate", [&] { driver->menu("DUPL"_cc); });
    // The refused commands must leave the window in read-only state and, as the count shows, the
    // archive with its 500 customers.
    EXPECT_EQ(archive().window.edit_state, EditState::ReadOnly);
    EXPECT_EQ(db::count("DBCF"_cc).value(), 500);
}

} // namespace
