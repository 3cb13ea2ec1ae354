/*
 * Turns the records of an archive into the rows and header of its list, and answers clicks on that
 * header. The list's calls arrive at `archive_list_paint_proc`, which reads a row's record,
 * formats it as one line of text and passes it to the drawing functions. Header cells, column
 * lines and hit tests share one width rule, so they agree with each other. Index lists from the
 * dictionary tie a column's field to an index number. Changing the order goes through
 * `archive.list`, where whatever was read under the old order must be dropped.
 */
#include "app/archives/list_rows.h"

#include "app/archives/amounts.h"
#include "app/archives/archive_windows.h"
#include "app/archives/list_selection.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "database/client_records.h"
#include "framework/platform/graphics/style.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/resources/item_list.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/pens.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/clipboard.h"
#include "framework/ui/shell/event_loop.h"
#include "records/record_head.h"
#include "records/schema.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace {

/// A row's text stops before it passes this many characters.
constexpr int longest_row = 253;
/// The blanks between two columns, and what a column's cell adds to its width in characters.
constexpr int column_gap = 2;
/// Between a header cell's left edge and its title.
constexpr int title_margin = 3;
/// The shade of the column that the list is ordered by.
constexpr Color sorted_column_shade{0xE0, 0xE0, 0xE0};

/// Rows are set in a fixed-width font, so that their columns line up under the header's cells.
constexpr FontSpec row_font{FontNumber::Monaco, FontStyle::Plain, default_font_size};

int column_width(const ListColumn& column) { return column.width(); }

/// The indexes of each archive, from the dictionary: item n of `KSxx` is index n, its id the code of the key's field.
/// A list that did not load is asked for again the next time: the dictionary may not have been open yet.
const ListRef* archive_indexes(FourCharCode archive) {
    std::map<FourCharCode, ListRef>& known = data_dictionary().archive_indexes;
    if (const auto found = known.find(archive); found != known.end())
        return &found->second;
    ResFile& file = data_dictionary().file;
    ListRef list;
    // The list's code is "KS" followed by the archive's code without its first two letters: "DBMG"
    // asks for "KSMG".
    if (!file.is_open() ||
        TXLoadListResource(list, file, item_list_type, code_from_text("KS" + code_to_text(archive).substr(2))).failed())
        return nullptr;
    // A `std::map` does not move its entries, so pointers returned earlier stay valid when another
    // archive is added.
    return &known.emplace(archive, std::move(list)).first->second;
}

// Compares the whole description of the field, byte by byte, so two fields with the same id but
// another offset or format differ. `find_index_of_field` is looser and compares the id alone.
bool same_field(const FormField& a, const FormField& b) { return std::memcmp(&a, &b, sizeof(FormField)) == 0; }

// Reads a signed 16-bit word, low byte first: the bytes FF FF give -1. An archive or field that
// the schema does not know, or a record that ends before the word does, gives no value.
std::optional<std::int16_t> head_word(ByteView record, std::string_view field_name, FourCharCode archive) {
    const ArchiveSchema* schema = program_schema().find(archive);
    const ArchiveField* field = schema ? schema->find_field(field_name) : nullptr;
    if (!field || field->offset + 2u > record.size())
        return std::nullopt;
    return static_cast<std::int16_t>(record[field->offset] | record[field->offset + 1] << 8);
}

} // namespace

RowLook row_look(const ArchiveDesc& archive, ByteView record, bool deleted) {
    RowLook look{.deleted = deleted};
    if (archive.code == "DBMG"_cc) {
        // Only the direction counts: a trend of 7 becomes 1 and one of -3 becomes -1. A record
        // without the field gets 0, which leaves the text in its normal colour.
        look.price_direction = std::clamp<int>(head_word(record, "price_trend", archive.code).value_or(0), -1, 1);
        // The first of the article's flags withdraws it from sale.
        look.greyed = (head_word(record, "flags", archive.code).value_or(0) & 1) != 0;
    }
    return look;
}

namespace {

// The row font is set for the measuring, so the answer does not depend on the font in use at the
// call. With a fixed-width font one letter stands for all.
int letter_width() {
    const FontScope font(row_font);
    return GXCharWidth('M');
}

// A column of 10 characters with a letter 7 pixels wide takes (10 + 2) * 7 = 84 pixels.
int cell_width(const ListColumn& column, int letter) { return (column_width(column) + column_gap) * letter; }

} // namespace

// Turns a plain pointer into a reference that can tell later whether the description still exists.
// The pointer is only compared, never read, and one that the session does not hold gives an empty
// reference.
std::weak_ptr<ArchiveDesc> keep_archive_desc(const ArchiveDesc* archive) {
    for (const std::shared_ptr<ArchiveDesc>& desc : session().archives)
        if (desc.get() == archive)
            return desc;
    return {};
}

// Builds the row as a leading blank, then each column at its full width with the gap between
// columns. The answer is the length of the text, and `deleted` is set from the record's head.
int format_row_text(std::string& text, std::span<const ListColumn> columns, ByteView record, bool& deleted) {
    // A list shows its amounts in the currency of the year worked in, whatever a record window shows.
    const ShownCurrency shown(get_selected_year_currency() == AccountCurrency::Euro);
    text.assign(1, ' ');
    int total = 1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ListColumn& column = columns[i];
        const int width = column_width(column);
        total += width;
        // A column that does not fit is left out whole, with those after it. With three columns of
        // 100, the total runs 101, 103, 203, 205 and then 305, so the row ends after the second
        // column and its gap, at 205 characters.
        if (total > longest_row)
            break;
        // The cell starts as blanks, so a column without a value in this record still takes its
        // width and the next ones stay in line.
        std::string cell(static_cast<std::size_t>(width), ' ');
        const ConstFieldRef value = column.field.in(record);
        if (!value.bytes.empty())
            (void)FVValueToText(value, std::span<char>(cell), FieldFormat::from_word(column.format.get()));
        text += cell;
        if (i + 1 < columns.size()) {
            text.append(column_gap, ' ');
            total += column_gap;
        }
    }
    RecordHead head{};
    // A record shorter than the head fills only part of it; the rest stays zero, so missing flags
    // read as not marked.
    std::memcpy(&head, record.data(), std::min(record.size(), sizeof head));
    deleted = has(head.flags.get(), HeadFlags::MarkedForDeletion);
    return static_cast<int>(text.size());
}

// Gives a text such as "Code A12, Name Lamp" for a question to the user. Only the first `count`
// columns are looked at: one that is blank or cannot be converted is skipped, and no later column
// takes its place. The answer can be empty.
std::string record_named_by_columns(std::span<const ListColumn> columns, ByteView record, std::size_t count) {
    std::string name;
    for (const ListColumn& column : columns.first(std::min(count, columns.size()))) {
        std::string cell(static_cast<std::size_t>(column_width(column)), ' ');
        const ConstFieldRef value = column.field.in(record);
        if (value.bytes.empty() ||
            FVValueToText(value, std::span<char>(cell), FieldFormat::from_word(column.format.get())).failed())
            continue;
        const std::size_t first = cell.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        // Cuts the blanks on both sides: in "  A12 " the text starts at 2 and its last character
        // is at 4, which gives a length of 3.
        const std::string_view shown = std::string_view(cell).substr(first, cell.find_last_not_of(' ') + 1 - first);
        const std::string_view title = without_padding(column.title_text());
        name += name.empty() ? "" : ", ";
        name += title.empty() ? std::string(shown) : std::string(title) + " " + std::string(shown);
    }
    return name;
}

int format_list_row_text(std::string& text, ArchiveDesc& archive, ByteView record, bool& deleted) {
    return format_row_text(text, archive.list.columns, record, deleted);
}

// The last column counts its gap too, unlike in the row's text, because its header cell is drawn
// that wide.
int get_list_columns_width(std::span<const ListColumn> columns) {
    const int letter = letter_width();
    int width = 0;
    for (const ListColumn& column : columns)
        width += cell_width(column, letter);
    return width;
}

// Answers the column's number from 1, or 0 outside the header or past the last column. A cell's
// right edge belongs to the next one: with cells of 84 and 49 pixels, an x of 84 from the left is
// column 2 and one of 133 is no column.
int hit_list_header_column(const Rect& header, Point where, std::span<const ListColumn> columns) {
    if (where.y < header.top || where.y >= header.bottom)
        return 0;
    const int letter = letter_width();
    int left = header.left;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int right = left + cell_width(columns[i], letter);
        if (where.x >= left && where.x < right)
            return static_cast<int>(i) + 1;
        left = right;
    }
    return 0;
}

// `n` counts from 1, as the header hit test does. Out of range, `field` is left untouched.
ErrorCode get_list_column_field(const ArchiveDesc& archive, int n, FormField& field) {
    if (n < 1 || n > static_cast<int>(archive.list.columns.size()))
        return ER_RANGE;
    field = archive.list.columns[n - 1].field;
    return ok;
}

int find_list_column_of_field(const ArchiveDesc& archive, const FormField& field) {
    for (std::size_t i = 0; i < archive.list.columns.size(); ++i)
        if (same_field(archive.list.columns[i].field, field))
            return static_cast<int>(i) + 1;
    return 0;
}

// A list that is not loaded counts as empty, and a negative answer becomes 0, so loops from 1 to
// this count do not run. A count above 0 also means that the list is in the dictionary's map,
// which is why callers use `archive_indexes` without testing it again.
int count_archive_indexes(FourCharCode archive) {
    const ListRef* indexes = archive_indexes(archive);
    return indexes ? std::max(TXListCount(indexes->block).value(), 0) : 0;
}

std::vector<std::string> archive_index_names(FourCharCode archive) {
    std::vector<std::string> names;
    const int count = count_archive_indexes(archive);
    for (int n = 1; n <= count; ++n) {
        // Fresh for each item, so one that cannot be read adds an empty name and index n stays at
        // place n - 1.
        std::string_view text;
        (void)TXListGetItem(archive_indexes(archive)->block, n, text);
        names.push_back(to_utf8(text));
    }
    return names;
}

// Answers the first index whose key is the field, or 0 when no index has it.
int find_index_of_field(const ArchiveDesc& archive, const FormField& field) {
    const int count = count_archive_indexes(archive.code);
    for (int n = 1; n <= count; ++n) {
        ResourceId id{};
        if (TXListGetId(archive_indexes(archive.code)->block, n, id).succeeded() && id.code() == field.id.get())
            return n;
    }
    return 0;
}

// Needs `key_number` to be set already. An index out of range, or a key that the dictionary does
// not describe, leaves the previous key field in place.
void load_index_key_field(ArchiveDesc& archive) {
    if (archive.list.key_number < 1 || archive.list.key_number > count_archive_indexes(archive.code))
        return;
    ResourceId id{};
    if (TXListGetId(archive_indexes(archive.code)->block, archive.list.key_number, id).failed())
        return;
    // Filled apart from the list's state, so that a failed search cannot leave a half-written key
    // field there.
    FormField entry{};
    if (FVFindField(dictionary_record_fields(archive.code), id.code(), &entry).succeeded())
        archive.list.key_field = entry;
}

// Each step feeds the next: the number gives the key field, and the key field gives the column to
// shade, 0 if no column shows it. The reading state and drawn rows go because their row numbers
// belong to the old order.
void order_list_by_index(ArchiveDesc& archive, int index) {
    archive.list.key_number = index;
    load_index_key_field(archive);
    archive.list.sorted_column = find_list_column_of_field(archive, archive.list.key_field);
    archive.list.sequential = false;
    archive.list.read_ahead_count = 0;
    archive.list.drawn_rows.clear();
}

// The order changes before the redraw, which asks for the rows again.
void set_list_index(DialogObject& dialog, ArchiveDesc& archive, int index) {
    order_list_by_index(archive, index);
    WMItemOp(dialog, "INDX"_cc, WRedraw | WSync, 1);
}

// Copies the first column of a row; row 0 stands for the current one. The answer is false when
// there is no row, no column or no readable record.
bool copy_list_cell_to_clipboard(ArchiveDesc& archive, int row) {
    if (row == 0)
        row = archive.list.list_position;
    // A successful read is needed before `list_entry` is used below, as that is where the row's
    // record is taken from.
    if (row == 0 || archive.list.columns.empty() || read_list_record(archive, row).failed())
        return false;
    const ListColumn& column = archive.list.columns.front();
    // The column's own format, decimals and coded texts included, but without the blanks that pad it.
    const FieldFormat plain = FieldFormat::from_word(column.format.get() & ~0xFF00u);
    std::string cell(column_width(column), ' ');
    const ConstFieldRef value = column.field.in(ByteView(list_entry(archive)));
    if (!value.bytes.empty())
        (void)FVValueToText(value, std::span<char>(cell), plain);
    // In a cell of blanks only, the search gives `npos`, and adding 1 wraps to 0, so the whole
    // text is erased.
    cell.erase(cell.find_last_not_of(' ') + 1);
    SHPutScrap(text_scrap, ByteView{}, ScrapFlags::Replace);
    return put_clipboard_text(cell);
}

void draw_list_row(ListCall& call, const std::string& text, const RowLook& look) {
    const PortStateScope state;
    const FontScope font(row_font);
    if (look.price_direction != 0)
        GXSetTextColor(GXGetColor(look.price_direction > 0 ? ColorNumber::Red : ColorNumber::Blue));
    const FontMetrics metrics = GXGetFontMetrics();
    // Centres the text in the row's height: with a row of 20, a text height of 12 and an ascent of
    // 9, the baseline lies 4 + 9 = 13 below the top.
    GXMoveTo({call.rect.left + 1, call.rect.top + (call.rect.height() - metrics.text_height()) / 2 + metrics.ascent});
    GXDrawString(text);
    // Dimmed after the text, so that the text is dimmed with the row, but before the dividing
    // line, which keeps its normal look.
    if (look.deleted || look.greyed)
        GXDimRect(call.rect);
    draw_list_row_line(call);
}

void draw_list_row_line(ListCall& call) {
    const PenScope pen(system_color(SystemColor::Border));
    GXDrawDottedLine(call.rect.left, call.rect.bottom - 1, call.rect.right, call.rect.bottom - 1);
}

// Moved up one pixel to spare the row's own dotted line at the bottom. Inverting the same area
// twice restores it, so highlighting and unhighlighting can share this.
void invert_list_row(ListCall& call) { GXInvertRect(call.rect.moved({0, -1})); }

void draw_list_header(ListCall& call, std::span<const ListColumn> columns, int shaded_column) {
    const PortStateScope state;
    // Measured in the row font although the titles use the system font: the cells must stand over
    // the columns of the rows.
    const int letter = letter_width();
    const FontMetrics metrics = GXGetFontMetrics();
    const int baseline = call.rect.top + (call.rect.height() - metrics.text_height()) / 2 + metrics.ascent;
    int left = call.rect.left;
    GXFillRect(call.rect, GXGetColor(ColorNumber::MediumGrey));
    const FontScope title_font(system_font);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Rect cell{left, call.rect.top, left + cell_width(columns[i], letter), call.rect.bottom};
        // Columns count from 1 here, so a `shaded_column` of 0 shades none.
        if (static_cast<int>(i) + 1 == shaded_column)
            GXFillRect(cell, sorted_column_shade);
        GXDrawBevel(cell, BevelFlags::Raised);
        // Keeps a title that is too long from running into the next cell.
        const ClipScope clip(cell.inset(2, 0));
        const std::string_view title = terminated_text(columns[i].title);
        // Drawn twice, a pixel apart, so that the title stands out of its cell.
        GXSetTextColor(GXGetColor(ColorNumber::White));
        GXMoveTo({cell.left + title_margin + 1, baseline + 1});
        GXDrawString(title);
        GXSetTextColor(GXGetColor(ColorNumber::Black));
        GXMoveTo({cell.left + title_margin, baseline});
        GXDrawString(title);
        left = cell.right;
    }
    // The space right of the last column is drawn as one blank cell, so the header reaches the
    // edge of the list.
    if (left < call.rect.right)
        GXDrawBevel({left, call.rect.top, call.rect.right, call.rect.bottom}, BevelFlags::Raised);
    const PenScope pen(system_color(SystemColor::Border));
    GXMoveTo({call.rect.left, call.rect.bottom - 1});
    GXLineTo({call.rect.right, call.rect.bottom - 1});
    call.text.clear();
}

// Steps through the same widths as the header. Each line lies on the last pixel of its column, so
// a first column of 84 pixels has its line at 83 from the left.
void draw_list_column_lines(ListCall& call, std::span<const ListColumn> columns) {
    const int letter = letter_width();
    const PenScope pen(system_color(SystemColor::Border));
    int x = call.rect.left;
    for (const ListColumn& column : columns) {
        x += cell_width(column, letter);
        GXDrawDottedLine(x - 1, call.rect.top, x - 1, call.rect.bottom);
    }
}

void draw_list_left_edge(ListCall& call) {
    const PenScope pen(system_color(SystemColor::Border));
    GXMoveTo({call.rect.left, call.rect.top});
    GXLineTo({call.rect.left, call.rect.bottom});
}

namespace {

/// Only the rows about the view are kept: the record of a row far out of it is read again when it is asked for.
void remember_drawn_row(ArchiveDesc& archive, const ListCall& call, RecordId id) {
    constexpr std::size_t most_rows = 512;
    constexpr int around_view = 128;
    archive.list.drawn_rows[call.row] = id;
    if (archive.list.drawn_rows.size() <= most_rows)
        return;
    // With first row 1000 and 30 visible rows, rows 872 to 1158 are kept, both ends included. This
    // runs only once more than 512 rows are remembered, so most draws skip the sweep.
    const int first = call.list.first_row - around_view,
              last = call.list.first_row + call.list.visible_rows + around_view;
    std::erase_if(archive.list.drawn_rows,
                  [&](const auto& entry) { return entry.first < first || entry.first > last; });
}

/// A header click: a shown selection is sorted by the column, else the list takes the index whose key it shows.
void click_header(ArchiveDesc& archive, ListCall& call) {
    const int column = hit_list_header_column(call.rect, call.where, archive.list.columns);
    if (column == 0)
        return;
    const FormField field = archive.list.columns[column - 1].field;
    if (archive.list.selection) {
        // The selection's records are loaded at the first sort and used again for later ones. If
        // loading fails, the order and the shaded column stay as they were.
        if (!archive.list.selection_records && load_selection_records(archive).failed()) {
            SHBeep();
            return;
        }
        sort_selection_records(archive, field);
        archive.list.sorted_column = column;
        // Comes after the sort, since it forgets the drawn rows, whose numbers no longer match
        // their records, and has the list redrawn.
        show_selection_counts(archive, static_cast<int>(archive.list.selection->size()), 1);
        return;
    }
    // 0 means that no index has this column as its key, so the whole archive cannot be ordered by
    // it.
    const int index = find_index_of_field(archive, field);
    if (index == 0) {
        SHBeep();
        return;
    }
    if (DialogObject* dialog = SHMemberDialog(archive.list_window)) {
        Item(*dialog, "SORT"_cc).set(index);
        set_list_index(*dialog, archive, index);
    }
}

/// Over the header: what a click there would do, for the cursor that the list window shows.
void hover_header(ArchiveDesc& archive, ListCall& call) {
    const int column = hit_list_header_column(call.rect, call.where, archive.list.columns);
    if (column == 0)
        return;
    // Follows the same choice as `click_header`: 2 for sorting a selection, 1 for changing the
    // index. A column without an index sets nothing. A change to what a click does must be made
    // here as well.
    if (archive.list.selection)
        set_header_hover(2);
    else if (find_index_of_field(archive, archive.list.columns[column - 1].field) != 0)
        set_header_hover(1);
}

} // namespace

// Each call is answered with `Done`, including selectors not handled here and rows whose record
// cannot be read.
ListAnswer archive_list_paint_proc(ArchiveDesc& archive, ListCall& call) {
    switch (call.selector) {
        case ListSelector::Header:
            draw_list_header(call, archive.list.columns, archive.list.sorted_column);
            return ListAnswer::Done;
        case ListSelector::EndRows: draw_list_column_lines(call, archive.list.columns); return ListAnswer::Done;
        case ListSelector::LeftEdge: draw_list_left_edge(call); return ListAnswer::Done;
        case ListSelector::Highlight:
        case ListSelector::Unhighlight: invert_list_row(call); return ListAnswer::Done;
        case ListSelector::HeaderClick: click_header(archive, call); return ListAnswer::Done;
        case ListSelector::HeaderHitTest: hover_header(archive, call); return ListAnswer::Done;
        case ListSelector::Row: {
            std::string text;
            RowLook look;
            if (read_list_record(archive, call.row).succeeded()) {
                const ByteView record = list_entry(archive);
                // `look.deleted` is filled here and then passed to `row_look`, because the next
                // line replaces the whole of `look` and would otherwise lose it.
                format_row_text(text, archive.list.columns, record, look.deleted);
                look = row_look(archive, record, look.deleted);
                RecordHead head{};
                std::memcpy(&head, record.data(), std::min(record.size(), sizeof head));
                remember_drawn_row(archive, call, head.number.get());
            } else {
                // The row is drawn empty, and the id remembered for it is dropped so that it no
                // longer stands for a record that was not read.
                archive.list.drawn_rows.erase(call.row);
            }
            draw_list_row(call, text, look);
            // The row's text is handed back to the list as well as drawn; it is empty when the
            // read failed.
            call.text = text;
            return ListAnswer::Done;
        }
        default: return ListAnswer::Done;
    }
}
