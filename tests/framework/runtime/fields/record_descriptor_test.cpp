/*
 * Describes C++ records by tables of fields and checks the code that finds, walks, clears, copies
 * and byte-swaps them through those tables. Invoice and InvoiceView hold the same field codes in a
 * different order and with other sizes, so a copy between them must match by code and convert each
 * value. Repeated groups are one entry followed by its members, whose offsets refer to the first
 * instance. The wide layouts do the same for records beyond 64 KB, with a separate layout for the
 * members. One test feeds in random layouts and watches the bytes around the record.
 */
#include "framework/runtime/fields/byte_order.h"
#include "framework/runtime/fields/field_value.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <random>

namespace {

// Takes size and offset from the member itself, so the table follows when a type or the order of
// members changes.
#define FIELD(Record, code, member, type)                                                                              \
    FormField { code, FieldType::type, sizeof(Record::member), offsetof(Record, member) }

struct Instalment {
    DayNumber due;
    Amount amount;
    Text<2> kind;

    bool operator==(const Instalment&) const = default;
};

// The group entry says that three entries belong to it and that it occurs three times. These
// members must follow it directly, so layouts insert all four together and in this order.
template <class Record>
constexpr std::array<FormField, 4> instalment_fields() {
    constexpr std::uint16_t start = offsetof(Record, instalments);
    return {{{"RATE"_cc, group_type(3), sizeof(Instalment), start, 3},
             {"SCAD"_cc, FieldType::Date, 2, start},
             {"IMPO"_cc, FieldType::Decimal, 8, start + offsetof(Instalment, amount)},
             {"TIPO"_cc, FieldType::Text, 2, start + offsetof(Instalment, kind)}}};
}

struct Invoice {
    Text<8> name;
    Int16 number;
    DayNumber date;
    Percent discount;
    std::array<Int16, 2> counts;
    std::array<Instalment, 3> instalments;

    static RecordLayout layout() {
        constexpr auto group = instalment_fields<Invoice>();
        // Static because the returned layout refers to this table after the function has ended.
        static constexpr FormField fields[] = {
            FIELD(Invoice, "NOME"_cc, name, Text),
            FIELD(Invoice, "NUME"_cc, number, Integer),
            FIELD(Invoice, "DATA"_cc, date, Date),
            FIELD(Invoice, "SCON"_cc, discount, Decimal),
            {"CONT"_cc, FieldType::Integer, 2, offsetof(Invoice, counts), 2},
            group[0],
            group[1],
            group[2],
            group[3],
        };
        return {fields, sizeof(Invoice)};
    }

    bool operator==(const Invoice&) const = default;
};

// Differs from Invoice on purpose: reversed order, wider numbers and name, and a third count that
// Invoice does not have.
struct InvoiceView {
    std::array<Instalment, 3> instalments;
    std::array<Int32, 3> counts;
    Amount discount;
    DayNumber date;
    Int32 number;
    Text<20> name;

    static RecordLayout layout() {
        constexpr auto group = instalment_fields<InvoiceView>();
        static constexpr FormField fields[] = {
            group[0],
            group[1],
            group[2],
            group[3],
            {"CONT"_cc, FieldType::Integer, 4, offsetof(InvoiceView, counts), 3},
            FIELD(InvoiceView, "SCON"_cc, discount, Decimal),
            FIELD(InvoiceView, "DATA"_cc, date, Date),
            FIELD(InvoiceView, "NUME"_cc, number, Integer),
            FIELD(InvoiceView, "NOME"_cc, name, Text),
        };
        return {fields, sizeof(InvoiceView)};
    }
};

Invoice sample_invoice() {
    return {Text<8>("Società"_w),
            -300,
            DayNumber(42'675),
            -2.50_dec,
            {1, -2},
            {{{DayNumber(1), 10.00_dec, "RB"}, {DayNumber(2), 20.00_dec, "RD"}, {DayNumber(3), 30.01_dec, "BO"}}}};
}

TEST(RecordDescriptor, FindsFieldsByNumberCodeAndPath) {
    const FieldTable fields = Invoice::layout().fields;
    // Fields are numbered from 1 in table order, and group members count too: IMPO is the eighth
    // of nine, so 0 and 10 find nothing.
    EXPECT_EQ(FVFindField(fields, "IMPO"_cc), 8);
    EXPECT_EQ(FVFindField(fields, 9), 9);
    for (const FieldKey missing : {FieldKey(0), FieldKey(10), FieldKey(-1), FieldKey("NONE"_cc)})
        EXPECT_EQ(FVFindField(fields, missing), ER_NOT_FOUND);

    FormField entry;
    // The answer is the number of the group, 6, while entry describes the member in the third
    // instance, two instalments further on.
    EXPECT_EQ(FVFindFieldPath(fields, {"RATE"_cc, 3, "IMPO"_cc}, entry), 6);
    EXPECT_EQ(entry.offset, offsetof(Invoice, instalments) + 2 * sizeof(Instalment) + offsetof(Instalment, amount));
    EXPECT_EQ(FVFindFieldPath(fields, {"CONT"_cc, 3}, entry), ER_RANGE);
    EXPECT_EQ(FVFindFieldPath(fields, {"RATE"_cc, 1, "NOME"_cc}, entry), ER_NOT_FOUND);
    // The failed searches left entry as the last success had set it.
    EXPECT_EQ(entry.id, "IMPO"_cc);

    Invoice invoice = sample_invoice();
    FieldRef field;
    // Answers with the previous value. The variable outlives the test, so it is set back to 1
    // below.
    EXPECT_EQ(FVSetIndexVariable(IndexVariable::E, 2), 1);
    ASSERT_OK(FVFieldRefPath(field, invoice, {"CONT"_cc, IndexVariable::E}));
    EXPECT_EQ(FVValueToText(field, FieldFormat(2)), "-2");
    EXPECT_EQ(FVSetIndexVariable(IndexVariable::E, 1), 2);
    EXPECT_EQ(FVSetIndexVariable(IndexVariable{'I'}, 1), -1);
    EXPECT_EQ(FVFieldRef(field, invoice, "NONE"_cc), ER_PARAM);
}

TEST(RecordDescriptor, ClearsAndWalksEveryInstance) {
    Invoice invoice = sample_invoice();
    std::string walked;
    const ErrorCode stopped = FVForEachField(invoice, [&](const FieldVisit& visit) {
        if (visit.entry.id == "TIPO"_cc)
            walked += std::to_string(visit.group->element) + std::string(text_of(visit.field.bytes));
        // An answer other than ok, even a positive one, ends the walk and is handed back. The
        // third instalment is therefore never visited.
        return walked.ends_with("RD") ? ErrorCode(5) : ok;
    });
    EXPECT_EQ(stopped, 5);
    EXPECT_EQ(walked, "1RB2RD");

    FVClearRecord(invoice);
    EXPECT_EQ(text_of(bytes_of(invoice)), text_of(bytes_of(Invoice{})));
}

TEST(RecordDescriptor, ARecordKeepsItsValuesInAnotherLayoutAndInStoredOrder) {
    const Invoice original = sample_invoice();
    InvoiceView view;
    // Invoice has only two counts, so the copy must leave this third one alone.
    view.counts[2] = 99;
    FVCopyMatchingFields(original, view);
    EXPECT_EQ(view.name, "Società"_w);
    EXPECT_EQ(view.number, -300);
    EXPECT_EQ(view.discount, -2.50_dec);
    EXPECT_EQ(view.counts, (std::array<Int32, 3>{1, -2, 99}));
    EXPECT_EQ(view.instalments, original.instalments);

    Invoice copy;
    FVCopyMatchingFields(view, copy);
    EXPECT_EQ(copy, original);

    BOFlipRecord(copy, FlipMode::ToStored);
    // Stored order also changes the character set of texts: the accented letter becomes 0x88.
    EXPECT_EQ(copy.name, "Societ\x88");
    // 2.50 is 250 hundredths, 0xFA. The magnitude now runs from the high byte, while the byte with
    // sign and scale stays in front.
    EXPECT_EQ(text_of(bytes_of(copy.discount)), std::string_view("\x82\0\0\xFA", 4));
    EXPECT_EQ(copy.instalments[2].due, DayNumber(0x300));
    Invoice texts_only = copy;
    // Converts only the texts; the numbers stay in stored order.
    BOFlipRecord(texts_only, FlipMode::TextsToHost);
    EXPECT_EQ(texts_only.name, original.name);
    EXPECT_EQ(texts_only.number, copy.number);
    BOFlipRecord(copy, FlipMode::ToHost);
    EXPECT_EQ(copy, original);
}

TEST(RecordDescriptor, ALayoutChangedInPlaceIsMatchedAgain) {
    FormField from[] = {{"AAAA"_cc, FieldType::Text, 4, 0}};
    FormField to[] = {{"AAAA"_cc, FieldType::Text, 4, 0}};
    Text<4> record;
    // Returns a view into record, so each result must be used before the next call.
    const auto copied = [&](std::string_view source) {
        record = "....";
        FVCopyMatchingFields({from, bytes_of(source)}, {to, writable_bytes_of(record)});
        return record.view();
    };
    EXPECT_EQ(copied("abcd"), "abcd");
    EXPECT_EQ(copied("  cd"), "cd  ");
    // The table changes while its address stays the same, so a match remembered by address alone
    // would still copy "abcd".
    to[0].id = "BBBB"_cc;
    EXPECT_EQ(copied("abcd"), "....");

    // Four integers of one byte against two of two bytes: both arrays take four bytes.
    from[0] = {"BBBB"_cc, FieldType::Integer, 1, 0, 4};
    to[0] = {"BBBB"_cc, FieldType::Integer, 2, 0, 2};
    EXPECT_EQ(copied("abcd"), "abcd") << "arrays of one total size are copied as they are";
}

TEST(RecordDescriptor, DamagedLayoutsTouchNothingOutsideTheRecord) {
    std::mt19937 random(1);
    const auto below = [&](unsigned limit) { return static_cast<std::uint16_t>(random() % limit); };
    const auto random_fields = [&] {
        std::vector<FormField> fields(1 + below(8));
        for (FormField& field : fields) {
            // One field in four is a group that claims up to eight members, often more than there
            // are entries after it.
            const FieldType type = below(4) == 0 ? group_type(below(9)) : FieldType{below(13)};
            // Only four codes occur, so the two layouts often share some. Offsets up to 49 and
            // sizes up to 19 reach beyond the record of 40 bytes.
            field = {FourCharCode{0x41414141u + below(4)}, type, below(20), below(50), below(4)};
        }
        return fields;
    };
    for (int round = 0; round < 3000; ++round) {
        const auto from = random_fields();
        const auto to = random_fields();
        ByteVector source(40);
        std::ranges::generate(source, std::ref(random));
        ByteVector guarded(120, 0xEE);
        // The record is the middle third. Once it is cut out, the 40 bytes on either side must
        // still hold the filler.
        const RecordDescriptor destination(to, ByteSpan(guarded).subspan(40, 40));
        FVClearRecord(destination);
        FVCopyMatchingFields({from, source}, destination);
        BOFlipRecord(destination, FlipMode::ToStored);
        for (const FormField& field : from)
            FVValueToText(field.in(ByteView(source)), FieldFormat::from_word(random()));
        guarded.erase(guarded.begin() + 40, guarded.begin() + 80);
        ASSERT_EQ(guarded, ByteVector(80, 0xEE));
    }
}

TEST(WideDescriptor, ReachesMembersThroughTheGroupsOwnLayout) {
    // Offsets above 65,535 do not fit the 16 bits of an ordinary field. They count from the start
    // of the record and describe the first instance.
    const WideField member_fields[] = {{"TIPO"_cc, FieldType::Text, 2, 70'000},
                                       {"NUME"_cc, FieldType::Integer, 2, 70'002}};
    const WideLayout members{member_fields};
    const WideLayout* groups[] = {&members};
    // The 0 in group_type selects the first entry of groups, not a number of members.
    const WideField fields[] = {{"ZETA"_cc, FieldType::Text, 70'000, 0}, {"RATE"_cc, group_type(0), 4, 70'000, 2}};
    // Positions in fields in the order of their codes: RATE comes before ZETA.
    const std::uint32_t sorted[] = {1, 0};
    const WideLayout layout{fields, 70'008, sorted, groups};

    WideField entry;
    EXPECT_EQ(FVFindFieldWide(layout, {"RATE"_cc, 2, "NUME"_cc}, entry), 1);
    // NUME starts at 70,002, and the second instance lies one group size of 4 further on.
    EXPECT_EQ(entry.offset, 70'006u);
    EXPECT_EQ(FVFindFieldWide(layout, {"RATE"_cc}, entry), ER_PARAM);

    ByteVector record(layout.record_size, 1);
    FVClearRecordWide({layout, record});
    // Sets the last byte of the second NUME. Flipping the numbers swaps its two bytes, so the 7
    // ends up in front of the zero.
    record.back() = 7;
    BOFlipValueRecord({layout, record}, FlipMode::Numbers);
    ByteVector copy(layout.record_size);
    FVCopyMatchingFieldsWide({layout, record}, {layout, copy});
    EXPECT_EQ(text_of(copy).substr(69'999), std::string_view("   \0\0  \7\0", 9));
}

TEST(ByteOrder, SizeListsAndImages) {
    ByteVector bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Swaps four bytes, skips two and swaps two. The last 4 does not fit in the two bytes left, so
    // the work stops and answers 8.
    EXPECT_EQ(BOFlipFields(bytes, {4, -2, 2, 4}), 8u);
    EXPECT_EQ(bytes, (ByteVector{3, 2, 1, 0, 4, 5, 7, 6, 8, 9}));

    struct {
        FormImageHead head{1, 8};
        FormField field{"NOME"_cc, FieldType::Text, 8};
    } image;
    BOFlipFormImage(writable_bytes_of(image), FlipDirection::ToStored);
    // In stored order the bytes of the code read as its four letters.
    EXPECT_EQ(text_of(bytes_of(image.field.id)), "NOME");
    BOFlipFormImage(writable_bytes_of(image), FlipDirection::ToHost);
    EXPECT_EQ(image.head.field_count, 1);
    EXPECT_EQ(image.field.size, 8);
}

} // namespace
