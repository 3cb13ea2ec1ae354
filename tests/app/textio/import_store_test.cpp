// What the database does with the records that an import sends: a check stores nothing and refuses a taken key, an
// imported number is kept while it is free, and a record that another workstation holds is that record's error.
#include "app/shell/record_io.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbzo.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The preset company's text with one customer added, C00001, which the tests use as a key already
// taken. The newline in front puts the customer on a line of its own even if the template's text
// does not end with one.
std::string preset_with_customer() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + "\nDBCF code=C00001 name=\"Ferramenta Alfa Srl\" summary_account=1\n";
}

/// A descriptor as the import fills it, for an archive of one kind without rows.
template <class Record>
ArchiveDesc plain_archive(const Record& record) {
    // The record goes into the window as raw bytes and its size is entered under kind 0, so Record
    // must be a type that can be copied byte by byte. The descriptor keeps its own copy: changing
    // the caller's record later does not reach it.
    ArchiveDesc archive;
    archive.code = Record::archive_code;
    archive.record_sizes[0] = archive.largest_record = sizeof(Record);
    archive.window.record.assign(sizeof(Record), 0);
    std::memcpy(archive.window.record.data(), &record, sizeof record);
    return archive;
}

/// A general entry of the cash paid into the bank, as the import reads it from a file.
ArchiveDesc cash_to_bank(std::int32_t number, const Amount& amount) {
    // The two rows carry the same amount, one as a debit to 05.02.001 and one as a credit to
    // 05.01.001, so the entry balances whatever amount is passed. "#" fills the account of the
    // side that a row does not use.
    GeneralEntry head{};
    head.head.number = number;
    head.type = EntryType::General;
    head.causal = Text<4>("GIR");
    head.date = DTDayFromYMD(2026, 3, 2);
    std::vector<GeneralEntryRow> rows(2);
    rows[0].debit = Text<10>("05.02.001");
    rows[0].credit = Text<10>("#");
    rows[0].debit_amount = amount;
    rows[1].debit = Text<10>("#");
    rows[1].credit = Text<10>("05.01.001");
    rows[1].credit_amount = amount;
    ArchiveDesc archive;
    archive.code = DBPNRecord::archive_code;
    archive.flags = ArchiveFlags::HasRows;
    // The kind is set before the sizes because it is the index under which the two following lines
    // enter them.
    archive.window.record_kind = static_cast<int>(EntryType::General);
    archive.record_sizes[archive.window.record_kind] = archive.largest_record = sizeof head;
    archive.row_sizes[archive.window.record_kind] = archive.largest_row = sizeof(GeneralEntryRow);
    archive.window.record.assign(sizeof head, 0);
    std::memcpy(archive.window.record.data(), &head, sizeof head);
    archive.window.rows.assign(rows.size() * sizeof(GeneralEntryRow), 0);
    std::memcpy(archive.window.rows.data(), rows.data(), archive.window.rows.size());
    // The count is given in rows, here 2, while the buffer above it is sized in bytes; the two
    // must agree.
    archive.window.rows_in_use = static_cast<int>(rows.size());
    return archive;
}

/// What a check must leave as it found: the counters, the archives' counts and the balances.
std::string state_of_books() {
    // Joins everything into one string, so that a single comparison tells whether anything moved.
    // The status is read afresh on each call, as a copy kept from before a write would hide the
    // change.
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    std::string state(text_of(bytes_of(status)));
    // The blank after each count keeps neighbours apart: counts of 1 and 11 give "1 11 ", and 11
    // and 1 give "11 1 ", where without it both would read "111".
    for (const FourCharCode archive : {"DBPN"_cc, "DBRN"_cc, "DBPA"_cc, "DBCF"_cc, "TBZO"_cc})
        state += std::to_string(must(db::count(archive))) + ' ';
    // These are the two accounts that cash_to_bank posts to. A card that is not found is an error
    // here, not an empty part of the string.
    for (const char* code : {"05.01.001", "05.02.001"}) {
        DBSKRecord card;
        must(db::required(db::find(card, AccountKey::by_code, Text<10>(code))));
        state += text_of(bytes_of(card));
    }
    return state;
}

std::int32_t last_entry_number() {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    return status.last_journal_entry.get();
}

class ImportStore : public testing::Test {
protected:
    // Built anew for each test, so counters, records and locks of one test do not reach the next.
    TestCompany company{preset_with_customer()};
};

TEST_F(ImportStore, ACheckStoresNothingAndRefusesATakenKey) {
    TBZORecord zone{};
    zone.code = Text<2>("NO");
    zone.description = Text<40>("Nord Ovest");
    ArchiveDesc zones = plain_archive(zone);
    // The zone is stored for real, so that the check below finds its key taken; the customer's
    // C00001 is already there from the company's text.
    ASSERT_OK(write_archive_record(zones, true, 0, WriteMode::Direct));
    DBCFRecord customer{};
    customer.code = Text<6>("C00001");
    customer.name = Text<40>("Altro nome");
    customer.summary_account = 1;
    ArchiveDesc customers = plain_archive(customer);
    ArchiveDesc entry = cash_to_bank(0, 150_dec);
    const std::string before = state_of_books();

    EXPECT_EQ(write_archive_record(entry, true, 0, WriteMode::Procedure), ok);
    // Both keys are taken, yet the codes differ: a customer gives ER_KEY_TAKEN, and a zone, which
    // is a table's record, gives ER_TABLE_KEY_TAKEN.
    EXPECT_EQ(write_archive_record(customers, true, 0, WriteMode::Procedure), ER_KEY_TAKEN);
    EXPECT_EQ(write_archive_record(zones, true, 0, WriteMode::Procedure), ER_TABLE_KEY_TAKEN);
    EXPECT_EQ(state_of_books(), before);

    // The same entry stored moves the balances, which a check of it afterwards leaves as they are.
    ASSERT_EQ(write_archive_record(entry, true, 0, WriteMode::Direct), ok);
    const std::string after = state_of_books();
    // Proves that state_of_books does notice a posting; without this the equality after the checks
    // above would say nothing.
    EXPECT_NE(after, before);
    EXPECT_EQ(write_archive_record(entry, true, 0, WriteMode::Procedure), ok);
    EXPECT_EQ(state_of_books(), after);
}

TEST_F(ImportStore, AnImportedNumberIsKeptWhileFreeAndTheCounterFollowsIt) {
    const std::int32_t last = last_entry_number();
    struct Case {
        const char* what;
        std::int32_t number;
        NumberChoice choice;
        ErrorCode expected;
        std::int32_t stored;  ///< the number given, 0 when refused
        std::int32_t counter; ///< after it
    };
    // The order matters, as each case starts from the counter that the one before it left. With a
    // last number of 100: 140 is kept and moves the counter to 140, 140 again is refused, 0 gets
    // 141, 120 is kept and leaves the counter at 141, and 160 with Next is ignored in favour of
    // 142.
    const Case cases[] = {
        {"a free number", last + 40, NumberChoice::Keep, ok, last + 40, last + 40},
        {"the same number again", last + 40, NumberChoice::Keep, ER_KEY_TAKEN, 0, last + 40},
        {"0 takes the next", 0, NumberChoice::Keep, ok, last + 41, last + 41},
        {"a free number below the counter", last + 20, NumberChoice::Keep, ok, last + 20, last + 41},
        {"a number not asked to be kept", last + 60, NumberChoice::Next, ok, last + 42, last + 42},
    };
    for (const Case& c : cases) {
        // A new descriptor for each case, because storing writes the number given into the entry's
        // window.
        ArchiveDesc entry = cash_to_bank(c.number, 10_dec);
        const std::string before = state_of_books();
        // The check comes before the store and must give the same verdict, with the books
        // untouched, also for the number that is refused.
        EXPECT_EQ(write_archive_record(entry, true, 0, WriteMode::Procedure, c.choice), c.expected) << c.what;
        EXPECT_EQ(state_of_books(), before) << c.what;
        EXPECT_EQ(write_archive_record(entry, true, 0, WriteMode::Direct, c.choice), c.expected) << c.what;
        if (c.stored != 0) {
            EXPECT_EQ(entry.window.head.number.get(), c.stored) << c.what;
        }
        EXPECT_EQ(last_entry_number(), c.counter) << c.what;
    }
    DBPNRecord stored;
    EXPECT_OK(db::required(db::find(stored, JournalEntryKey::by_number, Int32(last + 40))));
    EXPECT_OK(db::required(db::find(stored, JournalEntryKey::by_number, Int32(last + 20))));
    // The last case asked for this number without keeping it, so no entry may be found under it.
    EXPECT_TRUE(db::required(db::find(stored, JournalEntryKey::by_number, Int32(last + 60))).failed());
}

TEST_F(ImportStore, ARecordThatAnotherWorkstationHoldsIsThatRecordsError) {
    DBCFRecord customer;
    RecordId id = 0;
    // The record is read for its id, which the other workstation locks and the update names, and
    // for its contents, so that only the name differs in what is sent back.
    ASSERT_OK(QRMGetArchDataFromKey("DBCF"_cc, 1, bytes_of(Text<6>("C00001")), writable_bytes_of(customer), id));
    OtherWorkstation other(company.database);
    ASSERT_OK(other.run([&] { return QRMLock("DBCF"_cc, id); }));

    customer.name = Text<40>("Nome importato");
    ArchiveDesc customers = plain_archive(customer);
    // The check reports the lock just as the store does, so a trial import shows this error before
    // anything is written.
    EXPECT_EQ(write_archive_record(customers, false, id, WriteMode::Procedure), ER_RECORD_LOCKED);
    EXPECT_EQ(write_archive_record(customers, false, id, WriteMode::Direct), ER_RECORD_LOCKED);
    // The next record goes through as if nothing had happened.
    DBCFRecord next = customer;
    next.code = Text<6>("C00002");
    ArchiveDesc new_customer = plain_archive(next);
    EXPECT_OK(write_archive_record(new_customer, true, 0, WriteMode::Direct));

    ASSERT_OK(other.run([&] { return QRMUnlock("DBCF"_cc, id); }));
    // The descriptor that was refused twice is sent again unchanged: the refusals left it usable,
    // and the lock alone stood in the way.
    EXPECT_OK(write_archive_record(customers, false, id, WriteMode::Direct));
    DBCFRecord stored;
    ASSERT_OK(db::read(stored, id));
    EXPECT_EQ(stored.name, "Nome importato");
}

TEST_F(ImportStore, AnArticleUpdatedWithItsStoredRowsSentBackKeepsThemAndItsRunningTotals) {
    DBMGRecord article{};
    article.code = Text<16>("KIT1");
    article.description = Text<40>("Kit di montaggio");
    ArchiveDesc articles = plain_archive(article);
    // plain_archive describes records without rows, so the flag and the row sizes are added here,
    // under the same kind 0 as the record's size.
    articles.flags = ArchiveFlags::HasRows;
    articles.row_sizes[0] = articles.largest_row = sizeof(DBMXRow);
    std::vector<DBMXRow> parts(2);
    parts[0].article = Text<16>("VITE");
    parts[0].quantity = 4_dec;
    parts[1].article = Text<16>("DADO");
    parts[1].quantity = 8_dec;
    articles.window.rows.assign(reinterpret_cast<const std::uint8_t*>(parts.data()),
                                reinterpret_cast<const std::uint8_t*>(parts.data() + parts.size()));
    articles.window.rows_in_use = 2;
    ASSERT_OK(write_archive_record(articles, true, 0, WriteMode::Direct));
    const RecordId id = must(QRMKey2RecID("DBMG"_cc, 1, bytes_of(Text<16>("KIT1"))));
    // As the orders post it.
    ASSERT_OK(db::modify<DBMGRecord>(id, [](DBMGRecord& stored) { stored.ordered_by_customers = 3_dec; }));

    // The import reads the stored article with its rows, lays the file's columns over it and sends it back; the file
    // brings its own figure of what is ordered, which posting alone keeps.
    ASSERT_OK(read_archive_record(articles, id));
    ASSERT_EQ(articles.window.rows_in_use, 2);
    // The window holds plain bytes, so the record is copied out, changed and copied back; the rows
    // beside it stay as they were read.
    DBMGRecord changed;
    std::memcpy(&changed, articles.window.record.data(), sizeof changed);
    changed.description = Text<40>("Kit di montaggio rapido");
    changed.ordered_by_customers = 99_dec;
    std::memcpy(articles.window.record.data(), &changed, sizeof changed);
    EXPECT_OK(write_archive_record(articles, false, id, WriteMode::Procedure));
    ASSERT_OK(write_archive_record(articles, false, id, WriteMode::Direct));

    DBMGRecord stored;
    ASSERT_OK(db::read(stored, id));
    EXPECT_EQ(stored.description, "Kit di montaggio rapido");
    // The stored 3 outlives the 99 that was sent, while the description from the same record was
    // taken over.
    EXPECT_EQ(stored.ordered_by_customers, 3_dec);
    std::vector<DBMXRow> rows;
    // The rows are compared by position, so losing one, storing them twice or changing their order
    // would show here.
    ASSERT_OK(db::read_rows(rows, id));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].article, "VITE");
    EXPECT_EQ(rows[1].article, "DADO");
    EXPECT_EQ(rows[1].quantity, 8_dec);
}

} // namespace
