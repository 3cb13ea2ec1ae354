// The warehouse and sales tables in the real program: their windows, the rules of their fields and what a save stores.
#include "app/archives/archive_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/tables/sales_tables.h"
#include "app/print/window_prints.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/tbma.h"
#include "records/core/tbmf.h"
#include "records/core/tbva.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbcp.h"
#include "records/tables/tbct.h"
#include "records/tables/tbde.h"
#include "records/tables/tbol.h"
#include "records/tables/tbsc.h"
#include "records/tables/tbtc.h"
#include "records/tables/tbtd.h"
#include "resources/tables/sales_tables.h"
#include "tests/app/archives/table_records.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

// Fixture for the table windows: a test opens a window with open_table, fills it through a
// FormDriver, presses Accetta and then reads the record back with db::find or db::read, so that
// both the form and the stored value are checked. The company it starts from has a single
// warehouse, "01", which the tests on warehouses and stock causals rely on.
class SalesTables : public EmptyArchiveProgram {
protected:
    // Gives the message of the last refusal, or an empty text when the program accepted the step.
    // Comparing it with "" after a save is what tells an accepted save from a refused one.
    std::string refusal() { return take_refusal(driver); }
};

// The rate is typed as units per euro and the window derives the lire from it: 1936.27 / 2 =
// 968.135, shown as 968,1350. Neither the lire nor the date is typed here, so both can only come
// from the save.
TEST_F(SalesTables, ACurrencysRateGivesItsLireAndASaveDatesTheChange) {
    DialogDriver window = open_table("TBVA"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "US");
    page.enter("Descrizione", "Dollaro");
    page.enter("Cambio per Euro", "2");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    TBVARecord currency;
    // find gives the id of the record it fills in, so an id above zero proves that the save
    // reached the table; without this check the lines below would compare a blank record.
    ASSERT_GT(db::required(db::find(currency, CurrencyKey::by_code, Text<2>("US"))).value(), 0);
    EXPECT_EQ(currency.units_per_euro, Amount(2_dec));
    // Half the euro's 1.936,27 lire, at four decimals.
    EXPECT_EQ(DNToText(currency.lire_per_unit), "968,1350");
    EXPECT_EQ(currency.changed_on, DTToday());
    // The time of the change is only checked to be set, as its exact value depends on when the
    // test runs.
    EXPECT_NE(currency.changed_at.get(), 0u);
}

// lire_per_unit divides by the rate, so a zero rate gives an empty optional instead of a number,
// and the caller has nothing to write over the lire. A rate of 1 gives the whole 1936,2700.
TEST(CurrencyRates, AZeroRateLeavesTheLireAsTheyAre) {
    EXPECT_FALSE(lire_per_unit(Amount()).has_value());
    EXPECT_EQ(DNToText(*lire_per_unit(Amount(1_dec))), "1936,2700");
}

// The rule is kept by db::remove itself and not by a window: the same call on the same id is
// refused while "01" is alone and passes once "02" stands beside it.
TEST_F(SalesTables, TheLastWarehouseCannotBeDeleted) {
    ASSERT_EQ(db::count("TBMA"_cc).value(), 1);
    const RecordId only = db::required(db::find_id(WarehouseKey::by_code, Text<2>("01"))).value();
    ASSERT_GT(only, 0);
    EXPECT_EQ(db::remove<TBMARecord>(only), msg::last_warehouse);
    TBMARecord second;
    second.code = "02";
    ASSERT_OK(db::append(second));
    EXPECT_OK(db::remove<TBMARecord>(only));
    // One record is left again, and it is now "02"; the rule would protect that one from here on.
    EXPECT_EQ(db::count("TBMA"_cc).value(), 1);
}

// Saves a category and then, in the same window, a sub-category under it. The values typed for the
// category serve twice: they are what the sub-category must start from.
TEST_F(SalesTables, ASubCategoryNeedsItsCategoryAndStartsAsItIs) {
    // The account "04.01" has to exist for its refusal below to be about its level, as a missing
    // account would be refused for another reason. "04.01.0001" is there to become a control
    // account and "05.01.0001" is the one that is accepted.
    for (const std::string_view code : {"04.01", "04.01.0001", "05.01.0001"}) {
        DBSKRecord account;
        account.code = code;
        ASSERT_OK(db::append(account));
    }
    DialogDriver window = open_table("TBCT"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    // Department 1 and no lots are what a new category proposes. Both are changed before the save,
    // so that the sub-category's values cannot be mistaken for these defaults.
    EXPECT_EQ(page.text("Reparto"), "1");
    EXPECT_EQ(page.text("Gestione dei Lotti"), "No");
    page.enter("Codice", "A1");
    page.enter("Descrizione", "Alimentari");
    // Another workstation makes the account a customers' control account after this one logged in.
    ASSERT_OK(db::modify<CompanyFixedData>(1, [](CompanyFixedData& fixed) {
        fixed.customer_accounts[0] = "04.01.0001";
        return ok;
    }));
    // One refused entry: the field, the text typed, a piece of the expected message, the good
    // value that replaces it, and the code of the field where the caret must stay. The code may be
    // left out, as the second table of cases does because it does not check the caret.
    struct Case {
        std::string_view field, text, refusal, then, code = {};
    };
    // A refused value keeps the caret in its field until it is put right.
    for (const Case& c :
         {Case{"Conto Vendita Proposto", "04.01", "non è un sottoconto", "05.01.0001", "CTVP"},
          Case{"Conto Vendita Proposto", "04.01.0001", "conti clienti o fornitori", "05.01.0001", "CTVP"},
          Case{"Reparto", "1000", "da 0 a 999", "7", "CTRP"}}) {
        // Tab leaves the field and so starts its check. The good value is typed only after the
        // refusal has been read, and it stays for the save: the account 05.01.0001 and department
        // 7 are the ones expected in the sub-category. 1000 is the first number past the limit of
        // 999.
        page.enter(c.field, c.text);
        driver.key("Tab");
        EXPECT_THAT(refusal(), HasSubstr(c.refusal)) << c.field << " " << c.text;
        EXPECT_EQ(page.current(), c.code);
        page.enter(c.field, c.then);
    }
    page.enter("Provvigione %", "5");
    page.enter("Ricarico %", "30");
    page.enter("Gestione dei Lotti", "Sì");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");

    // After the save the window is ready for another record, and choosing the other type changes
    // the form in place; the same page driver goes on working with the new form.
    window.choose("TIPO", "Sottocategoria");
    EXPECT_EQ(refusal(), "");
    // Three ways a sub-category's code fails: "A" is too short, "B1B2" begins with "B1", which is
    // no category, and "A1" is the code of the category just saved. "A1B2" passes because its
    // first two characters name that category.
    for (const Case& c : {Case{"Codice", "A", "troppo corto", "A1B2"}, Case{"Codice", "B1B2", "non esiste", "A1B2"},
                          Case{"Codice", "A1", "già presente", "A1B2"}}) {
        page.enter(c.field, c.text);
        driver.key("Tab");
        EXPECT_THAT(refusal(), HasSubstr(c.refusal)) << c.text;
        page.enter(c.field, c.then);
    }
    // Leaving the accepted code fetches category A1 and copies its values into the form; until
    // then the fields checked below have no category to come from.
    driver.key("Tab");
    EXPECT_EQ(refusal(), "");
    EXPECT_EQ(page.text("Gruppo"), "Alimentari");
    EXPECT_EQ(page.text("Conto Vendita Proposto"), "05.01.0001");
    EXPECT_EQ(page.text("Reparto"), "7");
    page.enter("Descrizione", "Pasta");
    page.enter("Codice Alternativo", "PASTA");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");

    TBCTRecord sub;
    const RecordId sub_id = db::required(db::find(sub, ProductCategoryKey::by_code, Text<6>("A1B2"))).value();
    ASSERT_GT(sub_id, 0);
    EXPECT_EQ(sub.level, CategoryLevel::SubCategory);
    EXPECT_EQ(sub.sales_account, "05.01.0001");
    // Markup and lots were never typed for the sub-category, so 30 and Yes show that the inherited
    // values are stored in its own record and not just displayed.
    EXPECT_EQ(sub.markup, "30");
    EXPECT_EQ(sub.department.get(), 7);
    EXPECT_EQ(sub.has_lots, YesNo::Yes);
    EXPECT_EQ(sub.alternative_code, "PASTA");
    TBCTRecord category;
    // The category is read again to show that the second save added a record and did not turn the
    // first into a sub-category.
    ASSERT_GT(db::required(db::find(category, ProductCategoryKey::by_code, Text<6>("A1"))).value(), 0);
    EXPECT_EQ(category.level, CategoryLevel::Category);

    // Shown again, the sub-category has its own form, with its category beside the code.
    show_table_record(driver, "TBCT"_cc, sub_id);
    EXPECT_EQ(page.text("Codice Alternativo"), "PASTA");
    EXPECT_EQ(page.text("Gruppo"), "Alimentari");
}

// Covers the lookups and limits of a document type, then the print layout, which must come back
// unchanged when the stored record is shown.
TEST_F(SalesTables, ADocumentTypeProposesASalesCausalAndKeepsItsPrintLayout) {
    // Both accounting causals exist, so "AF" can only be refused for its type, a supplier's credit
    // note, while "FV", a customer's invoice, is a sales one. The first element is written as a
    // std::pair because a range-for cannot deduce the list's type from bare braces; the second is
    // converted to it.
    for (const auto& [code, type] :
         {std::pair{"AF", CausalType::SupplierCreditNote}, {"FV", CausalType::CustomerInvoice}}) {
        TBCCRecord causal;
        causal.code = code;
        causal.type = type;
        ASSERT_OK(db::append(causal));
    }
    TBCMRecord stock_causal;
    stock_causal.code = "VE";
    ASSERT_OK(db::append(stock_causal));

    DialogDriver window = open_table("TBTD"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Tipo di Documento"), "Doc. di Trasporto");
    page.enter("Codice Tipologia", "FA");
    page.enter("Descrizione", "Fattura accompagnatoria");
    page.enter("Tipo di Documento", "Fattura Immediata");
    struct Case {
        std::string_view field, text, refusal, then;
    };
    // 0 and 100 lie just outside the range of 1 to 99 copies. The 2 typed after each refusal is
    // the value that is saved.
    for (const Case& c : {Case{"Causale Contabile Proposta", "AF", "non è di vendita", "FV"},
                          Case{"Num. di copie in stampa", "0", "da 1 a 99", "2"},
                          Case{"Num. di copie in stampa", "100", "da 1 a 99", "2"}}) {
        page.enter(c.field, c.text);
        driver.key("Tab");
        EXPECT_THAT(refusal(), HasSubstr(c.refusal)) << c.field << " " << c.text;
        page.enter(c.field, c.then);
    }
    page.enter("Causale di Magazzino Proposta", "VE");
    page.enter("Layout di stampa", "FTXA");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");

    TBTDRecord type;
    const RecordId id = db::required(db::find(type, DocumentTypeKey::by_code, Text<2>("FA"))).value();
    ASSERT_GT(id, 0);
    // The list shows "Fattura Immediata" while the record keeps the enumerator, so this line
    // checks the pairing of text and value.
    EXPECT_EQ(type.kind, DocumentKind::Invoice);
    EXPECT_EQ(type.accounting_causal, "FV");
    EXPECT_EQ(type.stock_causal, "VE");
    EXPECT_EQ(type.copies.get(), 2);
    // The layout is typed as text but stored as a four-character code, hence the comparison with a
    // code here and with text once the record is shown again.
    EXPECT_EQ(type.print_layout.get(), "FTXA"_cc);
    show_table_record(driver, "TBTD"_cc, id);
    EXPECT_EQ(page.text("Layout di stampa"), "FTXA");
}

// A value that the list does not know must neither be replaced by a default nor be lost: the field
// shows blank, and saving a change to another field leaves 42 in the record.
TEST_F(SalesTables, AStoredKindOutsideItsListShowsBlankAndSurvivesASave) {
    TBTDRecord stored;
    stored.code = "XX";
    stored.description = "Da un'altra versione";
    // The cast puts a number into the record that the window itself could not produce by a choice
    // from its list.
    stored.kind = static_cast<DocumentKind>(42);
    const RecordId id = db::append(stored).value();
    ASSERT_GT(id, 0);
    DialogDriver window = open_table("TBTD"_cc, RecordCommand::ShowRecord, id);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Tipo di Documento"), "");
    // A record opened with ShowRecord is only displayed; Modifica makes its fields editable before
    // the description is typed.
    window.press("Modifica");
    page.enter("Descrizione", "Tipo ripreso");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    TBTDRecord saved;
    ASSERT_OK(db::read(saved, id));
    // The new description proves that the record was really written, without which finding 42
    // again would say nothing.
    EXPECT_EQ(saved.description, "Tipo ripreso");
    EXPECT_EQ(to_underlying(saved.kind.get()), 42);
}

// Choosing a type sets the answer on invoicing. The types are ordered so that the expected answers
// alternate between Sì and No: an answer left over from the previous type would fail at the next
// step.
TEST_F(SalesTables, ACausalsTypeSaysWhetherItsDeliveryNotesAreInvoiced) {
    DialogDriver window = open_table("TBCM"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "VE");
    page.enter("Descrizione", "Vendita");
    for (const auto& [type, invoiced] : {std::pair{"Reso a Fornitore", "Sì"},
                                         {"Reso da Cliente", "No"},
                                         {"Scarico per Omaggio", "Sì"},
                                         {"Vendita Corrispettivi", "No"},
                                         {"Scarico a Cliente", "Sì"}}) {
        page.enter("Tipo di Causale", type);
        // The answer is read after Tab has taken the caret out of the type, so that the choice has
        // been handled.
        driver.key("Tab");
        EXPECT_EQ(page.text("DdT da Fatturare?"), invoiced) << type;
    }
    page.enter("Magazzino di Uscita", "01");
    page.enter("Causale del Trasporto", "Vendita");
    page.enter("Natura della transazione", "1 - Acquisto o vendita");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    TBCMRecord causal;
    ASSERT_GT(db::required(db::find(causal, StockCausalKey::by_code, Text<4>("VE"))).value(), 0);
    // "Scarico a Cliente" comes last in the loop and is therefore the type saved, with the Yes it
    // brought along. Reordering the loop would change what is expected here.
    EXPECT_EQ(causal.type, StockCausalType::Sale);
    EXPECT_EQ(causal.is_to_invoice, YesNo::Yes);
    EXPECT_EQ(causal.exit_warehouse, "01");
    EXPECT_EQ(causal.transaction_nature, TransactionNature::PurchaseOrSale);
}

// The fields PVS1 to PVS9 and then PVS0 are the ten steps in order, so the digit 0 stands for the
// tenth: PVS1 is steps[0] and PVS0 is steps[9]. PVP holds the commission of the step with the same
// digit.
TEST_F(SalesTables, ACommissionCategoryKeepsItsTenStepsAndPrintsEachUnderIt) {
    TBSCRecord discount;
    discount.code = "A1";
    discount.expression = "10+5";
    ASSERT_OK(db::append(discount));
    DialogDriver window = open_table("TBCP"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "AG01");
    page.enter("Descrizione", "Agenti di zona");
    // A discount of the table is written out as the table has it.
    page.enter("PVS1", "/A1");
    driver.key("Tab");
    EXPECT_EQ(refusal(), "");
    EXPECT_EQ(page.text("PVS1"), "10+5");
    page.enter("PVP1", "3");
    // The tenth step is filled while those between are left blank, which would show up at once if
    // the digit 0 were taken as the first step or the blanks were closed up.
    page.enter("PVS0", "40");
    page.enter("PVP0", "1");
    // No discount has the code ZZ, so the field is refused. It has to be emptied before Accetta,
    // and the second step is then expected to be blank.
    page.enter("PVS2", "/ZZ");
    driver.key("Tab");
    EXPECT_THAT(refusal(), HasSubstr("non è nella sua tabella"));
    page.enter("PVS2", "");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");

    TBCPRecord category;
    const RecordId id = db::required(db::find(category, CommissionCategoryKey::by_code, Text<4>("AG01"))).value();
    ASSERT_GT(id, 0);
    EXPECT_EQ(category.steps[0].discount, "10+5");
    EXPECT_EQ(DNToText(category.steps[0].commission), "3,00");
    EXPECT_TRUE(category.steps[1].discount.is_blank());
    EXPECT_EQ(category.steps[9].discount, "40");
    EXPECT_EQ(DNToText(category.steps[9].commission), "1,00");
    show_table_record(driver, "TBCP"_cc, id);
    EXPECT_EQ(page.text("PVS0"), "40");
    EXPECT_EQ(page.text("PVP1"), "3,00");

    // The outcome lives outside the call because the print asks its questions first: the print
    // dialog and the file dialog are answered from here, and only then is the outcome compared.
    std::optional<PrintOutcome> outcome;
    driver.call([&] {
        ArchiveDesc& categories = *find_archive_desc("TBCP"_cc);
        // A failing ASSERT_OK returns from the lambda only, not from the test; outcome would then
        // stay empty and the check on it would fail as well.
        ASSERT_OK(count_archive_records(categories));
        outcome = print_table_list(categories);
    });
    DialogDriver dialog(driver, driver.window("Stampa"));
    dialog.press("Disco");
    dialog.choose("DIMO", "Testo");
    dialog.press("Stampa");
    ASSERT_TRUE(driver.file_dialog());
    // The file is named without an extension and read back as categorie.txt, since the choice of
    // "Testo" adds it.
    driver.choose_file(sandbox_path("categorie").string());
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    const std::string text = read_file(sandbox_path("categorie.txt"));
    EXPECT_THAT(text, HasSubstr("Agenti di zona"));
    EXPECT_THAT(text, HasSubstr("10+5"));
    EXPECT_THAT(text, HasSubstr("40"));
}

// The description has exactly 40 characters. The save changes only the base commission, so a field
// that held fewer characters on the form would cut the stored text even though nobody touched it.
TEST_F(SalesTables, ACommissionCategorysWholeDescriptionSurvivesASave) {
    TBCPRecord stored;
    stored.code = "AG02";
    stored.description = "Agenti di zona della Lombardia orientale";
    const RecordId id = db::append(stored).value();
    ASSERT_GT(id, 0);
    DialogDriver window = open_table("TBCP"_cc, RecordCommand::ShowRecord, id);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Descrizione"), "Agenti di zona della Lombardia orientale");
    window.press("Modifica");
    page.enter("% Provvigione Base", "5");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    TBCPRecord saved;
    ASSERT_OK(db::read(saved, id));
    EXPECT_EQ(saved.description, "Agenti di zona della Lombardia orientale");
    EXPECT_EQ(DNToText(saved.base_commission), "5,00");
}

// The refusal comes at Accetta and not when the window opens: the form can be filled in, but
// nothing is stored, and what was typed stays on the form. Adding a warehouse directly with
// db::append is still possible.
TEST_F(SalesTables, AWarehouseIsNotAddedFromItsWindow) {
    DialogDriver window = open_table("TBMA"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    EXPECT_EQ(page.text("Magazzino Fiscale?"), "Sì");
    page.enter("Magazzino Numero", "02");
    page.enter("Descrizione", "Deposito esterno");
    window.press("Accetta");
    EXPECT_THAT(refusal(), HasSubstr("Funzione non disponibile in questa versione"));
    EXPECT_EQ(db::count("TBMA"_cc).value(), 1);
    EXPECT_EQ(page.text("Descrizione"), "Deposito esterno");
}

// A discount can be written in terms of another one: "/B1" typed in the expression becomes 20+10
// when the field is left, and the record keeps the written-out text, not the reference.
TEST_F(SalesTables, ADiscountsCodeBeginsWithALetterAndItsExpressionIsWrittenOut) {
    TBSCRecord other;
    other.code = "B1";
    other.expression = "20+10";
    ASSERT_OK(db::append(other));
    DialogDriver window = open_table("TBSC"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    // "1A" fails because it begins with a digit, "B1" because the record appended above already
    // has it. The second code also shows that a letter followed by a digit passes the first rule.
    for (const auto& [code, answer] : {std::pair{"1A", "iniziare con una cifra"}, {"B1", "già presente"}}) {
        page.enter("Codice", code);
        driver.key("Tab");
        EXPECT_THAT(refusal(), HasSubstr(answer)) << code;
    }
    page.enter("Codice", "C1");
    // In this window the field labelled "Descrizione" is the one that fills the record's
    // expression.
    page.enter("Descrizione", "/B1");
    driver.key("Tab");
    EXPECT_EQ(refusal(), "");
    EXPECT_EQ(page.text("Descrizione"), "20+10");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    TBSCRecord saved;
    ASSERT_GT(db::required(db::find(saved, DiscountKey::by_code, Text<2>("C1"))).value(), 0);
    EXPECT_EQ(saved.expression, "20+10");
}

TEST_F(SalesTables, ADistributorClassShowsItsCategory) {
    TBCTRecord category;
    category.code = "A1";
    category.description = "Alimentari";
    category.level = CategoryLevel::Category;
    ASSERT_OK(db::append(category));
    DialogDriver window = open_table("TBOL"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "VZ0001");
    page.enter("Descrizione", "Pasta secca");
    // No category ZZ exists. Only the presence of a message is checked here, not its wording.
    page.enter("Codice Cat.Merceologica", "ZZ");
    driver.key("Tab");
    EXPECT_NE(refusal(), "");
    page.enter("Codice Cat.Merceologica", "A1");
    driver.key("Tab");
    EXPECT_EQ(refusal(), "");
    EXPECT_EQ(page.text("CTDE"), "Alimentari");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    TBOLRecord saved;
    const RecordId id = db::required(db::find(saved, DistributorClassKey::by_code, Text<12>("VZ0001"))).value();
    ASSERT_GT(id, 0);
    EXPECT_EQ(saved.category, "A1");
    // Showing the stored record must fill CTDE as well, although nobody leaves the category field
    // this time.
    show_table_record(driver, "TBOL"_cc, id);
    EXPECT_EQ(page.text("CTDE"), "Alimentari");
}

// Types a value into each field of the two forms that matters here and compares it with the stored
// one. The inner block lets the second half use the names window and page again.
TEST_F(SalesTables, FiscalMetersAndDeliveryTermsKeepEveryField) {
    {
        DialogDriver window = open_table("TBMF"_cc, RecordCommand::New);
        FormDriver page(driver, window);
        page.enter("Codice", "RT01");
        page.enter("Descrizione", "Cassa banco");
        page.enter("Ultimo PLU trasmesso", "120");
        page.enter("Ultimo scontrino emesso", "4512");
        // Dates are typed as eight digits, day, month and year, and written back with a two-digit
        // year: 15032026 becomes 15/03/26.
        page.enter("Data ultimo scontrino emesso", "15032026");
        window.press("Accetta");
        EXPECT_EQ(refusal(), "");
        TBMFRecord meter;
        ASSERT_GT(db::required(db::find(meter, FiscalMeterKey::by_code, Text<4>("RT01"))).value(), 0);
        EXPECT_EQ(meter.description, "Cassa banco");
        EXPECT_EQ(meter.last_plu_sent.get(), 120);
        EXPECT_EQ(meter.last_receipt.get(), 4512);
        EXPECT_EQ(DTDateToText(meter.last_receipt_date), "15/03/26");
        // The window is still open after its save, so it is dismissed before the next table is
        // opened.
        window.press("Annulla");
    }
    DialogDriver window = open_table("TBTC"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "FOB");
    page.enter("Descrizione", "Franco bordo porto di Genova");
    page.enter("Descrizione estesa", "Merce resa a bordo nave, porto di Genova");
    // The list entry shows the code with its meaning, while the record keeps the enumerator
    // checked at the end.
    page.enter("Codice Incoterm", "FOB - Franco a bordo");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    TBTCRecord term;
    ASSERT_GT(db::required(db::find(term, DeliveryTermKey::by_code, Text<4>("FOB"))).value(), 0);
    EXPECT_EQ(term.description, "Franco bordo porto di Genova");
    EXPECT_EQ(term.long_description, "Merce resa a bordo nave, porto di Genova");
    EXPECT_EQ(term.incoterm, Incoterm::FreeOnBoard);
}

} // namespace
