// The lots, as the database keeps them in step with the lot movements and with the lots that a stock movement's write
// carries, whoever sends the request.
#include "database/posting/warehouse/movements.h"
#include "database/qrm.h"
#include "database/request_block.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/lot_messages.h"
#include "resources/warehouse/lot_rules.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <cstring>

namespace {

// The codes are those that movement() and the tests below name: CA and VE as causals, F00001 as
// the party of a load and C00001 as that of an unload. No lots are laid down here, so each test
// starts from none and makes its own.
std::string books() {
    return R"(TBCM code=CA description=Acquisto goods=1 type=2
TBCM code=VE description=Vendita goods=1 type=6
DBMG code=VITE description="Vite 4x20" type=1
DBMG code=DADO description="Dado M4" type=1
DBCF code=F00001 name="Fornitore Beta"
DBCF code=C00001 name="Cliente Alfa"
)";
}

// The result is dereferenced without a test, so the day must lie between 1 and 31.
DayNumber march(int day) { return *day_from_calendar({2025, 3, day}); }

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

// A row carries no number of its own. The lots of a movement and the lot rows tied to it refer to
// it by its place in the request, counted from 1.
DBRMRow row(std::string_view article, int count) {
    DBRMRow row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = pieces(count);
    return row;
}

// Each entry has the same expiry, 31 March, which lets a test see that a lot made by a load took
// its date from the entry.
db::MovementLot lot(std::string_view identifier, int count) {
    return {.identifier = Text<30>(identifier), .quantity = pieces(count), .expiry = march(31)};
}

/// A load (CA) or an unload (VE) of these rows, carrying these lots by row number.
db::Request<DBMVRecord> movement(std::string_view causal, std::vector<DBRMRow> rows,
                                 std::map<int, std::vector<db::MovementLot>> lots) {
    db::Request<DBMVRecord> request;
    request.record.causal = Text<4>(causal);
    // Any causal other than CA gives an unload, and the party below follows the same test, so a
    // new causal for loads has to be added in both places.
    request.record.type = causal == "CA" ? MovementType::Load : MovementType::Unload;
    // The movement is dated 10 March and its delivery note 9 March. The days differ so that a lot
    // movement whose head mixed up the two dates would fail the test.
    request.record.date = march(10);
    request.record.party = Text<6>(causal == "CA" ? "F00001" : "C00001");
    request.record.delivery_note = "DDT 7";
    request.record.delivery_note_date = march(9);
    request.rows = std::move(rows);
    // The lots travel in the options of the request and not in its rows. An empty map is still a
    // set of lots that the write carries, and it means that none are left, while options left at
    // {} carry no lots at all.
    request.options = db::movement_lots({std::move(lots)});
    return request;
}

/// The lot, or a cleared record with number 0 when there is none.
DBLORecord lot_of(std::string_view article, std::string_view identifier) {
    DBLORecord found{};
    (void)must(db::find(found, LotKey::by_article, Text<16>(article), Text<30>(identifier)));
    return found;
}

// Plain numbers and one string, so that a single EXPECT_EQ compares a lot's three quantities and
// its mark together. A failure prints them as a sum, for instance 6 - 2 = 4 'S '.
struct Quantities {
    int loaded;
    int unloaded;
    int stock;
    // Two characters in the expectations: S and a blank while the stock is not zero, even at -1,
    // and two blanks when it is zero.
    std::string mark;
    friend bool operator==(const Quantities&, const Quantities&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Quantities& q) {
        return out << q.loaded << " - " << q.unloaded << " = " << q.stock << " '" << q.mark << "'";
    }
};

// The quantities are turned into integers, which fits the whole pieces that the tests post. A test
// with fractions would need another comparison.
Quantities quantities(const DBLORecord& lot) {
    return {static_cast<int>(DNToInteger(lot.loaded)), static_cast<int>(DNToInteger(lot.unloaded)),
            static_cast<int>(DNToInteger(lot.stock)), std::string(lot.stock_mark.view())};
}

// Reads the lot again at each call, so an expectation sees what is stored and not what a request
// holds in memory. A lot that does not exist gives zeros and no failure, so zeros alone do not
// prove that the lot is there.
Quantities quantities(std::string_view article, std::string_view identifier) {
    return quantities(lot_of(article, identifier));
}

/// The lot rows tied to a stock movement, in the order of its rows.
std::vector<DBRTRow> tied_rows(RecordId movement) {
    std::vector<DBRTRow> rows;
    db::Scan<DBRTRow> scan(LotMovementRowKey::by_movement, Int32(static_cast<std::int32_t>(movement)));
    for (const DBRTRow& row : scan)
        rows.push_back(row);
    // A scan that stops on an error leaves the loop just as one that has run out of rows, so its
    // status is asked afterwards. Otherwise a failed read would pass for a movement without lot
    // rows.
    must(scan.status());
    return rows;
}

void set_lot_settings(LotMovementFlags managed, LotCheckFlags checks) {
    SystemStatus status;
    // The status is read first and written back whole, because the same record holds the counters,
    // such as last_lot and last_lot_movement, that number new records.
    must(QRMUpdate_Local_Systatus(status));
    status.lot_managed_in = managed;
    status.lot_unload_checks = checks;
    must(QRMWrite_Systatus(status));
}

class LotRules : public testing::Test {
protected:
    // Both directions are managed and both checks are on, the strictest setting used here. A test
    // that needs less calls set_lot_settings() again in its body.
    void SetUp() override {
        set_lot_settings(LotMovementFlags::Load | LotMovementFlags::Unload,
                         LotCheckFlags::Exists | LotCheckFlags::Stock);
    }

    // As a member it is built before SetUp() runs, so the settings have a database to go to.
    // GoogleTest makes a new fixture for each test, hence nothing passes from one test to the
    // next.
    TestDatabase database{books()};
};

// The steps stand in a function of their own so that two tests can run them on different engines.
// The caller must have the books loaded and both lot checks set. Each step builds on the
// quantities that the one before it left, so their order matters. It returns nothing because
// ASSERT_EQ can be used only in a function that returns void.
void expect_a_load_to_make_its_lots_and_an_unload_to_empty_them_until_it_is_deleted() {
    auto load = movement("CA", {row("VITE", 10)}, {{1, {lot("L1", 6), lot("L2", 4)}}});
    ASSERT_OK(load.insert());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{6, 0, 6, "S "}));
    EXPECT_EQ(quantities("VITE", "L2"), (Quantities{4, 0, 4, "S "}));
    EXPECT_EQ(lot_of("VITE", "L1").expiry, march(31)) << "a new lot takes the dates of its entry";
    const std::vector<DBRTRow> links = tied_rows(load.id());
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].movement_row.get(), 1);
    EXPECT_EQ(links[0].lot.get(), lot_of("VITE", "L1").head.number.get());
    EXPECT_EQ(links[1].head.master, links[0].head.master) << "one lot movement for the stock movement";
    DBMLRecord head;
    // Nobody typed this head: it is filled from the stock movement. A load gives the direction In,
    // and the date, the delivery note and the party are those that movement() put in the request.
    ASSERT_OK(db::read(head, links[0].head.master.get()));
    EXPECT_EQ(head.direction.get(), LotDirection::In);
    EXPECT_EQ(head.date, march(10));
    EXPECT_EQ(head.delivery_note, "DDT 7");
    EXPECT_EQ(head.delivery_note_date, march(9));
    EXPECT_EQ(head.party, "F00001");

    auto unload = movement("VE", {row("VITE", 6)}, {{1, {lot("L1", 6)}}});
    ASSERT_OK(unload.insert());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{6, 6, 0, "  "}));
    // Saved again as it was read, it takes back its own 6 before it unloads them again.
    ASSERT_OK(unload.update());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{6, 6, 0, "  "}));
    // Kept to show further on that a change rewrites this same lot movement, and that the deletion
    // of the stock movement removes it.
    const RecordId lot_movement = tied_rows(unload.id()).at(0).head.master.get();

    // A copy keeps the id, so its update aims at the stored unload, while the original still
    // describes what is stored and serves for the next change. The unload's own 6 pieces come back
    // first, which leaves 6 in stock, and 7 are one too many.
    auto more = unload;
    more.rows = {row("VITE", 7)};
    more.options = db::movement_lots({{{1, {lot("L1", 7)}}}});
    EXPECT_EQ(more.check_update(), msg::lot_stock_short);
    EXPECT_EQ(more.update(), msg::lot_stock_short);
    // The 6 pieces given back at the start of the update have to be unloaded again when it is
    // refused. A write undone by halves would show 6 - 0 = 6 here.
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{6, 6, 0, "  "}));

    // The lot movement keeps its number through a change.
    auto fewer = unload;
    fewer.rows = {row("VITE", 2)};
    fewer.options = db::movement_lots({{{1, {lot("L1", 2)}}}});
    // The 6 pieces unloaded before return and 2 go out, so 6 - 2 = 4 are left and the mark comes
    // back.
    ASSERT_OK(fewer.update());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{6, 2, 4, "S "}));
    EXPECT_EQ(tied_rows(unload.id()).at(0).head.master.get(), lot_movement);

    ASSERT_OK(db::remove<DBMVRecord>(unload.id()));
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{6, 0, 6, "S "}));
    EXPECT_TRUE(tied_rows(unload.id()).empty());
    // The rows and the head are checked apart, because a lot movement whose rows were gone could
    // still leave its head behind.
    DBMLRecord gone;
    EXPECT_EQ(db::read(gone, lot_movement), ER_NO_KEY);
}

TEST_F(LotRules, ALoadMakesItsLotsAndAnUnloadEmptiesThemUntilItIsDeleted) {
    expect_a_load_to_make_its_lots_and_an_unload_to_empty_them_until_it_is_deleted();
}

// Stands outside the LotRules fixture, which builds its database with the default engine, so the
// settings made in SetUp() are repeated here.
TEST(LotRulesOnAServer, ALoadMakesItsLotsAndAnUnloadEmptiesThemUntilItIsDeleted) {
    TestDatabase database(books(), EngineKind::Postgres);
    set_lot_settings(LotMovementFlags::Load | LotMovementFlags::Unload, LotCheckFlags::Exists | LotCheckFlags::Stock);
    expect_a_load_to_make_its_lots_and_an_unload_to_empty_them_until_it_is_deleted();
}

// The update sends two rows where three are stored, and the lots arrive under the new numbers.
// Lots matched against the stored rows would go wrong: B, now under row 1, would meet VITE, which
// was row 1 before.
TEST_F(LotRules, EachLotStaysWithItsOwnRowWhenAnEarlierRowIsBlanked) {
    auto load = movement("CA", {row("VITE", 1), row("DADO", 2), row("VITE", 3)},
                         {{1, {lot("A", 1)}}, {2, {lot("B", 2)}}, {3, {lot("C", 3)}}});
    ASSERT_OK(load.insert());
    // The window drops the blanked first row and numbers the others again.
    load.rows = {row("DADO", 2), row("VITE", 3)};
    load.options = db::movement_lots({{{1, {lot("B", 2)}}, {2, {lot("C", 3)}}}});
    ASSERT_OK(load.update());

    const std::vector<DBRTRow> links = tied_rows(load.id());
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].movement_row.get(), 1);
    // The lot is looked up by article and identifier together, so this also proves that row 1 is
    // now tied to a lot of DADO.
    EXPECT_EQ(links[0].lot.get(), lot_of("DADO", "B").head.number.get());
    EXPECT_EQ(links[1].movement_row.get(), 2);
    EXPECT_EQ(links[1].lot.get(), lot_of("VITE", "C").head.number.get());
    EXPECT_EQ(quantities("VITE", "A"), (Quantities{0, 0, 0, "  "}));
    EXPECT_EQ(quantities("DADO", "B"), (Quantities{2, 0, 2, "S "}));

    // A write without lots leaves them alone; one with none left takes the lot movement away.
    load.options = {};
    ASSERT_OK(load.update());
    EXPECT_EQ(tied_rows(load.id()).size(), 2u);
    load.options = db::movement_lots({});
    ASSERT_OK(load.update());
    EXPECT_TRUE(tied_rows(load.id()).empty());
    // This was the one lot movement in the database, so a count of zero shows that its head went
    // together with its rows.
    EXPECT_EQ(db::count("DBML"_cc), 0);
    EXPECT_EQ(quantities("VITE", "C"), (Quantities{0, 0, 0, "  "}));
}

TEST_F(LotRules, ARefusedRequestChangesNothing) {
    ASSERT_OK(movement("CA", {row("VITE", 5)}, {{1, {lot("L1", 5)}}}).insert());
    // Taken after the load, whose numbers are already drawn. Whatever differs at the end comes
    // from the refused requests.
    SystemStatus before;
    must(QRMUpdate_Local_Systatus(before));

    // Each case is measured against the 5 pieces of L1 loaded above. In the third, either row
    // alone would fit, but 3 + 3 = 6 exceeds 5, so the rows of one movement have to be summed by
    // lot. In the fourth L1 exists, but for VITE and not for DADO. The lots for row 2 in the sixth
    // belong to a movement that has one row.
    const struct {
        std::string_view case_name;
        db::Request<DBMVRecord> request;
        ErrorCode expected;
    } cases[] = {
        {"an unload of a lot that must exist", movement("VE", {row("VITE", 1)}, {{1, {lot("L9", 1)}}}),
         msg::code_not_found},
        {"an unload beyond the stock", movement("VE", {row("VITE", 6)}, {{1, {lot("L1", 6)}}}), msg::lot_stock_short},
        {"the same lot twice beyond its stock",
         movement("VE", {row("VITE", 3), row("VITE", 3)}, {{1, {lot("L1", 3)}}, {2, {lot("L1", 3)}}}),
         msg::lot_stock_short},
        {"a lot of another article", movement("VE", {row("DADO", 1)}, {{1, {lot("L1", 1)}}}), msg::code_not_found},
        {"a lot without identifier", movement("CA", {row("VITE", 1)}, {{1, {lot("", 1)}}}),
         msg::lot_identifier_missing},
        {"a row that the movement lacks", movement("CA", {row("VITE", 1)}, {{2, {lot("L2", 1)}}}),
         msg::lots_of_missing_row},
        {"a row without article", movement("CA", {row("", 1)}, {{1, {lot("L2", 1)}}}), msg::lots_of_missing_row},
    };
    for (const auto& [name, request, expected] : cases) {
        EXPECT_EQ(request.check_insert(), expected) << name;
        // The entries are const: check_insert() runs on the entry itself, and insert() gets a copy
        // that it may change. Both must give the same answer, so that a check made beforehand
        // foretells the write.
        auto sent = request;
        EXPECT_EQ(sent.insert(), expected) << name;
    }
    // Without the check of the existence a missing lot is made, and without stock it cannot be unloaded.
    set_lot_settings(LotMovementFlags::Load | LotMovementFlags::Unload, LotCheckFlags::Stock);
    // The missing lot no longer stops the request. It would start at 0, and 0 - 1 is below zero,
    // so the stock check refuses it. The lot made on the way must vanish with the refusal, which
    // the count of DBLO below confirms.
    EXPECT_EQ(movement("VE", {row("VITE", 1)}, {{1, {lot("L9", 1)}}}).insert(), msg::lot_stock_short);

    // The counters are compared besides the number of records, since a refusal that came after a
    // number was drawn would leave a gap that the counts do not show.
    SystemStatus after;
    must(QRMUpdate_Local_Systatus(after));
    EXPECT_EQ(after.last_stock_movement.get(), before.last_stock_movement.get()) << "no number was used";
    EXPECT_EQ(after.last_lot.get(), before.last_lot.get());
    EXPECT_EQ(after.last_lot_movement.get(), before.last_lot_movement.get());
    EXPECT_EQ(db::count("DBMV"_cc), 1);
    EXPECT_EQ(db::count("DBLO"_cc), 1);
    EXPECT_EQ(db::count("DBML"_cc), 1);
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{5, 0, 5, "S "}));

    // Unloads that the company does not check may take a lot below zero.
    set_lot_settings(LotMovementFlags::Load, LotCheckFlags::Exists | LotCheckFlags::Stock);
    ASSERT_OK(movement("VE", {row("VITE", 6)}, {{1, {lot("L1", 6)}}}).insert());
    // Both checks are still set, but they do not apply to a direction that is not managed. The
    // lots are posted all the same: 5 - 6 = -1.
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{5, 6, -1, "S "}));
}

TEST_F(LotRules, TheLotsAndTheirMovementsRefuseWhatWouldBreakThem) {
    auto load = movement("CA", {row("VITE", 5)}, {{1, {lot("L1", 5)}}});
    ASSERT_OK(load.insert());
    const RecordId lot_id = must(db::find_id(LotKey::by_article, Text<16>("VITE"), Text<30>("L1")));

    db::Request<DBLORecord> twin;
    twin.record.article = "VITE";
    twin.record.identifier = "L1";
    EXPECT_EQ(twin.insert(), ER_KEY_TAKEN) << "an article has each identifier once";
    // The request that was refused is sent again with another article, which shows that the key is
    // the pair of article and identifier.
    twin.record.article = "DADO";
    EXPECT_OK(twin.insert()) << "another article may have it";

    db::Request<DBMLRecord> nameless;
    nameless.record.direction = LotDirection::In;
    // The new row holds no lot number, and that is refused with the same message as a number that
    // no lot has. Two lots exist at this point, so 999 is free.
    nameless.rows.resize(1);
    nameless.rows[0].quantity = pieces(1);
    EXPECT_EQ(nameless.insert(), msg::code_not_found) << "a row that names no lot";
    nameless.rows[0].lot = 999;
    EXPECT_EQ(nameless.check_insert(), msg::code_not_found) << "a row that names a lot nobody has";

    // The lot row of the load still points at this lot. Further down the same deletion goes
    // through, once the stock movement has taken that row away.
    EXPECT_EQ(db::remove<DBLORecord>(lot_id), msg::lot_has_movements);
    const auto party = [](std::string_view code) { return must(db::find_id(PartyKey::by_code, Text<6>(code))); };
    EXPECT_TRUE(QRMAskDelete("DBCF"_cc, party("F00001")).failed()) << "both movements name it";
    // Once the stock movement is gone, its lot movement's party and lot go with it.
    ASSERT_OK(db::remove<DBMVRecord>(load.id()));
    EXPECT_OK(QRMAskDelete("DBCF"_cc, party("F00001")));
    EXPECT_OK(db::remove<DBLORecord>(lot_id));

    // This lot movement has no rows and belongs to no stock movement, so it alone holds the
    // customer back.
    db::Request<DBMLRecord> named;
    named.record.party = "C00001";
    ASSERT_OK(named.insert());
    EXPECT_EQ(QRMAskDelete("DBCF"_cc, party("C00001")), msg::party_in_lot_movement);
}

TEST_F(LotRules, ALotMovementTypedByHandMovesItsLots) {
    db::Request<DBLORecord> made;
    made.record.article = "VITE";
    made.record.identifier = "L1";
    // Only the loaded quantity is given. The stock of 3 and its mark, expected below, are worked
    // out when the lot is stored.
    made.record.loaded = pieces(3);
    ASSERT_OK(made.insert());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{3, 0, 3, "S "})) << "a new lot keeps what was typed for it";

    db::Request<DBMLRecord> typed;
    typed.record.direction = LotDirection::In;
    typed.rows.resize(2);
    // Both rows name the same lot, and each must count: 3 typed with the lot and 2 + 2 from the
    // rows make 7. The number is available because insert() has put it in the record.
    for (DBRTRow& row : typed.rows) {
        row.lot = made.record.head.number;
        row.quantity = pieces(2);
    }
    ASSERT_OK(typed.insert());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{7, 0, 7, "S "}));

    // The direction and the number of rows change in one update. What was posted is taken back in
    // the old direction, 7 - 4 = 3 loaded, and the one row left then unloads 2, so the stock is 1.
    typed.record.direction = LotDirection::Out;
    typed.rows.resize(1);
    ASSERT_OK(typed.update());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{3, 2, 1, "S "}));

    ASSERT_OK(QRMKillArchFromRecID("DBML"_cc, typed.id()));
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{3, 0, 3, "S "}));
}

/// A deletion, raw or not, takes away the movement's lot rows, but not those of other movements in a lot movement that
/// it shares; a take-over, which loads the movements again, takes nothing away.
TEST_F(LotRules, ADeletedMovementTakesItsLotRowsAlongUnlessATakeOverDeletesIt) {
    auto load = movement("CA", {row("VITE", 5)}, {{1, {lot("L1", 5)}}});
    ASSERT_OK(load.insert());
    auto other = movement("CA", {row("VITE", 4)}, {});
    ASSERT_OK(other.insert());
    const std::int32_t lot_number = lot_of("VITE", "L1").head.number.get();
    // A lot movement typed by hand in which one row is tied to a stock movement and the other to
    // none. With the 5 pieces of the first load the lot holds 5 + 1 + 2 = 8.
    db::Request<DBMLRecord> shared;
    shared.record.direction = LotDirection::In;
    shared.rows.resize(2);
    shared.rows[0].lot = shared.rows[1].lot = lot_number;
    shared.rows[0].quantity = pieces(1);
    shared.rows[0].movement = static_cast<std::int32_t>(other.id());
    shared.rows[0].movement_row = 1;
    shared.rows[1].quantity = pieces(2);
    ASSERT_OK(shared.insert());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{8, 0, 8, "S "}));

    ASSERT_OK(db::remove<DBMVRecord>(other.id()));
    std::vector<DBRTRow> rest;
    // Read through the lot movement and not through the stock movement, as the row that must
    // survive is tied to none. The deletion took away 1 piece, and 8 - 1 = 7.
    ASSERT_OK(db::read_rows(rest, shared.id()));
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].quantity, pieces(2));
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{7, 0, 7, "S "}));

    auto killed = movement("VE", {row("VITE", 3)}, {{1, {lot("L1", 3)}}});
    ASSERT_OK(killed.insert());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{7, 3, 4, "S "}));
    // The raw deletion by archive and id must give back the 3 pieces as db::remove would: the
    // unloaded quantity returns to 0 and the stock to 7.
    ASSERT_OK(QRMKillArchFromRecID("DBMV"_cc, killed.id()));
    EXPECT_TRUE(tied_rows(killed.id()).empty());
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{7, 0, 7, "S "}));

    // Flag 8 stands for the take-over. While it is set the deletion leaves the tied lot row and
    // the quantities as they are, since loading the movement again would otherwise find its lots
    // gone. It is cleared at once so that later calls behave as usual.
    ASSERT_OK(QRMSetCommonFlag(8));
    ASSERT_OK(db::remove<DBMVRecord>(load.id()));
    ASSERT_OK(QRMClearCommonFlag(8));
    EXPECT_EQ(tied_rows(load.id()).size(), 1u);
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{7, 0, 7, "S "}));
}

QRMRequestRef lot_request(RequestCode code, RecordId id, ByteView record = {}) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBLORecord::archive_code, code, id);
    // The header has to announce exactly the bytes appended below. A read sends no record, so its
    // length and count are both 0, while an update sends one record.
    header.master_length = static_cast<int>(record.size());
    header.master_count = record.empty() ? 0 : 1;
    QRMRequestRef made = QRMInitNewReq(header);
    must(QRMAppendData2Req(*made, record));
    return made;
}

/// The window holds the lot while a movement unloads some of it: the quantity loaded that its user types over is
/// stored, the unload that he left as he read it stays, and the stock follows both.
TEST_F(LotRules, AQuantityTypedOverInTheLotsWindowKeepsWhatAMovementPostedMeanwhile) {
    ASSERT_OK(movement("CA", {row("VITE", 5)}, {{1, {lot("L1", 5)}}}).insert());
    const RecordId id = must(db::find_id(LotKey::by_article, Text<16>("VITE"), Text<30>("L1")));
    // Held until the end of the test, as a window holds the lot it shows. The unloads from the
    // other workstation have to succeed in spite of it.
    const db::RecordLock lock(DBLORecord::archive_code, id);
    ASSERT_OK(lock.status());
    const QRMRequestRef read = lot_request(RequestCode::Read, id);
    ASSERT_OK(QRMProcessReq(*read));
    DBLORecord shown;
    // The size is compared before the bytes are copied, so that an answer of another length ends
    // the test and memcpy never reads past it.
    ASSERT_EQ(QRMGetMasterPtr(*read).size(), sizeof shown);
    std::memcpy(&shown, QRMGetMasterPtr(*read).data(), sizeof shown);

    OtherWorkstation selling(database);
    ASSERT_OK(selling.run([] { return movement("VE", {row("VITE", 2)}, {{1, {lot("L1", 2)}}}).insert(); }));
    shown.loaded = pieces(9);
    // The stock and its mark are sent wrong on purpose. They must be worked out again from the
    // quantities: 9 loaded less the 2 unloaded meanwhile is 7, not 100.
    shown.stock = pieces(100);
    shown.stock_mark = "  ";
    shown.production = march(1);
    ASSERT_OK(QRMProcessReq(*lot_request(RequestCode::Update, id, bytes_of(shown))));
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{9, 2, 7, "S "}));
    EXPECT_EQ(lot_of("VITE", "L1").production, march(1));

    // Left as read, the quantities keep what was posted since.
    ASSERT_OK(selling.run([] { return movement("VE", {row("VITE", 7)}, {{1, {lot("L1", 7)}}}).insert(); }));
    // The record sent still says that nothing was unloaded, as when it was read, while 2 + 7 = 9
    // are stored by now. Storing the record as it stands would wipe out both sales.
    ASSERT_OK(QRMProcessReq(*lot_request(RequestCode::Update, id, bytes_of(shown))));
    EXPECT_EQ(quantities("VITE", "L1"), (Quantities{9, 9, 0, "  "}));
}

} // namespace
