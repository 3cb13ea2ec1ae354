// The lots' and the lot movements' record windows: what a lot must have before it is stored, its quantities opened by
// Ctrl+Up, and the rows of a lot movement, chosen by number or identifier, renumbered on a save that keeps their ties
// to the stock movement that made them.
#include "app/archives/archive_windows.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/lots.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/lot_messages.h"
#include "resources/warehouse/lots.h"
#include "resources/warehouse/messages.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// Drives the archive windows DBLO and DBML as a user would, then compares what their fields show
// with the records left in the database. The fixture's constructor stores two articles, and its
// helpers write lots and movements straight to the database, so a test starts from known records
// without going through a window. Database work runs inside driver.call and hands its results out
// through captured references, while typing, keys and button presses come from the test body. An
// alert has to be answered before the test goes on with the window that raised it.
class LotWindows : public EmptyArchiveProgram {
protected:
    LotWindows() {
        driver.call([] {
            for (const char* code : {"ART1", "ART2"}) {
                DBMGRecord article{};
                article.code = Text<16>(code);
                article.description = std::string("Vite a testa piana ") + code + " zincata";
                // ASSERT macros return from the function they stand in, which must be void. Here
                // that is the lambda, so a failure ends the lambda and not the constructor.
                ASSERT_OK(db::append(article));
            }
        });
    }

    // The given flags replace the former set instead of adding to it, so a case in a loop does not
    // inherit what the case before it required. The session's own status is the record changed and
    // written, so session and archive agree.
    void require(LotRequiredFlags fields) {
        driver.call([&] {
            SystemStatus& status = session().status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            status.lot_required_fields = fields;
            ASSERT_OK(QRMWrite_Systatus(status));
        });
    }

    /// The start of the message's text, as far as it is plain ASCII, which its alert shows.
    std::string text_of(ErrorCode code) {
        std::string text;
        driver.call([&] { text = message_text(code); });
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // would not compare as 0x80 or more. With no such byte the search gives the end, and the
        // whole text counts as plain.
        const auto end = std::ranges::find_if(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        // At most 30 characters are kept: a text whose first accented letter is at index 12 gives
        // 12 characters, and a plain one of 50 gives 30.
        return text.substr(0, std::min<std::size_t>(30, static_cast<std::size_t>(end - text.begin())));
    }

    DBLORecord add_lot(std::string_view article, std::string_view identifier) {
        DBLORecord lot{};
        driver.call([&] {
            lot.article = article;
            lot.identifier = identifier;
            const RecordId added = db::append(lot).value();
            ASSERT_GT(added, 0);
            // The lot is read back by its identifier so that the returned record is the stored
            // one, with the number that the tests compare and type.
            ASSERT_OK(db::read(lot, added));
        });
        return lot;
    }

    // Returns the number that the insertion leaves in the record's head, not the record's id. If
    // the insertion fails, the assertion leaves the lambda alone and the result stays 0.
    std::int32_t add_movement(const std::vector<DBRTRow>& rows) {
        std::int32_t number = 0;
        driver.call([&] {
            db::Request<DBMLRecord> movement;
            movement.record.direction = LotDirection::Out;
            movement.record.date = DTDayFromYMD(2026, 3, 2);
            movement.rows = rows;
            ASSERT_OK(movement.insert());
            number = movement.record.head.number.get();
        });
        return number;
    }

    // Rows are read by the movement's id, so its number is first turned into one. An unknown
    // number fails the test and gives an empty vector.
    std::vector<DBRTRow> stored_rows(std::int32_t number) {
        std::vector<DBRTRow> rows;
        driver.call([&] {
            DBMLRecord movement;
            const RecordId id = db::find(movement, LotMovementKey::by_number, Int32(number)).value();
            ASSERT_GT(id, 0);
            ASSERT_OK(db::read_rows(rows, id));
        });
        return rows;
    }

    // Turns a movement's number into the id that open_table needs to show a stored record.
    RecordId id_of_movement(std::int32_t number) {
        RecordId id = 0;
        driver.call([&] {
            DBMLRecord movement;
            id = db::find(movement, LotMovementKey::by_number, Int32(number)).value();
        });
        return id;
    }

    void shoot(const DialogDriver& window, const std::string& name) {
        // Creating a directory that already exists is no error, so tests may take their pictures
        // in any order.
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
    }
};

// The quantity is in whole units. With the last two arguments left at 0 the row has no tie to a
// stock movement; row_of(b, 2, 7, 2) makes 2 units of lot b tied to row 2 of stock movement 7.
DBRTRow row_of(const DBLORecord& lot, std::int64_t quantity, std::int32_t movement = 0, std::int16_t movement_row = 0) {
    DBRTRow row{};
    row.lot = lot.head.number;
    (void)DNFromLong(0, quantity, row.quantity);
    row.movement = movement;
    row.movement_row = movement_row;
    return row;
}

TEST_F(LotWindows, ALotIsStoredOnlyWithWhatTheCompanyRequiresAndDatesInOrder) {
    struct Case {
        const char* what;
        LotRequiredFlags required;
        const char* article;
        const char* identifier;
        const char* production;
        const char* expiry;
        ErrorCode refusal;
    };
    using enum LotRequiredFlags;
    // Each refused case lacks or breaks one thing, so its message can have one cause. The two
    // accepted cases use different articles, which lets the search at the end tell their lots
    // apart.
    const std::vector<Case> cases = {
        {"no article", LotRequiredFlags{}, "", "L1", "", "", msg::code_missing},
        {"no identifier", Identifier, "ART1", "", "", "", msg::lot_identifier_missing},
        {"no expiry", ExpiryDate, "ART1", "L1", "01/03/2026", "", msg::lot_expiry_missing},
        {"no production", ProductionDate, "ART1", "L1", "", "01/03/2026", msg::lot_production_missing},
        {"expiry first", LotRequiredFlags{}, "ART1", "L1", "02/03/2026", "01/03/2026",
         msg::lot_expiry_before_production},
        {"all there", Identifier | ExpiryDate | ProductionDate, "ART1", "L1", "01/03/2026", "01/03/2026", ok},
        {"nothing required", LotRequiredFlags{}, "ART2", "", "01/03/2026", "", ok},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.what);
        require(tried.required);
        DialogDriver window = open_table("DBLO"_cc, RecordCommand::New);
        FormDriver form(driver, window);
        form.enter("LOCD", tried.article);
        form.enter("LODE", tried.identifier);
        form.enter("LODP", tried.production);
        form.enter("LODS", tried.expiry);
        window.press("Accetta");
        if (tried.refusal.failed()) {
            ASSERT_TRUE(driver.alert());
            EXPECT_THAT(driver.alert()->text, HasSubstr(text_of(tried.refusal)));
            driver.answer("Correggi");
            // The answer must close the alert without raising another, since the window is still
            // to be cancelled.
            EXPECT_FALSE(driver.alert());
        } else {
            ASSERT_FALSE(driver.alert()) << driver.alert()->text;
        }
        window.press("Annulla");
        // Cancelling may ask for a confirmation. It is answered here so that the next case opens
        // its window with no alert pending.
        if (driver.alert())
            driver.answer("Continua");
    }
    std::vector<DBLORecord> stored;
    driver.call([&] {
        DBLORecord lot;
        // The fourth character of the code picks the identifier to look for: ART1 was stored with
        // L1, ART2 with none. The search follows this order, so stored[0] is the lot of ART1.
        for (const char* article : {"ART1", "ART2"})
            if (db::find(lot, LotKey::by_article, Text<16>(article), Text<30>(article[3] == '1' ? "L1" : "")).value() >
                0)
                stored.push_back(lot);
    });
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].expiry, stored[0].production) << "an expiry on the day of production is in order";
}

TEST_F(LotWindows, AnUnknownArticleIsRefusedAndAStoredLotKeepsItsArticleAndOpensItsQuantitiesWithCtrlUp) {
    const DBLORecord lot = add_lot("ART1", "L7");
    DialogDriver fresh = open_table("DBLO"_cc, RecordCommand::New);
    FormDriver typed(driver, fresh);
    typed.enter("LOCD", "NONE");
    // Leaving the field is what sets off the check, so the refusal comes before any attempt to
    // save.
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr(text_of(msg::code_not_found)));
    driver.answer("Correggi");
    typed.enter("LOCD", "ART2");
    driver.key("Tab");
    EXPECT_EQ(typed.text("LODM"), "Vite a testa pia") << "the first 16 characters of the description";
    // A code typed away names no article either.
    typed.enter("LOCD", "");
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr(text_of(msg::code_not_found)));
    driver.answer("Correggi");
    fresh.press("Annulla");
    if (driver.alert())
        driver.answer("Continua");

    RecordId id = 0;
    // The window opens a stored record by its id, while the lot at hand carries its number.
    driver.call([&] { id = db::find_id(LotKey::by_number, lot.head.number).value(); });
    DialogDriver window = open_table("DBLO"_cc, RecordCommand::ShowRecord, id);
    FormDriver form(driver, window);
    EXPECT_EQ(form.text("LODM"), "Vite a testa pia");
    window.press("Modifica");
    EXPECT_TRUE(form.is_protected("LOCD"));
    EXPECT_TRUE(form.is_protected("LOCA"));
    // Puts the focus on a field that is still open, so that the key reaches this form.
    form.click("LODE");
    driver.key("Ctrl+Up");
    EXPECT_FALSE(form.is_protected("LOCA"));
    EXPECT_FALSE(form.is_protected("LOGI"));
    form.enter("LOCA", "10");
    // The third quantity follows from the other two when the field is left: 10 less 4 shows as
    // 6,00.
    form.enter("LOSC", "4");
    driver.key("Tab");
    EXPECT_EQ(form.text("LOGI"), "6,00");
    shoot(window, "lot-window");
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
}

TEST_F(LotWindows, NewRecordsProposeTheNumberAfterTheCompanysCounterAsItIsNow) {
    add_lot("ART1", "L1");
    const DBLORecord later = add_lot("ART1", "L2");
    DialogDriver lots = open_table("DBLO"_cc, RecordCommand::New);
    // The expected number is derived from the last stored lot, so the test does not depend on
    // where the counter starts: after lot 2 the window must propose 3.
    EXPECT_EQ(FormDriver(driver, lots).text("LONI"), std::to_string(later.head.number.get() + 1));
    lots.press("Annulla");
    if (driver.alert())
        driver.answer("Continua");

    // The movement is stored without a window, so the proposal is right only if the window takes
    // the counter at its opening.
    const std::int32_t stored = add_movement({row_of(later, 1)});
    DialogDriver movements = open_table("DBML"_cc, RecordCommand::New);
    EXPECT_EQ(FormDriver(driver, movements).text("MLNI"), std::to_string(stored + 1));
}

TEST_F(LotWindows, ALotIsChosenByIdentifierWithoutQuantityOrByNumberKeepingIt) {
    const DBLORecord first = add_lot("ART1", "L1");
    const DBLORecord shared = add_lot("ART2", "L1");
    const DBLORecord other = add_lot("ART2", "L2");
    DialogDriver window = open_table("DBML"_cc, RecordCommand::New);
    FormDriver rows(driver, window, "FM02");

    // The quantity is typed before the lot, so that the choice of the lot has something to reset.
    rows.enter("RTQT", "5", 1);
    rows.enter("LODE", "L2", 1);
    driver.key("Tab");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    EXPECT_EQ(rows.text("RTNL", 1), std::to_string(other.head.number.get()));
    EXPECT_EQ(rows.text("LOCD", 1), "ART2");
    // The row shows the first 23 of the description's 31 characters.
    EXPECT_EQ(rows.text("MGDE", 1), "Vite a testa piana ART2");
    EXPECT_THAT(rows.text("RTQT", 1), testing::AnyOf("", "0", "0,00")) << "by identifier the quantity starts again";

    rows.enter("RTQT", "3", 2);
    // This lot shares its identifier with one of ART1, but a number names a single lot, so no
    // alert is expected here, unlike in row 3.
    rows.enter("RTNL", std::to_string(shared.head.number.get()), 2);
    driver.key("Tab");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    EXPECT_EQ(rows.text("LODE", 2), "L1");
    EXPECT_EQ(rows.text("LOCD", 2), "ART2");
    EXPECT_EQ(rows.text("RTQT", 2), "3,00") << "by number the quantity stays";

    // Two articles have lots L1: the row takes the first in the identifiers' order, and says so.
    rows.enter("LODE", "L1", 3);
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr(text_of(msg::lot_identifier_of_several_articles)));
    driver.answer("Prosegui");
    EXPECT_EQ(rows.text("RTNL", 3), std::to_string(first.head.number.get()));

    for (const auto& [field, value] : {std::pair{"LODE", "NONE"}, std::pair{"RTNL", "999"}}) {
        rows.enter(field, value, 4);
        driver.key("Tab");
        ASSERT_TRUE(driver.alert()) << field;
        EXPECT_THAT(driver.alert()->text, HasSubstr(text_of(msg::code_not_found)));
        driver.answer("Correggi");
        // Emptying either field is accepted, unlike the article's code in the lot window, and
        // leaves row 4 blank for the next wrong value.
        rows.enter(field, "", 4);
        driver.key("Tab");
        ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    }
    shoot(window, "lot-movement-window");
}

TEST_F(LotWindows, AClearedRowGoesAtTheSaveTheOthersMoveUpAndKeepTheirStockMovement) {
    const DBLORecord a = add_lot("ART1", "A");
    const DBLORecord b = add_lot("ART1", "B");
    const DBLORecord c = add_lot("ART2", "C");
    // Quantities and stock movement rows differ from row to row, so a mix-up at the save would
    // show.
    const std::int32_t number = add_movement({row_of(a, 1, 7, 1), row_of(b, 2, 7, 2), row_of(c, 3, 7, 3)});
    DialogDriver window = open_table("DBML"_cc, RecordCommand::ShowRecord, id_of_movement(number));
    FormDriver rows(driver, window, "FM02");
    EXPECT_EQ(rows.text("LODE", 2), "B");
    window.press("Modifica");
    // A lot number of 0 clears the row but leaves it in its place until the save, which is why lot
    // C is still edited as row 3 below.
    rows.enter("RTNL", "0", 1);
    driver.key("Tab");
    EXPECT_EQ(rows.text("LODE", 1), "");
    rows.enter("RTQT", "5", 3);
    driver.key("Tab");
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;

    const std::vector<DBRTRow> stored = stored_rows(number);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].lot, b.head.number);
    // The rows' own numbers close the gap, from 2 and 3 to 1 and 2, whereas movement_row keeps 2
    // and 3.
    EXPECT_EQ(stored[0].head.number.get(), 1);
    EXPECT_EQ(stored[1].lot, c.head.number);
    EXPECT_EQ(stored[1].head.number.get(), 2);
    EXPECT_EQ(DNToInteger(stored[1].quantity), 5);
    // The stock movement finds its lots where they were.
    EXPECT_EQ(stored[0].movement.get(), 7);
    EXPECT_EQ(stored[0].movement_row.get(), 2);
    EXPECT_EQ(stored[1].movement.get(), 7);
    EXPECT_EQ(stored[1].movement_row.get(), 3);
}

} // namespace
