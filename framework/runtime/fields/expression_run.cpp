/*
 * Runs a compiled expression on a stack of values. EXRunProgram builds an ExpressionRun, whose
 * to_end calls execute_next, one opcode at a time, until an ending sets result_, a fault is kept
 * in the machine or the steps run out. Operands come from the program's bytes, the machine's
 * constants, the stack or the callback, which gets the machine and pushes its answer there.
 * Arithmetic and comparisons raise two values to one kind where they stand, then leave the result
 * in the place of the second. Tests and comparisons also set tested_sign_, which a later
 * conditional jump reads.
 */
#include "framework/runtime/big_integer.h"
#include "framework/runtime/fields/expression.h"
#include "framework/runtime/fields/expression_code.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <optional>

/// One run of a program. The first failure is kept in the machine, and ends the run after its instruction.
class ExpressionRun {
public:
    ExpressionRun(ByteView program, const ExpressionCallback& callback) : program_(program), callback_(callback) {}

    ErrorCode to_end(ExpressionValue* result) {
        // The steps are counted because a program may jump backwards: a Jump with distance 0 would
        // otherwise run for ever. A byte that is no opcode counts as a step too.
        for (int step = 0; step < most_steps; ++step) {
            execute_next();
            // The fault is looked at before the result, so an ending whose operand could not be
            // read gives the error and leaves the caller's result as it was.
            TRY(machine_.fault);
            if (!result_)
                continue;
            // A null result is allowed, for a program run only for what its callback does.
            if (result)
                *result = *result_;
            return ok;
        }
        return ER_CANCELLED;
    }

private:
    using Value = ExpressionValue;
    using Selector = ExpressionRequest::Selector;

    static constexpr int most_steps = 1'000'000;
    static constexpr int most_temporaries = 8;

    void fail(ErrorCode fault) {
        // Later faults are often consequences of the first, such as those met while working on the
        // zeros from take, so they do not replace it.
        if (machine_.fault == ok)
            machine_.fault = fault;
    }

    void push(const Value& value) { EXPush(machine_, value); }
    Value pop() { return EXPop(machine_); }
    Value top() { return EXPeek(machine_, 0); }

    // Reading the program.

    /// Zeros where the program has ended.
    ByteView take(std::size_t count) {
        static constexpr std::array<std::uint8_t, Value::longest_text> zeros{};
        // position_ never passes the end of the program, so this subtraction cannot wrap. When too
        // few bytes are left the position stays where it is, and the caller goes on with zeros
        // until to_end sees the fault.
        if (program_.size() - position_ < count) {
            fail(ER_PARAM);
            return ByteView(zeros).first(count);
        }
        position_ += count;
        return program_.subspan(position_ - count, count);
    }

    /// A number of 2 or 4 bytes.
    std::uint32_t take_big_endian(std::size_t size) {
        const ByteView bytes = take(size);
        // Any size but 4 is read as 2 bytes: 01 2C gives 300.
        return size == 4 ? big_endian_at(bytes.data()) : static_cast<std::uint32_t>(bytes[0] << 8 | bytes[1]);
    }

    std::uint8_t take_byte() { return take(1).front(); }
    FourCharCode take_code() { return FourCharCode{take_big_endian(4)}; }

    Value take_literal(LiteralKind kind) {
        switch (kind) {
            case LiteralKind::Int32: return Value(static_cast<std::int32_t>(take_big_endian(4)));
            case LiteralKind::UInt16: return Value(take_big_endian(2));
            // The 8 bytes are handed over in the order they stand in, as are those of a decimal,
            // without the big-endian reading of the shorter numbers.
            case LiteralKind::Int64: return Value({take(sizeof(std::int64_t)), FieldType::Integer}, FieldType::Integer);
            // The inner take reads the length byte, the outer one that many characters, so a
            // length of 0 gives an empty text.
            case LiteralKind::Text: return Value({take(take_byte()), FieldType::Text}, FieldType::Text);
            default: return Value({take(sizeof(Amount)), FieldType::Decimal}, FieldType::Decimal);
        }
    }

    Value take_constant() {
        const std::uint32_t number = take_big_endian(2);
        // Constants are numbered from 0, so a number equal to their count already fails.
        if (number < machine_.constants.size())
            return Value(machine_.constants[number]);
        fail(ER_PARAM);
        return {};
    }

    static std::uint32_t big_endian_at(const std::uint8_t* bytes) {
        return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    }

    ExpressionRequest take_variable(Selector selector, std::uint8_t operand) {
        // Taken before the name is read, so the request carries the place of the name, one byte
        // after the operand's first byte.
        const auto at = static_cast<std::uint32_t>(position_);
        const int steps = operand & operand_variant_bits;
        ExpressionRequest request{.selector = selector};
        // The operand 0x42 has two steps, so a name and two codes follow, 12 bytes in all. The
        // variant has three bits, which limits a path to 7 steps.
        request.at = at;
        // The name and its path are read at once where the program holds them all, and code by code where it ends.
        if (const std::size_t size = sizeof(std::uint32_t) * (1 + steps); program_.size() - position_ >= size) {
            const std::uint8_t* const codes = program_.data() + position_;
            position_ += size;
            request.name = FourCharCode{big_endian_at(codes)};
            for (int step = 1; step <= steps; ++step)
                request.path.append(FourCharCode{big_endian_at(codes + sizeof(std::uint32_t) * step)});
            return request;
        }
        // Reached when fewer bytes are left than the path needs. One of the reads below therefore
        // fails, and ask then keeps the request from the callback.
        request.name = take_code();
        for (int step = 0; step < steps; ++step)
            request.path.append(take_code());
        return request;
    }

    void ask(const ExpressionRequest& request) {
        // After a fault the request may hold zeros in place of real codes, so the callback is not
        // called.
        if (callback_ && machine_.fault == ok)
            callback_(machine_, request);
    }

    std::optional<Value> ask_to_push(const ExpressionRequest& request) {
        // Without a callback an item or a variable counts as an empty value, and the program goes
        // on. With one, none is returned so that push_operand does not push a second value.
        if (!callback_)
            return Value();
        ask(request);
        return std::nullopt;
    }

    /// None when the callback has pushed it.
    std::optional<Value> take_operand() { return take_operand(take_byte()); }

    std::optional<Value> take_operand(std::uint8_t operand) {
        switch (static_cast<OperandClass>(operand & operand_class_bits)) {
            case OperandClass::Literal: return take_literal(static_cast<LiteralKind>(operand & operand_variant_bits));
            case OperandClass::Constant: return take_constant();
            case OperandClass::Popped: return pop();
            case OperandClass::Item: return ask_to_push({Selector::PushItem, take_code()});
            case OperandClass::Variable: return ask_to_push(take_variable(Selector::PushVariable, operand));
            // An unknown class gives an empty value, and only its first byte has been read.
            default: return Value();
        }
    }

    // Values.

    static bool is_text(const Value& value) { return value.kind_ == FieldType::Text; }
    // A decimal lies in the same bytes as an integer, in number_, and only kind_ tells which it
    // is. Check the kind before using this view.
    static DecimalView decimal_in(const Value& value) { return DecimalView(bytes_of(value.number_)); }
    static DecimalRef decimal_in(Value& value) { return DecimalRef(writable_bytes_of(value.number_)); }
    static std::string_view trimmed(const Value& text) { return text.text().substr(0, TXTrimmedLength(text.text())); }

    /// A text that is not blank counts as positive.
    static int sign_of(const Value& value) {
        if (is_text(value))
            return trimmed(value).empty() ? 0 : 1;
        return value.kind_ == FieldType::Decimal ? DNSign(decimal_in(value)) : DNBigIntSign(bytes_of(value.number_));
    }

    Value temporary(std::string_view text) {
        // Counts the temporaries on the stack now, the operands of the running instruction
        // included. With seven held below a literal text and a number, an Add first turns the
        // number into the eighth, and the joined text then fails with ER_FULL.
        const auto held = std::span(machine_.stack).first(machine_.depth);
        if (std::ranges::count(held, true, &Value::temporary_) >= most_temporaries)
            fail(ER_FULL);
        Value value(text);
        value.temporary_ = true;
        return value;
    }

    /// Raises an integer to the other's decimal, and any number to its text.
    void raise(Value& value, FieldType other) {
        // Called once in each direction by raise_operands, and at most one of the calls changes
        // anything. An integer beside a decimal becomes a decimal, a number beside a text becomes
        // text, and a text is left alone.
        if (value.kind_ != other && !is_text(value) && other != FieldType::Integer) [[unlikely]]
            raise_to(value, other);
    }

    [[gnu::noinline]] void raise_to(Value& value, FieldType other) {
        if (other == FieldType::Text) {
            const bool is_decimal = value.kind_ == FieldType::Decimal;
            value = temporary(is_decimal ? DNToText(decimal_in(value)) : std::to_string(value.number_));
            return;
        }
        value.kind_ = FieldType::Decimal;
        // An integer counts as a decimal of scale 0. One that does not fit ends the run instead of
        // being calculated with.
        if (DNFromLong(0, value.number_, decimal_in(value)).failed())
            fail(ER_RANGE);
    }

    /// The top of the stack; none on an empty stack, which fails the run.
    Value* top_place() {
        if (machine_.depth == 0) {
            fail(ER_STACK_UNDERFLOW);
            return nullptr;
        }
        return &machine_.stack[machine_.depth - 1];
    }

    /// Raises the second and the top to one kind, where they stand; false when there are not two. The result of an
    /// operation on them replaces the second, and the top is dropped.
    bool raise_operands() {
        if (machine_.depth < 2) {
            fail(ER_STACK_UNDERFLOW);
            return false;
        }
        // The references point into the stack itself, so the raised values stay there for second()
        // and first() to find.
        Value& second = machine_.stack[machine_.depth - 2];
        Value& first = machine_.stack[machine_.depth - 1];
        raise(second, first.kind_);
        raise(first, second.kind_);
        return true;
    }

    // Both need a depth of two, which raise_operands or the caller's own test must have shown
    // before.
    Value& second() { return machine_.stack[machine_.depth - 2]; }
    const Value& first() { return machine_.stack[machine_.depth - 1]; }

    // Instructions.

    /// Wraps on overflow. The bitwise operations and Modulo also take the bytes of a decimal this way.
    static void calculate_on_bytes(Opcode opcode, ByteView operand, ByteSpan accumulator) {
        switch (opcode) {
            case Opcode::Add: DNBigIntAdd(operand, accumulator); break;
            case Opcode::Subtract: DNBigIntSubtract(operand, accumulator); break;
            case Opcode::Multiply: DNBigIntMultiply(operand, accumulator); break;
            case Opcode::Divide: DNBigIntDivide(operand, accumulator); break;
            case Opcode::Modulo: DNBigIntModulo(operand, accumulator); break;
            case Opcode::And: DNBigIntAnd(operand, accumulator); break;
            case Opcode::Or: DNBigIntOr(operand, accumulator); break;
            default: DNBigIntXor(operand, accumulator);
        }
    }

    using DecimalOperation = ErrorCode (*)(ScaleRule, Rounding, DecimalView, DecimalRef);

    /// The result takes the place of the second.
    void calculate(Opcode opcode, DecimalOperation on_decimals = nullptr) {
        if (!raise_operands())
            return;
        // The second is the accumulator and the top the operand, so the order matters for
        // Subtract, Divide and Modulo, and for joined texts: "AB" below 12 gives "AB12" with Add.
        Value& result = second();
        const Value& operand = first();
        if (is_text(result) && opcode == Opcode::Add)
            result = temporary(std::string(result.text()).append(operand.text()));
        else if (is_text(result))
            fail(ER_PARAM);
        else if (result.kind_ == FieldType::Integer || !on_decimals)
            calculate_on_bytes(opcode, bytes_of(operand.number_), writable_bytes_of(result.number_));
        else if (on_decimals(ScaleRule::Larger, Rounding::None, decimal_in(operand), decimal_in(result)) == ER_RANGE)
            fail(ER_RANGE);
        // Also done after a fault: the stack no longer matters then, as to_end stops after this
        // instruction.
        --machine_.depth;
    }

    void compare(bool (*holds)(std::partial_ordering)) {
        if (!raise_operands())
            return;
        const Value& second = this->second();
        const Value& first = this->first();
        // Right for integers only, and replaced below for the other kinds. The second stands on
        // the left: after pushing 2 and then 3, Less holds.
        std::partial_ordering order = second.number_ <=> first.number_;
        if (is_text(second))
            order = trimmed(second) <=> trimmed(first);
        else if (second.kind_ == FieldType::Decimal)
            order = decimal_in(second) <=> decimal_in(first);
        // The order is worked out by now, so the slot of the second can be overwritten with the
        // truth.
        --machine_.depth;
        conclude_on_top(holds(order));
    }

    /// The truth replaces the top.
    void conclude_on_top(bool truth) {
        machine_.stack[machine_.depth - 1] = Value(truth);
        // Leaves 1 or 0 as the sign, so a conditional jump can follow a comparison without a Test
        // between them.
        tested_sign_ = truth;
    }

    /// The truth replaces the second and the top, as they are.
    void conclude(bool truth) {
        if (machine_.depth < 2) {
            fail(ER_STACK_UNDERFLOW);
            return;
        }
        --machine_.depth;
        conclude_on_top(truth);
    }

    void change_top(Opcode opcode) {
        Value* const value = top_place();
        if (value == nullptr)
            return;
        if (is_text(*value))
            fail(ER_PARAM);
        else if (opcode == Opcode::Complement)
            value->number_ = ~value->number_;
        else if (value->kind_ == FieldType::Decimal)
            DNNegate(decimal_in(*value));
        else
            DNBigIntNegate(writable_bytes_of(value->number_));
    }

    void test(Opcode opcode) {
        const Value* const value = top_place();
        tested_sign_ = value != nullptr ? sign_of(*value) : 0;
        // The conditional pops serve short-circuit logic. With TestPopIfTrue before a JumpIfZero,
        // a zero stays on the stack as the result and the jump is taken, while any other value is
        // dropped to make room for the next one.
        if (value != nullptr && (opcode == Opcode::TestPop ||
                                 opcode == (tested_sign_ == 0 ? Opcode::TestPopIfFalse : Opcode::TestPopIfTrue)))
            --machine_.depth;
    }

    void negate_truth() {
        if (Value* const value = top_place())
            *value = Value(sign_of(*value) == 0);
    }

    void zero_if_set() {
        if (machine_.depth < 2) {
            EXDrop(machine_, 2);
            return;
        }
        const Value& condition = first();
        Value& value = second();
        // Looks at the stored number and length, not at sign_of, so a text made only of blanks
        // counts as set here. The zeroed value keeps its kind.
        if (condition.number_ != 0 || condition.length_ != 0) {
            value.number_ = 0;
            value.length_ = 0;
        }
        --machine_.depth;
    }

    /// The sign of the top as the truth of the second and the top.
    void truth() {
        const Value* const value = top_place();
        // The sign is worked out before conclude drops the top. The second is discarded unread,
        // but must be there.
        if (value != nullptr)
            conclude(sign_of(*value) != 0);
    }

    void jump_if(bool taken) {
        // The opcode has just been read, so its own byte is one back. A jump at place 10 goes to
        // 15 with the distance 00 05, and to 5 with FF FB.
        const auto own_place = static_cast<std::ptrdiff_t>(position_) - 1;
        // The distance is read even when the jump is not taken, to bring position_ to the next
        // instruction.
        const std::ptrdiff_t target = own_place + static_cast<std::int16_t>(take_big_endian(2));
        // The end of the program is no valid target, since no opcode could be read there.
        if (taken && (target < 0 || target >= std::ssize(program_)))
            fail(ER_PARAM);
        else if (taken)
            position_ = static_cast<std::size_t>(target);
    }

    void store() {
        const std::uint8_t operand = take_byte();
        if (static_cast<OperandClass>(operand & operand_class_bits) == OperandClass::Variable)
            ask(take_variable(Selector::StoreVariable, operand));
    }

    void push_operand() {
        if (const std::optional<Value> value = take_operand())
            push(*value);
    }

    void end(const std::optional<Value>& otherwise) {
        // Only the top becomes the result, and values left below it are ignored. An empty stack
        // without an operand gives an empty value.
        result_ = machine_.depth > 0 ? top() : otherwise.value_or(Value());
    }

    void execute_next() {
        // clang-format off
        switch (const auto opcode = static_cast<Opcode>(take_byte())) {
        case Opcode::End:            return end(std::nullopt);
        case Opcode::EndWith:        return end(take_operand());
        case Opcode::Push:           return push_operand();
        // Gives -1 both before the first test and after a negative value.
        case Opcode::PushFlags:      return push(Value(tested_sign_.value_or(-1)));
        case Opcode::Add:            return calculate(opcode, DNAdd);
        case Opcode::Subtract:       return calculate(opcode, DNSubtract);
        case Opcode::Multiply:       return calculate(opcode, DNMultiply);
        case Opcode::Divide:         return calculate(opcode, DNDivide);
        case Opcode::And:
        case Opcode::Or:
        case Opcode::Xor:
        case Opcode::Modulo:         return calculate(opcode);
        case Opcode::LessEqual:      return compare([](auto order) { return order <= 0; });
        case Opcode::Less:           return compare([](auto order) { return order < 0; });
        case Opcode::GreaterEqual:   return compare([](auto order) { return order >= 0; });
        case Opcode::Greater:        return compare([](auto order) { return order > 0; });
        case Opcode::Equal:          return compare([](auto order) { return order == 0; });
        case Opcode::NotEqual:       return compare([](auto order) { return order != 0; });
        case Opcode::Not:            return negate_truth();
        case Opcode::Negate:
        case Opcode::Complement:     return change_top(opcode);
        case Opcode::Truth:          return truth();
        case Opcode::Test:
        case Opcode::TestPop:
        case Opcode::TestPopIfTrue:
        case Opcode::TestPopIfFalse: return test(opcode);
        // Before the first test neither conditional jump is taken: the missing sign is read as 0
        // here, while in the next case a missing sign does not equal 0.
        case Opcode::JumpIfNotZero:  return jump_if(tested_sign_.value_or(0) != 0);
        case Opcode::JumpIfZero:     return jump_if(tested_sign_ == 0);
        case Opcode::Jump:           return jump_if(true);
        case Opcode::Store:          return store();
        case Opcode::Clear:          return EXDrop(machine_, machine_.depth);
        case Opcode::Call:           return ask({Selector::CallFunction, take_code()});
        case Opcode::Drop:           return EXDrop(machine_, 1);
        case Opcode::ZeroIfSet:      return zero_if_set();
        }
        // clang-format on
    }

    ByteView program_;
    // Held by reference, so the callback must outlive the run. EXRunProgram ensures this by
    // finishing the run within its own call.
    const ExpressionCallback& callback_;
    ExpressionMachine machine_;
    std::size_t position_ = 0;
    std::optional<int> tested_sign_; ///< The flags; none before the first test or comparison.
    // Set by end alone. Having a value, even an empty one, is what stops to_end.
    std::optional<Value> result_;
};

ErrorCode EXRunProgram(ByteView program, ExpressionValue* result, const ExpressionCallback& callback) {
    return ExpressionRun(program, callback).to_end(result);
}
