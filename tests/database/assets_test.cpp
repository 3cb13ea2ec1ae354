// What the database keeps true of fixed assets: a new asset is numbered in the series of its acquisition year, from
// the status counter of that year, passing over numbers that are taken and refusing one past the year's last; and a
// category that assets use stays.
#include "database/database.h"
#include "database/posting/company.h"
#include "database/request.h"
#include "records/core/syst.h"
#include "records/ledger/dbce.h"
#include "records/rules/asset_figures.h"
#include "records/tables/tbcb.h"
#include "resources/ledger/assets.h"
#include "tests/database/journal_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

namespace {

using namespace journal_books;
using Asset = db::Request<DBCERecord>;

int current_year() {
    CompanyRules rules;
    must(db::load_company_rules(rules));
    return calendar_date(rules.current_year.first).year;
}

void set_counters(std::int32_t current, std::int32_t other) {
    must(db::modify<SystemStatus>(db::current_company(), [&](SystemStatus& status) {
        status.last_asset_1 = current;
        status.last_asset_2 = other;
    }));
}

SystemStatus status() {
    SystemStatus read{};
    must(db::read(read, db::current_company()));
    return read;
}

ErrorCode insert_asset(std::optional<int> year, std::int32_t proposed = 0) {
    Asset asset;
    asset.record.description = Text<40>("Cespite");
    asset.record.category = Text<2>("05");
    if (year)
        asset.record.acquired_on = *day_from_calendar({*year, 6, 15});
    asset.record.head.number = proposed;
    return asset.insert();
}

std::pair<RecordId, TBCBRecord> category(std::string_view code) {
    TBCBRecord record{};
    const ErrorCode id = db::required(db::find(record, AssetCategoryKey::by_code, Text<2>(code)));
    EXPECT_OK(id);
    return {id.succeeded() ? id.value() : 0, record};
}

bool has_category(std::string_view code) {
    const ErrorOr<bool> found = db::exists(AssetCategoryKey::by_code, Text<2>(code));
    return !found.failed() && found.value();
}

class AssetRules : public testing::Test {
protected:
    const FixedClock clock{{2025, 12, 31}, 9};
    TestDatabase database{books_template()};
};

TEST_F(AssetRules, ANewAssetTakesTheNextFreeNumberOfItsAcquisitionYearAndRaisesThatYearsCounter) {
    const int year = current_year();
    const std::int32_t series = first_asset_number_of_year(year) - 1;
    const std::int32_t earlier = first_asset_number_of_year(year - 3) - 1;
    set_counters(41, 7);
    struct Case {
        const char* what;
        std::optional<int> year;
        std::int32_t number;
        std::int32_t current_counter;
        std::int32_t other_counter;
    } const cases[] = {
        {"of the current year", year, series + 42, 42, 7},
        {"with no date: of the current year", std::nullopt, series + 43, 43, 7},
        {"of another year, from the other counter", year - 3, earlier + 8, 43, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ErrorCode id = insert_asset(c.year);
        ASSERT_OK(id);
        DBCERecord stored{};
        must(db::read(stored, id.value()));
        EXPECT_EQ(stored.head.number.get(), c.number);
        EXPECT_EQ(status().last_asset_1.get(), c.current_counter);
        EXPECT_EQ(status().last_asset_2.get(), c.other_counter);
    }

    // An import keeps its number and raises the counter to it; once the counter is behind a number that an asset holds,
    // that number is passed over.
    Asset kept;
    kept.record.category = Text<2>("05");
    kept.record.head.number = series + 44;
    kept.options.number = NumberChoice::Keep;
    ASSERT_OK(kept.insert());
    EXPECT_EQ(kept.record.head.number.get(), series + 44);
    EXPECT_EQ(status().last_asset_1.get(), 44);
    set_counters(43, 8);
    const ErrorCode next = insert_asset(year);
    ASSERT_OK(next);
    DBCERecord stored{};
    must(db::read(stored, next.value()));
    EXPECT_EQ(stored.head.number.get(), series + 45);
    EXPECT_EQ(status().last_asset_1.get(), 45);

    // An update, with its rows as the depreciation run writes them, keeps the asset's number and moves no counter.
    Asset updated;
    ASSERT_OK(updated.load(next.value()));
    updated.record.acquired_on = *day_from_calendar({year - 3, 1, 10});
    DBRCRow row{};
    row.head = {.master = updated.record.head.number, .number = 1};
    row.date = *day_from_calendar({year, 12, 31});
    row.movement = AssetMovement::Depreciation;
    updated.rows.push_back(row);
    ASSERT_OK(updated.update());
    must(db::read(stored, next.value()));
    EXPECT_EQ(stored.head.number.get(), series + 45);
    EXPECT_EQ(status().last_asset_1.get(), 45);
    EXPECT_EQ(status().last_asset_2.get(), 8);
}

TEST_F(AssetRules, AnImportedNumberOfAnotherYearThatAnAssetHoldsIsReplacedAndOneOfItsOwnYearIsRefused) {
    const int year = current_year();
    set_counters(41, 7);
    const ErrorCode earlier = insert_asset(year - 3);
    ASSERT_OK(earlier);
    DBCERecord held{};
    must(db::read(held, earlier.value()));

    const auto import = [&](std::int32_t number) {
        Asset sent;
        sent.record.category = Text<2>("05");
        sent.record.acquired_on = *day_from_calendar({year, 6, 15});
        sent.record.head.number = number;
        sent.options.number = NumberChoice::Keep;
        EXPECT_OK(sent.check_insert());
        const ErrorCode id = sent.insert();
        return std::pair(id, sent.record.head.number.get());
    };
    // The number of three years ago is not of this asset's year: it takes the next of its own.
    const auto [renumbered, number] = import(held.head.number.get());
    ASSERT_OK(renumbered);
    EXPECT_EQ(number, first_asset_number_of_year(year) + 41);
    EXPECT_EQ(status().last_asset_1.get(), 42);

    // A number of its own year is kept, so another asset that holds it refuses it.
    Asset again;
    again.record.category = Text<2>("05");
    again.record.acquired_on = *day_from_calendar({year, 6, 15});
    again.record.head.number = number;
    again.options.number = NumberChoice::Keep;
    EXPECT_EQ(again.insert(), ER_KEY_TAKEN);
}

TEST_F(AssetRules, TheTenThousandthAssetOfAYearIsRefused) {
    const int year = current_year();
    set_counters(9998, 0);
    ASSERT_OK(insert_asset(year));
    EXPECT_EQ(status().last_asset_1.get(), 9999);
    EXPECT_EQ(insert_asset(year), msg::asset_numbers_exhausted);
    EXPECT_EQ(status().last_asset_1.get(), 9999) << "a refused insert raises nothing";
    EXPECT_OK(insert_asset(year - 1)) << "another year has its own series";
}

TEST_F(AssetRules, ACategoryThatAnAssetUsesCannotBeDeleted) {
    const RecordId used = category("05").first;
    const RecordId unused = category("09").first;
    ASSERT_OK(insert_asset(current_year()));
    EXPECT_EQ(QRMDeleteArc(TBCBRecord::archive_code, used), msg::asset_category_in_use);
    EXPECT_TRUE(has_category("05"));
    EXPECT_OK(QRMDeleteArc(TBCBRecord::archive_code, unused));
    EXPECT_FALSE(has_category("09"));
}

} // namespace
