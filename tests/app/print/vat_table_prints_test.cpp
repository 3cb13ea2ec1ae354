// The prints of the tables of VAT returns, settlements and summaries and of the combined nomenclature: a line for
// each record, with its figures.
#include "app/print/window_prints.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/tables/tbdp.h"
#include "records/tables/tbic.h"
#include "records/tables/tblq.h"
#include "records/tables/tbnc.h"
#include "records/tables/tbpi.h"
#include "tests/app/support/first_start.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;
using testing::Not;

// Each test fills the archives, then runs a table's print through its dialogs and checks the text
// that comes out.
class VatTablePrints : public EmptyArchiveProgram {
protected:
    /// The table's print, as a text file.
    std::string printed(FourCharCode table, std::vector<std::string_view> answers = {}, std::string name = {}) {
        // The print goes on after the call returns, while its dialogs are answered, and may set
        // the outcome only then; the variable must live to the end of this function.
        std::optional<PrintOutcome> outcome;
        driver.call([&] {
            ArchiveDesc& archive = *find_archive_desc(table);
            ASSERT_OK(count_archive_records(archive));
            outcome = print_table_list(archive);
        });
        // Some tables ask questions before the print dialog opens, so the answers are given first
        // and in order.
        for (const std::string_view answer : answers) {
            EXPECT_TRUE(driver.alert());
            driver.answer(answer);
        }
        DialogDriver dialog(driver, driver.window("Stampa"));
        dialog.press("Disco");
        dialog.choose("DIMO", "Testo");
        dialog.press("Stampa");
        // Without a name the file is called after the table's code. A test that prints the same
        // table twice passes a name, to keep the two files apart.
        if (name.empty())
            name = code_to_text(table);
        driver.choose_file(sandbox_path(name).string());
        // An empty outcome passes too; the callers judge the print by its text.
        EXPECT_NE(outcome, PrintOutcome::Failed) << name;
        return read_file(sandbox_path(name + ".txt"));
    }
};

TEST_F(VatTablePrints, EachTablePrintsItsRecords) {
    TBDPRecord model;
    model.kind = VatReturnKind::Periodic;
    model.year = 2026;
    model.month = 3;
    // The two amounts differ, so finding 1.515,00 below shows that the amount to pay was printed
    // and not just the total due.
    model.total_due = 1500_dec;
    model.amount_to_pay = 1515_dec;
    ASSERT_OK(db::append(model));
    TBLQRecord settlement;
    settlement.description = "Marzo";
    settlement.vat_year = 2026;
    settlement.amount_to_pay = 2750.5_dec;
    ASSERT_OK(db::append(settlement));
    TBNCRecord chapter;
    chapter.code = "01";
    chapter.description = "Animali vivi";
    chapter.level = NomenclatureLevel::Chapter;
    ASSERT_OK(db::append(chapter));
    TBICRecord resale;
    resale.vat_code = "10";
    resale.settlement = 4;
    resale.vat_year = 2026;
    ASSERT_OK(db::append(resale));

    const std::string models = printed("TBDP"_cc);
    EXPECT_THAT(models, HasSubstr("Modelli IVA"));
    EXPECT_THAT(models, HasSubstr("Dichiarazione Periodica"));
    EXPECT_THAT(models, HasSubstr("1.515,00"));
    const std::string settlements = printed("TBLQ"_cc);
    EXPECT_THAT(settlements, HasSubstr("Marzo"));
    EXPECT_THAT(settlements, HasSubstr("2.750,50"));
    // The blanks are part of the check: the code is padded to its column before the description.
    EXPECT_THAT(printed("TBNC"_cc), HasSubstr("01       Animali vivi"));
    EXPECT_THAT(printed("TBIC"_cc), HasSubstr("10"));
}

TEST_F(VatTablePrints, TheSummariesOfAYearPrintWithTheTotalsOfEachCodeAndRegister) {
    // The records are dated from the session's own VAT year, because the print leaves out those of
    // other years.
    const int year = session().status.vat_year.get();
    const AccountCurrency currency = company_rules().currency_of(FiscalYear::Current);
    struct Line {
        std::string_view vat_register, vat_code;
        int settlement, year;
        Amount vat;
    };
    // VE 22 adds up to 100 + 200 = 300, and VE 10 adds 50, for 350 in the register; AC stands
    // apart with 1000. The last two lines must be left out: settlement 0 would bring VE 22 to
    // 8077, and the other belongs to the year before. Their amounts are odd enough to be
    // recognised if they slip in.
    for (const Line& line : {Line{"VE", "22", 1, year, 100_dec}, Line{"VE", "22", 2, year, 200_dec},
                             Line{"VE", "10", 1, year, 50_dec}, Line{"AC", "22", 1, year, 1000_dec},
                             Line{"VE", "22", 0, year, 7777_dec}, Line{"VE", "22", 1, year - 1, 8888_dec}}) {
        TBPIRecord summary;
        summary.vat_register = line.vat_register;
        summary.vat_code = line.vat_code;
        summary.settlement = line.settlement;
        summary.vat_year = static_cast<std::int16_t>(line.year);
        // Only the half in the current year's currency is filled, so the print must read that half
        // to show any figure.
        half_of(summary.period_vat, currency) = line.vat;
        ASSERT_OK(db::append(summary));
    }
    // "No" to the first question gives the print with its detail lines; the second call answers
    // "Sì" and gets totals only.
    const std::string lines = printed("TBPI"_cc, {"No", "S\xC3\xAC"});
    EXPECT_THAT(lines, HasSubstr("Riepiloghi IVA"));
    EXPECT_THAT(lines, HasSubstr("100,00"));
    EXPECT_THAT(lines, HasSubstr("300,00")) << "the total of VE 22";
    // The label is matched together with the amount, so the 350,00 found is surely the total of
    // VE.
    EXPECT_THAT(lines, HasSubstr("Totale VE                                                             350,00"))
        << "the total of VE, of all its codes";
    EXPECT_THAT(lines, HasSubstr("1.000,00"));
    EXPECT_THAT(lines, Not(HasSubstr("7.777,00"))) << "the running totals are not a settlement's";
    EXPECT_THAT(lines, Not(HasSubstr("8.888,00"))) << "nor is another year's";

    const std::string totals = printed("TBPI"_cc, {"S\xC3\xAC", "S\xC3\xAC"}, "sintetica");
    // None of the totals expected here, 300, 50, 350 and 1.000, contains "100,00", so finding it
    // would mean that a detail line was printed.
    EXPECT_THAT(totals, Not(HasSubstr("100,00"))) << "the summary print has only the totals";
    EXPECT_THAT(totals, HasSubstr("300,00"));
    EXPECT_THAT(totals, HasSubstr("350,00"));
}

} // namespace
