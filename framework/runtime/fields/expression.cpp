// The values and the stack, as callbacks see them. The instructions are in expression_run.cpp.
#include "framework/runtime/fields/expression.h"

#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <cstring>

namespace {

/// The first fault is the one reported.
bool require(ExpressionMachine& machine, bool condition, ErrorCode fault) {
    // An earlier fault does not make this call fail; only `condition` decides the answer.
    if (!condition && machine.fault == ok)
        machine.fault = fault;
    return condition;
}

} // namespace

ExpressionValue::ExpressionValue(std::string_view text) { assign_text(text); }

ExpressionValue::ExpressionValue(ConstFieldRef field, FieldType kind) { assign(field, kind); }

// Cuts the text to 255 characters, the most that `length_` can count. memmove allows for a text
// that lies in this value's own characters.
void ExpressionValue::assign_text(std::string_view text) {
    kind_ = FieldType::Text;
    number_ = 0;
    temporary_ = false;
    length_ = static_cast<std::uint8_t>(std::min(text.size(), longest_text));
    if (length_ > 0)
        std::memmove(characters_.data(), text.data(), length_);
}

// Any kind other than Text and Decimal becomes Integer. For Text the field's bytes are taken as
// characters, whatever its type.
void ExpressionValue::assign(const ConstFieldRef& field, FieldType kind) {
    if (kind == FieldType::Text) {
        const std::string_view text = text_of(field.bytes);
        assign_text(text.substr(0, TXTrimmedLength(text)));
        return;
    }
    kind_ = kind == FieldType::Decimal ? FieldType::Decimal : FieldType::Integer;
    number_ = 0;
    temporary_ = false;
    length_ = 0;
    // An amount or a quantity is only resized.
    if (kind_ == FieldType::Decimal && field.type == FieldType::Decimal &&
        DecimalView::is_valid_size(field.bytes.size())) {
        if (field.bytes.size() == sizeof number_)
            std::memcpy(&number_, field.bytes.data(), sizeof number_);
        else if (DNResize(DecimalView(field.bytes), DecimalRef(writable_bytes_of(number_))).failed())
            number_ = 0;
        return;
    }
    if (FVConvertValue(field, {writable_bytes_of(number_), kind_}).failed())
        number_ = 0;
}

// The result points into this value, so it must not outlive it or be kept across a change.
ConstFieldRef ExpressionValue::field() const {
    return {kind_ == FieldType::Text ? bytes_of(text()) : bytes_of(number_), kind_};
}

std::int64_t ExpressionValue::integer() const {
    return kind_ == FieldType::Decimal ? DNToInteger(DecimalView(bytes_of(number_))) : number_;
}

void EXResetConstants(ExpressionMachine& machine) { machine.constants = {}; }

// `depth` is the index of the next free place. With all 20 in use, the value is dropped and the
// fault recorded.
void EXPush(ExpressionMachine& machine, const ExpressionValue& value) {
    if (require(machine, machine.depth < machine.stack.size(), ER_STACK_OVERFLOW))
        machine.stack[machine.depth++] = value;
}

void EXPushInteger(ExpressionMachine& machine, std::int64_t integer) { EXPush(machine, ExpressionValue(integer)); }

// Fills the place on the stack directly, without a temporary value to copy.
void EXPushField(ExpressionMachine& machine, const ConstFieldRef& field, FieldType kind) {
    if (require(machine, machine.depth < machine.stack.size(), ER_STACK_OVERFLOW))
        machine.stack[machine.depth++].assign(field, kind);
}

// On an empty stack this gives the integer 0, records the underflow and leaves the depth at 0.
ExpressionValue EXPop(ExpressionMachine& machine) {
    const ExpressionValue top = EXPeek(machine, 0);
    EXDrop(machine, 1);
    return top;
}

ExpressionValue EXPeek(ExpressionMachine& machine, std::size_t n) {
    if (!require(machine, n < machine.depth, ER_STACK_UNDERFLOW))
        return {};
    // With a depth of 3, n = 0 reads stack[2] and n = 2 reads stack[0].
    return machine.stack[machine.depth - 1 - n];
}

ErrorCode EXStoreTopToField(ExpressionMachine& machine, const FieldRef& field) {
    if (!require(machine, machine.depth > 0, ER_STACK_UNDERFLOW))
        return machine.fault;
    TRY(machine.fault);
    // An amount into an amount or a quantity is only resized, and a value that does not fit leaves the field alone.
    const ExpressionValue& top = machine.stack[machine.depth - 1];
    if (top.kind() == FieldType::Decimal && field.type == FieldType::Decimal &&
        DecimalView::is_valid_size(field.bytes.size())) {
        const ByteView bytes = top.field().bytes;
        if (field.bytes.size() == bytes.size()) {
            std::memcpy(field.bytes.data(), bytes.data(), bytes.size());
            return ok;
        }
        // Resized apart from the field, which is written only once DNResize has succeeded.
        std::array<std::uint8_t, 16> room{};
        const ByteSpan resized = ByteSpan(room).first(field.bytes.size());
        if (DNResize(DecimalView(bytes), DecimalRef(resized)).failed())
            return ER_VALUE_TOO_LARGE;
        std::memcpy(field.bytes.data(), resized.data(), resized.size());
        return ok;
    }
    return FVConvertValue(top.field(), field);
}

// Drops all `count` values or none.
void EXDrop(ExpressionMachine& machine, std::size_t count) {
    if (require(machine, count <= machine.depth, ER_STACK_UNDERFLOW))
        machine.depth -= count;
}

// With a, b and 2 on the stack, the 2 is popped and then both others go. A negative count turns
// into a huge unsigned one, which EXDrop refuses as an underflow.
void EXDropCounted(ExpressionMachine& machine) { EXDrop(machine, static_cast<std::size_t>(EXPop(machine).integer())); }
