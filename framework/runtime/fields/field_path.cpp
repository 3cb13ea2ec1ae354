#include "framework/runtime/fields/field_path.h"

#include <utility>

namespace {

std::array<std::int32_t, 8> index_variables = {1, 1, 1, 1, 1, 1, 1, 1};
std::int32_t first_slot = 0;
std::int32_t second_slot = 0;

/// Null for what is not a variable.
std::int32_t* place_of(IndexVariable variable) {
    if (variable < IndexVariable::A || variable > IndexVariable::H)
        return nullptr;
    return &index_variables[static_cast<int>(variable) - 'A'];
}

/// The low bits of a step count the variables from 1.
IndexVariable variable_of(FieldKey step) { return static_cast<IndexVariable>('A' - 1 + (step.value() & 0xFF'FFFF)); }

} // namespace

std::int32_t FVSetIndexVariable(IndexVariable variable, std::int32_t value) {
    std::int32_t* place = place_of(variable);
    return place ? std::exchange(*place, value) : -1;
}

std::int32_t FVGetIndexVariable(IndexVariable variable) {
    const std::int32_t* place = place_of(variable);
    return place ? *place : -1;
}

std::int32_t FVSlotValue(int selector, std::int32_t value) {
    std::int32_t& slot = selector == 1 || selector == -1 ? first_slot : second_slot;
    if (selector >= 0)
        slot = value;
    return slot;
}

std::int32_t FieldKey::element_number() const {
    if (!is_index_variable())
        return static_cast<std::int32_t>(value());
    const std::int32_t* place = place_of(variable_of(*this));
    return place ? *place : 1;
}

std::string FieldPath::to_text() const {
    std::string text;
    for (const FieldKey step : steps()) {
        if (step.is_code() && !step.is_index_variable())
            text += (text.empty() ? "" : ".") + code_to_text(step.code());
        else
            text += '[' + std::to_string(step.element_number()) + ']';
    }
    return text;
}
