// "Ricerca in CS": the code of an article to look for among the rows of the discount class that opened it.
#include "app/warehouse/discounts/class_search.h"

#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/sub_dialogs.h"
#include "app/warehouse/discounts/class_window.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/warehouse/discount_classes.h"

#include <optional>

namespace {

constexpr int window_slot = 120;

/// The class that opened the search, and where the code searched for goes.
struct ClassSearchOpener {
    std::weak_ptr<ArchiveDesc> owner;
    std::shared_ptr<ClassSearchText> result;
};

DialogHandOver<ClassSearchOpener>& hand_over() {
    static DialogHandOver<ClassSearchOpener> channel;
    return channel;
}

struct ClassSearchWindow {
    std::optional<MenusDisabled> menus;
    std::optional<ClassSearchOpener> opener;
};

ClassSearchWindow& window_of(DialogObject& dialog) {
    ClassSearchWindow& window = dialog.state<ClassSearchWindow>();
    hand_over().take(window.opener);
    return window;
}

bool accept(DialogObject& dialog) {
    const auto* form = WMGetFormRecord<ClassSearchForm>(dialog, "FM01"_cc);
    const ClassSearchWindow& window = window_of(dialog);
    if (form && window.opener && window.opener->result)
        window.opener->result->code = form->code;
    return true;
}

} // namespace

ErrorCode class_search_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ClassSearchWindow& window = window_of(dialog);
    switch (event.operation) {
        case WSet:
            if (!event.item) {
                window.menus.emplace();
                set_form_colors(event.window, dialog, "FM01"_cc);
                Item(dialog, "FM01"_cc).accept();
            }
            break;
        case WIdle: enable_accept_when_changed(dialog); break;
        case WClose: window.menus.reset(); break;
        default: break;
    }
    const std::weak_ptr<ArchiveDesc> owner = window.opener ? window.opener->owner : std::weak_ptr<ArchiveDesc>();
    sub_dialog_buttons(event, owner, "RICE"_cc, [&] { return accept(dialog); });
    return ok;
}

void open_class_search(ArchiveDesc& archive) {
    ClassSearchOpener opener{.owner = keep_archive_desc(&archive),
                             .result = archive.window.states.share<ClassSearchText>()};
    (void)hand_over().hand(std::move(opener), [] { return open_layout_window(members::rice, windows::rice); });
}

void add_class_search_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(window_slot, "class_search_proc", class_search_proc);
}
