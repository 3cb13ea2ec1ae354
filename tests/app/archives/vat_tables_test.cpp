// The tables of VAT returns, settlements and summaries and the combined nomenclature, in their record windows of the
// real program: the figures a return works out, the numbers new ones take, and the codes of the nomenclature.
#include "app/archives/archive_decl.h"
#include "app/archives/record_window.h"
#include "app/archives/tables/vat_tables.h"
#include "app/print/window_prints.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/core/syst.h"
#include "records/tables/tbai.h"
#include "records/tables/tbdp.h"
#include "records/tables/tbic.h"
#include "records/tables/tblq.h"
#include "records/tables/tbnc.h"
#include "records/tables/tbpi.h"
#include "records/tables/tbrv.h"
#include "resources/tables/vat.h"
#include "tests/app/archives/table_records.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <regex>
#include <sstream>

namespace {

using testing::HasSubstr;

// Drives the real record windows on empty archives. The tests type through the drivers, accept,
// then read the record back from the database by its key, so both the screen and the stored values
// are checked. As the archives start empty, the first number a new record takes is 1.
class VatTables : public EmptyArchiveProgram {
protected:
    // Reads the status from the database, not from the session's copy, so a counter counts as
    // advanced only once it has been stored.
    SystemStatus stored_status() {
        SystemStatus status;
        driver.call([&] { EXPECT_OK(QRMUpdate_Local_Systatus(status)); });
        return status;
    }
};

TEST_F(VatTables, APeriodicReturnWorksOutWhatIsDueAndTheNextReturnTakesTheNextNumber) {
    DialogDriver window = open_table("TBDP"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("NUMI"), "1");
    EXPECT_EQ(page.text("DP55"), "S\xC3\xAC");
    EXPECT_EQ(page.text("DP14"), "No");
    page.enter("DP24", "5000");
    page.enter("DP25", "3200");
    page.enter("DP33", "300");
    page.enter("DP38", "15");
    // Tab leaves the last field typed, so that its value is taken before the figures are read.
    driver.key("Tab");
    // 5000 - 3200 = 1800 is due for the period; less the 300 of DP33 leaves 1500, and the 15 of
    // DP38 brings it to 1515.
    EXPECT_EQ(page.text("DP26"), "1.800,00");
    // Debit and credit exclude each other, and the unused one shows blank, not 0,00.
    EXPECT_EQ(page.text("DP27"), "");
    EXPECT_EQ(page.text("DP35"), "1.500,00");
    EXPECT_EQ(page.text("DP40"), "1.515,00");
    EXPECT_EQ(page.text("DP41"), "1.515,00");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());

    TBDPRecord stored;
    ASSERT_GT(db::required(db::find(stored, VatReturnKey::by_number, 1)).value(), 0);
    EXPECT_EQ(stored.period_debit, 1800_dec);
    EXPECT_EQ(stored.total_due, 1500_dec);
    EXPECT_EQ(stored.amount_to_pay, 1515_dec);
    EXPECT_EQ(stored.amount_paid, 1515_dec);
    EXPECT_EQ(stored.is_signed, YesNo::Yes);
    EXPECT_EQ(stored.kind, VatReturnKind::Periodic);
    const SystemStatus status = stored_status();
    EXPECT_EQ(status.last_vat_return.get(), 1) << "the insert advanced the counter";
    EXPECT_EQ(status.vat_year.get(), session().status.vat_year.get()) << "and left the rest of the status alone";
    EXPECT_EQ(page.text("NUMI"), "2");
}

TEST_F(VatTables, AYearlyReturnIsChosenBeforeItIsTypedAndKeepsItsKind) {
    DialogDriver window = open_table("TBDP"_cc, RecordCommand::New);
    window.choose("TIPO", "Comunicazione Annuale");
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("NUMI"), "1");
    EXPECT_EQ(page.text("DP61"), "No");
    page.enter("DP67", "471100");
    page.enter("DP24", "1000");
    page.enter("DP25", "1500");
    driver.key("Tab");
    EXPECT_EQ(page.text("DP26"), "");
    EXPECT_EQ(page.text("DP27"), "500,00");
    EXPECT_FALSE(page.is_protected("DP27")) << "the yearly figures can be corrected";
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    TBDPRecord stored;
    const RecordId id = db::required(db::find(stored, VatReturnKey::by_number, 1)).value();
    ASSERT_GT(id, 0);
    EXPECT_EQ(stored.kind, VatReturnKind::Yearly);
    EXPECT_EQ(stored.activity_code.trimmed(), "471100");
    EXPECT_EQ(stored.period_credit, 500_dec);

    show_table_record(driver, "TBDP"_cc, id);
    EXPECT_EQ(page.text("DP67"), "471100") << "a stored return shows the form of its kind";
    EXPECT_FALSE(window.is_enabled("TIPO"));

    // Its copy is a new return of the same kind, with the next number.
    driver.call([&] { (void)WMCallDialogProc(window.dialog(), WDuplicate); });
    EXPECT_EQ(page.text("NUMI"), "2");
    EXPECT_EQ(page.text("DP67"), "471100");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(db::count("TBDP"_cc).value(), 2);
    EXPECT_EQ(stored_status().last_vat_return.get(), 2);
}

TEST_F(VatTables, ASettlementShowsItsResidualCreditAndADefinitiveOneIsCopiedAsANewOne) {
    DialogDriver window = open_table("TBLQ"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("NUMI"), "1");
    page.enter("Periodo", "Gennaio");
    page.enter("IDCT", "1000");
    page.enter("IUCT", "300");
    page.enter("IUCL", "200");
    driver.key("Tab");
    // 1000 of credit less the 300 and the 200 leaves 500.
    EXPECT_EQ(page.text("IRES"), "500,00");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(stored_status().last_vat_settlement.get(), 1);
    EXPECT_EQ(page.text("NUMI"), "2");

    // The print marks a settlement definitive: it is shown so, and cannot be changed.
    TBLQRecord printed;
    driver.call([&] {
        // A failed ASSERT leaves only this lambda; the test goes on after the call.
        ASSERT_GT(db::required(db::find(printed, VatSettlementKey::by_number, 1)).value(), 0);
        EXPECT_EQ(printed.credit_for_offsetting, 1000_dec);
    });
    const RecordId id = db::required(db::find_id(VatSettlementKey::by_number, 1)).value();
    ASSERT_OK(db::modify<TBLQRecord>(id, [](TBLQRecord& settlement) {
        settlement.flags = SettlementFlags::PrintedDefinitively;
        // Any day but the empty one will do: the copy is checked further down for a date set back
        // to DayNumber().
        settlement.printed_on = DayNumber(46000);
    }));
    show_table_record(driver, "TBLQ"_cc, id);
    EXPECT_EQ(page.text("IRES"), "500,00") << "a stored settlement works out its residual credit again";
    EXPECT_TRUE(window.is_checked("Definitiva"));
    // The edit command itself is let through; the refusal comes with the first key typed into a
    // field.
    window.press("Modifica");
    page.click("Periodo");
    driver.type("F");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("stampata in definitivo"));
    driver.answer("Correggi");
    // The refused edit is given up before the copy is made, so that the window holds the stored
    // settlement again.
    window.press("Annulla");

    // Its copy is a new settlement, with a number of its own and not yet printed.
    driver.call([&] { (void)WMCallDialogProc(window.dialog(), WDuplicate); });
    EXPECT_EQ(page.text("NUMI"), "2");
    EXPECT_EQ(page.text("Periodo"), "Gennaio");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    TBLQRecord copy;
    ASSERT_GT(db::required(db::find(copy, VatSettlementKey::by_number, 2)).value(), 0);
    EXPECT_EQ(copy.flags.get(), SettlementFlags::None);
    EXPECT_EQ(copy.printed_on, DayNumber());
    EXPECT_EQ(copy.credit_used_in_settlements, 200_dec);
    // Read again, as `printed` still holds the values from before the flag was set.
    ASSERT_GT(db::required(db::find(printed, VatSettlementKey::by_number, 1)).value(), 0);
    EXPECT_EQ(printed.flags.get(), SettlementFlags::PrintedDefinitively) << "the original keeps its mark";

    // The new settlement shown after the save is not taken for a definitive one.
    EXPECT_FALSE(window.is_checked("Definitiva"));
    // The same field raised the alert before; now it takes text, so no mark of the printed
    // settlement lingers in the window.
    page.enter("Periodo", "Marzo");
    EXPECT_FALSE(driver.alert());
}

TEST_F(VatTables, ANomenclatureElementIsTypedUnderItsParentsAndAStoredOneCanBeChanged) {
    DialogDriver window = open_table("TBNC"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    // The chapter is stored first, since a heading can be typed only under a parent that is in the
    // table.
    page.enter("Capitolo", "01");
    page.enter("NCDE", "Animali vivi");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());

    window.choose("TIPO", "Voce");
    page.enter("NCNO", "Equini");
    // Chapter 02 is not in the table: leaving the field raises the alert, and the parent's
    // description stays blank.
    page.enter("Capitolo", "02");
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Nomenclature Combinate"));
    driver.answer("Correggi");
    EXPECT_EQ(page.text("NCCX"), "");
    page.enter("Capitolo", "01");
    // The heading's code is the chapter's followed by its own two digits: 01 and 01 make 0101.
    page.enter("Voce", "01");
    driver.key("Tab");
    EXPECT_EQ(page.text("NCCX"), "Animali vivi");
    EXPECT_EQ(page.text("NCCD"), "0101");
    EXPECT_EQ(page.text("NCNO"), "Equini") << "the code is composed without touching the notes";
    page.enter("NCDE", "Cavalli, asini, muli e bardotti");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());

    TBNCRecord heading;
    const RecordId heading_id = db::required(db::find(heading, NomenclatureKey::by_code, Text<8>("0101"))).value();
    ASSERT_GT(heading_id, 0);
    EXPECT_EQ(heading.level, NomenclatureLevel::Heading);
    EXPECT_EQ(heading.note.trimmed(), "Equini");
    TBNCRecord chapter;
    // The whole code must match: 01 finds the chapter and not the heading 0101, which begins with
    // the same digits.
    const RecordId chapter_id = db::required(db::find(chapter, NomenclatureKey::by_code, Text<8>("01"))).value();
    ASSERT_GT(chapter_id, 0);
    EXPECT_EQ(chapter.level, NomenclatureLevel::Chapter);

    // A new element cannot take a code that is there.
    window.choose("TIPO", "Capitolo");
    page.enter("Capitolo", "01");
    page.enter("NCDE", "Doppio");
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Codice gi\xC3\xA0 presente nella tabella"));
    driver.answer("Correggi");
    EXPECT_EQ(db::count("TBNC"_cc).value(), 2);

    // A stored element shows its parents, and is saved with a change of its own.
    page.enter("Capitolo", "");
    page.enter("NCDE", "");
    show_table_record(driver, "TBNC"_cc, heading_id);
    // The window may still ask about the entry left in it, so the answer is given only if an alert
    // is up.
    if (driver.alert())
        driver.answer("Continua");
    EXPECT_EQ(page.text("Capitolo"), "01");
    EXPECT_EQ(page.text("Voce"), "01");
    EXPECT_EQ(page.text("NCCX"), "Animali vivi");
    window.press("Modifica");
    page.enter("NCDE", "Cavalli");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    // Read by id and not by code, so a save that added a second record would leave this one
    // unchanged and be noticed; the count guards against the same.
    ASSERT_OK(db::read(heading, heading_id));
    EXPECT_EQ(heading.description.trimmed(), "Cavalli");
    EXPECT_EQ(db::count("TBNC"_cc).value(), 2);
}

TEST_F(VatTables, ASummaryAndAPurchaseTotalAreCorrectedAndSavedOnce) {
    TBRVRecord sales;
    sales.code = "VE";
    ASSERT_OK(db::append(sales));
    for (const std::string_view code : {"22", "10"}) {
        TBAIRecord rate;
        rate.code = code;
        ASSERT_OK(db::append(rate));
    }
    DialogDriver window = open_table("TBPI"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_FALSE(page.is_protected("PINL")) << "a summary has no code of its own to keep";
    page.enter("PINL", "3");
    page.enter("PIAN", "2026");
    page.enter("PIRI", "VE");
    page.enter("PICI", "22");
    page.enter("PIIP", "1000");
    page.enter("PIVP", "220");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(db::count("TBPI"_cc).value(), 1);
    TBPIRecord summary;
    // The key has three parts, settlement, register and VAT code, so all three typed values must
    // have reached the record for it to be found.
    ASSERT_GT(db::required(db::find(summary, VatSummaryKey::by_settlement, 3, Text<2>("VE"), Text<4>("22"))).value(),
              0);
    EXPECT_EQ(summary.vat_year.get(), 2026);
    EXPECT_EQ(half_of(summary.period_vat, company_rules().currency_of(FiscalYear::Current)), 220_dec);

    DialogDriver purchases = open_table("TBIC"_cc, RecordCommand::New);
    FormDriver totals(driver, purchases);
    totals.enter("ICNL", "3");
    totals.enter("ICCI", "10");
    totals.enter("ICIM", "500");
    purchases.press("Accetta");
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(db::count("TBIC"_cc).value(), 1);
    TBICRecord resale;
    ASSERT_GT(db::required(db::find(resale, ResalePurchasesKey::by_vat_code, Text<4>("10"))).value(), 0);
    EXPECT_EQ(resale.settlement.get(), 3);
}

TEST_F(VatTables, AChoiceOutsideItsListShowsBlankAndSurvivesASaveOfOtherFields) {
    TBDPRecord model;
    model.kind = VatReturnKind::Periodic;
    // 40 is forced in with a cast and the record is appended directly, since the window's list
    // offers no such choice.
    model.signer_office = static_cast<SignerOffice>(40);
    const RecordId id = db::append(model).value();
    ASSERT_GT(id, 0);
    DialogDriver window = open_table("TBDP"_cc, RecordCommand::ShowRecord, id);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("DP56"), "");
    // Saving goes through the whole form, so the blank DP56 could overwrite the stored 40; only
    // DP44 is typed.
    window.press("Modifica");
    page.enter("DP44", "03069");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert());
    ASSERT_OK(db::read(model, id));
    EXPECT_EQ(model.payment_bank.trimmed(), "03069");
    EXPECT_EQ(static_cast<int>(model.signer_office.get()), 40);
}

/// The summaries print in the list's order, asked for totals only or in full, for the current VAT year only or
/// for the next one as well; Control held as the print starts gives the running totals instead of the settled ones.
class VatSummaryPrints : public EmptyArchiveProgram {
protected:
    // Replies to the questions in the order the print asks them; Control is not a question but a
    // key held between the two.
    struct Answers {
        bool totals_only;
        bool current_year_only;
        bool control = false;
    };

    void add_summary(std::string_view register_code, std::string_view vat_code, int settlement, int year,
                     Amount taxable) {
        TBPIRecord summary;
        summary.vat_register = register_code;
        summary.vat_code = vat_code;
        summary.settlement = settlement;
        summary.vat_year = static_cast<std::int16_t>(year);
        // Both halves of each pair get the same amount, so the print shows it whichever currency
        // it picks.
        summary.period_taxable = AmountPair{taxable, taxable};
        summary.year_taxable = AmountPair{taxable, taxable};
        ASSERT_OK(db::append(summary));
    }

    /// The lines of the print that hold amounts, blanks squeezed: each line's register and code (or "Totale"), and
    /// its taxable amount.
    std::vector<std::string> print_lines(int key_number, const Answers& answers) {
        // Filled in only when the print ends: the call returns while the print is waiting for its
        // first answer, so the variable must outlive the call and is checked after the file is
        // chosen.
        std::optional<PrintOutcome> outcome;
        driver.call([&] {
            ArchiveDesc& archive = *find_archive_desc("TBPI"_cc);
            archive.list.key_number = key_number;
            ASSERT_OK(count_archive_records(archive));
            outcome = print_table_list(archive);
        });
        const auto answer = [&](std::string_view question, bool yes) {
            EXPECT_TRUE(driver.alert() && driver.alert()->text.find(question) != std::string::npos) << question;
            driver.answer(yes ? "S\xC3\xAC" : "No");
        };
        answer("sintetica", answers.totals_only);
        // Control goes down after the first answer, to be held as the second one starts the print,
        // and is let go before the print dialog is used.
        if (answers.control)
            driver.hold(ModifierKeys::Control);
        answer("anno IVA in corso", answers.current_year_only);
        driver.hold(ModifierKeys::None);
        DialogDriver dialog(driver, driver.window("Stampa"));
        dialog.press("Disco");
        dialog.choose("DIMO", "Testo");
        dialog.press("Stampa");
        EXPECT_TRUE(driver.file_dialog());
        // Each print gets its own file, summaries1, summaries2 and so on, so no call reads the
        // lines of an earlier one; the program adds .txt to the chosen name.
        const std::string name = "summaries" + std::to_string(++prints);
        driver.choose_file(sandbox_path(name).string());
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        std::vector<std::string> lines;
        std::istringstream text(read_file(sandbox_path(name + ".txt")));
        // Leading numbers and whatever follows the first amount are matched but not captured: a
        // line such as "1 2026 VE 22 100,00 22,00" gives "VE 22 100,00". Headings without an
        // amount do not match.
        const std::regex amount_line(
            R"(^ *(?:\d+ +)?(?:\d{4} +)?(Totale +)?([A-Z]{2} +)?(\d{2} +)?([\d.]+,\d\d)(?: .*)?)");
        for (std::string line; std::getline(text, line);) {
            // getline takes off the LF only, and the pattern would not match a line that still
            // ends in CR.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::smatch m;
            // A group that took no part gives empty text, so a total over all registers comes out
            // as just "Totale" and its amount.
            if (std::regex_match(line, m, amount_line))
                lines.push_back(m[1].str() + m[2].str() + m[3].str() + m[4].str());
        }
        for (std::string& line : lines)
            line = std::regex_replace(line, std::regex(" +"), " ");
        return lines;
    }

    int prints = 0;
};

TEST_F(VatSummaryPrints, TotalsFollowTheListOrderAndTheYearsAndKindsAsked) {
    const int year = session().status.vat_year.get();
    // The lines are added out of order, and the totals show their parts: VE 22 is 100 + 200 = 300,
    // and with the 50 of code 10 the register comes to 350. By settlement, the first has 30 + 100
    // + 50 = 180 and the second 200.
    add_summary("VE", "22", 1, year, 100_dec);
    add_summary("VE", "22", 2, year, 200_dec);
    add_summary("VE", "10", 1, year, 50_dec);
    add_summary("AC", "22", 1, year, 30_dec);
    // Settlement 0 marks what is not yet settled: this 7 stays out of the ordinary prints, where
    // VE 22 is 300 and not 307, and is all that the Control print shows.
    add_summary("VE", "22", 0, year, 7_dec);
    // The next year's 1000 forms a group of its own after the current year and is not added to the
    // 350.
    add_summary("VE", "22", 3, year + 1, 1000_dec);
    using Lines = std::vector<std::string>;

    // By register: each code's total, then the register's, of the settled lines of the current year.
    EXPECT_EQ(print_lines(1, {.totals_only = false, .current_year_only = true}),
              (Lines{"AC 22 30,00", "Totale AC 22 30,00", "Totale AC 30,00", "VE 10 50,00", "Totale VE 10 50,00",
                     "VE 22 100,00", "VE 22 200,00", "Totale VE 22 300,00", "Totale VE 350,00"}));
    // The next year follows unless only the current one is asked.
    EXPECT_EQ(print_lines(1, {.totals_only = true, .current_year_only = false}),
              (Lines{"Totale AC 22 30,00", "Totale AC 30,00", "Totale VE 10 50,00", "Totale VE 22 300,00",
                     "Totale VE 350,00", "Totale VE 22 1.000,00", "Totale VE 1.000,00"}));
    // By settlement: each register's total within a settlement, then the settlement's; a register's lines of two
    // settlements are not added together.
    EXPECT_EQ(print_lines(2, {.totals_only = true, .current_year_only = true}),
              (Lines{"Totale AC 30,00", "Totale VE 150,00", "Totale 180,00", "Totale VE 200,00", "Totale 200,00"}));
    // Control held: the running totals, not yet settled.
    EXPECT_EQ(print_lines(1, {.totals_only = false, .current_year_only = true, .control = true}),
              (Lines{"VE 22 7,00", "Totale VE 22 7,00", "Totale VE 7,00"}));
}

TEST(VatReturnFigures, ACreditCarriesThroughAndNothingIsPaidOnACredit) {
    CompanyRules rules;
    rules.first.amounts = rules.second.amounts = 2;
    // Filled by position: the first five amounts are typed in, the last five expected.
    struct Case {
        Amount payable, deducted, previous_debit, interest, advance;
        Amount debit, credit, due, period_credit, to_pay;
    };
    // In the first case a credit of 500 has no debt to meet and carries on. In the second it
    // covers part of the previous 800: 300 is due, and 10 of interest makes 310. In the third an
    // advance of 1600 exceeds the 1500 due, so 0 is to pay, not -100.
    for (const Case& c : {
             Case{1000_dec, 1500_dec, 0_dec, 0_dec, 0_dec, 0_dec, 500_dec, 0_dec, 500_dec, 0_dec},
             Case{1000_dec, 1500_dec, 800_dec, 10_dec, 0_dec, 0_dec, 500_dec, 300_dec, 0_dec, 310_dec},
             Case{2000_dec, 500_dec, 0_dec, 0_dec, 1600_dec, 1500_dec, 0_dec, 1500_dec, 0_dec, 0_dec},
         }) {
        PeriodicVatReturnForm model{};
        model.dp24 = c.payable;
        model.dp25 = c.deducted;
        model.dp32 = c.previous_debit;
        model.dp38 = c.interest;
        model.dp39 = c.advance;
        model.dp40 = model.dp41 = 99_dec; // left from before: replaced
        // The order matters: the period's debit or credit goes into what is due, and that into
        // what is to be paid.
        settle_period_vat(rules, model);
        settle_vat_due(rules, model);
        settle_vat_to_pay(rules, model);
        EXPECT_EQ(model.dp26, c.debit);
        EXPECT_EQ(model.dp27, c.credit);
        EXPECT_EQ(model.dp35, c.due);
        EXPECT_EQ(model.dp36, c.period_credit);
        EXPECT_EQ(model.dp40, c.to_pay);
        EXPECT_EQ(model.dp41, c.to_pay);
    }
}

} // namespace
