// What the asset window sends as an asset's movements: every row, those past the hundred it shows included, each
// with the journal entry that made it, however the rows it shows were moved or deleted.
#include "app/ledger/assets/asset_rows.h"
#include "app/ledger/linked_rows.h"

#include <gtest/gtest.h>

namespace {

DBRCRow stored(int number, int day, int amount, std::int32_t entry = 0) {
    DBRCRow row{};
    row.head = {.master = 7, .number = static_cast<std::int16_t>(number)};
    row.date = DayNumber(day);
    row.movement = AssetMovement::Increase;
    row.amount = {{}, Amount::from_units(amount, 0)};
    row.journal_entry = entry;
    return row;
}

std::vector<AssetRowEntry> shown_page(std::span<const DBRCRow> loaded) {
    std::vector<AssetRowEntry> page(100);
    for (std::size_t i = 0; i < page.size() && i < loaded.size(); ++i)
        page[i] = asset_row_entry_of(loaded[i], false);
    return page;
}

TEST(AssetRows, RowsPastTheHundredShownAreKeptWithTheirLinks) {
    std::vector<DBRCRow> loaded;
    for (int n = 1; n <= 130; ++n)
        loaded.push_back(stored(n, 1000 + n, n, n % 3 == 0 ? 500 + n : 0));
    const std::vector<AssetRowEntry> page = shown_page(loaded);
    const std::vector<DBRCRow> rows = asset_rows_to_store(page, loaded, loaded, 7);
    ASSERT_EQ(rows.size(), 130u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].amount, loaded[i].amount);
        EXPECT_EQ(rows[i].journal_entry.get(), loaded[i].journal_entry.get());
        EXPECT_EQ(rows[i].head.number.get(), static_cast<int>(i + 1));
        EXPECT_EQ(rows[i].head.master.get(), 7);
    }
    // The figures count them too.
    EXPECT_EQ(asset_rows_for_figures(page, loaded).size(), 130u);
}

TEST(AssetRows, ARowDeletedFromTheMiddleTakesItsLinkAwayAndTheOthersKeepTheirs) {
    const std::vector<DBRCRow> loaded = {stored(1, 10, 100, 41), stored(2, 11, 200), stored(3, 12, 300, 43)};
    std::vector<AssetRowEntry> page = shown_page(loaded);
    // The first row is deleted: the others move up, their hidden links with them.
    page.erase(page.begin());
    page.push_back({});
    const std::vector<DBRCRow> rows = asset_rows_to_store(page, loaded, loaded, 7);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].amount.second, Amount::from_units(200, 0));
    EXPECT_EQ(rows[0].journal_entry.get(), 0) << "the row typed by hand does not take the deleted row's link";
    EXPECT_EQ(rows[1].amount.second, Amount::from_units(300, 0));
    EXPECT_EQ(rows[1].journal_entry.get(), 43);
    // A copy of the asset is made by no journal entry.
    EXPECT_EQ(asset_row_entry_of(loaded[0], true).rcau.get(), 0);
}

TEST(AssetRows, AnUndatedRowIsNotStored) {
    const std::vector<DBRCRow> loaded = {stored(1, 10, 100), stored(2, 11, 200)};
    std::vector<AssetRowEntry> page = shown_page(loaded);
    page[0].rcdt = DayNumber();
    const std::vector<DBRCRow> rows = asset_rows_to_store(page, loaded, loaded, 7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].head.number.get(), 1);
    EXPECT_EQ(rows[0].amount.second, Amount::from_units(200, 0));
}

} // namespace
