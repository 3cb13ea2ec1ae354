/*
 * Sends inserts, updates, deletions, raw writes, notes and configuration records to small sample
 * books, then reads back balances, rows and counters to see what was kept. The entry from
 * withdrawal(x) has three rows that each move x from BANCA to CASSA, so one insert raises CASSA by
 * 3x, and the expected balances rest on that. Steps within a test depend on the earlier ones,
 * because numbers follow on from what was inserted before. Two fixtures derived from Books replace
 * its definition to add one rule each.
 */
#include "framework/runtime/dates.h"
#include "framework/runtime/grow_buffer.h"
#include "records/core/cmmn.h"
#include "records/core/tbma.h"
#include "records/core/tbut.h"
#include "tests/database/books.h"

#include <algorithm>

namespace {

GrowBuffer notes_of(std::string_view text) {
    GrowBuffer notes(0);
    must(BFAppend(notes, text));
    return notes;
}

// The buffer starts with old text, so a record without notes passes only if the read empties it.
std::string read_notes(FourCharCode archive, std::string_view key) {
    GrowBuffer notes = notes_of("vecchie");
    must(QRMRead_Notes2(archive, bytes_of(key), notes));
    return std::string(notes.text());
}

// The day is captured by value because the clock source goes on being called after this function
// returns.
void set_clock(int day) {
    set_clock_source([day] { return ClockFields{.year = 2026, .month = 3, .day = day, .hour = 9}; });
}

TEST_P(Books, AnEntryIsCheckedNumberedPostedAndUnposted) {
    auto entry = withdrawal(10_dec);
    entry.record.description = "";
    // None of these head values may be believed on insert: the number becomes 1, the deletion mark
    // goes and the row count becomes the real 3. Only the other flag is kept.
    entry.record.head = {.number = 99, .flags = HeadFlags::MarkedForDeletion | HeadFlags{1}, .row_count = 7};
    EXPECT_EQ(entry.check_insert(), entry_has_no_description);
    EXPECT_EQ(db::Request<Entry>().check_insert(), entry_has_no_rows);
    EXPECT_EQ(db::Request<Entry>().insert(), entry_has_no_rows);
    set_clock(1);
    // The empty description that check_insert reports does not stop the insert itself.
    ASSERT_EQ(entry.insert(), 1);
    EXPECT_EQ(entry.record.head.flags, HeadFlags{1});
    EXPECT_EQ(entry.record.head.row_count, 3);
    EXPECT_TRUE(balance_of("CASSA") == 30_dec);

    set_clock(2);
    entry.rows.pop_back();
    ASSERT_EQ(entry.update(), 1);
    set_clock(3);
    // A direct modify that blanks the whole record must leave the head alone: the dates read below
    // are still those of day 1 and day 2, not of day 3.
    ASSERT_OK(db::modify<Entry>(1, [](Entry& record) { record = {}; }));
    set_clock_source({});
    ASSERT_OK(entry.load(1));
    EXPECT_EQ(calendar_date(entry.record.head.created_on).day, 1);
    EXPECT_EQ(calendar_date(entry.record.head.changed_on).day, 2);
    // The update dropped one of the three rows, so two withdrawals of 10 remain.
    EXPECT_TRUE(balance_of("BANCA") == -20_dec);
    EntryRow row;
    ASSERT_OK(QRMGetNthDetail("DBXR"_cc, 1, 2, writable_bytes_of(row)));
    EXPECT_EQ(row.head.number, 2);
    EXPECT_EQ(row.date, DayNumber(46000));
    EXPECT_EQ(QRMGetNthDetail("DBXR"_cc, 1, 3, writable_bytes_of(row)), ER_END_OF_SCAN);

    ASSERT_EQ(db::remove<Entry>(1), ok);
    EXPECT_TRUE(balance_of("CASSA").is_zero());
    EXPECT_EQ(entry.update(), ER_RECORD_VANISHED);
    EXPECT_EQ(db::count("DBXR"_cc), 0);

    // An import keeps its numbers, and a counter that was set back skips those in use.
    entry.options.number = NumberChoice::Keep;
    entry.record.head.number = 40;
    EXPECT_EQ(entry.insert(), 40);
    EXPECT_EQ(entry.check_insert(), ER_KEY_TAKEN);
    EXPECT_EQ(entry.insert(), ER_KEY_TAKEN);
    EXPECT_EQ(stored_status().last_journal_entry, 40);
    // From 39 the next number would be 40, which is in use, so the insert after this gets 41.
    ASSERT_OK(db::modify<SystemStatus>(1, [](SystemStatus& status) { status.last_journal_entry = 39; }));
    EXPECT_EQ(withdrawal(1_dec).insert(), 41);
}

TEST_P(Books, AnUpdateKeepsTheFirstRowsThatItSendsAsTheyAreAndReplacesTheOthers) {
    auto entry = withdrawal(10_dec);
    ASSERT_EQ(entry.insert(), 1);
    const auto row_ids = [] {
        std::vector<RecordId> ids;
        // Row numbers run from 1 without gaps, and find_id gives 0 for a row that does not exist,
        // which ends the list.
        for (std::int16_t number = 1;; ++number) {
            const RecordId id = must(db::find_id(EntryRowKey::by_master, 1, number));
            if (id == 0)
                return ids;
            ids.push_back(id);
        }
    };
    const std::vector<RecordId> inserted = row_ids();
    ASSERT_EQ(inserted.size(), 3u);

    // A mark on the head alone leaves every row where it was.
    entry.record.description = "Prelievo segnato";
    ASSERT_EQ(entry.update(), 1);
    EXPECT_EQ(row_ids(), inserted);

    // The amounts are now 10, 4, 10 and 10, which gives the 34 below. Only the first row precedes
    // the change, so the third is stored anew although its content is the same.
    entry.rows[1].amount = 4_dec;
    entry.rows.push_back(entry.rows[0]);
    ASSERT_EQ(entry.update(), 1);
    const std::vector<RecordId> changed = row_ids();
    ASSERT_EQ(changed.size(), 4u);
    // The rows from the first changed one on are new, so that a row's id still rises with its number: rows of one
    // master that share a key come in their order.
    EXPECT_EQ(changed[0], inserted[0]);
    EXPECT_GT(changed[1], inserted[2]);
    EXPECT_TRUE(std::ranges::is_sorted(changed));
    EXPECT_EQ(db::count("DBXR"_cc), 4);
    EXPECT_TRUE(balance_of("CASSA") == 34_dec);
    EntryRow second;
    ASSERT_OK(QRMGetNthDetail("DBXR"_cc, 1, 2, writable_bytes_of(second)));
    EXPECT_TRUE(second.amount == 4_dec);

    // A preparation that dates every row changes them all; the first row gone, the others move up.
    entry.record.date = DayNumber(46001);
    // The rows left are 4, 10 and 10, renumbered from 1, and CASSA goes down to 24.
    entry.rows.erase(entry.rows.begin());
    ASSERT_EQ(entry.update(), 1);
    EXPECT_EQ(row_ids().size(), 3u);
    EXPECT_EQ(db::count("DBXR"_cc), 3);
    EXPECT_FALSE(must(db::exists(EntryRowKey::by_account, "CASSA", DayNumber(46000))));
    EXPECT_TRUE(must(db::exists(EntryRowKey::by_account, "CASSA", DayNumber(46001))));
    EXPECT_TRUE(balance_of("CASSA") == 24_dec);
    ASSERT_OK(entry.load(1));
    ASSERT_EQ(entry.rows.size(), 3u);
    EXPECT_TRUE(entry.rows[0].amount == 4_dec);
    EXPECT_EQ(entry.rows[2].head.number, 3);
}

/// All that a failure must leave as it was.
std::string state_of_books() {
    std::string state(text_of(bytes_of(stored_status())));
    for (const FourCharCode archive : {"DBXA"_cc, "DBXN"_cc, "DBXR"_cc}) {
        db::ByteScan scan(archive, 2);
        for (ByteVector record(sizeof(Entry)); scan.next(record);)
            state += text_of(record);
        must(scan.status());
    }
    // Only the counts are taken from the catalogue. Its stamps are not part of the state, and the
    // test looks at them separately.
    QRMRequestRef request;
    for (const CatalogEntry& entry : ask_catalogue(request).entries)
        state += std::to_string(entry.count) + ' ';
    return state;
}

TEST_P(Books, FailuresAndDroppedTransactionsLeaveNoTrace) {
    std::vector<RecordId> told;
    database->connection.set_change_listener([&](const db::StoredChange& change) { told.push_back(change.id); });
    ASSERT_OK(db::modify<Account>(1, [](Account& cash) { cash.limit = 10'000_dec; }));
    auto first = withdrawal(1_dec);
    ASSERT_EQ(first.insert(), 1);
    const std::string before = state_of_books();

    // Three rows of 5000 would bring 15,000 to an account whose limit is 10,000.
    EXPECT_EQ(withdrawal(5000_dec).insert(), limit_exceeded);
    first.rows[2].debit = "NESSUNO";
    // The low two bytes of the code hold X and A, the last two characters of the accounts archive
    // DBXA: 0xFFFE5841.
    EXPECT_EQ(first.update(), ErrorCode(0xFFFE0000 + 'X' * 256 + 'A'));
    EXPECT_EQ(state_of_books(), before);

    std::uint32_t stamp_inside = 0;
    EXPECT_FALSE(db::is_in_transaction());
    {
        const db::Transaction dropped;
        EXPECT_TRUE(db::is_in_transaction());
        for (int i = 0; i < 500; ++i)
            ASSERT_OK(withdrawal(1_dec).insert());
        ASSERT_OK(db::remove<Entry>(1));
        // One entry was there before, 500 were added and one was removed.
        EXPECT_EQ(catalogue_entry("DBXN"_cc).count, 500);
        stamp_inside = catalogue_entry("DBXN"_cc).stamp;
    }
    EXPECT_EQ(state_of_books(), before);
    EXPECT_FALSE(db::is_in_transaction());
    // The stamp seen inside must not be in force after the drop, or it would stand for two
    // different contents of the archive.
    EXPECT_NE(catalogue_entry("DBXN"_cc).stamp, stamp_inside);

    db::Transaction outer;
    EXPECT_EQ(withdrawal(1_dec).insert(), 2);
    EXPECT_EQ(withdrawal(5000_dec).insert(), limit_exceeded);
    {
        const db::Transaction dropped;
        EXPECT_EQ(withdrawal(2_dec).insert(), 3);
        // Committing an inner transaction only hands its work to the one around it. When that one
        // is dropped, entries 3 and 4 vanish, entry 2 comes back, and number 3 is free for the
        // next insert.
        db::Transaction kept;
        EXPECT_EQ(withdrawal(2_dec).insert(), 4);
        EXPECT_OK(db::remove<Entry>(2));
        EXPECT_OK(kept.commit());
        EXPECT_TRUE(db::is_in_transaction());
    }
    EXPECT_EQ(withdrawal(1_dec).insert(), 3);
    // The listener hears of entries 2 and 3 only when the outermost transaction commits, and never
    // of those that were dropped.
    EXPECT_EQ(told, std::vector{1});
    ASSERT_OK(outer.commit());
    EXPECT_FALSE(db::is_in_transaction());
    EXPECT_EQ(told, (std::vector{1, 2, 3}));
    EXPECT_TRUE(balance_of("CASSA") == 9_dec);
}

TEST_P(Books, AFormLeftOpenCannotUndoAPostingAndAccountsInUseAreOnlyMarked) {
    db::Request<Account> form;
    ASSERT_OK(form.load(1));
    ASSERT_OK(withdrawal(1_dec).insert());
    form.record.name = "Cassa contanti";
    ASSERT_OK(form.update());
    // The form was loaded before the posting and still carried the old balance. Its update changes
    // the name, but the 3 posted meanwhile stays.
    EXPECT_TRUE(balance_of("CASSA") == 3_dec);
    EXPECT_EQ(form.check_insert(), ER_KEY_TAKEN);
    form.record.code = "COPIA";
    ASSERT_EQ(form.insert(), 3);
    EXPECT_TRUE(balance_of("COPIA").is_zero());

    EXPECT_EQ(QRMAskDelete("DBXA"_cc, 1), account_has_balance);
    // The opposite withdrawal brings the balance back to zero, but entries still name the account.
    // The deletion is therefore refused as in use, and the account is only marked.
    ASSERT_OK(withdrawal(-1_dec).insert());
    EXPECT_EQ(QRMDeleteArc("DBXA"_cc, 1), record_in_use);
    ASSERT_OK(form.load(1));
    EXPECT_EQ(form.record.head.flags, HeadFlags::MarkedForDeletion);
    ASSERT_OK(QRMKillDeleting("DBXA"_cc, 1));
    // The form still holds the mark that it loaded, and saving it must not bring the mark back
    // after QRMKillDeleting took it off.
    ASSERT_OK(form.update());
    EXPECT_EQ(form.record.head.flags, HeadFlags::None);
    EXPECT_EQ(QRMDeleteArc("DBXA"_cc, 3), ok);
    EXPECT_EQ(QRMDeleteArc("DBXA"_cc, 3), ER_NO_KEY);
    form.record.code = "NUOVO";
    // Number 3 was freed by the deletion above, yet it is not given out again.
    EXPECT_EQ(form.insert(), 4);
}

TEST(Rules, MakeNestedRequestsLetPostedFieldsThroughAndCannotWriteInACheck) {
    using WholeArticle = db::WithRows<Article>;
    using WholeAccount = db::WithRows<Account>;
    db::Definition books = definition_with_rules();
    // The posting rule makes an entry of its own, for an amount that travels beside the article as
    // raw bytes in the request's extra data. A price of 7 puts 21 on CASSA.
    books.rules.post<Article>([](const db::RuleContext& context, const WholeArticle*, const WholeArticle*) {
        return withdrawal(record_in<Amount>(context.extra)).insert();
    });
    // By the time a preparation runs, the balance sent by the caller is no longer in the record,
    // so the rule fetches it from the request as sent. It also picks the number itself.
    books.rules.prepare<Account>([](const db::RuleContext& context, const WholeAccount*, WholeAccount& now) {
        now.record.balance = context.as_sent<Account>().record.balance;
        now.record.head.number = 500;
        return ok;
    });
    books.rules.check<Measure>([](const db::RuleContext&, const db::WithRows<Measure>*, const db::WithRows<Measure>&) {
        // A check may not write: the nested insert makes both check_insert and insert fail with
        // ER_BAD_CALL, and the only entry in the books is the article's.
        return withdrawal(1_dec).insert();
    });
    const TestDatabase database(two_accounts, EngineKind::Sqlite, books);

    db::Request<Article> article;
    const Amount price = 7_dec;
    article.options.extra.assign(bytes_of(price).begin(), bytes_of(price).end());
    ASSERT_OK(article.insert());
    EXPECT_TRUE(balance_of("CASSA") == 21_dec);

    db::Request<Account> opening;
    opening.record.code = "SOCI";
    opening.record.balance = 5_dec;
    EXPECT_EQ(opening.insert(), 500);
    EXPECT_TRUE(balance_of("SOCI") == 5_dec);

    EXPECT_EQ(db::Request<Measure>().check_insert(), ER_BAD_CALL);
    EXPECT_EQ(db::Request<Measure>().insert(), ER_BAD_CALL);
    EXPECT_EQ(db::count("DBXN"_cc), 1);
    EXPECT_EQ(database.faults(), std::vector<std::string>());
}

/// The sample books, where an entry that has a protocol takes it for its number.
class NumberingRules : public Books {
protected:
    const db::Definition& books() const override {
        // Built once and kept in a static, so that the returned reference stays valid for every
        // test of the fixture.
        static const db::Definition numbering = [] {
            db::Definition books = definition_with_rules();
            books.rules.prepare<Entry>(
                [](const db::RuleContext&, const db::WithRows<Entry>*, db::WithRows<Entry>& now) {
                    if (now.record.protocol != 0)
                        now.record.head.number = now.record.protocol;
                    return ok;
                });
            return books;
        }();
        return numbering;
    }
};

INSTANTIATE_TEST_SUITE_P(On, NumberingRules, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(NumberingRules, ANumberThatARuleReplacesIsNotLostToTheSeries) {
    ASSERT_EQ(withdrawal(1_dec).insert(), 1);
    ASSERT_EQ(withdrawal(1_dec).insert(), 2);
    ASSERT_OK(db::remove<Entry>(1));
    auto renumbered = withdrawal(1_dec);
    // The rule gives this entry the free number 1. The counter must stay at 2, so that the next
    // ordinary entry gets 3 and the series has no hole.
    renumbered.record.protocol = 1;
    EXPECT_EQ(renumbered.insert(), 1);
    EXPECT_EQ(stored_status().last_journal_entry, 2);
    EXPECT_EQ(withdrawal(1_dec).insert(), 3);
}

TEST_P(Books, RequestBlocksCarryKindsAndRefuseWrongSizes) {
    const Transfer transfer{.debit = "CASSA", .credit = "BANCA", .amount = 4_dec};
    for (const RequestCode code : {RequestCode::CheckInsert | RequestCode::FromProcedure, RequestCode::Insert}) {
        const QRMRequestRef request = new_request("DBXN"_cc, code, 0, bytes_of(transfer));
        // The archive holds records of more than one kind. Without a kind the request is taken for
        // an Entry, whose size the Transfer does not have; as kind 1 the same bytes are accepted.
        EXPECT_EQ(QRMProcessReq(*request), ER_BAD_CALL);
        request->header.kind = 1;
        EXPECT_EQ(QRMProcessReq(*request), code == RequestCode::Insert ? ok : entry_has_no_description);
        EXPECT_EQ(request->header.new_number, code == RequestCode::Insert ? 1 : 0);
    }

    QRMRequestRef read = new_request("DBXN"_cc, RequestCode::Read, 1);
    // Asks for the record in whatever kind it was stored, and the read puts that kind, here 1, in
    // the header.
    read->header.kind = own_record_kind;
    ASSERT_OK(QRMProcessReq(*read));
    EXPECT_EQ(read->header.kind, 1);
    EXPECT_EQ(record_in<Transfer>(QRMGetMasterPtr(*read)).credit, "BANCA");

    read = new_request("DBXN"_cc, RequestCode::ReadWithRows, 1);
    ASSERT_OK(QRMProcessReq(*read));
    EXPECT_EQ(QRMGetDetailPtr(*read).size(), sizeof(EntryRow));
    read->header.code = RequestCode::Update;
    // The block holds one row while the header now announces two, so the update is refused until a
    // second row is appended. The rows of 4 and 1 then give 5.
    read->header.row_count = 2;
    EXPECT_EQ(QRMProcessReq(*read), ER_BAD_CALL);
    ASSERT_OK(QRMAppendData2Req(*read, bytes_of(withdrawal(1_dec).rows[0])));
    EXPECT_EQ(QRMProcessReq(*read), ok);
    EXPECT_TRUE(balance_of("CASSA") == 5_dec);

    EXPECT_EQ(QRMProcessReq(*new_request("NONE"_cc, RequestCode::Read, 1)), ER_UNKNOWN_ARCHIVE);
    EXPECT_EQ(QRMProcessReq(*new_request("DBXN"_cc, RequestCode::Read, 2)), ER_NO_KEY);
    EXPECT_EQ(QRMPutRecordFromRecID("DBXN"_cc, 1, bytes_of(transfer)), ER_BAD_CALL);
}

TEST_P(Books, RawWritesKeepRowsInOrderAndRunNoRule) {
    ASSERT_OK(withdrawal(1_dec).insert());
    EntryRow row{.head = {1, 9}, .debit = "ALTRO"};
    const RecordId added = must(db::append(row));
    ASSERT_OK(QRMKillArchFromRecID("DBXR"_cc, must(db::required(db::find_id(EntryRowKey::by_master, 1, 2)))));
    // A direct write cannot move a row to another master: the row stays under entry 1, as the load
    // below shows. Appending it is refused, because there is no entry 5.
    row.head = {5, 5};
    ASSERT_OK(db::put(row, added));
    EXPECT_EQ(db::append(row), ER_NO_KEY);

    db::Request<Entry> entry;
    ASSERT_OK(entry.load(1));
    ASSERT_EQ(entry.rows.size(), 3u);
    // The row appended with number 9 comes last, and once the second row is gone it is the third.
    EXPECT_EQ(entry.rows[2].debit, "ALTRO");
    ASSERT_OK(QRMKillArchFromRecID("DBXN"_cc, 1));
    // Entry 1 was removed without its rules, so the amounts that it had posted remain.
    EXPECT_TRUE(balance_of("CASSA") == 3_dec);
}

TEST_P(Books, NotesGoWithTheirRecordEvenWhenWrittenFirst) {
    // The zero bytes show that notes are kept by length and not cut at the first zero.
    const std::string binary = std::string(100'000, '\0') + "fine";
    EXPECT_EQ(QRMWrite_Notes("DBXA"_cc, 1, {}, 1, 0, notes_of(binary)), 1);
    EXPECT_EQ(read_notes("DBXA"_cc, "CASSA"), binary);
    EXPECT_EQ(read_notes("DBXA"_cc, "BANCA"), "");
    EXPECT_EQ(QRMWrite_Notes("DBXA"_cc, 1, {}, 1, 0, notes_of("")), 0);
    EXPECT_EQ(read_notes("DBXA"_cc, "CASSA"), "");

    ASSERT_EQ(withdrawal(1_dec).insert(), 1);
    // Record number 0 means notes for a record that is still to be inserted. They wait for the
    // next successful insert that carries HasNotes: the failed one does not use them up, entry 2
    // takes them and entry 3 finds none.
    EXPECT_EQ(QRMWrite_Notes("DBXN"_cc, 0, {}, 1, 0, notes_of("del duplicato")), 1);
    auto entry = withdrawal(1_dec);
    entry.record.head.flags = HeadFlags::HasNotes;
    entry.rows[0].debit = "NESSUNO";
    ASSERT_TRUE(entry.insert().failed());
    entry.rows[0].debit = "CASSA";
    ASSERT_EQ(entry.insert(), 2);
    ASSERT_EQ(entry.insert(), 3);
    EXPECT_EQ(read_notes("DBXN"_cc, "1") + read_notes("DBXN"_cc, "3"), "");
    EXPECT_EQ(read_notes("DBXN"_cc, "2"), "del duplicato");

    EXPECT_EQ(QRMWrite_Notes("DBXN"_cc, 0, {}, 0, 0, notes_of("abbandonate")), 1);
    ASSERT_EQ(withdrawal(1_dec).insert(), 4);
    EXPECT_EQ(read_notes("DBXN"_cc, "4"), "");
    ASSERT_OK(db::remove<Entry>(2));
}

/// The sample books, where a new article is recorded by an entry that has the notes mark.
class ArticlesMakeEntries : public Books {
protected:
    const db::Definition& books() const override {
        static const db::Definition with_entries = [] {
            db::Definition books = definition_with_rules();
            books.rules.post<Article>([](const db::RuleContext&, const db::WithRows<Article>* old,
                                         const db::WithRows<Article>*) -> ErrorCode {
                // An old version means an update or a deletion, and only a new article makes an
                // entry.
                if (old)
                    return ok;
                auto entry = withdrawal(1_dec);
                entry.record.head.flags = HeadFlags::HasNotes;
                return entry.insert();
            });
            return books;
        }();
        return with_entries;
    }
};

INSTANTIATE_TEST_SUITE_P(On, ArticlesMakeEntries, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(ArticlesMakeEntries, NotesWrittenFirstGoToTheNextRequestAndNotToOneThatItsRulesMake) {
    EXPECT_EQ(QRMWrite_Notes("DBXN"_cc, 0, {}, 1, 0, notes_of("della registrazione")), 1);
    db::Request<Article> article;
    article.record.code = "VITE";
    // The rule's entry gets number 1 and carries the notes mark too, but the waiting notes must be
    // left for the entry that the caller sends next.
    ASSERT_EQ(article.insert(), 1);
    auto entry = withdrawal(1_dec);
    entry.record.head.flags = HeadFlags::HasNotes;
    ASSERT_EQ(entry.insert(), 2);
    EXPECT_EQ(read_notes("DBXN"_cc, "1"), "");
    EXPECT_EQ(read_notes("DBXN"_cc, "2"), "della registrazione");
}

TEST_P(Books, CompaniesShareRecordsButNotBalancesOrStock) {
    ASSERT_OK(withdrawal(1_dec).insert());
    Article article{.code = "VITE", .on_order = 2_dec, .stock = 3_dec};
    ASSERT_EQ(db::append(article), 1);
    article.stock = 40_dec;
    ASSERT_OK(db::put(article, 1, warehouse_from_code("02")));
    article.on_order = 9_dec;
    ASSERT_OK(QRMPutRecordFromRecID("DBXM"_cc, 1, bytes_of(article)));
    ASSERT_OK(db::read(article, 1, warehouse_from_code("01")));
    // Neither the write to warehouse 02 nor the one that names no warehouse has changed what
    // warehouse 01 reads.
    EXPECT_TRUE(article.stock == 3_dec && article.on_order == 2_dec);
    ASSERT_OK(QRMClientSetREF(warehouse_from_code("02")));
    // The scan belongs to the company and warehouse in force when it is opened. Read after the
    // change of company, it still gives the stock of 40.
    db::Scan opened_in_first(ArticleKey::by_code);

    ASSERT_EQ(add_company("TBUT name=Beta\nTBMA code=01 description=Sede\nDBXA code=CASSA name=Altra"), 2);
    ASSERT_OK(QRMClientSetCurrentAzienda(2));
    TBMARecord warehouse;
    ASSERT_OK(db::read(warehouse, 1));
    EXPECT_EQ(warehouse.description, "Sede");
    EXPECT_TRUE(must(db::exists(CompanyKey::by_name, "beta")));
    EXPECT_TRUE(must(db::exists(AccountKey::by_name, "cassa")));
    EXPECT_TRUE(balance_of("CASSA").is_zero());
    // Entry numbers start again at 1 in the second company.
    EXPECT_EQ(withdrawal(2_dec).insert(), 1);
    ASSERT_OK(db::read(article, 1));
    EXPECT_TRUE(article.stock.is_zero() && article.on_order.is_zero());
    EXPECT_TRUE(opened_in_first.next()->stock == 40_dec);
    EXPECT_EQ(QRMUpdateULXX(12, AutomaticCode::Articles), 12);

    ASSERT_OK(QRMClientSetCurrentAzienda(1));
    // The article counter is shared by the companies and never goes down: offering 5 after 12
    // gives 12.
    EXPECT_EQ(QRMUpdateULXX(5, AutomaticCode::Articles), 12);
    SystemStatus status;
    ASSERT_OK(QRMUpdate_Local_Systatus(status));
    // With its articles kept apart, the first company starts with an empty archive and a counter
    // of its own. That counter reaches 20 while the common one stays at 12.
    status.separation = SeparationFlags::Articles;
    ASSERT_OK(QRMWrite_Systatus(status));
    EXPECT_EQ(db::count("DBXM"_cc), 0);
    EXPECT_EQ(catalogue_entry("DBXM"_cc).shared, 0);
    EXPECT_EQ(QRMUpdateULXX(20, AutomaticCode::Articles), 20);
    CommonData common;
    ASSERT_OK(QRMUpdate_Local_CmmnData(common));
    EXPECT_EQ(common.last_article_number, 12);
    EXPECT_EQ(common.company_count, 2);

    status.separation = {};
    ASSERT_OK(QRMWrite_Systatus(status));
    // The local status was read before the counter reached 20, so the write must also have
    // refreshed the caller's copy.
    EXPECT_EQ(status.last_article_number, 20);
    EXPECT_TRUE(balance_of("CASSA") == 3_dec);
    EXPECT_OK(db::remove<Article>(1));
}

TEST_P(Books, AStaleStatusWritesOnlyWhatItsOwnerChanged) {
    const auto write_by_request = [](const SystemStatus& copy) {
        return QRMProcessReq(*new_request("SYST"_cc, RequestCode::WriteConfiguration, 1, bytes_of(copy)));
    };
    SystemStatus copy;
    ASSERT_OK(QRMUpdate_Local_Systatus(copy));
    ASSERT_OK(withdrawal(1_dec).insert());
    // The second pass writes back 0, the value that the copy had when it was read. It must count
    // as a change from the 5 just written, while the entry counter, stale in the copy, stays at 1.
    for (const int page : {5, 0}) {
        copy.last_journal_page = page;
        ASSERT_OK(write_by_request(copy));
        EXPECT_EQ(stored_status().last_journal_page, page);
        EXPECT_EQ(stored_status().last_journal_entry, 1);
    }

    // Whoever holds the lock has read the record for the occasion.
    const db::RecordLock lock("SYST"_cc, 1);
    const QRMRequestRef read = new_request("SYST"_cc, RequestCode::Read, 1);
    ASSERT_OK(QRMProcessReq(*read));
    SystemStatus edited = record_in<SystemStatus>(QRMGetMasterPtr(*read));
    ASSERT_OK(withdrawal(1_dec).insert());
    // Changed fields are written whole. Merging byte by byte would join this 0x100 with the 1 sent
    // below and store 0x101.
    ASSERT_OK(db::modify<SystemStatus>(1, [](SystemStatus& status) { status.last_open_item = 0x100; }));
    edited.last_open_item = 1;
    ASSERT_OK(write_by_request(edited));
    EXPECT_EQ(stored_status().last_journal_entry, 2);
    EXPECT_EQ(stored_status().last_open_item, 1);
}

} // namespace
