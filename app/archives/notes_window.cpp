#include "app/archives/notes_window.h"

#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/record_forms.h"
#include "app/print/window_prints.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/window_positions.h"
#include "database/qrm.h"
#include "framework/platform/input.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/members/procedure_table.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/window_events.h"
#include "records/schema.h"
#include "resources/archives/notes.h"

namespace {

enum Button { accept_button = 1, cancel_button = 2, print_button = 3 };

constexpr std::size_t archive_name_length = 29;
constexpr std::size_t code_length = 20;
constexpr std::size_t description_length = 40;

/// The archive whose note `open_notes_window` hands to the window it opens.
DialogHandOver<std::weak_ptr<ArchiveDesc>>& hand_over() {
    static DialogHandOver<std::weak_ptr<ArchiveDesc>> channel;
    return channel;
}

struct NotesWindow {
    /// Expires when the session releases the descriptors, as a lost connection does.
    std::weak_ptr<ArchiveDesc> archive;
    std::string original;
    bool accepted = false;
    /// The user has given the typed changes up: the close that follows asks nothing more.
    bool abandoned = false;
    std::optional<MenusDisabled> menus;
};

bool text_changed(DialogObject& dialog, const NotesWindow& window) {
    return dialog.data<NoteData>().data.view() != window.original;
}

/// A text field of the shown record by its name; empty when the archive has none.
std::string record_text(const ArchiveDesc& archive, std::string_view name, std::size_t length) {
    const ArchiveSchema* schema = program_schema().find(archive.code);
    const ArchiveField* field = schema ? schema->find_field(name) : nullptr;
    if (!field || field->kind != ValueKind::Text || field->offset + field->size > archive.window.record.size())
        return {};
    const std::string_view text = text_of(ByteView(archive.window.record).subspan(field->offset, field->size));
    return std::string(without_padding(text.substr(0, length)));
}

/// The code and the description of the record, as its handler gives them.
void show_record_title(DialogObject& dialog, ArchiveDesc& archive) {
    auto& data = dialog.data<NoteData>();
    data.code = "";
    data.desc = "";
    std::array<std::uint8_t, code_length + description_length> title{};
    title.fill(' ');
    if (archive.handler)
        (void)archive.handler(archive, ArchiveEvent::NotesTitle, {}, ByteSpan(title));
    const std::string_view text = text_of(title);
    std::string code(without_padding(text.substr(0, code_length)));
    std::string description(without_padding(text.substr(code_length, description_length)));
    if (code.empty() && description.empty()) {
        // A handler that gives no title: the record's own code and description, where it has them.
        code = record_text(archive, "code", code_length);
        description = record_text(archive, "description", description_length);
    }
    data.code = code;
    data.desc = description;
}

void set_up(const DialogEvent& event, NotesWindow& window) {
    auto& data = event.dialog.data<NoteData>();
    window.archive = hand_over().take().value_or(std::weak_ptr<ArchiveDesc>());
    const std::shared_ptr<ArchiveDesc> archive = window.archive.lock();
    if (!archive)
        return;
    window.original = std::string(before_terminator(text_of(archive->window.notes)));
    data.data = window.original;
    window.original = std::string(data.data.view()); // as much as the window holds
    data.name = program_text(archive->code).substr(0, archive_name_length);
    show_record_title(event.dialog, *archive);
}

/// The note becomes the record's; it is written with the record when the record is saved.
void accept_note(DialogObject& dialog, NotesWindow& window) {
    const std::shared_ptr<ArchiveDesc> archive = window.archive.lock();
    if (WMGetSelection(dialog) > 0 || !archive)
        return;
    const std::string_view text = dialog.data<NoteData>().data.view();
    archive->window.notes.assign(text.begin(), text.end());
    archive->flags |= ArchiveFlags::NotesChanged;
    window.accepted = true;
    WMItemOp(dialog, all_items, WClearModified);
    WMSetModified(dialog, Modified::None);
    dialog.request_close();
}

/// The note as it stands in the window, typed changes included.
void print_shown_note(DialogObject& dialog) {
    const auto& data = dialog.data<NoteData>();
    if (data.data.view().empty())
        return;
    (void)print_note({.archive_name = data.name.view(),
                      .code = data.code.view(),
                      .description = data.desc.view(),
                      .text = data.data.view()});
}

/// Ctrl-S: the note goes out as a notice to every workstation.
void send_note_as_notice(DialogObject& dialog) {
    if (WMGetSelection(dialog) > 0)
        return;
    const ErrorCode sent = QRMSendMessage(dialog.data<NoteData>().data.view(), all_clients);
    if (sent.failed())
        report_error(sent, "SNDM"_cc);
}

bool is_control(std::int32_t key, char character) {
    return key_character(key) == character && has(key_modifiers(key), Modifiers::Control);
}

/// 0 lets the window close: nothing was changed, or the user gives the changes up, once.
ErrorCode may_close(DialogObject& dialog, NotesWindow& window) {
    if (window.accepted || window.abandoned || !text_changed(dialog, window))
        return ok;
    if (show_message_box(program_text("ULNT"_cc), 1, ButtonSet::Confirm) != 0)
        return 1;
    window.abandoned = true;
    return ok;
}

ErrorCode record_notes_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    NotesWindow& window = dialog.state<NotesWindow>();
    switch (event.operation) {
        case WLayout: set_up(event, window); return ok;
        case WSet:
            window.menus.emplace();
            Item(dialog, "DATA"_cc).accept();
            return ok;
        case WIdle: {
            const bool changed = text_changed(dialog, window);
            const bool empty = dialog.data<NoteData>().data.view().empty();
            Item(dialog, "buts"_cc)
                .enable_only(mask_of(cancel_button) | (changed ? mask_of(accept_button) : 0u) |
                             (empty ? 0u : mask_of(print_button)));
            return ok;
        }
        case WKey:
            if (is_control(event.b.integer(), 's'))
                send_note_as_notice(dialog);
            else if (is_control(event.b.integer(), 'w'))
                dialog.request_close();
            return ok;
        case WCloseRequest:
        case WMayClose: return may_close(dialog, window);
        case WClose:
            save_window_rect(windows::note, event.window);
            window.menus.reset();
            return ok;
        default: break;
    }
    if (event.pressed("buts"_cc, accept_button))
        accept_note(dialog, window);
    else if (event.pressed("buts"_cc, cancel_button))
        dialog.request_close();
    else if (event.pressed("buts"_cc, print_button))
        print_shown_note(dialog);
    return ok;
}

/// Procedure-table entries that pass their arguments to the class procedure of the member.
std::int32_t forward_to_class_proc(int member, MemberMessage message, Arg a, Arg b) {
    return SHMemberCallClassProc(member, message, a, b);
}

} // namespace

ErrorCode collect_record_form_entry(ArchiveDesc& archive, WindowId window, DialogObject& dialog) {
    return collect_record_form(archive, window, dialog);
}

int open_notes_window(ArchiveDesc& archive) {
    return hand_over().hand(keep_archive_desc(&archive),
                            [] { return open_layout_window(members::note, windows::note); });
}

void add_notes_window_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(50, "record_notes_window_proc", record_notes_window_proc);
    for (const int slot : {6, 7, 8, 10, 11, 15})
        procedures.add_member_proc(slot, "forward_to_class_proc", forward_to_class_proc);
}
