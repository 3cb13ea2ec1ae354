// The values of a form's fields: setting them, reading them and showing them.
#include "framework/runtime/fields/field_value.h"
#include "framework/ui/forms/form_view.h"

#include <algorithm>
#include <utility>

namespace {

/// A number handed over without its type: what its size says, in the kind of the field that takes it.
FieldType type_of_bytes(FieldType destination, std::size_t size) {
    // Only these three sizes are read as a decimal. A 2-byte value for a decimal field counts as
    // an integer and is converted to a decimal by FVConvertValue.
    if (destination == FieldType::Decimal && (size == 4 || size == 6 || size == 8))
        return FieldType::Decimal;
    return FieldType::Integer;
}

/// How a field's number is read into a buffer of another size; Text for a value that is copied as it is.
FieldType kind_of_number(ConstFieldRef value) {
    if (value.type == FieldType::Decimal)
        return FieldType::Decimal;
    // A coded number fits the 64-bit integer path only up to 8 bytes. A longer one falls through
    // to Text, so get_field copies its bytes instead of converting them.
    if (value.type == FieldType::Integer || (value.type == FieldType::CodedNumber && value.bytes.size() <= 8))
        return FieldType::Integer;
    return FieldType::Text;
}

// Codes and field numbers share one integer argument. A code has a first character other than
// zero, so it is at least 0x01000000, and smaller values are left for numbers.
constexpr bool is_code(std::uint32_t value) { return value >= 0x01000000; }

} // namespace

// The result counts from zero, with -1 for no match. A list form repeats its ids in each row, so a
// code finds the field of the first row.
int FormView::field_index(FourCharCode code) const {
    const auto found = std::ranges::find(fields_, code, [](const FormField& field) { return field.id.get(); });
    return found == fields_.end() ? -1 : static_cast<int>(found - fields_.begin());
}

// Accepts a code or a number counted from one and answers with an index counted from zero. A
// result of 0 is therefore the first field, not a missing one.
ErrorCode FormView::index_of(Arg field) const {
    if (!field.is_integer())
        return ER_PARAM;
    // A negative number turns into a large unsigned value here and is looked up as a code: -1
    // becomes 0xFFFFFFFF and gives ER_PARAM unless a field has that id.
    const auto value = static_cast<std::uint32_t>(field.integer());
    if (is_code(value)) {
        const int index = field_index(FourCharCode{value});
        return index < 0 ? ER_PARAM : ErrorCode(index);
    }
    const int number = field.integer();
    // A number beyond the last field is refused, not used.
    if (number < 1 || number > total_fields())
        return ER_PARAM;
    return ErrorCode(number - 1);
}

// Writes into the record only. The display text of the slot stays as it was until update_field or
// another reformatting runs. The answer is the field's number, counted from one.
ErrorCode FormView::set_field(Arg field, Arg value) {
    const int index = TRY_VALUE(index_of(field));
    const FieldRef destination = fields_[index].in(ByteSpan(record_));
    if (value.is_null()) {
        clear_field(destination);
    } else if (value.is_integer()) {
        // The integer is widened to 64 bits first, so one conversion serves the different field
        // types. If it fails, the function returns here and before_refusal_ is kept.
        Stored<std::int64_t> number(value.integer());
        TRY(FVConvertValue(field_of(number), destination));
    } else {
        const ByteView bytes = value.bytes();
        // A value marked as text goes in byte for byte whatever the field's type. Three bytes into
        // a field of five leave two blanks at the end; seven bytes lose the last two.
        if (value.is_text() || !is_numeric(destination.type)) {
            // A short text is padded; nothing beyond the value's own bytes is read.
            const std::size_t length = std::min(bytes.size(), destination.bytes.size());
            std::ranges::copy(bytes.first(length), destination.bytes.begin());
            std::ranges::fill(destination.bytes.subspan(length), std::uint8_t{' '});
        } else if (bytes.size() == destination.bytes.size()) {
            // Bytes of the field's own size are taken to be in its own representation already, so
            // they are not converted.
            std::ranges::copy(bytes, destination.bytes.begin());
        } else {
            // With another size the bytes need a type before they can be converted, and the
            // field's type together with the size decides it.
            TRY(FVConvertValue({bytes, type_of_bytes(destination.type, bytes.size())}, destination));
        }
    }
    // The application's value stands; the one from before a refusal is no longer wanted.
    if (before_refusal_ && before_refusal_->index == index)
        before_refusal_.reset();
    return ErrorCode(index + 1);
}

// The size of the buffer decides what happens: a number is converted if the sizes differ, and
// anything else is copied, cut or padded. An integer of 2 bytes thus arrives in a 4-byte buffer as
// a full 4-byte integer.
ErrorCode FormView::get_field(Arg field, ByteSpan buffer) const {
    const int index = TRY_VALUE(index_of(field));
    const ConstFieldRef value = value_of(index);
    if (const FieldType kind = kind_of_number(value); kind != FieldType::Text && buffer.size() != value.bytes.size()) {
        TRY(FVConvertValue({value.bytes, kind}, {buffer, type_of_bytes(kind, buffer.size())}));
        return ErrorCode(index + 1);
    }
    const std::size_t length = std::min(buffer.size(), value.bytes.size());
    std::ranges::copy(value.bytes.first(length), buffer.begin());
    // A number gets here with bytes to pad only if it was too long to convert. It is filled with
    // zeros, since blanks would be digits of a kind to whoever reads it.
    std::ranges::fill(buffer.subspan(length), is_numeric(value.type) ? std::uint8_t{0} : std::uint8_t{' '});
    return ErrorCode(index + 1);
}

// Zero refreshes the visible slots and answers -1. Otherwise the answer is the index counted from
// zero, unlike set_field, which answers with the number.
ErrorCode FormView::update_field(Arg field) {
    if (field.is_integer() && field.integer() == 0) {
        format_visible();
        for (int slot = 0; slot < visible_slots_; ++slot)
            draw_slot(slot);
        // The field being typed shows the record's value too, unless something has been typed into it.
        if (open_ && slot_of(current_) >= 0 && !edit_.modified)
            (void)update_field(current_ + 1);
        return ErrorCode(-1);
    }
    const int index = TRY_VALUE(index_of(field));
    const int slot = slot_of(index);
    // A field scrolled out of sight needs no work now, because scroll_rows formats the slots again
    // from the record when it comes back.
    if (slot < 0)
        return ErrorCode(index);
    // This has to come before the edit field is filled: a drop-down takes its entry's text from
    // display_, which is only now up to date.
    format_slot(slot);
    if (open_ && index == current_ && edit_.open) {
        // The modified mark is saved and put back around the new text, so that showing the
        // record's value does not change whether the user counts as having typed.
        const bool modified = edit_.modified;
        entered_text_ = has(slot_def(index).flags, SlotFlags::DropDown)
                            ? display_[slot]
                            : FVValueToPlainText(value_of(index), format_of(index));
        EFSetText(edit_, entered_text_, SetTextFlags::CaretAtEnd);
        EFModified(edit_, modified ? ModifiedChange::Set : ModifiedChange::Clear);
    }
    draw_slot(slot);
    return ErrorCode(index);
}

// The record is cleared before the redraw, since redraw_all formats the slots from it.
void FormView::preset() {
    FVClearRecord({fields_, record_});
    before_refusal_.reset();
    redraw_all();
}

// The texts lie end to end, each as long as the slot's present text: slots of 5 and 3 characters
// take bytes 0 to 4 and 5 to 7. They go into display_, not into the record, so the next
// format_slot replaces them.
void FormView::set_texts(ByteView texts) {
    std::size_t at = 0;
    for (std::string& text : display_) {
        const std::size_t length = std::min(text.size(), texts.size() - std::min(at, texts.size()));
        text.replace(0, length, text_of(texts.subspan(at, length)));
        at += text.size();
    }
    FieldCall call{*this, record_, FourCharCode::None, field_event::reformatted, {}};
    call.selection[0] = 1;
    (void)call_procedure(field_event::reformatted, -1, {}, &call);
    invalidate(bounds());
}

// Formats and checks are kept per column, so on a list form the change holds for the field in each
// row. A null check leaves the present one, and the former format is returned.
ErrorCode FormView::set_field_edit(Arg field, std::uint16_t edit_format, const ByteVector* check) {
    const int index = TRY_VALUE(index_of(field));
    const int column = index % per_row_;
    const std::uint16_t old = std::exchange(edit_formats_[column], edit_format);
    if (check)
        checks_[column] = *check;
    return ErrorCode(old);
}

void FormView::redraw_all() {
    (void)call_procedure(field_event::reformatted, -1, {});
    format_visible();
    invalidate(bounds());
}

// The flags belong to a column, and changing Protected can move the caret: lifting it may open a
// field, setting it on the current column leaves that field. The column's former flags are
// returned.
ErrorCode FormView::set_field_options(Arg field, SlotFlags bits, bool set) {
    const int column = TRY_VALUE(index_of(field)) % per_row_;
    const SlotFlags old = flags_[column];
    // The top three bits cannot be changed this way and are dropped without an error: 0xE001
    // changes only 0x0001.
    const SlotFlags changeable = bits & ~SlotFlags{0xE000};
    flags_[column] = set ? old | changeable : old & ~changeable;
    const bool was_protected = has(old, SlotFlags::Protected);
    const bool now_protected = has(flags_[column], SlotFlags::Protected);
    if (was_protected && !now_protected) {
        if (current_ >= 0 && !open_)
            open_field(current_, false);
        else if (nothing_enterable_ && current_ < 0)
            (void)enter(0);
    } else if (!was_protected && now_protected && current_ >= 0 && current_ % per_row_ == column) {
        // The next field is looked for while current_ still names the one being left.
        const int next = step_field(1);
        drop_input();
        if (next >= 0 && next < total_fields()) {
            open_field(next, false);
        } else {
            // With nowhere to go there is no current field. The mark lets a later lifting of
            // Protected enter the form again, in the branch above.
            current_ = -1;
            nothing_enterable_ = true;
        }
    }
    invalidate(bounds());
    return ErrorCode(to_underlying(old));
}

// By name.

void FMSetFieldReply(FormView& view, int steps) { view.set_reply(steps); }

ErrorCode FMGotoField(FormView& view, bool relative, Arg value, bool force) {
    return view.goto_field(relative, value, force);
}

ErrorCode FMSetFieldText(FormView& view, Arg field, Arg value) { return view.set_field(field, value); }

ErrorCode FMGetFieldText(const FormView& view, Arg field, ByteSpan buffer) { return view.get_field(field, buffer); }

ErrorCode FMUpdateField(FormView& view, Arg field) { return view.update_field(field); }

// Only the column of the given field counts, not its row. With 4 fields a row, field 2 in row 3 is
// 1 + 1 + 2 * 4 = 10.
ErrorCode FMRowField(const FormView& view, Arg field, int row) {
    const int index = TRY_VALUE(view.index_of(field));
    if (row < 1 || row > view.def().data_rows)
        return ER_PARAM;
    return ErrorCode(index % view.fields_per_row() + 1 + (row - 1) * view.fields_per_row());
}

// No match gives -1 + 1 = 0, which is not a field number.
int FMFieldIndex(const FormView& view, FourCharCode code) { return view.field_index(code) + 1; }

void FMLock(FormView& view, std::int16_t code) { view.lock(code); }

FormView& FMSetReadOnly(FormView& view, std::int16_t code) {
    view.set_read_only(code);
    return view;
}

ErrorCode FMCheckEditable(FormView& view) { return view.check_editable(); }

RecordDescriptor FMGetRecordDesc(FormView& view) { return view.descriptor(); }

// The descriptor pairs the field table of a single row with that row's part of the record: with
// rows of 20 bytes, row 3 starts at byte 40. On ER_PARAM `out` is left alone.
ErrorCode FMGetRowRecordDesc(FormView& view, int row, RecordDescriptor& out) {
    const FormDef& def = view.def();
    if (!def.is_list() || row < 1 || row > def.data_rows)
        return ER_PARAM;
    out = {def.fields, view.record().subspan((row - 1) * def.row_size, def.row_size)};
    return ok;
}

const FormDef* FMLoadForm(int number) { return FMGetFormDef(number); }

std::shared_ptr<FormView> FMNewFormView(WindowId window, const FormDef& form, FieldProc procedure, DialogObject* dialog,
                                        FourCharCode owner) {
    return std::make_shared<FormView>(form, dialog, window, owner, std::move(procedure));
}

// Others may still share the view, so it is disposed of explicitly before this reference is
// dropped. A null pointer is accepted.
void FMDisposeFormView(std::shared_ptr<FormView>& view) {
    if (view)
        view->dispose();
    view.reset();
}

ErrorCode FMFieldLength(const FormView& view, Arg field) {
    const int index = TRY_VALUE(view.index_of(field));
    return ErrorCode(static_cast<std::int32_t>(view.format_of(index).width()));
}

// Looks at the column's flag alone, whereas FormView::is_protected also counts hidden fields.
ErrorCode FMFieldIsProtected(const FormView& view, Arg field) {
    const int index = TRY_VALUE(view.index_of(field));
    return ErrorCode(has(view.slot_flags(index), SlotFlags::Protected) ? 1 : 0);
}

ErrorCode FMFieldIsCheckBox(const FormView& view, Arg field) {
    const int index = TRY_VALUE(view.index_of(field));
    return ErrorCode(has(view.slot_flags(index), SlotFlags::CheckBox) ? 1 : 0);
}

// The -1 tells a form with no open field from an open field whose text is empty.
int FMOpenTextLength(const FormView& view) { return view.is_open() ? static_cast<int>(view.open_text().size()) : -1; }

ErrorCode FMGetEditSelection(const FormView& view, EditSelection& out) {
    if (!view.is_open())
        return ER_PARAM;
    out = EFGetSelection(const_cast<FormView&>(view).edit());
    return ok;
}

ErrorCode FMGetFieldDesc(const FormView& view, Arg field, FormField& out) {
    // Zero stands for the current field. current_field counts from one, so it is lowered to an
    // index like the one index_of gives.
    const ErrorCode index =
        field.is_integer() && field.integer() == 0 ? ErrorCode(view.current_field() - 1) : view.index_of(field);
    if (index.failed())
        return ER_PARAM;
    out = view.descriptor_entry(index.value());
    return ErrorCode(index.value() + 1);
}
