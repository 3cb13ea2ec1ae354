/*
 * Packs selection conditions into the binary block that match_record_filter reads, runs them
 * against one sample record, and checks which archives is_archive_per_company keeps per company.
 * Small builders, one for each field of the record, go through on_field to get offset, size and
 * operand bytes, and packed puts a header before the finished conditions. The tests then compare
 * the outcome with a table, so a new case needs just a row there.
 */
#include "framework/runtime/decimal.h"
#include "records/archive_scope.h"
#include "records/record_filter.h"
#include "tests/support/testing.h"

namespace {

using Operator = ConditionOperator;
using enum ConditionOperator;

// The values sit where a wrong comparison shows: 256 is stored as 00 01 00 00, so comparing bytes
// from the first would put it below 255, and day 46000 would be negative as a signed 16-bit
// number.
struct Party {
    Text<6> name = "Rossi";
    Int32 number = 256;
    DayNumber since{46000};
    UInt32 at = 9 * 3600 * 1000; ///< milliseconds since midnight
    UInt16 flags = 0x8001;
    Amount balance = -1.5_dec;
};

// Operands are copied as raw bytes with their length beside them and no check of the room, so they
// must fit the condition's fixed buffers.
SelectionCondition on_field(Operator operation, FieldType type, int offset, int size, ByteView first, ByteView second) {
    SelectionCondition condition{
        .operation = operation, .field_type = type, .field_offset = offset, .field_size = size};
    std::ranges::copy(first, condition.first.begin());
    std::ranges::copy(second, condition.second.begin());
    condition.first_length = static_cast<int>(first.size());
    condition.second_length = static_cast<int>(second.size());
    return condition;
}

SelectionCondition name(Operator operation, std::string_view first, std::string_view second = {}) {
    return on_field(operation, FieldType::Text, offsetof(Party, name), 6, bytes_of(first), bytes_of(second));
}

SelectionCondition number(Operator operation, std::int32_t value) {
    return on_field(operation, FieldType::Integer, offsetof(Party, number), 4, bytes_of(value), {});
}

SelectionCondition since(Operator operation, int day) {
    return on_field(operation, FieldType::Date, offsetof(Party, since), 2, bytes_of(DayNumber(day)), {});
}

SelectionCondition balance(Operator operation, Amount value) {
    return on_field(operation, FieldType::Decimal, offsetof(Party, balance), 8, bytes_of(value), {});
}

SelectionCondition at(Operator operation, std::uint32_t milliseconds) {
    return on_field(operation, FieldType::Time, offsetof(Party, at), 4, bytes_of(milliseconds), {});
}

SelectionCondition flags(Operator operation, std::uint16_t value, std::uint16_t options) {
    SelectionCondition condition =
        on_field(operation, FieldType::Integer, offsetof(Party, flags), 2, bytes_of(value), {});
    condition.options = options;
    return condition;
}

// A OneOf list has no terminator: its first condition carries the number of entries in
// second_length, and the entries follow one after the other.
SelectionCondition list_of(int count, SelectionCondition first) {
    first.second_length = count;
    return first;
}

// The block is a 32-bit 1, one entry for DBCF with the number of conditions, then the conditions
// back to back.
ByteVector packed(const std::vector<SelectionCondition>& conditions) {
    std::string block(text_of(bytes_of(Int32(1))));
    block += text_of(bytes_of(PackedConditionsEntry{"DBCF"_cc, static_cast<int>(conditions.size()), 16}));
    for (const SelectionCondition& condition : conditions)
        block += text_of(bytes_of(condition));
    return {block.begin(), block.end()};
}

TEST(RecordFilter, AppliesEachOperator) {
    // Order comparisons of text look only as far as the operand reaches: "Rossi" is not less than
    // "r" but is less or equal, and lies between "A" and "R" yet beyond "RN". Equal takes the
    // whole text, so "ROS" fails. A list that announces three entries but holds two is refused
    // although 256 matches its first, while the operator number 77 lets the record pass.
    const std::pair<std::vector<SelectionCondition>, bool> cases[] = {
        {{}, true},
        {{name(Equal, "ROSSI")}, true},
        {{name(Equal, "ROS")}, false},
        {{name(NotEqual, "ROS"), name(BeginsWith, "ros"), name(Contains, "SS")}, true},
        {{name(Contains, "SS"), name(Contains, "x")}, false},
        {{name(Less, "r")}, false},
        {{name(LessOrEqual, "r"), name(Greater, "RA")}, true},
        {{name(Between, "A", "R")}, true},
        {{name(Between, "A", "RN")}, false},
        {{list_of(2, name(OneOf, "Ross")), name(OneOf, "rossi")}, true},
        {{list_of(2, number(OneOf, 1)), number(OneOf, 2)}, false},
        {{list_of(3, number(OneOf, 256)), number(OneOf, 2)}, false},
        {{number(Greater, 255), number(GreaterOrEqual, -1), number(BeginsWith, 256)}, true},
        {{since(Greater, 30000)}, true},
        {{balance(Equal, -1.50_dec), balance(Less, -1_dec)}, true},
        // No time of day, all bits set, comes after every time.
        {{at(Less, 0xFFFFFFFF), at(Greater, 8 * 3600 * 1000)}, true},
        // A flags word with its top bit set is no negative number; an integer with a sign is.
        {{flags(Greater, 0x8000, condition_unsigned), flags(Less, 0x8002, condition_unsigned)}, true},
        {{flags(Less, 1, 0)}, true},
        {{number(Operator{77}, 0)}, true}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(match_record_filter("DBCF"_cc, bytes_of(Party()), packed(cases[i].first)), cases[i].second) << i;
}

// An empty block filters nothing, so the loop of shortened blocks starts at one byte. The record
// one byte short ends inside balance, its last field, and is refused.
TEST(RecordFilter, PassesOtherArchivesAndRefusesABlockThatReachesOutside) {
    const ByteVector block = packed({balance(NotEqual, 0_dec)});
    const Party party;
    EXPECT_TRUE(match_record_filter("DBMG"_cc, {}, block));
    EXPECT_TRUE(match_record_filter("DBCF"_cc, bytes_of(party), {}));
    EXPECT_FALSE(match_record_filter("DBCF"_cc, bytes_of(party).first(sizeof party - 1), block));
    for (std::size_t size = 1; size < block.size(); ++size)
        EXPECT_FALSE(match_record_filter("DBCF"_cc, bytes_of(party), ByteView(block).first(size)));
}

// TBVA and TBGS stay shared with the three low flags set, while TBMA and XXXX are per company with
// none. TBMF changes between 3 and 4, which shows that the bit of value 4 decides there.
TEST(ArchiveScope, FollowsTheSeparationFlags) {
    const struct {
        FourCharCode archive;
        std::uint32_t flags;
        bool per_company;
    } cases[] = {
        {"TBVA"_cc, 7, false}, {"TBMA"_cc, 0, true},  {"TBMF"_cc, 3, false}, {"TBMF"_cc, 4, true},
        {"DBBA"_cc, 0, false}, {"TBGS"_cc, 7, false}, {"DBLI"_cc, 6, false}, {"DBPE"_cc, 1, true},
        {"DBLP"_cc, 3, false}, {"LGAT"_cc, 4, true},  {"DBMX"_cc, 0, false}, {"XXXX"_cc, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_archive_per_company(c.archive, c.flags), c.per_company) << code_to_text(c.archive) << c.flags;
}

} // namespace
