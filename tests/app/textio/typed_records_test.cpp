// What the typed layout does beyond reading lines: the short instalments of VAT and EU entries, the cost centres of an
// entry's rows, the lot lines after a stock movement, and who may move an archive through a text file.
#include "app/program.h"
#include "app/shell/record_io.h"
#include "app/textio/transfer_rights.h"
#include "app/textio/typed_records.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/system_error.h"
#include "records/ledger/dbpn.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbcr.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/archives/rules.h"
#include "resources/textio/textio.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/test_company.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using testing::ElementsAre;

// Instalments

/// As a file brings an instalment of a VAT or EU entry: its due date and the amount in euro.
struct ShortInstalment {
    DayNumber due;
    Amount amount;
};
// The test copies twelve of these in one block over the record's imported_instalments. Padding
// inside the struct would put every instalment after the first at the wrong offset, so the size is
// pinned here.
static_assert(sizeof(ShortInstalment) == 10);

// Sets up a window as if an entry of this kind had been read into it. The buffer gets eight zero
// bytes more than the entry, so the length is no obstacle to the code under test. The kind has to
// agree with Entry, because nothing here checks that the two belong together.
template <class Entry>
ArchiveDesc journal_with(int kind, const Entry& entry) {
    ArchiveDesc archive;
    archive.code = "DBPN"_cc;
    archive.window.record_kind = kind;
    archive.window.record.assign(sizeof(Entry) + 8, 0);
    std::memcpy(archive.window.record.data(), &entry, sizeof entry);
    return archive;
}

// Copies the bytes out instead of casting the buffer, which has neither the type nor a promised
// alignment of Entry. The buffer must hold at least sizeof(Entry) bytes, as one made by
// journal_with does.
template <class Entry>
Entry entry_in(const ArchiveDesc& archive) {
    Entry entry;
    std::memcpy(&entry, archive.window.record.data(), sizeof entry);
    return entry;
}

// Runs one entry through both directions: short instalments widened into the stored table, then
// the table narrowed into short ones again. It passes if the final bytes equal those the file
// brought.
template <class Entry>
void expect_instalments_widened_and_narrowed(int kind) {
    TestCompany company;
    Entry entry{};
    // Two of the twelve instalments are given. The other ten are zero from the initialiser and
    // stand for unused places, which must come through both directions still empty.
    const ShortInstalment brought[12] = {{DTDayFromYMD(2026, 4, 30), 100_dec}, {DTDayFromYMD(2026, 5, 31), 22_dec}};
    std::memcpy(&entry.imported_instalments, brought, sizeof brought);
    ArchiveDesc archive = journal_with(kind, entry);

    widen_imported_instalments(archive);
    const Entry widened = entry_in<Entry>(archive);
    EXPECT_EQ(widened.instalments[0].due, DTDayFromYMD(2026, 4, 30));
    EXPECT_EQ(widened.instalments[0].amount.second, 100_dec);
    EXPECT_EQ(widened.instalments[0].amount.first, 193627_dec) << "lire of 100 euro";
    // At 1936.27 lire to the euro, 22 euro make 42597.94 lire, and the expected 42598 shows that
    // the conversion rounds to whole lire.
    EXPECT_EQ(widened.instalments[1].amount.first, 42598_dec);
    // The third place had no amount in euro, so no lire may appear there either.
    EXPECT_TRUE(widened.instalments[2].amount.first.is_zero());

    // The export fills the short entries from the stored table alone.
    Entry stored = widened;
    // The short entries are emptied first. Without this the comparison below would pass even if
    // the export wrote nothing, since the widened record still carries the ones the file brought.
    stored.imported_instalments = {};
    ArchiveDesc read = journal_with(kind, stored);
    narrow_instalments_for_export(read);
    const auto narrowed = entry_in<Entry>(read).imported_instalments;
    // Compares all twelve places byte for byte, so the unused ones have to be zero again as well.
    EXPECT_EQ(std::memcmp(&narrowed, &entry.imported_instalments, sizeof narrowed), 0);
}

TEST(TypedInstalments, AVatEntryWidensTheShortOnesAndTheExportNarrowsThemBack) {
    expect_instalments_widened_and_narrowed<VatEntry>(2);
}

TEST(TypedInstalments, AnEuEntryToo) { expect_instalments_widened_and_narrowed<EuEntry>(3); }

TEST(TypedInstalments, OtherKindsAndArchivesAreLeftAlone) {
    TestCompany company;
    VatEntry entry{};
    // A pattern that is not zero makes a change visible either way: widening would carry the
    // sevens into the table, and narrowing would write over them.
    std::memset(static_cast<void*>(&entry.imported_instalments), 7, sizeof entry.imported_instalments);
    // Kinds 1 and 4 share the archive code of the VAT and EU entries but are neither of them. The
    // third pair has the kind of a VAT entry in another archive, so the kind alone must not be
    // enough.
    for (const auto& [code, kind] : {std::pair{"DBPN"_cc, 1}, {"DBPN"_cc, 4}, {"DBMV"_cc, 2}}) {
        ArchiveDesc archive = journal_with(kind, entry);
        archive.code = code;
        const ByteVector before = archive.window.record;
        widen_imported_instalments(archive);
        narrow_instalments_for_export(archive);
        EXPECT_EQ(archive.window.record, before) << code_to_text(code) << " " << kind;
    }
    // A buffer too short for the kind's layout is not written past.
    ArchiveDesc short_one;
    // Code and kind are those of a VAT entry, which would normally be widened, so the length of
    // the buffer is the one thing that can hold the call back.
    short_one.code = "DBPN"_cc;
    short_one.window.record_kind = 2;
    short_one.window.record.assign(392, 0);
    widen_imported_instalments(short_one);
    // Comparing whole vectors also proves that the buffer was not enlarged to make room for the
    // table.
    EXPECT_EQ(short_one.window.record, ByteVector(392, 0));
}

// Cost centres

template <class Row>
void add_row(ArchiveDesc& archive, std::initializer_list<const char*> centres) {
    // Value initialisation leaves the allocations that are not named with a blank cost centre. The
    // caller may name no more centres than a row has allocations, as the loop does not check it.
    Row row{};
    std::size_t n = 0;
    for (const char* centre : centres)
        row.allocations[n++].cost_centre = Text<16>(centre);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&row);
    // Rows lie one after another as raw bytes, the way the window keeps them. The count in
    // rows_in_use is a separate figure and has to be raised with each row added.
    archive.window.rows.insert(archive.window.rows.end(), bytes, bytes + sizeof row);
    ++archive.window.rows_in_use;
}

// The outer list holds the rows and the inner ones the cost centres of a row. An empty outer list
// gives an entry with no rows and an empty buffer.
template <class Row>
ArchiveDesc entry_with_rows(int kind, std::initializer_list<std::initializer_list<const char*>> rows) {
    ArchiveDesc archive;
    archive.code = "DBPN"_cc;
    archive.window.record_kind = kind;
    for (const auto& centres : rows)
        add_row<Row>(archive, centres);
    return archive;
}

TEST(EntryCostCentres, EveryCodeOfEveryRowIsInTheTable) {
    TestCompany company;
    // PROD and VEND are the two codes stored, so NONE in the cases below is the code that the
    // table lacks.
    for (const char* code : {"PROD", "VEND"}) {
        TBCRRecord centre{};
        centre.code = Text<16>(code);
        ASSERT_OK(db::append(centre));
    }
    struct Case {
        const char* what;
        ArchiveDesc entry;
        ErrorCode expected;
    };
    // The row layout differs by kind, so an unknown centre is tried with all four row types. It
    // also stands in the second row or the second allocation, where a check that stopped at the
    // first one would miss it. In the blank case NONE comes after the empty code and is therefore
    // never looked up.
    const Case cases[] = {
        {"general, known", entry_with_rows<GeneralEntryRow>(1, {{"PROD", "VEND"}, {"VEND"}}), ok},
        {"general, unknown in the second row", entry_with_rows<GeneralEntryRow>(1, {{"PROD"}, {"VEND", "NONE"}}),
         msg::discount_code_missing},
        {"VAT, unknown", entry_with_rows<VatEntryRow>(2, {{"NONE"}}), msg::discount_code_missing},
        {"EU, unknown", entry_with_rows<EuEntryRow>(3, {{"PROD"}, {"NONE"}}), msg::discount_code_missing},
        {"takings, unknown", entry_with_rows<TakingsEntryRow>(4, {{"VEND", "NONE"}}), msg::discount_code_missing},
        {"takings, known", entry_with_rows<TakingsEntryRow>(4, {{"VEND", "PROD"}}), ok},
        {"a blank code ends the row's centres", entry_with_rows<VatEntryRow>(2, {{"PROD", "", "NONE"}}), ok},
        {"no rows", entry_with_rows<GeneralEntryRow>(1, {}), ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_entry_cost_centres(c.entry), c.expected) << c.what;

    // Only the rows in use count.
    ArchiveDesc spare = entry_with_rows<GeneralEntryRow>(1, {{"PROD"}, {"NONE"}});
    // The second row, with the unknown NONE, stays in the buffer but is no longer counted, so the
    // answer turns from an error to ok.
    spare.window.rows_in_use = 1;
    EXPECT_EQ(check_entry_cost_centres(spare), ok);
    // More rows in use than the buffer holds are not read past it.
    spare.window.rows_in_use = 50;
    // The count claims fifty rows while the buffer holds two. The error comes from NONE in the
    // second row, which shows that the rows present are still checked.
    EXPECT_EQ(check_entry_cost_centres(spare), msg::discount_code_missing);
}

// Rights

void check_transfer_rights(TBPURecord& user) {
    // Codes and masks are parallel arrays: the mask at an index belongs to the code at the same
    // index. The user is changed through the reference, because may_transfer_archive takes no user
    // as an argument and finds the one of the session itself.
    user.right_codes[0] = "DBCF"_cc;
    user.right_masks[0] = UserRights::View;
    user.right_codes[1] = "DBMG"_cc;
    user.right_masks[1] = UserRights::Add | UserRights::View | UserRights::Modify;
    user.right_codes[2] = "TBZO"_cc;
    user.right_masks[2] = UserRights::Add | UserRights::View;
    user.right_codes[3] = "DBSK"_cc;
    user.right_masks[3] = UserRights{};
    user.right_codes[4] = "TBPU"_cc;
    user.right_masks[4] = UserRights::Add | UserRights::View | UserRights::Modify | UserRights::Delete;
    user.right_codes[5] = "DBPA"_cc;
    user.right_masks[5] = UserRights::Delete;

    // The three flags are the answers expected for an import, an export and an import that
    // deletes, all asked about the same user and archive.
    struct Case {
        const char* name;
        FourCharCode archive;
        bool import;
        bool export_;
        bool deletion; ///< an import that deletes the records of its file
    };
    // View alone allows the export. The import needs Modify besides Add and View: DBMG has all
    // three and passes, TBZO lacks Modify and fails. A deleting import goes by Delete, which DBPA
    // has and DBMG has not. TBAI is not among the codes set above, and an archive without an entry
    // is open to everything. Mario holds all four rights on TBPU and is still refused, while the
    // administrator passes in either spelling of the name.
    for (const Case& c :
         {Case{"Mario", "DBCF"_cc, false, true, false}, Case{"Mario", "DBMG"_cc, true, true, false},
          Case{"Mario", "TBZO"_cc, false, true, false}, Case{"Mario", "DBSK"_cc, false, false, false},
          Case{"Mario", "DBPA"_cc, false, false, true}, Case{"Mario", "TBAI"_cc, true, true, true},
          Case{"Mario", "TBPU"_cc, false, false, false}, Case{"*Amministratore", "TBPU"_cc, true, true, true},
          Case{"*AMMINISTRATORE", "TBPU"_cc, true, true, true}}) {
        user.name = Text<40>(c.name);
        EXPECT_EQ(may_transfer_archive(c.archive, ExchangeMode::Import), c.import)
            << c.name << " " << code_to_text(c.archive);
        EXPECT_EQ(may_transfer_archive(c.archive, ExchangeMode::Export), c.export_)
            << c.name << " " << code_to_text(c.archive);
        // The last argument asks about an import that deletes. Its answer is independent of the
        // ordinary import: DBPA allows the deletion but not the import, DBMG the reverse.
        EXPECT_EQ(may_transfer_archive(c.archive, ExchangeMode::Import, true), c.deletion)
            << c.name << " " << code_to_text(c.archive);
    }
}

class TransferRights : public EmptyArchiveProgram {};

TEST_F(TransferRights, TheUsersRightsOnTheArchiveAndTheUsersTableOnlyForTheAdministrator) {
    // Runs inside the program, where the session exists, and passes the session's own user by
    // reference, so that the rights set by the helper are the ones looked up.
    driver.call([] { check_transfer_rights(session().user); });
}

// Lots

/// The lines of a file as the line source gives them, the first one already read into `line`.
struct Lines {
    // One line is taken in advance because import_lot_lines expects its caller to have read the
    // line that follows the record. The list must not be empty, or `line` stays blank.
    explicit Lines(std::vector<std::string> texts) : texts(std::move(texts)) { (void)next(line); }

    // At the end it leaves `into` as it was, so the last line given is still there after
    // ER_END_OF_FILE. Numbers start from 1, since `given` is raised before it is copied.
    ErrorCode next(SourceLine& into) {
        if (given == texts.size())
            return ER_END_OF_FILE;
        into.text = texts[given++];
        into.number = static_cast<int>(given);
        return ok;
    }

    // Hands over the source, the line already read and a list that collects the lot lines
    // consumed. When the import stops at a line of another type, that line is left in `line` for
    // whoever reads the next record.
    ErrorCode import(ArchiveDesc& archive) {
        return import_lot_lines(
            archive, [this](SourceLine& into) { return next(into); }, line, read);
    }

    std::vector<std::string> texts;
    std::size_t given = 0;
    SourceLine line;
    std::vector<std::string> read;
};

// Builds the movement in the window of a descriptor and writes nothing to the database. In the
// tests below the default causal loads the lots, while SCA, which the LotMovements fixture adds as
// a sale, unloads them. Number 0 stands for a movement that was never stored.
ArchiveDesc stored_movement(std::int32_t number, const char* causal = "CAR") {
    DBMVRecord movement{};
    movement.head.number = number;
    movement.date = DTDayFromYMD(2026, 3, 2);
    movement.causal = Text<4>(causal);
    movement.delivery_note = Text<10>("DDT 12");
    movement.delivery_note_date = DTDayFromYMD(2026, 3, 1);
    movement.party = Text<6>("F00001");
    ArchiveDesc archive;
    archive.code = "DBMV"_cc;
    archive.window.record.assign(sizeof movement, 0);
    std::memcpy(archive.window.record.data(), &movement, sizeof movement);
    return archive;
}

TEST(LotLines, WithoutTheLotArchivesTheyAreTheRecordsErrorAndAllOfThemAreRead) {
    TestCompany company;
    // The precondition of the whole test: the plain test company has no lot archives, unlike the
    // program that LotMovements starts.
    EXPECT_FALSE(lots_are_kept());
    ArchiveDesc movement = stored_movement(5);
    // The empty line between the two lot lines is passed over without ending them or being
    // collected. The line of type 1 does end them.
    Lines lines({"99\tART1\tL1\t2", "", "99\tART1\tL2\t3", "1\tnext"});
    EXPECT_EQ(lines.import(movement), msg::import_lots_not_kept);
    EXPECT_THAT(lines.read, ElementsAre("99\tART1\tL1\t2", "99\tART1\tL2\t3"));
    // The line that ended the lot lines is neither lost nor consumed, so the next record can still
    // be read from it.
    EXPECT_EQ(lines.line.text, "1\tnext");

    ArchiveDesc customers;
    customers.code = "DBCF"_cc;
    // Lot lines after a record that moves no stock are an error of their own, but they are
    // consumed all the same. Otherwise they would be taken for the next record.
    Lines after_customer({"99\tART1\tL1\t2"});
    EXPECT_EQ(after_customer.import(customers), msg::lots_archive_not_moved);
    EXPECT_THAT(after_customer.read, ElementsAre("99\tART1\tL1\t2"));
}

// Starts the program on an archive that keeps lots and gives it what the tests rely on: a causal
// that unloads and one known lot. That lot is the first one stored, so its number is 1.
class LotMovements : public testing::Test {
protected:
    LotMovements() {
        make_empty_archive_with_wizard(driver);
        driver.call([] {
            TBCMRecord causal{};
            causal.code = Text<4>("SCA");
            // The type of the causal decides the direction: a sale makes the lot lines that follow
            // the movement unload their lots.
            causal.type = StockCausalType::Sale;
            ASSERT_OK(db::append(causal));
            DBLORecord known{};
            known.article = Text<16>("ART1");
            known.identifier = Text<30>("L1");
            ASSERT_OK(db::append(known));
        });
    }

    // Collects the stored lot movements in the order of their ids, so that tests can pick them by
    // position. Ids that cannot be read are skipped. It looks at ids 1 to 19, which a test that
    // stores more would have to raise.
    std::vector<DBMLRecord> movements() {
        std::vector<DBMLRecord> found;
        driver.call([&] {
            DBMLRecord movement;
            for (RecordId id = 1; id < 20; ++id)
                if (db::read(movement, id).succeeded())
                    found.push_back(movement);
        });
        return found;
    }

    // The program's own lots and lot movements keep what the import brings.
    Driver driver{moxal_main_proc};
};

TEST_F(LotMovements, EachLineMovesItsLotAndANewLotIsMade) {
    std::vector<DBRTRow> rows;
    driver.call([&] {
        ASSERT_TRUE(lots_are_kept());
        ArchiveDesc movement = stored_movement(7, "SCA");
        // The last line has no line end: the file ends inside it.
        Lines lines({"99\tART1\tL1\t2,5\t1", "// a comment", "99\tART1\tL9\t1.25\t2", "99\tART2\tL1\t4"});
        // The end of the file is the normal result here, not a failure: the lot lines were the
        // last thing in the file and have been stored.
        EXPECT_EQ(lines.import(movement), ER_END_OF_FILE);
        EXPECT_EQ(lines.read.size(), 3u);

        DBLORecord made;
        ASSERT_OK(db::required(db::find(made, LotKey::by_article, Text<16>("ART1"), Text<30>("L9"))));
        // A lot is identified by article and code together. L1 exists already for ART1, yet the
        // line for ART2 has to make a second L1 instead of moving the first.
        ASSERT_OK(db::required(db::find(made, LotKey::by_article, Text<16>("ART2"), Text<30>("L1"))));
        ASSERT_OK(db::read_rows(rows, 1));
    });
    const std::vector<DBMLRecord> stored = movements();
    // Three lot lines after one stock movement make a single lot movement with three rows, not
    // three movements.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].direction, LotDirection::Out) << "the causal unloads";
    EXPECT_EQ(stored[0].date, DTDayFromYMD(2026, 3, 2));
    EXPECT_EQ(stored[0].delivery_note, "DDT 12");
    EXPECT_EQ(stored[0].party, "F00001");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].lot.get(), 1);
    EXPECT_EQ(rows[0].quantity, 2.5_dec);
    EXPECT_EQ(rows[0].movement.get(), 7);
    // The fifth field of the line, kept so that the row can be traced back to the row of the stock
    // movement it belongs to.
    EXPECT_EQ(rows[0].movement_row.get(), 1);
    EXPECT_EQ(rows[1].quantity, 1.25_dec);
    EXPECT_NE(rows[1].lot.get(), rows[2].lot.get());
}

TEST_F(LotMovements, AMovementImportedAgainReplacesTheLotsItMovedBefore) {
    driver.call([] {
        ArchiveDesc movement = stored_movement(7, "SCA");
        // Unloads 2 of L1 and 3 of L2. Both must be gone after the second import of movement 7,
        // which names L2 alone with a quantity of 4.
        Lines first({"99\tART1\tL1\t2\t1", "99\tART1\tL2\t3\t2"});
        ASSERT_EQ(first.import(movement), ER_END_OF_FILE);
        // Movement 8 touches L1 between the two imports of 7, to prove that replacing the lots of
        // 7 leaves those of another movement in place.
        ArchiveDesc other = stored_movement(8);
        Lines another({"99\tART1\tL1\t9"});
        ASSERT_EQ(another.import(other), ER_END_OF_FILE);
        Lines again({"99\tART1\tL2\t4\t1"});
        ASSERT_EQ(again.import(movement), ER_END_OF_FILE);

        // A lot movement that holds the lots of other movements too keeps them all.
        ArchiveDesc& lot_movements = *find_archive_desc("DBML"_cc);
        // The record is all zeros, so its direction is the zero one, and the sums at the end of
        // the test count its rows as unloaded.
        lot_movements.window.record.assign(sizeof(DBMLRecord), 0);
        // The two rows belong to stock movements 9 and 10, although they lie in one lot movement.
        // This is the case where replacing by whole record would destroy rows of a movement that
        // is not being imported.
        std::vector<DBRTRow> shared(2);
        shared[0].lot = 1;
        shared[0].quantity = 5_dec;
        shared[0].movement = 9;
        shared[1].lot = 1;
        shared[1].quantity = 6_dec;
        shared[1].movement = 10;
        lot_movements.window.rows.assign(reinterpret_cast<const std::uint8_t*>(shared.data()),
                                         reinterpret_cast<const std::uint8_t*>(shared.data() + shared.size()));
        lot_movements.window.rows_in_use = 2;
        ASSERT_OK(write_archive_record(lot_movements, true, 0, WriteMode::Direct));
        // Movement 9 already has a row in the shared record. Since 10 has one there too, the
        // import must leave that record alone and store the 7 in a new one.
        ArchiveDesc ninth = stored_movement(9);
        Lines of_ninth({"99\tART1\tL1\t7"});
        ASSERT_EQ(of_ninth.import(ninth), ER_END_OF_FILE);
    });
    const std::vector<DBMLRecord> stored = movements();
    // In order: the replaced one of movement 7, that of 8, the shared one of 9 and 10, and the new
    // one of 9. A second import that added instead of replacing would make five.
    ASSERT_EQ(stored.size(), 4u);
    driver.call([&] {
        std::vector<DBRTRow> rows;
        ASSERT_OK(db::read_rows(rows, stored[2].head.number.get()));
        // Both rows of the shared record are still there, that of movement 9 included.
        EXPECT_EQ(rows.size(), 2u);
        ASSERT_OK(db::read_rows(rows, stored[3].head.number.get()));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].quantity, 7_dec);
    });
    driver.call([&] {
        std::vector<DBRTRow> rows;
        ASSERT_OK(db::read_rows(rows, stored[0].head.number.get()));
        // One row of 4 is left where the first import had written rows of 2 and 3, and it still
        // leads the list.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].quantity, 4_dec);
        EXPECT_EQ(rows[0].movement.get(), 7);
        DBLORecord lot;
        ASSERT_OK(db::required(db::find(lot, LotKey::by_article, Text<16>("ART1"), Text<30>("L2"))));
        EXPECT_EQ(rows[0].lot.get(), lot.head.number.get());
        ASSERT_OK(db::read_rows(rows, stored[1].head.number.get()));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].quantity, 9_dec);
        EXPECT_EQ(rows[0].movement.get(), 8);
    });
    // What each lot's movements hold, each counted once: L1 loaded by 8 and 9 and unloaded by the shared one, L2
    // unloaded only by the second import of 7.
    driver.call([] {
        DBLORecord lot;
        ASSERT_OK(db::required(db::find(lot, LotKey::by_article, Text<16>("ART1"), Text<30>("L1"))));
        // Loaded is 9 from movement 8 plus 7 from movement 9, and unloaded is 5 plus 6 from the
        // shared record. The 2 unloaded by the first import of movement 7 no longer counts, or the
        // second sum would be 13. Stock is 16 less 11.
        EXPECT_EQ(lot.loaded, 16_dec);
        EXPECT_EQ(lot.unloaded, 11_dec);
        EXPECT_EQ(lot.stock, 5_dec);
        ASSERT_OK(db::required(db::find(lot, LotKey::by_article, Text<16>("ART1"), Text<30>("L2"))));
        EXPECT_TRUE(lot.loaded.is_zero());
        EXPECT_EQ(lot.unloaded, 4_dec);
        // Nothing was ever loaded into L2, so unloading 4 takes its stock below zero. The import
        // does not refuse this.
        EXPECT_EQ(lot.stock, -4_dec);
    });
}

TEST_F(LotMovements, ADocumentsLotsGoWithTheMovementItMadeByItsArticleRow) {
    std::vector<DBRTRow> rows;
    driver.call([&] {
        // Document 3 made movement 1; document 4 made none.
        DBMVRecord made{};
        made.date = DTDayFromYMD(2026, 3, 2);
        made.causal = Text<4>("SCA");
        // This field is the link from the movement back to its document, and the lookup by
        // StockMovementKey::by_document depends on it.
        made.document = 3;
        ASSERT_GT(db::append(made).value(), 0);
        DBMVRecord stored_made{};
        ASSERT_OK(db::required(db::find(stored_made, StockMovementKey::by_document, Int32(3))));
        // Makes a window holding a sales document with nothing but its number set, which is all
        // the tests below need to reach the movement made from it. The document itself is not
        // stored.
        const auto document_desc = [](std::int32_t number) {
            DBDFRecord document{};
            document.head.number = number;
            ArchiveDesc archive;
            archive.code = DBDFRecord::archive_code;
            archive.window.record.assign(sizeof document, 0);
            std::memcpy(archive.window.record.data(), &document, sizeof document);
            return archive;
        };
        ArchiveDesc without = document_desc(4);
        // The document has no movement to attach lots to, so the line is refused, but it still
        // counts as read.
        Lines none({"99\tART1\tL1\t2\t1"});
        EXPECT_EQ(none.import(without), msg::lots_movement_missing);
        EXPECT_EQ(none.read.size(), 1u);

        ArchiveDesc document = document_desc(3);
        Lines lines({"99\tART1\tL1\t2\t2"});
        EXPECT_EQ(lines.import(document), ER_END_OF_FILE);
        DBRTRow link{};
        // Goes from the stock movement to one of its lot rows, and from that row's master to the
        // lot movement that contains it.
        ASSERT_OK(db::required(db::find(link, LotMovementRowKey::by_movement, stored_made.head.number)));
        ASSERT_OK(db::read_rows(rows, link.head.master.get()));
        // A lot movement can hold rows of several stock movements, so those of others are dropped
        // before the rows are counted.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const DBRTRow& row) { return row.movement != stored_made.head.number; }),
                   rows.end());
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].quantity, 2_dec);
    // The second article row of the document is the movement's second row.
    EXPECT_EQ(rows[0].movement_row.get(), 2);
}

TEST_F(LotMovements, AMalformedLineOrAMissingMovementStoresNothing) {
    struct Case {
        const char* what;
        // The number put in the movement's head. A value of 0 makes it a movement that is not
        // stored.
        std::int32_t movement;
        std::vector<std::string> lines;
        ErrorCode expected;
    };
    // The first case puts a good line ahead of the bad one. Nothing may be stored from that good
    // line either, so the lines have to be checked together before the first of them is written.
    // The remaining cases hold one bad line or one bad movement each.
    const Case cases[] = {
        {"quantity", 7, {"99\tART1\tL1\t2", "99\tART3\tL1\t2x"}, msg::import_number_malformed},
        {"whole number", 7, {"99\tART3\tL1\t2\t1e"}, msg::import_number_malformed},
        {"whole number too large", 7, {"99\tART3\tL1\t2\t40000"}, msg::import_number_too_large},
        {"quantity too large", 7, {"99\tART3\tL1\t12345678901234567890"}, msg::import_number_too_large},
        {"no movement", 0, {"99\tART3\tL1\t2"}, msg::lots_movement_missing},
        // Cut to their fields, they would name the lot L1 of ART1 and move it.
        {"article too long", 7, {"99\tART1            X\tL1\t2"}, msg::import_key_too_long},
        {"lot code too long", 7, {"99\tART1\tL1                            X\t2"}, msg::import_key_too_long},
    };
    for (const Case& c : cases) {
        driver.call([&] {
            ArchiveDesc movement = stored_movement(c.movement);
            std::vector<std::string> texts = c.lines;
            // A line of another type follows the faulty ones, to show where reading goes on after
            // an error.
            texts.push_back("3\tnext");
            Lines lines(texts);
            EXPECT_EQ(lines.import(movement), c.expected) << c.what;
            // The faulty line does not stop the reading: the lot lines are all consumed, and the
            // next record starts at the right place.
            EXPECT_EQ(lines.read.size(), c.lines.size()) << c.what;
            EXPECT_EQ(lines.line.text, "3\tnext") << c.what;
            DBLORecord lot;
            // The lines for ART3 name a lot that does not exist, so a lot made before the fault
            // was noticed would be found here.
            EXPECT_TRUE(db::required(db::find(lot, LotKey::by_article, Text<16>("ART3"), Text<30>("L1"))).failed())
                << c.what;
        });
    }
    // Checked once after all the cases, since none of them may leave a lot movement behind.
    EXPECT_TRUE(movements().empty());
}

} // namespace
