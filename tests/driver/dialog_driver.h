// Works the items of a dialog as a person would, and reads what they show. Texts are UTF-8.
#pragma once

#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/members/members.h"
#include "tests/driver/driver.h"

/// bare_main_proc, with the item kinds and the member tree of whatever resources are registered.
MainProc dialog_main_proc(ProcedureTable procedures = {});

/// The caption without the spaces, colon or dots at its end.
std::string_view bare_caption(std::string_view caption);
/// Whether a caption, as the program holds it, names what a test calls `name` in UTF-8, with or without the colon or
/// dots at its end. An empty caption names nothing.
bool is_named(std::string_view caption, std::string_view name);

/// An item is named by its code, its label or its title; a button, an entry or a field by its caption. A colon or dots
/// at the end may be left out. What is not there, hidden or disabled fails the test.
class DialogDriver {
public:
    /// Of the active window.
    explicit DialogDriver(Driver& driver) : DialogDriver(driver, driver.active_window()) {}
    DialogDriver(Driver& driver, WindowId window);

    WindowId window() const { return dialog_->window; }
    /// It stays readable after its window has closed.
    DialogObject& dialog() const { return *dialog_; }
    DialogItem& item(std::string_view name) const;

    /// Clicks a push button, a check box or a radio button, in whichever item shows it.
    void press(std::string_view caption);
    void press(std::string_view item, std::string_view caption);
    /// Opens a pop-up and chooses an entry.
    void choose(std::string_view item, std::string_view entry);
    /// Clicks into the field of an edit item, named by its label or its item, and types over its text.
    void enter(std::string_view field, std::string_view text);
    /// Both scroll to the row first.
    void select_row(std::string_view item, int row);
    void open_row(std::string_view item, int row);

    /// Of a text or a field; the chosen entry or radio button.
    std::string text(std::string_view item) const;
    /// A mask of buttons, an entry, the selected row, the position of a gauge or a scroll bar.
    std::int64_t value(std::string_view item) const;
    /// The number of rows or entries, the end of a range.
    std::int64_t maximum(std::string_view item) const;
    /// These three also take the caption of a button.
    bool is_visible(std::string_view name) const;
    bool is_enabled(std::string_view name) const;
    bool is_checked(std::string_view caption) const;
    /// The code of the item with the focus; empty for none.
    std::string focus() const;
    /// The caption of the button with the focus ring, when a group of buttons has the focus; empty otherwise.
    std::string focused_button() const;
    /// The texts drawn in a row of a list, from left to right. Scrolls to it.
    std::vector<std::string> row(std::string_view item, int row);

    /// The middle of a rectangle of the item, in the window, after scrolling it into view.
    Point reach(const DialogItem& item, const Rect& rect);

private:
    struct Part {
        DialogItem* item = nullptr;
        ItemPart part;
    };

    DialogItem* find_item(std::string_view name) const;
    /// Of several, one that shows and is enabled.
    std::optional<Part> find_part(ItemKindNumber kind, std::string_view caption,
                                  const DialogItem* only = nullptr) const;
    Part button(std::string_view caption, const DialogItem* only = nullptr) const;
    Part field(std::string_view name) const;
    Part row_in_view(std::string_view item, int row);
    bool shows(const DialogItem& item) const;
    Point aim_at(const Part& part, std::string_view name);

    Driver& driver_;
    std::shared_ptr<DialogObject> dialog_;
};
