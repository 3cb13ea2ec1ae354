/*
 * Exercises the code tables' archive handler and everything that hangs on a table's settings:
 * window numbers, page forms, sort menus, field checks, deletion, commands and prints. Most
 * handler tests build an archive descriptor through the Describe event and then send it further
 * events, checking both the answer and what the event left in the descriptor, the session or the
 * lists. Answers travel as an ErrorCode, whose positive values carry a record type or a record id.
 * The later tests work on program-wide registries, so resources, dictionary, tables and commands
 * are registered in that order before they are queried.
 */
#include "app/archives/archive_commands.h"
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/archives/tables_handler.h"
#include "app/ledger/ledger.h"
#include "app/print/window_prints.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "database/administration.h"
#include "database/database.h"
#include "database/posting/tables/code_references.h"
#include "framework/runtime/app_resources.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/dialogs/window_def.h"
#include "framework/ui/members/member_defs.h"
#include "framework/ui/members/members.h"
#include "records/core/tbva.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbai.h"
#include "records/tables/tbrv.h"
#include "records/tables/tbtd.h"
#include "records/tables/tbve.h"
#include "records/tables/tbzo.h"
#include "records/warehouse/dbmg.h"
#include "resources/database/messages.h"
#include "resources/resources.h"
#include "resources/tables/tables.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

namespace {

// Builds the starting point for the handler tests: the table's code is what tells the handler
// which settings to fill in, so it is set before the Describe event is sent.
ArchiveDesc described(FourCharCode code) {
    ArchiveDesc archive;
    archive.code = code;
    archive.flags = ArchiveFlags::HasRows; // left from an earlier login: replaced, not added to
    EXPECT_OK(tables_archive_handler(archive, ArchiveEvent::Describe, {}, {}));
    return archive;
}

TEST(TablesHandler, EachTableGetsItsWindowsFormAndSortMenu) {
    struct Case {
        FourCharCode table;
        // The last number is compared with the descriptor's key_length. It is 0 for three of the
        // tables here, so 0 is a legitimate setting and not a sign that Describe failed.
        int list, record, layout, form, sort, notes_key;
    };
    // The form usually has the number of the record layout, as 12002 for TBAI. TBCT differs: its
    // layout is 14004 but its form is 15004, because that table has record types and Describe
    // shows the form of type 1. SYST has list window 0.
    for (const Case& c :
         {Case{"TBVE"_cc, 42, 172, 14012, 14012, 4510, 2}, Case{"TBAI"_cc, 27, 155, 12002, 12002, 4510, 4},
          Case{"TBCT"_cc, 36, 166, 14004, 15004, 4004, 2}, Case{"TBLQ"_cc, 241, 242, 12306, 12306, 4306, 0},
          Case{"TBPU"_cc, 53, 182, 12303, 12303, 4570, 0}, Case{"SYST"_cc, 0, 178, 12530, 12530, 4510, 0}}) {
        const ArchiveDesc archive = described(c.table);
        EXPECT_EQ(archive.flags, ArchiveFlags::TableList | ArchiveFlags::Page1) << code_to_text(c.table);
        EXPECT_EQ(archive.list_window, c.list) << code_to_text(c.table);
        EXPECT_EQ(archive.record_window, c.record) << code_to_text(c.table);
        EXPECT_EQ(archive.record_layout_id, c.layout) << code_to_text(c.table);
        EXPECT_EQ(archive.page_forms[0], c.form) << code_to_text(c.table);
        EXPECT_EQ(archive.sort_list_id, c.sort) << code_to_text(c.table);
        EXPECT_EQ(archive.key_length, c.notes_key) << code_to_text(c.table);
        // Tables without types get 1 as well, so code that reads record_type never meets 0 after a
        // Describe.
        EXPECT_EQ(archive.record_type, 1);
        EXPECT_EQ(archive.window.edit_state, EditState::None);
    }
    // A code that the handler serves without settings of its own still gets the common ones, and accepts everything.
    const ArchiveDesc other = described("TBSE"_cc);
    EXPECT_EQ(other.flags, ArchiveFlags::TableList | ArchiveFlags::Page1);
    EXPECT_EQ(other.sort_list_id, 4510);
    EXPECT_FALSE(find_table_settings("TBSE"_cc));
    const TableFieldProc procedure = table_field_proc(other);
    // A std::function's target() gives a pointer only when the stored callable has exactly the
    // type asked for, and null otherwise. The assertion therefore comes before the dereference,
    // and it also fails if the plain function is ever wrapped in a lambda.
    const auto* target = procedure.target<ErrorCode (*)(FieldCall&)>();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, &null_table_field_proc);
}

TEST(TablesHandler, TablesWithTypesShowTheFormOfTheType) {
    ArchiveDesc categories = described("TBCT"_cc);
    // Changing the type alone does not change the form; set_table_page_form has to follow. Here
    // the step from type 1 to type 2 moves the form from 15004 to 15005 and the key length from 2
    // to 6.
    categories.record_type = 2;
    set_table_page_form(categories);
    EXPECT_EQ(categories.page_forms[0], 15005);
    EXPECT_EQ(categories.key_length, 6);

    // A stored nomenclature whose type word is 0 is shown as a chapter.
    ArchiveDesc nomenclatures = described("TBNC"_cc);
    // The buffer must reach past the type word at offset 176. With every byte 0 the word reads 0,
    // and the handler answers 1, so a type taken from a record is usable as a form number without
    // a further check.
    nomenclatures.window.record.assign(300, 0);
    EXPECT_EQ(tables_archive_handler(nomenclatures, ArchiveEvent::RecordType, 1, {}), ErrorCode(1));
    // Only the first byte of the word is written and the next stays 0, so the word reads 3. The
    // first event argument, 1, makes the handler look in the stored record; the window data passed
    // with it is empty.
    nomenclatures.window.record[176] = 3;
    EXPECT_EQ(tables_archive_handler(nomenclatures, ArchiveEvent::RecordType, 1, {}), ErrorCode(3));
    nomenclatures.record_type = 3;
    set_table_page_form(nomenclatures);
    EXPECT_EQ(nomenclatures.page_forms[0], 14042);

    // While a new element is entered the type is the window's choice, which a new window presets to 1.
    ByteVector window_data(300, 0);
    // The span is writable because the handler puts its preset into the window's own data, at
    // offset 256 for this table. The descriptor still holds type 2 from above, and the event must
    // bring it back to 1 along with the window.
    EXPECT_OK(tables_archive_handler(categories, ArchiveEvent::WindowCreated, {}, ByteSpan(window_data)));
    EXPECT_EQ(window_data[256], 1);
    EXPECT_EQ(categories.record_type, 1);
    // With 0 as first argument the type comes from the window data instead of the record, so the 2
    // written here is the answer. No record has been assigned to this descriptor.
    window_data[256] = 2;
    EXPECT_EQ(tables_archive_handler(categories, ArchiveEvent::RecordType, 0, ByteView(window_data)), ErrorCode(2));
    ArchiveDesc groupings = described("TBXE"_cc);
    // TBXE keeps its choice at offset 0, not 256. The byte is cleared first so that the 1 found
    // afterwards can come only from the handler.
    window_data[0] = 0;
    EXPECT_OK(tables_archive_handler(groupings, ArchiveEvent::WindowCreated, {}, ByteSpan(window_data)));
    EXPECT_EQ(window_data[0], 1);
    window_data[0] = 4;
    EXPECT_EQ(tables_archive_handler(groupings, ArchiveEvent::RecordType, 0, ByteView(window_data)), ErrorCode(4));

    // A table without types is always of type 1, and keeps its form.
    ArchiveDesc carriers = described("TBVE"_cc);
    // Every byte is 7, so a handler that read a type from anywhere in this record would answer
    // something other than 1.
    carriers.window.record.assign(400, 7);
    EXPECT_EQ(tables_archive_handler(carriers, ArchiveEvent::RecordType, 1, {}), ErrorCode(1));
    // A type forced into the descriptor of a table without types must not be added to its form
    // number: the form stays 14012.
    carriers.record_type = 2;
    set_table_page_form(carriers);
    EXPECT_EQ(carriers.page_forms[0], 14012);
}

// FindKey takes the bytes of a whole record, of which only the key matters here, and answers with
// the id of the stored record holding that key. No match is ok, that is 0, and not an error.
TEST(TablesHandler, AnImportedKeyBecomesTheRecordId) {
    TestCompany company("TBVE code=01 description=\"Corriere Città\"\nTBVE code=02 description=Posta");
    ArchiveDesc carriers = described("TBVE"_cc);
    TBVERecord imported;
    imported.code = "02";
    const ErrorCode found = tables_archive_handler(carriers, ArchiveEvent::FindKey, {}, bytes_of(imported));
    EXPECT_EQ(found, db::required(db::find_id(TBVERecord::Key::by_code, Text<2>("02"))));
    // Needed beside the comparison above: if the lookup found nothing, both sides could be 0 and
    // still be equal.
    EXPECT_GT(found.value(), 0);
    imported.code = "03";
    EXPECT_EQ(tables_archive_handler(carriers, ArchiveEvent::FindKey, {}, bytes_of(imported)), ok) << "none";
    // The users go by their number, for the administrator's transfers.
    ArchiveDesc users = described("TBPU"_cc);
    // Value-initialised so that the number is the only thing in the record that can identify the
    // user. The number is taken from the logged-in user, who is known to exist.
    TBPURecord user{};
    user.head.number = session().user.head.number;
    EXPECT_EQ(tables_archive_handler(users, ArchiveEvent::FindKey, {}, bytes_of(user)),
              db::required(db::find_id(TBPURecord::Key::by_number, session().user.head.number)));
    user.head.number = 77;
    EXPECT_EQ(tables_archive_handler(users, ArchiveEvent::FindKey, {}, bytes_of(user)), ok);
}

// The session holds copies of some table data, and those go stale when the database changes. The
// test changes the currency and the company in the database first, then sends Saved for one table
// after another to see which copy each event refreshes.
TEST(TablesHandler, ASaveRefreshesWhatTheSessionKeepsOfTheTable) {
    TestCompany company;
    TBVARecord euro;
    const RecordId id = db::required(db::find(euro, TBVARecord::Key::by_code, Text<2>("EU"))).value();
    ASSERT_OK(db::modify<TBVARecord>(id, [](TBVARecord& currency) { currency.lire_per_unit = 2000.5_dec; }));
    ASSERT_OK(db::modify<TBUTRecord>(session().company_number(), [](TBUTRecord& firm) { firm.name = "Beta Srl"; }));
    ArchiveDesc carriers = described("TBVE"_cc);
    // The company's new name is already stored at this point, so a refresh triggered by the wrong
    // table would show up in the session's name.
    EXPECT_OK(tables_archive_handler(carriers, ArchiveEvent::Saved, 1, {}));
    EXPECT_NE(session().company.name, Text<40>("Beta Srl")) << "another table leaves the session alone";

    ArchiveDesc currencies = described("TBVA"_cc);
    // The first argument is 0 for a changed record and 1 for an inserted one. A change is enough
    // to refresh the rate, which goes to 2000.5, and the same holds for the company below.
    EXPECT_OK(tables_archive_handler(currencies, ArchiveEvent::Saved, 0, {}));
    EXPECT_EQ(session().exchange_rate, 2000.5_dec);
    ArchiveDesc companies = described("TBUT"_cc);
    EXPECT_OK(tables_archive_handler(companies, ArchiveEvent::Saved, 0, {}));
    EXPECT_EQ(session().company.name, Text<40>("Beta Srl"));
}

TEST(TablesHandler, SavingADocumentTypeOrAVatRegisterRebuildsTheListsThatShowThem) {
    TestCompany company;
    // Hands back the result of the append so that each caller can assert it. The append goes
    // straight to the database and sends no Saved event, so the lists do not learn of the register
    // here.
    const auto add_register = [](std::string_view code) {
        TBRVRecord record;
        record.code = code;
        return db::append(record);
    };
    TBTDRecord offer;
    offer.code = "PR";
    offer.kind = DocumentKind::Offer;
    ASSERT_OK(db::append(offer));
    ASSERT_OK(add_register("VE"));
    // Accepts 0 and negative answers alike, since either means that the code has no position in
    // the list. Without this check the position found after the save would not prove that the save
    // put it there.
    EXPECT_LE(find_code_in_list("l_tp"_cc, "PR"), 0) << "not listed before the save";
    ArchiveDesc types = described("TBTD"_cc);
    EXPECT_OK(tables_archive_handler(types, ArchiveEvent::Saved, 1, {}));
    EXPECT_EQ(find_code_in_list("l_tp"_cc, "PR"), 1);
    // The save rebuilds both lists, but an offer belongs in l_tp alone: position 1 there, 0 here.
    EXPECT_EQ(find_code_in_list("l_td"_cc, "PR"), 0);

    // AC is stored after VE yet comes before it in the list, which puts VE at position 2. One
    // Saved event covers both registers, because the list is rebuilt from the table and not
    // extended by the record just saved.
    ASSERT_OK(add_register("AC"));
    ArchiveDesc registers = described("TBRV"_cc);
    EXPECT_OK(tables_archive_handler(registers, ArchiveEvent::Saved, 1, {}));
    EXPECT_EQ(find_code_in_list("lrgv"_cc, "VE"), 2);
}

// Loads the forms before each test, since commit_code looks them up by number. The checks run
// against a form view without opening a window.
class TableForms : public testing::Test {
protected:
    TableForms() {
        register_program_resources();
        register_table_forms();
    }

    /// Commits the first field of a table's form with the code typed.
    ErrorCode commit_code(FourCharCode table, std::string_view code) {
        // The code is all that table_field_proc is given to choose the procedure by; the
        // descriptor is not put through Describe. The table must have settings, because its form
        // number is read from them.
        ArchiveDesc archive;
        archive.code = table;
        const FormDef* form = FMLoadForm(find_table_settings(table)->form);
        EXPECT_NE(form, nullptr);
        FormView view(*form, nullptr, WindowId::None, table, table_field_proc(archive));
        // The text must be in the view's record before the procedure is called, as the key check
        // reads the code from there.
        EXPECT_OK(view.set_field(1, code));
        // Fields are counted from 1 in the call and from 0 in the form's array, so n = 1 goes with
        // fields[0].
        FieldCall call{.view = view, .record = view.record(), .code = form->fields[0].id.get(), .n = 1};
        return table_field_proc(archive)(call);
    }
};

// Each code that is refused in one table is also tried where it must pass: 01 is a carrier but not
// a zone, M1 is a zone but not a product type. 22A passes although 22 exists, so the comparison
// covers the full width of the code and not just a common beginning.
TEST_F(TableForms, ACodeThatExistsIsRefusedOnlyInItsOwnTable) {
    TestCompany company("TBVE code=01 description=\"Corriere Città\"\nTBZO code=M1 description=Milano\n"
                        "TBAI code=22 description=\"Aliquota 22%\" rate=22\nTBTP code=PF description=Finiti");
    struct Case {
        FourCharCode table;
        std::string_view code;
        ErrorCode answer;
    };
    for (const Case& c : {Case{"TBVE"_cc, "01", msg::table_code_exists}, Case{"TBVE"_cc, "02", ok},
                          Case{"TBZO"_cc, "M1", msg::table_code_exists}, Case{"TBZO"_cc, "01", ok},
                          Case{"TBAI"_cc, "22", msg::table_code_exists}, Case{"TBAI"_cc, "22A", ok},
                          Case{"TBTP"_cc, "PF", msg::table_code_exists}, Case{"TBTP"_cc, "M1", ok}})
        EXPECT_EQ(commit_code(c.table, c.code), c.answer) << code_to_text(c.table) << " " << c.code;
}

// The rules given here answer differently by path: the field rule returns table_code_exists and
// notes the field number, the final check returns -2309. The answer together with the number noted
// shows which path table_family_proc took.
TEST_F(TableForms, TheFamilyProcedureLeavesOtherFieldsToTheTablesRules) {
    TestCompany company("TBZO code=M1 description=Milano");
    int heard = 0;
    const TableFormRules rules{.table = "TBZO"_cc,
                               .key_length = 2,
                               .field =
                                   [&heard](FieldCall& call) {
                                       heard = call.n;
                                       return msg::table_code_exists;
                                   },
                               .final_check = [](FieldCall&) { return ErrorCode(-2309); }};
    const FormDef* form = FMLoadForm(forms::zone);
    // The view gets no field procedure, because the test calls table_family_proc itself and
    // nothing else should answer.
    FormView view(*form, nullptr, WindowId::None, "TBZO"_cc, {});
    // Field 2 is not the code, so the key check does not apply and the call goes straight to the
    // table's rule.
    FieldCall call{.view = view, .record = view.record(), .code = "ZODE"_cc, .n = 2};
    EXPECT_EQ(table_family_proc(rules, call), msg::table_code_exists);
    EXPECT_EQ(heard, 2);
    // Entering the form calls neither the field rule nor the final check, whose answers would both
    // differ from ok.
    call.n = field_event::entered;
    EXPECT_EQ(table_family_proc(rules, call), ok);
    // Leaving the form is where the final check runs, and its answer is passed on unchanged.
    call.n = field_event::leaving;
    EXPECT_EQ(table_family_proc(rules, call), ErrorCode(-2309));
    // A new code goes on to the table's own rule; an existing one stops at the key check.
    EXPECT_OK(view.set_field(1, "A1"));
    call.n = 1;
    EXPECT_EQ(table_family_proc(rules, call), msg::table_code_exists);
    // The answer alone cannot tell the two refusals apart, since the rule returns the same code as
    // the key check. That the rule heard field 1 proves that A1 got past the key check.
    EXPECT_EQ(heard, 1);
    // Cleared so that a 0 at the end means that the rule was not called for M1.
    heard = 0;
    EXPECT_OK(view.set_field(1, "M1"));
    EXPECT_EQ(table_family_proc(rules, call), msg::table_code_exists);
    EXPECT_EQ(heard, 0);
}

// QRMAskDelete only answers whether the element is in use, while QRMDeleteArc acts on it. The
// customer names zone M1 and carrier 01, and nothing names zone A1, which gives one case of each
// kind.
TEST(CodeTables, AnElementInUseIsOnlyMarkedAndTheMarkCanBeUndone) {
    TestCompany company("TBZO code=M1 description=Milano\nTBZO code=A1 description=Ancona\n"
                        "TBVE code=01 description=Corriere\nTBVE code=02 description=Posta\n"
                        "TBAI code=ES description=Escluso\n"
                        "DBCF code=C00001 name=\"Ferramenta Alfa\" zone=M1 carrier=\"01\"");
    const RecordId milan = db::required(db::find_id(TBZORecord::Key::by_code, Text<2>("M1"))).value();
    const RecordId ancona = db::required(db::find_id(TBZORecord::Key::by_code, Text<2>("A1"))).value();
    const RecordId courier = db::required(db::find_id(TBVERecord::Key::by_code, Text<2>("01"))).value();
    EXPECT_EQ(QRMAskDelete("TBZO"_cc, milan), record_in_use);
    EXPECT_EQ(QRMAskDelete("TBVE"_cc, courier), record_in_use);
    EXPECT_EQ(QRMAskDelete("TBZO"_cc, ancona), ok);

    // The answer is record_in_use although something was done: the record stays and carries the
    // deletion mark. A caller must not read this result as a call without effect.
    EXPECT_EQ(QRMDeleteArc("TBZO"_cc, milan), record_in_use);
    TBZORecord zone;
    ASSERT_OK(db::read(zone, milan));
    EXPECT_TRUE(has(zone.head.flags.get(), HeadFlags::MarkedForDeletion));
    // Takes the mark off again. The zone is read anew afterwards because the local record still
    // holds the flags from before the call.
    ASSERT_OK(QRMKillDeleting("TBZO"_cc, milan));
    ASSERT_OK(db::read(zone, milan));
    EXPECT_FALSE(has(zone.head.flags.get(), HeadFlags::MarkedForDeletion));

    // An element that nothing names is removed at once, without passing through the marked state,
    // so reading it fails.
    ASSERT_OK(QRMDeleteArc("TBZO"_cc, ancona));
    EXPECT_TRUE(db::read(zone, ancona).failed());

    // A VAT code that only the company's fixed codes name is in use as well.
    const RecordId excluded = db::required(db::find_id(VatCodeKey::by_code, Text<4>("ES"))).value();
    // Asked before the fixed codes change, to show that no record refers to the code and that the
    // next answer comes from the fixed codes alone.
    EXPECT_EQ(QRMAskDelete("TBAI"_cc, excluded), ok);
    company.change([](CompanyFixedData& fixed) { fixed.excluded_vat_code = "ES"; });
    EXPECT_EQ(QRMAskDelete("TBAI"_cc, excluded), record_in_use);

    // Once nothing names it, the element goes.
    DBCFRecord customer;
    const RecordId alfa = db::required(db::find(customer, DBCFRecord::Key::by_code, Text<6>("C00001"))).value();
    // Two blanks fill the two-character zone and count as no reference, so M1 is free although the
    // customer itself remains.
    ASSERT_OK(db::modify<DBCFRecord>(alfa, [](DBCFRecord& record) { record.zone = "  "; }));
    EXPECT_EQ(QRMAskDelete("TBZO"_cc, milan), ok);
}

// Whether another company's record counts depends on whether the two companies share the table it
// refers to. The same setup gives both outcomes: a shared VAT code is in use, a zone kept
// separately is not.
TEST(CodeTables, AnElementSharedWithOtherCompaniesIsInUseWhenAnyOfThemNamesIt) {
    TestCompany company("TBAI code=ES description=Escluso\nTBAI code=22 description=Ordinaria\n"
                        "TBZO code=M1 description=Milano");
    const RecordId excluded = db::required(db::find_id(VatCodeKey::by_code, Text<4>("ES"))).value();
    const RecordId ordinary = db::required(db::find_id(VatCodeKey::by_code, Text<4>("22"))).value();
    const RecordId milan = db::required(db::find_id(TBZORecord::Key::by_code, Text<2>("M1"))).value();
    // The second company keeps its own articles and customers; the VAT codes are the same for all.
    ASSERT_EQ(add_company("TBUT name=Beta"), 2);
    // From here the records written belong to company 2. The separation flags must be stored
    // before the appends, since they decide which archives the company keeps apart.
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    SystemStatus status;
    ASSERT_OK(QRMUpdate_Local_Systatus(status));
    status.separation = SeparationFlags::Articles | SeparationFlags::Customers;
    ASSERT_OK(QRMWrite_Systatus(status));
    DBMGRecord article;
    article.code = "VITE";
    article.vat_code = "ES";
    ASSERT_OK(db::append(article));
    // Company 2 needs an M1 of its own for its customer to refer to. That it can be appended
    // although company 1 has an M1 already shows that the zones are separate too.
    TBZORecord own_zone;
    own_zone.code = "M1";
    ASSERT_OK(db::append(own_zone));
    DBCFRecord customer;
    customer.code = "C00001";
    customer.zone = "M1";
    ASSERT_OK(db::append(customer));

    // The questions are asked from company 1, whose own records name none of these codes. The
    // refusal for ES can therefore come only from the article VITE in company 2.
    ASSERT_OK(QRMClientSetCurrentAzienda(1));
    EXPECT_EQ(QRMAskDelete("TBAI"_cc, excluded), record_in_use) << "the other company's article names it";
    EXPECT_EQ(QRMAskDelete("TBAI"_cc, ordinary), ok);
    // The other company's customer names a zone of its own, not this one.
    EXPECT_EQ(QRMAskDelete("TBZO"_cc, milan), ok);
}

TEST(CodeTables, TheReferencesComeFromTheSchema) {
    // The references are searched with any_of and not by position, so the order in which the
    // schema lists them may change. An archive that gains a zone field in the schema joins the
    // list without a change here.
    const auto zones = db::code_references(program_schema(), "TBZO"_cc);
    EXPECT_TRUE(
        std::ranges::any_of(zones, [](const CodeLookup& l) { return l.archive == "DBCF"_cc && l.field == "zone"; }));
    EXPECT_TRUE(std::ranges::any_of(zones, [](const CodeLookup& l) { return l.archive == "DBMV"_cc; }));
    EXPECT_TRUE(db::code_references(program_schema(), "TBTP"_cc).size() >= 1);
}

TEST(ArchiveCommands, JournalEntriesAndDocumentsNeedTheirFixedCodes) {
    TestCompany company("DBSK code=01.01.0001\nDBSK code=02.01.0001\nDBSK code=03.01.0001\n"
                        "DBSK code=03.01.0002\nDBSK code=03.01.0003");
    // Another workstation names a missing account after this one logged in: the check reads the fixed codes again.
    CompanyFixedData fixed = session().fixed_data;
    fixed.customer_accounts[0] = "01.01.0001";
    fixed.supplier_accounts[0] = "02.01.0001";
    fixed.sales_vat_account = "03.01.0001";
    fixed.purchases_vat_account = "03.01.0002";
    // This account is named but does not exist: the company was created with 03.01.0001 to
    // 03.01.0003 only. It is the one fault in otherwise complete codes, so the refusals below
    // depend on it alone.
    fixed.takings_vat_account = "03.01.0009";
    ASSERT_OK(db::put(fixed, session().company_number()));
    EXPECT_EQ(check_command_configuration("DBPN"_cc), msg::journal_codes_missing);
    // Without integrated accounting, documents open whatever is missing.
    EXPECT_EQ(check_command_configuration("DBDF"_cc), ok);
    // The flag is what brings documents under the same check as journal entries. The missing
    // account then yields the documents' own message, and a code table still opens.
    company.change([](SystemStatus& status) { status.flags = StatusFlags::IntegratedAccounting; });
    EXPECT_EQ(check_command_configuration("DBDF"_cc), msg::document_codes_missing);
    EXPECT_EQ(check_command_configuration("TBVE"_cc), ok);
    // Naming 03.01.0003, which exists, is enough for the journal entries to open.
    company.change([](CompanyFixedData& stored) { stored.takings_vat_account = "03.01.0003"; });
    EXPECT_EQ(check_command_configuration("DBPN"_cc), ok);
}

TEST(ArchiveCommands, TheFixedCodesOpenOnlyWithTheirDescriptor) {
    TestCompany company;
    // The test registers no tables of its own before asking, and 0 is the answer when the window
    // is not opened.
    EXPECT_EQ(open_tbxf_window(), 0);
}

TEST(ArchiveCommands, OnlyArchivesWithAHandlerAndAFormAreOffered) {
    register_program_resources();
    // The rights checked below are texts in the dictionary's list of actions, so the dictionary
    // has to be open before the commands are registered. It is shared by the program, which is why
    // the test closes it at the end.
    ASSERT_OK(open_data_dictionary());
    register_tables(program_registry());
    register_archive_commands(program_registry());
    for (const FourCharCode command : {"TALI"_cc, "TZON"_cc, "TTIP"_cc, "TVET"_cc, "TTPD"_cc, "TPAG"_cc})
        EXPECT_TRUE(is_command_registered(command)) << code_to_text(command);
    // Each carries a right under its table's title, for the users' list of rights.
    std::string text;
    EXPECT_OK(TXListRefGetText(data_dictionary().actions, "TVET"_cc, text));
    EXPECT_EQ(text, "Vettori");
    EXPECT_OK(TXListRefGetText(data_dictionary().actions, "TTIP"_cc, text));
    EXPECT_EQ(text, "Tipologie Prodotti");
    EXPECT_OK(TXListRefGetText(data_dictionary().actions, "SWPU"_cc, text)) << "the shell's rights stay";
    EXPECT_EQ(text, "Attiva/Disattiva Permessi");
    // An archive without a handler.
    EXPECT_FALSE(is_command_registered("DBCF"_cc));
    EXPECT_TRUE(is_command_registered("TCOF"_cc)) << "the fixed codes' window has its forms";
    EXPECT_TRUE(is_command_registered("PRIV"_cc)) << "the users' window has its form";
    // Registering again, as a later subsystem does, adds nothing twice.
    const int rights = TXListRefCount(data_dictionary().actions).value();
    register_archive_commands(program_registry());
    EXPECT_EQ(TXListRefCount(data_dictionary().actions).value(), rights);
    close_data_dictionary();
}

// The numbers that the commands took from a list of their own before each archive's declaration and each table's
// settings gave them; an archive whose package is not built yet has no command until it is declared.
TEST(ArchiveCommands, EachCommandOpensTheWindowsOfItsDeclaration) {
    register_tables(program_registry());
    register_ledger(program_registry());
    // Each row gives the command, its archive, the list member, the list layout and the record
    // member. TVET, for example, opens TBVE with its list in member 42, laid out by 4012, and its
    // records in member 172. The ledger's archives use their own code as command, the tables a
    // separate one.
    const ArchiveCommand cases[] = {
        {"DBCF"_cc, "DBCF"_cc, 3, 2500, 128},   {"DBBA"_cc, "DBBA"_cc, 4, 4510, 129},
        {"DBBZ"_cc, "DBBZ"_cc, 6, 4515, 131},   {"DBEF"_cc, "DBEF"_cc, 12, 4540, 134},
        {"DBPA"_cc, "DBPA"_cc, 5, 2540, 130},   {"DBFD"_cc, "DBFD"_cc, 201, 2570, 202},
        {"DBIL"_cc, "DBIL"_cc, 261, 3000, 262}, {"DBSK"_cc, "DBSK"_cc, 14, 2510, 139},
        {"DBPN"_cc, "DBPN"_cc, 13, 2520, 138},  {"TBTC"_cc, "TBTC"_cc, 257, 4028, 258},
        {"TUTE"_cc, "TBUT"_cc, 26, 2001, 154},  {"TALI"_cc, "TBAI"_cc, 27, 2002, 155},
        {"TPAG"_cc, "TBPG"_cc, 28, 2006, 156},  {"TGRC"_cc, "TBRG"_cc, 29, 4014, 157},
        {"TREG"_cc, "TBRV"_cc, 30, 2003, 158},  {"TCAC"_cc, "TBCC"_cc, 31, 2005, 159},
        {"TRAG"_cc, "TBCO"_cc, 32, 2008, 160},  {"TGCE"_cc, "TBXE"_cc, 33, 4015, 161},
        {"TCCE"_cc, "TBCB"_cc, 34, 2009, 162},  {"TCAM"_cc, "TBCM"_cc, 35, 4003, 165},
        {"TCAT"_cc, "TBCT"_cc, 36, 4004, 166},  {"TTIP"_cc, "TBTP"_cc, 37, 4016, 167},
        {"TDEP"_cc, "TBDE"_cc, 39, 4005, 169},  {"TZON"_cc, "TBZO"_cc, 41, 4007, 171},
        {"TVET"_cc, "TBVE"_cc, 42, 4012, 172},  {"TSCO"_cc, "TBSC"_cc, 43, 4009, 173},
        {"TVAL"_cc, "TBVA"_cc, 44, 4013, 174},  {"TTPD"_cc, "TBTD"_cc, 45, 4019, 175},
        {"TMFI"_cc, "TBMF"_cc, 223, 4021, 224},
    };
    for (const ArchiveCommand& expected : cases) {
        const std::optional<ArchiveCommand> found = find_archive_command(expected.command);
        ASSERT_TRUE(found) << code_to_text(expected.command);
        // Compares the four fields as one tuple, so a mismatch in any of them fails the row and
        // the message names the command.
        EXPECT_EQ(std::tie(found->archive, found->list_member, found->list_layout, found->record_member),
                  std::tie(expected.archive, expected.list_member, expected.list_layout, expected.record_member))
            << code_to_text(expected.command);
    }
    // The payees and the warehouses open from other windows, the articles are not declared yet, and the users and the
    // fixed codes have commands of their own.
    for (const FourCharCode archive : {"DBPE"_cc, "DBMG"_cc, "TBMA"_cc, "TBPU"_cc, "TBXF"_cc})
        EXPECT_TRUE(std::ranges::none_of(archive_commands(), [archive](const ArchiveCommand& command) {
            return command.archive == archive;
        })) << code_to_text(archive);
}

// Every code table can be listed, opened, edited and printed: the fixed codes and the archive status are windows of
// their own, and the warehouses are only listed here.
TEST(ArchiveDeclarations, EveryTableHasItsListRecordWindowFormsSortMenuColumnsAndPrint) {
    register_program_resources();
    ASSERT_OK(open_data_dictionary());
    register_tables(program_registry());
    int tables = 0;
    for (const TableSettings& table : table_settings()) {
        if (table.code == "TBXF"_cc || table.code == "SYST"_cc)
            continue;
        // Counts the tables really examined, so that the total after the loop catches a table that
        // vanished from the settings, which the loop itself could not notice.
        ++tables;
        const std::string name = code_to_text(table.code);
        EXPECT_TRUE(get_archive_handler(table.code)) << name;
        const ArchiveDecl* declared = find_archive_decl(table.code);
        // Asserted and not merely expected, because the declaration is dereferenced for its
        // columns and list layout right after.
        ASSERT_TRUE(declared) << name;
        EXPECT_FALSE(declared->columns.empty()) << name << " has no columns of its own";
        EXPECT_TRUE(RFGetAppResource<WindowCreateData>(declared->list_layout())) << name << " has no list window";
        EXPECT_TRUE(RFGetAppResource<WindowCreateData>(table.record_layout)) << name << " has no record window";
        const auto* sort = RFGetAppResource<PopUpMenuDef>(table.sort_menu);
        EXPECT_TRUE(sort && !sort->entries.empty()) << name << " has no sort menu";
        // A table with record types has a form for each.
        const int types = table.type_offset < 0 ? 0 : table.code == "TBXE"_cc || table.code == "TBNC"_cc ? 4 : 2;
        if (types == 0) {
            EXPECT_TRUE(FMLoadForm(table.form)) << name;
        }
        // Types count from 1, so a table with four types needs the forms type_base + 1 to
        // type_base + 4.
        for (int type = 1; type <= types; ++type)
            EXPECT_TRUE(FMLoadForm(table.type_base + type)) << name << " type " << type;
        const TableListBands bands = table_list_bands(table.code);
        // The print's layout, as the dictionary stores it.
        ResFile& dictionary = data_dictionary().file;
        // A size above 0 is the proof that the layout exists in the dictionary file; the print
        // itself is not run.
        EXPECT_GT(RFResourceSize(dictionary, "prla"_cc, ResourceId(bands.layout)).value(), 0)
            << name << " has no print";
    }
    EXPECT_EQ(tables, 33);
    close_data_dictionary();
}

// Follows a declaration into the member tree: the declared windows become members, and a message
// sent to the record window's member reaches run_record_command. That procedure is replaced by one
// that notes the member and the message.
TEST(ArchiveDeclarations, TheRecordWindowsMemberHearsTheRecordCommands) {
    register_program_resources();
    std::vector<std::pair<int, std::uint32_t>> heard;
    ProcedureTable procedures;
    procedures.add_member_proc(9, "run_record_command", [&heard](int member, MemberMessage message, Arg, Arg) {
        heard.emplace_back(member, static_cast<std::uint32_t>(message));
        return ErrorCode(1);
    });
    // The procedures go in before the members are loaded, and declarations are turned into members
    // last, by connect_declared_members, since they are placed under members that must be there
    // already.
    SHRegistryInit(procedures);
    ASSERT_OK(SHLoadMembers(program_members));
    declare_archive(table_declaration("TBVE"_cc));
    ASSERT_OK(connect_declared_members());
    EXPECT_OK(connect_declared_members()) << "placing them again changes nothing";
    (void)SHMemberSend(172, MemberMessage{static_cast<std::uint32_t>(RecordCommand::New)});
    (void)SHMemberSend(171, MemberMessage{static_cast<std::uint32_t>(RecordCommand::New)});
    // Both members were sent the same command, but only 172 was heard. 1024 is the value of
    // RecordCommand::New, which arrives unchanged as the message number.
    EXPECT_EQ(heard, (std::vector<std::pair<int, std::uint32_t>>{{172, 1024}})) << "zones are not declared here";
    EXPECT_EQ(SHMemberEntry(172)->code, "TBVE"_cc);
    EXPECT_EQ(SHMemberEntry(SHMemberEntry(172)->parent)->code, "MXVE"_cc);
    EXPECT_EQ(table_window_slot("TBVE"_cc).dialog, nullptr) << "no record window is open";
    EXPECT_EQ(SHMemberEntry(172)->children.size(), 0U);
    // Exactly one entry for the list after two connections: the second call found it in place and
    // did not add it again.
    EXPECT_EQ(std::ranges::count(SHMemberEntry(main_member)->children, 42), 1);

    // A number that another member holds already is refused, and the member there stays as it was.
    declare_archive(
        {.archive = "DBBA"_cc, .title = "Banche", .list_member = 42, .record_member = 129, .record_layout = 14510});
    // Member 42 already belongs to the carriers' list, so the banks' list cannot take it. The
    // error does not stop the rest of the declaration: record member 129 is still placed, under
    // the main member, as its own list is not there to be its parent.
    EXPECT_EQ(connect_declared_members(), ER_DUPLICATE);
    EXPECT_EQ(SHMemberEntry(42)->code, "MXVE"_cc);
    EXPECT_EQ(SHMemberEntry(129)->parent, main_member) << "its record window still has a member";
}

TEST(ArchiveDeclarations, OneDeclarationGivesBothWindowsAndTheDescriptor) {
    ArchiveDecl carriers = table_declaration("TBVE"_cc);
    // The columns are cut to two so that the count read back below is recognisably that of this
    // declaration. The zones, not declared in this test, give an empty list.
    carriers.columns = {"VECD"_cc, "VEDE"_cc};
    declare_archive(carriers);
    const auto* list = RFGetAppResource<WindowCreateData>(4012);
    const auto* record = RFGetAppResource<WindowCreateData>(14012);
    ASSERT_TRUE(list && record);
    EXPECT_EQ(list->code, "MXVE"_cc);
    EXPECT_EQ(list->layout, table_list_layout);
    EXPECT_EQ(list->procedure, "table_list_window_proc");
    EXPECT_EQ(list->title, "Vettori");
    EXPECT_EQ(record->code, "TBVE"_cc);
    EXPECT_EQ(record->layout, record_window_layout);
    EXPECT_EQ(record->procedure, "archive_window_proc");
    // Both open seen, with a close box, as the windows of the resources do.
    for (const WindowCreateData* window : {list, record}) {
        EXPECT_TRUE(has(window->flags, NewWindowFlags::Visible));
        EXPECT_TRUE(has(window->flags, NewWindowFlags::SystemMenu));
    }
    EXPECT_EQ(default_list_columns("TBVE"_cc).size(), 2U);
    EXPECT_TRUE(default_list_columns("TBZO"_cc).empty());

    // An archive of the ledger, with a handler made of the named selectors.
    declare_archive({.archive = "DBBA"_cc,
                     .title = "Banche",
                     .list_member = 4,
                     .record_member = 129,
                     .record_layout = 14510,
                     .form = 14510,
                     .columns = {"BACD"_cc},
                     .table = false});
    // The list layout is not named in the declaration but follows from the record layout: 14510
    // gives 4510, just as 14012 gave 4012 for the carriers. With table = false the record window's
    // code is FMBA and not the archive's own code, and the list uses the archives' layout instead
    // of the tables'.
    EXPECT_EQ(RFGetAppResource<WindowCreateData>(4510)->code, "MXBA"_cc);
    EXPECT_EQ(RFGetAppResource<WindowCreateData>(4510)->layout, archive_list_layout);
    EXPECT_EQ(RFGetAppResource<WindowCreateData>(14510)->code, "FMBA"_cc);

    // Overrides a single selector, so every other event in the test is answered by
    // ArchiveSelectors itself.
    struct Banks : ArchiveSelectors {
        ErrorCode saved(ArchiveDesc&, bool inserted) override {
            inserts += inserted ? 1 : 0;
            return ok;
        }
        int inserts = 0;
    };
    auto banks = std::make_shared<Banks>();
    // Holds banks by reference, so the handler must not be used after that variable is gone.
    const auto handler = [&banks](ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second) {
        return banks->dispatch(archive, event, first, second);
    };
    ArchiveDesc archive;
    archive.code = "DBBA"_cc;
    // Banks has no Describe of its own: the base class finds the declaration by the descriptor's
    // code and fills in its numbers.
    EXPECT_OK(handler(archive, ArchiveEvent::Describe, {}, {}));
    EXPECT_EQ(archive.list_window, 4);
    EXPECT_EQ(archive.record_window, 129);
    EXPECT_EQ(archive.record_layout_id, 14510);
    EXPECT_EQ(archive.page_forms[0], 14510);
    // Page1 without TableList, unlike the code tables, whose descriptors carry both flags.
    EXPECT_EQ(archive.flags, ArchiveFlags::Page1);
    EXPECT_OK(handler(archive, ArchiveEvent::Saved, 1, {}));
    EXPECT_OK(handler(archive, ArchiveEvent::Saved, 0, {}));
    // Two saves were sent and one counted: the first argument, 1 or 0, arrives as the inserted
    // flag.
    EXPECT_EQ(banks->inserts, 1);
    // What it does not override does nothing.
    EXPECT_EQ(handler(archive, ArchiveEvent::RecordType, 1, {}), ErrorCode(1));
    EXPECT_EQ(handler(archive, ArchiveEvent::Collect, {}, {}), ok);
    ArchiveDesc unknown;
    // Describe depends on a declaration, and for a code without one it fails instead of leaving an
    // empty descriptor behind a good answer.
    unknown.code = "DBXX"_cc;
    EXPECT_TRUE(handler(unknown, ArchiveEvent::Describe, {}, {}).failed());
}

} // namespace
