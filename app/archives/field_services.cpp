/*
 * Serves the current field of an archive form: its help line, the record behind its code and the
 * window that lists the codes to choose from. The field's slot definition steers it all, since its
 * extra kind and codes decide which archives are meant. To list codes, a request is written into
 * the shared `archive_windows().search_list` and a lookup window is opened after that. Help texts
 * pass through `field_help_text` before they reach the dialog's "HELP" item.
 */
#include "app/archives/field_services.h"

#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "framework/runtime/text.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/shell/event_loop.h"

namespace {

constexpr std::size_t longest_help = 255;
constexpr std::size_t longest_hint = 63;

constexpr int table_lookup_member = 184, table_lookup_window = 1005;
constexpr int archive_lookup_member = 185, archive_lookup_window = 1006;

/// The open items of an account: listed for the account that another field holds, and never opened by a code.
constexpr FourCharCode open_items = "LIPA"_cc;
constexpr std::size_t account_length = 12;

// Fields count from 1 and slots from 0, so field 3 has slot 2; without a current field the answer
// is null.
const FormSlotDef* current_slot(const FormView& form) {
    const int field = form.current_field();
    return field > 0 ? &form.slot_def(field - 1) : nullptr;
}

/// The archives that a code field names: one for a table pop-up, up to four for a lookup.
std::vector<FourCharCode> field_archives(const FormSlotDef& slot) {
    std::vector<FourCharCode> archives;
    if (slot.extra_kind == ExtraKind::Table) {
        archives.push_back(slot.extra_code);
    } else if (slot.extra_kind == ExtraKind::Lookup) {
        // Empty codes are skipped without using up one of the four places. The single `extra_code`
        // counts only when this leaves nothing.
        for (const FourCharCode code : slot.archives)
            if (archives.size() < 4 && code != FourCharCode::None)
                archives.push_back(code);
        if (archives.empty() && slot.extra_code != FourCharCode::None)
            archives.push_back(slot.extra_code);
    }
    return archives;
}

// An open field gives the text being typed, a closed one its stored bytes at full length. The
// closed case needs a current field, as its number less 1 is used as an index.
std::string field_text(const FormView& form) {
    if (form.is_open())
        return form.open_text();
    ByteVector bytes(form.value_of(form.current_field() - 1).bytes.size());
    (void)form.get_field(form.current_field(), bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

int open_field_record(FormView& form, FourCharCode archive) {
    const std::string key = field_text(form);
    return open_archive_record_by_key(archive, 1,
                                      ByteView(reinterpret_cast<const std::uint8_t*>(key.data()), key.size())) == -1
               ? -1
               : 0;
}

int archive_field_event(FormView& form, FieldRequest request) {
    const FormSlotDef* slot = current_slot(form);
    const std::vector<FourCharCode> archives = slot ? field_archives(*slot) : std::vector<FourCharCode>{};
    if (archives.empty()) {
        SHBeep();
        return 0;
    }
    if (request == FieldRequest::OpenRecord) {
        // The archives are tried in order and the first that shows the record ends the search; the
        // beep means that none did.
        if (archives.front() != open_items)
            for (const FourCharCode archive : archives)
                if (open_field_record(form, archive) == -1)
                    return -1;
        SHBeep();
        return 0;
    }
    SearchListRequest& list = archive_windows().search_list;
    // The request is shared between lookups, so it is reset to keep out anything from the previous
    // one, and filled completely before the window opens.
    list = SearchListRequest{};
    const bool for_account = archives.front() == open_items;
    // For the open items only the first code is an archive to list; the codes after it name fields
    // of the form.
    list.count = for_account ? 1 : static_cast<int>(archives.size());
    for (int i = 0; i < list.count; ++i)
        list.archives[i] = archives[i];
    list.mode = LookupMode::FillField;
    list.form = &form;
    if (for_account) {
        // The open items of the account that the form's field of the second code holds: in a list form, that of
        // the current row. Where several fields are named, the first that holds a customer or supplier.
        ByteVector account(account_length, ' ');
        for (std::size_t named = 1; named < archives.size(); ++named) {
            const int row = form.current_row();
            // The result carries the field's number, and 0 or less means that there is none.
            // `current_row` counts from 0, hence the 1 added for `FMRowField`.
            const ErrorCode field = form.def().is_list() && row >= 0 ? FMRowField(form, archives[named], row + 1)
                                                                     : ErrorCode(FMFieldIndex(form, archives[named]));
            ByteVector held(account_length, ' ');
            if (field.value() <= 0 || form.get_field(field.value(), held).failed())
                continue;
            // The first named field is the fallback whatever it holds. If it is blank and the next
            // begins with 'C', the next is taken; if no field begins with 'C' or 'F', the blank
            // one stays.
            if (named == 1)
                account = held;
            if (held[0] == 'C' || held[0] == 'F') {
                account = held;
                break;
            }
        }
        list.text.assign(account.begin(), account.end());
    }
    // `slot` cannot be null here, because without a slot the list of archives is empty and the
    // function has already returned.
    if (slot->extra_kind == ExtraKind::Table)
        (void)open_layout_window(table_lookup_member, table_lookup_window);
    else
        (void)open_layout_window(archive_lookup_member, archive_lookup_window);
    return -1;
}

void archive_field_focus(FormView& form, char event) {
    DialogObject* dialog = form.dialog();
    const FormSlotDef* slot = current_slot(form);
    if (!dialog || !slot)
        return;
    if (event == field_left) {
        clear_help_line(WindowId::None, *dialog);
        return;
    }
    if (event != field_entered)
        return;
    // A lookup without help text leaves the line as it is, whereas the other two kinds set it even
    // to an empty text.
    if (slot->extra_kind == ExtraKind::Help || slot->extra_kind == ExtraKind::Table ||
        (slot->extra_kind == ExtraKind::Lookup && !slot->help.empty()))
        show_field_help(WindowId::None, *dialog, slot->help);
}

std::string field_help_text(std::string_view text) {
    std::string shown(text.substr(0, longest_help));
    if (shown.size() >= 2 && shown.ends_with("$$")) {
        shown.resize(shown.size() - 2);
        const std::string hint = program_text("HLPW"_cc).substr(0, longest_hint);
        // The hint is added whole or not at all: after 200 characters one of 55 still fits, making
        // 255, but one of 56 is left out.
        if (shown.size() + hint.size() < longest_help + 1)
            shown += hint;
    }
    return shown;
}

void show_field_help(WindowId /*window*/, DialogObject& dialog, std::string_view text) {
    Item(dialog, "HELP"_cc).set(field_help_text(text));
}

void clear_help_line(WindowId /*window*/, DialogObject& dialog) { Item(dialog, "HELP"_cc).set(""); }

std::optional<std::vector<std::string>> get_popup_list_handle(int number) {
    const FourCharCode list = pool_list_code(number & ~1);
    if (list == FourCharCode::None)
        return std::nullopt;
    std::vector<std::string> entries = popup_list_entries(list);
    // A list without entries is answered like an unknown one, so a caller that gets a value has at
    // least one entry.
    if (entries.empty())
        return std::nullopt;
    return entries;
}
