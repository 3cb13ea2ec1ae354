// The combined nomenclature: a code of up to four levels of two characters (chapter, heading, sub-heading and
// detail), each element typed under the elements above it, which must exist.

#include "app/archives/archive_windows.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/archives/tables/vat_tables.h"
#include "database/qrm.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/tables/tbnc.h"
#include "resources/database/messages.h"
#include "resources/tables/vat.h"

#include <array>

namespace {

/// The code fields of the four levels, and the fields that show the descriptions of the first three.
constexpr std::array<FourCharCode, 4> part_fields{"CAPI"_cc, "VOCE"_cc, "SUBV"_cc, "DETT"_cc};
constexpr std::array<FourCharCode, 3> parent_fields{"NCCX"_cc, "NCVX"_cc, "NCSX"_cc};

bool has_field(const FormView& view, FourCharCode field) { return view.field_index(field) >= 0; }

std::string text_of(const FormView& view, FourCharCode field) {
    std::string text(80, ' ');
    if (view.get_field(field, ByteSpan(reinterpret_cast<std::uint8_t*>(text.data()), text.size())).failed())
        return {};
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void show_text(FormView& view, FourCharCode field, std::string_view text) {
    if (!has_field(view, field))
        return;
    (void)view.set_field(field, text);
    (void)view.update_field(field);
}

/// The code of the first `levels` parts of the form, two characters each, blank-padded to eight.
Text<8> code_of_levels(const FormView& view, int levels) {
    std::string code;
    for (int level = 0; level < levels; ++level) {
        std::string part = text_of(view, part_fields[level]);
        part.resize(2, ' ');
        code += part;
    }
    return Text<8>(code);
}

/// The element with that code; its description, or nothing when the table does not have it.
std::optional<std::string> parent_description(const Text<8>& code) {
    TBNCRecord parent;
    if (QRMGetRecordFromKey("TBNC"_cc, 1, bytes_of(code), writable_bytes_of(parent)).failed())
        return std::nullopt;
    return std::string(parent.description.trimmed());
}

/// The description of the element above, at `level` (1 chapter, 2 heading, 3 sub-heading), into its field. A
/// blank part blanks it; a missing element is refused and leaves it as it was.
ErrorCode show_parent(FormView& view, int level) {
    if (text_of(view, part_fields[level - 1]).empty()) {
        show_text(view, parent_fields[level - 1], "");
        return ok;
    }
    const std::optional<std::string> description = parent_description(code_of_levels(view, level));
    if (!description)
        return msg::nomenclature_parent_missing;
    show_text(view, parent_fields[level - 1], *description);
    return ok;
}

void compose_nc_code(FormView& view) { show_text(view, "NCCD"_cc, code_of_levels(view, 4).view()); }

ErrorCode save_element(FormView& view) {
    const TableWindowSlot slot = table_window_slot("TBNC"_cc);
    if (!slot.dialog)
        return ER_NOT_FOUND;
    // Only a new element can take a code that the table has; a stored one keeps its own.
    if (get_record_state("TBNC"_cc) != record_state::stored &&
        QRMKeyExists("TBNC"_cc, 1, bytes_of(code_of_levels(view, 4))))
        return msg::table_code_exists;
    return save_archive_form(slot.window, *slot.dialog, "TBNC"_cc);
}

/// The procedure of the elements of one level (1 to 4).
ErrorCode nomenclature_field(FieldCall& call, int level) {
    switch (call.n) {
        case field_event::reformatted:
        case field_event::entered: return ok;
        case field_event::leaving:
        case field_event::selection: return save_element(call.view);
        default: break;
    }
    const auto part = std::ranges::find(part_fields, call.code);
    if (part == part_fields.end())
        return ok;
    const int part_level = static_cast<int>(part - part_fields.begin()) + 1;
    if (part_level < level) {
        TRY(show_parent(call.view, part_level));
    } else if (part_level == level && text_of(call.view, call.code).empty()) {
        // An element without its own code has no description either.
        show_text(call.view, "NCDE"_cc, "");
    }
    compose_nc_code(call.view);
    return ok;
}

/// A stored element shows the parts of its code and the descriptions of the elements above it.
ErrorCode load_element(ArchiveDesc& archive, ArchiveEvent /*event*/) {
    const TableWindowSlot slot = table_window_slot("TBNC"_cc);
    FormView* view = slot.dialog ? table_form_page(*slot.dialog) : nullptr;
    const TBNCRecord* stored = view ? archive.record_as<TBNCRecord>() : nullptr;
    if (!stored)
        return ok;
    const TBNCRecord& element = *stored;
    const int level = std::clamp(archive.record_type, 1, 4);
    for (int part = 0; part < level; ++part)
        show_text(*view, part_fields[part], element.code.view().substr(2 * part, 2));
    for (int parent = 1; parent < level; ++parent)
        if (const auto description = parent_description(code_of_levels(*view, parent)))
            show_text(*view, parent_fields[parent - 1], *description);
    return ok;
}

/// The level is the record's type, which its layout does not carry.
ErrorCode collect_element(ArchiveDesc& archive) {
    if (TBNCRecord* element = archive.record_as<TBNCRecord>())
        element->level = static_cast<NomenclatureLevel>(std::clamp(archive.record_type, 1, 4));
    return ok;
}

} // namespace

ErrorCode nc_chapters_field_proc(FieldCall& call) { return nomenclature_field(call, 1); }
ErrorCode nc_headings_field_proc(FieldCall& call) { return nomenclature_field(call, 2); }
ErrorCode nc_subheadings_field_proc(FieldCall& call) { return nomenclature_field(call, 3); }
ErrorCode nc_details_field_proc(FieldCall& call) { return nomenclature_field(call, 4); }

void register_vat_nomenclature() {
    register_table_field_proc("TBNC"_cc, 1, nc_chapters_field_proc);
    register_table_field_proc("TBNC"_cc, 2, nc_headings_field_proc);
    register_table_field_proc("TBNC"_cc, 3, nc_subheadings_field_proc);
    register_table_field_proc("TBNC"_cc, 4, nc_details_field_proc);
    register_table_record_moves("TBNC"_cc, {.load = load_element, .collect = collect_element});
    declare_archive(table_declaration("TBNC"_cc));
}
