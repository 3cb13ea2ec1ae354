/*
 * Keeps the state of an edit field and turns keys, clicks and clipboard commands into changes of
 * its text and selection. What the user types, pastes or deletes ends in one replacing function
 * that honours read-only and sets the modified flag; text set by the program goes round it. Anchor
 * and caret are offsets into the text, and the moves made here clamp them to its length. Calls
 * that change what is seen end in a redraw, which lays the field out afresh and corrects its
 * scrolling, and which does nothing while the field is closed or hidden.
 */
#include "framework/ui/controls/edit_field.h"

#include "framework/runtime/fields/checks.h"
#include "framework/runtime/text.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/controls/edit_drawing.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/shell/clipboard.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/update.h"
#include "framework/ui/windows/windows.h"

using edit_field::FieldView;

namespace {

// One filter serves all fields; `filter_kind` tells it which sort of field is asking.
EditCharFilter character_filter;

int text_length(const EditField& field) { return static_cast<int>(field.text.size()); }

KeyResult refuse(KeyResult reason) {
    SHBeep();
    return reason;
}

// Without `extend` the anchor follows and the selection collapses.
void move_caret(EditField& field, int position, bool extend) {
    field.caret = std::clamp(position, 0, text_length(field));
    if (!extend)
        field.anchor = field.caret;
}

// The anchor lands on `start` and the caret on `end`. `start` may be the larger, since
// EFGetSelection sorts the two.
void select(EditField& field, int start, int end) {
    move_caret(field, start, false);
    move_caret(field, end, true);
}

void select_word(EditField& field, int position) {
    const std::string& text = field.text;
    // Word limits cannot be seen in a masked text, so the whole of it is selected.
    if (has(field.attributes, EditAttributes::Password))
        return select(field, 0, text_length(field));
    // In "one two three", position 5 finds the blanks at 3 and 7 and selects 4 to 7. With no blank
    // before it, npos + 1 wraps to 0. Position 0 is apart because position - 1 would search from
    // the end.
    const std::size_t start = position == 0 ? 0 : text.rfind(' ', position - 1) + 1;
    const std::size_t end = std::min(text.find(' ', position), text.size());
    select(field, static_cast<int>(start), static_cast<int>(end));
}

/// The one place where the user changes the text.
KeyResult replace(EditField& field, int start, int end, std::string_view replacement) {
    // `start` and `end` must lie in order within the text. The maximum length is not checked here
    // but in insert.
    if (field.read_only)
        return refuse(KeyResult::Refused);
    field.text.replace(start, end - start, replacement);
    field.modified = true;
    // Comes after the change, so that the clamp uses the new length. The anchor moves too, as its
    // old place may be gone.
    move_caret(field, start + static_cast<int>(replacement.size()), false);
    return KeyResult::Handled;
}

KeyResult set_mark(EditField& field, bool marked) {
    // A set mark is stored as two mark characters and a cleared one as an empty text.
    const KeyResult result = replace(field, 0, text_length(field), std::string(marked ? 2 : 0, mark_character));
    move_caret(field, 0, false);
    return result;
}

/// Deletes the selection or else the character on that side of the caret: -1 before it, 1 after it, 0 none.
KeyResult erase(EditField& field, int side) {
    const EditSelection selection = EFGetSelection(field);
    if (selection.length > 0)
        return replace(field, selection.start, selection.end, {});
    const int other = std::clamp(field.caret + side, 0, text_length(field));
    // Backspace at the start of the text beeps, while Delete at its end, or a side of 0 without a
    // selection, passes quietly as handled.
    if (other == field.caret)
        return side < 0 ? refuse(KeyResult::NothingToDelete) : KeyResult::Handled;
    return replace(field, std::min(field.caret, other), std::max(field.caret, other), {});
}

KeyResult step_caret(EditField& field, int step, bool extend) {
    const EditSelection selection = EFGetSelection(field);
    if (extend || selection.length == 0)
        move_caret(field, field.caret + step, extend);
    else
        move_caret(field, step < 0 ? selection.start : selection.end, false);
    return KeyResult::Handled;
}

// The order matters: read-only and the owner's check, the filter, the length, upper case, the
// character check. The filter can therefore still take a character when the field is full.
KeyResult insert(EditField& field, char character) {
    if (field.read_only || (field.accepts && !field.accepts(character)))
        return refuse(KeyResult::Refused);
    if (const int answer = character_filter ? character_filter(field.syntax.filter_kind, character) : 0; answer != 0) {
        field.modified = true;
        return static_cast<KeyResult>(answer);
    }

    const EditSelection selection = EFGetSelection(field);
    // The selection is about to be replaced and does not count. With a maximum of 10 and 10
    // characters, typing is refused, but with 3 of them selected 7 remain and it goes on.
    if (selection.text_length - selection.length >= field.max_length)
        return refuse(KeyResult::Full);
    if (has(field.attributes, EditAttributes::UpperCase) && character >= 'a' && character <= 'z')
        character = TXToUpper(character);
    const ErrorCode checked = CKFieldByChar(field.syntax.character_check, character);
    if (checked <= 0)
        return refuse(KeyResult::Refused);
    // The check answers with the character to insert, which is used instead of the one typed.
    return replace(field, selection.start, selection.end, std::string(1, static_cast<char>(checked.value())));
}

KeyResult type(EditField& field, char character, bool shift) {
    // A mark field does not go through insert, so neither `accepts`, the filter nor the maximum
    // length has a say.
    if (has(field.attributes, EditAttributes::Mark)) {
        if (character == ' ' || character == key_backspace)
            return set_mark(field, false);
        return TXIsPrintable(character) ? set_mark(field, true) : KeyResult::NotForField;
    }
    switch (character) {
        case key_backspace: return shift ? replace(field, 0, text_length(field), {}) : erase(field, -1);
        case key_left: return step_caret(field, -1, shift);
        case key_right: return step_caret(field, 1, shift);
        default: return TXIsPrintable(character) ? insert(field, character) : KeyResult::NotForField;
    }
}

// The first character replaces the selection and the rest follow it. What went in before a stop
// stays: with a maximum of 5, pasting "xyz" after "abc" gives "abcxy" and Full.
KeyResult paste(EditField& field) {
    const std::string text = clipboard_text();
    if (text.empty())
        return refuse(KeyResult::Refused);
    for (const char character : text) {
        // The codes of Backspace and of the arrows are not keys when they come in a text.
        const KeyResult result = TXIsPrintable(character) ? type(field, character, false) : KeyResult::NotForField;
        if (result != KeyResult::Handled)
            return result;
    }
    return KeyResult::Handled;
}

KeyResult run(EditField& field, EditCommand command) {
    if (command == EditCommand::Paste)
        return paste(field);
    if (command != EditCommand::Clear) {
        // Refused before the clipboard is touched, so a cut that cannot delete does not copy
        // either, and a password never gets there.
        if (has(field.attributes, EditAttributes::Password) || (command == EditCommand::Cut && field.read_only))
            return refuse(KeyResult::Refused);
        const EditSelection selection = EFGetSelection(field);
        put_clipboard_text(std::string_view(field.text).substr(selection.start, selection.length));
    }
    // Side 0 deletes the selection only; without one, Cut and Clear leave the text as it is.
    return command == EditCommand::Copy ? KeyResult::Handled : erase(field, 0);
}

/// Takes the field off the screen, and has its owner draw what is under it.
Rect uncover(const EditField& field) {
    // Takes in both rectangles and the pixel around them where the frame lies.
    const Rect area = field.field_rect.united(field.control_rect).inset(-1, -1);
    const PortScope port(field.owner);
    GXEraseRect(area);
    WMInvalRect(field.owner, area, InvalFlags::Invalidate | InvalFlags::Logical);
    return area;
}

void update_focus(EditField& field) {
    field.focused = !field.inactive && !field.hidden && WMGetActiveWindow() == field.owner;
}

} // namespace

void EFSetCharFilter(EditCharFilter filter) { character_filter = std::move(filter); }

void EFInit(EditField& field, const Rect& rect, std::optional<Rect> control_rect, int max_length,
            EditAttributes attributes, EditSyntax syntax, const EditLook& look) {
    // Assigns the whole field, so members not named here return to their defaults. The owner and
    // `accepts` must be set after this call.
    field = {.field_rect = rect,
             .control_rect = control_rect.value_or(rect),
             .max_length = max_length,
             .attributes = attributes,
             .syntax = syntax,
             .look = look};
}

void EFOpen(EditField& field, EditOpenFlags flags) {
    {
        // The block gives the port and font back before the redraw, which sets up its own. The
        // font found here is kept for every later layout.
        const PortScope port(field.owner);
        const FontScope font(field.look.font);
        field.font = GXGetFont();
    }
    field.text.clear();
    field.anchor = field.caret = 0;
    field.open = true;
    field.modified = field.read_only = false;
    field.inactive = has(flags, EditOpenFlags::Inactive);
    field.hidden = has(flags, EditOpenFlags::Hidden);
    update_focus(field);
    EFRedraw(field);
}

Rect EFClose(EditField& field) {
    // Must come before the control rectangle is reset below, or a larger control would not be
    // erased in full. The text and the modified flag survive the closing.
    const Rect area = field.open && !field.hidden ? uncover(field) : Rect{};
    field.open = field.focused = false;
    field.font.reset();
    field.control_rect = field.field_rect;
    return area;
}

void EFSetText(EditField& field, std::string_view text, SetTextFlags flags) {
    // Ends at the first zero character, if there is one. Neither read-only nor the maximum length
    // is applied.
    field.text = without_padding(text.substr(0, text.find('\0')));
    field.scroll = {};
    // By default the anchor is at 0 and the caret at the end; with CaretAtEnd both are at the end.
    select(field, has(flags, SetTextFlags::CaretAtEnd) ? text_length(field) : 0, text_length(field));
    if (!has(flags, SetTextFlags::KeepModified))
        field.modified = true;
    EFRedraw(field);
}

std::string EFGetText(const EditField& field) { return std::string(without_padding(field.text)); }

int EFGetText(const EditField& field, std::span<char> buffer) {
    const std::string text = EFGetText(field);
    TXPadCopy(text, buffer);
    // For a buffer of 8, "abc" gives 3 and a text of 10 characters gives 8.
    return static_cast<int>(std::min(text.size(), buffer.size()));
}

KeyResult EFTypeChar(EditField& field, char character, bool shift) {
    const KeyResult result = type(field, character, shift);
    if (result == KeyResult::Handled)
        EFRedraw(field);
    return result;
}

KeyResult EFTypeKey(EditField& field, EditKey key, bool shift) {
    KeyResult result = KeyResult::Handled;
    switch (key) {
        // Home and End depend on how the text wraps, hence the view. It is gone at the end of the
        // statement, before the redraw makes another.
        case EditKey::Home: move_caret(field, FieldView(field).line_start(), shift); break;
        case EditKey::End: move_caret(field, FieldView(field).line_end(), shift); break;
        case EditKey::Delete:
            result = has(field.attributes, EditAttributes::Mark) ? set_mark(field, false) : erase(field, 1);
            break;
        default: return KeyResult::NotForField;
    }
    EFRedraw(field);
    return result;
}

void EFClick(EditField& field, Point where, bool extend) {
    const PortScope port(field.owner);
    if (has(field.attributes, EditAttributes::Mark))
        return;
    if (current_event().double_click) {
        select_word(field, FieldView(field).position_at(where));
        return EFRedraw(field);
    }

    const auto follow = [&](Point point, bool extending) {
        // A new view each time, because the redraw may have scrolled the text under the mouse.
        move_caret(field, FieldView(field).position_at(point), extending);
        EFRedraw(field);
    };
    // The mouse may have moved since the click, so only its movement from here on is added to
    // `where`. With `where` at x = 10 and the mouse first at 12 and then at 20, the point followed
    // is 18.
    const Point pressed = GXGetMouse();
    Point last = pressed;
    follow(where, extend);
    for (bool down = true; down;) {
        // The body runs once more after the release, so that a last movement still counts.
        down = WMTrackMouse();
        const Point mouse = GXGetMouse();
        // Held outside the field, the mouse scrolls it at every tick.
        if (mouse != last || (down && !field.control_rect.contains(where + mouse - pressed)))
            follow(where + mouse - pressed, true);
        last = mouse;
    }
}

KeyResult EFClipboard(EditField& field, EditCommand command, bool whole_text) {
    const int anchor = field.anchor;
    const int caret = field.caret;
    if (whole_text)
        select(field, 0, text_length(field));
    const KeyResult result = run(field, command);
    // The old places are clamped to the new text: after a cut of everything, both become 0.
    if (whole_text)
        select(field, anchor, caret);
    EFRedraw(field);
    return result;
}

void EFSelect(EditField& field, int start, int end) {
    select(field, start, end < 0 ? text_length(field) : end);
    EFRedraw(field);
}

EditSelection EFGetSelection(const EditField& field) {
    const auto [start, end] = std::minmax(field.anchor, field.caret);
    return {start, end, end - start, text_length(field)};
}

int EFLength(const EditField& field, EditLength what) {
    if (what == EditLength::Selection)
        return EFGetSelection(field).length;
    const bool marked = has(field.attributes, EditAttributes::Mark) && !field.text.empty();
    // The stored text of a mark is shorter than the field it stands for, so Filled answers with
    // the maximum length instead.
    return what == EditLength::Filled && marked ? field.max_length : text_length(field);
}

bool EFModified(EditField& field, ModifiedChange change) {
    const bool was_modified = field.modified;
    if (change != ModifiedChange::None)
        field.modified = change == ModifiedChange::Set;
    return was_modified;
}

void EFSetInactive(EditField& field, bool inactive) {
    field.inactive = inactive;
    update_focus(field);
    EFRedraw(field);
}

void EFSetHidden(EditField& field, bool hidden) {
    // Only a field that is on the screen is erased, so hiding it twice does nothing more.
    if (hidden && !field.hidden && field.open)
        uncover(field);
    field.hidden = hidden;
    update_focus(field);
    EFRedraw(field);
}

void EFSetReadOnly(EditField& field, bool read_only) {
    field.read_only = read_only;
    EFRedraw(field);
}

void EFFocus(EditField& field, bool focused) {
    if (field.inactive || field.hidden)
        return;
    // Takes the caller's word and does not ask which window is active, as update_focus does.
    field.focused = focused;
    EFRedraw(field);
}

void EFRects(EditField& field, std::optional<Rect> field_rect, std::optional<Rect> control_rect) {
    const Rect new_field = field_rect.value_or(field.field_rect);
    // A control rectangle that is given wins, then a new field rectangle; with neither, the old
    // one stays.
    const Rect new_control = control_rect.value_or(field_rect.value_or(field.control_rect));
    if (new_field == field.field_rect && new_control == field.control_rect)
        return;
    // Has to run while the field still holds its old rectangles, as those are what it erases.
    if (field.open && !field.hidden)
        uncover(field);
    field.field_rect = new_field;
    field.control_rect = new_control;
    EFRedraw(field);
}

void EFRedraw(EditField& field) {
    if (!field.open || field.hidden)
        return;
    const FieldView view(field);
    // The view reads the scrolling through its reference to the field, so it draws with the value
    // set here. An inactive field shows the start of its text.
    field.scroll = field.inactive ? Point{} : view.scroll_to_caret();
    view.draw();
}
