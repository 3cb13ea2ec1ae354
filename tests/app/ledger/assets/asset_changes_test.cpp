// One change of an asset written from a journal entry: its card or one of its movements, with the figures that follow
// from its value and its rows, and a deleted card that stays deleted.
#include "app/ledger/assets/asset_changes.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

AmountPair euro(const Amount& amount) { return {{}, amount}; }

DBCERecord card_of(const Amount& value) {
    DBCERecord card{};
    card.description = Text<40>("Personal computer");
    card.category = Text<2>("05");
    card.state = AssetState::Active;
    card.acquired_on = DTDayFromYMD(2025, 3, 4);
    card.fiscal_rate = card.normal_rate = 20_dec;
    card.total_value = card.depreciable_value = card.updated_value = euro(value);
    return card;
}

DBRCRow increase_of(const Amount& amount) {
    DBRCRow row{};
    row.date = DTDayFromYMD(2025, 6, 1);
    row.movement = AssetMovement::Increase;
    row.amount = euro(amount);
    return row;
}

RecordId only_asset() { return must(db::find_id(AssetKey::by_category, Text<2>("05"))); }

TEST(AssetChange, ACardChangedFromItsEntryKeepsWhatItsMovementsAddAndADeletedCardIsGone) {
    const TestCompany company;
    const DBCERecord card = card_of(10000_dec);
    ASSERT_OK(write_asset_change(&card, nullptr, 0, 0, AssetAction::Create));
    const RecordId id = only_asset();
    ASSERT_NE(id, 0);
    const DBRCRow increase = increase_of(500_dec);
    ASSERT_OK(write_asset_change(nullptr, &increase, id, 0, AssetAction::Create));
    DBCERecord stored;
    ASSERT_OK(db::read(stored, id));
    EXPECT_EQ(stored.updated_value.second, 10500_dec);

    // The entry's value changes: the updated value is the new one with the increase still on it.
    DBCERecord changed = stored;
    changed.total_value = changed.depreciable_value = changed.updated_value = euro(12000_dec);
    ASSERT_OK(write_asset_change(&changed, nullptr, id, 0, AssetAction::Change));
    ASSERT_OK(db::read(stored, id));
    EXPECT_EQ(stored.updated_value.second, 12500_dec);
    std::vector<DBRCRow> rows;
    ASSERT_OK(db::read_rows(rows, id));
    EXPECT_EQ(rows.size(), 1u);

    ASSERT_OK(write_asset_change(&stored, nullptr, id, 0, AssetAction::Delete));
    EXPECT_EQ(only_asset(), 0);
    EXPECT_EQ(write_asset_change(nullptr, nullptr, id, 0, AssetAction::Change), ErrorCode(-1));
}

} // namespace
