// The form item's kind, which its two sources share: the operations in form_item.cpp, and the form's own scroll area
// in form_item_scrolling.cpp.
#pragma once

#include "framework/ui/dialogs/engine.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/windows/simple_controls.h"

class FormItem : public ItemKind {
public:
    FormItem(DialogObject& dialog, DialogItem& item)
        : ItemKind(dialog, item), number_(properties<FormItemDef>().form) {}

    ~FormItem() override { dispose(); }

    FormView* view() { return view_.get(); }

    void set_field_proc(FieldProc procedure);

    /// Takes effect at the next WCreate, or at once when the window is laid out again.
    void set_form(int number);

    ItemSize measure() override;
    void place_controls() override;
    ItemResult operate(const Operation& operation) override;
    void focus_changed() override;
    Rect focus_rect() const override;
    ItemReading read() const override;
    std::vector<std::string> layout_faults() const override;

private:
    static std::string operation_name(ItemOp code);

    void make_view();
    void dispose();
    ItemResult run(const Operation& operation);

    /// A list form scrolls its rows; another scrolls its area, when it has one.
    ItemResult wheel(int steps);

    /// A form that hides drops the input of its open field, and the focus moves on.
    ItemResult hide();

    /// A record procedure changes the form's record, which is shown anew and entered.
    ItemResult extra_set(const Operation& operation);

    /// The length of the open field's selection, -1 with no field open.
    ItemResult selection_length(const Operation& operation);

    // form_item_scrolling.cpp: the form's own scroll area, for a form taller than its item.

    /// The part of the item through which the form is seen.
    Rect seen_rect() const { return bar_ ? scroll_area_ : item_.body(); }
    Rect bar_rect() const;

    /// Gives it a bar beside `area` when the form is taller than that.
    void open_scroll_area(const Rect& area);
    void place_form();

    /// Scrolling moves the form without measuring it again.
    void move_form() { view_->move_to({scroll_area_.left, scroll_area_.top - bar_->position()}); }

    void draw();
    void scroll_to(std::int32_t position);
    void scroll(ControlEvent& event);

    /// Within its own scroll area first, then in whatever scrolls around the item.
    void reveal(const Rect& rect);
    ItemResult form_message(const Operation& operation);
    ItemResult enter(const Operation& operation);
    ItemResult leave(int mode);
    ItemResult set(const Operation& operation);
    ItemResult get(const Operation& operation);
    ItemResult click(const ShellEvent& event);

    // Only a key that the form or the application consumes: any other goes on to the menu.
    ItemResult shortcut_key(const Operation& operation) override;
    ItemResult key(std::int32_t value);
    ItemResult edit(const std::function<std::int32_t()>& work);
    void after_change(const EditSelection& before);

    int number_;
    FieldProc procedure_;
    std::shared_ptr<FormView> view_;
    std::unique_ptr<ScrollBar> bar_;
    Rect scroll_area_;
};
