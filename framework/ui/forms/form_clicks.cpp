// Clicks on a form, and the check boxes, pop-ups and drop-down lists they work.
#include "framework/runtime/fields/field_value.h"
#include "framework/ui/dialogs/pop_up_box.h"
#include "framework/ui/forms/drop_down.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/shell/event_loop.h"

#include <algorithm>
#include <utility>

// A hit on the third slot gives 3, or -3 when its field is protected, and 0 means that no slot was
// hit. Counting from 1 leaves room for that sign, so 1 comes off before index_of_slot.
int FormView::hit_slot(Point where) const {
    const int slot = hot_spots_.find(where);
    return slot != 0 && is_protected(index_of_slot(slot - 1)) ? -slot : slot;
}

void FormView::click(Point where, Modifiers modifiers, bool double_click) {
    const int hit = hit_slot(where);
    if (hit <= 0) {
        if (hit < 0)
            SHBeep();
        return;
    }
    const int index = index_of_slot(hit - 1);
    const FormSlotDef& def = slot_def(index);
    if (has(def.flags, SlotFlags::CheckBox)) {
        // A locked form refuses the click as it refuses typing.
        if (lock_code_ != 0) {
            if (lock_code_ < 0)
                (void)report(ErrorCode(lock_code_));
            return;
        }
        // Nothing else happens: the field being typed stays open as it is.
        toggle_check_box(index);
        return;
    }
    // The field being typed must be committed before another opens. A positive answer means its
    // input was refused: it stays open and the click is dropped.
    if (index != current_) {
        if (commit(0).value() > 0)
            return;
        open_field(index, true);
    }
    if (has(def.flags, SlotFlags::PopUp)) {
        if (lock_code_ == 0)
            choose_pop_up(index, where);
        return;
    }
    // A press on the button closes an open list, even when the list hears of the press first.
    const bool dismissed = drop_down_ && (std::exchange(drop_down_->just_dismissed, false) || drop_down_->is_open());
    // Closing comes after `dismissed` is worked out, since is_open() would be false by then.
    if (drop_down_)
        drop_down_->close();
    // Only the button opens the list: for a field whose right edge is at 200, that is x from 184
    // on. A press further left goes to the edit.
    if (has(def.flags, SlotFlags::DropDown) &&
        where.x >= places_[slot_of(index)].field.right - drop_down_button_width) {
        // The list changes the text as typing does, and a read-only code refuses it as it refuses typing.
        if (lock_code_ != 0)
            (void)report(ErrorCode(lock_code_));
        else if (!dismissed && !refused_by_code())
            open_drop_down(index);
        return;
    }
    if (edit_.open)
        EFClick(edit_, where, has(modifiers, Modifiers::Shift) && !double_click);
}

void FormView::toggle_check_box(int index) {
    const FieldRef value = fields_[index].in(ByteSpan(record_));
    if (value.bytes.empty())
        return;
    // The old bytes are kept because the new value is written straight into the record, and
    // offer_change needs them to undo a refusal.
    const ByteVector old(value.bytes.begin(), value.bytes.end());
    // The first byte alone decides whether the box is marked, but the whole field is filled.
    const bool marked = value.bytes[0] != std::uint8_t{' '};
    std::ranges::fill(value.bytes, std::uint8_t{' '});
    if (!marked)
        std::ranges::fill(value.bytes, static_cast<std::uint8_t>(check_box_mark));
    if (const int slot = offer_change(index, old); slot >= 0)
        draw_slot(slot);
}

void FormView::choose_pop_up(int index, Point) {
    const int slot = slot_of(index);
    if (slot < 0)
        return;
    const FormSlotDef& def = slot_def(index);
    const FieldRef value = fields_[index].in(ByteSpan(record_));
    Stored<std::int64_t> current;
    (void)FVConvertValue(value, field_of(current));
    PopUpBox box = WMNewPopUpBox(window_, places_[slot].field, PopUpFlags::CheckMark, {}, pop_up_entries(def.entries),
                                 static_cast<int>(current.get()));
    box.visible = true;
    const int chosen = WMOpenPopUpBox(box);
    // The form may have been disposed of while the pop-up was open, and 0 means that nothing was
    // chosen. Neither may reach the record.
    if (disposed_ || chosen == 0)
        return;
    apply_choice(index, chosen);
}

void FormView::apply_choice(int index, int chosen) {
    const FieldRef value = fields_[index].in(ByteSpan(record_));
    const ByteVector old(value.bytes.begin(), value.bytes.end());
    Stored<std::int64_t> position(chosen);
    (void)FVConvertValue(field_of(position), value);
    const int slot = offer_change(index, old);
    if (slot < 0)
        return;
    // An open edit has its own copy of the text. It is replaced together with entered_text_, so
    // that restore_text goes back to this choice and not to the text before it.
    if (edit_.open && index == current_) {
        entered_text_ = display_[slot];
        EFSetText(edit_, display_[slot], SetTextFlags::CaretAtEnd);
    } else {
        draw_slot(slot);
    }
}

int FormView::offer_change(int index, const ByteVector& old) {
    const FieldRef value = fields_[index].in(ByteSpan(record_));
    // The record already holds the new value when the procedure is asked. Procedures count fields
    // from 1, so field index 4 is announced as 5.
    const ErrorCode answer = with_answer(call_procedure(index + 1, index, value.bytes));
    if (disposed_)
        return -1;
    if (answer.value() > 0)
        std::ranges::copy(old, value.bytes.begin());
    else
        modified_ = true;
    const int slot = slot_of(index);
    // The slot is formatted after a refusal too, as the bytes have changed again. -1 tells the
    // callers to draw nothing.
    if (slot >= 0)
        format_slot(slot);
    return slot;
}

void FormView::open_drop_down(int index) {
    const int slot = slot_of(index);
    if (slot < 0)
        return;
    if (!drop_down_)
        drop_down_ = std::make_unique<DropDownList>();
    drop_down_->open(*this, index, places_[slot].field);
}

void FormView::take_drop_down_choice(int index, int chosen, bool move_on) {
    // The choice counts only while its field is still the current one.
    if (disposed_ || index != current_)
        return;
    // The choice is typed into the field, and committed as typing is.
    const std::vector<std::string> entries = list_entries(index);
    if (chosen < 1 || chosen > std::ssize(entries) || !edit_.open)
        return;
    EFSetText(edit_, entries[chosen - 1], SetTextFlags::CaretAtEnd);
    // Without this mark commit would take the field as untouched and drop the choice instead of
    // parsing it.
    EFModified(edit_, ModifiedChange::Set);
    if (move_on)
        (void)move(Modifiers::None, 0);
}
