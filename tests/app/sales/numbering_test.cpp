// The numbering of the document types: the next number under the type's lock, the counter that only rises and is
// written with the document's transaction or not at all, and the types that count on another's counter.
#include "app/sales/documents/numbering.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "resources/sales/definitive_print.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

// Takes numbering locks on document types, writes the used numbers and reads the types back to see
// what the counters hold. The path is the same throughout: lock the type, ask the lock for the
// next number, store it inside a transaction or hand it over at the unlock. A transaction is
// closed before its lock is let go. The tests then read the record anew, so they judge what was
// written and not the copy that the lock holds.
DayNumber day(int d, int m, int y) { return DTDayFromYMD(y, m, d); }

// A last number of -1 makes a type without a counter of its own, which then numbers on another
// type's.
TBTDRecord document_type(std::string_view code, DocumentKind kind, std::int32_t last, DayNumber last_date = {}) {
    TBTDRecord type{};
    type.code = Text<2>(code);
    type.description = Text<40>("Tipo " + std::string(code));
    type.kind = kind;
    type.last_number = last;
    type.last_date = last_date;
    return type;
}

class Numbering : public EmptyArchiveProgram {
protected:
    RecordId add(const TBTDRecord& type) {
        RecordId id = 0;
        driver.call([&] { id = must(db::append(type)); });
        return id;
    }
    TBTDRecord stored(RecordId id) {
        TBTDRecord type{};
        driver.call([&] { ASSERT_OK(db::read(type, id)); });
        return type;
    }
};

TEST_F(Numbering, TheCounterOnlyRisesAndItsDateOnlyMovesForward) {
    // The number used and its date go in; the last two fields are what the record must hold
    // afterwards.
    struct Case {
        const char* name;
        std::int32_t used;
        DayNumber date;
        std::int32_t last;
        DayNumber last_date;
    };
    const DayNumber march = day(10, 3, 2025);
    const Case cases[] = {
        {"the next number, a later day", 42, day(15, 3, 2025), 42, day(15, 3, 2025)},
        {"a number below the counter raised by hand", 30, day(15, 3, 2025), 41, day(15, 3, 2025)},
        {"an earlier day", 42, day(1, 3, 2025), 42, march},
    };
    for (const Case& c : cases) {
        // Each case stores its own FT and deletes it at the end, so the lookup by code can find
        // only the record of this case.
        const RecordId id = add(document_type("FT", DocumentKind::Invoice, 41, march));
        driver.call([&] {
            NumberingLock lock;
            ASSERT_EQ(lock_tbtd_numbering(Text<2>("FT"), lock).value(), static_cast<std::int32_t>(id)) << c.name;
            // The counter stands at 41 in every case, so 42 is offered whatever number the case
            // then uses.
            EXPECT_EQ(lock.next_number(), 42) << c.name;
            {
                db::Transaction transaction;
                ASSERT_OK(store_used_number(lock, c.used, c.date));
                ASSERT_OK(transaction.commit());
            }
            // The number is already stored by now, so handing it over again must change nothing,
            // even when it is the 30 that lies below the counter.
            unlock_tbtd_numbering(lock, c.used, c.date);
            EXPECT_FALSE(lock.held());
        });
        const TBTDRecord after = stored(id);
        // Number and date are judged apart: 30 leaves the counter at 41 yet moves the date to 15
        // March, while 42 dated 1 March raises the counter and leaves the date at 10 March.
        EXPECT_EQ(after.last_number.get(), c.last) << c.name;
        EXPECT_EQ(after.last_date, c.last_date) << c.name;
        driver.call([&] { ASSERT_OK(QRMKillArchFromRecID(TBTDRecord::archive_code, id)); });
    }
}

TEST_F(Numbering, ANumberWrittenInATransactionThatRollsBackIsNotUsed) {
    const RecordId id = add(document_type("FT", DocumentKind::Invoice, 41));
    driver.call([&] {
        NumberingLock lock;
        ASSERT_GT(lock_tbtd_numbering(Text<2>("FT"), lock).value(), 0);
        {
            // Leaving the block without a commit rolls the transaction back, and with it the 42
            // just stored.
            db::Transaction transaction;
            ASSERT_OK(store_used_number(lock, lock.next_number(), day(15, 3, 2025)));
            // The document's own write failed: nothing of the transaction stays.
        }
        // Zero stands for no number used. Handing over 42 here would write it in spite of the
        // rollback.
        unlock_tbtd_numbering(lock, 0);
    });
    EXPECT_EQ(stored(id).last_number.get(), 41);
    driver.call([&] {
        NumberingLock lock;
        ASSERT_GT(lock_tbtd_numbering(Text<2>("FT"), lock).value(), 0);
        EXPECT_EQ(lock.next_number(), 42) << "the next document gets the number that was not used";
    });
}

TEST_F(Numbering, ALockLetGoWithoutANumberWritesNothingAndOneWithANumberNotYetStoredWritesIt) {
    const RecordId id = add(document_type("FT", DocumentKind::Invoice, 41));
    driver.call([&] {
        // No unlock follows: the lock is released when the object goes out of scope, and the
        // second block can take it again.
        NumberingLock lock;
        ASSERT_GT(lock_tbtd_numbering(Text<2>("FT"), lock).value(), 0);
    });
    EXPECT_EQ(stored(id).last_number.get(), 41) << "the lock went with its object, with no number";
    driver.call([&] {
        NumberingLock lock;
        ASSERT_GT(lock_tbtd_numbering(Text<2>("FT"), lock).value(), 0);
        // Nothing was stored beforehand, so the unlock itself writes the 42.
        unlock_tbtd_numbering(lock, lock.next_number(), day(15, 3, 2025));
    });
    EXPECT_EQ(stored(id).last_number.get(), 42) << "an order's caller writes the number at the unlock";
}

TEST_F(Numbering, ATypeWithoutACounterOfItsOwnNumbersOnThatOfItsKind) {
    add(document_type("01", DocumentKind::DeliveryNote, 7));
    add(document_type("02", DocumentKind::Invoice, 19));
    // Counts on 01, the delivery notes' type, whose 7 gives 8. The credit note type below counts
    // on the invoices' 02, whose 19 gives 20.
    add(document_type("DX", DocumentKind::DeliveryNote, -1));
    add(document_type("NX", DocumentKind::CreditNote, -1));
    driver.call([&] {
        struct Case {
            const char* type;
            const char* counted_on;
            std::int32_t next;
        };
        for (const Case c : {Case{"DX", "01", 8}, Case{"NX", "02", 20}}) {
            TBTDRecord type{};
            ASSERT_GT(must(db::find(type, DocumentTypeKey::by_code, Text<2>(c.type))), 0);
            NumberingLock lock;
            ASSERT_GT(lock_document_numbering(type, lock).value(), 0) << c.type;
            // The lock holds the type that owns the counter and not the one asked for, so a number
            // stored through it lands on the right record.
            EXPECT_EQ(lock.type().code, Text<2>(c.counted_on)) << c.type;
            EXPECT_EQ(lock.next_number(), c.next) << c.type;
        }
        NumberingLock lock;
        // An unknown code gives -1 as a plain value, and the lock stays empty.
        EXPECT_EQ(lock_tbtd_numbering(Text<2>("ZZ"), lock).value(), -1) << "no such type";
        EXPECT_FALSE(lock.held());
    });
}

TEST_F(Numbering, ATypeCountingOnAMissingTypeIsRefusedWithAMessage) {
    // Stored alone, without the invoice type 02 on whose counter it would number.
    add(document_type("NX", DocumentKind::CreditNote, -1));
    driver.call([&] {
        TBTDRecord type{};
        ASSERT_GT(must(db::find(type, DocumentTypeKey::by_code, Text<2>("NX"))), 0);
        NumberingLock lock;
        EXPECT_EQ(lock_document_numbering(type, lock), ErrorCode(msg::numbering_owner_missing))
            << "not -1, which stands for a user who stopped waiting and is told nothing";
        EXPECT_FALSE(lock.held());
    });
}

TEST_F(Numbering, ThePreviousYearCountsOnItsOwnFields) {
    TBTDRecord type = document_type("FT", DocumentKind::Invoice, 41, day(1, 3, 2025));
    // Kept far from the current year's 41, so that a number taken from the wrong pair of fields
    // shows at once: 301 and not 42.
    type.last_number_previous_year = 300;
    type.last_date_previous_year = day(20, 12, 2024);
    const RecordId id = add(type);
    driver.call([&] {
        // Set before the lock is taken, since the session's year decides which pair of fields is
        // read and written.
        session().fiscal_year = FiscalYear::Previous;
        NumberingLock lock;
        ASSERT_GT(lock_tbtd_numbering(Text<2>("FT"), lock).value(), 0);
        EXPECT_EQ(lock.next_number(), 301);
        unlock_tbtd_numbering(lock, 301, day(31, 12, 2024));
        session().fiscal_year = FiscalYear::Current;
    });
    const TBTDRecord after = stored(id);
    // The current year's counter must stay as it was, although the same record was written.
    EXPECT_EQ(after.last_number.get(), 41);
    EXPECT_EQ(after.last_number_previous_year.get(), 301);
    EXPECT_EQ(after.last_date_previous_year, day(31, 12, 2024));
}

} // namespace
