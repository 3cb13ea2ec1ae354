#include "database/record_lock.h"
#include "records/core/tbmf.h"
#include "tests/database/books.h"

namespace {

TBMFRecord stored_meter(RecordId id) {
    TBMFRecord meter;
    must(db::read(meter, id));
    return meter;
}

/// A till posts its receipts to the meter's counter while the meter's window holds the record locked.
void post_receipt(RecordId id, std::int32_t number) {
    must(db::modify<TBMFRecord>(id, [number](TBMFRecord& meter) {
        meter.last_receipt = number;
        meter.last_receipt_date = DayNumber(46000 + number);
    }));
}

TEST_P(Books, ASavedTableRecordKeepsTheCountersThatPostingsAdvancedMeanwhile) {
    TBMFRecord meter;
    meter.code = "CAS1";
    meter.description = "Cassa";
    meter.last_receipt = 10;
    const RecordId id = db::append(meter).value();
    const auto update = [id](const TBMFRecord& edited) {
        return QRMProcessReq(*new_request("TBMF"_cc, RequestCode::Update, id, bytes_of(edited)));
    };

    {
        const db::RecordLock lock("TBMF"_cc, id);
        const QRMRequestRef read = new_request("TBMF"_cc, RequestCode::Read, id);
        ASSERT_OK(QRMProcessReq(*read));
        TBMFRecord edited = record_in<TBMFRecord>(QRMGetMasterPtr(*read));
        post_receipt(id, 11);
        edited.description = "Cassa principale";
        ASSERT_OK(update(edited));
        EXPECT_EQ(stored_meter(id).description, "Cassa principale");
        EXPECT_EQ(stored_meter(id).last_receipt, 11);
        EXPECT_EQ(stored_meter(id).last_receipt_date, DayNumber(46011));

        // A number the user typed is stored; a later save of the same copy is compared with what it sent.
        edited.last_receipt = 20;
        ASSERT_OK(update(edited));
        EXPECT_EQ(stored_meter(id).last_receipt, 20);
        post_receipt(id, 21);
        edited.description = "Cassa 1";
        ASSERT_OK(update(edited));
        EXPECT_EQ(stored_meter(id).last_receipt, 21);
        EXPECT_EQ(stored_meter(id).description, "Cassa 1");
    }

    // Read without the lock, the record is written as it was sent: the lock is what an edit holds.
    const QRMRequestRef read = new_request("TBMF"_cc, RequestCode::Read, id);
    ASSERT_OK(QRMProcessReq(*read));
    TBMFRecord edited = record_in<TBMFRecord>(QRMGetMasterPtr(*read));
    edited.last_receipt = 5;
    ASSERT_OK(update(edited));
    EXPECT_EQ(stored_meter(id).last_receipt, 5);
}

TEST_P(Books, ACounterStaysAdvancedWhateverElseTheLockHolderReadsOfTheRecordMeanwhile) {
    TBMFRecord meter;
    meter.code = "CAS1";
    meter.last_receipt = 10;
    const RecordId id = db::append(meter).value();
    const auto read = [id] {
        const QRMRequestRef request = new_request("TBMF"_cc, RequestCode::Read, id);
        must(QRMProcessReq(*request));
        return record_in<TBMFRecord>(QRMGetMasterPtr(*request));
    };
    const auto update = [id](const TBMFRecord& edited) {
        return QRMProcessReq(*new_request("TBMF"_cc, RequestCode::Update, id, bytes_of(edited)));
    };
    const db::RecordLock lock("TBMF"_cc, id);
    TBMFRecord edited = read();
    post_receipt(id, 11);
    // A lookup or a list of the same workstation reads the record again, and its window keeps the copy it has.
    EXPECT_EQ(read().last_receipt, 11);
    edited.description = "Cassa principale";
    ASSERT_OK(update(edited));
    EXPECT_EQ(stored_meter(id).last_receipt, 11);
    EXPECT_EQ(stored_meter(id).description, "Cassa principale");

    // The window shows the record again after its save, and saves that copy once more after another receipt.
    edited = read();
    post_receipt(id, 12);
    edited.description = "Cassa 1";
    ASSERT_OK(update(edited));
    EXPECT_EQ(stored_meter(id).last_receipt, 12);
    EXPECT_EQ(stored_meter(id).last_receipt_date, DayNumber(46012));
}

} // namespace
