// A handler reaches the record that its descriptor shows only as the struct of that archive, and of its kind.
#include "app/shell/archive_desc.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpe.h"
#include "records/ledger/dbpn.h"
#include "tests/support/testing.h"

#include <algorithm>

namespace {

TEST(ArchiveRecords, ARecordIsReadOnlyAsTheStructOfItsArchiveAndKind) {
    std::vector<FourCharCode> reported;
    const ErrorReporter previous =
        set_error_reporter([&](ErrorCode code, FourCharCode tag, std::string_view, Severity) {
            EXPECT_EQ(code, ER_REALITY_CHECK);
            reported.push_back(tag);
        });

    ArchiveDesc payees;
    payees.code = "DBPE"_cc;
    payees.window.record.assign(sizeof(DBPERecord), 0);
    EXPECT_EQ(payees.record_as<DBPERecord>(), static_cast<void*>(payees.window.record.data()));
    EXPECT_EQ(payees.record_as<DBCFRecord>(), nullptr) << "another archive's struct";
    payees.window.record.pop_back();
    EXPECT_EQ(std::as_const(payees).record_as<DBPERecord>(), nullptr) << "a struct longer than the record";
    // A handler that knows its archive has the record grown to the struct.
    payees.record_of<DBPERecord>().code = "P00001";
    EXPECT_EQ(payees.window.record.size(), sizeof(DBPERecord));
    EXPECT_EQ(payees.record_as<DBPERecord>()->code, Text<6>("P00001"));

    // The journal's record holds the entry of its current kind, in a buffer that fits the largest.
    ArchiveDesc journal;
    journal.code = "DBPN"_cc;
    journal.window.record.assign(std::max({sizeof(GeneralEntry), sizeof(VatEntry), sizeof(EuEntry)}), 0);
    journal.window.record_kind = to_underlying(EntryType::VatDocument);
    EXPECT_NE(journal.record_as<VatEntry>(), nullptr);
    EXPECT_EQ(journal.record_as<EuEntry>(), nullptr) << "an entry of another kind";

    set_error_reporter(previous);
    EXPECT_EQ(reported, (std::vector<FourCharCode>{"DBPE"_cc, "DBPE"_cc, "DBPN"_cc}));
}

} // namespace
