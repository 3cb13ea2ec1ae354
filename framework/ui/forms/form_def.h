// A field form as the resource compiler links it into the program: its data record, its fields and their slots.
#pragma once

#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/flags.h"
#include "framework/ui/graphics/font_spec.h"

#include <span>
#include <string_view>

enum class FormFlags : std::uint16_t {
    None = 0,
    HolderCoordinates = 0x0020,
    FramedScroll = 0x0040, ///< shown in an item that scrolls when the form is taller
    ListForm = 0x0100,     ///< fields repeat per data row, slots per visible row
    LeavesAtEnds = 0x0200, ///< moving past the first or last field leaves the form
    KeypadIsNotEnter = 0x0400,
    ReturnStays = 0x0800,
    SelectOnEntry = 0x1000, ///< a field entered by keyboard has its text selected
    Notifies = 0x4000,      ///< the application hears of entry, exit, clicks and activation
};
FLAG_ENUM(FormFlags);

enum class SlotFlags : std::uint16_t {
    None = 0,
    Protected = 0x0001,
    Hatched = 0x0002,
    UpperCase = 0x0004,
    GreyFrame = 0x0010,
    SelectOnEntry = 0x0020,
    AlwaysCheck = 0x0040,  ///< checks run on leaving even when unchanged
    EmptyReaches = 0x0080, ///< the field procedure hears an emptied field
    CheckBox = 0x0100,
    Password = 0x0400,
    Dimmed = 0x0800,
    Hidden = 0x1000, ///< set by the program: neither drawn nor entered, and its room is kept
    PopUp = 0x2000,
    DropDown = 0x4000,
    Pixels = 0x8000,
};
FLAG_ENUM(SlotFlags);

enum class ExtraKind : std::uint16_t { None = 0, Help = 1, Table = 3, Lookup = 4 };

/// The mark that a check box stores.
inline constexpr char check_box_mark = '\xA4';

/// The on-screen control of one field of a row. Places count in character cells: `line` from 1 down the form,
/// `column` the place on that line from 0, whose labels and fields stand in line with those of the same column.
struct FormSlotDef {
    std::string_view label;
    int line = 1;
    int column = 0;
    int input_length = 0;   ///< the most characters the edit takes; never above the display width
    int display_length = 0; ///< of the display text; a longer one than `visible_length` wraps
    int visible_length = 0;
    SlotFlags flags = SlotFlags::None;
    std::uint16_t edit_format = 0;       ///< check number in the high byte, character check in the low
    std::span<const std::uint8_t> check; ///< a compiled program, run after each accepted change; empty for none
    ExtraKind extra_kind = ExtraKind::None;
    FourCharCode extra_code = FourCharCode::None; ///< the table, or the first archive of a lookup
    std::span<const FourCharCode> archives;       ///< of a lookup, up to four
    std::string_view help;
    std::span<const std::string_view> entries; ///< of a pop-up slot
    bool monospaced = true;
    bool hidden = false; ///< in the record but not shown
    FontStyle label_style = FontStyle::Plain;
    /// Entries of the view's colour table: the field's text colour in the low four bits, its background in the high.
    std::uint8_t colors = 0x70;
    int page = 0; ///< from 1 on a form shown a page at a time, 0 on one shown whole
};

/// What is drawn besides the fields.
struct FormStaticDef {
    enum class Kind : std::uint8_t { StyledText = 1, TableGrid = 3, GroupBox = 8 };

    Kind kind = Kind::GroupBox;
    int first_line = 1; ///< from 1, as the slots'
    int last_line = 1;
    std::string_view text; ///< the title, or the text with its "|" escapes
    int page = 0;          ///< as the slots'
};

struct FormDef {
    static constexpr FourCharCode resource_type = "FORM"_cc;

    int number = 0; ///< the form's resource number; 0 for a form that the program makes
    std::string_view name;
    FormFlags flags = FormFlags::None;
    int record_size = 0;
    int data_rows = 1;
    int visible_rows = 1;
    int row_size = 0; ///< 0 for a plain form
    /// Of one row, in the order of the data record.
    std::span<const FormField> fields;
    /// One for each field of a row; the upper half of a coded field is its place in the pool, or its list.
    std::span<const FieldFormat> formats;
    std::span<const FormSlotDef> slots;
    std::span<const FormStaticDef> statics;
    /// The titles of the pages of a form shown a page at a time, whose lines each page counts from 1; empty for a form
    /// shown whole.
    std::span<const std::string_view> pages;

    bool is_list() const { return (flags & FormFlags::ListForm) != FormFlags::None; }
    int fields_per_row() const { return static_cast<int>(fields.size()); }
    int total_fields() const { return fields_per_row() * data_rows; }
};

/// None when there is no such form.
const FormDef* FMGetFormDef(int number);

/// Whether a record of `size` bytes of form `number` is what the struct generated for form `wanted`, of `wanted_size`
/// bytes, reads: the same form, or one that begins with the same fields in the same places (two forms of one layout
/// that show it differently, or one that adds fields at its end). A mismatch is a fault of the program: it is
/// reported, so that a test fails on it, and the caller goes on without the form.
bool FMRecordIsForm(int number, std::size_t size, int wanted, std::size_t wanted_size);

/// The record of form `number` as the struct generated for a form, which names its form by `form_number`; null when
/// the struct does not read that form's record.
template <class Form>
Form* FMFormRecord(ByteSpan record, int number) {
    static_assert(alignof(Form) == 1);
    if (!FMRecordIsForm(number, record.size(), Form::form_number, sizeof(Form)))
        return nullptr;
    return reinterpret_cast<Form*>(record.data());
}
template <class Form>
const Form* FMFormRecord(ByteView record, int number) {
    static_assert(alignof(Form) == 1);
    if (!FMRecordIsForm(number, record.size(), Form::form_number, sizeof(Form)))
        return nullptr;
    return reinterpret_cast<const Form*>(record.data());
}
