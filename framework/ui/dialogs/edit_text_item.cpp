/*
 * Runs one or more edit fields as a single dialog item and keeps their texts in step with the data
 * record. `operate` receives the operations: creation opens the fields and loads the record, keys
 * and clipboard commands go through `edit`, which stores a changed text before it sends notices,
 * and closing stores all fields once more. `current_` is the shared state that says which field
 * has the caret. It is set in `activate` and cleared in `deactivate`, which the focus, click, tab
 * and lock paths all use.
 */
#include "framework/ui/dialogs/edit_text_item.h"

#include "framework/ui/dialogs/edit_notices.h"
#include "framework/ui/dialogs/engine.h"
#include "framework/ui/dialogs/stored_text.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/shell/clipboard.h"
#include "framework/ui/shell/event_loop.h"

#include <utility>

namespace {

/// The frame, the margins and room for the caret.
constexpr int field_padding = 14;

// Leaves out Filled: entering passes no earlier selection, which counts as an empty field, so a
// field that already had text would otherwise send WFieldFilled.
constexpr EditNotices entry_notices = EditNotices::Selection | EditNotices::Entered | EditNotices::WasEntered;
// WasEdited is missing on purpose; `edit` adds it once the text proves to differ, and without it
// no WFieldEdited goes out.
constexpr EditNotices typing_notices =
    EditNotices::Edited | EditNotices::Selection | EditNotices::Filled | EditNotices::Emptied;

struct Field {
    // Hidden and dimmed come from the definition and stay as they are; `lock` can change while the
    // window is open, through WEditSetReadOnly.
    bool can_be_entered() const { return !def.hidden && !def.dimmed && lock == FieldLock::None; }

    // A reference, so the definition must outlive the item, and a Field can be constructed in the
    // vector but not assigned.
    const EditFieldDef& def;
    int number = 0;
    FieldLock lock = FieldLock::None;
    /// With its frame.
    Rect rect;
    EditField edit;
    /// What the data record held when the field last showed it.
    std::string loaded_text;
};

// Hatched wins when the definition asks for both.
FieldLock initial_lock(const EditFieldDef& def) {
    if (def.hatched)
        return FieldLock::Hatched;
    return def.read_only ? FieldLock::ReadOnly : FieldLock::None;
}

EditAttributes attributes_of(const EditFieldDef& def) {
    EditAttributes attributes = EditAttributes::None;
    set_bits(attributes, EditAttributes::UpperCase, def.upper_case);
    set_bits(attributes, EditAttributes::Password, def.password);
    set_bits(attributes, EditAttributes::Mark, def.mark);
    return attributes;
}

Size natural_size(const EditFieldDef& def) {
    if (def.mark)
        return {field_height(), field_height()};
    // Without a column count the field is as wide as its longest text: columns 0 and max_length 8
    // give 8 columns. Three lines add two text heights to the height of a one-line field.
    const int columns = def.columns != 0 ? def.columns : def.max_length;
    const int text_width = def.upper_case ? columns * GXCharWidth('O') : columns_width(columns);
    return {text_width + field_padding, field_height() + (def.lines - 1) * GXGetFontMetrics().text_height()};
}

class EditTextItem : public ItemKind {
public:
    EditTextItem(DialogObject& dialog, DialogItem& item) : ItemKind(dialog, item) {
        for (const EditFieldDef& def : properties<EditTextDef>().fields)
            fields_.push_back({def, static_cast<int>(fields_.size()) + 1, initial_lock(def)});
    }

    // Null for number 0 and for any number past the last field, which is what ends the walk in
    // `enterable_from`.
    Field* find(ItemRef field) {
        const auto found = std::ranges::find_if(fields_, [field](const Field& candidate) {
            return field.is_number() ? candidate.number == field.number() : candidate.def.code == field.code();
        });
        return found == fields_.end() ? nullptr : &*found;
    }

    ItemSize measure() override {
        // Starts one gap below zero because each visible field adds a gap before its height. With
        // a gap of 4, two fields 20 high give -4 + 24 + 24 = 44, with one gap between them.
        ItemSize size{.natural = {0, -item_row_gap}};
        for (const Field& field : fields_) {
            if (field.def.hidden)
                continue;
            const Size own = natural_size(field.def);
            size.natural = {std::max(size.natural.width, own.width), size.natural.height + item_row_gap + own.height};
            size.label_width = std::max(size.label_width, item_label_width(field.def.label));
        }
        // With no visible field the height is still the negative gap, which must not reach the
        // layout.
        size.natural.height = std::max(size.natural.height, 0);
        return size;
    }

    ItemResult operate(const Operation& operation) override {
        // Covers the whole switch, since `set_text` and `set_lock` draw without asking whether the
        // item is showing.
        const dialogs::DrawOnlyIf drawing(is_showing());
        switch (operation.code) {
            case WCreate: create(); break;
            case WClose: close(); break;
            case WResize: place_fields(); break;
            case WUpdate:
            case WRedraw: draw(); break;
            case WClick: return click(operation.b.get<const ShellEvent>());
            case WKey:
            case WAutoKey: return type(operation.b.integer());
            case WEditKey: return edit_key(operation.b.integer());
            case WCut:
            case WCopy:
            case WPaste:
            // The cast relies on EditCommand having the same values as these four operations.
            case WClear: return clipboard(static_cast<EditCommand>(operation.code));
            case WSelect:
            case WAccept:
            case WSelectedit: return enter(field_to_enter(operation));
            case WEndaccept: return leave();
            case WActivate:
                // `current_` is left alone, so the same field still holds the caret when the
                // window becomes active again.
                if (current_)
                    EFFocus(current_->edit, static_cast<bool>(operation.b));
                break;
            case WHide: return give_up_caret();
            // Only disabling takes the caret away; enabling does not bring it back.
            case WEnable: return operation.b ? ItemResult{} : give_up_caret();
            default: return run_request(operation);
        }
        return {};
    }

    // Handles only the loss of the focus. Gaining it goes through `enter`, which knows the field.
    void focus_changed() override {
        const dialogs::DrawOnlyIf drawing(is_showing());
        if (!is_current())
            deactivate();
    }

    ItemReading read() const override {
        // The value is the number of the field with the caret, or 0 when none has it.
        ItemReading reading{.value = current_ ? current_->number : 0, .maximum = std::ssize(fields_)};
        for (const Field& field : fields_)
            reading.parts.push_back({field.number, std::string(field.def.label), EFGetText(field.edit), field.rect,
                                     field.can_be_entered()});
        if (!reading.parts.empty())
            reading.text = reading.parts.front().text;
        return reading;
    }

private:
    // The fields and their texts.

    void create() {
        // The order matters: every field is initialised, then placed, then opened, and the texts
        // come last because showing a text draws the field.
        current_ = nullptr;
        for (Field& field : fields_) {
            EFInit(field.edit, {}, {}, field.def.max_length, attributes_of(field.def));
            EFSetOwner(field.edit, dialog_.window);
            if (field.def.digits_only)
                field.edit.accepts = [](char character) { return character >= '0' && character <= '9'; };
        }
        place_fields();
        for (Field& field : fields_) {
            EFOpen(field.edit,
                   EditOpenFlags::Inactive | (field.def.hidden ? EditOpenFlags::Hidden : EditOpenFlags::Active));
            EFSetReadOnly(field.edit, field.lock != FieldLock::None);
        }
        load_texts();
    }

    void close() {
        // Must come before EFClose, as storing reads the text from the edit field.
        store_texts();
        current_ = nullptr;
        for (Field& field : fields_)
            EFClose(field.edit);
    }

    /// Spare width goes to the widest fields, spare height to the last one if it has several lines.
    void place_fields() {
        const Rect body = item_.body();
        // Fields as wide as the widest stretch to the right edge, and those that would stick out
        // are cut there. In a body 150 wide, fields of 100 and 60 become 150 and 60; in one 50
        // wide, both become 50.
        const int widest = measure().natural.width;
        int top = body.top;
        for (Field& field : fields_) {
            if (field.def.hidden)
                continue;
            const Size size = natural_size(field.def);
            field.rect = Rect::at({body.left, top}, size);
            if (size.width == widest || field.rect.right > body.right)
                field.rect.right = body.right;
            if (field.def.lines > 1 && &field == &fields_.back())
                field.rect.bottom = body.bottom;
            // The inset leaves the frame outside the edit field's own rectangle.
            EFRects(field.edit, field.rect.inset(1, 1));
            top = field.rect.bottom + item_row_gap;
        }
    }

    void draw() {
        for (Field& field : fields_) {
            if (field.def.hidden)
                continue;
            draw_field(field);
            const Rect labels = item_.label_rect();
            if (!field.def.label.empty())
                draw_item_label(field.def.label, {labels.left, field.rect.top, labels.right, field.rect.bottom},
                                field.def.dimmed || item_.is_disabled());
        }
    }

    static void draw_field(Field& field) {
        if (field.lock == FieldLock::Hatched)
            EFDrawStatic(field.edit.field_rect,
                         field.edit.attributes | EditAttributes::Protected | EditAttributes::Hatched, field.edit.text);
        else
            EFRedraw(field.edit);
        // Dims what has just been drawn, so it has to come last.
        if (field.def.dimmed)
            GXDimRect(field.rect);
    }

    static void set_text(Field& field, std::string_view text, SetTextFlags flags) {
        // Cuts the text to the field's limit. KeepModified stops a text set by the program from
        // altering the flag that `leave` reports and clears.
        EFSetText(field.edit, text.substr(0, field.def.max_length), flags | SetTextFlags::KeepModified);
        draw_field(field);
    }

    void load_texts() {
        for (Field& field : fields_) {
            // A field without room in the record keeps the text it shows.
            if (field.def.data.size == 0)
                continue;
            field.loaded_text = load_text(field.def.storage, data_bytes(field.def.data));
            set_text(field, field.loaded_text, SetTextFlags::SelectAll);
        }
    }

    /// Of a number that has grown too large, the first digits must not stay in the record.
    void store(const Field& field) {
        const ByteSpan room = data_bytes(field.def.data);
        // `loaded_text` changes only in `load_texts`, so a refused text brings back what was last
        // loaded, not what was last typed with success. If 12 was loaded, 123 was stored and 1234
        // is refused, the record holds 12 again.
        if (!store_text(field.def.storage, room, EFGetText(field.edit)))
            store_text(field.def.storage, room, field.loaded_text);
    }

    void store_texts() {
        for (const Field& field : fields_)
            store(field);
    }

    // What the program asks.

    ItemResult run_request(const Operation& operation) {
        switch (operation.code) {
            case WSet: set(operation); break;
            case WGet: store_texts(); break;
            case ExtraSet:
                // Empties the record alone; the fields show that only after a WSet without text.
                for (const Field& field : fields_)
                    store_text(field.def.storage, data_bytes(field.def.data), {});
                break;
            case WTextGetSelLen:
                // -1 tells the caller that no field has the caret, as 0 is a possible length.
                operation.a.put(current_ ? EFLength(current_->edit) : -1);
                operation.b.put(text_scrap);
                break;
            case WEditGetLength:
                if (const Field* field = find(operation.a.integer()))
                    operation.b.put(EFLength(field->edit));
                break;
            case WEditTypeText:
                if (Field* field = find(operation.a.integer()))
                    type_text(*field, operation.b.text());
                break;
            case WEditSetReadOnly:
                if (Field* field = find(operation.a.integer()))
                    return set_lock(*field, operation.b.as<FieldLock>());
                break;
            default: break;
        }
        return {};
    }

    void set(const Operation& operation) {
        if (!operation.b.is_text() || fields_.empty())
            return load_texts();
        // The first argument limits the length: 3 with "Hello" shows "Hel". Without it only the
        // field's own limit applies.
        const std::size_t length = operation.a ? operation.a.integer() : std::string_view::npos;
        set_text(fields_.front(), operation.b.text().substr(0, length), SetTextFlags::CaretAtEnd);
        store(fields_.front());
    }

    // Stops at the first character that is not handled; those before it stay and are stored.
    // Unlike `edit`, it neither marks the dialog as modified nor sends notices.
    void type_text(Field& field, std::string_view text) {
        for (const char character : text)
            if (EFTypeChar(field.edit, character) != KeyResult::Handled)
                break;
        store(field);
    }

    ItemResult set_lock(Field& field, FieldLock lock) {
        // The caret has to go before the lock is set, or `current_` would name a field that can't
        // be entered. The result then asks for the focus to move on.
        const ItemResult result = lock != FieldLock::None && &field == current_ ? give_up_caret() : ItemResult{};
        field.lock = lock;
        EFSetReadOnly(field.edit, lock != FieldLock::None);
        draw_field(field);
        return result;
    }

    // The caret.

    /// The next field that can be entered, `step` by `step` from that number on.
    Field* enterable_from(int number, int step) {
        // With fields 1 to 3 and 2 locked, starting at 2 gives 3 with step 1 and 1 with step -1.
        // Starting at 4 gives null. A step of 0 would never end on a locked field.
        Field* field = find(number);
        while (field && !field->can_be_entered())
            field = find(field->number + step);
        return field;
    }

    Field* field_to_enter(const Operation& operation) {
        if (operation.is_focus_query()) {
            // Shift means the user tabbed backward into the item, so the search starts at the last
            // field.
            const bool came_backward = has(current_event().modifiers, Modifiers::Shift);
            return came_backward ? enterable_from(static_cast<int>(fields_.size()), -1) : enterable_from(1, 1);
        }
        if (!operation.a)
            return current_ ? current_ : enterable_from(1, 1);
        // May name a locked field or none at all; `enter` turns both away.
        return find(operation.a.integer());
    }

    void deactivate() {
        // Clearing `current_` in the same step makes a second call harmless, so callers need not
        // check first.
        if (Field* field = std::exchange(current_, nullptr))
            EFSetInactive(field->edit, true);
    }

    // Does not check that the field can be entered; callers do so first.
    void activate(Field& field) {
        deactivate();
        current_ = &field;
        EFSetInactive(field.edit, false);
    }

    ItemResult enter(Field* field) {
        if (!field || !field->can_be_entered() || item_.is_hidden())
            return {};
        activate(*field);
        EFSelect(field->edit, 0, -1);
        WMRevealItemRect(dialog_, item_.number, field->rect);
        notify(*field, entry_notices, {});
        // The dialog procedure may have sent the caret elsewhere.
        return {.handled = true, .takes_focus = current_ != nullptr};
    }

    ItemResult leave() {
        Field* const field = current_;
        if (!field)
            return {};
        // The field was copied to a local because this clears `current_`. The notice that follows
        // counts fields from 0, so field 3 is reported as 2, while the row notices count from 1.
        deactivate();
        (void)tell(WTextChanged, field->number - 1, EFModified(field->edit, ModifiedChange::Clear));
        return {.handled = true};
    }

    /// For an item or a field that can no longer be typed in.
    ItemResult give_up_caret() {
        // Asks to move on only if the caret was here; otherwise hiding an idle item would disturb
        // the focus elsewhere.
        const bool had_caret = current_ != nullptr;
        deactivate();
        return {.move_on = had_caret};
    }

    void notify(const Field& field, EditNotices notices, const std::optional<EditSelection>& before) {
        FMNotifyRowChanges(dialog_, item_, notices, field.number, before, EFGetSelection(field.edit));
    }

    // What the user does.

    ItemResult click(const ShellEvent& event) {
        const auto hit =
            std::ranges::find_if(fields_, [&](const Field& field) { return field.rect.contains(event.where); });
        if (hit == fields_.end() || !hit->can_be_entered())
            return {};

        Field& field = *hit;
        // Noted before the focus changes, since Shift may extend a selection only in a field that
        // already had the caret.
        const bool was_in_field = current_ == &field;
        EditNotices notices = EditNotices::Selection;
        if (!is_current()) {
            (void)WMSetFocusItem(dialog_, item_.number, field.number);
        } else if (!was_in_field) {
            activate(field);
            notices = entry_notices;
        }
        // The focus may have been refused, or a notice may have sent the caret elsewhere. If the
        // field did get it through the focus change, `enter` has already sent the entry notices,
        // so `notices` asks only for the selection.
        if (current_ != &field)
            return {.handled = true};

        // Read after the field was entered, so that only the effect of the click itself is
        // compared.
        const EditSelection before = EFGetSelection(field.edit);
        const bool extends = was_in_field && has(event.modifiers, Modifiers::Shift);
        // Taking the focus may have scrolled the item.
        dialogs::at_item(dialog_, item_, [&] { EFClick(field.edit, event.where, extends); });
        notify(field, notices, before);
        return {.handled = true};
    }

    ItemResult type(std::int32_t key) {
        const char character = key_character(key);
        const bool shift = has(key_modifiers(key), Modifiers::Shift);
        // Keys with a modifier other than Shift are left unhandled, for shortcuts.
        if (!current_ || (key_modifiers(key) & ~Modifiers::Shift) != Modifiers::None)
            return {};
        // Only Shift+Tab goes backward; Shift+Return in a field with return_is_tab still goes
        // forward.
        if (character == key_tab || (character == key_return && current_->def.return_is_tab))
            return shift && character == key_tab ? tab_backward() : tab_forward();
        // These two are for the buttons.
        if (character == key_return || character == key_escape)
            return {};
        return edit([&](EditField& field) { EFTypeChar(field, character, shift); });
    }

    ItemResult tab_forward() {
        if (Field* next = enterable_from(current_->number + 1, 1))
            return enter(next);
        // Tells the procedure, which may move the focus or the caret. The dialog is therefore
        // asked to move on only if this item is still current and no field has the caret.
        leave();
        return {.handled = true, .move_on = is_current() && !current_};
    }

    /// From the first field, the dialog takes the focus back to the item before.
    ItemResult tab_backward() { return enter(enterable_from(current_->number - 1, -1)); }

    ItemResult edit_key(std::int32_t key) {
        const EditKey which = key_edit_key(key);
        // Left unhandled, so that something else can page.
        if (which == EditKey::PageUp || which == EditKey::PageDown)
            return {};
        return edit([&](EditField& field) { EFTypeKey(field, which, has(key_modifiers(key), Modifiers::Shift)); });
    }

    ItemResult clipboard(EditCommand command) {
        return edit([command](EditField& field) { EFClipboard(field, command); });
    }

    /// Has `work` done on the field with the caret, and makes known what it has changed.
    ItemResult edit(const std::function<void(EditField&)>& work) {
        if (!current_)
            return {};
        Field& field = *current_;
        // Selection and text are both copied before the work, which changes the field in place.
        const EditSelection before = EFGetSelection(field.edit);
        const std::string old_text = field.edit.text;
        work(field.edit);

        EditNotices notices = typing_notices;
        // Compares the texts themselves, so a copy or a caret key stores nothing. Typing 7 into an
        // empty field stores "7" first, then sends WFieldFilled and WFieldEdited, so the procedure
        // already finds the new value in the record.
        if (field.edit.text != old_text) {
            store(field);
            mark_modified(Modified::Text);
            notices |= EditNotices::WasEdited;
        }
        notify(field, notices, before);
        return {.handled = true};
    }

    // `current_` and the results of WMGetEditField point into this vector, so nothing may be added
    // or removed after the constructor.
    std::vector<Field> fields_;
    /// The field with the caret.
    Field* current_ = nullptr;
};

} // namespace

std::unique_ptr<ItemKind> dialogs::make_edit_text_item(DialogObject& dialog, DialogItem& item) {
    return std::make_unique<EditTextItem>(dialog, item);
}

// The pointer is valid only as long as the item. A text changed through it reaches the record when
// the field is next stored, for instance by WGet or on closing.
EditField* WMGetEditField(DialogObject& dialog, ItemRef item, ItemRef field) {
    EditTextItem* const edit_item = dialog.find_kind<EditTextItem>(item);
    Field* const found = edit_item ? edit_item->find(field) : nullptr;
    return found ? &found->edit : nullptr;
}
