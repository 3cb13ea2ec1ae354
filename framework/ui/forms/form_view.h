// A field form at work: its data record, the text that each slot shows, and the one field being typed.
//
// Fields are named by their number from 1 (across the rows of a list form) or by their code; `FMGotoField` alone
// counts from 0. Rectangles are in the coordinates of the item that holds the form, and every call that draws comes in
// its port, as dialog item kinds are called.
#pragma once

#include "framework/runtime/fields/checks.h"
#include "framework/ui/controls/edit_field.h"
#include "framework/ui/dialogs/item_ops.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/forms/styled_text.h"
#include "framework/ui/windows/window_events.h"
#include "framework/ui/windows/windows.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class DialogObject;
class FormView;
struct DropDownList;

/// What a field procedure is told. `n` is the field's number after a change, or one of these.
namespace field_event {
inline constexpr int reformatted = 0;
inline constexpr int leaving = -1;
inline constexpr int selection = -2;
inline constexpr int entered = -3;
} // namespace field_event

/// The answers of a field procedure, or of the application's report, that do more than accept or refuse.
namespace field_answer {
inline constexpr std::int32_t rerender = -32766;           ///< accept, and show the value as it now is
inline constexpr std::int32_t restore_and_reopen = -32767; ///< put the old value back and open the field again
inline constexpr std::int32_t restore = -32768;            ///< put the old value and its text back
inline constexpr std::int32_t refused = 32767;             ///< refuse; the procedure has told the user why
} // namespace field_answer

struct FieldCall {
    FormView& view;
    ByteSpan record;
    FourCharCode code = FourCharCode::None;
    int n = 0;
    /// The value after a change; empty otherwise.
    ByteSpan value;
    /// On leaving: the field (from 0) to open again after a positive answer. Asked for the selection: the field where
    /// the user corrects what the answer refuses.
    int reenter = -1;
    /// Asked for the selection: the two values of the answer.
    std::int32_t selection[2] = {0, 0};

    /// The record as the struct generated for its form; null when the view shows another form.
    template <class Form>
    Form* form() const;
};

/// 0 accepts; any other answer goes through the application's report first.
using FieldProc = std::function<ErrorCode(FieldCall& call)>;

/// Handed to WSet with flag 4 and to ExtraSet: fills the form's record, which it is given with the first argument.
using RecordProcedure = std::function<void(RecordDescriptor record, std::uint32_t value)>;

enum class FormSelector { Notify = 1, CommandKey = 2, Report = 3, ListEntries = 4, LabelDrawn = 6 };

enum class FormNotice { Redrawn = 0, Click = 1, Activated = 4, Moved = 14, EnteredExtra = 35, LeftExtra = 36 };

/// The application's side of all forms. Notify: (FormNotice, value). CommandKey: (character) and a positive answer
/// consumes it. Report: (code), and a positive answer makes the user correct the field. ListEntries: (list number,
/// std::vector<std::string>* to fill). LabelDrawn: (label, std::string* that is drawn in its place).
using FormAppProc = std::function<std::int32_t(FormView& view, FormSelector selector, Arg a, Arg b)>;

/// Without an application procedure a report answers the code itself.
void FMInit(FormAppProc application = {}, LookupProcedure lookup = {});
void FMExit();
FormAppProc FMGetAppProc();
const LookupProcedure& FMGetLookupProc();

/// The answers of FMHandleKey, combined.
namespace form_key {
inline constexpr std::int32_t escape = -1;
inline constexpr std::int32_t leave_backward = 0x1000;
inline constexpr std::int32_t leave_forward = 0x2000;
inline constexpr std::int32_t consumed = 0x800;
} // namespace form_key

/// What a slot shows, for tests and tools.
struct SlotReading {
    int field = 0; ///< from 1
    FourCharCode code = FourCharCode::None;
    std::string label;
    std::string text;
    Rect rect;
    bool is_protected = false;
};

class FormView : public std::enable_shared_from_this<FormView> {
public:
    /// `dialog` may be null for a view that nobody shows.
    FormView(const FormDef& def, DialogObject* dialog, WindowId window, FourCharCode owner, FieldProc procedure);
    ~FormView();
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    const FormDef& def() const { return def_; }
    DialogObject* dialog() const { return dialog_; }
    FourCharCode owner_code() const { return owner_; }
    ByteSpan record() { return record_; }
    /// The record as the struct generated for its form; null when the view shows another form.
    template <class Form>
    Form* form() {
        return FMFormRecord<Form>(ByteSpan(record_), def_.number);
    }
    template <class Form>
    const Form* form() const {
        return FMFormRecord<Form>(ByteView(record_), def_.number);
    }
    /// Whether the view shows the form of the struct: asked where a page may show one of several forms.
    template <class Form>
    bool shows() const {
        return def_.number == Form::form_number;
    }
    RecordDescriptor descriptor() { return {fields_, record_}; }
    const FormField& descriptor_entry(int index) const { return fields_[index]; }
    int total_fields() const { return static_cast<int>(fields_.size()); }
    int fields_per_row() const { return per_row_; }

    void set_field_proc(FieldProc procedure) { procedure_ = std::move(procedure); }
    void set_lookup(LookupProcedure lookup) { lookup_ = std::move(lookup); }
    /// Called when the form asks to have a rectangle of it brought into view.
    void set_reveal(std::function<void(const Rect&)> reveal) { reveal_ = std::move(reveal); }
    /// Called when the form is to be drawn again: the whole item, or a rectangle of it.
    void set_invalidate(std::function<void(const Rect&)> invalidate) { invalidate_ = std::move(invalidate); }
    /// Whether the form is seen now: a field that changes while its form is hidden is drawn only when it shows again,
    /// never over what takes its place.
    void set_shown(std::function<bool()> is_shown) { is_shown_ = std::move(is_shown); }
    /// Where a holder that shows only part of the form, as a scroll area does, lets a field be drawn when it changes;
    /// none for the whole window.
    void set_visible_area(std::optional<Rect> area) { visible_area_ = area; }

    // The layout, in the item's coordinates.

    /// Lays the slots out from `origin` in the port's present font.
    void lay_out(Point origin);
    /// Moves what was laid out, without measuring again.
    void move_to(Point origin);
    Size size() const { return size_; }
    Rect bounds() const { return Rect::at(origin_, size_); }
    void draw();
    /// The slot's field rectangle; the slot counts from 0.
    Rect slot_rect(int slot) const;
    std::vector<SlotReading> read() const;
    std::vector<std::string> layout_faults() const;

    // Fields and their values (form_fields.cpp).

    /// The field's index from 0, or ER_PARAM.
    ErrorCode index_of(Arg field) const;
    int field_index(FourCharCode code) const;
    /// Copies the bytes, converting a number of another size and padding a text; null empties the field.
    ErrorCode set_field(Arg field, Arg value);
    /// Copies as much of the value as the buffer holds, padded to its length.
    ErrorCode get_field(Arg field, ByteSpan buffer) const;
    ConstFieldRef value_of(int index) const;
    /// Shows the stored value. Field 0: all of them.
    ErrorCode update_field(Arg field);
    /// The slot of a field's column.
    const FormSlotDef& slot_def(int index) const { return def_.slots[index % per_row_]; }
    std::uint16_t edit_format(int index) const { return edit_formats_[index % per_row_]; }
    /// The edit format's upper byte: the number of the field's syntax check; its lower byte is the character check.
    int filter_kind(int index) const { return edit_format(index) >> 8; }
    ByteView check_program(int index) const { return checks_[index % per_row_]; }
    FieldFormat format_of(int index) const { return def_.formats[index % per_row_]; }
    void preset();
    /// Takes the display texts of all slots as they follow one another; the field procedure hears n = 0.
    void set_texts(ByteView texts);
    /// Replaces the edit format of the field's column, and its check unless `check` is null. The old edit format.
    ErrorCode set_field_edit(Arg field, std::uint16_t edit_format, const ByteVector* check);
    /// The field procedure hears n = 0, and every field is shown again.
    void redraw_all();
    /// Sets or clears slot flags on a whole column. Returns the old flags, or ER_PARAM.
    ErrorCode set_field_options(Arg field, SlotFlags bits, bool set);
    SlotFlags slot_flags(int index) const { return flags_[index % per_row_]; }
    bool is_protected(int index) const;
    /// Hidden by its definition, by the program through SlotFlags::Hidden, or on a page not shown.
    bool is_hidden(int index) const;

    // The pages of a form shown a page at a time; a form shown whole has none.

    int page_count() const { return static_cast<int>(def_.pages.size()); }
    /// From 1; 0 for a form shown whole.
    int page() const { return page_; }
    /// The page of the field (from 0); 0 on a form shown whole.
    int page_of(int index) const { return slot_def(index).page; }
    /// Shows another page: the field being typed is committed first, and a refusal keeps the page (its answer).
    /// ER_PARAM for a page that the form does not have.
    ErrorCode set_page(int page);

    /// The colours that slots name by their entry in the table. Entry 15 is whatever the port has as it draws, and
    /// cannot be changed.
    static constexpr int color_count = 16;
    static constexpr int port_color = 15;
    Color color(int entry) const { return colors_[entry]; }
    /// ER_PARAM for an entry outside 0 to 14. The entry keeps its colour when none is given.
    ErrorCode set_color(int entry, std::optional<Color> color, Color* old);

    // The current field (form_editing.cpp).

    /// From 1, 0 for none.
    int current_field() const { return current_ + 1; }
    int current_row() const { return current_ < 0 ? -1 : current_ / per_row_; }
    bool is_open() const { return open_; }
    bool is_modified() const { return modified_ || (open_ && edit_.modified); }
    bool clear_modified();
    std::string open_text() const { return open_ ? EFGetText(edit_) : std::string(); }
    EditField& edit() { return edit_; }

    /// The first enterable field at or after `number` (from 0, first visible field added). -1 when none, 1 when
    /// the form is locked, else 0.
    int enter(int index, bool from_end = false, bool keep_modified = false);
    /// Mode -1 drops the open input; 0 commits and tells the field procedure. A positive answer keeps the field.
    ErrorCode leave(int mode);
    std::int32_t handle_key(std::int32_t key);
    /// With no current field: what the field procedure gives as the form's selection, positive for one; `row` from 1.
    /// `field` is the one (from 0) where the user corrects a refusal, or -1 for the first.
    std::int32_t ask_selection(std::int32_t& row, int& field);
    /// Home, End and Delete. ER_PARAM when no field takes it.
    ErrorCode type_edit_key(std::int32_t key);
    ErrorCode goto_field(bool relative, Arg value, bool force);
    /// Moves by rows: 0 when it moved, 1 when not.
    int step_rows(int rows, bool scroll_when_closed);
    void click(Point where, Modifiers modifiers, bool double_click);
    /// The slot (from 1) at the point, negative when protected, 0 for none.
    int hit_slot(Point where) const;
    std::int32_t clipboard(EditCommand command);
    ErrorCode type_text(std::string_view text);
    void activate(bool on);
    /// Its holder closes it; a procedure that caused this finds out when it returns.
    void dispose();
    bool is_disposed() const { return disposed_; }
    /// From a drop-down list: the entry from 1, and whether to move on as Return does.
    void take_drop_down_choice(int index, int chosen, bool move_on);
    void open_drop_down(int index);
    bool drop_down_is_open() const;
    /// Where the open list lies, in the client coordinates of the form's window.
    std::optional<Rect> drop_down_rect() const;

    /// Makes the field (from 0) current and opens it.
    void open_field(int index, bool by_click);
    /// Shows the field's text again, without the edit.
    void close_field();
    /// Checks, parses and hands on the open field: 0 when it closed, positive when it stays open.
    ErrorCode commit(int action);
    /// Commits and moves by the reply word; the answers of handle_key.
    std::int32_t move(Modifiers modifiers, int preset);
    /// The next enterable field so many steps away, wrapping.
    int next_field(int step) const;
    /// The same without wrapping: form_key::leave_backward or leave_forward beyond the ends.
    int step_field(int step) const;
    void toggle_check_box(int index);
    /// Puts back the text that the field had when it was entered.
    void restore_text();
    /// The character and the modifiers of the key being handled.
    std::int32_t key_being_handled() const { return key_; }

    void set_reply(int steps) { reply_ = steps; }
    void lock(std::int16_t code);
    std::int16_t lock_code() const { return lock_code_; }
    void set_read_only(std::int16_t code) { read_only_code_ = code; }
    std::int16_t read_only_code() const { return read_only_code_; }
    /// The lock code, or the read-only code; a positive one is reported.
    ErrorCode check_editable();
    void set_auto_reveal(bool on) { auto_reveal_ = on; }
    bool auto_reveal() const { return auto_reveal_; }
    void reveal_current();
    /// Asks the holder to bring a rectangle of the form into view.
    void reveal(const Rect& rect) {
        if (reveal_)
            reveal_(rect);
    }

    /// The rows in view of a list form: the first from 0.
    int first_visible_row() const { return first_visible_ / per_row_; }
    /// Scrolls a list form by rows; `rows_to_start` to the start, `rows_to_end` to the end. Returns the rows moved.
    int scroll_rows(int rows);
    static constexpr int rows_to_start = -32767;
    static constexpr int rows_to_end = 32767;

    /// Reports a code through the application: its answer.
    std::int32_t report(ErrorCode code);
    void notify(FormNotice notice, int value = 0);
    /// The entries of a drop-down slot's list.
    std::vector<std::string> list_entries(int index);

private:
    friend struct DropDownList;
    /// The field font's character width and a field's height, which the widths of the fields follow.
    struct FieldMeasures {
        int character = 0;
        int height = 0;
    };
    struct SlotPlace {
        Rect label;
        Rect field;
    };

    // form_view.cpp
    void lay_out_slots(Point origin);
    /// A list form: one column per field of a row, a row of fields on each line.
    void lay_out_list(Point origin, int left, const FieldMeasures& measures);
    /// A form of lines: the labels and fields of a column stand in line, whichever line they are on.
    void lay_out_lines(Point origin, int left, const FieldMeasures& measures);
    void place_hot_spots();
    /// Where the edit of the field in the slot lies: the field, less a drop-down's button.
    Rect edit_rect(int slot) const;
    int slot_of(int index) const; ///< -1 outside the visible rows
    int index_of_slot(int slot) const { return first_visible_ + slot; }
    void format_slot(int slot);
    void format_visible();
    void draw_slot(int slot);
    void draw_statics();
    void invalidate(const Rect& rect);
    EditLook field_look(int index) const;
    EditAttributes attributes_of(int index) const;

    // form_editing.cpp
    ErrorCode call_procedure(int n, int index, ByteSpan value, FieldCall* call = nullptr);
    ErrorCode with_answer(ErrorCode result);
    void choose_pop_up(int index, Point where);
    void apply_choice(int index, int chosen);
    /// Hands the field's changed value to its procedure, which may refuse it: a refusal puts back old, else the record
    /// is modified. Returns the field's slot, formatted anew, or -1 when it has none or the view went away.
    int offer_change(int index, const ByteVector& old);
    /// Parses the typed text into the field's value: a drop-down's by the first entry that begins with it.
    ErrorCode parse_typed(int index, const std::string& text, const FieldRef& value);
    /// The field procedure's answer to a committed value, then the field's check program's.
    ErrorCode check_committed(int index, const FieldRef& value);
    /// What an accepted commit leaves: the value, or the old one put back when the answer says so.
    ErrorCode end_commit(int index, ErrorCode answer, const ByteVector& old, const FieldRef& value);
    void drop_input();
    /// Whether the field still holds the value refused last, which its input being dropped takes back.
    bool holds_refused_value(int index) const;
    std::int32_t edit_key(std::int32_t key, bool shift);
    std::int32_t move_through_locked(char character);
    bool refused_by_code();
    /// Where the caret goes in the text of a field entered.
    SetTextFlags entry_selection(int index, bool by_click) const;
    /// Whether the key works the check box or pop-up being current.
    bool works_box(char character) const;
    void make_visible(int index);

    const FormDef& def_;
    DialogObject* dialog_;
    WindowId window_;
    FourCharCode owner_;
    FieldProc procedure_;
    LookupProcedure lookup_;
    std::function<void(const Rect&)> reveal_;
    std::function<void(const Rect&)> invalidate_;
    std::function<bool()> is_shown_;
    std::optional<Rect> visible_area_;

    std::vector<FormField> fields_;
    ByteVector record_;
    std::vector<SlotFlags> flags_; ///< of each column
    std::vector<std::uint16_t> edit_formats_;
    std::vector<ByteVector> checks_;
    int per_row_ = 1;
    int visible_slots_ = 0;
    int first_visible_ = 0;
    std::vector<std::string> display_;
    std::vector<SlotPlace> places_;
    HotSpots hot_spots_{0};
    std::vector<Rect> group_boxes_;
    Rect grid_;
    Point origin_;
    Size size_;
    int line_height_ = 0;
    std::array<Color, color_count> colors_{};

    int page_ = 0;
    int current_ = -1;
    bool open_ = false;
    bool modified_ = false;
    bool nothing_enterable_ = false;
    bool notifying_ = false;
    bool auto_reveal_ = true;
    bool disposed_ = false;
    EditField edit_;
    std::string entered_text_;
    std::int16_t lock_code_ = 0;
    std::int16_t read_only_code_ = 0;
    int reply_ = 1;
    std::int32_t key_ = 0;
    /// The value a field had before a commit was refused, to put back when its input is dropped.
    struct Saved {
        int index = -1;
        ByteVector bytes;
        /// What the record held once refused.
        ByteVector refused;
    };
    std::optional<Saved> before_refusal_;
    std::unique_ptr<DropDownList> drop_down_;
};

template <class Form>
Form* FieldCall::form() const {
    return FMFormRecord<Form>(record, view.def().number);
}

// The calls that field procedures and list handling make by name.

/// The number of fields to move on after this commit; 0 stays.
void FMSetFieldReply(FormView& view, int steps);
ErrorCode FMGotoField(FormView& view, bool relative, Arg value, bool force = true);
ErrorCode FMSetFieldText(FormView& view, Arg field, Arg value);
ErrorCode FMGetFieldText(const FormView& view, Arg field, ByteSpan buffer);
ErrorCode FMUpdateField(FormView& view, Arg field);
inline ErrorCode FMSetFieldAndUpdate(FormView& view, Arg field, Arg value) {
    TRY(FMSetFieldText(view, field, value));
    return FMUpdateField(view, field);
}
/// field + (row - 1) × fields per row, both from 1; ER_PARAM when either is outside the form.
ErrorCode FMRowField(const FormView& view, Arg field, int row);
int FMFieldIndex(const FormView& view, FourCharCode code);
inline int FMCurrentField(const FormView& view) { return view.current_field(); }
void FMLock(FormView& view, std::int16_t code);
FormView& FMSetReadOnly(FormView& view, std::int16_t code);
ErrorCode FMCheckEditable(FormView& view);
RecordDescriptor FMGetRecordDesc(FormView& view);
/// ER_PARAM for a row outside the form, or a plain form.
ErrorCode FMGetRowRecordDesc(FormView& view, int row, RecordDescriptor& out);

// The other operations by their names.

/// Null when there is no such form.
const FormDef* FMLoadForm(int number);
std::shared_ptr<FormView> FMNewFormView(WindowId window, const FormDef& form, FieldProc procedure,
                                        DialogObject* dialog = nullptr, FourCharCode owner = FourCharCode::None);
void FMDisposeFormView(std::shared_ptr<FormView>& view);
inline int FMHitSlot(const FormView& view, Point where) { return view.hit_slot(where); }
inline Rect FMSlotRect(const FormView& view, int slot) { return view.slot_rect(slot - 1); }
inline void FMDrawForm(FormView& view) { view.draw(); }
inline int FMScrollRows(FormView& view, int rows) { return view.scroll_rows(rows); }
inline std::int32_t FMHandleKey(FormView& view, std::int32_t key) { return view.handle_key(key); }
inline void FMClick(FormView& view, const ShellEvent& event) {
    view.click(event.where, event.modifiers, event.double_click);
}
inline int FMEnterForm(FormView& view, int number) { return view.enter(number); }
inline ErrorCode FMLeaveForm(FormView& view, int mode) { return view.leave(mode); }
inline ErrorCode FMCommitField(FormView& view, int action) { return view.commit(action); }
inline std::int32_t FMMoveField(FormView& view, Modifiers modifiers, int preset) {
    return view.move(modifiers, preset);
}
inline void FMOpenField(FormView& view, int index, bool by_click) { view.open_field(index, by_click); }
inline void FMCloseField(FormView& view) { view.close_field(); }
inline void FMRestoreFieldText(FormView& view) { view.restore_text(); }
inline int FMNextField(const FormView& view, int step) { return view.next_field(step); }
inline int FMStepField(const FormView& view, int step) { return view.step_field(step); }
inline bool FMFieldIsSkipped(const FormView& view, int index) { return view.is_protected(index); }
inline void FMToggleCheckBox(FormView& view, int index) { view.toggle_check_box(index); }
inline char FMKeyChar(const FormView& view) { return key_character(view.key_being_handled()); }
inline Modifiers FMKeyModifiers(const FormView& view) { return key_modifiers(view.key_being_handled()); }
inline void FMActivate(FormView& view, bool on) { view.activate(on); }
inline std::int32_t FMClipboard(FormView& view, EditCommand command) { return view.clipboard(command); }
inline bool FMIsModified(const FormView& view) { return view.is_modified(); }
inline bool FMClearModified(FormView& view) { return view.clear_modified(); }
inline void FMPreset(FormView& view) { view.preset(); }
inline void FMRedrawAll(FormView& view) { view.redraw_all(); }
inline ErrorCode FMTypeText(FormView& view, std::string_view text) { return view.type_text(text); }
inline int FMStepRows(FormView& view, int rows, int mode) { return view.step_rows(rows, (mode & 1) != 0); }
/// Returns whether it was off before.
inline bool FMSetAutoReveal(FormView& view, bool on) {
    const bool was_off = !view.auto_reveal();
    view.set_auto_reveal(on);
    return was_off;
}
inline ErrorCode FMSetFieldOptions(FormView& view, Arg field, SlotFlags bits, bool set) {
    return view.set_field_options(field, bits, set);
}
/// The display width of the field's column. Like the next two, ER_PARAM for no such field.
ErrorCode FMFieldLength(const FormView& view, Arg field);
/// 1 or 0.
ErrorCode FMFieldIsProtected(const FormView& view, Arg field);
ErrorCode FMFieldIsCheckBox(const FormView& view, Arg field);
/// -1 when no field is open.
int FMOpenTextLength(const FormView& view);
inline void FMSetTexts(FormView& view, ByteView texts) { view.set_texts(texts); }
/// The old edit format; the check stays when `check` is null.
inline ErrorCode FMSetFieldEdit(FormView& view, Arg field, std::uint16_t edit_format,
                                const ByteVector* check = nullptr) {
    return view.set_field_edit(field, edit_format, check);
}
/// Entries 0 to 14 of the view's colour table; the old colour goes to `old` when it is given.
inline ErrorCode FMSetColor(FormView& view, int entry, std::optional<Color> color, Color* old = nullptr) {
    return view.set_color(entry, color, old);
}
/// ER_PARAM when no field is open.
ErrorCode FMGetEditSelection(const FormView& view, EditSelection& out);
/// The entry of a field: its code, type, size and offset. 0 is the current field.
ErrorCode FMGetFieldDesc(const FormView& view, Arg field, FormField& out);

// Hot spots by their names.
inline HotSpotsHandle GXNewHotSpots(int capacity) { return std::make_unique<HotSpots>(capacity); }

/// The view of a form item; null when the item is no form.
FormView* WMGetFormView(DialogObject& dialog, ItemRef item);
/// The record of a form item as the struct generated for its form; null when the item is no form or shows another
/// form.
template <class Form>
Form* WMGetFormRecord(DialogObject& dialog, ItemRef item) {
    FormView* view = WMGetFormView(dialog, item);
    return view ? view->form<Form>() : nullptr;
}
