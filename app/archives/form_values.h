// Reading and setting a form's field by its code, with the value's own bytes: what field procedures do most.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/forms/form_view.h"

/// The shown value of a field; zeros or blanks when the form has none.
template <class Value>
Value shown(const FormView& view, FourCharCode field) {
    Value value{};
    (void)view.get_field(field, writable_bytes_of(value));
    return value;
}
/// Puts the value into the field and shows it; nothing when the form has no such field.
template <class Value>
void show(FormView& view, FourCharCode field, const Value& value) {
    (void)FMSetFieldAndUpdate(view, field, ByteView(bytes_of(value)));
}
