// The lists of the master archives printed from a small company: the warehouse's kinds on records stored through
// the database, with bare handlers for the archives whose windows come later; the IBAN printed for a customer and a
// company bank, checked apart from the program; and the rule of the tax-code check.
#include "app/fiscal/archive_lists/archive_lists.h"
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/rules/amounts.h"
#include "records/sales/dbag.h"
#include "records/tables/tbct.h"
#include "records/tables/tbrg.h"
#include "records/warehouse/dbcs.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/bare_archives.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Builds a record in memory with just the fields the check looks at. Nothing is stored.
DBCFRecord party(std::string_view tax_code, std::string_view vat_number, YesNo is_private) {
    DBCFRecord record{};
    record.code = "C00001";
    record.tax_code = Text<16>(tax_code);
    record.vat_number = Text<12>(vat_number);
    record.is_private = is_private;
    return record;
}

TEST(FiscalCodeCheck, ListsATaxCodeOfAnotherLengthAndAMissingVatNumberOfAFirm) {
    // A tax code passes with 16 characters, or with 11 as for a firm, so the one of 15 is listed.
    // A firm also needs a VAT number of 11 digits, while a private person may have none.
    const struct {
        const char* what;
        DBCFRecord party;
        bool listed;
    } cases[] = {
        {"a person's tax code and a VAT number", party("RSSMRA80A01D704X", "01234567890", YesNo::No), false},
        {"a firm's tax code, its VAT number", party("01234567890", "01234567890", YesNo::No), false},
        {"a private person needs no VAT number", party("RSSMRA80A01D704X", "", YesNo::Yes), false},
        {"a tax code of 15 characters", party("RSSMRA80A01D704", "01234567890", YesNo::No), true},
        {"no tax code at all", party("", "", YesNo::Yes), true},
        {"a firm without its VAT number", party("01234567890", "", YesNo::No), true},
        {"a VAT number of 10 digits", party("01234567890", "0123456789", {}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fails_fiscal_code_check(c.party, false), c.listed) << c.what;
}

TEST(FiscalCodeCheck, OnlyMovedKeepsAListedRecordWhileEitherVatListHoldsAFigure) {
    // This record fails on its codes, so the figures alone decide the answers that follow.
    DBCFRecord moved = party("RSSMRA80A01D704", "", YesNo::No);
    EXPECT_FALSE(fails_fiscal_code_check(moved, true)) << "no figure in either year";
    moved.vat_lists[1].latest.vat[1] = 22_dec;
    EXPECT_TRUE(fails_fiscal_code_check(moved, true));
    // The first figure is cleared so that the next check rests on the other list alone. The amount
    // there is negative, and it must still count as a movement.
    moved.vat_lists[1].latest.vat[1] = {};
    moved.vat_lists[0].latest.exempt[0] = -5_dec;
    EXPECT_TRUE(fails_fiscal_code_check(moved, true));
    // A figure of its own does not list a record whose codes are right.
    EXPECT_FALSE(fails_fiscal_code_check(party("RSSMRA80A01D704X", "", YesNo::Yes), true));
}

/// The preset company of the new-company wizard, with a few records of each archive that the lists print.
class ArchiveListPrints : public testing::Test {
protected:
    ArchiveListPrints() {
        // The program has to be running on the preset company before records can be stored. The
        // driver is a member and so is already built here.
        start_on_preset_archive(driver);
        driver.call([this] { store_records(); });
    }

    /// The archives that have no window yet get a handler, and so a descriptor at the next login; the articles, the
    /// price lists and the discount classes have their own.
    void add_warehouse_handlers() {
        driver.call([] {
            // Descriptors are made at login, so the database is closed and opened again after the
            // handler is added. Without this the agents' archive would have a handler but no
            // descriptor.
            add_bare_archive_handlers({"DBAG"_cc});
            (void)close_database();
            open_database();
        });
    }

    // A separate void function, because the ASSERT macros return early and cannot be used in a
    // constructor.
    void store_records() {
        const CompanyRules rules = company_rules();
        // Amounts are stored as pairs, which the company's rules fill from a single figure.
        const auto pair = [&](Amount amount) { return fill_amount_pair_from_cur(rules, amount); };

        DBBARecord bank{};
        bank.code = "B00001";
        // The searches below stop at "Forl", before the accented letter, so they do not depend on
        // how the text file encodes it.
        bank.description = "Banca Popolare di Forlì"_w;
        bank.abi = "05428";
        bank.cab = "11101";
        bank.iban_country = "IT";
        ASSERT_OK(db::append(bank));
        // The IBAN is put together from two records. Country, ABI and CAB come from the branch,
        // and check digits, letter and account number from here: IT, 72, V, 05428, 11101,
        // 000012345678.
        DBBZRecord account{};
        account.code = "BZ0001";
        account.description = "Conto ordinario";
        account.branch = "B00001";
        account.account_number = "000012345678";
        account.iban_check_digits = "72";
        account.check_letter = "V";
        ASSERT_OK(db::append(account));

        DBCFRecord customer{};
        customer.code = "C00001";
        customer.name = "Ferramenta Alfa Srl";
        customer.agent = "A1";
        // The customer's IBAN is built the same way from the shared bank record and the three
        // fields below: IT, 60, X, 05428, 11101, 000000123456.
        customer.bank = "B00001";
        customer.iban_check_digits = "60";
        customer.bank_check_letter = "X";
        customer.bank_account = "000000123456";
        ASSERT_OK(db::append(customer));
        // The record is cleared before it is used again, or the second customer would inherit the
        // bank details and print an IBAN too.
        customer = {};
        customer.code = "C00002";
        customer.name = "Bazar Beta Snc";
        // A different agent, so that a range from A1 to A1 has someone to leave out.
        customer.agent = "A2";
        ASSERT_OK(db::append(customer));
        // Suppliers are kept in the same archive as customers, so the lists of either kind must
        // filter out the other.
        DBCFRecord producer{};
        producer.code = "F00001";
        producer.name = "Viterie Riunite Spa";
        ASSERT_OK(db::append(producer));

        DBAGRecord agent{};
        agent.code = "A1";
        agent.name = "Agente Uno";
        agent.current_year.fixed_commissions = pair(100_dec);
        // The list shows the two commissions added up: 100 + 50.25, printed as 150,25.
        agent.current_year.variable_commissions = pair(50.25_dec);
        ASSERT_OK(db::append(agent));

        TBCTRecord category{};
        category.code = "VIT";
        category.description = "Viteria";
        ASSERT_OK(db::append(category));
        DBMGRecord article{};
        article.code = "A001";
        article.description = "Vite a testa piatta";
        article.category = "VIT";
        article.long_description = "Acciaio inox, confezione da cento";
        ASSERT_OK(db::append(article));
        article = {};
        article.code = "A002";
        article.description = "Bullone esagonale";
        // Another category than VIT, so that the list limited to VIT must drop this article.
        article.category = "BUL";
        ASSERT_OK(db::append(article));

        // Three lists are stored so that a range from 2 to 3 has one record outside it.
        for (const auto& [number, description] :
             {std::pair{1, "Listino base"}, {2, "Listino ingrosso"}, {3, "Listino estero"}}) {
            DBLIRecord list{};
            list.number = static_cast<std::int16_t>(number);
            list.long_description = Text<60>(description);
            ASSERT_OK(db::append(list));
        }

        TBRGRecord group{};
        group.code = "NORD";
        group.description = "Clienti del nord";
        ASSERT_OK(db::append(group));
        db::Request<DBCSRecord> of_party;
        of_party.record.party = "C00001";
        of_party.record.type = DiscountClassType::OfParty;
        // Empty arguments leave that field blank, and the fields that are filled decide what the
        // discount applies to.
        const auto row = [](std::string_view category, std::string_view article, std::string_view producer) {
            DBRLRow line{};
            line.category = Text<6>(category);
            line.article = Text<16>(article);
            line.producer = Text<6>(producer);
            line.discount = "10+5";
            return line;
        };
        // One row for each form the list has to describe: an article, a category, a producer, and
        // a category together with a producer.
        of_party.rows = {row("", "A001", ""), row("VIT", "", ""), row("", "", "F00001"), row("VIT", "", "F00001")};
        ASSERT_OK(of_party.insert());
        db::Request<DBCSRecord> of_group;
        of_group.record.group = "NORD";
        of_group.record.type = DiscountClassType::OfGroup;
        // A class for a group with no rows at all. It must still be printed, with the group's
        // description.
        ASSERT_OK(of_group.insert());
    }

    /// The list printed as text through the print dialog.
    template <class Values>
    std::string printed(const Values& values, const std::string& name) {
        // This call only opens the print dialog. The file is written once print_to_disk has gone
        // through the dialog, so the order of the two steps matters. The template serves both the
        // accounting and the warehouse values.
        driver.call([&values] { print_archive_lists(values, {}); });
        print_to_disk(driver, "Testo", name);
        return read_file(sandbox_path(name + ".txt"));
    }

    /// The list printed to a PDF file through the print dialog; its number of pages.
    int printed_pages(const AccountingArchiveListValues& values, const std::string& name) {
        driver.call([&values] { print_archive_lists(values, {}); });
        print_to_disk(driver, "PDF", name);
        // Relies on the external program pdfinfo. If its output has no page count the result is 0,
        // which no test expects, so the failure shows.
        const ProgramResult info = run_program({"pdfinfo", sandbox_path(name + ".pdf").string()});
        std::smatch pages;
        return std::regex_search(info.output, pages, std::regex("Pages:\\s+([0-9]+)")) ? std::stoi(pages[1]) : 0;
    }

    Driver driver{moxal_main_proc};
};

// Failures include the whole printed text, since the missing or unwanted part alone would not tell
// what went wrong.
void expect_texts(const std::string& text, const std::vector<std::string>& present,
                  const std::vector<std::string>& absent, const std::string& what) {
    for (const std::string& part : present)
        EXPECT_NE(text.find(part), std::string::npos) << what << " lacks \"" << part << "\":\n" << text;
    for (const std::string& part : absent)
        EXPECT_EQ(text.find(part), std::string::npos) << what << " shows \"" << part << "\":\n" << text;
}

TEST_F(ArchiveListPrints, EveryWarehouseKindPrintsItsStoredRecordsWithinItsRanges) {
    add_warehouse_handlers();
    // The labels are taken from the program's own texts, so a change of wording there does not
    // break the test.
    const std::string category = program_text("CAT_"_cc), producer = program_text("PRO_"_cc);
    // The row with a category and a producer prints one combined label followed by the producer's
    // code.
    const std::string both = program_text("CAPR"_cc) + "-F00001";
    using Kind = WarehouseArchiveKind;
    // Starts from the default values and changes only what a case names, so the other ranges stay
    // as the window would first offer them.
    const auto with = [](Kind kind, auto change) {
        WarehouseArchiveListValues values;
        values.kind = kind;
        change(values);
        return values;
    };
    const auto as_is = [](WarehouseArchiveListValues&) {};
    const struct {
        const char* name;
        WarehouseArchiveListValues values;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"articoli", with(Kind::Articles, as_is), {"A001", "Vite a testa piatta", "Acciaio inox", "A002"}, {}},
        {"categoria",
         with(Kind::Articles, [](auto& v) { v.only_category = true, v.category = "VIT"; }),
         {"A001"},
         {"A002", "Bullone"}},
        {"clienti-agente",
         with(Kind::Customers,
              [](auto& v) {
                  // First and last agent of the range, both included. C00002 has agent A2 and
                  // drops out, and the supplier is not a customer.
                  v.party_agents = {"A1", "A1"};
              }),
         {"C00001", "Ferramenta Alfa Srl", "IT60X0542811101000000123456"},
         {"C00002", "F00001"}},
        {"fornitori", with(Kind::Suppliers, as_is), {"F00001", "Viterie Riunite Spa"}, {"C00001"}},
        {"banche", with(Kind::Banks, as_is), {"B00001", "Banca Popolare di Forl", "05428"}, {}},
        {"listini",
         with(Kind::PriceLists,
              [](auto& v) {
                  // The range includes both ends, so lists 2 and 3 are printed and list 1 is not.
                  v.price_lists = {2, 3};
              }),
         {"Listino ingrosso", "Listino estero"},
         {"Listino base"}},
        {"classi",
         with(Kind::DiscountClasses, [](auto& v) { v.sort = 6; }),
         {"C00001", "Ferramenta Alfa Srl", "Vite a testa piatta", category, "Viteria", producer, "Viterie Riunite Spa",
          both, "10+5", "NORD", "Clienti del nord"},
         {}},
        // A customer's classes in the order of the customers; in the order of the numbers the range does not hold.
        {"classi-cliente",
         with(Kind::DiscountClasses,
              [](auto& v) {
                  // Sorted by customer, the range applies. The class of the group NORD belongs to
                  // no customer and is left out.
                  v.sort = 1, v.discount_class_parties = {"C00001", "C00001"};
              }),
         {"Ferramenta Alfa Srl", "Vite a testa piatta"},
         {"Clienti del nord"}},
        {"classi-numero",
         with(Kind::DiscountClasses,
              [](auto& v) {
                  // The same range with sort 6 has no effect, so the group's class is back in the
                  // list.
                  v.sort = 6, v.discount_class_parties = {"C00001", "C00001"};
              }),
         {"Ferramenta Alfa Srl", "Clienti del nord"},
         {}},
        {"agenti", with(Kind::Agents, as_is), {"A1", "Agente Uno", "150,25"}, {}},
        {"banche-azienda",
         with(Kind::CompanyBanks, as_is),
         {"BZ0001", "Conto ordinario", "Banca Popolare di Forl", "IT72V0542811101000012345678"},
         {}},
    };
    // The case's name is both the file name and the label in messages, so it must be unique: two
    // cases with one name would write the same file.
    for (const auto& c : cases)
        expect_texts(printed(c.values, c.name), c.present, c.absent, c.name);
}

TEST_F(ArchiveListPrints, EachArticleStartsAPageOfItsOwn) {
    add_warehouse_handlers();
    const std::string text = printed(WarehouseArchiveListValues{}, "schede");
    // The header of page 2 must stand between the two articles. If it is missing, the position is
    // npos, which is larger than any other, and the last comparison fails.
    const std::size_t second_page = text.find("Pag.     2"), second = text.find("A002");
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(text.find("A001"), second_page) << text;
    EXPECT_LT(second_page, second) << text;
}

TEST_F(ArchiveListPrints, EveryListHasItsHandlerSoTheAgentsListStartsAndIsOffered) {
    // The agents have their own window now, so their archive has a handler before any test adds one.
    driver.call([] {
        AccountingArchiveListValues values;
        values.kind = AccountingArchiveKind::Agents;
        print_archive_lists(values, {});
    });
    // The print dialog appears only if the list could start, so finding it is the proof that the
    // handler exists.
    ASSERT_TRUE(driver.find_window("Stampa"));
    // The dialog is closed again before the menu is used for the second half of the test.
    DialogDriver(driver, driver.window("Stampa")).press("Annulla");
    EXPECT_FALSE(driver.find_window("Stampa"));

    driver.menu("ARCO"_cc);
    DialogDriver window(driver, driver.window("Archivi di Contabilità"));
    DialogItem& kinds = window.item("ARCH");
    driver.click(window.window(), window.reach(kinds, kinds.body()));
    // Stays false when the entry is missing, so an absent entry and a disabled one both fail the
    // test.
    bool offered = false;
    for (const MenuItemState& entry : driver.popup_entries())
        if (entry.text == "Agenti")
            offered = entry.enabled;
    // The popup is closed before the window's button is pressed, and the result is checked after
    // both are gone.
    driver.key("Escape");
    window.press("Annulla");
    EXPECT_TRUE(offered);
}

TEST_F(ArchiveListPrints, TheAccountingWindowsAgentsShowTheirCommissionsInFullAndInSummary) {
    add_warehouse_handlers();
    AccountingArchiveListValues values;
    values.kind = AccountingArchiveKind::Agents;
    for (const bool summary : {false, true}) {
        values.summary = summary;
        // The two forms are printed under different names, so the summary is not read from the
        // file of the full list.
        expect_texts(printed(values, summary ? "elenco-agenti" : "agenti"), {"Agente Uno", "150,25"}, {},
                     summary ? "the summary" : "the full list");
    }
}

TEST_F(ArchiveListPrints, LabelsThatFillTheLastColumnOfAPageLeaveNoEmptyPageAfterThem) {
    // Seven labels down each of three columns: with the three customers of the preset archive and the three stored,
    // fifteen more fill the page.
    driver.call([] {
        // Together with the six parties already there this makes 21 labels, exactly 7 x 3.
        for (int n = 1; n <= 15; ++n) {
            DBCFRecord customer{};
            // Adding 1000 and dropping the first digit pads the number to three places: 1 becomes
            // 1001, then 001, and the code C1001. The codes are therefore distinct and sort in
            // number order.
            customer.code = Text<6>("C1" + std::to_string(1000 + n).substr(1));
            customer.name = Text<40>("Etichetta " + std::to_string(n));
            ASSERT_OK(db::append(customer));
        }
    });
    AccountingArchiveListValues values;
    values.kind = AccountingArchiveKind::Labels;
    values.label_columns = 3;
    // A page break made as soon as the last column is full would give 2 here, with nothing on the
    // second page.
    EXPECT_EQ(printed_pages(values, "piene"), 1);
    driver.call([] {
        DBCFRecord customer{};
        customer.code = "C20000";
        customer.name = "Etichetta in più";
        ASSERT_OK(db::append(customer));
    });
    // The 22nd label does not fit, which shows that the break still comes when there is something
    // to print after it.
    EXPECT_EQ(printed_pages(values, "oltre"), 2);
}

TEST_F(ArchiveListPrints, AListThatAReadCutsShortIsToldAndNotKept) {
    // The record of the second customer comes back short, as from a damaged file.
    ASSERT_EQ(cut_stored_records(sandbox_path(), 20,
                                 "length(data) = " + std::to_string(sizeof(DBCFRecord)) +
                                     " AND instr(data, CAST('Bazar Beta' AS BLOB)) > 0"),
              1);
    AccountingArchiveListValues values;
    values.kind = AccountingArchiveKind::Customers;
    // Collects the tag of each error reported, in place of the usual message to the user.
    std::vector<FourCharCode> told;
    ErrorReporter previous;
    driver.call([&] {
        // The former reporter is kept so that it can be put back. The new one refers to local
        // variables and must not outlive this test.
        previous =
            set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { told.push_back(tag); });
        print_archive_lists(values, {});
    });
    print_to_disk(driver, "Testo", "guasta");
    // Put back only after the print has been through the dialog, because errors can come up while
    // the list is opened or while it is printed.
    driver.call([&] { set_error_reporter(previous); });
    EXPECT_FALSE(told.empty());
    // The records before the damaged one could be read, but a file holding just those would pass
    // for a complete list, so none may remain.
    EXPECT_FALSE(std::filesystem::exists(sandbox_path("guasta.txt"))) << "a short list is no list";
}

TEST_F(ArchiveListPrints, APrintCancelledInTheDialogLetsTheNextOneStart) {
    AccountingArchiveListValues values;
    values.kind = AccountingArchiveKind::Customers;
    driver.call([&values] { print_archive_lists(values, {}); });
    // A cancelled print must release whatever marks a print as running, or the next call would
    // open no dialog.
    DialogDriver(driver, driver.window("Stampa")).press("Annulla");
    expect_texts(printed(values, "clienti"), {"Ferramenta Alfa Srl"}, {}, "after a cancel");
}

TEST_F(ArchiveListPrints, TheIbansPrintedForACustomerAndACompanyBankAreValid) {
    AccountingArchiveListValues values;
    values.kind = AccountingArchiveKind::Customers;
    std::string text = printed(values, "clienti");
    values.kind = AccountingArchiveKind::CompanyBanks;
    text += printed(values, "banche");
    std::string ibans;
    // Country, two check digits, a letter, then 22 digits: 5 of ABI, 5 of CAB and 12 of the
    // account, 27 characters in all.
    const std::regex iban("IT[0-9]{2}[A-Z][0-9]{22}");
    for (auto found = std::sregex_iterator(text.begin(), text.end(), iban); found != std::sregex_iterator(); ++found)
        ibans += found->str() + "\n";
    // Compared as a whole, so an extra IBAN fails as well: C00002 has no bank and must print none.
    // The customer's comes first because its list was printed first.
    EXPECT_EQ(ibans, "IT60X0542811101000000123456\nIT72V0542811101000012345678\n");
    // The script gets the IBANs as its input and checks them without the program's own code, so a
    // mistake in that code cannot confirm itself.
    const ProgramResult checked = run_python("tests/app/fiscal/iban_check.py", {}, ibans);
    EXPECT_EQ(checked.exit_code, 0) << checked.output << checked.errors;
}

} // namespace
