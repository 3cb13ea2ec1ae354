// The one field being typed: opening it, the keys, the commit that checks, parses and hands it on, and moving on.
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/forms/drop_down.h"
#include "framework/ui/forms/form_view.h"

#include <algorithm>
#include <utility>

namespace {

bool is_move_key(char character) { return character == key_tab || character == key_return || character == key_enter; }
// This relies on the four arrow characters being consecutive, from key_left to key_down.
bool is_arrow_key(char character) { return character >= key_left && character <= key_down; }

} // namespace

// Opening and closing.

void FormView::open_field(int index, bool by_click) {
    if (index < 0 || index >= total_fields())
        return;
    // The row must be in view first: slot_of gives a negative number for a field without a slot,
    // and `slot` is used below as an index without a check.
    make_visible(index);
    // Nothing here commits the field that was open before, so callers commit or close it first.
    current_ = index;
    const int slot = slot_of(index);
    const FormSlotDef& def = slot_def(index);
    open_ = true;
    if (!has(def.flags, SlotFlags::CheckBox | SlotFlags::PopUp)) {
        const bool drop_down = has(def.flags, SlotFlags::DropDown);
        // A drop-down's record value is the number of an entry, so the edit starts from the
        // displayed text. restore_text later puts back what is kept here.
        entered_text_ = drop_down ? display_[slot] : FVValueToPlainText(value_of(index), format_of(index));
        // The edit takes at least one character even where input_length is 0. Of the edit format
        // only the low byte goes to the character check: 0x0302 passes 2.
        EFInit(edit_, edit_rect(slot), {}, std::max(def.input_length, 1),
               attributes_of(index) & ~EditAttributes::Protected,
               {.character_check = static_cast<std::uint8_t>(edit_format(index) & 0xFF),
                .filter_kind = static_cast<std::uint8_t>(filter_kind(index))},
               field_look(index));
        EFSetOwner(edit_, window_);
        EFOpen(edit_);
        // KeepModified stops this first text from counting as typing, which commit would otherwise
        // check and parse on leaving.
        EFSetText(edit_, entered_text_, entry_selection(index, by_click) | SetTextFlags::KeepModified);
        EFSetReadOnly(edit_, lock_code_ != 0);
    } else {
        // Check boxes and pop-ups have no edit. The negative inset grows the area by 3 on each
        // side, and close_field redraws the same area.
        invalidate(places_[slot].field.inset(-3, -3));
    }
    reveal_current();
    if (def.extra_kind != ExtraKind::None) {
        // The flag pairs the two notices: close_field sends LeftExtra only when EnteredExtra was
        // sent.
        notifying_ = true;
        notify(FormNotice::EnteredExtra);
    }
    (void)call_procedure(field_event::entered, index, {});
}

SetTextFlags FormView::entry_selection(int index, bool by_click) const {
    // A click never selects the text, whatever the flags say, because FormView::click then passes
    // the point to the edit.
    const bool select = !by_click && (has(def_.flags, FormFlags::SelectOnEntry) ||
                                      has(slot_def(index).flags, SlotFlags::SelectOnEntry));
    return select ? SetTextFlags::SelectAll : SetTextFlags::CaretAtEnd;
}

void FormView::close_field() {
    if (!open_)
        return;
    // Only the open state ends here. current_ keeps its index, so that move can count on from it
    // or open the same field again.
    open_ = false;
    const FormSlotDef& def = slot_def(current_);
    if (edit_.open)
        invalidate(EFClose(edit_));
    if (drop_down_)
        drop_down_->close();
    if (const int slot = slot_of(current_); slot >= 0) {
        invalidate(places_[slot].field.inset(-3, -3));
        draw_slot(slot);
    }
    if (def.extra_kind != ExtraKind::None && notifying_) {
        notify(FormNotice::LeftExtra);
        notifying_ = false;
    }
}

bool FormView::holds_refused_value(int index) const {
    // Once the application has set the field since, its value stands.
    return before_refusal_ && before_refusal_->index == index &&
           std::ranges::equal(before_refusal_->refused, value_of(index).bytes);
}

void FormView::drop_input() {
    // Say the record held 5 and a typed 9 was refused: 5 goes back, provided the record still
    // holds 9. Had the application stored 7 meanwhile, 7 stays.
    if (holds_refused_value(current_)) {
        std::ranges::copy(before_refusal_->bytes, fields_[current_].in(ByteSpan(record_)).bytes.begin());
        if (const int slot = slot_of(current_); slot >= 0)
            format_slot(slot);
    }
    before_refusal_.reset();
    close_field();
}

// The commit.

ErrorCode FormView::call_procedure(int n, int index, ByteSpan value, FieldCall* call) {
    if (!procedure_)
        return ok;
    // Only calls about one field carry its id. For the leaving event, or an index of -1, the id is
    // None.
    FieldCall own{*this, record_,
                  index >= 0 && n != field_event::leaving ? fields_[index].id.get() : FourCharCode::None, n, value};
    if (n == field_event::entered)
        own.selection[0] = index + 1;
    // A caller that reads answers back, as leave and ask_selection do, passes its own call;
    // otherwise the local one serves and is forgotten.
    FieldCall& used = call ? *call : own;
    // The procedure may close the form; it then lives until the procedure has returned.
    const std::shared_ptr<FormView> alive = weak_from_this().lock();
    const ErrorCode result = procedure_(used);
    // Whatever the procedure answered, a form it has closed reports ER_CANCELLED, and callers test
    // disposed_ before they touch fields or slots.
    return disposed_ ? ER_CANCELLED : result;
}

ErrorCode FormView::with_answer(ErrorCode result) {
    if (result.value() == 0)
        return ok;
    // A procedure that closed the form has nobody left to tell.
    if (disposed_)
        return ER_CANCELLED;
    // The three special answers are instructions to the form, not messages for the user.
    if (result.value() >= field_answer::restore && result.value() <= field_answer::rerender)
        return result;
    // As a reported refusal that the user has closed.
    if (result.value() == field_answer::refused)
        return ErrorCode(1);
    // What report returns replaces the code: a positive number keeps the field open, while zero or
    // less lets the commit go on.
    return ErrorCode(report(result));
}

// Checks the text, parses it into the record, lets the procedure and the check program judge it,
// then closes the field. A positive answer means a refusal, with the field still open and the
// typed text in it. Action 0 is for leaving the field; edit_key passes the edit's negative results
// to have the value adjusted in place.
ErrorCode FormView::commit(int action) {
    if (!open_)
        return ok;
    const int index = current_;
    // These fields write to the record at each change, so there is no text to check or parse.
    if (has(slot_def(index).flags, SlotFlags::CheckBox | SlotFlags::PopUp)) {
        close_field();
        return ok;
    }
    if (!edit_.modified && !has(slot_flags(index), SlotFlags::AlwaysCheck) && action == 0) {
        // The text is as it was entered; a value refused meanwhile goes with it.
        drop_input();
        return ok;
    }

    std::string text = EFGetText(edit_);
    if (action == 0)
        CKFieldAdjust(filter_kind(index), text);
    // The length is taken after the adjustment, so a text that the adjustment empties counts as
    // empty below.
    const int typed = static_cast<int>(text.size());

    // A syntax error stops the commit only when report answers with a positive number; otherwise
    // the text goes on to the parser.
    if (const ErrorCode syntax = CKFieldSyntax(filter_kind(index), text, FVFormatHigh(format_of(index)));
        syntax.value() != 0)
        if (const std::int32_t answer = report(syntax); answer > 0)
            return ErrorCode(answer);

    const FieldRef value = fields_[index].in(ByteSpan(record_));
    // Two copies are needed. Say 5 was stored, 9 was typed and refused, and the next text fails to
    // parse: `present` is 9 and `old` is 5. While the field stays open 9 goes back, so that
    // holds_refused_value still recognises it; once the input is dropped, 5 does.
    const ByteVector present(value.bytes.begin(), value.bytes.end());
    // After a refusal the record holds the refused value; what goes back is the value from before it.
    const ByteVector old = holds_refused_value(index) ? before_refusal_->bytes : present;

    if (const ErrorCode parsed = parse_typed(index, text, value); parsed.failed()) {
        // The record keeps its value, whatever a parser wrote before it failed, and the screen the typed text.
        std::ranges::copy(present, value.bytes.begin());
        const std::int32_t answer = report(parsed);
        if (answer > 0)
            return ErrorCode(answer);
        // The failure was let pass, so the input is given up and ok is returned: the caller may
        // move on as after an ordinary commit.
        std::ranges::copy(old, value.bytes.begin());
        drop_input();
        return ok;
    }
    // Here the adjustment works on the value just parsed, so it has to follow parse_typed. It
    // precedes the checks, which therefore judge the adjusted value.
    if (action < 0)
        CKFieldAdjust(filter_kind(index), action, text, value);

    ErrorCode answer = ok;
    // An emptied field skips both the procedure and the check program unless its slot has
    // EmptyReaches. The parsed value is then accepted unasked.
    if (typed != 0 || has(slot_flags(index), SlotFlags::EmptyReaches)) {
        answer = check_committed(index, value);
        if (disposed_)
            return ER_CANCELLED;
    }
    if (answer.value() > 0) {
        // Should the input be dropped now, the value from before the first refusal goes back.
        before_refusal_ = Saved{index, old, ByteVector(value.bytes.begin(), value.bytes.end())};
        return answer;
    }
    return end_commit(index, answer, old, value);
}

ErrorCode FormView::parse_typed(int index, const std::string& text, const FieldRef& value) {
    if (has(slot_def(index).flags, SlotFlags::DropDown)) {
        // A beginning is enough: the first entry that has it is taken.
        Stored<std::int64_t> position(find_list_entry(list_entries(index), text));
        return position.get() < 0 ? ErrorCode(entry_not_in_list) : FVConvertValue(field_of(position), value);
    }
    const FieldFormat format = format_of(index);
    // The parser gets exactly as many characters as the format is wide: at width 6, "12" is padded
    // with four blanks and a longer text is cut.
    const std::size_t width = std::max<std::size_t>(format.width(), 1);
    std::string buffer = text.substr(0, width);
    buffer.resize(width, ' ');
    return FVParseText(value, buffer, format);
}

ErrorCode FormView::check_committed(int index, const FieldRef& value) {
    const ErrorCode answer = with_answer(call_procedure(index + 1, index, value.bytes));
    if (disposed_)
        return ER_CANCELLED;
    // The check program runs only when the procedure had nothing to say. Any other answer, a
    // special one included, stands as it is.
    if (answer.value() != 0 || check_program(index).empty())
        return answer;
    const CheckContext context{value, {fields_, record_}};
    // A lookup procedure set on this form goes before the general one.
    const LookupProcedure& lookup = lookup_ ? lookup_ : FMGetLookupProc();
    return with_answer(CKRunCheckExpression(context, ok, check_program(index), lookup));
}

ErrorCode FormView::end_commit(int index, ErrorCode answer, const ByteVector& old, const FieldRef& value) {
    const int slot = slot_of(index);
    switch (answer.value()) {
        // The answer is passed on here because the field is now closed, and move must learn that
        // it has to open it again. A plain restore also puts the old value back but ends in ok, so
        // the move goes on.
        case field_answer::restore_and_reopen:
            std::ranges::copy(old, value.bytes.begin());
            if (slot >= 0)
                format_slot(slot);
            before_refusal_.reset();
            close_field();
            return answer;
        case field_answer::restore: std::ranges::copy(old, value.bytes.begin()); break;
        default:
            if (slot >= 0)
                format_slot(slot);
            break;
    }
    if (edit_.modified)
        modified_ = true;
    // The value is settled now. A leftover refusal could make a later drop_input put old bytes
    // back.
    before_refusal_.reset();
    close_field();
    return ok;
}

// Moving between fields.

int FormView::next_field(int step) const {
    const int total = total_fields();
    // Without a current field the count starts from the first.
    int index = current_ < 0 ? 0 : current_;
    const int start = index;
    do {
        // The remainder is made positive, as C++ gives a negative one for a negative number. With
        // 5 fields, a step of 1 from 4 gives 0 and a step of -1 from 0 gives 4.
        index = ((index + step) % total + total) % total;
        if (!is_protected(index))
            return index;
    } while (index != start && step != 0);
    // The search has come back to where it began, or the step was 0. -1 says that this field
    // cannot be entered either.
    return is_protected(index) ? -1 : index;
}

// Unlike next_field this does not wrap round. The full step is taken once, then protected fields
// are passed one at a time in the same direction: with 3 fields per row, a row down from 1 tries
// 4, then 5. Running off either end gives a leave code.
int FormView::step_field(int step) const {
    int index = current_ + step;
    const int direction = step < 0 ? -1 : 1;
    while (index >= 0 && index < total_fields() && is_protected(index)) {
        index += direction;
        if (index == current_)
            return current_;
    }
    if (index < 0)
        return form_key::leave_backward;
    if (index >= total_fields())
        return form_key::leave_forward;
    return index;
}

std::int32_t FormView::move(Modifiers modifiers, int preset) {
    // The step is reset before the commit and read after it, so a value put into reply_ while the
    // commit runs decides where the move goes. 0 keeps the same field.
    reply_ = 1;
    const ErrorCode committed = commit(0);
    // After a refusal the field is still open and needs nothing more. Only restore_and_reopen has
    // closed it.
    if (committed.value() != 0) {
        if (committed.value() == field_answer::restore_and_reopen)
            open_field(current_, false);
        return 0;
    }
    int step = std::exchange(reply_, 1);
    // Alt moves by a whole row in place of the reply, and Shift then turns the direction: with 4
    // fields per row, both together give -4.
    if (has(modifiers, Modifiers::Alt))
        step = per_row_;
    if (has(modifiers, Modifiers::Shift))
        step = -step;
    if (step == 0) {
        open_field(current_, false);
        return 0;
    }
    if (preset == -1) {
        open_field(0, false);
        return form_key::escape;
    }
    // Any other preset goes back to the caller as it is. The commit has closed the field, but
    // current_ still names it.
    if (preset != 0)
        return preset;
    if (has(def_.flags, FormFlags::LeavesAtEnds)) {
        const int target = step_field(step);
        if (target == form_key::leave_backward || target == form_key::leave_forward) {
            // The form has no current field from here on, which enter requires before it lets the
            // form be entered again.
            current_ = -1;
            return target;
        }
        open_field(target, false);
        return 0;
    }
    // When no field can be entered the target is -1, which open_field ignores.
    open_field(next_field(step), false);
    return 0;
}

int FormView::enter(int index, bool from_end, bool keep_modified) {
    // A form that already has a current field is left alone. Otherwise the result is 0 when a
    // field opened, 1 when it opened in a locked form, and -1 when there is none to enter.
    if (current_ >= 0)
        return 0;
    int target = -1;
    if (from_end) {
        // From the end the given index is not used: the last field that is not protected is taken.
        for (int candidate = total_fields() - 1; candidate >= 0 && target < 0; --candidate)
            target = is_protected(candidate) ? -1 : candidate;
    } else {
        for (int candidate = std::max(index, 0); candidate < total_fields() && target < 0; ++candidate)
            target = is_protected(candidate) ? -1 : candidate;
    }
    if (target < 0) {
        nothing_enterable_ = true;
        return -1;
    }
    nothing_enterable_ = false;
    if (!keep_modified)
        modified_ = false;
    open_field(target, false);
    return lock_code_ != 0 ? 1 : 0;
}

ErrorCode FormView::leave(int mode) {
    if (current_ < 0)
        return ok;
    if (open_) {
        // Mode -1 gives up the typed text without any checks. Other modes commit it, and a refusal
        // keeps the form entered.
        if (mode == -1) {
            drop_input();
        } else if (const ErrorCode committed = commit(0); committed.value() > 0) {
            return committed;
        }
    }
    // Only mode 0 asks the procedure whether the form may be left, once the last field's value is
    // in the record.
    if (mode == 0) {
        FieldCall call{*this, record_, FourCharCode::None, field_event::leaving, {}, current_};
        const ErrorCode answer = with_answer(call_procedure(field_event::leaving, current_, {}, &call));
        if (disposed_)
            return ER_CANCELLED;
        if (answer.value() > 0) {
            // The procedure may name the field to return to in `reenter`. With 10 fields, 12 is
            // out of range and the field just closed opens again.
            open_field(call.reenter >= 0 && call.reenter < total_fields() ? call.reenter : current_, false);
            return answer;
        }
    }
    current_ = -1;
    nothing_enterable_ = false;
    return ok;
}

std::int32_t FormView::ask_selection(std::int32_t& row, int& field) {
    FieldCall call{*this, record_, FourCharCode::None, field_event::selection, {}};
    const ErrorCode answer = with_answer(call_procedure(field_event::selection, -1, {}, &call));
    // Without a positive answer `row` and `field` keep what the caller put in them. The row is
    // handed out counted from 1, so a selection of 2 becomes row 3.
    if (answer.value() <= 0)
        return 0;
    row = call.selection[0] + 1;
    field = call.reenter;
    return answer.value();
}

ErrorCode FormView::goto_field(bool relative, Arg value, bool force) {
    int target = 0;
    if (relative) {
        if (value.integer() == 0 || current_ < 0)
            return ok;
        target = next_field(value.integer());
    } else if (value.is_integer() && static_cast<std::uint32_t>(value.integer()) >= 0x01000000) {
        // A four-character code whose first character is not NUL is at least 0x01000000, so
        // smaller integers are left to mean field positions. The unsigned comparison also covers
        // codes whose top bit is set.
        target = field_index(value.code());
        if (target < 0)
            return ER_PARAM;
    } else {
        if (value.integer() < 0)
            return ER_PARAM;
        // A position past the end wraps round: with 10 fields, 12 goes to field 2.
        target = value.integer() % total_fields();
    }
    if (current_ < 0 || target < 0)
        return ok;
    if (const ErrorCode committed = commit(0); committed.value() > 0) {
        if (!force)
            return committed;
        // Force gives up the refused input, where an ordinary request stays in the field and
        // returns the refusal.
        drop_input();
    }
    open_field(target, false);
    return ok;
}

int FormView::step_rows(int rows, bool scroll_when_closed) {
    if (!open_ && scroll_when_closed) {
        (void)scroll_rows(rows);
        return 0;
    }
    if (current_ < 0)
        return 1;
    // Whole rows keep the column: with 4 fields per row, one row down from field 5 is field 9. The
    // target is worked out before the commit, so a step past the ends leaves the field open and
    // untouched.
    const int target = step_field(rows * per_row_);
    if (target == form_key::leave_backward || target == form_key::leave_forward)
        return 1;
    if (commit(0).value() != 0)
        return 1;
    open_field(target, false);
    return 0;
}

// Keys.

bool FormView::works_box(char character) const {
    // A read-only code lets check boxes and pop-ups change, by keys as by clicks; a lock code does not.
    if (lock_code_ != 0 || !open_)
        return false;
    const SlotFlags flags = slot_def(current_).flags;
    return (has(flags, SlotFlags::CheckBox) && (character == key_backspace || TXIsPrintable(character))) ||
           (has(flags, SlotFlags::PopUp) && (character == ' ' || character == key_down));
}

// The lock code goes before the read-only code. A negative code is reported to the user, a
// positive one refuses silently, and 0 lets the change through.
bool FormView::refused_by_code() {
    const std::int16_t code = lock_code_ != 0 ? lock_code_ : read_only_code_;
    if (code == 0)
        return false;
    if (code < 0)
        (void)report(ErrorCode(code));
    return true;
}

void FormView::restore_text() {
    // The field is as it was entered: leaving it changes nothing.
    if (edit_.open) {
        EFSetText(edit_, entered_text_, SetTextFlags::CaretAtEnd | SetTextFlags::KeepModified);
        // With the mark cleared, commit takes its short way through drop_input, which also puts
        // back the value from before a refusal.
        EFModified(edit_, ModifiedChange::Clear);
    }
}

// The order of the tests matters: an open list gets its keys first, then Escape, then the codes
// that refuse typing, then command keys, and edit_key has the rest. 0 means that the key was not
// used here.
std::int32_t FormView::handle_key(std::int32_t key) {
    if (current_ < 0)
        return 0;
    key_ = key;
    const Modifiers modifiers = key_modifiers(key);
    const bool command = has(modifiers, Modifiers::Command);
    const bool shift = has(modifiers, Modifiers::Shift);
    char character = key_character(key);
    if (character == key_enter && !has(def_.flags, FormFlags::KeypadIsNotEnter))
        character = key_return;
    // While its list is open, a drop-down field has the keys that work it.
    if (drop_down_ && drop_down_->is_open() && modifiers == Modifiers::None && drop_down_->key(character))
        return form_key::consumed;
    if (character == key_escape)
        return form_key::escape;
    const bool move_key = is_move_key(character) && !command;
    // A form that is only looked at, or that refuses typing, still lets the arrows move through it and says nothing
    // of them; Down still opens the list of a pop-up that a read-only code lets change.
    if ((lock_code_ != 0 || read_only_code_ != 0) && !command && is_arrow_key(character) && !works_box(character))
        return move_through_locked(character);
    if (!command && !move_key && !works_box(character) && refused_by_code())
        return 0;
    // Command and move keys pass even in a locked form, so Tab still walks through it. Typing
    // needs an open field and no lock.
    if (!((open_ && lock_code_ == 0) || command || move_key)) {
        if (lock_code_ != 0 && !open_)
            (void)report(ErrorCode(lock_code_));
        return 0;
    }
    reveal_current();

    if (command) {
        const char upper = TXToUpper(character);
        if (upper == key_backspace) {
            restore_text();
            return form_key::consumed;
        }
        if (upper == key_tab || upper == key_return) {
            // Where the form is left at its ends, a command move leaves it at once in the
            // direction that Shift gives. Elsewhere the preset -1 makes move go to the first
            // field.
            const int preset = has(def_.flags, FormFlags::LeavesAtEnds)
                                   ? (shift ? form_key::leave_backward : form_key::leave_forward)
                                   : -1;
            // A command move that went round to the first field is handled here, unlike Escape.
            const std::int32_t moved = move(modifiers, preset);
            return moved == form_key::escape ? form_key::consumed : moved | form_key::consumed;
        }
        if (upper == '@')
            return 0;
        // The application hears the command in upper case, and only a positive answer marks the
        // key as used. Without an application procedure it stays unused.
        const std::int32_t answer =
            FMGetAppProc() ? FMGetAppProc()(*this, FormSelector::CommandKey, std::int32_t{upper}, {}) : 0;
        return answer > 0 ? form_key::consumed : 0;
    }
    return edit_key(key_value(character, modifiers), shift);
}

std::int32_t FormView::move_through_locked(char character) {
    // The result is ignored: at the first or last row nothing moves, but the key still counts as
    // used.
    if (has(def_.flags, FormFlags::ListForm) && (character == key_up || character == key_down)) {
        (void)step_rows(character == key_up ? -1 : 1, false);
        return form_key::consumed;
    }
    // Left and Right only move the caret, which changes no text.
    if (edit_.open && (character == key_left || character == key_right)) {
        (void)EFTypeChar(edit_, character, false);
        return form_key::consumed;
    }
    return 0;
}

std::int32_t FormView::edit_key(std::int32_t key, bool shift) {
    const char character = key_character(key);
    const Modifiers modifiers = key_modifiers(key);
    const FormSlotDef& def = slot_def(current_);
    const bool moves = character == key_tab || (character == key_return && !has(def_.flags, FormFlags::ReturnStays));
    // The key is used up even when the commit refuses, and a leave code from move stays in the
    // result beside the consumed mark.
    if (moves)
        return move(modifiers, 0) | form_key::consumed;
    // In a list form the arrows go up and down its rows, in the same column; Down still opens a field's list.
    const bool opens_list = has(def.flags, SlotFlags::PopUp) || has(def.flags, SlotFlags::DropDown);
    if (has(def_.flags, FormFlags::ListForm) && modifiers == Modifiers::None &&
        (character == key_up || (character == key_down && !opens_list))) {
        (void)step_rows(character == key_up ? -1 : 1, false);
        return form_key::consumed;
    }
    if (has(def.flags, SlotFlags::CheckBox)) {
        // Space toggles, as a click does; Backspace blanks the box and any other character marks it.
        if (character != ' ' && character != key_backspace && !TXIsPrintable(character))
            return 0;
        const FieldRef value = fields_[current_].in(ByteSpan(record_));
        const bool marked = !value.bytes.empty() && value.bytes[0] != std::uint8_t{' '};
        // Space always toggles. Backspace toggles only a marked box and another character only an
        // unmarked one, so typing x twice leaves the mark in place.
        if (character == ' ' || (character == key_backspace) == marked)
            toggle_check_box(current_);
        return form_key::consumed;
    }
    if (has(def.flags, SlotFlags::PopUp)) {
        if (character != ' ' && character != key_down)
            return 0;
        choose_pop_up(current_, {});
        return form_key::consumed;
    }
    if (has(def.flags, SlotFlags::DropDown) && character == key_down) {
        open_drop_down(current_);
        return form_key::consumed;
    }
    if (!edit_.open)
        return 0;
    const KeyResult result = EFTypeChar(edit_, character, shift);
    // A negative result asks for a commit and serves as its action. Once the value is accepted,
    // the same field opens again and shows it as stored; after a refusal it is still open.
    if (to_underlying(result) < 0) {
        if (commit(to_underlying(result)).value() == 0)
            open_field(current_, false);
        return form_key::consumed;
    }
    // A key the edit refused, with its beep, changed nothing.
    return result == KeyResult::Handled ? form_key::consumed : 0;
}

ErrorCode FormView::type_edit_key(std::int32_t key) {
    if (!open_ || !edit_.open)
        return ER_PARAM;
    const EditKey which = key_edit_key(key);
    // Delete changes the text, so it obeys the codes as typing does. The refusal counts as
    // handled, while the page keys below are returned as not for the field.
    if (which == EditKey::Delete && refused_by_code())
        return ok;
    if (which == EditKey::PageUp || which == EditKey::PageDown)
        return ER_PARAM;
    EFTypeKey(edit_, which, has(key_modifiers(key), Modifiers::Shift));
    return ok;
}

std::int32_t FormView::clipboard(EditCommand command) {
    if (!open_ || !edit_.open)
        return 0;
    // What changes the text is refused as typing is.
    if (command != EditCommand::Copy && refused_by_code())
        return 0;
    EFClipboard(edit_, command);
    return form_key::consumed;
}

ErrorCode FormView::type_text(std::string_view text) {
    if (lock_code_ != 0)
        return ER_WOULD_WAIT;
    if (!open_ || !edit_.open)
        return ok;
    // As a paste, it goes in as far as the field takes it: what the edit shows is what is parsed.
    text = text.substr(0, static_cast<std::size_t>(std::max(edit_.max_length, 0)));
    EFSetText(edit_, text, entry_selection(current_, false));
    EFModified(edit_, ModifiedChange::Set);
    // The positive number returned here is the length of the text now in the edit, not a refusal.
    return ErrorCode(EFLength(edit_));
}

void FormView::activate(bool on) {
    // The list closes before the lock is looked at, so that a locked form does not leave it open
    // when its window loses activation.
    if (drop_down_ && !on)
        drop_down_->close();
    if (!open_ || lock_code_ != 0)
        return;
    if (edit_.open)
        EFFocus(edit_, on);
    notify(FormNotice::Activated, on);
}

void FormView::lock(std::int16_t code) {
    lock_code_ = code;
    // An edit that is already open must be told of the change; one opened later reads lock_code_
    // in open_field.
    if (edit_.open)
        EFSetReadOnly(edit_, code != 0);
}

ErrorCode FormView::check_editable() {
    // In contrast to refused_by_code, it is a positive code that is reported here, and the code is
    // returned either way, 0 when the form may be edited.
    const std::int16_t code = lock_code_ != 0 ? lock_code_ : read_only_code_;
    if (code > 0)
        (void)report(ErrorCode(code));
    return ErrorCode(code);
}

void FormView::reveal_current() {
    if (!auto_reveal_ || current_ < 0 || !reveal_)
        return;
    // The margin of 4 takes in the border of 3 that is redrawn round the field when it opens or
    // closes.
    if (const int slot = slot_of(current_); slot >= 0)
        reveal_(places_[slot].field.inset(-4, -4));
}

bool FormView::clear_modified() {
    // The state is read first, because both the form's mark and the open edit's are cleared below.
    const bool was = is_modified();
    modified_ = false;
    if (edit_.open)
        EFModified(edit_, ModifiedChange::Clear);
    return was;
}
