// Works a field form as a person would: clicks into its fields and types, and reads what they show. Texts are UTF-8.
#pragma once

#include "framework/ui/dialogs/form_item.h"
#include "tests/driver/dialog_driver.h"

#include <optional>

/// A field is named by its label or its code, and in a list form by its row from 1 as well.
class FormDriver {
public:
    FormDriver(Driver& driver, const DialogDriver& window, std::string_view item = "FM01");

    FormView& view() const;
    DialogItem& item() const { return item_; }
    DialogDriver& window() { return window_; }
    DialogObject& dialog() const { return window_.dialog(); }

    /// As shown; a field with the caret shows what is being typed.
    std::string text(std::string_view field, int row = 1) const;
    /// The code of the field with the caret, and its row; empty and 0 for none.
    std::string current() const;
    int current_row() const;
    bool is_protected(std::string_view field, int row = 1) const;

    /// Clicks into the field.
    void click(std::string_view field, int row = 1);
    /// Clicks into it, clears it by keys and types.
    void enter(std::string_view field, std::string_view text, int row = 1);
    /// The middle of the field, in the window, once it is in view.
    Point reach(std::string_view field, int row = 1);

private:
    SlotReading slot(std::string_view field, int row) const;

    Driver& driver_;
    DialogDriver window_;
    DialogItem& item_;
};

/// The form of the active window that shows the field, by the start of its code or by its label; none when no visible
/// form has it.
std::optional<FormDriver> find_form_with(Driver& driver, const std::string& field);
