// The list that opens under a drop-down field: a borderless pop-up window that leaves the form's window active, so
// that the form keeps the keys and hands it the arrows, Return and Escape.
#pragma once

#include "framework/ui/controls/list_control.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FormView;

/// The button beside the text of a drop-down field.
inline constexpr int drop_down_button_width = 16;

/// A downward arrow in a button, on the current port.
void draw_drop_down_button(const Rect& rect, bool pressed);

/// The application's message for a text that begins none of the entries, as for a coded field's list: the form
/// reports it, and the caret stays in the field.
inline constexpr std::int32_t entry_not_in_list = -2014;

/// The first entry (from 1) that begins with the text, in any case; 0 for an empty text, -1 when none does.
int find_list_entry(const std::vector<std::string>& entries, std::string_view text);

/// Shows no more rows than this at once.
inline constexpr int drop_down_rows = 6;

struct DropDownList {
    DropDownList() = default;
    ~DropDownList();
    DropDownList(const DropDownList&) = delete;
    DropDownList& operator=(const DropDownList&) = delete;

    /// `field` is in the coordinates of the form's item.
    void open(FormView& view, int index, const Rect& field);
    void close();
    bool is_open() const { return window != WindowId::None; }
    /// While open: the arrows move, Return and Tab take the choice, Escape closes. True when the key was for it.
    bool key(char character);
    /// Hands the selected entry to the form.
    void choose(bool move_on);
    /// Puts the selected entry into the field and leaves the list open.
    void take();
    /// In the client coordinates of the form's window.
    Rect rect() const { return placed; }

    /// It was closed by a click elsewhere: the click on its own button that did so must not open it again.
    bool just_dismissed = false;
    FormView* view = nullptr;
    std::weak_ptr<FormView> alive;
    int index = -1;
    std::vector<std::string> entries;
    WindowId window = WindowId::None;
    std::unique_ptr<ListControl> list;
    Rect placed;

private:
    /// Under the field, or above it when the desk ends first; cut at the desk's sides.
    static Rect place_by(const Rect& field, WindowId host, int height);
    int window_event(WindowEvent event, Arg second);
    void make_list(int row_height, int shown);
};
