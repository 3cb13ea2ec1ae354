// The VAT data of the year: the deferred VAT unlinked from the journal by period, with the writes that fail counted,
// and the yearly VAT figures of the customers, suppliers and registers moved on a year, whole or not at all.
#include "app/fiscal/vat_year/vat_year.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/tables/tbrv.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

DayNumber day(int d, int m, int y = 2026) { return DTDayFromYMD(y, m, d); }

RecordId write_item(DayNumber vat_date, std::int32_t entry, std::string_view document = "1") {
    DBFDRecord item{};
    item.party = Text<6>("C00001");
    item.document_number = Text<10>(document);
    item.vat_date = vat_date;
    item.vat_register = Text<2>("V1");
    item.kind = DeferralKind::Deferred;
    item.journal_entry = entry;
    return must(db::append(item));
}

void write_row(RecordId item, std::int16_t number, DayNumber due_date, std::int32_t entry) {
    DBRDRow row{};
    row.head.master = item;
    row.head.number = number;
    row.due_date = due_date;
    row.journal_entry = entry;
    must(db::append(row));
}

std::int32_t link_of(RecordId item) {
    DBFDRecord record;
    EXPECT_OK(db::read(record, item));
    return record.journal_entry;
}

std::vector<std::int32_t> row_links(RecordId item) {
    std::vector<DBRDRow> rows;
    EXPECT_OK(db::read_rows(rows, item));
    std::vector<std::int32_t> links;
    for (const DBRDRow& row : rows)
        links.push_back(row.journal_entry);
    return links;
}

TEST(UnlinkDeferredVat, ItemsGoByVatDateAndRowsByTheirChargeability) {
    TestCompany company;
    const RecordId inside = write_item(day(10, 3), 7);
    const RecordId outside = write_item(day(2, 5), 8);
    write_row(inside, 1, day(31, 3), 9);
    write_row(inside, 2, day(1, 4), 10);
    write_row(outside, 1, day(1, 3), 11);

    // An empty or reversed period unlinks nothing.
    for (const auto& [from, to] : {std::pair{DayNumber{}, day(31, 3)}, std::pair{day(31, 3), day(1, 3)}}) {
        EXPECT_FALSE(confirm_unlink_deferred_vat(from, to));
        EXPECT_EQ(unlink_deferred_vat(from, to).unlinked, 0);
    }
    EXPECT_EQ(link_of(inside), 7);

    // Both bounds are in the period; the item outside keeps its link while its row inside loses its own, and the
    // reverse.
    DeferredVatUnlinking outcome = unlink_deferred_vat(day(1, 3), day(31, 3));
    EXPECT_EQ(outcome.unlinked, 3);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(link_of(inside), 0);
    EXPECT_EQ(link_of(outside), 8);
    EXPECT_EQ(row_links(inside), (std::vector<std::int32_t>{0, 10}));
    EXPECT_EQ(row_links(outside), std::vector<std::int32_t>{0});

    // Run again, it finds nothing left to unlink.
    outcome = unlink_deferred_vat(day(1, 3), day(31, 3));
    EXPECT_EQ(outcome.unlinked, 0);
    EXPECT_EQ(outcome.failed, 0);
}

/// From now on the engine fails the update of a record whose bytes hold the word, as a full disk would.
void spoil_writes_of(TestCompany& company, std::string_view word) {
    QRMLogout();
    run_sql_on_file(company.database.location.address,
                    "CREATE TRIGGER spoil BEFORE UPDATE ON records WHEN instr(NEW.data, CAST('" + std::string(word) +
                        "' AS BLOB)) > 0 BEGIN SELECT RAISE(ABORT, 'spoilt'); END");
    company.database.log_in();
}

TEST(UnlinkDeferredVat, AWriteThatFailsIsCountedAndTheOthersGoOn) {
    TestCompany company;
    const RecordId spoilt_item = write_item(day(10, 3), 7, "SPOILT");
    const RecordId sound_item = write_item(day(11, 3), 8);
    write_row(spoilt_item, 1, day(20, 3), 9);
    spoil_writes_of(company, "SPOILT");

    const DeferredVatUnlinking outcome = unlink_deferred_vat(day(1, 3), day(31, 3));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.unlinked, 2);
    EXPECT_EQ(link_of(spoilt_item), 7);
    EXPECT_EQ(link_of(sound_item), 0);
    EXPECT_EQ(row_links(spoilt_item), std::vector<std::int32_t>{0});
}

// The year roll

VatListYear vat_list_year(const Amount& taxable, const Amount& vat, std::int16_t documents) {
    VatListYear year{};
    year.latest.taxable[1] = taxable;
    year.latest.documents[1] = documents;
    year.carried_forward.vat[0] = vat;
    return year;
}

RecordId write_party(const char* code, const VatListYear& vat_year, const VatListYear& next_year) {
    DBCFRecord party{};
    party.code = Text<6>(code);
    party.vat_lists[0] = vat_year;
    party.vat_lists[1] = next_year;
    return must(db::append(party));
}

RecordId write_register(const char* code, std::int32_t last, DayNumber last_date, std::int32_t next,
                        DayNumber next_date) {
    TBRVRecord vat_register{};
    vat_register.code = Text<2>(code);
    vat_register.last_protocol = last;
    vat_register.last_protocol_date = last_date;
    vat_register.last_protocol_next = next;
    vat_register.last_protocol_date_next = next_date;
    vat_register.last_printed_protocol = last;
    return must(db::append(vat_register));
}

template <class Record>
Record read(RecordId id) {
    Record record;
    EXPECT_OK(db::read(record, id));
    return record;
}

bool same(const VatListYear& a, const VatListYear& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class VatYearRollTest : public testing::Test {
protected:
    TestCompany company;
    const VatListYear this_year = vat_list_year(1000_dec, 220_dec, 3);
    const VatListYear next_year = vat_list_year(250_dec, 25_dec, 1);
    const RecordId customer = write_party("C00001", this_year, next_year);
    const RecordId supplier = write_party("F00001", this_year, {});
    const RecordId used = write_register("V1", 120, day(30, 12), 4, day(8, 1, 2027));
    // It gave no protocol in the following year: the date of its last one there stays as it was.
    const RecordId unused = write_register("A1", 40, day(20, 12), 0, day(3, 1, 2026));
};

TEST_F(VatYearRollTest, TheFollowingYearBecomesTheVatYearAndStartsEmpty) {
    ASSERT_OK(roll_vat_year_data());
    EXPECT_TRUE(same(read<DBCFRecord>(customer).vat_lists[0], next_year));
    EXPECT_TRUE(same(read<DBCFRecord>(customer).vat_lists[1], VatListYear{}));
    EXPECT_TRUE(same(read<DBCFRecord>(supplier).vat_lists[0], VatListYear{}));

    const TBRVRecord v1 = read<TBRVRecord>(used);
    EXPECT_EQ(v1.last_protocol.get(), 4);
    EXPECT_EQ(v1.last_protocol_date, day(8, 1, 2027));
    EXPECT_EQ(v1.last_protocol_next.get(), 0);
    EXPECT_EQ(v1.last_protocol_date_next, day(8, 1, 2027));
    EXPECT_EQ(v1.last_printed_protocol.get(), 120);
    const TBRVRecord a1 = read<TBRVRecord>(unused);
    EXPECT_EQ(a1.last_protocol.get(), 0);
    EXPECT_EQ(a1.last_protocol_date, day(3, 1, 2026));

    // Rolled twice, the VAT year of every customer and supplier is empty.
    ASSERT_OK(roll_vat_year_data());
    for (const RecordId party : {customer, supplier})
        for (const VatListYear& year : read<DBCFRecord>(party).vat_lists)
            EXPECT_TRUE(same(year, VatListYear{}));
}

TEST_F(VatYearRollTest, ARecordThatCannotBeWrittenLeavesEveryRecordAsItWas) {
    // The registers come after the cards, A1 before V1: the cards and A1 have been written when V1 fails.
    TBRVRecord spoilt = read<TBRVRecord>(used);
    spoilt.description = Text<40>("SPOILT");
    must(db::put(spoilt, used));
    spoil_writes_of(company, "SPOILT");
    EXPECT_TRUE(roll_vat_year_data().failed());
    EXPECT_TRUE(same(read<DBCFRecord>(customer).vat_lists[0], this_year));
    EXPECT_TRUE(same(read<DBCFRecord>(customer).vat_lists[1], next_year));
    EXPECT_EQ(read<TBRVRecord>(unused).last_protocol.get(), 40);
    EXPECT_EQ(read<TBRVRecord>(used).last_protocol.get(), 120);
}

} // namespace
