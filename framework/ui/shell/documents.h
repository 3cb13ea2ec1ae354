// The documents named on the command line.
#pragma once

#include "framework/runtime/files/file.h"

#include <span>
#include <string>
#include <vector>

enum class ShellDocumentFlags : std::uint32_t { None = 0, File = 1, Folder = 2, CheckFailed = 0x80000000 };
FLAG_ENUM(ShellDocumentFlags);

/// SHCheckDocuments fills the flags, the result and the information.
struct DocumentEntry {
    ShellDocumentFlags flags = ShellDocumentFlags::None;
    ErrorCode result;
    FileInfo info;
    FileSpec spec;
};

using DocumentList = std::vector<DocumentEntry>;

inline constexpr std::size_t max_documents = 64;

/// Each argument (UTF-8) is one document; of too many, the last ones count. With none the shell's list stays.
void SHParseCommandLineFiles(std::span<const std::string> arguments);
/// Empties the shell's list.
void SHNewDocumentList();
void SHAddDocument(const DocumentEntry& entry);
/// Hands the shell's list over.
DocumentList SHTakeDocumentList();

inline int SHDocListCount(const DocumentList& list) { return static_cast<int>(list.size()); }
/// From 1; none outside the list.
const DocumentEntry* SHDocListEntry(const DocumentList& list, int number);
ErrorCode SHGetDocument(const DocumentList& list, int number, DocumentEntry& entry);
/// Reads every entry's file information again, and gives the first failure.
ErrorCode SHCheckDocuments(DocumentList& list);
