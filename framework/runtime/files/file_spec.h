// The name of a file or folder as records and preferences store it, and its translation to a path of this system.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/stored.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/text_format.h"

#include <array>
#include <string>
#include <string_view>

/// A drive, a folder and a name, in Windows-1252 with backslashes. Capitals and small letters name the same file.
///
/// A text that is refused stays in its part, which makes every operation on it fail the same way until that
/// part is set again. A text is never cut, because a cut path names another file.
class FileSpec {
public:
    static constexpr std::size_t max_folder_length = 255;
    static constexpr std::size_t max_name_length = 63;

    /// A letter, or 0 for none.
    char drive() const { return static_cast<char>(drive_.get()); }
    /// Starts with a backslash unless it is relative to the current folder.
    std::string_view folder() const;
    /// Empty for a folder. It may lead into sub-folders, but never out of folder().
    std::string_view name() const;

    void set_drive(char letter) { drive_ = static_cast<std::uint8_t>(letter); }
    void set_folder(std::string_view folder);
    void set_name(std::string_view name);

    /// ok, ER_BAD_NAME or ER_NAME_TOO_LONG.
    ErrorCode status() const;

    FileSpec with_name(std::string_view name) const;
    /// The folder that holds the file.
    FileSpec without_name() const { return with_name({}); }

    friend bool operator==(const FileSpec& a, const FileSpec& b) {
        return a.drive() == b.drive() && a.folder() == b.folder() && a.name() == b.name();
    }

private:
    Int16 drive_;
    std::array<char, max_folder_length + 1> folder_{};
    std::array<char, max_name_length + 1> name_{};
};

static_assert(sizeof(FileSpec) == 322 && alignof(FileSpec) == 1);

/// The one way from a spec to a UTF-8 path. Components that exist are spelt as they are on the disk; a drive is the
/// folder drives/<letter> of the program folder; a network path gives ER_FOLDER_NOT_FOUND.
ErrorCode native_path(const FileSpec& spec, std::string& path);

/// The one way back. A path that ends with '/' names a folder. What does not fit is told by the result's status().
FileSpec spec_from_native_path(std::string_view path);

/// The result of this thread's last operation on a spec or a file.
ErrorCode FAGetLastError();

enum class SpecPart { None = 0, Drive = 1, Folder = 2, Name = 4, All = 7, FormattedName = 8 };
FLAG_ENUM(SpecPart);

/// Copies `base`, if any, then sets the chosen parts. With FormattedName, `name` is a format for TXFormat, and so
/// must never be text from outside.
ErrorCode FASetFileSpec(FileSpec& spec, const FileSpec* base, SpecPart parts, char drive, std::string_view folder,
                        std::string_view name, std::initializer_list<FormatArgument> arguments = {});

/// Takes either separator. Without `clear`, a drive or folder that the text lacks stays as it is.
ErrorCode FASpecFromText(FileSpec& spec, std::string_view text, bool clear = true);
/// As FASpecFromText, for a text that ends at its first zero byte.
ErrorCode FASpecFromPath(FileSpec& spec, std::string_view path, bool clear = true);
ErrorCode FAPathToSpec(FileSpec& spec, std::string_view path, bool clear = true);

/// The text that FASpecFromText reads. Folder also prints the drive, and Name also the folder.
std::string FASpecToPath(const FileSpec& spec, SpecPart parts = SpecPart::All);

enum class Normalize { None = 0, NameIsFolder = 1, AddBackslash = 2, RemoveBackslash = 4 };
FLAG_ENUM(Normalize);

struct NormalizedSpec {
    FileSpec parent;
    bool is_folder = false;
    /// It named an absolute folder, or the current one, and was left as it was.
    bool was_complete = false;
};

/// Moves into the drive and the folder whatever of them stands in the name.
ErrorCode FANormalizeSpec(FileSpec& spec, NormalizedSpec* outcome = nullptr, Normalize flags = Normalize::None);

/// The folder without trailing backslashes, or with exactly one.
std::string FAFixTrailingBackslash(std::string_view folder, bool add);
std::string_view FAStripTrailingBackslash(std::string_view text);

/// Only the file's own name: without sub-folders, and without the dots and blanks that may trail it.
std::string FAGetFullPath(const FileSpec& spec);

/// Wraps the file's own name. Gives the new length, or -1 with nothing changed when it would not fit.
ErrorCode FASetNameAffixes(FileSpec& spec, std::string_view prefix, std::string_view suffix);

/// "a.txt" gives 'TXT '; None without an extension.
FourCharCode FATypeFromExtension(std::string_view name);
/// What follows the last dot, or nothing.
std::string_view FAGetExtension(std::string_view name);

FileSpec& FASpecInitDriveC(FileSpec& spec);
