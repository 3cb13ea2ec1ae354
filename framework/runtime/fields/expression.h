// Runs the compiled expressions of forms and reports on a small stack machine. tools/expression compiles them.
#pragma once

#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/fields/field_ref.h"

#include <algorithm>
#include <functional>

inline constexpr ErrorCode ER_STACK_OVERFLOW = -1;
inline constexpr ErrorCode ER_STACK_UNDERFLOW = -2;

/// A 64-bit integer, an 8-byte decimal, or a text of up to 255 characters.
class ExpressionValue {
public:
    static constexpr std::size_t longest_text = 255;

    ExpressionValue() = default;
    explicit ExpressionValue(std::int64_t integer) : number_(integer) {}
    // A copy takes the characters of a text only, not the whole room.
    ExpressionValue(const ExpressionValue& other) { *this = other; }
    ExpressionValue& operator=(const ExpressionValue& other) {
        kind_ = other.kind_;
        number_ = other.number_;
        temporary_ = other.temporary_;
        length_ = other.length_;
        std::copy_n(other.characters_.begin(), length_, characters_.begin());
        return *this;
    }
    explicit ExpressionValue(std::string_view text);

    /// A field as a value of the kind Text (less its trailing blanks), Integer or Decimal; zero if it does not convert.
    ExpressionValue(ConstFieldRef field, FieldType kind);

    FieldType kind() const { return kind_; }
    ConstFieldRef field() const;
    std::string_view text() const { return {characters_.data(), length_}; }

    /// The integer part of a number.
    std::int64_t integer() const;

private:
    friend class ExpressionRun;
    friend void EXPushField(struct ExpressionMachine& machine, const ConstFieldRef& field, FieldType kind);

    void assign_text(std::string_view text);
    /// As the constructor from a field, over what the value held.
    void assign(const ConstFieldRef& field, FieldType kind);

    FieldType kind_ = FieldType::Integer;
    std::int64_t number_ = 0; ///< Or the bytes of the decimal.
    bool temporary_ = false;  ///< A text that the program made.
    std::uint8_t length_ = 0;
    std::array<char, longest_text> characters_; ///< Only the first `length_` are set.
};

/// The stack of one run. A call that overflows or underflows it does no harm (a missing value reads as 0), and ends the
/// run as soon as the callback returns.
struct ExpressionMachine {
    static constexpr std::size_t stack_size = 20;

    std::array<ExpressionValue, stack_size> stack;
    std::size_t depth = 0;
    std::array<std::int64_t, 32> constants{};
    ErrorCode fault;
};

/// What a program asks of its caller.
struct ExpressionRequest {
    enum class Selector {
        PushItem = 1,
        /// The count of arguments is on top and argument n is EXPeek(n). Remove them with EXDropCounted, then push the
        /// result.
        CallFunction = 3,
        PushVariable = 4,
        StoreVariable = 5, ///< From the top, which stays.
    };

    Selector selector;
    FourCharCode name; ///< For a field of a report: its band, or None for the current one.
    FieldPath path;    ///< Variables only.
    /// Where the variable's name stands in the program: the same variable of the same program is asked for at the
    /// same place every time, so that a caller can keep what it found there.
    std::uint32_t at = 0;
};

using ExpressionCallback = std::function<void(ExpressionMachine& machine, const ExpressionRequest& request)>;

/// The item that stands for the value under test.
inline constexpr FourCharCode checked_value_item = "xvar"_cc;
/// The item that pops a field's number and pushes that field of the record under test.
inline constexpr FourCharCode record_field_item = "fild"_cc;
/// The function (archive, key number): 1 when the archive has the value under test as a key.
inline constexpr FourCharCode key_exists_function = "indb"_cc;

/// No program is trusted. Besides the two stack faults: ER_PARAM for a damaged program or for arithmetic on texts,
/// ER_FULL for a ninth computed text, ER_RANGE for a decimal that overflows, ER_CANCELLED after a million steps.
/// Dividing a decimal by zero gives zero. A failed run does not write `result`.
ErrorCode EXRunProgram(ByteView program, ExpressionValue* result, const ExpressionCallback& callback = {});

void EXResetConstants(ExpressionMachine& machine);
void EXPush(ExpressionMachine& machine, const ExpressionValue& value);
void EXPushInteger(ExpressionMachine& machine, std::int64_t integer);
void EXPushField(ExpressionMachine& machine, const ConstFieldRef& field, FieldType kind);
ExpressionValue EXPop(ExpressionMachine& machine);

/// 0 is the top.
ExpressionValue EXPeek(ExpressionMachine& machine, std::size_t n);
ErrorCode EXStoreTopToField(ExpressionMachine& machine, const FieldRef& field);
void EXDrop(ExpressionMachine& machine, std::size_t count);

/// Pops a count, and drops that many more values.
void EXDropCounted(ExpressionMachine& machine);
