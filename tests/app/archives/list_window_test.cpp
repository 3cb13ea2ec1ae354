/*
 * Drives the list window of an archive, here the VAT codes of a test company, and compares what it
 * shows, selects and deletes with the database and with the answers of a Python script. The
 * ListWindow fixture fills the database, registers the window templates and starts a driver; each
 * of its tests then logs in, in most cases through open_list, and works on the archive's
 * descriptor, which the window and the list functions share. The record window is replaced by a
 * procedure that notes its messages, so a test can see which record it was asked to show. The
 * tests after the fixture's call the comparing, sorting, row formatting, window code and cascade
 * functions directly, without a window.
 */
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/list_selection.h"
#include "app/archives/list_window.h"
#include "app/print/selection_conditions.h"
#include "app/procedures.h"
#include "app/shell/coded_fields.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/record_io.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "database/request.h"
#include "framework/runtime/app_resources.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/windows/windows.h"
#include "records/tables/tbai.h"
#include "records/warehouse/dbmg.h"
#include "resources/archives/list_windows.h"
#include "resources/database/messages.h"
#include "resources/framework/members.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <sstream>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The fixture registers its window templates under these numbers. The archive list and the table
// list carry the same code, MXAI, and differ in layout and procedure; open_list chooses between
// them by table_.
constexpr int list_window_number = 2090;
constexpr int record_window_number = 12090;
constexpr int table_window_number = 2091;

/// What the record window member was told.
struct RecordMessage {
    // Holds numbers from 1024 upwards, since the record window's procedure passes the lower ones
    // on without noting them.
    int message;
    RecordId id;
};

/// 500 VAT codes: codes that are not in the order of their numbers, and descriptions of mixed case, all different.
std::vector<std::pair<std::string, std::string>> vat_codes(int count) {
    // Ten words, picked by the last two digits of the record's number: record 1 becomes "Ordinaria
    // aliquota 1", record 23 "Esente ridotta 23". The number at the end keeps descriptions apart
    // where both words repeat.
    static const char* const words[] = {"aliquota", "Ordinaria", "ridotta", "Esente", "agricola",
                                        "SPECIALE", "dell'Est",  "100%",    "minima", "Marche"};
    std::vector<std::pair<std::string, std::string>> codes;
    for (int i = 1; i <= count; ++i) {
        // 9973 is prime, so numbers below it give different remainders. Two codes would be equal
        // only if their remainders differed by a multiple of 13000, the least common multiple of
        // 26 and 1000, which is out of reach below 9973. Record 1 gives 379, hence "P379"; record
        // 500 gives 13, hence "N013".
        const int scrambled = (i * 379) % 9973;
        std::string code = TXFormat("%c%03d", static_cast<char>('A' + scrambled % 26), scrambled % 1000);
        std::string description = std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i);
        codes.emplace_back(code.substr(0, 4), description);
    }
    return codes;
}

// The members are built before the constructor's body runs, so the company's database and the
// driver already exist when the records go in. A test that needs the table list, other rights or a
// further record sets them up before it calls open_list.
class ListWindow : public testing::Test {
protected:
    ListWindow() {
        // The dictionary has to be open first, because the common pool is loaded from its file.
        must(open_data_dictionary());
        must(load_common_pool(data_dictionary().file));
        for (const auto& [code, description] : records_) {
            db::Request<TBAIRecord> vat;
            vat.record.code = code;
            vat.record.description = description;
            // The id that the insertion returns is kept by code, so that a test can go from the
            // code it reads in a row to the record it expects to be shown or deleted.
            ids_[code] = static_cast<RecordId>(must(vat.insert()));
        }
        // Read after the insertions, so that the catalogue already counts the 500 records that the
        // list will show.
        read_catalogue();
        register_app_resource(
            list_window_number,
            WindowCreateData{.code = "MXAI"_cc,
                             .flags = NewWindowFlags::Visible | NewWindowFlags::SystemMenu | NewWindowFlags::Resizable,
                             .layout = layouts::archive_list,
                             .procedure = "archive_list_window_proc",
                             .title = "Aliquote IVA"});
        register_app_resource(
            table_window_number,
            WindowCreateData{.code = "MXAI"_cc,
                             .flags = NewWindowFlags::Visible | NewWindowFlags::SystemMenu | NewWindowFlags::Resizable,
                             .layout = layouts::table_list,
                             .procedure = "table_list_window_proc",
                             .title = "Aliquote IVA"});
        register_app_resource(record_window_number,
                              WindowCreateData{.rect = {0, 0, 300, 200},
                                               .code = "FMAI"_cc,
                                               .flags = NewWindowFlags::Visible | NewWindowFlags::SystemMenu,
                                               .title = "Aliquota IVA"});
        // Answers only the request to describe the archive; other events are accepted without
        // doing anything. The handler captures the fixture, so it sees the member numbers and
        // table_ as they are when the descriptor is built, not as they were at registration.
        register_archive_handler("TBAI"_cc, [this](ArchiveDesc& archive, ArchiveEvent event, Arg, Arg) {
            if (event == ArchiveEvent::Describe)
                describe(archive);
            return ErrorCode(ok);
        });
    }
    // Undoes the constructor in reverse order: the pool goes before the dictionary it came from.
    // The body runs before the members are destroyed, so the driver and the company still exist at
    // this point. Closing the dictionary also matters to the tests that expect to start without
    // one.
    ~ListWindow() override {
        free_common_pool();
        close_data_dictionary();
    }

    /// The resources come before the driver, which loads the program's members from them as it starts.
    static ProcedureTable procedures() {
        register_program_resources();
        return program_procedures();
    }

    // Asks the database for its catalogue and stores it in the session, as the counters read it
    // from there and not from the database. A test calls it again when the list is to learn of
    // records added elsewhere.
    static void read_catalogue() {
        QRMLocalRequest header;
        QRMFillSimpleHeader(header, FourCharCode::None, RequestCode::Catalogue, 0);
        QRMRequestRef request = QRMInitNewReq(header);
        must(QRMProcessReq(*request));
        const CatalogueReply reply = catalogue_reply(*request);
        // The entries are copied into the session before the request that brought them is
        // destroyed.
        session().catalogue.assign(reply.entries.begin(), reply.entries.end());
        session().company_name = "Alfa";
        must(QRMDestroyReq(request));
    }

    // Fills the descriptor from the fixture's state. The member numbers have to be set by then,
    // which is why log_in adds both members before it builds the descriptors.
    void describe(ArchiveDesc& archive) {
        archive.list_window = list_member_;
        archive.record_window = record_member_;
        archive.record_layout_id = record_window_number;
        archive.copy_window = "KOAI"_cc;
        if (table_)
            archive.flags = ArchiveFlags::TableList;
        archive.list.columns = {column("Codice", "AICD"_cc, 6), column("Descrizione", "AIDE"_cc, 30)};
    }

    // Finds the field by its code and turns the width in characters into a format word. The title
    // is copied without a check of its length, so it must fit the column's title array.
    static ListColumn column(std::string_view title, FourCharCode code, int width) {
        ListColumn column;
        std::copy(title.begin(), title.end(), column.title.begin());
        EXPECT_OK(FVFindField(TBAIRecord::layout().fields, code, &column.field));
        column.format = FieldFormat(static_cast<std::size_t>(width)).word();
        return column;
    }

    /// Logs in: the members of the two windows and the descriptor; the record window only hears its messages.
    void log_in() {
        driver.call([this] {
            list_member_ = must(SHMemberAdd(members::mbas, "MXAI"_cc, {}, MemberClass::Window, MemberFlags::None, {}));
            record_member_ = must(SHMemberAdd(members::mbas, "FMAI"_cc, {}, MemberClass::Window, MemberFlags::None,
                                              [this](int member, MemberMessage message, Arg a, Arg b) {
                                                  const auto number = static_cast<int>(message);
                                                  // Messages below 1024 get the usual handling of a
                                                  // window member. The others are noted with their
                                                  // first argument, taken as a record id, and answered
                                                  // with 1, so no real record window is needed to see
                                                  // what it was told.
                                                  if (number < 1024)
                                                      return SHWindowMemberProc(member, message, a, b);
                                                  told.push_back({number, a.integer()});
                                                  return ErrorCode(1);
                                              }));
            // Comes last, because describing the archive copies the two member numbers just
            // obtained.
            must(build_archive_descriptors());
        });
    }

    // Dereferences the result of the search at once, so it may be called only between log_in and
    // the end of the session. Where the descriptor may be absent, the tests call find_archive_desc
    // themselves.
    ArchiveDesc& archive() const { return *find_archive_desc("TBAI"_cc); }

    // Logs in on every call, so a test that closed the list can open it again through here. The
    // result of opening stays in opened, which is not zero on success.
    DialogDriver open_list() {
        log_in();
        driver.call([this] {
            opened = open_archive_list_window(list_member_, table_ ? table_window_number : list_window_number,
                                              record_member_);
        });
        EXPECT_NE(opened, 0);
        EXPECT_TRUE(find_archive_desc("TBAI"_cc));
        return DialogDriver(driver, driver.window("Aliquote IVA - " + company_title()));
    }

    /// The VAT codes are shared by all companies: the list names the books, not the company.
    static std::string company_title() { return "Alfa"; }

    /// What Python selects from the same records.
    std::vector<std::string> python(const std::vector<std::string>& queries) const {
        // The script gets the records on its input, one a line with a tab between code and
        // description, and the queries as arguments. It answers with one line for each query, in
        // the same order, so the tests compare by index. "locate" takes a column number and a text
        // and gives a row, 0 when nothing is found; "sort" takes codes and gives them back in
        // order.
        std::ostringstream input;
        for (const auto& [code, description] : records_)
            input << code << '\t' << description << '\n';
        const ProgramResult result = run_python("tests/app/archives/list_cases.py", queries, input.str());
        EXPECT_EQ(result.exit_code, 0) << result.errors;
        std::vector<std::string> lines;
        std::istringstream output(result.output);
        for (std::string line; std::getline(output, line);)
            lines.push_back(line);
        return lines;
    }

    int shown_row() { return LSGetSelection(*WMGetListControl(DialogDriver(driver).dialog(), "INDX"_cc)); }

    // The clock moves on by 600 milliseconds after the typing, so callers look at the row and the
    // beeps only once that time has passed.
    void type_ahead(std::string_view text) {
        driver.type(text);
        driver.advance(std::chrono::milliseconds(600));
    }

    // Reads the row through the descriptor, as the list functions do, and so follows the current
    // index or the sorted selection. It gives the record at that position now, which can differ
    // from the one drawn there if another workstation has changed the archive; tests that care
    // read the code beforehand. A row that cannot be read gives an empty string.
    std::string code_of_row(int row) {
        ArchiveDesc& desc = archive();
        if (read_list_record(desc, row).failed())
            return {};
        TBAIRecord record;
        // The entry is plain bytes; copying them into a record avoids reading fields through a
        // pointer of another type or alignment.
        std::memcpy(&record, list_entry(desc).data(), sizeof record);
        return std::string(record.code.trimmed());
    }

    void shoot(std::string_view name) {
        fs::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + std::string(name) + ".png").string());
    }

    // Declared first, since the constructor inserts these records and python sends the same ones
    // to the script: both sides work on one set of data.
    std::vector<std::pair<std::string, std::string>> records_ = vat_codes(500);
    std::map<std::string, RecordId> ids_;
    // Declared before the driver, so the company is set up before the program starts and goes away
    // only after the driver has been destroyed.
    TestCompany company;
    Driver driver{dialog_main_proc(procedures())};
    int list_member_ = 0;
    int record_member_ = 0;
    int opened = 0;
    // Chooses the table list's template in open_list and the matching flag in describe. It has to
    // be set before open_list, because the descriptor takes the flag when it is built.
    bool table_ = false;
    // Grows through the whole test; the tests clear it just before the action they check, so that
    // what is left comes from that action.
    std::vector<RecordMessage> told;
};

// Follows one list from opening to closing and reopening, so the steps build on each other: the
// rows are checked before any is chosen, and the size is changed just before the list is closed.
TEST_F(ListWindow, OpensWithItsCountsTitleAndRowsAndComesForwardWhenOpen) {
    DialogDriver list = open_list();
    EXPECT_NE(opened, 0);
    EXPECT_EQ(list.text("NTOT"), "500");
    EXPECT_EQ(list.text("NSEL"), "500");
    EXPECT_THAT(driver.title(list.window()), testing::StartsWith("Aliquote IVA - "));
    EXPECT_EQ(list.maximum("INDX"), 500);
    EXPECT_THAT(list.row("INDX", 1), testing::Contains(HasSubstr(code_of_row(1))));
    // No row has been chosen yet, so there is no record to consult, while adding one needs no row.
    EXPECT_FALSE(list.is_enabled("Consulta"));
    EXPECT_TRUE(list.is_enabled("Aggiungi"));
    // Without a size of its own, the list opens wide enough for its columns and tall enough for a page of rows, no
    // narrower than its buttons need and within the desk.
    const Rect placed = WMGetClientRectInParent(list.window());
    const ListControl* rows = WMGetListControl(list.dialog(), "INDX"_cc);
    ASSERT_TRUE(rows);
    EXPECT_GE(rows->visible_rows, 16);
    EXPECT_GE(placed.width(), std::max(515, get_list_columns_width(archive().list.columns)));
    EXPECT_TRUE(WMGetDeskRect(DeskFlags::ClientOnly).contains(placed));
    shoot("archive-list");

    // Opening a list that is already open gives -1 instead of a second window.
    driver.call([this] { opened = open_archive_list_window(list_member_, list_window_number, record_member_); });
    EXPECT_EQ(opened, -1);

    // The first column of the current row goes to the clipboard without its trailing blanks.
    list.select_row("INDX", 3);
    driver.call([this] { EXPECT_TRUE(copy_list_cell_to_clipboard(archive(), 0)); });
    EXPECT_EQ(driver.clipboard(), code_of_row(3));

    // With Shift, the arrows go to the ends of the list, not to the next row: from row 3 to 500,
    // then to 1.
    driver.key("Shift+Down");
    EXPECT_EQ(shown_row(), 500);
    driver.key("Shift+Up");
    EXPECT_EQ(shown_row(), 1);

    // A list the user sized opens again as it was left.
    driver.resize(list.window(), 640, 330);
    const Size sized = WMGetClientRectInParent(list.window()).size();
    driver.key("Escape");
    EXPECT_FALSE(driver.find_window("Aliquote IVA - " + company_title()));
    // A closed list holds no place in the cascade; -1 stands for no slot.
    EXPECT_EQ(archive().list.cascade_slot, -1);
    DialogDriver again = open_list();
    EXPECT_EQ(WMGetClientRectInParent(again.window()).size(), sized);
}

TEST_F(ListWindow, TypeAheadAndTheHeaderClickSelectWhatPythonSelects) {
    DialogDriver list = open_list();
    const std::vector<std::string> typed = {"k", "K5", "z999", "b0"};
    std::vector<std::string> queries;
    // The digit after "locate" is the column searched: the short texts look among the codes, the
    // longer ones among the descriptions. The script gets all the queries at once, but the list
    // can search by description only after its order has been changed, so the searches run in two
    // halves.
    for (const std::string& text : typed)
        queries.push_back("locate 1 " + text);
    for (const char* text : {"ridotta m", "ESENTE", "speciale speciale 9"})
        queries.push_back("locate 2 " + std::string(text));
    const std::vector<std::string> expected = python(queries);
    ASSERT_EQ(expected.size(), queries.size());

    // What finds nothing beeps and leaves the row as it was.
    const auto search = [&](std::size_t i) {
        const int before = shown_row();
        // Nine characters, the length of "locate 1 ", are cut off to leave the text to type:
        // "locate 1 K5" gives "K5".
        type_ahead(queries[i].substr(9));
        if (expected[i] == "0") {
            EXPECT_EQ(driver.take_beeps(), 1) << queries[i];
            EXPECT_EQ(shown_row(), before) << queries[i];
        } else {
            EXPECT_EQ(std::to_string(shown_row()), expected[i]) << queries[i];
            EXPECT_EQ(archive().list.list_position, shown_row());
        }
    };
    for (std::size_t i = 0; i < typed.size(); ++i)
        search(i);

    // The title of the description's column orders the list by its index, and shades it.
    const DialogItem& rows = list.item("INDX");
    // The click has to land on a title: 8 pixels down is within the header, and 200 pixels across
    // is past the code's column, which is only 6 characters wide.
    driver.click(list.window(), {rows.rect.left + 200, rows.rect.top + 8});
    EXPECT_EQ(archive().list.key_number, 2);
    EXPECT_EQ(archive().list.sorted_column, 2);
    EXPECT_EQ(list.value("SORT"), 2);
    // Starts at the fifth query, the first one for descriptions, now that the list is in their
    // order.
    for (std::size_t i = typed.size(); i < queries.size(); ++i)
        search(i);
    shoot("archive-list-by-description");
}

TEST_F(ListWindow, ASelectionIsSortedByAColumnAndTypeAheadFindsItsRows) {
    DialogDriver list = open_list();
    // Every fifth record, in the order of the codes; the last of them is then deleted elsewhere.
    std::vector<RecordSpec> chosen;
    std::vector<std::string> codes;
    // Gives 100 records, rows 5 to 500. Each entry holds the record's id and the row it was taken
    // from, and codes keeps the same order, so codes[3] is the record of row 20.
    for (int row = 5; row <= 500; row += 5) {
        const std::string code = code_of_row(row);
        chosen.push_back({static_cast<std::int32_t>(ids_[code]), row});
        codes.push_back(code);
    }
    // The last code leaves the list given to Python, because its record is about to be deleted: 99
    // codes are to be sorted, though the selection still has 100 entries.
    const std::string last = codes.back();
    codes.pop_back();
    std::string joined;
    for (const std::string& code : codes)
        joined += code + " ";
    const std::vector<std::string> expected = python({"sort " + joined, "locate 1 " + codes[3]});

    driver.call([&] {
        // The selection is put into the descriptor by hand, in place of a search. The counters do
        // not follow by themselves, so they are set in the same call, before the window runs
        // again. The deletion comes after them, which is why the selection counts 100 records of
        // which 99 can be read.
        archive().list.selection = chosen;
        show_selection_counts(archive(), static_cast<int>(chosen.size()), 1);
        must(QRMDeleteArc("TBAI"_cc, ids_[last]));
    });
    EXPECT_EQ(list.text("NSEL"), "100");
    EXPECT_FALSE(list.is_enabled("SORT"));
    EXPECT_TRUE(list.is_enabled("Trova Tutti"));

    // A record that no longer reads is left out, and the others are sorted all the same.
    const DialogItem& rows = list.item("INDX");
    driver.click(list.window(), {rows.rect.left + 200, rows.rect.top + 8});
    EXPECT_EQ(driver.take_beeps(), 0);
    ASSERT_TRUE(archive().list.selection_records);
    EXPECT_EQ(archive().list.selection_records->count(), 99);
    EXPECT_EQ(archive().list.sorted_column, 2);
    std::string sorted;
    // Joins the rows with single spaces and none at the end, the form in which the script gives
    // its sorted codes.
    for (int row = 1; row <= 99; ++row)
        sorted += code_of_row(row) + (row < 99 ? " " : "");
    EXPECT_EQ(sorted, expected[0]);
    EXPECT_EQ(code_of_row(100), "");

    // Type-ahead goes to the record's row in the selection, and beeps for a record that the selection lacks.
    type_ahead(codes[3]);
    EXPECT_EQ(code_of_row(shown_row()), codes[3]);
    const int before = shown_row();
    type_ahead(code_of_row(1) == "A000" ? "B" : "A000");
    EXPECT_EQ(driver.take_beeps(), 1);
    EXPECT_EQ(shown_row(), before);

    // Deleting a row of the sorted selection takes out that record, and the rows below move up.
    list.select_row("INDX", 2);
    // Both codes are read before the deletion, since afterwards row 2 belongs to what was the
    // third record.
    const std::string second = code_of_row(2), third = code_of_row(3);
    const std::size_t entries = archive().list.selection->size();
    list.press("Cancella");
    ASSERT_TRUE(driver.alert());
    driver.answer("Continua");
    // The counter shows 99 while 98 records are loaded: the entry whose record could not be read
    // still counts in the selection, but has no row.
    EXPECT_EQ(list.text("NSEL"), "99");
    EXPECT_EQ(code_of_row(2), third);
    EXPECT_EQ(archive().list.selection->size(), entries - 1);
    EXPECT_EQ(archive().list.selection_records->count(), 98);
    // A row of 0 means that the record is not in the loaded selection, as rows are numbered from
    // 1.
    EXPECT_EQ(find_selection_row(archive(), ids_[second]), 0);
    // The entry that left the selection is the record's, not the one at that row of the unsorted entries.
    const auto has_entry = [&](const std::string& code) {
        // Looks for the id and not for a position, because the entries keep the order in which
        // they were chosen while the loaded records follow the sorted column. Removing entry 2 for
        // row 2 would usually take out a different record.
        return std::ranges::any_of(*archive().list.selection,
                                   [&](const RecordSpec& spec) { return spec.id.get() == ids_[code]; });
    };
    EXPECT_FALSE(has_entry(second));
    EXPECT_TRUE(std::ranges::all_of(codes, [&](const std::string& code) { return code == second || has_entry(code); }));
    EXPECT_NE(find_selection_row(archive(), ids_[codes[0]]), 0);

    list.press("Trova Tutti");
    EXPECT_FALSE(archive().list.selection);
    EXPECT_FALSE(archive().list.selection_records);
    // 500 less the record deleted behind the list's back and the one deleted by "Cancella".
    EXPECT_EQ(list.text("NSEL"), "498");
    EXPECT_TRUE(list.is_enabled("SORT"));
}

TEST_F(ListWindow, TheCountersFollowAnotherWorkstationWithinSeconds) {
    DialogDriver list = open_list();
    OtherWorkstation other(company.database);
    other.run([] {
        db::Request<TBAIRecord> vat;
        vat.record.code = "0001";
        vat.record.description = "Nuova aliquota";
        must(vat.insert());
    });
    // Two seconds of idling change nothing, because the counters compare with the session's
    // catalogue, which still says 500. Once the catalogue is read again, 1100 milliseconds are
    // enough for the list to notice.
    driver.advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(list.text("NTOT"), "500") << "the catalogue has not been asked yet";
    driver.call([] { read_catalogue(); });
    driver.advance(std::chrono::milliseconds(1100));
    EXPECT_EQ(list.text("NTOT"), "501");
    // The new code begins with a digit and the others with a letter, so it sorts ahead of them and
    // takes row 1.
    EXPECT_EQ(code_of_row(1), "0001");
}

TEST_F(ListWindow, ConsultaAndCancellaActOnTheRecordThatTheRowShows) {
    DialogDriver list = open_list();
    OtherWorkstation other(company.database);

    // Deleted meanwhile by another workstation: the user is told, and the list is counted again.
    list.select_row("INDX", 3);
    // Read while the record still exists; after the deletion the same row gives another code.
    const std::string deleted = code_of_row(3);
    other.run([&] { must(QRMDeleteArc("TBAI"_cc, ids_[deleted])); });
    list.press("Cancella");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("cancellata da un'altra postazione"));
    driver.answer(driver.alert()->buttons.front());
    EXPECT_EQ(list.text("NTOT"), "499");
    EXPECT_NE(code_of_row(3), deleted);

    // Another workstation puts a record ahead of the row: the index's row 4 is now another record, the row's is not.
    list.select_row("INDX", 4);
    const std::string shown = code_of_row(4);
    // "0000" sorts first, so in the index the shown record moves from position 4 to 5 while the
    // window still draws it in row 4. Looking up position 4 again would find the record drawn in
    // row 3. "Consulta" has to use the id remembered for the drawn row.
    other.run([] {
        db::Request<TBAIRecord> vat;
        vat.record.code = "0000";
        vat.record.description = "Prima";
        must(vat.insert());
    });
    told.clear();
    list.press("Consulta");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().message, 1026);
    EXPECT_EQ(told.back().id, ids_[shown]);
}

TEST_F(ListWindow, AClickShowsTheRecordThatTheRowShows) {
    DialogDriver list = open_list();
    list.select_row("INDX", 1);
    // Brings the record window into play before the rows change; the checks below are on the
    // messages it hears as the list's row moves.
    list.press("Consulta");
    list.select_row("INDX", 3);
    OtherWorkstation other(company.database);
    // Taken before the insertion, so these are the records as drawn. Afterwards code_of_row(4)
    // would give the record drawn in row 3.
    const std::string third = code_of_row(3), fourth = code_of_row(4);
    other.run([] {
        db::Request<TBAIRecord> vat;
        vat.record.code = "0000";
        vat.record.description = "Prima";
        must(vat.insert());
    });
    // The record window follows the row that the user moves to, not the index's record at that position.
    list.select_row("INDX", 3);
    told.clear();
    driver.key("Down");
    ASSERT_EQ(archive().list.list_position, 4);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().message, 1026);
    EXPECT_EQ(told.back().id, ids_[fourth]);

    // After "Cancella" the record window shows the record now at the row.
    told.clear();
    list.select_row("INDX", 3);
    list.press("Cancella");
    ASSERT_TRUE(driver.alert());
    driver.answer("Continua");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().message, 1026);
    EXPECT_EQ(told.back().id, ids_[code_of_row(3)]);
    // With "0000" in front, position 3 of the index holds the record drawn second. If "Cancella"
    // went by position, it would delete that one, the third record would move into row 3, and the
    // window would be shown it. Deleting the drawn record leaves the second there instead, so this
    // check tells the two apart.
    EXPECT_NE(told.back().id, ids_[third]);
}

TEST_F(ListWindow, ACopiedCellKeepsTheDecimalsOfItsColumn) {
    // Inserted before the list opens; "0000" puts it in row 1, ahead of the codes that begin with
    // a letter.
    db::Request<TBAIRecord> vat;
    vat.record.code = "0000";
    vat.record.description = "Prima";
    // The text has just the two decimals asked for, so cutting loses nothing and the record holds
    // 22,57.
    must(DNFromText(2, Rounding::Cut, "22,57", vat.record.rate));
    must(vat.insert());
    DialogDriver list = open_list();
    driver.call([this] {
        ListColumn rate = column("Perc.", "AIPE"_cc, 8);
        // One decimal with rounding half up turns 22,57 into 22,6. The column goes to the front,
        // so it is cell 0 of the copy, and the clipboard shows whether the column's format was
        // used and not the stored value.
        rate.format = FieldFormat(8, FormatFlag::AlignRight | FormatFlag::RoundForDisplay | FormatFlag::RoundHalfUp)
                          .with_decimals(1)
                          .word();
        archive().list.columns.insert(archive().list.columns.begin(), rate);
    });
    list.select_row("INDX", 1);
    driver.call([this] { EXPECT_TRUE(copy_list_cell_to_clipboard(archive(), 0)); });
    EXPECT_EQ(driver.clipboard(), "22,6");
}

TEST_F(ListWindow, AFailedReadIsReportedAsItselfAndLeavesTheList) {
    DialogDriver list = open_list();
    // An archive that the database does not know: a read fails, though no workstation has deleted anything.
    std::vector<ErrorCode> reported;
    driver.call([&] {
        // The reporter in force is kept and put back at the end of the call, since this one writes
        // to a local of the test and must not outlive it.
        const ErrorReporter before = set_error_reporter(
            [&](ErrorCode code, FourCharCode, std::string_view, Severity) { reported.push_back(code); });
        ArchiveDesc unknown;
        unknown.code = "ZZZZ"_cc;
        unknown.list.list_position = 1;
        // A remembered id in row 1, the current row, takes both functions as far as reading a
        // record. The read then fails on the unknown archive code, so its error is what they have
        // to return, and each reports it once.
        unknown.list.drawn_rows[1] = ids_.begin()->second;
        EXPECT_EQ(delete_list_record(unknown, false), ER_UNKNOWN_ARCHIVE);
        EXPECT_EQ(consult_list_record(unknown), ER_UNKNOWN_ARCHIVE);
        EXPECT_EQ(unknown.list.drawn_rows.size(), 1u) << "the list is not counted again";
        set_error_reporter(before);
    });
    EXPECT_THAT(reported, ElementsAre(ER_UNKNOWN_ARCHIVE, ER_UNKNOWN_ARCHIVE));
    EXPECT_FALSE(driver.alert()) << "no word of a record deleted elsewhere";
    EXPECT_EQ(list.text("NTOT"), "500");
}

TEST_F(ListWindow, AfterTheTableListsOrderChangesCancellaDeletesTheRecordOfTheRow) {
    table_ = true;
    DialogDriver list = open_list();
    // Row 200 is chosen in the order of the codes; the list then scrolls back to the top, the row still chosen.
    list.select_row("INDX", 200);
    // The list has drawn row 200 in the order of the codes, so the record remembered for that row
    // is this one.
    const std::string by_code = code_of_row(200);
    driver.call([&] {
        ListControl& control = *WMGetListControl(list.dialog(), "INDX"_cc);
        // Row 200 has to be out of sight when the order changes: it is then not drawn again, and
        // only forgetting the old rows keeps "Cancella" from using the id remembered under the
        // order of the codes. The check below makes sure that the page ends before it.
        LSScrollToRow(control, 1);
        EXPECT_LT(control.first_row + control.visible_rows, 200);
    });
    list.choose("SORT", "Descrizione");
    ASSERT_EQ(archive().list.key_number, 2);
    ASSERT_EQ(archive().list.list_position, 200);
    const std::string by_description = code_of_row(200);
    // If the same record stood at 200 in both orders, the deletion would prove nothing.
    ASSERT_NE(by_description, by_code);
    list.press("Cancella");
    ASSERT_TRUE(driver.alert());
    driver.answer("Continua");
    ByteVector record(archive().largest_record);
    // The record at row 200 by description must be gone, and the one that stood there by code must
    // still read.
    EXPECT_TRUE(QRMGetArchFromRecID("TBAI"_cc, ids_[by_description], record).failed());
    EXPECT_TRUE(QRMGetArchFromRecID("TBAI"_cc, ids_[by_code], record).succeeded());
}

TEST_F(ListWindow, AnotherIndexIsReadByPositionNotOnFromTheLastKeyOfTheOld) {
    // With no list open to draw it again, as when a record is gone to by another index.
    log_in();
    driver.call([this] {
        ArchiveDesc& desc = archive();
        // Reading rows 1 to 4 one after the other leaves the descriptor in its sequential state,
        // in which a next row can be read on from the last key.
        for (int row = 1; row <= 4; ++row)
            EXPECT_NE(get_list_record_id(desc, row), 0);
        ASSERT_TRUE(desc.list.sequential);
        // Changing the index must drop that state. Row 5 comes right after row 4, so a list still
        // in it would read on from a key of the first index; the expected id is fetched directly
        // as the fifth key of the second.
        reset_list_index(desc, 2);
        EXPECT_FALSE(desc.list.sequential);
        FIKeyEntry entry{};
        must(QRMGetKey("TBAI"_cc, 2, KeyMode::Nth, 5, entry));
        EXPECT_EQ(get_list_record_id(desc, 5), static_cast<RecordId>(FIKeyGetRecID(entry)));
    });
}

TEST_F(ListWindow, TheTableListCountsItsElementsAndSearchesByCode) {
    table_ = true;
    DialogDriver list = open_list();
    EXPECT_EQ(list.text("NTOT"), "500");
    EXPECT_TRUE(list.is_enabled("Stampa")) << "a table list prints the whole table";
    const ListControl* rows = WMGetListControl(list.dialog(), "INDX"_cc);
    ASSERT_TRUE(rows);
    EXPECT_GE(rows->visible_rows, 16) << "a page of rows, as the archives' lists";
    EXPECT_TRUE(list.is_enabled("Aggiungi"));
    // Python is asked for "K5" while the test types "k5": the search by code takes no notice of
    // case.
    const std::vector<std::string> expected = python({"locate 1 K5"});
    type_ahead("k5");
    EXPECT_EQ(std::to_string(shown_row()), expected.at(0));
    // The buttons follow the row at the next idle step.
    driver.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(list.is_enabled("Cancella"));
    shoot("table-list");
}

TEST_F(ListWindow, WithoutTheViewRightNoRecordIsShownNeitherFromTheListNorByGoingToIt) {
    // The code and the mask at the same place in the two arrays belong together. Here the user may
    // only run the archive, which is enough to open the list but not to see a record. They are set
    // before the list is opened.
    session().user.right_codes[0] = "TBAI"_cc;
    session().user.right_masks[0] = static_cast<UserRights>(to_underlying(Right::Run));
    DialogDriver list = open_list();
    list.select_row("INDX", 2);
    told.clear();
    list.press("Consulta");
    ASSERT_TRUE(driver.alert());
    driver.answer(driver.alert()->buttons.front());

    const std::string code = code_of_row(2);
    // The key is the code as a text of four characters, looked up in index 1. Without the right
    // the call gives 0 after the alert, and told, cleared before "Consulta", shows that neither
    // way reached the record window.
    driver.call([&] { opened = open_archive_record_by_key("TBAI"_cc, 1, bytes_of(Text<4>(code))); });
    ASSERT_TRUE(driver.alert());
    driver.answer(driver.alert()->buttons.front());
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(told.empty());

    // With the right, going to a record by its key shows it.
    session().user.right_masks[0] = static_cast<UserRights>(to_underlying(Right::OpenList));
    driver.call([&] { opened = open_archive_record_by_key("TBAI"_cc, 1, bytes_of(Text<4>(code))); });
    EXPECT_EQ(opened, -1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().id, ids_[code]);
}

TEST_F(ListWindow, TheCopyShowsTheListAsItWas) {
    DialogDriver list = open_list();
    list.press("Copia");
    DialogDriver copy(driver, driver.window("Copia"));
    EXPECT_EQ(copy.maximum("INDX"), 500);
    EXPECT_THAT(copy.row("INDX", 2), testing::Contains(HasSubstr(code_of_row(2))));
    shoot("list-copy");

    // A double click shows the record in the list and in the record window.
    const std::string fifth = code_of_row(5);
    told.clear();
    copy.open_row("INDX", 5);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().message, 1026);
    EXPECT_EQ(told.back().id, ids_[fifth]);
    EXPECT_EQ(archive().list.list_position, 5);
}

TEST_F(ListWindow, ALostConnectionClosesTheListAndItsCopy) {
    DialogDriver list = open_list();
    list.press("Copia");
    ASSERT_TRUE(driver.find_window("Copia"));
    list.select_row("INDX", 3);
    // The server has gone: the session ends, and the descriptors with it.
    driver.call([] {
        // The fixture's login does not set this flag, so the test sets it to make the session
        // count as connected before it is closed.
        shell_state().connected = true;
        EXPECT_EQ(close_database(true), 0);
    });
    // The descriptor is gone as soon as the session ends, before the windows are. Both windows
    // have to notice that and close by themselves, which they are given 100 milliseconds to do.
    // From here on archive() must not be called.
    EXPECT_FALSE(find_archive_desc("TBAI"_cc));
    driver.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(driver.find_window("Aliquote IVA - " + company_title()));
    EXPECT_FALSE(driver.find_window("Copia"));
    EXPECT_FALSE(SHMemberTestFlags(list_member_, MemberFlags::Open));
}

TEST(ListCompare, ValuesOrderByTheirType) {
    const auto field = [](FieldType type, std::uint16_t size) {
        return FormField{.id = "TEST"_cc, .type = type, .size = size, .offset = 0};
    };
    // Copies a value's bytes as they lie in memory, the form in which a record holds its fields.
    const auto bytes = [](auto value) {
        ByteVector out(sizeof value);
        std::memcpy(out.data(), &value, sizeof value);
        return out;
    };
    struct Case {
        FormField field;
        ByteVector a, b;
        int order;
    };
    // Texts compare without regard to case: "abcd" comes before "ABCE" by its last letter, and
    // "Zz" equals "zZ". For the times, -2,000,000,000 less 2,000,000,000 wraps in 32 bits to
    // 294,967,296, which has the wrong sign. The date 40000 must be read without a sign, as in 16
    // signed bits it would be -25536 and come before 100.
    const Case cases[] = {
        {field(FieldType::Text, 4), ByteVector{'a', 'b', 'c', 'd'}, ByteVector{'A', 'B', 'C', 'E'}, -1},
        {field(FieldType::Text, 2), ByteVector{'Z', 'z'}, ByteVector{'z', 'Z'}, 0},
        // Far apart, as a subtraction in 32 bits would get wrong.
        {field(FieldType::Time, 4), bytes(std::int32_t{-2'000'000'000}), bytes(std::int32_t{2'000'000'000}), -1},
        {field(FieldType::Time, 4), bytes(std::int32_t{2'000'000'000}), bytes(std::int32_t{-2'000'000'000}), 1},
        {field(FieldType::Date, 2), bytes(std::uint16_t{40000}), bytes(std::uint16_t{100}), 1},
        {field(FieldType::Integer, 4), bytes(std::int32_t{-5}), bytes(std::int32_t{3}), -1},
    };
    // The result is compared exactly, so it has to be -1, 0 or 1 and not just a number of the
    // right sign.
    for (const Case& c : cases)
        EXPECT_EQ(compare_field_values(c.field, c.a, c.b), c.order) << c.a.size();
}

TEST(ListSelectionSort, DecimalsDatesAndAmountPairsSortByValue) {
    // Each record: an amount at 0, a date at 8, and an amount pair at 10 whose lira half runs against its euro half.
    constexpr std::size_t record_size = 26;
    const FormField amount{.id = "AMNT"_cc, .type = FieldType::Decimal, .size = 8, .offset = 0};
    const FormField date{.id = "DATE"_cc, .type = FieldType::Date, .size = 2, .offset = 8};
    const FormField pair{.id = "PAIR"_cc, .type = FieldType::CodedNumber, .size = 16, .offset = 10};
    struct Row {
        std::uint32_t id;
        std::int64_t amount; ///< with two decimals
        std::uint16_t date;
        std::int64_t euro; ///< the lira half holds its opposite
    };
    // The values are chosen so that a wrong reading changes the order: a negative amount, a date
    // above 32767, and a pair for which sorting by the lira half would give 3, 1, 4, 2, the
    // reverse of what is expected.
    const Row rows[] = {{1, 250, 9000, 300}, {2, -1200, 40000, -50}, {3, 7, 100, 1'000'000}, {4, 0, 20000, 0}};
    ArchiveDesc archive;
    // Puts an empty loaded selection into the descriptor and keeps a reference to it, so the
    // entries added here are the ones that the sort rearranges.
    LoadedSelection& loaded = archive.list.selection_records.emplace();
    loaded.record_size = record_size;
    for (const Row& row : rows) {
        ByteVector entry(loaded.entry_size());
        std::memcpy(entry.data(), &row.id, sizeof row.id);
        // An entry is the record's id followed by the record itself, so field offsets count from
        // after the id.
        const ByteSpan record = ByteSpan(entry).subspan(sizeof row.id);
        ASSERT_OK(DNFromLong(2, row.amount, DecimalRef(record.subspan(0, 8))));
        std::memcpy(record.data() + 8, &row.date, sizeof row.date);
        // The lira half is written with the opposite sign, 300 becoming -580800, so the two halves
        // never agree on an order except where they are zero.
        ASSERT_OK(DNFromLong(0, -row.euro * 1936, DecimalRef(record.subspan(10, 8))));
        ASSERT_OK(DNFromLong(2, row.euro, DecimalRef(record.subspan(18, 8))));
        loaded.entries.insert(loaded.entries.end(), entry.begin(), entry.end());
    }
    const auto sorted_ids = [&](const FormField& field) {
        // Each sort starts from the order that the one before left. No field holds the same value
        // twice, so the result does not depend on it.
        sort_selection_records(archive, field);
        std::vector<std::uint32_t> ids;
        for (int n = 1; n <= loaded.count(); ++n) {
            std::uint32_t id = 0;
            std::memcpy(&id, loaded.entry(n).data(), sizeof id);
            ids.push_back(id);
        }
        return ids;
    };
    EXPECT_THAT(sorted_ids(amount), ElementsAre(2, 4, 3, 1));
    EXPECT_THAT(sorted_ids(date), ElementsAre(3, 1, 4, 2));
    EXPECT_THAT(sorted_ids(pair), ElementsAre(2, 4, 1, 3));
    // Of the pair's 16 bytes from offset 10 only the second half, from 18, is compared. A plain
    // field such as the date is compared where it stands.
    EXPECT_EQ(compared_part(pair).offset.get(), 18);
    EXPECT_EQ(compared_part(date).offset.get(), 8);
}

TEST(ListRows, ColumnsPastTheRowsLengthAreLeftOutAndADeletedRecordIsTold) {
    TBAIRecord vat;
    vat.code = "22";
    vat.description = "Ordinaria";
    vat.head.flags = HeadFlags::MarkedForDeletion;
    ListColumn code, description;
    ASSERT_OK(FVFindField(TBAIRecord::layout().fields, "AICD"_cc, &code.field));
    ASSERT_OK(FVFindField(TBAIRecord::layout().fields, "AIDE"_cc, &description.field));
    code.format = FieldFormat(6).word();
    description.format = FieldFormat(125).word();
    std::string text;
    bool deleted = false;
    // 1 + 6 + 2 + 125 + 2 + 125 passes 253: the third column is not formatted.
    const std::vector<ListColumn> columns = {code, description, description};
    EXPECT_EQ(format_row_text(text, columns, bytes_of(vat), deleted), 1 + 6 + 2 + 125 + 2);
    // One leading blank, the code padded to 6, two blanks between columns, then the description:
    // "Ordinaria" starts at position 9, counted from 0.
    EXPECT_EQ(text.substr(0, 22), " 22      Ordinaria    ");
    EXPECT_TRUE(deleted);
    vat.head.flags = HeadFlags::None;
    const std::vector<ListColumn> one = {code};
    // A single column gives 1 + 6 = 7, with no gap after it. The same text and flag are used
    // again, so this also shows that the call replaces the old text and sets deleted back to
    // false.
    EXPECT_EQ(format_row_text(text, one, bytes_of(vat), deleted), 7);
    EXPECT_FALSE(deleted);
}

TEST(ListRows, AnArticleShowsItsLastPriceChangeAndWhetherItIsWithdrawn) {
    ArchiveDesc articles;
    articles.code = DBMGRecord::archive_code;
    // The descriptor is captured by reference, so changing its code below changes what the later
    // call looks at. The results come back as a tuple of direction, greyed and deleted, so that
    // one comparison covers all three.
    const auto look = [&](std::int16_t trend, ArticleFlags flags, bool deleted) {
        DBMGRecord article;
        article.price_trend = trend;
        article.flags = flags;
        const RowLook shown = row_look(articles, bytes_of(article), deleted);
        return std::tuple(shown.price_direction, shown.greyed, shown.deleted);
    };
    EXPECT_EQ(look(1, ArticleFlags::None, false), std::tuple(1, false, false));
    EXPECT_EQ(look(-1, ArticleFlags::Obsolete, false), std::tuple(-1, true, false));
    EXPECT_EQ(look(0, ArticleFlags::None, true), std::tuple(0, false, true));
    // Only articles are coloured.
    articles.code = TBAIRecord::archive_code;
    EXPECT_EQ(look(1, ArticleFlags::Obsolete, false), std::tuple(0, false, false));
}

TEST(ListRows, TheIndexesAreReadOnceTheDictionaryIsOpen) {
    // Needs the dictionary closed, which the fixture's destructor sees to after each of its tests.
    // A count of 0 taken now must not be remembered: the same call gives 2 once the dictionary is
    // open.
    EXPECT_EQ(count_archive_indexes("TBAI"_cc), 0);
    must(open_data_dictionary());
    EXPECT_EQ(count_archive_indexes("TBAI"_cc), 2);
    EXPECT_THAT(archive_index_names("TBAI"_cc), ElementsAre("Codice", "Descrizione"));
    // This test does not use the fixture, so it closes the dictionary itself and leaves later
    // tests the state it found.
    close_data_dictionary();
}

TEST(ListWindowCodes, MemberCodesNameTheirArchive) {
    // The last two letters link a window to its archive, but not every prefix works for every
    // kind: FMCF and KOCF lead to DBCF, whereas for the VAT codes' table MXAI does and FMAI does
    // not. A table's own code, such as TBZO, stands for itself.
    const std::pair<FourCharCode, FourCharCode> cases[] = {
        {"FMCF"_cc, "DBCF"_cc},          {"KOCF"_cc, "DBCF"_cc},          {"MXMG"_cc, "DBMG"_cc},
        {"MXAI"_cc, "TBAI"_cc},          {"TBZO"_cc, "TBZO"_cc},          {"TBXF"_cc, "TBXF"_cc},
        {"MXXF"_cc, FourCharCode::None}, {"FMAI"_cc, FourCharCode::None}, {"ABCD"_cc, FourCharCode::None}};
    for (const auto& [member, archive] : cases)
        EXPECT_EQ(archive_of_window_code(member), archive) << code_to_text(member);
}

// The tables that windows and rights knew by a list of their own before each table's settings named it.
TEST(ListWindowCodes, EveryTableIsKnownByItsCodeAndItsListWindow) {
    // Pairs of letters run together, read two at a time: "UT" stands for the table TBUT and its
    // list MXUT. The length has to stay even, or the pairs would shift.
    constexpr std::string_view listed = "UTAIPGRGRVCCCOXECBCMCTTPMADEOLZOVESCVATDCPQAQCPIDPICPUMFCRLQNCTCMM";
    for (std::size_t i = 0; i < listed.size(); i += 2) {
        const std::string letters(listed.substr(i, 2));
        const FourCharCode table = code_from_text("TB" + letters), list = code_from_text("MX" + letters);
        EXPECT_EQ(archive_of_window_code(table), table) << letters;
        EXPECT_EQ(archive_of_window_code(list), table) << letters;
        EXPECT_EQ(member_archive_code(list), table) << letters;
    }
    for (const FourCharCode table :
         {"TBCV"_cc, "TBFA"_cc, "TBSE"_cc, "TBXC"_cc, "TBXF"_cc, "TBXM"_cc, "TBXO"_cc, "TBXP"_cc}) {
        // These tables are known by their own code only: TBCV gives itself, while MXCV, made from
        // its last two letters, gives none.
        EXPECT_EQ(archive_of_window_code(table), table) << code_to_text(table);
        EXPECT_EQ(archive_of_window_code(code_from_text("MX" + code_to_text(table).substr(2))), FourCharCode::None)
            << code_to_text(table) << " has no list";
    }
    EXPECT_EQ(archive_of_window_code("SYST"_cc), FourCharCode::None);
}

// An archive or a table added later needs no line of its own: its declaration names its windows.
TEST(ListWindowCodes, DeclaredArchivesNameTheirWindows) {
    // An archive declared as no table is found by its list, record and copy windows, MX, FM and
    // KO. The second declaration leaves table at its default and behaves as a table: found by MX
    // and by its own code, but not by FM or KO. MXQX, which nobody declared, shows that the
    // letters alone are not enough.
    declare_archive({.archive = "DBQZ"_cc, .list_member = 998, .record_member = 999, .table = false});
    declare_archive({.archive = "TBQY"_cc, .list_member = 996, .record_member = 997});
    const std::pair<FourCharCode, FourCharCode> cases[] = {
        {"MXQZ"_cc, "DBQZ"_cc},          {"FMQZ"_cc, "DBQZ"_cc},         {"KOQZ"_cc, "DBQZ"_cc},
        {"MXQY"_cc, "TBQY"_cc},          {"TBQY"_cc, "TBQY"_cc},         {"KOQY"_cc, FourCharCode::None},
        {"FMQY"_cc, FourCharCode::None}, {"MXQX"_cc, FourCharCode::None}};
    for (const auto& [member, archive] : cases)
        EXPECT_EQ(archive_of_window_code(member), archive) << code_to_text(member);
}

TEST(ListWindowCascade, ThirtyThreeWindowsShareTheFirstPlace) {
    const Rect desk{0, 20, 1000, 700};
    // The slots are shared by the whole program, so any that earlier tests left taken are freed
    // first; the places checked below assume that counting starts at slot 0.
    for (int slot = 0; slot < 32; ++slot)
        release_cascade_slot(slot);
    std::vector<CascadePlace> places;
    for (int i = 0; i < 33; ++i)
        places.push_back(take_cascade_slot(desk));
    // The first place is 10 to the right of the desk's left edge and 45 below its top, 20 + 45 =
    // 65. Each slot moves it by 10 both ways, so slot 31 is at 10 + 310 = 320 and 65 + 310 = 375.
    EXPECT_EQ(places[0].top_left, (Point{10, 65}));
    EXPECT_EQ(places[31].top_left, (Point{320, 375}));
    EXPECT_EQ(places[32].slot, -1);
    EXPECT_EQ(places[32].top_left, places[0].top_left);
    // The window without a slot may be released like the others: -1 frees nothing. Slot 4 is then
    // the only free one, and so the next to be given out.
    release_cascade_slot(places[32].slot);
    release_cascade_slot(places[4].slot);
    EXPECT_EQ(take_cascade_slot(desk).slot, 4);
    // Gives back all the slots, slot 4 among them as it was taken again, so that later tests find
    // the cascade empty.
    for (const CascadePlace& place : places)
        release_cascade_slot(place.slot);
}

} // namespace
