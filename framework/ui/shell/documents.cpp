/*
 * Turns command-line arguments into a list of documents kept in the shell's globals, from which
 * the list is taken over as a whole. The lookup and checking functions work on a list that the
 * caller passes in, not on the shell's own.
 */
#include "framework/ui/shell/documents.h"

#include "framework/ui/shell/shell.h"

#include <filesystem>
#include <utility>

namespace {

/// A document stays the same one when the program changes its current folder.
FileSpec document_spec(const std::string& argument) {
    std::error_code failure;
    const std::filesystem::path path = std::filesystem::absolute(argument, failure);
    // If no absolute path can be made, the argument is used as given. Normalizing works on the
    // text alone and does not follow links.
    return spec_from_native_path(failure ? argument : path.lexically_normal().string());
}

} // namespace

void SHParseCommandLineFiles(std::span<const std::string> arguments) {
    DocumentList documents;
    // Of 70 arguments, the 7th to the 70th are read. Empty ones are skipped only after this cut,
    // so they still use up places.
    for (const std::string& argument : arguments.last(std::min(arguments.size(), max_documents)))
        if (!argument.empty())
            documents.push_back({.spec = document_spec(argument)});
    if (!documents.empty())
        shell_globals().documents = std::move(documents);
}

void SHNewDocumentList() { shell_globals().documents.clear(); }
void SHAddDocument(const DocumentEntry& entry) { shell_globals().documents.push_back(entry); }
DocumentList SHTakeDocumentList() { return std::exchange(shell_globals().documents, {}); }

const DocumentEntry* SHDocListEntry(const DocumentList& list, int number) {
    return number >= 1 && number <= SHDocListCount(list) ? &list[number - 1] : nullptr;
}

ErrorCode SHGetDocument(const DocumentList& list, int number, DocumentEntry& entry) {
    const DocumentEntry* const found = SHDocListEntry(list, number);
    if (!found)
        return ER_RANGE;
    entry = *found;
    return ok;
}

ErrorCode SHCheckDocuments(DocumentList& list) {
    ErrorCode first_failure = ok;
    for (DocumentEntry& entry : list) {
        const ErrorCode result = FAGetFileInfo(entry.spec, entry.info);
        // A result above ok is stored as ok, so the entry keeps only failures or plain success.
        entry.result = std::min(result, ok);
        if (result.failed())
            entry.flags = ShellDocumentFlags::CheckFailed;
        else
            entry.flags =
                has(entry.info.flags, FileInfo::Flag::Folder) ? ShellDocumentFlags::Folder : ShellDocumentFlags::File;
        // Once a failure is held, later entries are still checked but no longer change the answer.
        if (first_failure.succeeded())
            first_failure = entry.result;
    }
    return first_failure;
}
