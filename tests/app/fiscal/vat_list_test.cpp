// The yearly customer and supplier VAT list on a company of 2008: the parties' totals rebuilt from the journal, their
// print, and the file read back by the parser of its layout; a file that cannot be written leaves an older one whole.
#include "app/fiscal/vat_list/vat_list.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/windows/windows.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/vat_list.h"
#include "resources/resources.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/reported_errors.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::string_view book = R"(
TBRV code=VE description="Vendite" type=1
TBRV code=AC description="Acquisti" type=2
TBAI code=22 description="IVA 22%" rate=22 list_kind=2
TBAI code=N8 description="Non imponibile art. 8" list_kind=4
TBAI code=FC description="Fuori campo" list_kind=1
TBCC code=FV description="Fattura di vendita" type=4 adds_to_vat_lists=2
TBCC code=FA description="Fattura di acquisto" type=2 adds_to_vat_lists=2
TBCC code=AU description="Autofattura" type=4 adds_to_vat_lists=1
DBCF code=C00001 name="Ferramenta Alfa Srl" vat_number=01234567890 tax_code=01234567890 summary_account=1
DBCF code=C00002 name="Alfa Filiale" vat_number=01234567891 tax_code=01234567890 summary_account=1
DBCF code=C00003 name="Mario Bianchi" summary_account=1
DBCF code=C00004 name="Luisa Verdi" summary_account=1
DBCF code=C00005 name="Cliente senza movimenti" vat_number=05555555555 tax_code=05555555555 summary_account=1
DBCF code=F00001 name="Grossista Delta Srl" vat_number=09876543210 tax_code=09876543210 summary_account=6
)";

DayNumber day(int day_of_month, int month, int year = 2008) { return DTDayFromYMD(year, month, day_of_month); }

Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

struct TypedRow {
    std::string_view vat_code;
    std::string_view taxable;
    std::string_view vat;
    EntryRowFlags flags = EntryRowFlags::VatRow;
};

struct TypedEntry {
    std::string_view party;
    DayNumber date;
    std::vector<TypedRow> rows;
    std::string_view causal = "FV";
    DayNumber document_date = {};
    bool variation_note = false;
    std::int16_t year_mark = 0; ///< 1 for the previous fiscal year
    EntryFlags flags = EntryFlags::VatDocument;
    std::string_view vat_register = "VE";
};

/// The entry as the journal stores it: the party's row on its account, then the VAT rows that name it.
void write_entry(const TypedEntry& typed) {
    DBPNRecord head{};
    head.type = EntryType::VatDocument;
    head.date = typed.date;
    head.document_date = typed.document_date.is_set() ? typed.document_date : typed.date;
    head.causal = Text<4>(typed.causal);
    head.vat_register = Text<2>(typed.vat_register);
    head.flags = typed.flags;
    head.variation_note = typed.variation_note ? YesNo::Yes : YesNo::No;
    const RecordId id = must(db::append(head));
    std::vector<DBRNRow> rows(1);
    rows[0].debit = Text<10>(typed.party);
    for (const TypedRow& typed_row : typed.rows) {
        DBRNRow& row = rows.emplace_back();
        row.credit = Text<10>("40.01.001");
        row.vat_code = Text<4>(typed_row.vat_code);
        row.taxable = money(typed_row.taxable);
        row.vat = money(typed_row.vat);
        row.flags = typed_row.flags;
        row.party = Text<6>(typed.party);
    }
    std::int16_t number = 0;
    for (DBRNRow& row : rows) {
        row.head.master = id;
        row.head.number = ++number;
        row.date = typed.date;
        row.year_mark = typed.year_mark;
        must(db::append(row));
    }
}

class VatList : public testing::Test {
protected:
    VatList() {
        driver.call([] { must(open_data_dictionary()); });
        company.set_year(2008);
        company.change([](TBUTRecord& firm) {
            firm.name = "Moxal Prove Srl";
            firm.town = "Cesena";
            firm.province = "FC";
            firm.vat_number = "01111111111";
            firm.tax_code = "01111111111";
            firm.is_natural_person = YesNo::No;
        });
        driver.call([] {
            // Two invoices to one fiscal code; one of them also has a row out of the lists, and a self-invoice that
            // keeps out of them.
            write_entry({"C00001", day(10, 2), {{"22", "1000.50", "220.11"}, {"FC", "80", "0"}}});
            write_entry({"C00002", day(11, 2), {{"22", "200.50", "44.11"}}});
            write_entry({"C00002", day(12, 2), {{"22", "999", "219.78"}}, "AU"});
            // A split payment: its first row is its VAT row, its second the VAT account's.
            write_entry({"C00003",
                         day(1, 3),
                         {{"22", "100", "22", EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow},
                          {"", "0", "22", EntryRowFlags::SkipsVatTotals}}});
            // A document of the year before, registered in this one, adds nothing; nor does a row after the range.
            write_entry({"C00003", day(5, 2), {{"22", "300", "66"}}, "FV", day(28, 12, 2007)});
            write_entry({"C00003", day(2, 12), {{"22", "400", "88"}}});
            // A registration of the previous fiscal year before the first day is no more taken than one of this
            // year; one within the range is.
            write_entry({.party = "C00004", .date = day(20, 1), .rows = {{"22", "700", "154"}}, .year_mark = 1});
            write_entry({.party = "C00004", .date = day(20, 2), .rows = {{"N8", "50", "0"}}, .year_mark = 1});
            // A VAT code missing from the table counts as taxable; a variation note also counts apart.
            write_entry(
                {.party = "C00004", .date = day(3, 3), .rows = {{"99", "-20", "-4.40"}}, .variation_note = true});
            write_entry({.party = "F00001",
                         .date = day(15, 3),
                         .rows = {{"22", "500", "110"}, {"22", "250", "55"}},
                         .causal = "FA",
                         .vat_register = "AC"});
        });
        // Totals of an earlier rebuild that nothing of this range supports.
        driver.call([] {
            DBCFRecord party;
            const RecordId id = must(db::required(db::find(party, PartyKey::by_code, Text<6>("C00005"))));
            must(db::modify<DBCFRecord>(id, [](DBCFRecord& record) { record.vat_list_taxable = 123_dec; }));
        });
    }
    ~VatList() override { close_data_dictionary(); }

    /// The rebuild of the range, started from its progress window.
    VatListUpdateOutcome rebuild(VatListUpdate update) {
        VatListUpdateOutcome outcome;
        driver.call([&] { outcome = update_cf_vat_list_totals(update); });
        DialogDriver(driver).press("Continua");
        return outcome;
    }

    std::map<std::string, std::string> totals_of(std::string_view code) {
        DBCFRecord party;
        driver.call([&] { must(db::required(db::find(party, PartyKey::by_code, Text<6>(code)))); });
        std::map<std::string, std::string> shown;
        const VatListFigures figures = vat_list_figures(party);
        for (std::size_t n = 0; n < vat_list_total_count; ++n)
            if (!figures.amounts[n].is_zero())
                shown[std::to_string(n)] = DNToText(figures.amounts[n]);
        return shown;
    }

    /// Writes the file with the window's data, naming it in the save dialog, and reads it back.
    std::string write_and_read(const VatListFileRequest& request = {}) {
        ErrorCode written = ok;
        driver.call([&] { written = write_elenco_cf_file(request); });
        DialogDriver(driver).press("Continua");
        EXPECT_EQ(driver.file_dialog(), "Nomina il file da generare");
        driver.choose_file(sandbox_path("ElencoCF_2008").string());
        EXPECT_OK(written);
        const ProgramResult parsed = run_python("tests/records/vat_list_file.py", {}, read_file(path));
        EXPECT_EQ(parsed.exit_code, 0) << parsed.errors;
        return parsed.output;
    }

    std::filesystem::path path = sandbox_path("ElencoCF_2008.ecf");
    TestCompany company{book};
    Driver driver{dialog_main_proc([] {
        register_program_resources();
        return program_procedures();
    }())};
};

TEST_F(VatList, TheRebuildTakesTheVatRowsOfTheRangeAndRecordsItself) {
    const VatListUpdateOutcome outcome = rebuild({.year = 2008, .from = day(1, 2), .to = day(30, 11)});
    EXPECT_OK(outcome.result);
    EXPECT_EQ(outcome.parties, 6);
    EXPECT_EQ(outcome.not_written, 0);
    using Totals = std::map<std::string, std::string>;
    // 0 taxable, 1 VAT, 2 non-taxable, 6 and 7 the notes' taxable and VAT.
    EXPECT_EQ(totals_of("C00001"), (Totals{{"0", "1000,50"}, {"1", "220,11"}}));
    EXPECT_EQ(totals_of("C00002"), (Totals{{"0", "200,50"}, {"1", "44,11"}}));
    EXPECT_EQ(totals_of("C00003"), (Totals{{"0", "100,00"}, {"1", "22,00"}}));
    EXPECT_EQ(totals_of("C00004"),
              (Totals{{"0", "-20,00"}, {"1", "-4,40"}, {"2", "50,00"}, {"6", "-20,00"}, {"7", "-4,40"}}));
    EXPECT_EQ(totals_of("C00005"), Totals{});
    EXPECT_EQ(totals_of("F00001"), (Totals{{"0", "750,00"}, {"1", "165,00"}}));

    SystemStatus status;
    driver.call([&] { must(QRMUpdate_Local_Systatus(status)); });
    EXPECT_EQ(status.vat_lists_year.get(), 2008);
    EXPECT_EQ(status.vat_lists_analysed_to, day(30, 11));
    EXPECT_EQ(status.vat_lists_updated, DTToday());
}

TEST_F(VatList, APartyThatCannotBeWrittenIsToldAndKeepsTheYearFromBeingRecorded) {
    driver.call([&] {
        QRMLogout();
        // The write of a taxable of 680,00, which only C00004 has, fails in the engine, as a full disk would.
        for (const char* event : {"INSERT", "UPDATE"})
            run_sql_on_file(company.database.location.address,
                            std::string("CREATE TRIGGER spoil_") + event + " BEFORE " + event +
                                " ON facts WHEN instr(NEW.value, X'02A0090100000000') > 0 "
                                "BEGIN SELECT RAISE(ABORT, 'spoilt'); END");
        company.database.log_in();
    });
    std::vector<std::string> reported;
    ErrorReporter previous;
    driver.call([&] { previous = set_error_reporter(collecting_errors(reported)); });
    VatListUpdateOutcome outcome;
    driver.call([&] { outcome = update_cf_vat_list_totals({.year = 2008, .from = day(1, 1), .to = day(31, 12)}); });
    DialogDriver(driver).press("Continua");
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("i totali di 1 schede non sono stati scritti"), std::string::npos);
    driver.answer("Correggi");
    driver.call([&] { set_error_reporter(previous); });
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(outcome.not_written, 1);
    // The others are written; the status keeps no year, so that no file is written from totals that are not whole.
    EXPECT_EQ(totals_of("C00003"), (std::map<std::string, std::string>{{"0", "500,00"}, {"1", "110,00"}}));
    EXPECT_TRUE(totals_of("C00004").empty());
    SystemStatus status;
    driver.call([&] { must(QRMUpdate_Local_Systatus(status)); });
    EXPECT_EQ(status.vat_lists_year.get(), 0);
}

TEST_F(VatList, AYearOrARangeThatSelectsNothingIsRefusedBeforeTheRebuildStarts) {
    for (const VatListUpdate& update : {VatListUpdate{.year = 0, .from = day(1, 1), .to = day(31, 12)},
                                        VatListUpdate{.year = 2008, .from = day(1, 1)},
                                        VatListUpdate{.year = 2008, .from = day(1, 6), .to = day(1, 5)}}) {
        driver.call([&] { (void)update_cf_vat_list_totals(update); });
        ASSERT_TRUE(driver.alert());
        driver.answer("Correggi");
    }
    SystemStatus status;
    driver.call([&] { must(QRMUpdate_Local_Systatus(status)); });
    EXPECT_EQ(status.vat_lists_year.get(), 0);
}

TEST_F(VatList, TheFileGroupsByFiscalCodeAndThePrintListsTheSameParties) {
    (void)rebuild({.year = 2008, .from = day(1, 1), .to = day(31, 12)});
    const std::string parsed = write_and_read({.intermediary = Text<16>("RSSMRA80A01H501U"),
                                               .caf_number = Text<5>("42"),
                                               .commitment_date = day(20, 4, 2009)});
    // One entry for the fiscal code that two customers share, one for each customer without one.
    EXPECT_NE(parsed.find("records 01239\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("intermediary RSSMRA80A01H501U\ncaf 00042\ncommitment 1\ncommitment_date 20042009\n"),
              std::string::npos)
        << parsed;
    // The key of the fiscal codes puts the blank ones first.
    EXPECT_NE(parsed.find("1 1   CL004001=500 CL004002=110\n"
                          "1 2   CL004001=680 CL004002=150 CL005001=50 CL008001=-20 CL008002=-4\n"
                          "1 3 01234567890 01234567890 CL004001=1202 CL004002=264\n"
                          "2 1 09876543210 09876543210 FR004001=750 FR004002=165\n"),
              std::string::npos)
        << parsed;

    const std::filesystem::path list = sandbox_path("elenco.txt");
    driver.call([&] { print_vat_list(list.string()); });
    std::vector<std::string> codes;
    std::istringstream lines(read_file(list));
    for (std::string line; std::getline(lines, line, '\r');)
        if (line.starts_with("C0") || line.starts_with("F0"))
            codes.push_back(line.substr(0, 6));
    EXPECT_EQ(codes, (std::vector<std::string>{"C00001", "C00002", "C00003", "C00004", "F00001"}));
}

TEST_F(VatList, WhatKeepsTheFileFromBeingWrittenIsSaidAndAnOlderFileStaysWhole) {
    // Before any rebuild the file has no year.
    driver.call([] { (void)write_elenco_cf_file({}); });
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("non sono ancora stati aggiornati"), std::string::npos);
    driver.answer("Correggi");
    EXPECT_FALSE(driver.file_dialog());

    (void)rebuild({.year = 2008, .from = day(1, 1), .to = day(31, 12)});
    write_file(path, "older file");

    // A cancelled dialog leaves no file and no progress window.
    driver.call([] { (void)write_elenco_cf_file({}); });
    DialogDriver progress(driver);
    progress.press("Continua");
    driver.cancel_file_dialog();
    EXPECT_FALSE(WMWindowExists(progress.window()));
    EXPECT_EQ(read_file(path), "older file");

    // A write that fails half way.
    {
        ErrorCode written = ok;
        driver.call([&] { written = write_elenco_cf_file({}); });
        DialogDriver(driver).press("Continua");
        const FileSizeLimit full(4000);
        driver.choose_file(sandbox_path("ElencoCF_2008").string());
        driver.answer("Sì"); // to replace the older file
        ASSERT_TRUE(driver.alert());
        EXPECT_NE(driver.alert()->text.find("un file dello stesso nome è rimasto com'era"), std::string::npos);
        driver.answer("Correggi");
        EXPECT_TRUE(written.failed());
    }
    EXPECT_EQ(read_file(path), "older file");

    // A folder that nobody may write, not even the administrator.
    driver.call([] { (void)write_elenco_cf_file({}); });
    DialogDriver(driver).press("Continua");
    driver.choose_file("/proc/ElencoCF_2008");
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("controllare lo spazio libero e i permessi"), std::string::npos);
    driver.answer("Correggi");

    // A company without its fiscal code is told before the dialog.
    company.change([](TBUTRecord& firm) { firm.tax_code = Text<16>(); });
    driver.call([] { (void)write_elenco_cf_file({}); });
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("codice fiscale"), std::string::npos);
    driver.answer("Correggi");
    EXPECT_FALSE(driver.file_dialog());
    EXPECT_EQ(read_file(path), "older file");
}

} // namespace
