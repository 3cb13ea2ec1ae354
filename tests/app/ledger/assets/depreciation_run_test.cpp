// The depreciation run on the books: what a definitive run writes into the assets and posts, category by category,
// what stops it before anything is written, and that a failure half-way leaves the books as they were.
#include "app/ledger/assets/depreciation_run.h"
#include "app/ledger/procedures/balances.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "database/request.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbdr.h"
#include "records/tables/tbcb.h"
#include "resources/ledger/depreciation.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A1 depreciates by all three kinds, each to accounts of its own; A2 only by the ordinary rate. Two cost centres
// for the run that divides its costs.
constexpr std::string_view additions = R"(
DBSK code=24.01.004 description="Ammortamento accelerato" level=3 posting_side=1 grouping=CO
DBSK code=17.02.007 description="F.do amm.to accelerato" level=3 posting_side=1 grouping=PA
TBCB code=A1 description="Macchinari di prova" kind=1 deductible_share=100 first_year_reduction=50
     normal_rate=20 early_rate=10 accelerated_rate=10 normal_expense_account=24.01.002
     normal_fund_account=17.02.002 early_expense_account=24.01.003 early_fund_account=17.02.006
     accelerated_expense_account=24.01.004 accelerated_fund_account=17.02.007
TBCB code=A2 description="Arredi di prova" kind=1 deductible_share=100 normal_rate=10
     normal_expense_account=24.01.001 normal_fund_account=17.02.004
TBCR code=SEDE description="Sede"
TBCR code=FILIALE description="Filiale"
)";

// The additions follow the preset company, whose chart holds the other accounts that A1 and A2
// name.
std::string company_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

AmountPair euro(const Amount& amount) { return {{}, amount}; }

// The defaults describe an asset in its first year, with the ordinary rate alone. A test that
// wants full rates must set first_year to 2025, because A1 halves the ordinary rate in the first
// year.
struct NewAsset {
    std::int32_t number;
    const char* category;
    Amount value;
    Percent normal;
    Percent early = {};
    Percent accelerated = {};
    int first_year = 2026;
    const char* group = "G1";
};

RecordId add_asset(const NewAsset& wanted) {
    db::Request<DBCERecord> request;
    // Keeps the number the test gives, so that the assets have known numbers.
    request.options.number = NumberChoice::Keep;
    DBCERecord& asset = request.record;
    asset.head.number = wanted.number;
    asset.description = Text<40>("Cespite " + std::to_string(wanted.number));
    asset.category = Text<2>(wanted.category);
    asset.state = AssetState::Active;
    asset.acquired_on = DTDayFromYMD(wanted.first_year, 3, 1);
    // All three values start equal and nothing is depreciated yet, so the expected figures are
    // plain percentages of one value.
    asset.total_value = asset.depreciable_value = asset.updated_value = euro(wanted.value);
    asset.fiscal_rate = wanted.normal;
    asset.normal_rate = wanted.normal;
    asset.early_rate = wanted.early;
    asset.accelerated_rate = wanted.accelerated;
    asset.first_year = static_cast<std::int16_t>(wanted.first_year);
    asset.group = Text<2>(wanted.group);
    // The insert goes through the request, not straight to the archive, and the id it returns is
    // what the tests use to read the asset back.
    return must(request.insert());
}

// One row of a journal entry in a form that can be compared and printed: the output operator makes
// a failed comparison of two lists readable.
struct Posted {
    std::string causal;
    std::string debit;
    std::string credit;
    Amount amount;

    friend bool operator==(const Posted&, const Posted&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Posted& p) {
        return out << p.causal << " " << p.debit << "/" << p.credit << " " << p.amount;
    }
};

// Lists the rows of all entries in order of entry number, so a comparison with an expected list
// also checks the order of posting. An entry with no rows leaves no trace here.
std::vector<Posted> posted() {
    std::vector<Posted> found;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        std::vector<DBRNRow> rows;
        EXPECT_OK(db::read_rows(rows, entries.id()));
        for (const DBRNRow& row : rows)
            found.push_back({std::string(entry.causal.trimmed()), std::string(row.debit.trimmed()),
                             std::string(row.credit.trimmed()), row.debit_amount});
    }
    // A scan that fails ends the loop just as the last record does, and only its status tells the
    // two apart.
    EXPECT_OK(entries.status());
    return found;
}

/// The asset's record and rows, as bytes, to compare before and after.
std::string stored_asset(RecordId id) {
    db::Request<DBCERecord> request;
    EXPECT_OK(request.load(id));
    const db::RecordBytes bytes = request.to_bytes();
    return std::string(bytes.record.begin(), bytes.record.end()) + std::string(bytes.rows.begin(), bytes.rows.end());
}

// Rebuilds the balances and expects no card to differ, which shows that the run's postings and the
// stored balances agree. The codes are collected so that a failure names the cards.
void expect_balances_clean() {
    std::vector<std::string> cards;
    EXPECT_EQ(rebuild_balances(company_rules(), {.differs =
                                                     [&](const BalanceDifference& card) {
                                                         cards.emplace_back(card.code);
                                                         return true;
                                                     }}),
              0);
    EXPECT_EQ(cards, std::vector<std::string>());
}

DepreciationRun run(bool posts) {
    return {.definitive = true, .posts_entries = posts, .date = DTDayFromYMD(2026, 12, 31)};
}

/// Collects, checks and writes, as a definitive run does after its print.
ErrorCode definitive_run(DepreciationYear& year, bool posts = true) {
    const CompanyRules rules = company_rules();
    const CompanyFixedData& fixed = session().fixed_data;
    // Each step returns its error at once, so a failed check means that the write is never
    // reached. The year filled here is what the next two steps work on.
    TRY(collect_depreciation(rules, fixed, year));
    TRY(check_depreciation_ground(fixed, year));
    ProcedureEntryFailure failure;
    return write_depreciation(rules, fixed, year, run(posts), failure);
}

// Each test has a company built from the preset and the additions, and a year that stays readable
// after the run, so that totals and assets can be checked against what was written.
class DepreciationRunTest : public testing::Test {
protected:
    DepreciationRunTest() : company(company_template()) {}

    // The member hides the function of the same name outside the class, so the call needs the
    // leading colons; without them it would look only at this member.
    ErrorCode definitive_run(bool posts = true) { return ::definitive_run(year, posts); }

    TestCompany company;
    DepreciationYear year;
};

// The asset is in its first year, so A1's reduction of 50 turns the rate of 20 into 10, and 10000
// gives 1000. The early and accelerated rates are zero, hence a single AMM entry with nothing for
// the other two kinds.
TEST_F(DepreciationRunTest, ANewAssetIsDepreciatedAtTheReducedRateOnceAYear) {
    const RecordId id = add_asset({.number = 1260001, .category = "A1", .value = 10000_dec, .normal = 20_dec});
    ASSERT_OK(definitive_run());
    EXPECT_EQ(year.assets, 1);

    DBCERecord asset;
    std::vector<DBRCRow> rows;
    ASSERT_OK(db::read(asset, id));
    ASSERT_OK(db::read_rows(rows, id));
    EXPECT_EQ(asset.depreciated_value.second, 1000_dec);
    EXPECT_EQ(asset.state.get(), AssetState::Active);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].movement.get(), AssetMovement::Depreciation);
    EXPECT_EQ(rows[0].normal_rate, 10_dec);
    EXPECT_EQ(rows[0].amount.second, 1000_dec);
    EXPECT_EQ(rows[0].description.trimmed(), "Anno 2026");
    const std::vector<Posted> once = {{"AMM", "24.01.002", "17.02.002", 1000_dec}};
    EXPECT_EQ(posted(), once);

    // Again for the same year: the asset has its row of the year, and nothing more is written or posted.
    const std::string before = stored_asset(id);
    // The same year object is collected again, and its count must go back to zero instead of
    // keeping the asset of the first run.
    ASSERT_OK(definitive_run());
    EXPECT_EQ(year.assets, 0);
    EXPECT_EQ(stored_asset(id), before);
    EXPECT_EQ(posted(), once);
    expect_balances_clean();
}

// In their second year the assets of A1 depreciate at full rates: 1000 gives 200, 100 and 100, and
// 2000 gives 400, 200 and 200. The entries add up the category by kind, 600, 300 and 300, and A2
// adds 10 per cent of 500.
TEST_F(DepreciationRunTest, EachCategoryIsPostedWithItsOwnTotalsToItsOwnAccounts) {
    add_asset({.number = 1250001,
               .category = "A1",
               .value = 1000_dec,
               .normal = 20_dec,
               .early = 10_dec,
               .accelerated = 10_dec,
               .first_year = 2025});
    add_asset({.number = 1250002,
               .category = "A1",
               .value = 2000_dec,
               .normal = 20_dec,
               .early = 10_dec,
               .accelerated = 10_dec,
               .first_year = 2025,
               .group = "G2"});
    add_asset({.number = 1250003, .category = "A2", .value = 500_dec, .normal = 10_dec, .first_year = 2025});
    ASSERT_OK(definitive_run());
    ASSERT_EQ(year.categories.size(), 2u);
    EXPECT_EQ(year.categories[0].totals.amount.second, 1200_dec);
    EXPECT_EQ(year.categories[1].totals.amount.second, 50_dec);
    // Groups cut across categories: G1 holds 400 from the first asset of A1 and 50 from A2, while
    // G2 has the 800 of the second asset.
    EXPECT_EQ(year.groups["G1"].amount.second, 450_dec);
    EXPECT_EQ(year.groups["G2"].amount.second, 800_dec);
    // The order counts: category after category, and within each the ordinary, early and
    // accelerated kinds. A2 has only the ordinary one, and no empty entries for the others.
    const std::vector<Posted> expected = {
        {"AMM", "24.01.002", "17.02.002", 600_dec},
        {"AMA", "24.01.003", "17.02.006", 300_dec},
        {"AMC", "24.01.004", "17.02.007", 300_dec},
        {"AMM", "24.01.001", "17.02.004", 50_dec},
    };
    EXPECT_EQ(posted(), expected);
    expect_balances_clean();
}

// Each entry of the run gets one movement, whose shares make up the cost that the entry posts: made by the procedure
// as it stores the entry, never a second time by the journal's own carrying of movements.
TEST_F(DepreciationRunTest, EachEntryOnACostAccountGetsOneMovementOfItsAmount) {
    // Cost centres start on 1 January 2026, before the run's date of 31 December, so its entries
    // fall in the period that calls for movements.
    company.change([](SystemStatus& status) {
        status.uses_cost_centres = 1;
        status.cost_centres_since = DayNumber(DTDayFromYMD(2026, 1, 1));
    });
    // Names the rule by which the run divides its costs; the rule itself is stored just below,
    // before the run needs it.
    company.change([](CompanyFixedData& fixed) { fixed.costs_split = Text<10>("DUE"); });
    db::Request<DBDRRecord> rule;
    rule.record.code = Text<10>("DUE");
    rule.record.description = Text<40>("Sede e filiale");
    for (const char* centre : {"SEDE", "FILIALE"}) {
        DBRHRow row{};
        row.cost_centre = Text<16>(centre);
        row.share = 50_dec;
        rule.rows.push_back(row);
    }
    // Inserted by the request with two shares of 50, which make the full 100.
    ASSERT_OK(rule.insert());
    add_asset({.number = 1250001,
               .category = "A1",
               .value = 1000_dec,
               .normal = 20_dec,
               .early = 10_dec,
               .accelerated = 10_dec,
               .first_year = 2025});
    add_asset({.number = 1250003, .category = "A2", .value = 500_dec, .normal = 10_dec, .first_year = 2025});
    ASSERT_OK(definitive_run());

    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    int count = 0;
    for (const DBPNRecord& entry : entries) {
        ++count;
        std::vector<DBRNRow> rows;
        ASSERT_OK(db::read_rows(rows, entries.id()));
        ASSERT_EQ(rows.size(), 1u);
        std::vector<RecordId> movements;
        // Looks up movements by the number of the entry, not by its record id.
        db::Scan<DBMCRecord> found(CostMovementKey::by_journal_entry, Int32(entry.head.number.get()));
        while (found.next())
            movements.push_back(found.id());
        ASSERT_OK(found.status());
        // A second carrying of the same entry would show here as two movements.
        ASSERT_EQ(movements.size(), 1u) << "entry " << entry.head.number.get();
        std::vector<DBRBRow> shares;
        ASSERT_OK(db::read_rows(shares, movements[0]));
        ASSERT_EQ(shares.size(), 2u);
        Amount total{};
        for (const DBRBRow& share : shares) {
            EXPECT_EQ(share.account, rows[0].debit);
            Amount part = share.amount;
            // The comparison is on size alone, so a share stored with a minus counts the same. The
            // accelerated entry of 100, for one, must be made up of two parts of 50.
            if (part.is_negative())
                DNNegate(part);
            ASSERT_OK(DNAdd(ScaleRule::Larger, Rounding::Cut, part, total));
        }
        EXPECT_EQ(total, rows[0].debit_amount) << "entry " << entry.head.number.get();
    }
    ASSERT_OK(entries.status());
    EXPECT_EQ(count, 4);
    // Counts the whole archive, which also catches a movement tied to none of the entries. The
    // four are three kinds for A1 and one for A2.
    EXPECT_EQ(db::count(DBMCRecord::archive_code).value(), count);
}

TEST_F(DepreciationRunTest, WithoutEntriesTheAssetsAreWrittenAndNothingIsPosted) {
    const RecordId id =
        add_asset({.number = 1250001, .category = "A2", .value = 500_dec, .normal = 10_dec, .first_year = 2025});
    // The asset gets its 50, 10 per cent of 500, although no entry is asked for.
    ASSERT_OK(definitive_run(false));
    DBCERecord asset;
    ASSERT_OK(db::read(asset, id));
    EXPECT_EQ(asset.depreciated_value.second, 50_dec);
    EXPECT_TRUE(posted().empty());
}

// The one sound asset is in A2 and has only an ordinary rate, yet a bad account of A1 or a blank
// early causal must stop the run too. The check therefore goes beyond what this asset alone would
// use.
TEST_F(DepreciationRunTest, WhatIsMissingStopsTheRunBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(TestCompany&)> spoil;
        ErrorCode expected;
    };
    // Makes a case out of a category code and a change to its record. Both are captured by copy,
    // because the case runs later, when this call is long over.
    const auto category_change = [](const char* code, auto change) {
        return [=](TestCompany&) {
            TBCBRecord category;
            // Finding gives both the record and its id, and the changed record is put back under
            // that same id.
            const RecordId id = must(db::find(category, AssetCategoryKey::by_code, Text<2>(code)));
            change(category);
            must(db::put(category, id));
        };
    };
    const Case cases[] = {
        {"an asset's category is not in the table",
         [](TestCompany&) { add_asset({.number = 1250009, .category = "ZZ", .value = 100_dec, .normal = 10_dec}); },
         msg::depreciation_account_missing},
        {"an accelerated fund account that the chart lacks",
         category_change("A1", [](TBCBRecord& c) { c.accelerated_fund_account = Text<10>("99.99.999"); }),
         msg::depreciation_account_missing},
        {"an ordinary expense account left blank",
         category_change("A2", [](TBCBRecord& c) { c.normal_expense_account = Text<10>(); }),
         msg::depreciation_account_missing},
        {"a causal that the fixed codes lack",
         [](TestCompany& company) {
             company.change([](CompanyFixedData& fixed) { fixed.early_depreciation_causal = Text<4>(); });
         },
         msg::depreciation_causal_missing},
    };
    const RecordId id =
        add_asset({.number = 1250001, .category = "A2", .value = 500_dec, .normal = 10_dec, .first_year = 2025});
    const std::string before = stored_asset(id);
    // A copy, not a reference: the cases change the session's own data, and a reference would
    // change with it and leave nothing to restore.
    const CompanyFixedData fixed = session().fixed_data;
    std::vector<std::pair<RecordId, TBCBRecord>> categories;
    for (const char* code : {"A1", "A2"}) {
        TBCBRecord category;
        // The category is passed by reference and copied only inside emplace_back, once the find
        // among the arguments has filled it.
        categories.emplace_back(must(db::find(category, AssetCategoryKey::by_code, Text<2>(code))), category);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil(company);
        EXPECT_EQ(definitive_run(), c.expected);
        EXPECT_EQ(stored_asset(id), before);
        EXPECT_TRUE(posted().empty());
        // Each case on the sound books.
        for (const auto& [category_id, category] : categories)
            must(db::put(category, category_id));
        // Puts back the causal that the last case blanks.
        company.change([&](CompanyFixedData& stored) { stored = fixed; });
        // Only the first case adds an asset in ZZ; left there, it would stop every later case with
        // an account error and hide what that case is meant to show.
        if (const RecordId stray = must(db::find_id(AssetKey::by_category, Text<2>("ZZ"))); stray != 0)
            must(db::remove<DBCERecord>(stray));
    }
    // And on them the run goes through.
    EXPECT_OK(definitive_run());
    // One entry, for the ordinary rate of the asset in A2: the earlier refusals left nothing
    // behind that blocks or doubles it.
    EXPECT_EQ(posted().size(), 1u);
}

TEST_F(DepreciationRunTest, AFailureHalfWayLeavesEveryAssetAndTheJournalAsTheyWere) {
    std::vector<RecordId> ids;
    for (std::int32_t n = 1; n <= 3; ++n)
        ids.push_back(add_asset(
            {.number = 1250000 + n, .category = "A1", .value = 1000_dec, .normal = 20_dec, .first_year = 2025}));
    ids.push_back(
        add_asset({.number = 1250004, .category = "A2", .value = 1000_dec, .normal = 10_dec, .first_year = 2025}));
    std::vector<std::string> before;
    for (const RecordId id : ids)
        before.push_back(stored_asset(id));

    SystemStatus counters_before;
    // Read before the run, to compare the last journal number afterwards.
    ASSERT_OK(QRMUpdate_Local_Systatus(counters_before));

    // The last asset is held by another workstation. The run writes category by category, so A1's three assets and
    // its entry are written before the write of A2's asset fails.
    const CompanyRules rules = company_rules();
    const CompanyFixedData& fixed = session().fixed_data;
    // The steps are called one by one here because the lock has to fall between the collecting and
    // the writing.
    ASSERT_OK(collect_depreciation(rules, fixed, year));
    ASSERT_OK(check_depreciation_ground(fixed, year));
    ASSERT_EQ(year.categories.size(), 2u);
    ASSERT_EQ(year.categories[0].assets.size(), 3u);
    ASSERT_EQ(year.categories[1].assets.size(), 1u);
    // Makes sure that the asset to be locked is in the second category. In the first, the write
    // would fail too early to show that finished work is taken back.
    ASSERT_EQ(year.categories[1].assets[0].id, ids.back());
    OtherWorkstation other(company.database);
    std::unique_ptr<db::RecordLock> held;
    // The lock is made while the other workstation is the one running, so it belongs to that one.
    // The pointer is declared outside because the lock must last beyond this call.
    other.run([&] { held = std::make_unique<db::RecordLock>(DBCERecord::archive_code, ids.back()); });
    ASSERT_OK(held->status());
    ProcedureEntryFailure failure;
    // The run gives up with the lock's own error code instead of leaving the asset out.
    EXPECT_EQ(write_depreciation(rules, fixed, year, run(true), failure), ER_RECORD_LOCKED);

    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(stored_asset(ids[i]), before[i]) << i;
    EXPECT_TRUE(posted().empty());
    // The heads are scanned directly, since posted() lists rows and would miss an entry left with
    // none.
    db::Scan<DBPNRecord> heads(JournalEntryKey::by_number);
    EXPECT_EQ(heads.next(), nullptr);
    EXPECT_OK(heads.status());
    // Nor did the entry written and taken back keep its number.
    SystemStatus counters_after;
    ASSERT_OK(QRMUpdate_Local_Systatus(counters_after));
    // If the number were not given back, the next entry would leave a gap in the journal.
    EXPECT_EQ(counters_after.last_journal_entry, counters_before.last_journal_entry);
    expect_balances_clean();

    // Once free, the run writes them all.
    held.reset();
    // The year is not collected again: the failed attempt must leave it fit to be written. Two
    // entries follow, 600 for the three assets of A1 and 100 for the one of A2.
    ASSERT_OK(write_depreciation(rules, fixed, year, run(true), failure));
    EXPECT_EQ(posted().size(), 2u);
}

} // namespace
