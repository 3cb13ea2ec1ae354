/*
 * Moves the next year's VAT figures of each party and register into the current year's place. Two
 * full scans, parties then registers, run in one transaction, and the first failed read or write
 * returns before the commit. When the closing of the year calls it, this transaction is nested in
 * the closing's.
 */
#include "app/fiscal/vat_year/vat_year.h"
#include "app/shell/dictionary.h"
#include "app/shell/progress.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/vat_year.h"

#include <algorithm>

namespace {

int record_count(FourCharCode archive) {
    std::int32_t count = 0;
    (void)QRMGetDBStatus(archive, 0, count);
    return std::max(count, 0);
}

} // namespace

ErrorCode roll_vat_year_data() {
    ProgressBox progress(program_text("AGDI"_cc),
                         std::max(1, record_count(DBCFRecord::archive_code) + record_count(TBRVRecord::archive_code)));
    // A record that could not be written would keep last year's figures while the year moves on: all or nothing.
    db::Transaction transaction;
    int n = 0;
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    for (DBCFRecord& party : parties) {
        progress.step(++n);
        // Slot 1 must be copied to slot 0 before it is emptied, or the following year's figures
        // would be lost.
        party.vat_lists[0] = party.vat_lists[1];
        party.vat_lists[1] = {};
        TRY(db::put(party, parties.id()));
    }
    TRY(parties.status());
    n = 0;
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    for (TBRVRecord& vat_register : registers) {
        progress.step(++n);
        // A register at protocol 812 for the year and 37 for the next goes to 37 and 0.
        vat_register.last_protocol = vat_register.last_protocol_next;
        vat_register.last_protocol_date = vat_register.last_protocol_date_next;
        vat_register.last_protocol_next = 0;
        TRY(db::put(vat_register, registers.id()));
    }
    TRY(registers.status());
    return transaction.commit();
}
