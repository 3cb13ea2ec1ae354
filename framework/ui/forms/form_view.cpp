/*
 * Lays out a form, turns the values of its record into display texts and draws them, with paging
 * and row scrolling on top. An index counts fields over the whole record and a slot counts places
 * on the screen; first_visible_ is the distance between them. The constructor builds the field
 * table and formats the first texts, lay_out must then give the slots their rectangles, and
 * drawing skips a slot whose rectangle is empty. Scrolling moves first_visible_ and formats again,
 * while the field being typed is drawn by its own edit field. The procedures set by FMInit serve
 * all views.
 */
#include "framework/ui/forms/form_view.h"

#include "framework/runtime/app_resources.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/ui/dialogs/pop_up_box.h"
#include "framework/ui/forms/drop_down.h"
#include "framework/ui/forms/styled_text.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Empty before FMInit and after FMExit, so the views test it before each call and have a fallback
// without it.
FormAppProc application;
LookupProcedure package_lookup;

/// Between a label and its field, between two columns, and from the edge of a group to what is in it.
constexpr int label_gap = 10;
constexpr int column_gap = 16;
constexpr int group_margin = 10;
// field_width adds this for the button, and draw_slot takes it off again to find where the text
// ends.
constexpr int drop_down_button = 16;

constexpr FontSpec field_font{.number = FontNumber::Monaco};

// At least one, because text_lines divides by it and a field of no width could not be seen.
int visible_characters(const FormSlotDef& slot) { return std::max(slot.visible_length, 1); }

/// Slots name black text on white by default, which fields show in the system's colours.
constexpr int default_text_entry = 0;
constexpr int default_back_entry = 7;

// Only entries 0 and 7 follow the system's colours; the others are fixed colours of the palette.
Color default_color(int entry) {
    if (entry == default_text_entry)
        return system_color(SystemColor::Text);
    if (entry == default_back_entry)
        return system_color(SystemColor::Field);
    return GXGetColor(static_cast<ColorNumber>(entry));
}

/// A display text longer than its line wraps.
int text_lines(const FormSlotDef& slot) {
    // Rounds up: 50 characters with 20 visible give (50 + 19) / 20 = 3 lines. A length of 0 still
    // gets one line.
    return std::max((slot.display_length + visible_characters(slot) - 1) / visible_characters(slot), 1);
}

} // namespace

void FMInit(FormAppProc procedure, LookupProcedure lookup) {
    application = std::move(procedure);
    package_lookup = std::move(lookup);
}

void FMExit() {
    application = {};
    package_lookup = {};
}

FormAppProc FMGetAppProc() { return application; }

const LookupProcedure& FMGetLookupProc() { return package_lookup; }

const FormDef* FMGetFormDef(int number) { return RFGetAppResource<FormDef>(number); }

namespace {

/// Whether each field of `wanted` lies in `shown` as the same field in the same place, so that the struct of `wanted`
/// reads a record of `shown`: two forms of the same fields that differ only in how they show them.
bool lays_out_as(const FormDef& shown, const FormDef& wanted) {
    // The shown form may have more fields and a longer record, as long as the extra fields come
    // after the wanted ones. Rows must match exactly, or every row after the first would be read
    // from the wrong place.
    if (shown.data_rows != wanted.data_rows || shown.row_size != wanted.row_size ||
        shown.record_size < wanted.record_size || shown.fields.size() < wanted.fields.size())
        return false;
    // Compares whole entries, offsets included. The size test above guarantees that the shown
    // table is long enough to be walked alongside the wanted one.
    return std::equal(wanted.fields.begin(), wanted.fields.end(), shown.fields.begin(),
                      [](const FormField& a, const FormField& b) { return std::memcmp(&a, &b, sizeof a) == 0; });
}

} // namespace

// Tells whether a record of one form may be read through the struct of another. The same number
// and size pass without loading a definition; a mismatch is reported and gives false.
bool FMRecordIsForm(int number, std::size_t size, int wanted, std::size_t wanted_size) {
    if (number == wanted && size == wanted_size)
        return true;
    const FormDef* shown = FMGetFormDef(number);
    const FormDef* form = FMGetFormDef(wanted);
    // Both sizes must agree with the loaded definitions before the layouts are compared. Form
    // number 0 passes only the exact match above.
    if (shown && form && number != 0 && size == static_cast<std::size_t>(shown->record_size) &&
        wanted_size == static_cast<std::size_t>(form->record_size) && lays_out_as(*shown, *form))
        return true;
    report_error(ER_REALITY_CHECK, FormDef::resource_type,
                 "Reality Check: the record of form " + std::to_string(number) + " (" + std::to_string(size) +
                     " bytes) read as form " + std::to_string(wanted) + " (" + std::to_string(wanted_size) + " bytes)");
    return false;
}

// per_row_ is kept at one or more because rows and columns are found by dividing by it. page_ is 0
// on a form without pages and starts at 1 otherwise.
FormView::FormView(const FormDef& def, DialogObject* dialog, WindowId window, FourCharCode owner, FieldProc procedure)
    : def_(def), dialog_(dialog), window_(window), owner_(owner), procedure_(std::move(procedure)),
      per_row_(std::max(def.fields_per_row(), 1)), page_(def.pages.empty() ? 0 : 1) {
    // The table of one row is repeated for every row of a list form, each a row further into the record.
    for (int row = 0; row < def.data_rows; ++row)
        for (const FormField& field : def.fields) {
            FormField entry = field;
            // A field at offset 4 in rows of 20 bytes lies at 4 + 2 * 20 = 44 in the third row.
            entry.offset = static_cast<std::uint16_t>(field.offset + row * def.row_size);
            fields_.push_back(entry);
        }
    record_.resize(def.record_size);
    // Clearing goes by the type of each field, so both the table and the record must be complete
    // by now.
    FVClearRecord({fields_, record_});
    // The view works on its own copies of these settings, one per column, so that changing them at
    // run time leaves the form definition as it is.
    for (const FormSlotDef& slot : def.slots) {
        flags_.push_back(slot.flags);
        edit_formats_.push_back(slot.edit_format);
        checks_.emplace_back(slot.check.begin(), slot.check.end());
    }
    // No slot is made without a field behind it: 3 fields a row and 10 visible rows over 5 data
    // rows give 15 slots, not 30.
    visible_slots_ = std::min(per_row_ * std::max(def.visible_rows, 1), total_fields());
    display_.resize(visible_slots_);
    places_.resize(visible_slots_);
    for (int entry = 0; entry < color_count; ++entry)
        colors_[entry] = default_color(entry);
    EFInit(edit_, {}, {}, 1, EditAttributes::None);
    EFSetOwner(edit_, window);
    format_visible();
}

FormView::~FormView() { dispose(); }

// Runs once. FMDisposeFormView may already have called it when the destructor does, and the second
// call returns at once.
void FormView::dispose() {
    if (std::exchange(disposed_, true))
        return;
    drop_down_.reset();
    if (edit_.open)
        (void)EFClose(edit_);
    open_ = false;
    current_ = -1;
}

bool FormView::drop_down_is_open() const { return drop_down_ && drop_down_->is_open(); }

std::optional<Rect> FormView::drop_down_rect() const {
    return drop_down_is_open() ? std::optional(drop_down_->rect()) : std::nullopt;
}

// Where everything goes.

void FormView::lay_out(Point origin) {
    lay_out_slots(origin);
    place_hot_spots();
}

// Shifts the finished layout without measuring anything again, so it relies on an earlier lay_out.
// The distance has to be taken before origin_ is overwritten.
void FormView::move_to(Point origin) {
    const Point by{origin.x - origin_.x, origin.y - origin_.y};
    origin_ = origin;
    for (SlotPlace& place : places_)
        place = {place.label.moved(by), place.field.moved(by)};
    for (Rect& box : group_boxes_)
        box = box.moved(by);
    grid_ = grid_.moved(by);
    place_hot_spots();
}

// Built anew after each change of place or page. A spot is numbered by its slot plus one, and
// slots on another page get none, since pages overlap and would catch each other's clicks.
void FormView::place_hot_spots() {
    hot_spots_ = HotSpots(visible_slots_);
    for (int slot = 0; slot < visible_slots_; ++slot)
        if (!places_[slot].field.is_empty() && page_of(index_of_slot(slot)) == page_)
            hot_spots_.add(places_[slot].field, slot + 1);
    // The field being typed moves with its slot.
    if (const int slot = open_ && edit_.open ? slot_of(current_) : -1; slot >= 0)
        EFRects(edit_, edit_rect(slot));
}

// Typing must not run under the button of a drop-down, so its width is left out.
Rect FormView::edit_rect(int slot) const {
    Rect rect = places_[slot].field;
    if (has(slot_def(index_of_slot(slot)).flags, SlotFlags::DropDown))
        rect.right -= drop_down_button_width;
    return rect;
}

namespace {

/// The width of a slot's field: a check box is square, a pop-up as wide as its longest entry.
int field_width(const FormSlotDef& slot, int character, int height) {
    if (has(slot.flags, SlotFlags::CheckBox))
        return height;
    if (has(slot.flags, SlotFlags::PopUp)) {
        std::string_view longest;
        for (const std::string_view entry : slot.entries)
            longest = entry.size() > longest.size() ? entry : longest;
        return pop_up_box_size(longest).width;
    }
    const int button = has(slot.flags, SlotFlags::DropDown) ? drop_down_button : 0;
    // Eight characters of 7 points in a drop-down take 56 + 10 + 16 = 82 points.
    return visible_characters(slot) * character + 10 + button;
}

} // namespace

void FormView::lay_out_slots(Point origin) {
    origin_ = origin;
    // Taken in the font that is current for labels, before the scope below switches to the field
    // font. The scope ends before the labels' widths are measured.
    const FontMetrics label_metrics = GXGetFontMetrics();
    FieldMeasures measures;
    {
        const FontScope font(field_font);
        measures.character = GXCharWidth('M');
        measures.height = field_height();
    }
    // Tall enough for whichever is higher, the field or the label text, with 4 points between
    // lines.
    line_height_ = std::max(measures.height, label_metrics.line_height) + 4;
    const bool grouped = !def_.statics.empty() && !def_.is_list();
    const int left = origin.x + (grouped ? group_margin : 0);
    if (def_.is_list())
        lay_out_list(origin, left, measures);
    else
        lay_out_lines(origin, left, measures);
}

// Lays out one header line with the rows below it. Slots in the same column share x and width, and
// a hidden column has width 0, so the next one closes up to it.
void FormView::lay_out_list(Point origin, int left, const FieldMeasures& measures) {
    // Each column is titled by its label.
    std::vector<int> widths;
    for (const FormSlotDef& slot : def_.slots)
        // The title is drawn 4 points in from each side, and a width with no point to spare would wrap it.
        widths.push_back(slot.hidden ? 0
                                     : std::max(field_width(slot, measures.character, measures.height),
                                                GXTextWidth(slot.label) + 10));
    const int top = origin.y + line_height_;
    for (int slot = 0; slot < visible_slots_; ++slot) {
        const int column = slot % per_row_;
        int x = left + 1;
        for (int before = 0; before < column; ++before)
            x += widths[before];
        const int y = top + (slot / per_row_) * line_height_;
        // The field sits 2 points inside its cell. A hidden column gets an empty rectangle, which
        // drawing, hot spots and layout_faults take as the sign to skip it.
        const Rect field =
            def_.slots[column].hidden ? Rect{} : Rect{x + 2, y + 2, x + widths[column] - 2, y + 2 + measures.height};
        // The label is the header cell of the column, the same for the slots of each row.
        // draw_statics reads it from the first row.
        places_[slot] = {{x, origin.y, x + widths[column], origin.y + line_height_}, field};
    }
    int total = 0;
    for (const int width : widths)
        total += width;
    // The frame goes by the visible rows of the definition, so it keeps its height even if the
    // record has fewer rows.
    grid_ = {left, origin.y, left + total + 2, top + def_.visible_rows * line_height_ + 2};
    size_ = {grid_.right - origin.x, grid_.bottom - origin.y};
}

// Works in two passes: first the widest label and field of each column on each page, then the
// places. A slot cannot be placed until the columns to its left are measured.
void FormView::lay_out_lines(Point origin, int left, const FieldMeasures& measures) {
    const auto width_of = [&](const FormSlotDef& slot) {
        return field_width(slot, measures.character, measures.height);
    };
    int columns = 0;
    for (const FormSlotDef& slot : def_.slots)
        columns = std::max(columns, slot.column + 1);
    // The columns of each page line up among themselves only: a page lies over the others, and is as wide as it needs.
    const int pages = std::max(page_count(), 0) + 1;
    // Each page has one cell more than it has columns, to hold the right end of the last one. With
    // 3 columns, page 1 and column 2 give 1 * 4 + 2 = 6.
    const auto at = [columns](int page, int column) { return static_cast<std::size_t>(page * (columns + 1) + column); };
    std::vector<int> label_widths(at(pages, 0)), field_widths(at(pages, 0));
    for (const FormSlotDef& slot : def_.slots) {
        if (slot.hidden)
            continue;
        const std::size_t place = at(slot.page, slot.column);
        if (!slot.label.empty())
            label_widths[place] = std::max(label_widths[place], GXTextWidth(slot.label) + label_gap);
        field_widths[place] = std::max(field_widths[place], width_of(slot));
    }
    std::vector<int> starts(at(pages, 0), left);
    int widest = left;
    for (int page = 0; page < pages; ++page) {
        for (int column = 0; column < columns; ++column) {
            // A column that the page does not use takes no room, not even its gap.
            const int used = label_widths[at(page, column)] + field_widths[at(page, column)];
            // A label of 60 and a field of 80 put the next column 60 + 80 + 16 = 156 points
            // further on.
            starts[at(page, column + 1)] = starts[at(page, column)] + used + (used > 0 ? column_gap : 0);
        }
        widest = std::max(widest, starts[at(page, columns)]);
    }

    int bottom = origin.y;
    int right = origin.x;
    for (int slot = 0; slot < visible_slots_; ++slot) {
        const FormSlotDef& def = def_.slots[slot];
        if (def.hidden)
            continue;
        const int y = origin.y + (def.line - 1) * line_height_;
        const int x = starts[at(def.page, def.column)];
        const int field_left = x + label_widths[at(def.page, def.column)];
        // A text that wraps makes the field higher by whole lines: with a height of 16 and lines
        // of 20, three lines take 16 + 2 * 20 = 56 points.
        const Rect field{field_left + 1, y + 2, field_left + 1 + width_of(def),
                         y + 2 + measures.height + (text_lines(def) - 1) * line_height_};
        places_[slot] = {{x, y + 2, field_left, y + 2 + measures.height}, field};
        bottom = std::max(bottom, field.bottom + 2);
        right = std::max(right, field.right + 2);
    }
    // The layout can be run again, so the old boxes go first. One box is added per static in the
    // same order, because draw_statics matches them by position.
    group_boxes_.clear();
    for (const FormStaticDef& item : def_.statics) {
        const bool framed = item.kind == FormStaticDef::Kind::GroupBox;
        // A frame starts halfway down its first line and ends 4 points below its last one; plain
        // text starts 2 points down.
        const int top = origin.y + (item.first_line - 1) * line_height_ + (framed ? line_height_ / 2 : 2);
        const int end = origin.y + item.last_line * line_height_ + (framed ? 4 : 0);
        group_boxes_.push_back({framed ? origin.x : left, top, 0, end});
        bottom = std::max(bottom, end + 2);
    }
    // Each used column added a gap after itself, so the last gap is taken off and the margin put
    // in its place.
    right = std::max(right, widest - column_gap + group_margin);
    // A form of texts alone is as wide as its texts; elsewhere they wrap within the fields' width.
    if (columns == 0)
        for (const FormStaticDef& item : def_.statics)
            right = std::max(right, left + GXTextWidth(item.text) + group_margin);
    // The boxes were stored with a right edge of 0, because the width of the form is known only
    // now.
    for (Rect& box : group_boxes_)
        box.right = right;
    size_ = {right - origin.x, bottom - origin.y};
}

Rect FormView::slot_rect(int slot) const {
    return slot >= 0 && slot < std::ssize(places_) ? places_[slot].field : Rect{};
}

// Gives -1 for a field scrolled out of sight. It does not look at pages or hidden flags, which
// is_hidden does.
int FormView::slot_of(int index) const {
    const int slot = index - first_visible_;
    return slot >= 0 && slot < visible_slots_ ? slot : -1;
}

// A hidden field counts as protected, and so does one on another page.
bool FormView::is_protected(int index) const {
    return has(slot_flags(index), SlotFlags::Protected) || is_hidden(index);
}

// A field can be hidden by its definition, by its column's flag at run time or by lying on a page
// that is not shown.
bool FormView::is_hidden(int index) const {
    return slot_def(index).hidden || has(slot_flags(index), SlotFlags::Hidden) || page_of(index) != page_;
}

ErrorCode FormView::set_page(int page) {
    if (page < 1 || page > page_count())
        return ER_PARAM;
    if (page == page_)
        return ok;
    if (open_) {
        // A positive answer from commit stops the change: the page stays, the field stays open and
        // the answer goes back to the caller.
        if (const ErrorCode committed = commit(0); committed.value() > 0)
            return committed;
        close_field();
    }
    // The form is not left: the user only looks elsewhere, so no check of the whole form runs.
    current_ = -1;
    page_ = page;
    place_hot_spots();
    invalidate(bounds());
    return ok;
}

// What the slots show.

ConstFieldRef FormView::value_of(int index) const { return fields_[index].in(ByteView(record_)); }

// The application is asked each time and nothing is kept, so the entries can change between two
// calls. Without an application the list is empty.
std::vector<std::string> FormView::list_entries(int index) {
    std::vector<std::string> entries;
    if (application)
        application(*this, FormSelector::ListEntries, format_of(index).pool_offset(), &entries);
    return entries;
}

// Fills display_ from the record and draws nothing. Callers that want the change on the screen
// follow with draw_slot or invalidate.
void FormView::format_slot(int slot) {
    const int index = index_of_slot(slot);
    const FormSlotDef& def = slot_def(index);
    const ConstFieldRef value = value_of(index);
    std::string& text = display_[slot];
    if (has(def.flags, SlotFlags::CheckBox)) {
        // Only the first byte of the value counts: the mark shows as checked, anything else as a
        // blank.
        text.assign(1, !value.bytes.empty() && value.bytes[0] == static_cast<std::uint8_t>(check_box_mark)
                           ? check_box_mark
                           : ' ');
    } else if (has(def.flags, SlotFlags::PopUp | SlotFlags::DropDown)) {
        // Positions count from one, so a value of 1 shows entries[0]. If the value cannot be
        // converted, position stays 0 and the slot is left blank.
        std::int64_t position = 0;
        Stored<std::int64_t> wide;
        if (FVConvertValue(value, field_of(wide)).succeeded())
            position = wide.get();
        // A pop-up has its entries in the definition, while those of a drop-down come from the
        // application.
        const std::vector<std::string> entries = has(def.flags, SlotFlags::PopUp)
                                                     ? std::vector<std::string>(def.entries.begin(), def.entries.end())
                                                     : list_entries(index);
        // A position outside the list shows nothing.
        text = position >= 1 && position <= std::ssize(entries) ? entries[position - 1] : std::string();
    } else {
        text = FVValueToText(value, format_of(index));
    }
}

void FormView::format_visible() {
    for (int slot = 0; slot < visible_slots_; ++slot)
        format_slot(slot);
}

EditAttributes FormView::attributes_of(int index) const {
    // These slot flags mean to the edit field what they mean to the slot, bit for bit.
    constexpr SlotFlags as_attributes =
        SlotFlags::Protected | SlotFlags::Hatched | SlotFlags::UpperCase | SlotFlags::GreyFrame | SlotFlags::Password;
    // The cast below copies the bits as they are. Should either enumeration change, this stops the
    // build instead of letting one flag turn into another.
    static_assert(to_underlying(as_attributes) ==
                  to_underlying(EditAttributes::Protected | EditAttributes::Hatched | EditAttributes::UpperCase |
                                EditAttributes::GreyFrame | EditAttributes::Password));
    const SlotFlags flags = slot_flags(index);
    EditAttributes attributes = static_cast<EditAttributes>(to_underlying(flags & as_attributes));
    set_bits(attributes, EditAttributes::Mark, has(flags, SlotFlags::CheckBox));
    set_bits(attributes, EditAttributes::Dimmed, has(flags, SlotFlags::Dimmed));
    return attributes;
}

// One byte holds both colours, text in the low half and background in the high half: 0x70 is text
// entry 0 on background entry 7. The entry port_color takes the colour set in the port at that
// moment instead of the view's table.
EditLook FormView::field_look(int index) const {
    const std::uint8_t colors = slot_def(index).colors;
    const int text = colors & 0x0F;
    const int back = colors >> 4;
    return {.font = slot_def(index).monospaced ? field_font : FontSpec{},
            .text_color = text == port_color ? GXGetTextColor() : colors_[text],
            .back_color = back == port_color ? GXGetBackColor() : colors_[back]};
}

ErrorCode FormView::set_color(int entry, std::optional<Color> color, Color* old) {
    if (entry < 0 || entry >= port_color)
        return ER_PARAM;
    // The old colour is handed out before the new one is looked at, so a call without a colour
    // simply reads the entry.
    if (old)
        *old = colors_[entry];
    if (!color || *color == colors_[entry])
        return ok;
    colors_[entry] = *color;
    // The field being typed keeps the look it was opened with until it is told.
    if (open_ && edit_.open)
        edit_.look = field_look(current_);
    invalidate(bounds());
    return ok;
}

void FormView::draw_slot(int slot) {
    const int index = index_of_slot(slot);
    const FormSlotDef& def = slot_def(index);
    const Rect rect = places_[slot].field;
    // Without an is_shown_ callback the form counts as shown.
    if (is_hidden(index) || rect.is_empty() || (is_shown_ && !is_shown_()))
        return;
    // A field that changes while the form scrolls stays inside the part of the form that is seen.
    std::optional<ClipScope> clip;
    if (visible_area_)
        clip.emplace(*visible_area_);
    // The edit field holds what the user has typed, which display_ does not, so it draws itself
    // and the rest is skipped.
    if (open_ && edit_.open && index == current_) {
        EFRedraw(edit_);
        return;
    }
    // A check box or a pop-up with the caret shows it by a ring.
    const bool ringed = open_ && index == current_;
    if (has(def.flags, SlotFlags::PopUp)) {
        draw_pop_up_box(rect, display_[slot], is_protected(index) ? ControlState::Disabled : ControlState::Normal);
        if (ringed)
            draw_control(ControlShape::FocusRing, rect);
        return;
    }
    Rect text_rect = rect;
    if (has(def.flags, SlotFlags::DropDown))
        text_rect.right -= drop_down_button;
    EFDrawStatic(text_rect, attributes_of(index), display_[slot], true, field_look(index));
    if (ringed && has(def.flags, SlotFlags::CheckBox))
        draw_control(ControlShape::FocusRing, rect);
    if (has(def.flags, SlotFlags::DropDown))
        draw_drop_down_button({text_rect.right, rect.top, rect.right, rect.bottom}, false);
}

// Draws what lies behind the fields. Boxes and statics are matched by position, so lay_out must
// have run for this definition.
void FormView::draw_statics() {
    for (std::size_t box = 0; box < group_boxes_.size(); ++box) {
        const FormStaticDef& item = def_.statics[box];
        if (item.page != page_)
            continue;
        if (item.kind == FormStaticDef::Kind::GroupBox)
            draw_group_frame(group_boxes_[box], item.text);
        else
            (void)GXDrawStyledText(item.text, 0, group_boxes_[box]);
    }
    if (!def_.is_list())
        return;
    GXFrameRect(grid_);
    const Rect header{grid_.left, grid_.top, grid_.right, grid_.top + line_height_};
    GXFillRect(header.inset(1, 1), system_color(SystemColor::AlternateRow));
    GXDrawLine({grid_.left, header.bottom}, {grid_.right - 1, header.bottom}, system_color(SystemColor::Separator));
    for (int column = 0; column < per_row_ && column < visible_slots_; ++column) {
        // Places belong to slots and not to fields, so the titles stay where they are while the
        // rows scroll.
        const Rect title = places_[column].label;
        GXDrawTextBox(def_.slots[column].label, title.inset(4, 2), TextBoxFlags::Left);
        if (column > 0)
            GXDrawLine({title.left, grid_.top + 1}, {title.left, grid_.bottom - 2},
                       system_color(SystemColor::Separator));
    }
}

// Frames and the grid come first and the slots go over them. Only forms that are not lists get
// labels here, since draw_statics has already put up a list's titles.
void FormView::draw() {
    draw_statics();
    for (int slot = 0; slot < visible_slots_; ++slot) {
        const int index = index_of_slot(slot);
        const FormSlotDef& def = slot_def(index);
        if (!def_.is_list() && !def.label.empty() && !is_hidden(index)) {
            // The application may show another label in its place.
            std::string text(def.label);
            if (application)
                application(*this, FormSelector::LabelDrawn, def.label, &text);
            const Rect label = places_[slot].label;
            // Lasts only to the end of this block, so the label's style does not reach the field
            // drawn after it.
            const FontScope style(FontSpec{.style = def.label_style});
            GXDrawTextBox(text, label, TextBoxFlags::Left | TextBoxFlags::Middle);
        }
        draw_slot(slot);
    }
    if (open_)
        notify(FormNotice::Redrawn);
}

void FormView::invalidate(const Rect& rect) {
    if (invalidate_)
        invalidate_(rect);
}

// Lists the slots that can be seen, with their numbers counted from one. The field being typed
// gives the text in its edit field, even if it has not reached the record.
std::vector<SlotReading> FormView::read() const {
    std::vector<SlotReading> slots;
    for (int slot = 0; slot < visible_slots_; ++slot) {
        const int index = first_visible_ + slot;
        const FormSlotDef& def = slot_def(index);
        if (is_hidden(index))
            continue;
        std::string text = open_ && edit_.open && index == current_ ? EFGetText(edit_) : display_[slot];
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        // Blanks are cut at both ends, so "  12 " is read as "12". If no other character is found,
        // the whole text goes.
        text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
        slots.push_back({index + 1, fields_[index].id, std::string(def.label), std::move(text), places_[slot].field,
                         is_protected(index)});
    }
    return slots;
}

// Answers with one sentence for each label that is cut and each pair of fields that overlap; an
// empty list means none was found. It needs a finished layout, because slots with an empty
// rectangle are passed over.
std::vector<std::string> FormView::layout_faults() const {
    std::vector<std::string> faults;
    const auto name = [&](int slot) {
        const FormSlotDef& def = def_.slots[slot % per_row_];
        return def.label.empty() ? code_to_text(def_.fields[slot % per_row_].id.get()) : std::string(def.label);
    };
    for (int slot = 0; slot < visible_slots_; ++slot) {
        const Rect field = places_[slot].field;
        if (field.is_empty())
            continue;
        if (!def_.is_list() && GXTextWidth(def_.slots[slot % per_row_].label) > places_[slot].label.width())
            faults.push_back("the label of " + name(slot) + " is cut");
        // The pages of a form lie one over the other.
        for (int other = slot + 1; other < visible_slots_; ++other)
            if (!places_[other].field.is_empty() && page_of(other) == page_of(slot) &&
                field.intersects(places_[other].field))
                faults.push_back(name(slot) + " overlaps " + name(other));
    }
    return faults;
}

// Rows of a list form.

int FormView::scroll_rows(int rows) {
    // The answer is the number of rows really moved, negative for upwards, and 0 at either end or
    // on a form that is not a list.
    if (!def_.is_list())
        return 0;
    const int visible_rows = visible_slots_ / per_row_;
    // With 30 data rows and 10 visible, the first row can be at most 20. Asking for 8 more from
    // row 15 stops there and returns 5.
    const int last_first = std::max(def_.data_rows - visible_rows, 0);
    const int first_row = first_visible_ / per_row_;
    const int wanted = std::clamp(rows == rows_to_start ? 0
                                  : rows == rows_to_end ? last_first
                                                        : first_row + rows,
                                  0, last_first);
    if (wanted == first_row)
        return 0;
    // The edit field is hidden before the rows move and shown again only if its row is still in
    // sight, after it has its new rectangle. Scrolled out, it stays open and keeps its text.
    const bool was_open = open_;
    if (was_open)
        EFSetHidden(edit_, true);
    first_visible_ = wanted * per_row_;
    format_visible();
    if (was_open) {
        if (const int slot = slot_of(current_); slot >= 0) {
            EFRects(edit_, edit_rect(slot));
            EFSetHidden(edit_, false);
        }
    }
    invalidate(bounds());
    return wanted - first_row;
}

// Brings the field's page to the front, then scrolls a list just as far as needed.
void FormView::make_visible(int index) {
    // A field opened on another page, as a refusal sends the user back to it, brings its page.
    if (page_count() > 0 && page_of(index) != page_) {
        page_ = page_of(index);
        place_hot_spots();
        invalidate(bounds());
    }
    if (!def_.is_list() || slot_of(index) >= 0)
        return;
    // A row above the view becomes the first and a row below it the last. With rows 5 to 14 in
    // sight, row 17 moves the view by 17 - 14 = 3 rows, to 8 to 17.
    const int row = index / per_row_;
    const int visible_rows = visible_slots_ / per_row_;
    const int first_row = first_visible_ / per_row_;
    (void)scroll_rows(row < first_row ? row - first_row : row - (first_row + visible_rows - 1));
}

// The application.

std::int32_t FormView::report(ErrorCode code) {
    // Plain success is not reported. A success that carries another value goes to the application
    // like an error does, and without an application the value itself is returned.
    if (code.succeeded() && code.value() == 0)
        return 0;
    return application ? application(*this, FormSelector::Report, code, {}) : code.value();
}

void FormView::notify(FormNotice notice, int value) {
    // Only while a slot with a help text or a lookup has the caret, which is what the application shows them for.
    if (application && notifying_ && has(def_.flags, FormFlags::Notifies))
        application(*this, FormSelector::Notify, notice, value);
}
