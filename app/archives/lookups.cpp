/*
 * Turns a record or a drawn list row into the text that a lookup writes into its calling field,
 * and opens the lookup windows. Archives register the parts of their text in a map held by the
 * program registry; a record's text is joined from those parts, or taken from its `code` field
 * where nothing is registered. A row as drawn is cut by character position instead. Opening a
 * lookup fills the shared search request first, then opens the table or the archive window.
 */
#include "app/archives/lookups.h"

#include "app/archives/archive_decl.h"
#include "app/archives/find_window.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/list_selection.h"
#include "app/archives/lookup_window.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/record_io.h"
#include "app/shell/rights.h"
#include "app/shell/session.h"
#include "app/shell/window_positions.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/controls/list_control.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/windows/windows.h"
#include "records/schema.h"
#include "resources/archives/lookups.h"

#include <charconv>
#include <map>

namespace {

using LookupResults = std::map<FourCharCode, std::vector<LookupPart>>;

LookupResults& lookup_results() { return program_registry().part<LookupResults>(); }

} // namespace

FourCharCode lookup_search_archive(FourCharCode requested) {
    if (requested == "DBL2"_cc)
        return "DBLO"_cc;
    if (requested == "LIPA"_cc)
        return "DBPA"_cc;
    return requested;
}

// The parts are joined in the order given here; a second registration for the same archive
// replaces the first.
void register_lookup_result(FourCharCode archive, std::vector<LookupPart> parts) {
    program_registry().to_fill<LookupResults>("the lookup result of " + code_to_text(archive))[archive] =
        std::move(parts);
}

namespace {

// Nullopt for a field that reaches past the end of the record, and for a kind that is neither text
// nor integer.
std::optional<std::string> field_text(const ArchiveField& field, ByteView record, int width) {
    if (field.offset + field.size > record.size())
        return std::nullopt;
    const ByteView bytes = record.subspan(field.offset, field.size);
    std::string text;
    switch (field.kind) {
        case ValueKind::Text:
        case ValueKind::FoldedText: text = std::string(text_of(bytes)); break;
        case ValueKind::Signed:
        case ValueKind::Unsigned: {
            // The lowest byte comes first, and at most eight are read: the bytes 34 12 give
            // 0x1234, which is 4660.
            std::int64_t value = 0;
            for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
                value |= static_cast<std::int64_t>(bytes[i]) << (8 * i);
            // The sign of a shorter field is not carried into the 64 bits by itself: FE FF reads
            // as 65534, and taking off 65536 gives -2. With eight bytes the sign bit is already in
            // place, and a shift by 64 would be undefined.
            if (field.kind == ValueKind::Signed && bytes.size() < 8 && (bytes.back() & 0x80) != 0)
                value -= std::int64_t{1} << (8 * bytes.size());
            text = std::to_string(value);
            break;
        }
        default: return std::nullopt;
    }
    // A width both pads and cuts: at width 4, 17 becomes "17" and two blanks, and 12345 becomes
    // "1234". Width 0 leaves the value as it is.
    if (width > 0)
        text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

} // namespace

std::optional<std::string> lookup_result_from_record(FourCharCode archive, ByteView record) {
    const ArchiveSchema* schema = program_schema().find(lookup_search_archive(archive));
    if (!schema)
        return std::nullopt;
    // The registration is found under the code requested, the schema under the archive searched,
    // so `DBL2` can write another text than `DBLO` from the same fields.
    const auto registered = lookup_results().find(archive);
    const std::vector<LookupPart> code_field{{.field = "code"}};
    const std::vector<LookupPart>& parts = registered != lookup_results().end() ? registered->second : code_field;
    std::string text;
    for (const LookupPart& part : parts) {
        const ArchiveField* field = schema->find_field(part.field);
        if (!field)
            return std::nullopt;
        // One part that cannot be read gives up the whole text, so no half-built code reaches the
        // caller.
        const std::optional<std::string> value = field_text(*field, record, part.width);
        if (!value)
            return std::nullopt;
        text += *value;
    }
    return text;
}

std::string first_column_of_row(std::string_view row, int length, int column_width) {
    if (row.size() <= 1 || length <= 0)
        return {};
    // The column is never taken narrower than `length`, which also covers a `column_width` left at
    // 0.
    std::string_view column = row.substr(1, static_cast<std::size_t>(std::max(length, column_width)));
    // A number stands at the right of its column: the field is given its digits, not the blanks before them.
    if (!column.empty() && column.front() == ' ') {
        // With length 4 and width 6, the row "*   42 Bolt" gives the column "   42 ", then "42 ",
        // and at last "42".
        const std::size_t first = column.find_first_not_of(' ');
        if (first == std::string_view::npos)
            return {};
        column.remove_prefix(first);
        column = column.substr(0, column.find(' '));
    }
    return std::string(column.substr(0, static_cast<std::size_t>(length)));
}

std::string open_item_code_of_row(std::string_view row) {
    // Where the open items' list draws the year and the number of an item.
    constexpr std::size_t year_column = 21;
    constexpr std::size_t year_length = 2;
    constexpr std::size_t number_column = 25;
    constexpr std::size_t number_length = 10;
    static_assert(year_length + number_length == static_cast<std::size_t>(open_item_code_length));
    // Starting from blanks keeps the length at 12 for a short row: one of 30 characters fills five
    // of the ten number places.
    std::string text(static_cast<std::size_t>(open_item_code_length), ' ');
    for (std::size_t i = 0; i < year_length && year_column + i < row.size(); ++i)
        text[i] = row[year_column + i];
    for (std::size_t i = 0; i < number_length && number_column + i < row.size(); ++i)
        text[year_length + i] = row[number_column + i];
    return text;
}

int open_field_lookup(FormView& form, std::span<const FourCharCode> archives, bool table) {
    SearchListRequest& request = archive_windows().search_list;
    // The request is shared between lookups, so what an earlier one left in it is cleared before
    // the archives are entered.
    request = {};
    for (const FourCharCode code : archives) {
        if (request.count == static_cast<int>(request.archives.size()) || code == FourCharCode::None)
            break;
        request.archives[static_cast<std::size_t>(request.count++)] = code;
    }
    // Only the address is kept: the form must still exist when the request is used.
    request.form = &form;
    return table ? open_layout_window(members::lktb, windows::lktb) : open_layout_window(members::lkar, windows::lkar);
}

void add_lookup_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(44, "table_lookup_window_proc", lookup_windows::table_lookup_window_proc);
    add_archive_lookup_procedures(procedures);
}
