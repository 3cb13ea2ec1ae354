// Asking the user for a file to read, a name to write or a folder.
#pragma once

#include "framework/runtime/files/file_spec.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

struct FileType {
    FourCharCode code = FourCharCode::None;
    std::string description;
    std::string extension; ///< without its dot
};

/// Types are numbered from 1. An empty list stands for all files.
using FileTypeList = std::vector<FileType>;

inline const FileTypeList all_files;

struct FileTypeName {
    FourCharCode code;
    std::string_view extension;
};

/// With no extension it is the one that `names` has for the code, or else the code's own characters. Gives the count.
int GXAddFileType(FileTypeList& list, FourCharCode code, std::string_view description,
                  std::optional<std::string_view> extension = {}, std::span<const FileTypeName> names = {});
ErrorCode GXGetFileType(const FileTypeList& list, int number, FileType& type);
/// The lines of a dialog's choice of types, such as "Text File (*.txt)".
std::vector<std::string> GXBuildFileFilter(const FileTypeList& list);

struct FileReply {
    bool success = false;
    int type_number = 0;
    FourCharCode type_code = FourCharCode::None;
    FileSpec spec;
};

enum class GetFileFlags { File = 0, Folder = 1 };

// The menus are disabled while a dialog is open. Each of these is true when the user chose.

bool GXGetFileEx(FileReply& reply, const FileSpec* initial_folder, const FileTypeList& types, GetFileFlags flags,
                 std::string_view prompt);
/// The user types a bare name, and gets the extension of the chosen type.
bool GXPutFileEx(FileReply& reply, const FileSpec* initial_folder, const FileTypeList& types, std::string_view prompt,
                 std::string_view default_name = {});

inline bool GXGetFile(FileReply& reply, const FileTypeList& types, GetFileFlags flags, std::string_view prompt) {
    return GXGetFileEx(reply, nullptr, types, flags, prompt);
}
inline bool GXPutFile(FileReply& reply, const FileTypeList& types, std::string_view prompt,
                      std::string_view default_name = {}) {
    return GXPutFileEx(reply, nullptr, types, prompt, default_name);
}
inline FileSpec GXReplyFileSpec(const FileReply& reply) { return reply.spec; }
