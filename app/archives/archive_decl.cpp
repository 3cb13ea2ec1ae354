/*
 * Keeps the program registry's list of archive declarations and derives from each entry the window
 * creation records, descriptor fields, window codes and member places. A resource entry becomes a
 * declaration, declare_archive registers its two records and stores it, and the lookups, the
 * descriptors and the member tree then read that same list. connect_declared_members therefore
 * places just the archives declared before it runs. ArchiveSelectors turns an event's generic
 * arguments into a typed call; its default description comes from the list and its default key
 * search from the database.
 */
#include "app/archives/archive_decl.h"

#include "app/archives/archive_windows.h"
#include "app/archives/tables_handler.h"
#include "app/shell/record_io.h"
#include "framework/runtime/app_resources.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/members/member_defs.h"
#include "framework/ui/members/members.h"
#include "resources/declared_archives.h"

#include <algorithm>
#include <array>

namespace {

using ArchiveDecls = std::vector<ArchiveDecl>;

// The vector lives in the registry. Pointers and spans into it last until the next
// declare_archive, which may move the elements or replace one.
ArchiveDecls& declarations() { return program_registry().part<ArchiveDecls>(); }

// Swaps the first two letters and keeps the last two: MX with DBCF gives MXCF.
FourCharCode with_prefix(std::string_view prefix, FourCharCode archive) {
    const std::string code = code_to_text(archive);
    return code_from_text(std::string(prefix) + code.substr(2, 2));
}

// The resources give the descriptor's flags as the bits of ArchiveFlags.
static_assert(ArchiveFlags{0x4} == ArchiveFlags::Page1 && ArchiveFlags{0x8} == ArchiveFlags::Page2 &&
              ArchiveFlags{0x10} == ArchiveFlags::Page3 && ArchiveFlags{0x20} == ArchiveFlags::Page4 &&
              ArchiveFlags{0x100} == ArchiveFlags::HasRows && ArchiveFlags{0x2} == ArchiveFlags::RowList &&
              ArchiveFlags{0x200} == ArchiveFlags::SecondRowList && ArchiveFlags{0x80} == ArchiveFlags::ReadWithRows &&
              ArchiveFlags{0x20000} == ArchiveFlags::PagedRows);

/// The archives, not code tables, whose windows are known by their last two letters even before their subsystem
/// declares them.
bool is_known_by_letters(const DeclaredArchive& archive) {
    return !archive.table && code_to_text(archive.archive).starts_with("DB");
}

/// Both windows are shown at once, close from their title bars and can be resized.
constexpr NewWindowFlags declared_window_flags =
    NewWindowFlags::Visible | NewWindowFlags::SystemMenu | NewWindowFlags::Resizable | NewWindowFlags::SizeBoxes;

} // namespace

ArchiveDecl archive_declaration(const DeclaredArchive& declared) {
    // The title stays a view of the resources' text, while the columns are copied into the
    // declaration's own vector.
    return {.archive = declared.archive,
            .command = declared.command,
            .title = declared.title,
            .list_member = declared.list_member,
            .record_member = declared.record_member,
            .record_layout = declared.record_layout,
            .form = declared.form,
            .window_layout = declared.window_layout,
            .sort_menu = declared.sort_menu,
            .columns = {declared.columns.begin(), declared.columns.end()},
            .list_size = {declared.list_width, declared.list_height},
            .flags = ArchiveFlags{declared.flags},
            .table = declared.table};
}

FourCharCode ArchiveDecl::list_code() const { return with_prefix("MX", archive); }

// DBCF declared as an archive gives FMCF; TBPU declared as a table gives TBPU itself.
FourCharCode ArchiveDecl::record_code() const { return table ? archive : with_prefix("FM", archive); }

void declare_archive(ArchiveDecl declaration) {
    // Both creation records are built while the declaration is whole, because the last step moves
    // it into the list.
    WindowCreateData list{.code = declaration.list_code(),
                          .flags = declared_window_flags,
                          .layout = declaration.table ? table_list_layout : archive_list_layout,
                          .procedure = declaration.table ? "table_list_window_proc" : "archive_list_window_proc",
                          .title = std::string(declaration.title)};
    // A size with a zero side sets nothing, and the rectangle keeps the default of
    // WindowCreateData.
    if (declaration.list_size.width > 0 && declaration.list_size.height > 0)
        list.rect = Rect::at({}, declaration.list_size);
    register_app_resource(declaration.list_layout(), std::move(list));
    // A window layout of its own wins over the rows flag. With 0, HasRows selects 12901 and its
    // absence 12900. A record layout of 12600 has put the list's record at 2600 just above.
    register_app_resource(declaration.record_layout,
                          WindowCreateData{.code = declaration.record_code(),
                                           .flags = declared_window_flags,
                                           .layout = declaration.window_layout != 0 ? declaration.window_layout
                                                     : has(declaration.flags, ArchiveFlags::HasRows)
                                                         ? rows_record_window_layout
                                                         : record_window_layout,
                                           .procedure = "archive_window_proc",
                                           .title = std::string(declaration.title)});
    auto& all = program_registry().to_fill<ArchiveDecls>("the archive " + code_to_text(declaration.archive));
    // An archive declared twice keeps its first place in the order and takes the contents of the
    // later declaration, so the list holds one entry per archive and the search by code has one
    // answer.
    const auto same = std::ranges::find(all, declaration.archive, &ArchiveDecl::archive);
    if (same != all.end())
        *same = std::move(declaration);
    else
        all.push_back(std::move(declaration));
}

// The pointer leads into the list: use it at once rather than keep it across a declaration.
const ArchiveDecl* find_archive_decl(FourCharCode archive) {
    const auto& all = declarations();
    const auto found = std::ranges::find(all, archive, &ArchiveDecl::archive);
    return found == all.end() ? nullptr : &*found;
}

std::span<const ArchiveDecl> declared_archives() { return declarations(); }

// An undeclared archive and one declared without columns both give an empty span; the caller
// cannot tell them apart.
std::span<const FourCharCode> default_list_columns(FourCharCode archive) {
    const ArchiveDecl* declaration = find_archive_decl(archive);
    return declaration ? std::span<const FourCharCode>(declaration->columns) : std::span<const FourCharCode>();
}

void describe_declared_archive(ArchiveDesc& archive, const ArchiveDecl& declaration) {
    archive.window.edit_state = EditState::None;
    archive.list.key_number = 1;
    archive.record_type = 1;
    archive.list_window = declaration.list_member;
    archive.record_window = declaration.record_member;
    archive.record_layout_id = declaration.record_layout;
    archive.sort_list_id = declaration.sort_menu;
    // Just the first page's form is known here and the others are zeroed, so an archive with more
    // pages has to set them after this call.
    archive.page_forms = {declaration.form, 0, 0, 0};
    // TableList follows from the table field, so a declaration's own flags need not carry it.
    archive.flags = declaration.flags | (declaration.table ? ArchiveFlags::TableList : ArchiveFlags::None);
}

// The first match wins, and the order matters when two archives share their last letters: MXCF
// gives a DB archive ending in CF before a table TBCF is considered.
FourCharCode archive_of_window_code(FourCharCode code) {
    const std::string text = code_to_text(code);
    // A code shorter than four characters leaves the letters empty, since a substr that starts
    // past the end would throw.
    const std::string prefix = text.substr(0, 2), letters = text.size() >= 4 ? text.substr(2, 2) : std::string();
    const auto has_letters = [&letters](FourCharCode archive) { return code_to_text(archive).substr(2) == letters; };
    if (prefix == "FM" || prefix == "KO" || prefix == "MX")
        for (const DeclaredArchive& archive : declared::archives)
            if (is_known_by_letters(archive) && has_letters(archive.archive))
                return archive.archive;
    // A table is matched by its letters under MX alone, and just when it has a list member; FM and
    // KO never lead to one here.
    for (const TableSettings& table : table_settings())
        if (code_to_text(table.code).starts_with("TB") &&
            (code == table.code || (table.list_member != 0 && prefix == "MX" && has_letters(table.code))))
            return table.code;
    // A code table that has no windows yet is known by its code.
    for (const DeclaredArchive& archive : declared::archives)
        if (archive.table && !archive.has_windows() && code == archive.archive)
            return code;
    // A declared archive is known by the window codes of its declaration.
    for (const ArchiveDecl& declaration : declared_archives())
        if (code == declaration.list_code() || code == declaration.record_code() ||
            (!declaration.table && prefix == "KO" && has_letters(declaration.archive)))
            return declaration.archive;
    return FourCharCode::None;
}

ErrorCode connect_declared_members() {
    const MemberProc record_commands = SHProcedureTable().member_proc("run_record_command");
    ErrorCode result = ok;
    // Keeps the first failure for the caller and tells whether this member was placed, so that the
    // loop can go on after a refused number.
    const auto place = [&result](int number, int parent, FourCharCode code, MemberProc procedure) {
        // The procedure is a copy made for this call; moving it leaves record_commands whole for
        // the next archive.
        const ErrorCode placed = SHMemberPlace(number, parent, code, MemberClass::Window, std::move(procedure));
        if (placed.failed() && result.succeeded())
            result = placed;
        return placed.succeeded();
    };
    for (const ArchiveDecl& declaration : declarations()) {
        int parent = main_member;
        // The record member goes beneath the list only when the list was really placed. A list
        // number of 0 or a refused one leaves it under the main member.
        if (declaration.list_member != 0 && place(declaration.list_member, main_member, declaration.list_code(), {}))
            parent = declaration.list_member;
        // The entry is touched only after its own placement succeeded and when there is a
        // procedure to give, so a member that already held the number keeps its own.
        if (declaration.record_member != 0 &&
            place(declaration.record_member, parent, declaration.record_code(), record_commands) && record_commands)
            SHMemberEntry(declaration.record_member)->procedure = record_commands;
    }
    return result;
}

ErrorOr<RecordId> ArchiveSelectors::find_key(ArchiveDesc& archive, ByteView record) {
    const ErrorCode found = find_record_by_first_key(archive.code, record);
    if (found.failed())
        return found;
    // On success the code's number is the record id itself.
    return found.value();
}

// An override that does not call this one has to fill the descriptor's fields itself.
ErrorCode ArchiveSelectors::describe(ArchiveDesc& archive) {
    const ArchiveDecl* declaration = find_archive_decl(archive.code);
    if (!declaration)
        return ER_NOT_FOUND;
    describe_declared_archive(archive, *declaration);
    return ok;
}

namespace {

// The generic arguments as each event passes them; nothing passed is an empty span, zero or no code.
ByteView bytes_of(Arg argument) { return argument ? argument.bytes() : ByteView(); }
ByteSpan writable_bytes_of(Arg argument) { return argument ? argument.writable_bytes() : ByteSpan(); }
// An argument of another kind also gives 0, so a selector cannot tell it from a zero that was
// passed.
int integer_of(Arg argument) { return argument.is_integer() ? argument.integer() : 0; }

// Folds a value or its failure into one ErrorCode: record id 42 comes back as a code of value 42,
// a failure as itself. The value is cast to 32 bits, and the receiver must test for failure before
// reading it as a number.
template <class T>
ErrorCode answer_of(const ErrorOr<T>& answer) {
    if (answer.failed())
        return answer.error();
    return ErrorCode(static_cast<std::int32_t>(answer.value()));
}

} // namespace

// As a rule the first argument carries a flag or a number and the second the bytes, code, mask or
// record id; key words come in the second, and the row and page events pass numbers in both. An
// event's sender has to keep to the reading given here.
ErrorCode ArchiveSelectors::dispatch(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second) {
    switch (event) {
        case ArchiveEvent::Describe: return describe(archive);
        case ArchiveEvent::WindowCreated: return window_created(archive, writable_bytes_of(second));
        case ArchiveEvent::TypeChanged: return type_changed(archive, integer_of(first));
        case ArchiveEvent::RecordType: return answer_of(record_type(archive, integer_of(first) != 0, bytes_of(second)));
        case ArchiveEvent::NewRecord: return new_record(archive, writable_bytes_of(second));
        case ArchiveEvent::Load: return load(archive);
        case ArchiveEvent::Collect: return collect(archive);
        // The key word travels as a signed integer; the cast makes a set top bit a bit again and
        // not a sign.
        case ArchiveEvent::Key: return key(archive, static_cast<std::uint32_t>(integer_of(second)));
        case ArchiveEvent::SetPages: return set_pages(archive);
        case ArchiveEvent::Reset: return reset(archive);
        case ArchiveEvent::Item: return item(archive, integer_of(first), second.code());
        case ArchiveEvent::WindowClosing: return window_closing(archive);
        case ArchiveEvent::Release: return release(archive);
        case ArchiveEvent::NotesTitle: return notes_title(archive, writable_bytes_of(second));
        case ArchiveEvent::Duplicated: return duplicated(archive);
        case ArchiveEvent::EditStarted: return edit_started(archive);
        case ArchiveEvent::SubDialogConfirmed: return sub_dialog_confirmed(archive, second.code());
        case ArchiveEvent::BeforeSave: return before_save(archive);
        // Only 1 counts as inserted, whereas RecordType above takes any number but 0 as true.
        case ArchiveEvent::Saved: return saved(archive, integer_of(first) == 1);
        case ArchiveEvent::FindKey: return answer_of(find_key(archive, bytes_of(second)));
        case ArchiveEvent::BeforeDelete: return before_delete(archive, second.as<RecordId>());
        case ArchiveEvent::Deleted: return deleted(archive);
        case ArchiveEvent::SubDialogCancelled: return sub_dialog_cancelled(archive, second.code());
        case ArchiveEvent::CurrencyToggled: return currency_toggled(archive, integer_of(first) == 1);
        case ArchiveEvent::InitRow: return init_row(archive, writable_bytes_of(second));
        case ArchiveEvent::RowsGrown: return rows_grown(archive, integer_of(first), integer_of(second));
        case ArchiveEvent::ModifiersChanged: return modifiers_changed(archive, second.mask());
        case ArchiveEvent::PageChanged: return page_changed(archive, integer_of(first), integer_of(second));
    }
    // Reached by a value that no case names. The switch has no default, which lets a compiler warn
    // when an event is added without its case.
    return ok;
}
