// The dialog item that holds a field form: it makes the form's view and turns item operations into the view's.
#include "framework/ui/dialogs/edit_notices.h"
#include "framework/ui/dialogs/form_item_kind.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/shell/event_loop.h"

#include <utility>

namespace {

/// WAccept counts fields from 1, or names one by its code from here on, which keeps bits 26 and 27 free.
constexpr std::uint32_t lowest_field_code = 0x20000000;
/// A field's number from 1 is counted from the first field in view unless bit 26 says from the first of all; bit 27
/// keeps the modified mark.
constexpr std::uint32_t accept_number_bits = 0x3FF'FFFF;
constexpr std::uint32_t accept_from_first = 0x400'0000;
constexpr std::uint32_t accept_keeps_modified = 0x800'0000;

/// What WSet does with its second argument, in the order it does it.
enum class FormSet : std::uint32_t {
    CopyMatchingFields = 0x01, ///< from a record descriptor, field by field of the same code
    CopyBytes = 0x02,          ///< over the start of the record
    RunProcedure = 0x04,       ///< a record procedure, which hears the flags
    EnterFirstField = 0x08,
    UpdateAll = 0x10,
    SetTexts = 0x20, ///< the texts of the fields; the form is not redrawn
};
FLAG_ENUM(FormSet);

} // namespace

void FormItem::set_field_proc(FieldProc procedure) {
    procedure_ = std::move(procedure);
    if (view_)
        view_->set_field_proc(procedure_);
}

void FormItem::set_form(int number) {
    if (number == number_)
        return;
    number_ = number;
    if (view_) {
        dispose();
        make_view();
        // Another form needs a scroll bar of its own, from its top, or none.
        bar_.reset();
        if (item_.is_created()) {
            // Laid out first, so that its height is known.
            place_form();
            if (properties<FormItemDef>().scrolls)
                open_scroll_area(item_.body());
            place_form();
            dialogs::invalidate(item_.rect);
        }
    }
}

ItemResult FormItem::operate(const Operation& operation) {
    if (operation.code != WCreate && !view_) {
        if (operation.code == WLayout || operation.code == WResize || operation.code == WClose ||
            operation.code == WDispose)
            return {};
        report_fatal("Reality Check: Forms " + operation_name(operation.code));
    }
    const dialogs::DrawOnlyIf drawing(is_showing());
    const std::shared_ptr<FormView> alive = view_;
    const ItemResult result = run(operation);
    if (view_ && view_->is_modified())
        mark_modified(Modified::Form);
    return result;
}

void FormItem::focus_changed() {
    if (!is_current() && view_ && view_->current_field() != 0) {
        const dialogs::DrawOnlyIf drawing(is_showing());
        (void)view_->leave(-1);
    }
}

Rect FormItem::focus_rect() const {
    if (view_ && view_->current_field() != 0)
        for (const SlotReading& slot : view_->read())
            if (slot.field == view_->current_field())
                return slot.rect;
    return item_.rect;
}

ItemReading FormItem::read() const {
    ItemReading reading;
    if (!view_)
        return reading;
    reading.value = view_->current_field();
    reading.maximum = view_->total_fields();
    for (const SlotReading& slot : view_->read()) {
        reading.parts.push_back({slot.field, slot.label, slot.text, slot.rect, !slot.is_protected});
        if (slot.field == view_->current_field())
            reading.text = slot.text;
    }
    return reading;
}

std::vector<std::string> FormItem::layout_faults() const {
    if (!view_)
        return {};
    std::vector<std::string> faults = view_->layout_faults();
    const Size needed = view_->size();
    const Size room = item_.body().size();
    const bool scrolls = bar_ != nullptr || properties<FormItemDef>().scrolls;
    if (needed.width > room.width || (needed.height > room.height && !scrolls))
        faults.push_back("the form needs " + std::to_string(needed.width) + " x " + std::to_string(needed.height) +
                         ", and has " + std::to_string(room.width) + " x " + std::to_string(room.height));
    return faults;
}

std::string FormItem::operation_name(ItemOp code) {
    static constexpr std::pair<ItemOp, const char*> names[] = {
        {WUpdate, "WUpdate/WRedraw"},
        {WRedraw, "WUpdate/WRedraw"},
        {WClick, "WClick"},
        {WKey, "WKey"},
        {WAutoKey, "WAutoKey"},
        {WActivate, "WActivate"},
        {WIdle, "WIdle"},
        {WMoved, "WMoved"},
        {WWheel, "WWheel"},
        {WSelect, "WSelect"},
        {WSet, "WSet"},
        {WGet, "WGet"},
        {WHide, "WHide"},
        {WShow, "WShow"},
        {WPreset, "WPreset"},
        {WAccept, "WAccept"},
        {WEndaccept, "WEndaccept"},
        {WSelectedit, "WSelectedit"},
        {WEnable, "WEnable"},
        {ExtraSet, "ExtraSet"},
        {WWinCommand, "WWinCommand"},
        {WClearModified, "WClearModified"},
        {WTextGetSelLen, "WTextGetSelLen"},
        {WCut, "WCut"},
        {WCopy, "WCopy"},
        {WPaste, "WPaste"},
        {WClear, "WClear"},
        {WEditKey, "WEditKey"},
        {WMFORM_MSG_GET_FMDESC, "WMFORM_MSG_GET_FMDESC"},
        {WMFORM_MSG_GET_DATAIMAGE, "WMFORM_MSG_GET_DATAIMAGE"},
        {WMFORM_MSG_VMOVE, "WMFORM_MSG_VMOVE"},
        {WMFORM_MSG_SCROLL_OPEN, "WMFORM_MSG_SCROLL_OPEN"},
        {WMFORM_MSG_SCROLL_CLOSE, "WMFORM_MSG_SCROLL_CLOSE"},
        {WMFORM_MSG_SET_FIELD, "WMFORM_MSG_SET_FIELD"},
        {WMFORM_MSG_UPDATE_FIELD, "WMFORM_MSG_UPDATE_FIELD"},
        {WMFORM_MSG_FIELD_OPT, "WMFORM_MSG_FIELD_OPT"},
        {WMFORM_MSG_GET_FIELD, "WMFORM_MSG_GET_FIELD"},
        {WMFORM_MSG_GOTO_FIELD, "WMFORM_MSG_GOTO_FIELD"},
        {WMFORM_MSG_LOCK, "WMFORM_MSG_LOCK"},
        {WMFORM_MSG_STRINGTOFIELD, "WMFORM_MSG_STRINGTOFIELD"},
        {WMFORM_MSG_AUTO_B2V, "WMFORM_MSG_AUTO_B2V"},
        {WMFORM_MSG_GOTO_FIELD_NOFORCE, "WMFORM_MSG_GOTO_FIELD_NOFORCE"},
    };
    for (const auto& [operation, name] : names)
        if (operation == code)
            return name;
    return std::to_string(to_underlying(code));
}

void FormItem::make_view() {
    const FormDef* def = FMGetFormDef(number_);
    if (!def)
        report_fatal("Reality Check: Forms: there is no form " + std::to_string(number_));
    view_ = std::make_shared<FormView>(*def, &dialog_, dialog_.window, item_.code, procedure_);
    view_->set_reveal([this](const Rect& rect) { reveal(rect); });
    view_->set_invalidate([this](const Rect& rect) {
        const PortScope port(dialog_.window);
        dialogs::invalidate(rect);
    });
    view_->set_shown([this] { return dialogs::is_visible(dialog_, item_); });
    if (properties<FormItemDef>().preset)
        view_->preset();
}

void FormItem::dispose() {
    if (const std::shared_ptr<FormView> view = std::exchange(view_, nullptr))
        view->dispose();
}

ItemResult FormItem::run(const Operation& operation) {
    FormView& view = *view_;
    switch (operation.code) {
        case WCreate:
            if (!view_)
                make_view();
            if (properties<FormItemDef>().scrolls)
                open_scroll_area(item_.body());
            place_form();
            return {};
        case WResize:
            if (bar_)
                open_scroll_area(item_.body());
            place_form();
            return {};
        case WClose:
            if (operation.a)
                dialogs::invalidate(item_.rect);
            bar_.reset();
            dispose();
            return {};
        case WUpdate:
        case WRedraw: draw(); return {};
        case WWinCommand: scroll(operation.b.get<ControlEvent>()); return {};
        case WClick: return click(operation.b.get<const ShellEvent>());
        case WKey:
        case WAutoKey: return key(operation.b.integer());
        case WEditKey: return {.handled = view.type_edit_key(operation.b.integer()).succeeded() && view.is_open()};
        case WActivate: view.activate(static_cast<bool>(operation.b)); return {};
        case WWheel: return wheel(operation.b.integer());
        case WMoved: view.notify(FormNotice::Moved, operation.b.integer()); return {};
        case WSelect:
        case WSelectedit:
        case WAccept:
            if (operation.b.is_null())
                return leave(0);
            return enter(operation);
        case WEndaccept: return leave(operation.a.integer());
        case WSet: return set(operation);
        case WGet: return get(operation);
        case WHide: return hide();
        case WPreset: view.preset(); return {};
        case ExtraSet: return extra_set(operation);
        case WClearModified: view.clear_modified(); return {};
        case WTextGetSelLen: return selection_length(operation);
        case WCut:
        case WCopy:
        case WPaste:
        case WClear: return edit([&] { return view.clipboard(static_cast<EditCommand>(operation.code)); });
        default: return form_message(operation);
    }
}

ItemResult FormItem::hide() {
    const bool had_field = view_->current_field() != 0;
    if (had_field)
        (void)view_->leave(-1);
    return {.move_on = had_field};
}

ItemResult FormItem::extra_set(const Operation& operation) {
    const RecordProcedure* procedure = operation.b.get_if<const RecordProcedure>();
    if (procedure && *procedure)
        (*procedure)(view_->descriptor(), operation.a.mask());
    view_->redraw_all();
    return procedure ? enter({WAccept, 0, 1}) : ItemResult{};
}

ItemResult FormItem::selection_length(const Operation& operation) {
    const EditSelection selection = EFGetSelection(view_->edit());
    operation.a.put(view_->is_open() ? std::int32_t{selection.length} : std::int32_t{-1});
    operation.b.put("TEXT"_cc);
    return {};
}

ItemResult FormItem::form_message(const Operation& operation) {
    FormView& view = *view_;
    const auto answered = [](ErrorCode code) { return ItemResult{.answer = code.value(), .handled = true}; };
    switch (operation.code) {
        case WMFORM_MSG_GET_FMDESC: operation.b.put(&view); return {.handled = true};
        case WMFORM_MSG_GET_DATAIMAGE: operation.b.put(view.descriptor()); return {.handled = true};
        case WMFORM_MSG_VMOVE:
            // With no field open, a list form scrolls.
            return {.answer = view.step_rows(operation.a.integer(), true), .handled = true};
        case WMFORM_MSG_SET_FIELD: {
            if (operation.a == 0 && operation.sync) {
                (void)view.update_field(0);
                return {.handled = true};
            }
            const ErrorCode result = view.set_field(operation.a, operation.b);
            if (result.succeeded() && operation.sync)
                (void)view.update_field(operation.a);
            return answered(result);
        }
        case WMFORM_MSG_UPDATE_FIELD: return answered(view.update_field(operation.a));
        case WMFORM_MSG_FIELD_OPT: {
            const std::uint32_t bits = operation.b.mask();
            const ErrorCode old = view.set_field_options(operation.a, SlotFlags(bits & field_options_flags),
                                                         (bits & field_options_set) != 0);
            if (old.succeeded() && operation.sync)
                (void)view.update_field(operation.a);
            return answered(old);
        }
        case WMFORM_MSG_GET_FIELD: return answered(view.get_field(operation.a, operation.b.writable_bytes()));
        case WMFORM_MSG_GOTO_FIELD:
        case WMFORM_MSG_GOTO_FIELD_NOFORCE:
            return answered(
                view.goto_field(operation.a.integer() != 0, operation.b, operation.code == WMFORM_MSG_GOTO_FIELD));
        case WMFORM_MSG_LOCK: view.lock(operation.a.as<std::int16_t>()); return {.handled = true};
        case WMFORM_MSG_STRINGTOFIELD: {
            std::string_view text = operation.b.text();
            if (operation.a.integer() > 0)
                text = text.substr(0, operation.a.integer());
            return answered(view.type_text(text));
        }
        case WMFORM_MSG_SCROLL_OPEN: {
            const Rect* area = operation.b.get_if<const Rect>();
            open_scroll_area(area ? *area : item_.body());
            place_form();
            dialogs::invalidate(item_.rect);
            return {.handled = true};
        }
        case WMFORM_MSG_SCROLL_CLOSE:
            bar_.reset();
            scroll_area_ = {};
            place_form();
            dialogs::invalidate(item_.rect);
            return {.handled = true};
        case WMFORM_MSG_AUTO_B2V:
            view.set_auto_reveal(static_cast<bool>(operation.a));
            if (operation.a && operation.b)
                view.reveal_current();
            return {.handled = true};
        default: return {};
    }
}

ItemResult FormItem::enter(const Operation& operation) {
    FormView& view = *view_;
    if (view.current_field() != 0)
        return {.handled = true, .takes_focus = true};
    int start = view.first_visible_row() * view.fields_per_row();
    bool keep_modified = false;
    const bool backward = operation.is_focus_query() && has(current_event().modifiers, Modifiers::Shift);
    if (!operation.is_focus_query() && operation.a.is_integer()) {
        const auto first = static_cast<std::uint32_t>(operation.a.integer());
        if (first >= lowest_field_code) {
            start = view.field_index(FourCharCode{first});
            if (start < 0)
                return {};
        } else {
            const int number = std::max(static_cast<int>(first & accept_number_bits), 1) - 1;
            start = (first & accept_from_first) != 0 ? number : start + number;
            keep_modified = (first & accept_keeps_modified) != 0;
        }
    }
    const int entered = view.enter(start, backward, keep_modified);
    if (entered < 0)
        return {};
    dialog_.focus_status = ErrorCode(entered);
    return {.handled = true, .takes_focus = true};
}

ItemResult FormItem::leave(int mode) {
    FormView& view = *view_;
    if (view.current_field() == 0)
        return {};
    const ErrorCode answer = view.leave(mode);
    // The dialog keeps the focus in a form that refuses its input.
    if (answer.value() > 0)
        dialog_.focus_status = ErrorCode(-answer.value());
    return {.answer = answer.value(), .handled = true};
}

ItemResult FormItem::set(const Operation& operation) {
    FormView& view = *view_;
    const std::uint32_t mask = operation.a.is_integer() ? operation.a.mask() : 0;
    const FormSet flags{mask};
    if (has(flags, FormSet::CopyMatchingFields))
        FVCopyMatchingFields(operation.b.get<const ConstRecordDescriptor>(), view.descriptor());
    if (has(flags, FormSet::CopyBytes)) {
        const ByteView source = operation.b.bytes();
        std::ranges::copy(source.first(std::min(source.size(), view.record().size())), view.record().begin());
    }
    if (has(flags, FormSet::RunProcedure))
        if (const RecordProcedure* procedure = operation.b.get_if<const RecordProcedure>(); procedure && *procedure)
            (*procedure)(view.descriptor(), mask);
    if (has(flags, FormSet::SetTexts))
        view.set_texts(operation.b.bytes());
    else
        view.redraw_all();
    if (has(flags, FormSet::UpdateAll))
        (void)view.update_field(0);
    if (has(flags, FormSet::EnterFirstField))
        return enter({WAccept, 1, 1});
    return {};
}

ItemResult FormItem::get(const Operation& operation) {
    FormView& view = *view_;
    std::int32_t row = 0;
    int field = -1;
    ErrorCode answer = ok;
    if (view.current_field() == 0) {
        answer = ErrorCode(view.ask_selection(row, field));
    } else {
        row = view.current_row() + 1;
        answer = view.leave(0);
    }
    if (answer.value() == 0)
        return {};
    operation.a.put(std::int32_t{answer.value()});
    // WAccept counts from the first row shown.
    const int shown = field - view.first_visible_row() * view.fields_per_row();
    operation.b.put(ItemSelection{answer.value(), item_.code, row, field >= 0 && shown >= 0 ? shown + 1 : 0});
    return {.answer = answer.value(), .handled = true};
}

ItemResult FormItem::click(const ShellEvent& event) {
    FormView& view = *view_;
    // The slots scrolled out of the area lie under the items beside it, which the click is for.
    if (bar_ && !scroll_area_.contains(event.where))
        return {};
    const int slot = view.hit_slot(event.where);
    if (slot == 0)
        return {};
    if (slot < 0) {
        SHBeep();
        return {.handled = true};
    }
    if (!is_current()) {
        (void)WMSetFocusItem(dialog_, item_.number, slot);
        if (!is_current())
            return {.handled = true};
    }
    const EditSelection before = EFGetSelection(view.edit());
    dialogs::at_item(dialog_, item_, [&] { view.click(event.where, event.modifiers, event.double_click); });
    after_change(before);
    return {.handled = true};
}

ItemResult FormItem::shortcut_key(const Operation& operation) {
    const ItemResult result = key(operation.b.integer());
    return result.handled && !result.move_on ? result : ItemResult{};
}

ItemResult FormItem::key(std::int32_t value) {
    FormView& view = *view_;
    const EditSelection before = EFGetSelection(view.edit());
    const std::int32_t answer = view.handle_key(value);
    if (answer == form_key::escape || view_ == nullptr)
        return {};
    if ((answer & form_key::leave_backward) != 0) {
        dialogs::move_focus(dialog_, item_, dialogs::Direction::Backward, dialogs::TabStops::All,
                            key_character(value) == key_tab);
        return {.handled = true};
    }
    if ((answer & form_key::leave_forward) != 0) {
        // Ctrl+Return goes to the buttons, past any other form of the window: one Return more stores.
        const char left_by = key_character(value);
        if (has(key_modifiers(value), Modifiers::Command) && (left_by == key_return || left_by == key_enter) &&
            dialogs::focus_default_buttons(dialog_))
            return {.handled = true};
        return {.handled = true, .move_on = true};
    }
    if ((answer & form_key::consumed) != 0) {
        after_change(before);
        return {.handled = true};
    }
    // What a form refuses goes to no button either.
    const char character = key_character(value);
    const bool printable = static_cast<unsigned char>(character) >= ' ' && key_modifiers(value) == Modifiers::None;
    return {.handled = printable && view.current_field() != 0};
}

ItemResult FormItem::edit(const std::function<std::int32_t()>& work) {
    const EditSelection before = EFGetSelection(view_->edit());
    if (work() == 0)
        return {};
    after_change(before);
    return {.handled = true};
}

void FormItem::after_change(const EditSelection& before) {
    if (!view_ || !view_->is_open())
        return;
    (void)tell(WRowHit, view_->current_row() + 1, 0);
    if (view_)
        FMNotifyRowChanges(dialog_, item_, EditNotices::Selection, view_->current_row() + 1, before,
                           EFGetSelection(view_->edit()));
}

std::unique_ptr<ItemKind> dialogs::make_form_item(DialogObject& dialog, DialogItem& item) {
    return std::make_unique<FormItem>(dialog, item);
}

FormView* WMGetFormView(DialogObject& dialog, ItemRef item) {
    FormItem* const form = dialog.find_kind<FormItem>(item);
    return form ? form->view() : nullptr;
}

void WMSetFormFieldProc(DialogObject& dialog, ItemRef item, FieldProc procedure) {
    if (FormItem* const form = dialog.find_kind<FormItem>(item))
        form->set_field_proc(std::move(procedure));
}

void WMSetFormNumber(DialogObject& dialog, ItemRef item, int number) {
    if (FormItem* const form = dialog.find_kind<FormItem>(item)) {
        form->set_form(number);
        // At WLayout the window is yet to be fitted.
        if (dialog.is_created())
            WMRefitDialog(dialog);
    }
}

void follow_row_scroll_bar(const DialogEvent& event, FourCharCode form, FourCharCode bar) {
    if (event.operation != WRowHit)
        return;
    if (event.code == form)
        WMItemOp(event.dialog, bar, WSelect, 0, event.a.integer());
    else if (event.code == bar)
        WMItemOp(event.dialog, form, WMFORM_MSG_VMOVE, event.a.integer() - event.b.integer(), 1);
}
