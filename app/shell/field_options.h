// Setting and clearing the options of a form's field (protected, hatched) through the form item that shows it.
#pragma once

#include "framework/runtime/arg.h"
#include "framework/ui/dialogs/item_ops.h"
#include "framework/ui/forms/form_def.h"

#include <cstdint>

class DialogObject;

/// The message's word for options set or cleared.
constexpr std::uint32_t field_options_word(SlotFlags options, bool set) {
    return static_cast<std::uint32_t>(options) | (set ? field_options_set : 0);
}

/// Sets or clears `options` of the field of the form item `form`, and shows the field again.
void set_field_options(DialogObject& dialog, FourCharCode form, Arg field, SlotFlags options, bool set);
