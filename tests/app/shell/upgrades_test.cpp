// The conversions of older data at login, on a database of two companies whose conversions have not run.
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "app/shell/upgrades/upgrades.h"
#include "database/administration.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/core/cmmn.h"
#include "records/core/dbno.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/sales/dbdf.h"
#include "records/schema.h"
#include "records/tables/tbde.h"
#include "records/tables/tbtc.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/reported_errors.h"
#include "tests/database/support/test_database.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using testing::HasSubstr;

// These seven bits are cleared and expected back together. The first test answers five questions
// for them, x.7.1, x.7.4, x.7.7, x.7.8 and x.7.9, so a question fewer or more than that list makes
// it fail.
constexpr DataUpgrades all_upgrades = DataUpgrades::FiscalDocuments | DataUpgrades::Notes | DataUpgrades::Step1 |
                                      DataUpgrades::Step4 | DataUpgrades::Step7 | DataUpgrades::Step8 |
                                      DataUpgrades::Step9;

// Reads the common record again from the database, so the result shows what was stored and not
// what the session remembers. Callers mask it with all_upgrades, because other bits may be set as
// well.
DataUpgrades stored_upgrades() {
    CommonData common;
    must(QRMUpdate_Local_CmmnData(common));
    return common.upgrades.get();
}

// The whole record is read before it is written back, so the other upgrade bits and the other
// common fields keep their values.
void clear_upgrades(DataUpgrades bits) {
    CommonData common;
    must(QRMUpdate_Local_CmmnData(common));
    common.upgrades = common.upgrades.get() & ~bits;
    must(QRMWrite_CmmnData(common));
}

/// What each company holds, read as that company.
template <class Record>
std::vector<Record> records_of(int company) {
    // Archives are read as the current company, so the company is switched for the scan and put
    // back to the session's own afterwards. Without the second switch, later steps would work on
    // the wrong company's rows.
    must(QRMClientSetCurrentAzienda(company));
    std::vector<Record> records;
    db::ByteScan scan(Record::archive_code, 1);
    Record record{};
    while (scan.next(writable_bytes_of(record)))
        records.push_back(record);
    // The loop ends when next() gives no more records, and the status tells a finished scan from
    // one that broke off. A failed read would otherwise pass as a short list.
    must(scan.status());
    must(QRMClientSetCurrentAzienda(session().company_number()));
    return records;
}

/// As an archive of an older version has it: without the rows that a conversion adds.
void empty_archive(FourCharCode archive) {
    // The ids are collected first and the rows deleted after the scan has ended, so no row
    // disappears under a scan that is still moving.
    std::vector<RecordId> ids;
    db::ByteScan scan(archive, 1);
    // The archive is known here by its code alone, so the buffer takes its size from the schema.
    // The code must be one that the schema holds, since the result of find is used at once.
    ByteVector record(program_schema().find(archive)->size);
    while (scan.next(record))
        ids.push_back(scan.id());
    must(scan.status());
    for (RecordId id : ids)
        must(QRMKillArchFromRecID(archive, id));
}

class DataUpgradesAtLogin : public EmptyArchiveProgram {
protected:
    DataUpgradesAtLogin() {
        // The assertion sits in a lambda because googletest's fatal assertions return from their
        // function, which a constructor does not allow. The tests count on the new company being
        // number 2 when they loop from 1 to 2.
        driver.call([] { ASSERT_EQ(add_company("TBUT name=Beta"), 2); });
    }

    /// Closed and opened again, which is a login of its own; each question gets its answer in turn.
    void log_in_again(const std::vector<std::pair<std::string, std::string>>& answers) {
        // After a declined upgrade the program is not connected and there is no archive to close,
        // so the menu command is left out then.
        if (shell_state().connected)
            driver.menu({"Archivio", "Chiudi Archivio"});
        driver.menu("APRI"_cc);
        for (const auto& [step, answer] : answers) {
            // A failed assertion here ends this helper but not the test that called it, which is
            // why the tests check the connected state after the login. The answers must stand in
            // the order in which the questions appear.
            ASSERT_TRUE(driver.alert()) << step;
            EXPECT_THAT(driver.alert()->text, HasSubstr(step));
            driver.answer(answer);
        }
    }
};

TEST_F(DataUpgradesAtLogin, EveryUpgradeConvertsBothCompaniesOnceAndTheNextLoginAsksNothing) {
    driver.call([] {
        for (int company = 1; company <= 2; ++company) {
            must(QRMClientSetCurrentAzienda(company));
            // A delivery note still to invoice, and one that is not definitive yet.
            DBDFRecord note{};
            // The two companies differ in one flag, to reach both results: the definitive note of
            // company 1 must end with invoicing state 2, the other one of company 2 with state 1.
            note.kind = DocumentKind::DeliveryNote;
            note.to_invoice = YesNo::Yes;
            note.flags = company == 1 ? DocumentFlags::Definitive : DocumentFlags{};
            must(db::append(note));
            DBPNRecord entry{};
            const RecordId entry_id = must(db::append(entry));
            // One open item names the entry, whose state it takes; the other names none, and keeps its own.
            DBPARecord item{};
            // The link is the record id that the append has just returned. After the conversion
            // this entry holds Normal and its item 0, while the item with link 0 holds Normal
            // itself.
            item.journal_entry = static_cast<std::int32_t>(entry_id);
            must(db::append(item));
            item.journal_entry = 0;
            must(db::append(item));
        }
        must(QRMClientSetCurrentAzienda(1));
        // The customers are shared: each is converted once, whatever company the pass is in.
        DBCFRecord party{};
        // The two customers take opposite branches. The first has ISO country 3 and old term 2,
        // and must get nation 64 and term "02"; the second has no ISO country but the foreign
        // state "SM", and must get Nation::IT and operations section 2.
        party.code = "C00001";
        party.is_natural_person = YesNo::Yes;
        party.iso_country = IsoCountry{3};
        party.old_delivery_term = 2;
        must(db::append(party));
        party.code = "C00002";
        party.is_natural_person = YesNo::No;
        party.iso_country = IsoCountry{};
        party.foreign_state = "SM";
        must(db::append(party));
        empty_archive(TBDERecord::archive_code);
        empty_archive(TBTCRecord::archive_code);
        // A deposit title that a conversion stopped half way added already.
        TBDERecord title{};
        title.code = "11";
        title.description = "Già presente";
        must(db::append(title));
        // Notes of the old layout, the second of three deleted: the one after it is converted all the same.
        for (int note = 1; note <= 3; ++note) {
            DBNORecord old{};
            old.company = static_cast<std::int16_t>(note == 3 ? 2 : 0);
            old.owner_archive = "DBCF"_cc;
            old.owner_id = 1;
            old.text = "Telefonare prima";
            must(db::append(old));
        }
        // The deletion leaves ids 1 and 3. A conversion that counted two records and read ids 1
        // and 2 would miss the last note, which also differs from the first in its company, 2
        // instead of 0.
        must(QRMKillArchFromRecID(DBNORecord::archive_code, 2));
        // The marks are cleared last, once all the old data is in place, so that the next login
        // finds the conversions still to do.
        clear_upgrades(all_upgrades);
    });
    log_in_again({{"x.7.1", "Sì"}, {"x.7.4", "Sì"}, {"x.7.7", "Sì"}, {"x.7.8", "Sì"}, {"x.7.9", "Sì"}});
    ASSERT_TRUE(shell_state().connected);
    // The conversions pass through both companies, and the login must still end in the first.
    EXPECT_EQ(session().company_number(), 1);

    driver.call([] {
        EXPECT_EQ(stored_upgrades() & all_upgrades, all_upgrades);
        for (int company = 1; company <= 2; ++company) {
            SCOPED_TRACE(company);
            const std::vector<DBDFRecord> documents = records_of<DBDFRecord>(company);
            ASSERT_EQ(documents.size(), 1u);
            EXPECT_EQ(documents[0].invoicing_state.get(), company == 1 ? 2 : 1);
            EXPECT_EQ(documents[0].journal_value.get(), 1);
            const std::vector<DBPNRecord> entries = records_of<DBPNRecord>(company);
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].payment_state.get(), PaymentState::Normal);
            EXPECT_EQ(entries[0].variation_note.get(), YesNo::No);
            EXPECT_EQ(entries[0].services.get(), YesNo::No);
            const std::vector<DBPARecord> items = records_of<DBPARecord>(company);
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(static_cast<int>(items[0].payment_state.get()), 0) << "the entry took the state";
            EXPECT_EQ(items[1].payment_state.get(), PaymentState::Normal);
            // The shared tables got their rows once, beside the one there already.
            EXPECT_EQ(records_of<TBDERecord>(company).size(), 20u);
            // The archive was emptied during the preparation, so all three rows come from the
            // conversion. The count is the same read as either company.
            EXPECT_EQ(records_of<TBTCRecord>(company).size(), 3u);
        }
        const std::vector<DBCFRecord> parties = records_of<DBCFRecord>(1);
        ASSERT_EQ(parties.size(), 2u);
        // The old numeric term 2 becomes a code of two digits, filled with spaces to the four
        // characters of the field.
        EXPECT_EQ(parties[0].delivery_term.view(), "02  ");
        EXPECT_EQ(parties[0].is_private.get(), YesNo::Yes);
        EXPECT_EQ(parties[0].nation.get(), Nation{64});
        EXPECT_EQ(parties[0].operations_section.get(), 1);
        EXPECT_EQ(parties[1].is_private.get(), YesNo::No);
        EXPECT_EQ(parties[1].nation.get(), Nation::IT);
        EXPECT_EQ(parties[1].operations_section.get(), 2);
        EXPECT_EQ(parties[1].fidelity_member.get(), YesNo::No);

        // The notes are kept by record id, because the checks must show that ids 1 and 3 survived
        // as themselves and were not numbered anew.
        std::map<RecordId, DBNORecord> notes;
        db::Scan<DBNORecord> scan(OldNoteKey::by_number);
        for (const DBNORecord& note : scan)
            notes[scan.id()] = note;
        must(scan.status());
        ASSERT_EQ(notes.size(), 2u);
        for (RecordId id : {1, 3}) {
            SCOPED_TRACE(id);
            // Owner id 1 is the customer appended first, so the note now carries that customer's
            // code. The key is filled with spaces, and the length 6 counts just the characters of
            // "C00001".
            EXPECT_EQ(notes[id].owner_key.view(), "C00001          ");
            EXPECT_EQ(notes[id].owner_key_length.get(), 6);
            EXPECT_EQ(notes[id].owner_number.get(), 1);
        }
    });
    // Any question now would be an alert that nobody expects.
    log_in_again({});
    EXPECT_TRUE(shell_state().connected);
    driver.call([] { EXPECT_EQ(records_of<TBDERecord>(2).size(), 20u); });
}

TEST_F(DataUpgradesAtLogin, ADeclinedStepEndsTheLoginAndIsAskedAgainAloneWhileTheOthersStayDone) {
    driver.call([] { clear_upgrades(DataUpgrades::Step4 | DataUpgrades::Step7); });
    // Refusing step 4 does not keep step 7 from being asked and done in the same login. The second
    // login then asks for step 4 alone, which shows that the mark of step 7 was stored although
    // the login failed.
    log_in_again({{"x.7.4", "No"}, {"x.7.7", "Sì"}});
    EXPECT_FALSE(shell_state().connected);
    log_in_again({{"x.7.4", "Sì"}});
    ASSERT_TRUE(shell_state().connected);
    driver.call([] { EXPECT_EQ(stored_upgrades() & all_upgrades, all_upgrades); });
}

TEST_F(DataUpgradesAtLogin, AStepThatCannotStoreItsWritesLeavesTheRecordsAndItsMarkAsTheyWere) {
    driver.call([] {
        for (int entry = 0; entry < 3; ++entry)
            must(db::append(DBPNRecord{}));
        clear_upgrades(DataUpgrades::Step9);
        // clear_upgrades changes the stored record, not the session's copy. The upgrades are run
        // here without a new login, so the copy is refreshed by hand.
        must(QRMUpdate_Local_CmmnData(session().common));
    });
    std::vector<std::string> reported;
    const ErrorReporter previous = set_error_reporter(collecting_errors(reported));
    ErrorCode upgraded = ok;
    {
        // A full disk: no file may grow, and the database can store nothing.
        const FileSizeLimit full_disk(1);
        // The call comes back while the question is still on the screen, so the result arrives
        // with the answer. The variable is therefore declared outside the block, and the answer is
        // given while the size limit still holds.
        driver.call([&] { upgraded = run_data_upgrades(); });
        ASSERT_TRUE(driver.alert());
        driver.answer("Sì");
    }
    set_error_reporter(previous);
    EXPECT_TRUE(upgraded.failed());
    EXPECT_FALSE(reported.empty());
    driver.call([] {
        // The limit has ended with its block, so these reads show what the database kept. A
        // converted entry would hold YesNo::No in services, as in the first test; 0 is the value
        // from before the conversion.
        EXPECT_FALSE(has(stored_upgrades(), DataUpgrades::Step9));
        for (const DBPNRecord& entry : records_of<DBPNRecord>(1))
            ASSERT_EQ(static_cast<int>(entry.services.get()), 0);
    });
}

} // namespace
