// The record windows of the ledger's archives that go by a code: only a new record's code may be typed, the list
// offers its copy window, and an import names a record by the key it carries.
#include "app/archives/archive_windows.h"
#include "app/ledger/payees/payees.h"
#include "database/database.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbil.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

template <class Record>
Bytes bytes_copy(const Record& record) {
    const ByteView bytes = bytes_of(record);
    return {bytes.begin(), bytes.end()};
}

/// The stored record as an import carries it, or with another key, which names no record.
template <class Record, auto Key, class Value>
Bytes imported(RecordId id, bool other, Value other_key) {
    Record record{};
    EXPECT_OK(db::read(record, id));
    if (other)
        record.*Key = other_key;
    return bytes_copy(record);
}

struct CodedCase {
    FourCharCode archive;
    std::string_view code_field; ///< empty where the program numbers the records
    FourCharCode copy_window;
    std::size_t key_end; ///< where the imported record's key ends
    std::function<ErrorCode()> append;
    std::function<Bytes(RecordId, bool)> import;
};

const std::vector<CodedCase>& coded_cases() {
    static const std::vector<CodedCase> cases = {
        {"DBBA"_cc, "BACD", "KOBA"_cc, offsetof(DBBARecord, code) + sizeof(DBBARecord::code),
         [] {
             DBBARecord branch{};
             branch.code = "B00042";
             branch.description = "Banca di Brescia";
             return db::append(branch);
         },
         [](RecordId id, bool other) { return imported<DBBARecord, &DBBARecord::code>(id, other, "B00099"); }},
        {"DBBZ"_cc, "BZCD", "KOBZ"_cc, offsetof(DBBZRecord, code) + sizeof(DBBZRecord::code),
         [] {
             DBBZRecord account{};
             account.code = "CC0001";
             account.description = "Conto corrente";
             return db::append(account);
         },
         [](RecordId id, bool other) { return imported<DBBZRecord, &DBBZRecord::code>(id, other, "CC0099"); }},
        {"DBCF"_cc, "CFCD", "KOCF"_cc, offsetof(DBCFRecord, code) + sizeof(DBCFRecord::code),
         [] {
             DBCFRecord customer{};
             FVClearRecord(RecordDescriptor(customer));
             customer.code = "C00042";
             customer.name = "Rossi S.r.l.";
             return db::append(customer);
         },
         [](RecordId id, bool other) { return imported<DBCFRecord, &DBCFRecord::code>(id, other, "C00099"); }},
        {"DBPE"_cc, "PECD", "KOPE"_cc, offsetof(DBPERecord, code) + sizeof(DBPERecord::code),
         [] {
             DBPERecord payee{};
             payee.code = "P00007";
             payee.name = "Studio Bianchi";
             return db::append(payee);
         },
         [](RecordId id, bool other) { return imported<DBPERecord, &DBPERecord::code>(id, other, "P00099"); }},
        // An operation goes by its internal number, the record's first four bytes.
        {"DBIL"_cc, "", "KOIL"_cc, sizeof(RecordHead::number),
         [] {
             DBILRecord operation{};
             operation.vat_number = "01234567890";
             TRY(db::append(operation));
             return db::append(operation);
         },
         [](RecordId id, bool other) {
             DBILRecord operation{};
             EXPECT_OK(db::read(operation, id));
             if (other)
                 operation.head.number = operation.head.number.get() + 10;
             return bytes_copy(operation);
         }},
    };
    return cases;
}

class CodedWindows : public EmptyArchiveProgram {};

TEST_F(CodedWindows, OnlyANewRecordsCodeIsTypedAndTheListOffersItsCopy) {
    for (const CodedCase& c : coded_cases()) {
        SCOPED_TRACE(code_to_text(c.archive));
        RecordId id = 0;
        driver.call([&] {
            const ErrorCode stored = c.append();
            ASSERT_GT(stored.value(), 0);
            id = stored.value();
            EXPECT_EQ(find_archive_desc(c.archive)->copy_window, c.copy_window);
        });
        if (c.code_field.empty())
            continue;
        {
            const DialogDriver window = open_table(c.archive, RecordCommand::New);
            EXPECT_FALSE(FormDriver(driver, window).is_protected(c.code_field));
        }
        const DialogDriver window = open_table(c.archive, RecordCommand::ShowRecord, id);
        EXPECT_TRUE(FormDriver(driver, window).is_protected(c.code_field));
    }
}

/// An import names a record by the key it carries; another key, or a record too short to carry one, names none.
TEST_F(CodedWindows, AnImportedRecordIsFoundByItsKey) {
    for (const CodedCase& c : coded_cases()) {
        SCOPED_TRACE(code_to_text(c.archive));
        driver.call([&] {
            const ErrorCode stored = c.append();
            ASSERT_GT(stored.value(), 0);
            ArchiveDesc& archive = *find_archive_desc(c.archive);
            const auto find = [&](ByteView bytes) {
                return archive.handler(archive, ArchiveEvent::FindKey, {}, bytes);
            };
            const Bytes same = c.import(stored.value(), false);
            EXPECT_EQ(find(same).value(), stored.value());
            EXPECT_LE(find(c.import(stored.value(), true)).value(), 0);
            EXPECT_LE(find(ByteView(same).first(c.key_end - 2)).value(), 0);
        });
    }
}

} // namespace
