/*
 * Holds the schema tables against the C++ structs they describe, using the sample ledger archives,
 * and then tries the program's own seeds. Keys built from a record through the tables must equal,
 * byte for byte, those built by the typed key functions, and offsets must agree with the structs.
 * The seeds are written through set_field_from_text, whose refusals are tested last.
 */
#include "framework/runtime/dates.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/core/tbva.h"
#include "tests/records/ledger/entries.h"
#include "tests/records/ledger/schema.h"
#include "tests/support/testing.h"

// Gives the length without trailing blanks: "Fattura 12" gives 10, the last part of the key by
// text below.
Int16 sample::DBPNRecord::length() const { return static_cast<std::int16_t>(description.trimmed().size()); }

namespace {

using namespace sample;

ByteVector bytes_in(ByteView view) { return {view.begin(), view.end()}; }

template <class Record>
ByteVector filed_under(int number, const Record& record, int filing = 0) {
    // Both lookups are used without a check, so the archive and key number must exist; find_key
    // returns null for a number the archive lacks.
    const ArchiveKey& key = *schema().find(Record::archive_code)->find_key(number);
    ByteVector bytes(key.size);
    key.build(bytes_of(record), filing, bytes);
    return bytes;
}

ByteVector seeded(const ArchiveSchema& archive, SeedRow seed) {
    // Seeds name only some fields; the others keep the values of a cleared record.
    ByteVector record = archive.cleared_record();
    for (const SeedValue& value : seed)
        EXPECT_OK(set_field_from_text(*archive.find_field(value.field), record, value.text, 2026)) << value.field;
    return record;
}

template <class Record>
Record first_seed() {
    const ArchiveSchema& archive = *core_schema().find(Record::archive_code);
    return record_in<Record>(seeded(archive, archive.seeds.front()));
}

TEST(Schema, ATypedKeyGivesTheBytesThatARecordIsFiledUnder) {
    DBPNRecord entry;
    entry.description = "Fattura 12";
    entry.days = {DayNumber(1), DayNumber(2)};
    entry.limit.second = 9.50_dec;
    // The key holds the first six letters, the second day, the limit in the second currency and
    // the length. Given the text "AB" alone, it holds just that segment, padded to six.
    EXPECT_EQ(filed_under(3, entry), bytes_in(EntryKey::by_text("Fattur", DayNumber(2), Amount(9.50_dec), 10)));
    EXPECT_EQ(text_of(EntryKey::by_text(Text<2>("AB"))), "AB    ");

    DBRNRow row{.head = {7, 3}, .debit = "CASSA", .credit = "BANCA"};
    EXPECT_EQ(filed_under(code_value("ROWS"_cc), row), (ByteVector{7, 0, 0, 0, 3, 0}));
    // One row is filed twice under this key: filing 0 by its debit account, filing 1 by its credit
    // account.
    EXPECT_EQ(filed_under(2, row, 0), bytes_in(EntryRowKey::by_account("CASSA", 7, 0)));
    EXPECT_EQ(filed_under(2, row, 1), bytes_in(EntryRowKey::by_account("BANCA", 7, 1)));
}

TEST(Schema, TablesDescribeTheStructs) {
    const ArchiveSchema& entries = *schema().find("DBPN"_cc);
    EXPECT_EQ(entries.cleared_record(), bytes_in(bytes_of(DBPNRecord())));
    EXPECT_EQ(entries.counter.offset, offsetof(SystemStatus, last_journal_entry));
    EXPECT_EQ(entries.find_key(2), nullptr);
    EXPECT_EQ(entries.find_key(3)->segments[0].kind, ValueKind::FoldedText);
    EXPECT_EQ(entries.find_kind(2)->row_size, sizeof(InvoiceRow));

    const ArchiveField& credit = *entries.find_field("years[2].credit");
    // Subscripts count from 1: the years start at 68, the second lies one element of 20 further,
    // and credit is 8 into it, so 96.
    EXPECT_EQ(credit.offset, 68 + 20 + 8);
    EXPECT_TRUE(credit.posted && credit.owner == FieldOwner::Company);
    FormField entry;
    ASSERT_OK(FVFindFieldPath(DBPNRecord::layout().fields, {"MOES"_cc, 2, "TOAV"_cc}, entry));
    EXPECT_EQ(entry.offset, credit.offset);

    const ArchiveSchema& rows = *schema().find(entries.rows);
    EXPECT_EQ(rows.scope, ArchiveScope::AccountsGroup);
    EXPECT_EQ(rows.find_key(2)->filings, 2);
}

TEST(Schema, EverySeedOfTheProgramFitsItsField) {
    // The results are dropped because seeded itself reports a value that does not fit.
    for (const ArchiveSchema* archive : program_schema().archives())
        for (const SeedRow seed : archive->seeds)
            seeded(*archive, seed);

    EXPECT_EQ(first_seed<TBVARecord>().lire_per_unit, 1936.27_dec);
    EXPECT_EQ(to_underlying(first_seed<CommonData>().upgrades.get()), 0x77840u);
    EXPECT_EQ(first_seed<SystemStatus>().current_year_currency, AccountCurrency::Euro);
    EXPECT_EQ(first_seed<TBUTRecord>().current_year_end, day_from_calendar({2026, 12, 31}));
}

// The field has four bytes, so five letters and 2147483648, one above the signed maximum, are out
// of range. Malformed texts, such as 31 February or a decimal comma, give ER_PARAM instead.
TEST(Schema, AValueThatIsMalformedOrTooLargeChangesNothing) {
    const struct {
        ValueKind kind;
        std::string_view text;
        ErrorCode result;
    } cases[] = {{ValueKind::Text, "abcde", ER_RANGE},       {ValueKind::Signed, "2147483648", ER_RANGE},
                 {ValueKind::Signed, "12a", ER_PARAM},       {ValueKind::Unsigned, "-1", ER_RANGE},
                 {ValueKind::Date, "31/2/2026", ER_PARAM},   {ValueKind::Date, "1/1/2026/1", ER_PARAM},
                 {ValueKind::Decimal, "1,5", ER_PARAM},      {ValueKind::Decimal, "", ER_PARAM},
                 {ValueKind::Decimal, "167772.16", ER_RANGE}};
    for (const auto& [kind, text, result] : cases) {
        // Filled with 0xEE so that even a partial write before the refusal would show.
        ByteVector record(4, 0xEE);
        EXPECT_EQ(set_field_from_text({"value", kind, 0, 4}, record, text, 2026), result) << text;
        EXPECT_EQ(record, ByteVector(4, 0xEE));
    }
}

} // namespace
