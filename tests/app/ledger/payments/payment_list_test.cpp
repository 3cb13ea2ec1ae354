// The payment orders printed as a list, read back with pdftotext: the head names the company bank with its account and
// branch, and where a new day begins with a new supplier the day's subtotal comes before the supplier's total.
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/pdf_text.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/// The lines of the pages that hold any word, each run of blanks made one.
std::vector<std::string> squeezed_lines(const std::vector<PdfPage>& pages) {
    // The lines of all pages follow one another in one list, so a test can check an order without
    // caring where a page ends, and compare a whole line without knowing the width of its columns.
    std::vector<std::string> lines;
    for (const PdfPage& page : pages)
        for (const PdfLine& words : page) {
            std::string joined;
            for (const std::string& word : words)
                joined += (joined.empty() ? "" : " ") + word;
            lines.push_back(joined);
        }
    return lines;
}

// Fills an empty archive with one company bank, its branch, two suppliers and four open items;
// printed_list() then goes through the windows as a user would.
class PaymentList : public EmptyArchiveProgram {
protected:
    PaymentList() {
        // The ASSERT_ macros return from the function they stand in, which a constructor does not
        // allow; inside this lambda they work, though a failure ends only the lambda.
        driver.call([] {
            DBBARecord branch{};
            branch.code = "ISP01";
            branch.description = "Intesa Sanpaolo";
            branch.address = "Via Roma 1";
            branch.town = "Brescia";
            branch.abi = "03069";
            branch.cab = "09606";
            ASSERT_GT(db::append(branch).value(), 0);
            // The account and its branch are two records joined by the code ISP01. The head of the
            // list needs both: description and account number from this one, ABI, CAB and address
            // from the branch.
            DBBZRecord bank{};
            bank.code = "C01";
            bank.description = "Conto pagamenti";
            bank.branch = "ISP01";
            bank.account_number = "000000012345";
            ASSERT_GT(db::append(bank).value(), 0);
            for (const auto& [code, name] : {std::pair{"F00001", "Carta e Penne Spa"}, {"F00002", "Trasporti Srl"}}) {
                DBCFRecord supplier{};
                supplier.code = code;
                supplier.name = name;
                ASSERT_GT(db::append(supplier).value(), 0);
            }
            // Two instalments of each supplier, the first's on one day and the second's on the next.
            const struct {
                const char* supplier;
                const char* document;
                int day;
            } items[] = {{"F00001", "1", 3}, {"F00001", "2", 3}, {"F00002", "3", 4}, {"F00002", "4", 4}};
            for (const auto& made : items) {
                DBPARecord item{};
                item.party = made.supplier;
                item.year = "25";
                item.document_number = made.document;
                item.document_date = *day_from_calendar({2025, 3, made.day});
                // Total and balance are equal, so nothing has been paid yet. The second amount of
                // the pair, 10.00, is the one that the printed totals add up.
                item.total = item.balance = {Amount::from_units(19363, 0), Amount::from_units(1000, 2)};
                item.payment_state = PaymentState::Normal;
                ASSERT_GT(db::append(item).value(), 0);
            }
        });
    }

    // The name is given to the print without an extension, while the file is read back with ".pdf"
    // added.
    std::vector<std::string> printed_list(const std::string& name) {
        driver.menu("DPAG"_cc);
        DialogDriver page(driver);
        page.choose("MODO", "Tutti");
        FormDriver selection(driver, page);
        selection.enter("BAAS", "C01");
        driver.key("Tab");
        page.press("Accetta");
        print_to_disk(driver, "PDF", name);
        return squeezed_lines(pdf_pages(sandbox_path(name + ".pdf")));
    }
};

TEST_F(PaymentList, TheHeadNamesTheBankAndEachDayClosesBeforeItsSupplier) {
    const std::vector<std::string> lines = printed_list("lista");
    // A line must match from its first word to its last, so a head with a further or a missing
    // field is not found.
    const auto has = [&](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    EXPECT_TRUE(has("Banca Conto pagamenti C/C 000000012345 ABI 03069 CAB 09606")) << testing::PrintToString(lines);
    EXPECT_TRUE(has("Via Roma 1 Brescia")) << testing::PrintToString(lines);

    // Only the lines that begin with "Totale " are kept, in printed order. The comparison below
    // therefore checks the sequence, and also that no total is printed twice or left out.
    std::vector<std::string> totals;
    for (const std::string& line : lines)
        if (line.starts_with("Totale "))
            totals.push_back(line);
    // Day and supplier change together after the second item, so both totals fall due at once and
    // the inner one, the day's, comes first. Each group holds two items of 10.00, hence 20,00; the
    // four together make 40,00, all of it overdue.
    const std::vector<std::string> expected{
        "Totale del giorno 20,00",    "Totale Carta e Penne Spa 20,00", "Totale del giorno 20,00",
        "Totale Trasporti Srl 20,00", "Totale scaduto 40,00",           "Totale a scadere 0,00",
        "Totale generale 40,00",
    };
    EXPECT_EQ(totals, expected);
}

} // namespace
