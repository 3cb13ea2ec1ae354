// The euro halves of the stored amounts worked out again from the lira halves: which pairs each archive has, the
// rounding, a run over two companies, and a record that another workstation is editing.
#include "app/shell/commands.h"
#include "app/shell/session_area.h"
#include "app/shell/upgrades/euro_amounts.h"
#include "app/shell/upgrades/upgrades.h"
#include "database/administration.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "records/ledger/dbpn.h"
#include "records/warehouse/dbli.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/records/euro_company.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <optional>

namespace {

using testing::HasSubstr;

// The conversion is tried on a record in memory, with no database. convert_euro_pairs works on the
// record's bytes and answers whether it changed anything, so its second call here has to give
// false.
TEST(EuroPairs, EachArchiveConvertsEveryPairOfItsListAndASecondRunChangesNothing) {
    // As many as the list names for each archive: a name that the record does not declare would leave some out.
    const std::map<std::string, std::size_t> expected{
        {"DBCF", 11}, {"DBPN", 12}, {"DBPA", 16}, {"DBRP", 1},  {"DBCE", 5},  {"DBRC", 1},  {"DBPM", 14},
        {"DBRE", 2},  {"DBMG", 35}, {"DBMX", 1},  {"DBRM", 3},  {"DBIN", 12}, {"DBLP", 1},  {"DBDF", 31},
        {"DBRI", 4},  {"DBAG", 8},  {"DBBZ", 13}, {"DBEF", 61}, {"DBPR", 4},  {"DBOR", 24}, {"DBRO", 5},
        {"DBAQ", 6},  {"DBRA", 5},  {"DBRS", 2},  {"DBFD", 3},  {"DBRD", 1},  {"DBRQ", 1}};
    // The maps are compared whole, so an archive missing from the codes, one too many, or a single
    // pair dropped from a list each fail the test.
    std::map<std::string, std::size_t> found;
    for (FourCharCode archive : euro_archive_codes())
        found[code_to_text(archive)] = euro_pairs(archive).size();
    EXPECT_EQ(found, expected);
    // The agents' figures of the year are each company's own, even while the agents are shared.
    for (const EuroPair& pair : euro_pairs("DBAG"_cc))
        EXPECT_TRUE(pair.company_part) << pair.first;

    const CompanyRules rules = euro_rules();
    DBPNRecord entry{};
    // At 1936.27 lire to the euro, 1000000.00 lire give 516.457, kept as 516.46, and 10000.00 give
    // 5.1646, kept as 5.16. The negative amount shows that the sign does not change the rounding.
    entry.instalments[0].amount.first = 1000000.00_dec;
    entry.instalments[1].amount.first = -10000.00_dec;
    // A euro half that is already filled, but does not match its lira half, is overwritten: 99.00
    // becomes 5.16.
    entry.instalments[2].amount = {10000.00_dec, 99.00_dec};
    const std::vector<EuroPair> pairs = euro_pairs("DBPN"_cc);
    EXPECT_TRUE(convert_euro_pairs(rules, pairs, writable_bytes_of(entry)));
    EXPECT_EQ(entry.instalments[0].amount.second, 516.46_dec);
    EXPECT_EQ(entry.instalments[1].amount.second, -5.16_dec);
    EXPECT_EQ(entry.instalments[2].amount.second, 5.16_dec) << "the euro half follows the lira half";
    EXPECT_EQ(entry.instalments[0].amount.first, 1000000.00_dec);
    EXPECT_FALSE(convert_euro_pairs(rules, pairs, writable_bytes_of(entry)));
}

// The euro halves stay at zero, so a converted entry can be told from an untouched one. The entry
// can be appended several times, as each append makes a record of its own.
DBPNRecord lire_journal_entry() {
    DBPNRecord entry{};
    entry.instalments[0].amount.first = 1000000.00_dec;
    entry.instalments[1].amount.first = -10000.00_dec;
    return entry;
}

// Starts from an empty archive with company 1 and adds company 2, then gives each company two
// journal entries and stores one price. All amounts have their lira half only. The counts that the
// tests expect, five with the price and four without it, come from these records.
class EuroRecalculationRun : public EmptyArchiveProgram {
protected:
    EuroRecalculationRun() {
        driver.call([] {
            ASSERT_EQ(add_company("TBUT name=Beta"), 2);
            for (int company = 1; company <= 2; ++company) {
                // Journal entries go to the company that is current in the database layer, so it
                // has to be chosen before the appends. Without this line all four entries would
                // land in one company.
                must(QRMClientSetCurrentAzienda(company));
                for (int entry = 0; entry < 2; ++entry)
                    must(db::append(lire_journal_entry()));
            }
            // The loop ends with company 2 current; company 1 is made current again before the
            // price is stored and the tests begin.
            must(QRMClientSetCurrentAzienda(1));
            DBLPRecord price{};
            price.list = 1;
            price.article = 7;
            price.price.first = 19362.70_dec;
            must(db::append(price));
        });
    }

    // Reads the journal of one company by switching the database layer to it, then goes back to
    // the session's company, so that the caller's later reads are not made in the wrong one. The
    // tests call it inside driver.call.
    static std::vector<DBPNRecord> entries_of(int company) {
        must(QRMClientSetCurrentAzienda(company));
        std::vector<DBPNRecord> entries;
        db::Scan<DBPNRecord> scan(JournalEntryKey::by_number);
        for (const DBPNRecord& entry : scan)
            entries.push_back(entry);
        // A scan that breaks off on an error leaves the loop just as a finished one does; only its
        // status tells a short list from a complete one.
        must(scan.status());
        must(QRMClientSetCurrentAzienda(session().company_number()));
        return entries;
    }

    // The archives to convert are chosen by bits: bit 1 takes the journal and bit 8 the price
    // lists. These are not positions in the list of pair counts above.
    static constexpr std::uint32_t journal_and_prices = 1u << 1 | 1u << 8;
};

TEST_F(EuroRecalculationRun, AllCompaniesAreConvertedOnceEachAndASecondRunChangesNothing) {
    EuroRecalculationOutcome first;
    // With -1 the run goes through both companies, whichever is current.
    driver.call([&] { first = recalc_euro(journal_and_prices, -1); });
    // Two entries in each company, and the price list that they share once.
    EXPECT_EQ(first.rewritten, 5);
    EXPECT_EQ(first.locked + first.failed, 0);
    // The run visits company 2 as well, but must leave the session in the company where the user
    // was.
    EXPECT_EQ(session().company_number(), 1);
    driver.call([&] {
        for (int company = 1; company <= 2; ++company) {
            SCOPED_TRACE(company);
            const std::vector<DBPNRecord> entries = entries_of(company);
            // Without the check of the size, an empty list would pass the loop below with nothing
            // compared.
            ASSERT_EQ(entries.size(), 2u);
            for (const DBPNRecord& entry : entries) {
                EXPECT_EQ(entry.instalments[0].amount.second, 516.46_dec);
                EXPECT_EQ(entry.instalments[1].amount.second, -5.16_dec);
            }
        }
        DBLPRecord price;
        ASSERT_OK(db::required(db::find(price, ListPriceKey::by_list_and_article, std::int16_t{1}, std::int32_t{7})));
        // 19362.70 lire divided by 1936.27 are exactly 10.00 euro.
        EXPECT_EQ(price.price.second, 10.00_dec);
    });
    EuroRecalculationOutcome second;
    driver.call([&] { second = recalc_euro(journal_and_prices, -1); });
    // Records whose euro halves already agree are not written again, so the count is of real
    // changes and not of records read.
    EXPECT_EQ(second.rewritten, 0);
}

TEST_F(EuroRecalculationRun, TheWindowRunsItForAllCompaniesAndTellsWhatItDid) {
    driver.call([] { run_command("RIEU"_cc); });
    DialogDriver window(driver);
    window.press("Di tutte le aziende");
    window.press("Prima Nota");
    window.press("Accetta");
    ASSERT_TRUE(driver.alert());
    // Two entries in each of two companies make four. The price list is not ticked, so the stored
    // price does not add a fifth.
    EXPECT_THAT(driver.alert()->text, HasSubstr("4 schede aggiornate"));
    EXPECT_THAT(driver.alert()->text, HasSubstr("0 schede erano in modifica"));
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/euro-recalculation-outcome.png").string());
    driver.answer("Continua");
    driver.call([&] {
        for (int company = 1; company <= 2; ++company)
            for (const DBPNRecord& entry : entries_of(company))
                EXPECT_EQ(entry.instalments[1].amount.second, -5.16_dec) << company;
    });
}

TEST(EuroRecalculationLocks, ARecordThatAnotherWorkstationEditsIsLeftAsItWasAndCounted) {
    TestCompany company;
    const RecordId first = must(db::append(lire_journal_entry()));
    const RecordId edited = must(db::append(lire_journal_entry()));
    OtherWorkstation other(company.database);
    // Declared outside the lambda so that the lock outlives the call that takes it and is still
    // held while the recalculation runs.
    std::optional<db::RecordLock> editing;
    // The lock has to be taken as the other workstation; one taken here would belong to the same
    // user as the recalculation.
    other.run([&] { editing.emplace(DBPNRecord::archive_code, edited); });
    ASSERT_OK(editing->status());
    // The run does not stop at the locked entry: it counts it and still converts the other one.
    const EuroRecalculationOutcome outcome = recalc_euro(1u << 1, 0);
    EXPECT_EQ(outcome.rewritten, 1);
    EXPECT_EQ(outcome.locked, 1);
    DBPNRecord entry;
    must(db::read(entry, first));
    EXPECT_EQ(entry.instalments[0].amount.second, 516.46_dec);
    must(db::read(entry, edited));
    // Still zero, so the locked record was not written, not even in part.
    EXPECT_EQ(entry.instalments[0].amount.second, 0.00_dec);
}

} // namespace
