// The assignment of bills to a company bank through its window on the preset company: a definitive run assigns
// exactly the bills that its printed list shows, the user's conditions narrow the list, a provisional or cancelled run
// assigns nothing, and a bill changed while the question is open is named and left alone.
#include "app/print/selection_conditions.h"
#include "app/program.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbef.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

struct BillOf {
    const char* customer;
    BillKind kind;
    int month;
    int day;
    Amount amount;
    const char* customer_bank = "B00001";
    BillState state = BillState::None;
    const char* company_bank = "";
};

/// Two customers with bills of every kind falling due from April to June: one paid, one assigned already, one of a
/// third customer and one whose customer pays through another bank.
class BillAssignmentProgram : public testing::Test {
protected:
    BillAssignmentProgram() {
        start_on_preset_archive(driver);
        driver.call([this] { store_book(); });
    }

    void store_book() {
        for (const auto& [code, name] :
             {std::pair{"C00001", "Ferramenta Alfa Srl"}, {"C00002", "Colorificio Beta"}, {"C00009", "Bar Centrale"}}) {
            DBCFRecord customer{};
            customer.code = Text<6>(code);
            customer.name = Text<40>(name);
            customer.town = Text<40>("Forlì");
            must(db::append(customer));
        }
        DBBARecord branch{};
        branch.code = "B00001";
        branch.description = Text<40>("Banca Popolare di Forlì");
        branch.abi = "05034";
        branch.cab = "13200";
        must(db::append(branch));
        branch.code = "B00002";
        branch.description = Text<40>("Cassa di Risparmio");
        must(db::append(branch));
        DBBZRecord bank{};
        bank.code = "BZ0001";
        bank.description = Text<40>("Cassa di Risparmio c/c");
        bank.branch = "B00002";
        bank.account_number = Text<20>("000012345678");
        must(db::append(bank));

        const int year = calendar_date(DTToday()).year;
        const BillOf bills[] = {
            {"C00001", BillKind::BankReceipt, 5, 31, 300_dec},
            {"C00001", BillKind::Draft, 4, 30, 200_dec},
            {"C00001", BillKind::BankReceipt, 4, 30, 600_dec},
            {"C00002", BillKind::DirectDebit, 4, 15, 100_dec},
            {"C00002", BillKind::PromissoryNote, 6, 30, 150_dec},
            {"C00002", BillKind::BankReceipt, 4, 20, 400_dec, "B00001", BillState::Paid},
            {"C00002", BillKind::BankReceipt, 4, 25, 250_dec, "B00001", BillState::None, "BZ0001"},
            {"C00009", BillKind::BankReceipt, 5, 10, 80_dec},
            {"C00002", BillKind::BankReceipt, 5, 15, 50_dec, "B00002"},
        };
        for (const BillOf& of : bills) {
            DBEFRecord bill{};
            bill.customer = Text<6>(of.customer);
            bill.kind = of.kind;
            bill.due_date = DTDayFromYMD(year, of.month, of.day);
            bill.amount = {{}, of.amount};
            bill.bank = Text<6>(of.customer_bank);
            bill.state = of.state;
            bill.company_bank = Text<6>(of.company_bank);
            numbers.push_back(must(db::append(bill)));
        }
    }

    /// The window, as the user fills it: the company bank, the customers up to C00002, and definitive when asked.
    DialogDriver open_window(bool definitive) {
        driver.menu("ASEF"_cc);
        DialogDriver window(driver, driver.window("Assegnazione Effetti"));
        if (definitive)
            window.press("Definitiva");
        FormDriver form(driver, window);
        form.enter("BANK", "BZ0001");
        driver.key("Tab");
        form.enter("ACLI", "C00002");
        driver.key("Tab");
        return window;
    }

    /// Runs the list to a tab-separated file, and gives the numbers of the bills it lists, in their order.
    std::vector<std::int32_t> list(DialogDriver& window, std::string_view name) {
        window.press("Accetta");
        print_to_disk(driver, "Dati", name);
        std::vector<std::int32_t> listed;
        for (TabSeparatedLine& line : read_tab_separated(sandbox_path(std::string(name) + ".txt"))) {
            if (line.empty())
                continue;
            std::string& cell = line[0];
            cell.erase(0, cell.find_first_not_of(' '));
            if (!cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos)
                listed.push_back(std::stoi(cell));
        }
        return listed;
    }

    /// The bills that the company bank BZ0001 collects now, with the day they were assigned.
    std::map<std::int32_t, DayNumber> assigned() {
        std::map<std::int32_t, DayNumber> bills;
        driver.call([&] {
            db::Scan<DBEFRecord> scan(BillKey::by_number);
            for (const DBEFRecord& bill : scan)
                if (bill.company_bank == Text<6>("BZ0001"))
                    bills[bill.head.number] = bill.assignment_date;
            ASSERT_OK(scan.status());
        });
        return bills;
    }

    std::vector<std::int32_t> newly_assigned() {
        std::vector<std::int32_t> bills;
        for (const auto& [number, day] : assigned())
            if (number != numbers[6])
                bills.push_back(number);
        return bills;
    }

    Driver driver{moxal_main_proc};
    std::vector<std::int32_t> numbers;
};

TEST_F(BillAssignmentProgram, ADefinitiveRunAssignsExactlyTheBillsItsListShows) {
    DialogDriver window = open_window(true);
    const std::vector<std::int32_t> listed = list(window, "assegnazione");
    // By kind, then due date: the bank receipts of April and May, the draft, the promissory note, the direct debit.
    // The paid one, the one assigned already and the third customer's are not listed.
    EXPECT_THAT(listed, ElementsAre(numbers[2], numbers[8], numbers[0], numbers[1], numbers[4], numbers[3]));
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Assegnare definitivamente"));
    driver.answer("Sì");

    std::vector<std::int32_t> sorted = listed;
    std::ranges::sort(sorted);
    EXPECT_THAT(newly_assigned(), ElementsAreArray(sorted));
    DayNumber today;
    driver.call([&] { today = DTToday(); });
    for (const auto& [number, day] : assigned()) {
        if (number != numbers[6]) {
            EXPECT_EQ(day, today) << number;
        }
    }
}

TEST_F(BillAssignmentProgram, TheMaximumAndTheConditionsNarrowTheListAndSoTheAssignment) {
    DialogDriver window = open_window(true);
    FormDriver(driver, window).enter("IMPM", "1000");
    driver.key("Tab");
    // "Altre Opzioni": only the bills whose customer pays through the first bank.
    driver.call([] {
        SelectionQuery query;
        ASSERT_GE(sel_find_query("ASEF"_cc, query), 0);
        SelectionArchive& page = query.archives.front();
        const auto place = std::ranges::find(page.fields, "EFCB"_cc);
        ASSERT_NE(place, page.fields.end());
        const auto start = static_cast<std::size_t>(place - page.fields.begin()) * selection_text_length;
        std::ranges::copy(std::string_view("B00001"), page.texts->begin() + static_cast<std::ptrdiff_t>(start));
        ASSERT_OK(sel_compile_conditions(query));
        ASSERT_GE(sel_update_query(query), 0);
    });
    // In due-date order: 100 (15 April), 200 and 600 (30 April) reach 900; 300 (31 May) would pass 1.000, the
    // promissory note of 150 would too; the bill of 50 through the other bank would fit, but is not looked at.
    const std::vector<std::int32_t> listed = list(window, "massimo");
    EXPECT_THAT(listed, ElementsAre(numbers[2], numbers[1], numbers[3]));
    driver.answer("Sì");
    EXPECT_THAT(newly_assigned(), ElementsAre(numbers[1], numbers[2], numbers[3]));
}

TEST_F(BillAssignmentProgram, AProvisionalOrCancelledRunAssignsNothing) {
    DialogDriver window = open_window(false);
    EXPECT_EQ(list(window, "provvisoria").size(), 6u);
    EXPECT_FALSE(driver.alert());
    EXPECT_THAT(newly_assigned(), testing::IsEmpty());

    window.press("Definitiva");
    window.press("Accetta");
    DialogDriver(driver, driver.window("Stampa")).press("Annulla");
    EXPECT_FALSE(driver.alert());
    EXPECT_THAT(newly_assigned(), testing::IsEmpty());
}

TEST_F(BillAssignmentProgram, ABillChangedWhileTheQuestionIsOpenIsNamedAndLeftAlone) {
    DialogDriver window = open_window(true);
    const std::vector<std::int32_t> listed = list(window, "cambiata");
    ASSERT_EQ(listed.size(), 6u);
    ASSERT_TRUE(driver.alert());
    // Another user corrects the draft's amount before this one answers.
    driver.call([&] {
        must(db::modify<DBEFRecord>(static_cast<RecordId>(numbers[1]), [](DBEFRecord& bill) {
            bill.amount = {{}, 210_dec};
        }));
    });
    driver.answer("Sì");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("non sono stati aggiornati"));
    EXPECT_THAT(driver.alert()->text, HasSubstr("Effetto nr. " + std::to_string(numbers[1])));
    driver.answer("Correggi");
    EXPECT_THAT(newly_assigned(), ElementsAre(numbers[0], numbers[2], numbers[3], numbers[4], numbers[8]));
}

} // namespace
