// The fields of the telematic fiscal files: the self-naming slots, the positional records built from a table of
// columns, and the records that carry the slots.
#include "framework/runtime/dates.h"
#include "framework/runtime/international.h"
#include "records/rules/telematic_records.h"
#include "resources/fiscal/telematic.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The result is dereferenced, so the date must exist in the calendar.
DayNumber day(int year, int month, int day_of_month) { return *day_from_calendar({year, month, day_of_month}); }

std::vector<std::string> views(const NSPSlots& slots) {
    std::vector<std::string> result;
    for (const NSPSlot& slot : slots)
        result.emplace_back(slot.view());
    return result;
}

// Slot values are 16 characters wide, and those other than text stand at the right. `text` must
// not be longer than that, or the unsigned subtraction would wrap around.
std::string value(std::string_view text) { return std::string(16 - text.size(), ' ') + std::string(text); }

TEST(TelematicSlots, FieldCodesCountRowsInThreeDigits) {
    EXPECT_EQ(make_nsp_field_code("FE", 7, "010"), "FE007010");
    EXPECT_EQ(make_nsp_field_code("FE", 12, "010"), "FE012010");
    EXPECT_EQ(make_nsp_field_code("TA", 99, "001"), "TA099001");
}

TEST(TelematicSlots, EachKindFillsItsValue) {
    NSPSlots slots;
    add_nsp_flag_slot(slots, "FE", 1, "003");
    add_nsp_date_slot(slots, "FE", 1, "007", day(2012, 3, 5));
    add_nsp_date_slot(slots, "FE", 1, "008", DayNumber());
    add_nsp_int_slot(slots, "FA", 2, "004", 12);
    add_nsp_country_slot(slots, "BL", 1, "006", "39  ");
    add_nsp_country_slot(slots, "BL", 1, "009", "1234");
    add_nsp_text_slots(slots, "FE", 1, "009", "        ");
    add_nsp_text_slots(slots, "FE", 1, "009", "12/A\tbis");
    // Eight calls give six slots: the empty date and the blank text add none. The country code is
    // brought to three digits, "39" becoming "039" and "1234" being cut to "123".
    EXPECT_EQ(views(slots), (std::vector<std::string>{
                                "FE001003" + value("1"), "FE001007" + value("05032012"), "FA002004" + value("12"),
                                "BL001006" + value("039"), "BL001009" + value("123"),
                                "FE001009"
                                "12/A bis        ", // a tab would break the line
                            }));
}

TEST(TelematicSlots, LongTextsGoOnInSlotsOfTheSameCode) {
    NSPSlots slots;
    // The first slot holds 16 characters. Each further one starts with "+" and has room for 15, so
    // 40 characters split into 16 + 15 + 9 and the last slot is filled up with spaces.
    add_nsp_text_slots(slots, "BL", 1, "007", std::string(16, 'a') + std::string(15, 'b') + std::string(9, 'c'));
    EXPECT_EQ(views(slots),
              (std::vector<std::string>{"BL001007" + std::string(16, 'a'), "BL001007+" + std::string(15, 'b'),
                                        "BL001007+" + std::string(9, 'c') + std::string(6, ' ')}));

    slots.clear();
    add_nsp_text_slots(slots, "FN", 1, "007", std::string(60, 'x') + "   ");
    // 60 characters split into 16 + 15 + 15 + 14. The three trailing spaces do not count, since 63
    // would need a fifth slot.
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[3].value(), "+" + std::string(14, 'x') + " ");
}

TEST(TelematicSlots, AmountsAreWrittenAsAsked) {
    struct Case {
        Amount amount;
        AmountWriting writing;
        std::string_view text;
        // The amount is passed by reference and comes back as it was written: 1234.99 cut to
        // "1234" leaves 1234 behind.
        Amount afterwards;
    };
    // Cutting goes towards zero for both signs, so -1234.99 gives -1234. `HalfUp` rounds a half
    // away from zero, so -1234.50 becomes -1235. `Stored` keeps the decimals and writes them after
    // a comma.
    const Case cases[] = {
        {1234.99_dec, AmountWriting::Cut, "1234", 1234_dec},
        {-1234.99_dec, AmountWriting::Cut, "-1234", -1234_dec},
        {0.99_dec, AmountWriting::Cut, "0", 0_dec},
        {-0.99_dec, AmountWriting::Cut, "0", 0_dec}, // never "-0"
        {999999.99_dec, AmountWriting::Cut, "999999", 999999_dec},
        {1234.50_dec, AmountWriting::HalfUp, "1235", 1235_dec},
        {-1234.50_dec, AmountWriting::HalfUp, "-1235", -1235_dec},
        {1234.49_dec, AmountWriting::HalfUp, "1234", 1234_dec},
        {-0.4_dec, AmountWriting::HalfUp, "0", 0_dec},
        {1234.50_dec, AmountWriting::Stored, "1234,50", 1234.50_dec},
        {-0.00_dec, AmountWriting::Stored, "0,00", 0_dec},
    };
    for (const Case& c : cases) {
        NSPSlots slots;
        Amount amount = c.amount;
        ASSERT_TRUE(add_nsp_amount_slot(slots, "FE", 1, "010", amount, c.writing).succeeded()) << c.text;
        ASSERT_EQ(slots.size(), 1u);
        EXPECT_EQ(slots[0].value(), value(c.text));
        EXPECT_EQ(amount, c.afterwards) << c.text;
    }
}

TEST(TelematicSlots, AnAmountTooWideForItsSlotAddsNone) {
    NSPSlots slots;
    // 17 digits and the sign need 18 characters, and a slot has 16. The call reports the error and
    // adds nothing, rather than cutting the number.
    Amount huge = -12345678901234567_dec;
    EXPECT_EQ(add_nsp_amount_slot(slots, "FE", 1, "010", huge), msg::telematic_value_too_long);
    EXPECT_TRUE(slots.empty());
}

// Each column gives a position counted from 0, a width, a kind and the name under which
// `sample_values` sets its value. A column starts no earlier than the one before it ends, as in 1
// + 16 = 17. Positions 25 to 88 belong to no column and come out blank.
constexpr TelematicColumn sample_record[] = {
    fixed_column(0, "B"),
    {1, 16, TelematicKind::Text, "Codice fiscale"},
    {17, 8, TelematicKind::Number, "Modulo"},
    {89, 17, TelematicKind::Digits, "Protocollo"},
    {106, 5, TelematicKind::LeftDigits, "CAP"},
    {111, 8, TelematicKind::Date, "Nascita"},
    {119, 8, TelematicKind::Date, "Impegno"},
    {127, 1, TelematicKind::Flag, "Firma"},
    {128, 1, TelematicKind::Flag, "Conferma"},
    {129, 10, TelematicKind::Upper, "Cognome"},
    {139, 13, TelematicKind::Amount, "Imponibile"},
    {152, 11, TelematicKind::Amount, "Imposta"},
};

TelematicValues sample_values() {
    TelematicValues values;
    values.set_text("Codice fiscale", "RSSMRA70A01H501S");
    values.set_number("Modulo", 1);
    values.set_text("Protocollo", "1234  ");
    values.set_text("CAP", "401  ");
    values.set_date("Nascita", day(1970, 1, 1));
    values.set_flag("Firma", true);
    values.set_text("Cognome", "Nicol\xF2\x01x\xFF");
    values.set_amount("Imponibile", 1234.50_dec, AmountWriting::Stored);
    values.set_amount("Imposta", 271.59_dec, AmountWriting::HalfUp);
    return values;
}

TEST(TelematicRecords, ColumnsStandAtTheirPositions) {
    // The expected "1234,50" needs a comma as the decimal sign of the international settings.
    ASSERT_EQ(international().decimal_point, ',');
    std::string record;
    TelematicFault fault;
    ASSERT_TRUE(fill_telematic_record(sample_record, sample_values(), "B", record, fault).succeeded());
    ASSERT_EQ(record.size(), telematic_record_length);
    EXPECT_EQ(record.substr(1897), "A\r\n");
    EXPECT_EQ(record.substr(0, 25), "BRSSMRA70A01H501S00000001");
    EXPECT_EQ(record.substr(25, 64), std::string(64, ' '));
    // `Digits` drops the trailing spaces and fills with zeros on the left, while `LeftDigits`
    // fills on the right: "401" becomes "40100".
    EXPECT_EQ(record.substr(89, 17), "00000000000001234");
    EXPECT_EQ(record.substr(106, 5), "40100");
    // A date that was not set fills its 8 places with zeros, and below, a flag that was not set
    // gives "0".
    EXPECT_EQ(record.substr(111, 16), "0101197000000000");
    EXPECT_EQ(record.substr(127, 2), "10");
    // In Windows-1252 the letters at F2 and FF have their capitals at D2 and 9F. The control
    // character becomes a space, so the letters after it keep their places.
    EXPECT_EQ(record.substr(129, 10), "NICOL\xD2 X\x9F ");
    EXPECT_EQ(record.substr(139, 24), "      1234,50        272");
    EXPECT_EQ(record.substr(163, 1897 - 163), std::string(1897 - 163, ' '));

    // A shorter record has the same three closing characters at its own end, 1797 + 3 = 1800.
    ASSERT_TRUE(fill_telematic_record(sample_record, sample_values(), "0", record, fault, 1800).succeeded());
    ASSERT_EQ(record.size(), 1800u);
    EXPECT_EQ(record.substr(1797), "A\r\n");
}

TEST(TelematicRecords, ANumberTooWideStopsTheRecordAndNamesIt) {
    TelematicValues values = sample_values();
    // Nine digits do not fit a column of eight. On failure the caller's string keeps its text, and
    // the fault names the record and the column.
    values.set_number("Modulo", 123456789);
    std::string record = "untouched";
    TelematicFault fault;
    EXPECT_EQ(fill_telematic_record(sample_record, values, "B", record, fault), msg::telematic_value_too_long);
    EXPECT_EQ(record, "untouched");
    EXPECT_EQ(fault.record, "B");
    EXPECT_EQ(fault.field, "Modulo");

    values = sample_values();
    values.set_amount("Imposta", 123456789012.5_dec, AmountWriting::Stored);
    EXPECT_EQ(fill_telematic_record(sample_record, values, "B", record, fault), msg::telematic_value_too_long);
    EXPECT_EQ(fault.field, "Imposta");
}

TEST(TelematicRecords, IntegersFillTheirFields) {
    struct Case {
        std::int64_t number;
        std::size_t width;
        char fill;
        std::string_view text;
    };
    const Case cases[] = {{2012, 4, '0', "2012"}, {1, 8, '0', "00000001"}, {0, 4, '0', "0000"}, {42, 5, ' ', "   42"}};
    for (const Case& c : cases) {
        // The width is that of the string passed in, and a question mark left over would show a
        // place not written.
        std::string field(c.width, '?');
        ASSERT_TRUE(put_right_aligned_int(field, c.number, c.fill).succeeded());
        EXPECT_EQ(field, c.text);
    }
    std::string narrow(4, '?');
    EXPECT_EQ(put_zero_padded_int(narrow, 12345), msg::telematic_value_too_long);
}

TEST(TelematicRecords, SlotsGoSeventyFiveToARecord) {
    NSPSlots slots;
    for (int i = 0; i < 76; ++i)
        add_nsp_int_slot(slots, "FE", i % 6 + 1, "001", i);
    const std::string head = "D" + std::string(88, ' ');
    const auto records = nsp_slot_records(std::span(slots).first(75), head, 75);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].substr(89, 24), slots[0].view());
    // The 75th slot starts at 89 + 74 × 24 = 1865 and ends before 1889, which leaves 8 spaces
    // before the closing characters.
    EXPECT_EQ(records[0].substr(89 + 74 * 24, 24), slots[74].view());
    EXPECT_EQ(records[0].substr(1889), "        A\r\n");

    const auto two = nsp_slot_records(slots, head, 75);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].substr(0, 89), head);
    EXPECT_EQ(two[1].substr(89, 24), slots[75].view());
    EXPECT_EQ(two[1].substr(113, 74 * 24), std::string(74 * 24, ' '));

    // With 70 slots to a record, the 71st opens a second one, right after the head of one
    // character.
    const auto list = nsp_slot_records(std::span(slots).first(71), "1", 70, 1800);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].size(), 1800u);
    EXPECT_EQ(list[1].substr(1, 24), slots[70].view());
    EXPECT_EQ(list[1].substr(1797), "A\r\n");
    // Without slots there is no record at all, not one with the head alone.
    EXPECT_TRUE(nsp_slot_records({}, head, 75).empty());
}

} // namespace

namespace {

std::vector<std::string> three_records() {
    std::vector<std::string> records;
    for (const char letter : {'A', 'B', 'Z'})
        records.push_back(letter + std::string(telematic_record_length - 4, ' ') + "A\r\n");
    return records;
}

TEST(TelematicFiles, AFailedWriteKeepsTheEarlierFile) {
    const std::filesystem::path target = sandbox_path("modelli.txt");
    write_file(target, "earlier");
    // The folder is a plain file: nothing can be created in it.
    write_file(sandbox_path("folder"), "not a folder");
    EXPECT_TRUE(
        write_telematic_file(spec_from_native_path(sandbox_path("folder/modelli.txt").string()), three_records())
            .failed());

    const auto entries = [] { return std::distance(std::filesystem::directory_iterator(sandbox_path()), {}); };
    const auto before_writing = entries();
    // A file may grow to 3000 bytes only: the second record fails half way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered, because an unprivileged process may raise it again up to the
    // hard limit.
    small.rlim_cur = 3000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is back, since the limit holds for every file
    // the process writes.
    const ErrorCode written = write_telematic_file(spec_from_native_path(target.string()), three_records());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_TRUE(written.failed());
    // The old text must survive, which rules out emptying or overwriting the target before all the
    // records are written.
    EXPECT_EQ(read_file(target), "earlier");
    EXPECT_EQ(entries(), before_writing); // nor is anything left beside it

    // The same records go through under the old limit, so it was the limit that made the write
    // above fail.
    ASSERT_TRUE(write_telematic_file(spec_from_native_path(target.string()), three_records()).succeeded());
    EXPECT_EQ(std::filesystem::file_size(target), 3 * telematic_record_length);
}

} // namespace
