/*
 * Holds a file's drive, folder and name in fixed fields, checks them, and converts between them
 * and backslash paths. The setters return nothing: a field keeps enough trace of a text it could
 * not take for FileSpec::status() to report it afterwards. Functions that change a spec therefore
 * set its parts first and then pass status() through remember(), which is where FAGetLastError
 * finds the outcome. Normalising and affixing work on the text alone, without looking at the disk.
 */
#include "framework/runtime/files/file_spec.h"

#include "framework/runtime/files/system_calls.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <cstring>

using files::remember;

namespace {

constexpr auto npos = std::string_view::npos;

template <std::size_t Size>
std::string_view text_in(const std::array<char, Size>& field) {
    // A completely filled field has no terminator, so the scan is bounded; the view is then Size
    // long, one more than a valid text.
    return {field.data(), strnlen(field.data(), Size)};
}

/// A text that is too long leaves no room for the terminator, by which status() knows it.
template <std::size_t Size>
std::array<char, Size> field_for(std::string_view text) {
    std::array<char, Size> field{};
    // A 64-character name fills all 64 bytes and reads back as 64, above the limit of 63. A zero
    // byte inside the text is replaced, since it would otherwise end the text early and hide the
    // rest from status().
    std::ranges::replace_copy(text.substr(0, Size), field.begin(), '\0', files::refused_character);
    return field;
}

bool is_drive_letter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

bool starts_with_drive(std::string_view text) { return text.size() > 1 && text[1] == ':'; }

/// A name may lead into sub-folders. A root or a drive at its start would take it elsewhere.
bool could_leave_folder(std::string_view name) {
    // The added backslashes let one search find ".." as a whole component anywhere: "..\x" and
    // "a\.." match, "a..b" does not. A slash is refused because set_name, unlike set_folder, does
    // not convert it.
    return name.starts_with('\\') || starts_with_drive(name) || name.find('/') != npos ||
           ('\\' + std::string(name) + '\\').find("\\..\\") != npos;
}

/// Where the last component starts.
std::size_t leaf_start(std::string_view path) { return path.rfind('\\') + 1; }

// Moves the first `length` characters of the name to the end of the folder: "\docs" and "a\b.txt"
// with 2 become "\docs\a\" and "b.txt". An empty folder gets no backslash, which would turn a
// relative path into an absolute one. `name` views the spec's own field, so the name must be set
// last.
void move_name_into_folder(FileSpec& spec, std::size_t length) {
    const std::string_view name = spec.name();
    const std::string folder = spec.folder().empty() ? "" : FAFixTrailingBackslash(spec.folder(), true);
    spec.set_folder(folder + std::string(name.substr(0, length)));
    spec.set_name(name.substr(length));
}

// With a name, the parent is the folder itself. Without one, the folder loses its last component:
// "\a\b\" gives "\a\". The root strips to nothing and stays its own parent.
FileSpec parent_of(const FileSpec& spec) {
    FileSpec parent = spec.without_name();
    if (spec.name().empty()) {
        const std::string folder = FAFixTrailingBackslash(spec.folder(), false);
        if (!folder.empty())
            parent.set_folder(folder.substr(0, leaf_start(folder)));
    }
    return parent;
}

} // namespace

std::string_view FileSpec::folder() const { return text_in(folder_); }
std::string_view FileSpec::name() const { return text_in(name_); }

void FileSpec::set_folder(std::string_view folder) {
    folder_ = field_for<max_folder_length + 1>(folder);
    std::ranges::replace(folder_, '/', '\\');
}

void FileSpec::set_name(std::string_view name) { name_ = field_for<max_name_length + 1>(name); }

ErrorCode FileSpec::status() const {
    if (folder().size() > max_folder_length || name().size() > max_name_length)
        return ER_NAME_TOO_LONG;
    if (folder().find(files::refused_character) != npos || name().find(files::refused_character) != npos)
        return ER_BAD_NAME;
    if (could_leave_folder(name()) || (drive() != 0 && !is_drive_letter(drive())))
        return ER_BAD_NAME;
    return ok;
}

FileSpec FileSpec::with_name(std::string_view name) const {
    FileSpec named = *this;
    named.set_name(name);
    return named;
}

ErrorCode FAGetLastError() { return files::last_result; }

ErrorCode FASetFileSpec(FileSpec& spec, const FileSpec* base, SpecPart parts, char drive, std::string_view folder,
                        std::string_view name, std::initializer_list<FormatArgument> arguments) {
    // Built apart, because the texts may lie inside `spec`.
    FileSpec built = base ? *base : spec;
    if (has(parts, SpecPart::Drive))
        built.set_drive(drive);
    if (has(parts, SpecPart::Folder))
        built.set_folder(folder);
    // Name wins when FormattedName is given as well.
    if (has(parts, SpecPart::Name))
        built.set_name(name);
    else if (has(parts, SpecPart::FormattedName))
        built.set_name(TXVFormat(name, arguments));
    spec = built;
    return remember(spec.status());
}

// "C:\docs\a.txt" gives drive C, folder "\docs\" and name "a.txt". The name is replaced even by an
// empty one, whatever `clear` says. `spec` takes the parsed parts even when their status is a
// failure.
ErrorCode FASpecFromText(FileSpec& spec, std::string_view text, bool clear) {
    FileSpec parsed = clear ? FileSpec() : spec;
    if (starts_with_drive(text)) {
        parsed.set_drive(text.front());
        text.remove_prefix(2);
    }
    // Without a separator, npos + 1 wraps to 0 and the whole text is the name.
    const std::size_t name_start = text.find_last_of("\\/") + 1;
    if (name_start > 0)
        parsed.set_folder(text.substr(0, name_start));
    parsed.set_name(text.substr(name_start));
    spec = parsed;
    return remember(spec.status());
}

ErrorCode FASpecFromPath(FileSpec& spec, std::string_view path, bool clear) {
    return FASpecFromText(spec, path.substr(0, path.find('\0')), clear);
}

ErrorCode FAPathToSpec(FileSpec& spec, std::string_view path, bool clear) { return FASpecFromPath(spec, path, clear); }

std::string FASpecToPath(const FileSpec& spec, SpecPart parts) {
    if (parts == SpecPart::None)
        parts = SpecPart::All;
    std::string path;
    // A network folder starts with two backslashes and has no place for a drive in front.
    if (has(parts, SpecPart::Drive | SpecPart::Folder) && spec.drive() != 0 && !spec.folder().starts_with("\\\\"))
        path = {spec.drive(), ':'};
    // Folder and name are joined with nothing between them, so the separator has to be the
    // backslash that ends the folder, as FASpecFromText stores it.
    if (has(parts, SpecPart::Folder | SpecPart::Name))
        path += spec.folder();
    if (has(parts, SpecPart::Name))
        path += spec.name();
    return path;
}

ErrorCode FANormalizeSpec(FileSpec& spec, NormalizedSpec* outcome, Normalize flags) {
    TRY(remember(spec.status()));
    // These specs are returned untouched, so the backslash flags have no effect on them and
    // `parent` is the spec itself.
    if (spec.name().empty() && (spec.folder().empty() || spec.folder().starts_with('\\'))) {
        if (outcome)
            *outcome = {.parent = spec, .is_folder = true, .was_complete = true};
        return ok;
    }

    // With NameIsFolder the whole name moves; otherwise only what stands before its last
    // component, so "sub\" still ends up as a folder with an empty name.
    const bool name_is_folder = has(flags, Normalize::NameIsFolder) && !spec.name().empty();
    if (const std::size_t length = name_is_folder ? spec.name().size() : leaf_start(spec.name()); length > 0)
        move_name_into_folder(spec, length);
    // An overlong folder must not be rewritten here: stripping backslashes from its truncated text
    // could make it short enough to pass the check below.
    if (name_is_folder && spec.status().succeeded())
        spec.set_folder(FAFixTrailingBackslash(spec.folder(), true));
    TRY(remember(spec.status()));

    if (spec.name().empty() && has(flags, Normalize::AddBackslash | Normalize::RemoveBackslash))
        spec.set_folder(FAFixTrailingBackslash(spec.folder(), has(flags, Normalize::AddBackslash)));
    if (outcome)
        *outcome = {.parent = parent_of(spec), .is_folder = spec.name().empty()};
    // Adding a backslash to a folder of 255 characters makes it too long, hence another check.
    return remember(spec.status());
}

// A text of backslashes only, or an empty one, becomes "" or, with `add`, "\".
std::string FAFixTrailingBackslash(std::string_view folder, bool add) {
    std::string fixed(folder.substr(0, folder.find_last_not_of('\\') + 1));
    if (add)
        fixed += '\\';
    return fixed;
}

// Takes off one backslash at most. The result views the caller's text and must not outlive it.
std::string_view FAStripTrailingBackslash(std::string_view text) {
    if (text.ends_with('\\'))
        text.remove_suffix(1);
    return text;
}

std::string FAGetFullPath(const FileSpec& spec) {
    const std::string_view name = spec.name().substr(leaf_start(spec.name()));
    return std::string(name.substr(0, name.find_last_not_of(". ") + 1));
}

// Sub-folders in the name stay in front: "sub\a.txt" with "~" and ".bak" becomes "sub\~a.txt.bak",
// and the result 14 counts them too.
ErrorCode FASetNameAffixes(FileSpec& spec, std::string_view prefix, std::string_view suffix) {
    constexpr ErrorCode does_not_fit = -1;
    TRY(remember(spec.status()));
    std::string name(spec.name().substr(0, leaf_start(spec.name())));
    name.append(prefix).append(FAGetFullPath(spec)).append(suffix);
    // Tested before set_name, which would store the overlong text and spoil the spec.
    if (name.size() > FileSpec::max_name_length)
        return remember(does_not_fit);
    spec.set_name(name);
    TRY(remember(spec.status()));
    return static_cast<int>(name.size());
}

FourCharCode FATypeFromExtension(std::string_view name) {
    constexpr std::size_t longest_extension = 8;
    if (name.find('.') == npos)
        return FourCharCode::None;
    std::string_view extension = FAGetExtension(name).substr(0, longest_extension);
    // Of the first eight characters the last four count: "backupfile" is cut to "backupfi" and
    // gives 'UPFI'.
    if (extension.size() > sizeof(FourCharCode))
        extension.remove_prefix(extension.size() - sizeof(FourCharCode));
    return code_from_text(TXToUpper(extension));
}

std::string_view FAGetExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == npos ? std::string_view() : name.substr(dot + 1);
}

// Folder and name are left empty. Returns its argument, so that the call can stand inside an
// expression.
FileSpec& FASpecInitDriveC(FileSpec& spec) {
    spec = {};
    spec.set_drive('C');
    return spec;
}
