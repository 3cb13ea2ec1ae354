#include "framework/ui/dialogs/list_item.h"

#include "framework/ui/dialogs/engine.h"
#include "framework/ui/shell/event_loop.h"

namespace {

constexpr int bar_thickness = control_metrics::scroll_bar_thickness;
constexpr int frame_lines = 2;
constexpr int row_padding = 4;
constexpr int header_padding = 3;
constexpr int fewest_rows = 3;
constexpr int fewest_columns = 20;

class ListItem : public ItemKind {
public:
    ListItem(DialogObject& dialog, DialogItem& item) : ItemKind(dialog, item), def_(properties<ListDef>()) {}

    ListControl* control() const { return list_.get(); }

    void set_row_procedure(ListRowProc procedure) {
        procedure_ = std::move(procedure);
        if (!list_)
            return;
        list_->procedure = procedure_;
        WMItemOp(dialog_, item_.number, WRedraw, 0);
    }

    ItemSize measure() override {
        const auto size = [this](int columns, int rows) {
            const int around =
                frame_lines + (def_.header ? header_height() : 0) + (def_.horizontal_bar ? bar_thickness : 0);
            return Size{columns_width(columns) + frame_lines + bar_thickness, rows * row_height() + around};
        };
        return {size(def_.columns, def_.rows), size(fewest_columns, fewest_rows)};
    }

    ItemResult operate(const Operation& operation) override {
        const dialogs::DrawOnlyIf drawing(is_showing());
        if (operation.code == WShow)
            WMItemInvalShow(item_);
        if (operation.code == WCreate || operation.code == WShow)
            create();
        if (!list_)
            return {};

        switch (operation.code) {
            case WClose: LSDispose(list_); break;
            case WForgetList: forgotten_.push_back(std::move(list_)); break;
            case WHide:
                WMItemInvalHide(item_);
                place_controls();
                break;
            case WResize:
                LSResize(*list_, item_.body());
                place_controls();
                break;
            case WUpdate:
            case WActivate: draw(); break;
            // A container asks all its items to draw with a 1.
            case WRedraw: operation.a == 1 ? draw() : LSRedrawRow(*list_, operation.a.integer()); break;
            case WClick: return click(operation.b.get<const ShellEvent>().where);
            case WKey:
            case WAutoKey:
            case WEditKey: return unfocused_key(operation);
            case WWheel: return wheel(operation.b.integer());
            case WWinCommand: LSScrollMessage(*list_, operation.b.get<ControlEvent>()); break;
            default: return run_request(operation);
        }
        return {};
    }

    void place_controls() override {
        if (list_)
            dialogs::at_item(dialog_, item_,
                             [this] { place_list_bars(*list_, dialogs::is_visible(dialog_, item_), view_clip()); });
    }

    bool is_simple_tab_stop() const override { return true; }

    ItemResult focused_key(const Operation& key) override {
        const dialogs::DrawOnlyIf drawing(is_showing());
        const std::int32_t value = key.b.integer();
        if (!list_)
            return {};
        if (key.code == WEditKey ? LSKey(*list_, key_edit_key(value)) : LSKey(*list_, value))
            return report(false);
        // At an end of this list, the key is not for the next one.
        return {.handled = is_current() &&
                           (key.code == WEditKey || value == key_value(key_up) || value == key_value(key_down))};
    }

    void focus_changed() override {
        const dialogs::DrawOnlyIf drawing(is_showing());
        if (list_)
            set_list_focus(*list_, is_current() && !dialog_.inactive);
    }

    ItemReading read() const override {
        if (!list_)
            return {};
        ItemReading reading{.value = list_->selected_row, .maximum = list_->row_count};
        const int rows_in_view = std::min(list_->visible_rows, list_->row_count - list_->first_row + 1);
        for (int line = 0; line < rows_in_view; ++line) {
            const int row = list_->first_row + line;
            reading.parts.push_back(
                {.number = row, .rect = list_row_rect(*list_, row), .checked = LSIsSelected(*list_, row)});
        }
        reading.text = LSGetRowText(*list_, list_->selected_row);
        return reading;
    }

private:
    int row_height() const { return def_.row_height != 0 ? def_.row_height : default_row_height() + row_padding; }
    int header_height() const { return std::max(row_height(), default_row_height() + row_padding) + header_padding; }

    /// A list that is shown again takes its rows from the data record, like a new one.
    void create() {
        if (!list_) {
            ListFlags flags = ListFlags::VerticalBar | ListFlags{def_.list_flags};
            flags |= def_.header ? ListFlags::Header : ListFlags::None;
            flags |= def_.horizontal_bar ? ListFlags::HorizontalBar : ListFlags::None;
            list_ = LSNew(dialog_.window, item_.body(), row_height(), header_height(), 0, 0, def_.content_width, flags,
                          procedure_, {}, control_numbers(1));
        }
        if (const ListData* stored = data_as<ListData>()) {
            LSSetRowCount(*list_, stored->row_count);
            LSSelectRow(*list_, stored->selected_row);
        }
        item_.flags |= ItemFlags::Created;
        place_controls();
    }

    ItemResult run_request(const Operation& operation) {
        const ListData* const stored = operation.sync ? data_as<ListData>() : nullptr;
        switch (operation.code) {
            case WSelect:
                LSSelectRow(*list_, stored ? stored->selected_row.get() : operation.b.integer());
                store_selection();
                break;
            case WSet:
                LSSetRowCount(*list_, stored ? stored->row_count.get() : operation.b.integer());
                store_rows();
                break;
            case WListGetControl: operation.b.put(list_.get()); break;
            case WListSetRowBuffer: {
                const auto& rows = operation.b.get<const ListRowBuffer>();
                operation.a.put(LSSetRowBuffer(*list_, rows.buffer, rows.row_size, rows.procedure, rows.flags));
                store_rows();
                break;
            }
            case WListSetContentWidth: operation.a.put(LSSetContentWidth(*list_, operation.b.integer())); break;
            case WListHitTest:
                if (const Point where = operation.b.get<const Point>(); item_.rect.contains(where))
                    return {to_underlying(LSHitTest(*list_, where))};
                break;
            case WListScrollToRow: LSScrollToRow(*list_, operation.b.integer()); break;
            case WListGetSelection: operation.b.put(LSGetSelection(*list_)); break;
            default: break;
        }
        return {};
    }

    void draw() {
        place_controls();
        LSActivate(*list_, !dialog_.inactive && !item_.is_disabled());
        list_->focused = is_current() && !dialog_.inactive;
        LSRedraw(*list_);
    }

    ItemResult click(Point where) {
        if (!item_.body().contains(where))
            return {};
        // A form keeps its caret, since to leave it is to have its field checked.
        const DialogItem* const current = dialog_.find(dialog_.current_item);
        if (has(item_.flags, ItemFlags::TabStop) && !(current && current->def.kind == ItemKindNumber::Form))
            (void)WMSetFocusItem(dialog_, item_.number);

        const ListClick click = list_ ? LSClick(*list_, where) : ListClick::Ignored;
        return list_ && click != ListClick::Ignored ? report(click == ListClick::DoubleClick)
                                                    : ItemResult{.handled = true};
    }

    /// The arrows and the page keys work from anywhere in the window; Home and End may be meant for a caret.
    ItemResult unfocused_key(const Operation& key) {
        const EditKey edit_key = key_edit_key(key.b.integer());
        const bool pages = edit_key == EditKey::PageUp || edit_key == EditKey::PageDown;
        return key.code != WEditKey || pages || dialog_.current_item == 0 ? focused_key(key) : ItemResult{};
    }

    ItemResult wheel(int lines) {
        if (!item_.body().contains(GXGetMouse()) || !dialogs::is_visible(dialog_, item_))
            return {};
        LSWheel(*list_, lines > 0 ? 1 : -1);
        return {.handled = true};
    }

    void store_selection() {
        if (ListData* stored = data_as<ListData>())
            stored->selected_row = list_->selected_row;
    }

    void store_rows() {
        if (ListData* stored = data_as<ListData>())
            *stored = {list_->row_count, list_->selected_row};
    }

    ItemResult report(bool double_click) {
        store_selection();
        run_action({WTextChanged, double_click, list_->selected_row}, 0);
        return {.handled = true};
    }

    const ListDef& def_;
    ListRowProc procedure_;
    std::unique_ptr<ListControl> list_;
    /// Whoever asked for one may use it for as long as the dialog lives.
    std::vector<std::unique_ptr<ListControl>> forgotten_;
};

} // namespace

std::unique_ptr<ItemKind> dialogs::make_list_item(DialogObject& dialog, DialogItem& item) {
    return std::make_unique<ListItem>(dialog, item);
}

void WMSetListRowProc(DialogObject& dialog, ItemRef item, ListRowProc procedure) {
    if (ListItem* list = dialog.find_kind<ListItem>(item))
        list->set_row_procedure(std::move(procedure));
}

ListControl* WMGetListControl(DialogObject& dialog, ItemRef item) {
    const ListItem* const list = dialog.find_kind<ListItem>(item);
    return list ? list->control() : nullptr;
}
