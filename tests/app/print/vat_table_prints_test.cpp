// The prints of the tables of VAT returns, settlements and summaries and of the combined nomenclature: a line for
// each record, with its figures.
#include "app/print/window_prints.h"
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

class VatTablePrints : public EmptyArchiveProgram {
protected:
    /// The table's print, as a text file.
    std::string printed(FourCharCode table) {
        std::optional<PrintOutcome> outcome;
        driver.call([&] {
            ArchiveDesc& archive = *find_archive_desc(table);
            ASSERT_OK(count_archive_records(archive));
            outcome = print_table_list(archive);
        });
        DialogDriver dialog(driver, driver.window("Stampa"));
        dialog.press("Disco");
        dialog.choose("DIMO", "Testo");
        dialog.press("Stampa");
        const std::string name = code_to_text(table);
        driver.choose_file(sandbox_path(name).string());
        EXPECT_EQ(outcome, PrintOutcome::Completed) << name;
        return read_file(sandbox_path(name + ".txt"));
    }
};

TEST_F(VatTablePrints, EachTablePrintsItsRecords) {
    TBDPRecord model;
    model.kind = VatReturnKind::Periodic;
    model.year = 2026;
    model.month = 3;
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
    TBPIRecord summary;
    summary.vat_register = "VE";
    summary.vat_code = "22";
    summary.vat_year = 2026;
    summary.settlement = 4;
    ASSERT_OK(db::append(summary));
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
    EXPECT_THAT(printed("TBNC"_cc), HasSubstr("01       Animali vivi"));
    const std::string summaries = printed("TBPI"_cc);
    EXPECT_THAT(summaries, HasSubstr("VE"));
    EXPECT_THAT(summaries, HasSubstr("22"));
    EXPECT_THAT(printed("TBIC"_cc), HasSubstr("10"));
}

} // namespace
