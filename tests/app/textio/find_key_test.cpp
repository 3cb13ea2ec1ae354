// How an import finds the stored record that a record read from a file stands for: every archive's handler answers
// by the archive's key 1, with the record id, 0 when no record has that key, or a failure.
#include "app/shell/archive_desc.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "records/ledger/dbpn.h"
#include "records/schema.h"
#include "tests/app/support/first_start.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

ErrorCode ask_handler(ArchiveDesc& archive, ByteView record) {
    ByteVector copy(record.begin(), record.end());
    return archive.handler(archive, ArchiveEvent::FindKey, {}, Arg(ByteSpan(copy)));
}

/// The first stored record by key 1, after storing one as it comes, without rules, when there is none.
std::optional<std::pair<RecordId, ByteVector>> some_stored_record(const ArchiveSchema& schema) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        ByteVector record(schema.size, 0);
        db::ByteScan scan(schema.code, 1);
        const bool found = scan.next(record);
        const RecordId id = found ? scan.id() : 0;
        if (scan.status().failed())
            return std::nullopt;
        if (found)
            return std::pair{id, record};
        if (attempt == 0 && QRMPutArchFromRecID(schema.code, 0, ByteVector(schema.size, 0)).failed())
            return std::nullopt;
    }
    return std::nullopt;
}

/// The record with one byte of its key 1 changed, so that it names another record.
std::optional<ByteVector> with_other_key(const ArchiveSchema& schema, const ByteVector& record) {
    const ArchiveKey* key = schema.find_key(1);
    ByteVector original(key->size), changed(key->size);
    key->build(record, 0, original);
    for (std::size_t n = 0; n < record.size(); ++n) {
        ByteVector other = record;
        other[n] = static_cast<std::uint8_t>(other[n] == 'Q' ? 'K' : 'Q');
        key->build(other, 0, changed);
        if (changed != original)
            return other;
    }
    return std::nullopt;
}

class FindKey : public EmptyArchiveProgram {};

TEST_F(FindKey, EveryArchiveAnswersByItsFirstKey) {
    int asked = 0;
    driver.call([&] {
        for (const ArchiveSchema* schema : program_schema().archives()) {
            ArchiveDesc* archive = find_archive_desc(schema->code);
            if (!archive || !schema->find_key(1))
                continue;
            const std::string name = code_to_text(schema->code);
            // A company's configuration is never imported.
            if (schema->code == "SYST"_cc || schema->code == "TBXF"_cc) {
                EXPECT_LT(ask_handler(*archive, ByteVector(schema->size, 0)), ok) << name;
                continue;
            }
            const auto stored = some_stored_record(*schema);
            ASSERT_TRUE(stored) << name;
            EXPECT_EQ(ask_handler(*archive, stored->second), stored->first) << name;
            const std::optional<ByteVector> other = with_other_key(*schema, stored->second);
            ASSERT_TRUE(other) << name;
            // An aggregation of cost centres is found by its code, which the members of others name, whatever its
            // number.
            if (schema->code == "DBCA"_cc)
                EXPECT_EQ(ask_handler(*archive, *other), stored->first) << name << ": the same code";
            else
                EXPECT_EQ(ask_handler(*archive, *other), ok) << name << ": none has that key";
            ++asked;
        }
    });
    EXPECT_GT(asked, 30);
}

TEST_F(FindKey, AJournalEntryIsFoundByItsNumberInTheLayoutOfItsType) {
    driver.call([] {
        ArchiveDesc& journal = *find_archive_desc("DBPN"_cc);
        ASSERT_OK(QRMPutArchFromRecID("DBPN"_cc, 0, bytes_of(DBPNRecord{})));
        const auto stored = some_stored_record(*program_schema().find("DBPN"_cc));
        ASSERT_TRUE(stored);
        const RecordId id = stored->first;
        const std::int32_t number = reinterpret_cast<const DBPNRecord*>(stored->second.data())->head.number.get();
        ASSERT_GT(number, 0);
        TakingsEntry takings{};
        takings.head.number = number;
        takings.type = EntryType::Takings;
        EXPECT_EQ(ask_handler(journal, bytes_of(takings)), id);
        takings.head.number = number + 1;
        EXPECT_EQ(ask_handler(journal, bytes_of(takings)), ok);
        EXPECT_LT(ask_handler(journal, {}), ok);
    });
}

} // namespace
