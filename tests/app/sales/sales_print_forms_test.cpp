// The sales print windows: those of the reports that later packages bring are not offered until their report is
// installed, and each window opens with its choices preset, reacts to them as its report needs and hands them on.
#include "app/procedures.h"
#include "app/sales/printing/sales_print_forms.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "resources/resources.h"
#include "resources/sales/sales_print_forms.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

class SalesPrintWindows : public testing::Test {
protected:
    SalesPrintWindows() {
        driver.call([] {
            FMInit(field_form_application, field_form_expression_hook);
            must(open_data_dictionary());
        });
    }
    ~SalesPrintWindows() override {
        driver.call([] { close_data_dictionary(); });
    }

    DialogDriver open(FourCharCode command) {
        driver.call([command] { run_command(command); });
        return DialogDriver(driver);
    }

    TestCompany company;
    Driver driver{dialog_main_proc(registered_procedures())};
};

TEST_F(SalesPrintWindows, AWindowIsOfferedOnceItsReportIsInstalledAndHandsItTheChoices) {
    const FourCharCode commands[] = {"DFDA"_cc, "LCFF"_cc, "LIPR"_cc, "LIAC"_cc, "LILO"_cc};
    for (const FourCharCode command : commands)
        EXPECT_FALSE(is_command_registered(command)) << code_to_text(command);
    std::vector<AuthorisationPrintData> runs;
    bool lots_run = false;
    driver.call([&] {
        set_documents_to_authorise_report(
            [&](DialogObject& dialog, ByteView) { runs.push_back(dialog.data<AuthorisationPrintData>()); });
        set_customers_over_credit_report([](DialogObject&, ByteView) {});
        set_commissions_list_report([](DialogObject&, ByteView) {});
        set_agreements_list_report([](DialogObject&, ByteView) {});
        set_lots_list_report([&](DialogObject&, ByteView conditions) { lots_run = conditions.empty(); });
    });
    for (const FourCharCode command : commands)
        EXPECT_TRUE(is_command_registered(command)) << code_to_text(command);

    DialogDriver authorise = open("DFDA"_cc);
    authorise.press("Accetta");
    authorise.choose("SORT", "Cliente");
    authorise.press("Accetta");
    ASSERT_EQ(runs.size(), 2u) << "a second Accetta runs the report again";
    EXPECT_EQ(runs[0].kind, 2) << "Documenti Fiscali";
    EXPECT_EQ(runs[0].order, 3) << "by date";
    EXPECT_EQ(runs[0].states.get(), 1u) << "Da autorizzare";
    EXPECT_EQ(runs[1].order, 4);
    authorise.press("Annulla");

    DialogDriver lots = open("LILO"_cc);
    lots.press("Accetta");
    EXPECT_TRUE(lots_run) << "the lots list is handed no conditions";
    lots.press("Annulla");
}

TEST_F(SalesPrintWindows, TheCommissionsStartAfterTheLastDefinitiveListAndADefinitiveOneCoversEveryAgent) {
    company.change([](SystemStatus& status) { status.commissions_printed = *day_from_calendar({2026, 2, 28}); });
    driver.call([] { set_commissions_list_report([](DialogObject&, ByteView) {}); });
    DialogDriver commissions = open("LIPR"_cc);
    const FormDriver form(driver, commissions);
    driver.call([&] {
        const auto* range = form.view().form<CommissionsRangeForm>();
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->ddat, *day_from_calendar({2026, 3, 1}));
    });
    EXPECT_FALSE(form.is_protected("DCOD"));
    commissions.press("PRDE", "Definitiva");
    EXPECT_TRUE(form.is_protected("DDAT"));
    EXPECT_TRUE(form.is_protected("DCOD"));
    EXPECT_TRUE(form.is_protected("ACAT"));
    commissions.press("PRDE", "Provvisoria");
    EXPECT_FALSE(form.is_protected("DDAT"));
    commissions.press("Annulla");
}

TEST_F(SalesPrintWindows, TheAgreementsArchiveTakesNoRangeOfArticlesAndTheAnalysisNoSummaryChoice) {
    driver.call([] { set_agreements_list_report([](DialogObject&, ByteView) {}); });
    DialogDriver agreements = open("LIAC"_cc);
    const FormDriver form(driver, agreements);
    EXPECT_TRUE(form.is_protected("DCMG"));
    EXPECT_TRUE(agreements.is_enabled("RIDE"));
    agreements.choose("TIST", "Analisi per Articoli");
    EXPECT_FALSE(form.is_protected("DCMG"));
    EXPECT_FALSE(agreements.is_enabled("RIDE"));
    agreements.press("Annulla");
}

TEST_F(SalesPrintWindows, ThePriceListsColumnsEnableTheirNumbersTheDiscountAndThePricesWithVat) {
    driver.call([] { register_sales_print_forms(); });
    DialogDriver prices = open("LILI"_cc);
    const FormDriver form(driver, prices);
    EXPECT_TRUE(prices.is_enabled("INCS")) << "the sale price comes first";
    EXPECT_TRUE(form.is_protected("NUME"));
    prices.choose("LIS1", "Listino Numero");
    EXPECT_FALSE(form.is_protected("NUME"));
    EXPECT_FALSE(prices.is_enabled("INCS"));
    prices.choose("LIS2", "e Prezzo Iva Inclusa");
    EXPECT_FALSE(prices.is_enabled("PIIN")) << "a column with VAT leaves no other price with VAT";
    prices.choose("LIS2", "e Nessun altro");
    EXPECT_TRUE(prices.is_enabled("PIIN"));
    prices.choose("PIIN", "Non stampare");
    EXPECT_TRUE(form.is_protected("PIVI"));
    prices.choose("PIIN", "Stampa anche");
    prices.choose("LIS1", "Listino di Vendita");
    prices.press("INCS", "Includi lo Sconto");
    EXPECT_FALSE(prices.is_enabled("LIS1"));
    EXPECT_FALSE(prices.is_enabled("PIIN"));
    EXPECT_TRUE(form.is_protected("PIVI"));
    EXPECT_TRUE(form.is_protected("ENUM"));
    prices.press("Annulla");
}

} // namespace
