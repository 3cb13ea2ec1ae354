// The window "Selezioni aggiuntive", in which the user types the conditions of a report's query, one text for each
// field of the selection form of each of its archives.
#include "app/archives/layout_windows.h"
#include "app/print/selection_conditions.h"
#include "app/shell/messages.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/pop_up_item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/print/conditions.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

/// The procedure slot of the editor's window.
constexpr int editor_slot = 35;

namespace button {
constexpr int cancel = 1;
constexpr int accept = 2;
} // namespace button

/// The characters that the entries 2 to 9 of "Caratteri Speciali" put after a field's text.
constexpr std::string_view special_characters = "<[>]=!&\\";

struct EditorState {
    SelectionQuery query; ///< the working copy; its texts are those of the stored query
    std::optional<MenusDisabled> menus;
};

/// The copy of the query that `sel_open_editor` hands to the window it opens, which takes it when it is laid out.
DialogHandOver<SelectionQuery>& hand_over() {
    static DialogHandOver<SelectionQuery> channel;
    return channel;
}

FormView* page_view(DialogObject& dialog) { return WMGetFormView(dialog, "FM01"_cc); }

SelectionArchive* current_archive(SelectionQuery& query) {
    const auto index = static_cast<std::size_t>(query.current_archive);
    return index < query.archives.size() ? &query.archives[index] : nullptr;
}

/// The form's record is the texts of the page, one after the other.
void sel_save_editor_page(DialogObject& dialog, SelectionQuery& query) {
    FormView* view = page_view(dialog);
    SelectionArchive* archive = current_archive(query);
    if (!view || !archive || !archive->texts)
        return;
    (void)view->leave(0);
    const ByteSpan record = view->record();
    std::copy_n(record.begin(), std::min(record.size(), archive->texts->size()), archive->texts->begin());
}

void sel_load_editor_page(DialogObject& dialog, SelectionQuery& query) {
    FormView* view = page_view(dialog);
    SelectionArchive* archive = current_archive(query);
    if (!view || !archive || !archive->texts)
        return;
    const ByteSpan record = view->record();
    std::copy_n(archive->texts->begin(), std::min(record.size(), archive->texts->size()), record.begin());
    view->redraw_all();
    Item(dialog, "FM01"_cc).accept();
}

void show_archive(DialogObject& dialog, SelectionQuery& query, int index) {
    query.current_archive = index;
    if (const SelectionArchive* archive = current_archive(query))
        WMSetFormNumber(dialog, "FM01"_cc, archive->form);
}

/// Puts the operator's character after the text of the current field, when it still has room for it.
void append_special_character(DialogObject& dialog, int entry) {
    const std::size_t index = static_cast<std::size_t>(entry - 2);
    FormView* view = page_view(dialog);
    if (index >= special_characters.size() || !view || view->current_field() == 0)
        return;
    const int field = view->current_field();
    (void)view->leave(0);
    char text[selection_text_length];
    if (view->get_field(field, ByteSpan(reinterpret_cast<std::uint8_t*>(text), sizeof text)).succeeded()) {
        const auto length = static_cast<std::size_t>(TXTrimmedLength(std::string_view(text, sizeof text)));
        if (length < sizeof text) {
            text[length] = special_characters[index];
            (void)view->set_field(field, std::string_view(text, sizeof text));
            (void)view->update_field(field);
        }
    }
    Item(dialog, "FM01"_cc).accept(field);
}

/// Shows the page of the text that could not be read, with the caret in it.
void show_refused_text(DialogObject& dialog, EditorState& state, const SelectionRefusal& refusal) {
    if (refusal.archive != state.query.current_archive) {
        show_archive(dialog, state.query, refusal.archive);
        dialog.data<SelectionEditorData>().quar = static_cast<std::uint8_t>(refusal.archive + 1);
        Item(dialog, "QUAR"_cc).load();
        sel_load_editor_page(dialog, state.query);
    }
    Item(dialog, "FM01"_cc).accept();
    if (FormView* view = page_view(dialog))
        (void)FMGotoField(*view, false, refusal.field, true);
}

void accept_conditions(const DialogEvent& event, EditorState& state) {
    DialogObject& dialog = event.dialog;
    sel_save_editor_page(dialog, state.query);
    SelectionRefusal refusal;
    if (const ErrorCode refused = sel_compile_conditions(state.query, &refusal); refused.failed()) {
        (void)show_message_by_code(refused);
        show_refused_text(dialog, state, refusal);
        return;
    }
    // No query is left when the window that the conditions narrow has closed meanwhile: they have nowhere to go.
    (void)sel_update_query(state.query);
    dialog.request_close();
}

ErrorCode sel_editor_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    EditorState& state = dialog.state<EditorState>();
    switch (event.operation) {
        case WLayout: {
            if (std::optional<SelectionQuery> handed = hand_over().take())
                state.query = std::move(*handed);
            auto& data = dialog.data<SelectionEditorData>();
            data.quar = 1;
            data.symb = 1;
            WMSetPopUpMenu(dialog, "QUAR"_cc, state.query.chooser_menu);
            show_archive(dialog, state.query, 0);
            return ok;
        }
        case WSet:
            if (event.item == nullptr) {
                if (!state.menus)
                    state.menus.emplace();
                Item(dialog, "QUAR"_cc).enable(state.query.archives.size() > 1);
                sel_load_editor_page(dialog, state.query);
            }
            return ok;
        case WClose: state.menus.reset(); return ok;
        default: break;
    }
    if (event.changed("QUAR"_cc)) {
        const int index = event.b.integer() - 1;
        if (index != state.query.current_archive && index >= 0 &&
            index < static_cast<int>(state.query.archives.size())) {
            sel_save_editor_page(dialog, state.query);
            show_archive(dialog, state.query, index);
            sel_load_editor_page(dialog, state.query);
        }
    } else if (event.changed("SYMB"_cc)) {
        append_special_character(dialog, event.b.integer());
        dialog.data<SelectionEditorData>().symb = 1;
        Item(dialog, "SYMB"_cc).load();
    } else if (event.pressed("buts"_cc, button::cancel)) {
        dialog.request_close();
    } else if (event.pressed("buts"_cc, button::accept)) {
        accept_conditions(event, state);
    }
    return ok;
}

} // namespace

int sel_open_editor(FourCharCode code) {
    if (SHMemberTestFlags(members::sele, MemberFlags::Open))
        return open_layout_window(members::sele, windows::selection_editor);
    SelectionQuery query;
    if (sel_find_query(code, query) < 0)
        return 0;
    return hand_over().hand(std::move(query),
                            [] { return open_layout_window(members::sele, windows::selection_editor); });
}

void add_selection_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(editor_slot, "sel_editor_proc", sel_editor_proc);
}
