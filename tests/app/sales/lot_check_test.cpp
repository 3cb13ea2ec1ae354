// The check of the lots: a lot whose quantities are what its movements moved prints nothing; one that differs prints
// its stored and recomputed quantities, and a definitive run stores the recomputed ones with the stock's mark.
#include "app/sales/lots_credit/lots_credit.h"
#include "tests/app/sales/lot_report_fixture.h"

#include <gmock/gmock.h>

namespace {

using testing::IsSupersetOf;

// Runs check_lots() over lots and movements put straight into the preset archive, so a lot can
// hold quantities that its movements do not bear out. A test stores its lots first, then the
// movement rows that name them by number. The provisional run shows which lots differ, the
// definitive one writes, and a further provisional run shows that the lines are gone. Each run
// prints to the same file, which is read back as fields.
class LotCheckProgram : public testing::Test {
protected:
    LotCheckProgram() { start_on_preset_archive(driver); }

    std::vector<std::vector<std::string>> check(bool definitive) {
        // Starts as an outcome the test does not accept, so a run that never assigns it fails the
        // expectation below.
        PrintOutcome outcome = PrintOutcome::Refused;
        driver.call([&] { outcome = check_lots(definitive, file().string()); });
        EXPECT_EQ(outcome, PrintOutcome::Completed);
        return split_trimmed_tab_separated(read_file(file()));
    }

    DBLORecord lot(std::int32_t number) {
        DBLORecord read;
        driver.call([&] { must(db::read(read, number)); });
        return read;
    }

    std::filesystem::path file() const { return report_folder() / "verifica.txt"; }

    Driver driver{moxal_main_proc};
};

TEST_F(LotCheckProgram, OnlyTheLotsThatDifferPrintAndTheDefinitiveRunMendsThem) {
    std::int32_t right = 0, spoilt = 0, unmoved = 0, odd_kind = 0;
    driver.call([&] {
        right = store_lot("A1", "RIGHT", 10, 4);
        // Stored as 7 loaded and 0 unloaded, against the 5 in and 1 out put below: the recomputed
        // stock is 4.
        spoilt = store_lot("A1", "SPOILT", 7, 0);
        unmoved = store_lot("A2", "UNMOVED", 3, 0);
        odd_kind = store_lot("A2", "ODDKIND", 5, 2);
        LotMovementFixture load;
        load.head.direction = LotDirection::In;
        load.row(right, 10).row(spoilt, 5).row(odd_kind, 5).put();
        LotMovementFixture unload;
        unload.head.direction = LotDirection::Out;
        unload.row(right, 4).row(spoilt, 1).put();
        // Any kind but a load unloads.
        LotMovementFixture other;
        other.head.direction = static_cast<LotDirection>(7);
        // The lot is stored as 5 loaded and 2 unloaded, so it agrees with its movements only if
        // this 2 is counted as unloaded.
        other.row(odd_kind, 2).put();
    });

    const auto provisional = check(false);
    EXPECT_TRUE(lines_with(provisional, "RIGHT").empty());
    EXPECT_TRUE(lines_with(provisional, "ODDKIND").empty()) << "a movement of another kind unloads";
    ASSERT_EQ(lines_with(provisional, "SPOILT").size(), 1U);
    EXPECT_THAT(lines_with(provisional, "SPOILT")[0], IsSupersetOf({"A1", "7,00", "5,00", "4,00"}));
    ASSERT_EQ(lines_with(provisional, "UNMOVED").size(), 1U) << "a lot without movements keeps nothing";
    EXPECT_EQ(lot(spoilt).loaded, whole_units(7)) << "a provisional run writes nothing";

    check(true);
    const DBLORecord mended = lot(spoilt);
    EXPECT_EQ(mended.loaded, whole_units(5));
    EXPECT_EQ(mended.unloaded, whole_units(1));
    EXPECT_EQ(mended.stock, whole_units(4));
    const DBLORecord emptied = lot(unmoved);
    EXPECT_TRUE(emptied.stock.is_zero());
    EXPECT_TRUE(emptied.stock_mark.is_blank()) << "the mark follows the stock";

    const auto after = check(false);
    EXPECT_TRUE(lines_with(after, "SPOILT").empty());
    EXPECT_TRUE(lines_with(after, "UNMOVED").empty());
}

TEST_F(LotCheckProgram, AMarkThatDoesNotFollowTheStockIsMended) {
    std::int32_t number = 0;
    driver.call([&] {
        number = store_lot("A1", "UNMARKED", 6, 0);
        LotMovementFixture load;
        load.head.direction = LotDirection::In;
        load.row(number, 6).put();
        DBLORecord stored;
        must(db::read(stored, number));
        // Only the mark is spoilt: 6 loaded and a stock of 6 agree with the movement, so the line
        // expected below can come from the mark alone.
        stored.stock_mark = Text<2>();
        must(db::put(stored, number));
    });
    EXPECT_EQ(lines_with(check(false), "UNMARKED").size(), 1U);
    check(true);
    EXPECT_EQ(lot(number).stock_mark, Text<2>("S "));
    EXPECT_TRUE(lines_with(check(false), "UNMARKED").empty());
}

} // namespace
