/*
 * Decides whether the raw bytes of a record meet the packed conditions of its archive.
 * find_conditions locates them in the block without copying, is_valid checks each against the
 * record's size, and match_record_filter then has passes compare the fields through Operand. The
 * checks must come first, since Operand cuts its spans without looking at bounds. All conditions
 * must hold, except that the values of a OneOf list are alternatives. An empty span means no
 * conditions and nullopt a malformed block, and the two lead to opposite answers.
 */
#include "records/record_filter.h"

#include "framework/runtime/big_integer.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <optional>

namespace {

using Conditions = std::span<const SelectionCondition>;
using Operator = ConditionOperator;

constexpr int value_size = sizeof(SelectionCondition::Value);

/// None unless the block holds that many at that offset.
template <class T>
std::optional<std::span<const T>> array_in(ByteView block, std::int64_t offset, std::int64_t count) {
    // Worked out in 64 bits, so a large count cannot wrap: 2,000,000,000 conditions of 128 bytes
    // make 256,000,000,000, which is past the end of the block.
    if (offset < 0 || count < 0 || offset + count * std::int64_t{sizeof(T)} > std::ssize(block))
        return std::nullopt;
    return std::span(reinterpret_cast<const T*>(block.data() + offset), count);
}

std::optional<Conditions> find_conditions(FourCharCode archive, ByteView block) {
    if (block.empty())
        return Conditions();
    const auto count = array_in<Int32>(block, 0, 1);
    // The entries follow the count: with 2 of them the directory takes bytes 4 to 27, and a
    // shorter block is malformed.
    const auto directory = count ? array_in<PackedConditionsEntry>(block, sizeof(Int32), count->front()) : std::nullopt;
    if (!directory)
        return std::nullopt;
    // The first entry for the archive decides, and a later duplicate is not looked at. With a
    // count of 0 its offset is not checked.
    for (const PackedConditionsEntry& entry : *directory)
        if (entry.archive == archive)
            return entry.count == 0 ? Conditions() : array_in<SelectionCondition>(block, entry.offset, entry.count);
    return Conditions();
}

bool is_text(const SelectionCondition& condition) {
    return condition.field_type == FieldType::Text || condition.field_type == FieldType::CodedText;
}

bool is_valid(const SelectionCondition& condition, std::size_t record_size) {
    const std::int64_t size = condition.field_size;
    if (condition.field_offset < 0 || size < 1 || condition.field_offset + size > std::int64_t(record_size))
        return false;
    const auto fits = [](int length) { return length >= 0 && length <= value_size; };
    // Only Between has a second value to measure. In a OneOf list second_length counts conditions,
    // so the limit of 50 does not apply to it.
    if (is_text(condition))
        return fits(condition.first_length) &&
               (condition.operation != Operator::Between || fits(condition.second_length));
    return condition.field_type == FieldType::Decimal ? DecimalView::is_valid_size(size) : size <= value_size;
}

bool are_valid(Conditions conditions, std::size_t record_size) {
    return std::ranges::all_of(conditions, [&](const auto& condition) { return is_valid(condition, record_size); });
}

/// One field of a record, compared as a condition says.
class Operand {
public:
    Operand(const SelectionCondition& condition, ByteView record)
        : condition_(condition), field_(record.subspan(condition.field_offset, condition.field_size)) {}

    /// Of a text, only as many characters as the value has.
    int compare(const SelectionCondition::Value& value, int length) const {
        // The field is cut to the value's length: for "ro" with length 2, "Rome" becomes "RO" and
        // compares equal, which is all that BeginsWith needs. A shorter field stays whole and
        // sorts before the value.
        if (is_text(condition_))
            return TXToUpper(text_of(field_).substr(0, length)).compare(capitals(value, length));
        const ByteView number = ByteView(value).first(field_.size());
        if (condition_.field_type == FieldType::Decimal)
            return DNCompare(DecimalView(field_), DecimalView(number));
        // Day numbers have no sign: those after 1989 have their top bit set. No time of day stands above all others,
        // and a flags word with its top bit set is no negative number.
        if (condition_.field_type == FieldType::Date || condition_.field_type == FieldType::Time ||
            (condition_.options & condition_unsigned) != 0)
            return compare_unsigned(field_, number);
        return DNBigIntCompare(field_, number);
    }

    bool equals(const SelectionCondition::Value& value, int length) const {
        // compare alone would take "Rome" as equal to "ro"; the trimmed lengths, 4 and 2, tell
        // them apart.
        return (!is_text(condition_) || TXTrimmedLength(text_of(field_)) == length) && compare(value, length) == 0;
    }

    bool contains(const SelectionCondition::Value& value, int length) const {
        if (!is_text(condition_))
            return equals(value, length);
        return TXToUpper(text_of(field_)).find(capitals(value, length)) != std::string::npos;
    }

private:
    static std::string capitals(const SelectionCondition::Value& value, int length) {
        return TXToUpper(text_of(value).substr(0, length));
    }

    static int compare_unsigned(ByteView a, ByteView b) {
        // The lowest byte is stored first, so the search runs from the last byte back and the
        // first difference decides. 256 is 00 01 and 255 is FF 00: the last bytes, 1 and 0, give
        // 1, so 256 is greater. Both views must have the same size, which compare sees to.
        const auto [in_a, in_b] = std::mismatch(a.rbegin(), a.rend(), b.rbegin());
        return in_a == a.rend() ? 0 : *in_a - *in_b;
    }

    const SelectionCondition& condition_;
    ByteView field_;
};

/// The first of the conditions; the others may be the rest of its list.
bool passes(Conditions conditions, ByteView record) {
    const SelectionCondition& condition = conditions.front();
    const Operand field(condition, record);
    const auto order = [&] { return field.compare(condition.first, condition.first_length); };
    const auto equals = [&](const SelectionCondition& item) { return field.equals(item.first, item.first_length); };
    switch (condition.operation) {
        case Operator::Less: return order() < 0;
        case Operator::LessOrEqual: return order() <= 0;
        case Operator::Greater: return order() > 0;
        case Operator::GreaterOrEqual: return order() >= 0;
        case Operator::Equal: return equals(condition);
        case Operator::NotEqual: return !equals(condition);
        case Operator::BeginsWith: return order() == 0;
        case Operator::Contains: return field.contains(condition.first, condition.first_length);
        // Both ends are included, and each is compared over its own length: "A" to "C" takes in
        // "Cash".
        case Operator::Between: return order() >= 0 && field.compare(condition.second, condition.second_length) <= 0;
        case Operator::OneOf: {
            // The first condition of a list tests all its values; the others carry 0 and pass, so
            // the caller can step through them like any condition. Three values have the lengths
            // 3, 0, 0. A negative length turns into a huge count, exceeds what is left and fails.
            const std::size_t count = static_cast<std::uint32_t>(condition.second_length);
            return count == 0 || (count <= conditions.size() && std::ranges::any_of(conditions.first(count), equals));
        }
    }
    return true;
}

} // namespace

std::span<const SelectionCondition> archive_conditions(FourCharCode archive, ByteView packed_conditions) {
    // Checks only that the conditions lie within the block, not that their fields fit a record.
    return find_conditions(archive, packed_conditions).value_or(Conditions());
}

bool are_conditions_valid(FourCharCode archive, std::size_t record_size, ByteView packed_conditions) {
    const std::optional<Conditions> conditions = find_conditions(archive, packed_conditions);
    return conditions && are_valid(*conditions, record_size);
}

bool match_record_filter(FourCharCode archive, ByteView record, ByteView packed_conditions) {
    const std::optional<Conditions> conditions = find_conditions(archive, packed_conditions);
    if (!conditions || !are_valid(*conditions, record.size()))
        return false;
    for (std::size_t i = 0; i < conditions->size(); ++i)
        if (!passes(conditions->subspan(i), record))
            return false;
    return true;
}
