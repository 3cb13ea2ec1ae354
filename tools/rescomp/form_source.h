// A field form as the resource compiler reads it, before it is written out as tables and a header: what forms.cpp
// reads and form_tables.cpp writes.
#pragma once

#include "framework/ui/forms/form_def.h"
#include "tools/recgen/declarations.h"
#include "tools/rescomp/compilation.h"

#include <optional>

namespace rescomp {

inline constexpr int most_fields = 4095;
inline constexpr int largest_record = 65535;

/// The form flags that every form has unless it says otherwise.
inline constexpr FormFlags default_form_flags =
    FormFlags::Notifies | FormFlags::LeavesAtEnds | FormFlags::SelectOnEntry;

/// One field as its line gives it, with what its record declaration adds.
struct FormFieldLine {
    source::Location where;
    recgen::Field field; ///< the type, size and format, as if declared in a record
    std::string label;
    SlotFlags flags = SlotFlags::EmptyReaches;
    std::optional<std::uint16_t> edit;
    std::optional<std::uint8_t> colors;
    std::optional<std::uint32_t> raw_format;
    std::optional<int> decimals;
    FormatFlag preset = FormatFlag::None;
    std::optional<int> width;
    std::optional<int> input;
    std::optional<int> pinned;
    std::optional<int> asserted_size;
    ByteVector check;
    ExtraKind extra = ExtraKind::None;
    FourCharCode extra_code = FourCharCode::None;
    std::vector<FourCharCode> archives;
    std::string help;
    std::vector<std::string> entries;
    bool hidden = false;
    bool placed_by_hand = false;
    bool proportional = false;
    bool bold_label = false;
    int lines = 1; ///< a text longer than its line wraps over so many
    int line = 1;
    int column = 0;
    int offset = 0;
    int page = 0; ///< from 1 on a form of pages
};

struct FormStatic {
    FormStaticDef::Kind kind;
    int first_line;
    int last_line;
    std::string text;
    int page = 0;
};

struct FormSource {
    source::Location where;
    int number = 0;
    std::string name;
    const recgen::Record* record = nullptr;
    int data_rows = 1;
    int visible_rows = 1;
    FormFlags flags = default_form_flags;
    std::vector<FormFieldLine> fields;
    std::vector<FormStatic> statics;
    std::vector<std::string> pages; ///< the titles, for a form shown a page at a time
    int line = 0;
    int column = 0;
};

/// Writes the form's tables into the program and its record and field numbers into the header.
void emit_form(FormSource& form, Compilation& compilation);

} // namespace rescomp
