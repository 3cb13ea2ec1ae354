// The chooser of a list's columns: the archive's described fields on the left, the columns shown on the right; and the
// small dialog that sets one column's width and whether a coded field shows its code or its description.
#include "app/archives/column_chooser.h"

#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/window_positions.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/text.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/archives/columns.h"

#include <charconv>
#include <optional>

namespace {

// The window procedures are registered under these slots by `add_column_chooser_procedures`.
constexpr int list_columns_slot = 38;
constexpr int column_width_slot = 55;

// These numbers serve twice: `pressed` tests for them, and `mask_of` turns them into the set of
// live buttons in `enable_buttons`.
enum ChooserButton : int { RemoveAll = 1, Add = 2, Remove = 3, Options = 4, Cancel = 5, Accept = 6 };
enum WidthButton : int { WidthCancel = 1, WidthAccept = 2 };
enum ShowEntry : int { ShowCode = 1, ShowDescription = 2 };

/// The archive that `open_column_chooser` hands to the chooser it opens, which takes it when it is laid out.
DialogHandOver<FourCharCode>& chooser_hand_over() {
    static DialogHandOver<FourCharCode> channel;
    return channel;
}

/// The column that a chooser hands to the column dialog it opens, and the chooser itself.
struct ColumnDialogOpener {
    int column = -1; ///< from 0
    std::weak_ptr<DialogObject> chooser;
};
DialogHandOver<ColumnDialogOpener>& column_hand_over() {
    static DialogHandOver<ColumnDialogOpener> channel;
    return channel;
}

// The chooser edits the archive's own `list.columns` while it is open. `backup` holds the columns
// to put back at closing unless `accepted` was set.
struct ChooserState {
    FourCharCode archive = FourCharCode::None;
    std::vector<ListColumn> backup;
    // Doubles as the mark that the first `WSet` has been handled: it is empty until then.
    std::optional<MenusDisabled> menus;
    bool accepted = false;
};

ArchiveDesc* chooser_archive(DialogObject& dialog) { return find_archive_desc(dialog.state<ChooserState>().archive); }

// The row procedure keeps the archive's code instead of a pointer and looks the columns up at
// every call, so a row added or removed shows at the next redraw without installing the procedure
// again. Rows count from 1; for a row outside the list the text is left as it came.
ListRowProc column_rows(FourCharCode code, bool available) {
    return [code, available](ListCall& call) {
        ArchiveDesc* archive = find_archive_desc(code);
        if (!archive || call.selector != ListSelector::Row)
            return ListAnswer::DrawText;
        const std::vector<ListColumn>& rows = available ? archive->list.available_fields : archive->list.columns;
        if (call.row >= 1 && call.row <= static_cast<int>(rows.size()))
            call.text = " " + std::string(rows[static_cast<std::size_t>(call.row - 1)].title_text());
        return ListAnswer::DrawText;
    };
}

// The count is set before the selection, which is held within 0 to `count`; 0 stands for no
// selected row, the only choice left when the list is empty.
void show_rows(DialogObject& dialog, ItemRef item, std::size_t count, int selected) {
    Item(dialog, item).set(static_cast<std::int32_t>(count));
    Item(dialog, item).select(std::clamp(selected, 0, static_cast<int>(count)));
    Item(dialog, item).redraw();
}

void enable_buttons(DialogObject& dialog, const ArchiveDesc& archive) {
    const auto& data = dialog.data<ListColumnsData>();
    // With 2 fixed columns out of 5, rows 3 to 5 can be removed or given options. Row 0, no
    // selection, fails the first test.
    const bool removable = data.fsho.selected_row.get() > fixed_list_columns(archive.code) &&
                           data.fsho.selected_row.get() <= static_cast<int>(archive.list.columns.size());
    std::uint32_t mask = mask_of(RemoveAll) | mask_of(Add) | mask_of(Cancel) | mask_of(Accept);
    if (removable)
        mask |= mask_of(Remove) | mask_of(Options);
    Item(dialog, "VBUT"_cc).enable_only(mask);
}

// The list is emptied first, so a layout that cannot be loaded leaves nothing of an earlier
// filling. Fields are appended during the walk, so those visited before a failure stay on offer.
// The visitor answers 1 to count each field as accepted.
void fill_available_fields(ArchiveDesc& archive) {
    archive.list.available_fields.clear();
    const std::optional<ArchiveLayout> layout = load_archive_layout(archive.code);
    const ErrorCode walked =
        layout ? walk_dictionary_fields(layout->layout(),
                                        [&archive](const FormField& entry, const DictionaryPath& path,
                                                   FieldFormat format, std::string_view title) {
                                            ListColumn column;
                                            column.set_title(title);
                                            column.field = entry;
                                            column.format = format_fitting_title(format, title).word();
                                            column.path = path;
                                            archive.list.available_fields.push_back(column);
                                            return 1;
                                        })
               : ErrorCode(ER_NOT_FOUND);
    if (walked.failed())
        report_error(walked, "SOME"_cc, code_to_text(archive.code));
}

/// The list window's columns follow what the chooser accepted.
void refresh_list_window(ArchiveDesc& archive) {
    // Without an open list window there is nothing to refresh: the new columns are already in the
    // archive's description.
    DialogObject* list = archive.list_window != 0 ? SHMemberDialog(archive.list_window) : nullptr;
    ListControl* control = list ? WMGetListControl(*list, "INDX"_cc) : nullptr;
    if (!control)
        return;
    // Each column counts its width plus 2 characters: widths of 10 and 20 make 34, which is then
    // multiplied by the width of an "M".
    int characters = 0;
    for (const ListColumn& column : archive.list.columns)
        characters += column.width() + 2;
    // Has to stand before the measuring of "M", so that the width is taken in the list's font.
    const FontScope font(control->font);
    WMItemOp(*list, "INDX"_cc, WListSetContentWidth, {}, characters * GXTextWidth("M"));
    Item(*list, "INDX"_cc).redraw();
}

// Takes the archive's code from the hand-over and keeps it in the state, where every later event
// finds it. When no archive answers to it, the lists get no row procedures, and the window
// procedure then acts on nothing but closing.
void layout_chooser(DialogObject& dialog) {
    ChooserState& state = dialog.state<ChooserState>();
    state.archive = chooser_hand_over().take().value_or(FourCharCode::None);
    auto& data = dialog.data<ListColumnsData>();
    ArchiveDesc* archive = find_archive_desc(state.archive);
    if (!archive)
        return;
    fill_available_fields(*archive);
    data.arch = program_text(archive->code).substr(0, 31);
    data.fava.row_count = static_cast<std::int32_t>(archive->list.available_fields.size());
    data.fava.selected_row = archive->list.available_fields.empty() ? 0 : 1;
    data.fsho.row_count = static_cast<std::int32_t>(archive->list.columns.size());
    // Nothing is selected on the right at first, so Remove and Options stay off until a row past
    // the fixed columns is chosen.
    data.fsho.selected_row = 0;
    WMSetListRowProc(dialog, "FAVA"_cc, column_rows(archive->code, true));
    WMSetListRowProc(dialog, "FSHO"_cc, column_rows(archive->code, false));
}

// `column` counts from 0, while the list's rows count from 1. The chooser goes along as a weak
// pointer, so the column dialog does not keep it alive.
void open_column_dialog(DialogObject& chooser, int column) {
    (void)column_hand_over().hand({.column = column, .chooser = chooser.weak_from_this()},
                                  [] { return open_layout_window(members::lcwd, windows::column_width); });
}

// Appends a copy of the chosen field and selects the new last row. Nothing looks for duplicates,
// so the same field can be added more than once.
void add_column(DialogObject& dialog, ArchiveDesc& archive) {
    auto& data = dialog.data<ListColumnsData>();
    const int chosen = data.fava.selected_row.get();
    if (chosen < 1 || chosen > static_cast<int>(archive.list.available_fields.size()))
        return;
    archive.list.columns.push_back(archive.list.available_fields[static_cast<std::size_t>(chosen - 1)]);
    show_rows(dialog, "FSHO"_cc, archive.list.columns.size(), static_cast<int>(archive.list.columns.size()));
}

void remove_column(DialogObject& dialog, ArchiveDesc& archive) {
    auto& data = dialog.data<ListColumnsData>();
    const int chosen = data.fsho.selected_row.get();
    // Refuses the fixed leading columns and, since row 0 is never above their number, an empty
    // selection as well.
    if (chosen <= fixed_list_columns(archive.code) || chosen > static_cast<int>(archive.list.columns.size()))
        return;
    // With row 3 chosen, the element at index 2 goes and the selection moves up to row 2.
    archive.list.columns.erase(archive.list.columns.begin() + (chosen - 1));
    show_rows(dialog, "FSHO"_cc, archive.list.columns.size(), chosen - 1);
}

void remove_all_columns(DialogObject& dialog, ArchiveDesc& archive) {
    const std::size_t fixed = static_cast<std::size_t>(fixed_list_columns(archive.code));
    // Only ever shortens: without the test, `resize` would fill a list that has fewer columns than
    // the fixed number with blank ones.
    if (archive.list.columns.size() > fixed)
        archive.list.columns.resize(fixed);
    show_rows(dialog, "FSHO"_cc, archive.list.columns.size(), static_cast<int>(archive.list.columns.size()));
}

// Layout comes first because it puts the archive's code into the state. Closing is handled before
// the test for a missing archive, so that the window's place is saved and the menus are released
// in that case too.
ErrorCode list_columns_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.operation == WLayout) {
        layout_chooser(dialog);
        return ok;
    }
    ChooserState& state = dialog.state<ChooserState>();
    ArchiveDesc* archive = chooser_archive(dialog);
    if (event.operation == WClose) {
        save_window_rect(windows::list_columns, event.window);
        if (archive) {
            // Closed any other way than by "Accetta", the columns are those that it opened with.
            if (!state.accepted)
                archive->list.columns = state.backup;
            // The offered fields live in the shared archive description but serve the chooser
            // alone; they are filled again at its next layout.
            archive->list.available_fields.clear();
        }
        state.menus.reset();
        return ok;
    }
    if (!archive)
        return ok;
    auto& data = dialog.data<ListColumnsData>();
    // Done once, at the first `WSet`. Copying again at a later one would replace the backup with
    // columns already edited, and Cancel could no longer undo those edits.
    if (event.operation == WSet && !state.menus) {
        state.menus.emplace();
        state.backup = archive->list.columns;
    }
    // A change in the right-hand list with `a` equal to 1 acts like the Options button, but only
    // past the fixed columns; the same change in the left-hand list acts like Add.
    const bool opens_options =
        event.pressed("VBUT"_cc, Options) || (event.changed("FSHO"_cc) && event.a.as<int>() == 1 &&
                                              data.fsho.selected_row.get() > fixed_list_columns(archive->code));
    if (event.pressed("VBUT"_cc, Add) || (event.changed("FAVA"_cc) && event.a.as<int>() == 1))
        add_column(dialog, *archive);
    else if (event.pressed("VBUT"_cc, Remove))
        remove_column(dialog, *archive);
    else if (event.pressed("VBUT"_cc, RemoveAll))
        remove_all_columns(dialog, *archive);
    else if (opens_options && data.fsho.selected_row.get() >= 1 &&
             data.fsho.selected_row.get() <= static_cast<int>(archive->list.columns.size()))
        open_column_dialog(dialog, data.fsho.selected_row.get() - 1);
    else if (event.pressed("VBUT"_cc, Cancel))
        dialog.request_close();
    else if (event.pressed("VBUT"_cc, Accept)) {
        // The edits are already in the archive's columns, so accepting only has to keep `WClose`
        // from restoring the backup. The flag is therefore set before the close is requested.
        state.accepted = true;
        state.backup.clear();
        refresh_list_window(*archive);
        dialog.request_close();
    }
    // Comes after the actions above, so the buttons are judged by the columns and the selection
    // that this event leaves behind.
    if (event.operation == WTextChanged || event.operation == WSet)
        enable_buttons(dialog, *archive);
    return ok;
}

// ---- The column dialog ----

struct ColumnDialogState {
    FourCharCode archive = FourCharCode::None;
    int column = -1;
    std::weak_ptr<DialogObject> chooser;
};

// Decides both whether "OPT1" can be used and whether accepting writes its choice, so the two
// agree.
bool has_display_option(const ListColumn& column) {
    const FieldType type = column.field.type.get();
    return type == FieldType::CodedText || type == FieldType::CodedNumber;
}

// The pointer leads into the archive's vector and holds only until the columns change, so callers
// fetch it anew for each event. An index of -1 or one past the end gives null.
ListColumn* edited_column(DialogObject& dialog) {
    const ColumnDialogState& state = dialog.state<ColumnDialogState>();
    ArchiveDesc* archive = find_archive_desc(state.archive);
    if (!archive || state.column < 0 || state.column >= static_cast<int>(archive->list.columns.size()))
        return nullptr;
    return &archive->list.columns[static_cast<std::size_t>(state.column)];
}

void layout_column_dialog(DialogObject& dialog) {
    ColumnDialogState& state = dialog.state<ColumnDialogState>();
    ColumnDialogOpener opener = column_hand_over().take().value_or(ColumnDialogOpener{});
    state.column = opener.column;
    state.chooser = std::move(opener.chooser);
    // The archive is known only through the chooser's state. If the chooser is already gone, the
    // code stays `None`.
    if (const std::shared_ptr<DialogObject> chooser = state.chooser.lock())
        state.archive = chooser->state<ChooserState>().archive;
    const ListColumn* column = edited_column(dialog);
    if (!column)
        return;
    auto& data = dialog.data<ColumnWidthData>();
    data.name = column->title_text();
    data.wide = std::to_string(column->width());
    data.opt1.entry = (column->format.get() & ListColumn::shows_description) != 0 ? ShowDescription : ShowCode;
    data.opt1.enabled_entries = mask_of(ShowCode) | mask_of(ShowDescription);
}

// Everything is worked out in a local word and stored only at the end: a refused width leaves the
// column as it was and the dialog open.
void accept_column_dialog(DialogObject& dialog) {
    ListColumn* column = edited_column(dialog);
    if (!column) {
        dialog.request_close();
        return;
    }
    auto& data = dialog.data<ColumnWidthData>();
    const std::optional<std::uint32_t> format = format_with_width(column->format.get(), data.wide.view());
    if (!format) {
        SHBeep();
        Item(dialog, "WIDE"_cc).accept();
        return;
    }
    std::uint32_t word = *format;
    if (has_display_option(*column)) {
        // The bit is cleared before it is perhaps set again, so a change from description to code
        // takes effect. For fields that are not coded it keeps its old value.
        word &= ~ListColumn::shows_description;
        if (data.opt1.entry == ShowDescription)
            word |= ListColumn::shows_description;
    }
    // Goes straight into the archive's list, yet cancelling the chooser still undoes it, since the
    // backup carries the earlier format.
    column->format = word;
    if (const std::shared_ptr<DialogObject> chooser = dialog.state<ColumnDialogState>().chooser.lock())
        Item(*chooser, "FSHO"_cc).redraw();
    dialog.request_close();
}

ErrorCode column_width_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.operation == WLayout) {
        layout_column_dialog(dialog);
        return ok;
    }
    // Nothing needs undoing here, because the column is untouched until the dialog is accepted.
    if (event.operation == WClose) {
        save_window_rect(windows::column_width, event.window);
        return ok;
    }
    if (event.operation == WSet) {
        const ListColumn* column = edited_column(dialog);
        Item(dialog, "OPT1"_cc).enable(column && has_display_option(*column));
    }
    if (event.pressed("buts"_cc, WidthCancel))
        dialog.request_close();
    if (event.pressed("buts"_cc, WidthAccept) && WMGetSelection(dialog) <= 0)
        accept_column_dialog(dialog);
    return ok;
}

} // namespace

// Spaces around the number are dropped, and the rest must be digits to the end: " 25 " gives 25,
// while "2a", "0", "-5", "+5" and a blank text give none.
std::optional<std::uint32_t> format_with_width(std::uint32_t format, std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    int width = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), width);
    // A width is one byte of the format: a larger one would come back as some other width.
    if (error != std::errc() || end != typed.data() + typed.size() || width < 1 ||
        width > static_cast<int>(ListColumn::width_bits))
        return std::nullopt;
    // Only the width changes: 0x110A with 25 typed becomes 0x1119.
    return (format & ~ListColumn::width_bits) | static_cast<std::uint32_t>(width);
}

// Passes the archive's code, not the reference. The outcome is dropped, so the caller does not
// learn whether a window opened.
void open_column_chooser(ArchiveDesc& archive) {
    (void)chooser_hand_over().hand(archive.code,
                                   [] { return open_layout_window(members::lcol, windows::list_columns); });
}

void add_column_chooser_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(list_columns_slot, "list_columns_window_proc", list_columns_window_proc);
    procedures.add_window_proc(column_width_slot, "column_width_window_proc", column_width_window_proc);
}
