/*
 * Runs the open, folder and save dialogs and checks what the user proposes before accepting it.
 * GXGetFileEx and GXPutFileEx each give run_dialog a judge, which turns a proposal into a file
 * spec or explains the refusal in an alert. After a refusal the same dialog stays open and waits
 * for the next proposal, until one is accepted or the user cancels. The reply is filled in only
 * afterwards, with the type found by extension for reading and by the chosen filter for saving.
 */
#include "framework/ui/windows/file_dialogs.h"

#include "framework/platform/system_dialogs.h"
#include "framework/runtime/file_extension.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_tools.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/alerts.h"

namespace {

using platform::FileDialogKind;
using platform::FileProposal;

/// Gives the file when the proposal will do; otherwise it has told the user why not.
using Judge = std::function<std::optional<FileSpec>(const FileProposal&)>;

// Gives the empty result itself, so that a judge can show its message and refuse in one return
// statement.
std::nullopt_t refuse(std::string_view title, std::string_view reason) {
    show_alert(AlertFlags::Warning, title, reason);
    return std::nullopt;
}

std::optional<FileSpec> usable_spec(std::string_view title, const std::string& path) {
    const FileSpec spec = spec_from_native_path(path);
    // Tested before the general failure, which would otherwise catch this case too and give the
    // less exact reason.
    if (spec.status() == ER_NAME_TOO_LONG)
        return refuse(title, "Il nome o il percorso è troppo lungo.\nScegliere un nome o una cartella più brevi."_w);
    if (spec.status().failed())
        return refuse(title, "Il nome o il percorso contiene caratteri non ammessi.\nSceglierne un altro.");
    return spec;
}

std::optional<FileSpec> existing_spec(std::string_view title, const std::string& path, bool folder) {
    const std::optional<FileSpec> spec = usable_spec(title, folder && !path.ends_with('/') ? path + '/' : path);
    // An empty spec has already been explained by usable_spec, so no second alert follows. For a
    // file the kind must be exactly a file, so the path of a folder is refused as well.
    if (spec && (folder ? FAFolderExists(*spec).failed() : FAGetItemKind(*spec) != item_is_file))
        return refuse(title, folder ? "La cartella non esiste.\nSceglierne un'altra."
                                    : "Il file non esiste.\nSceglierne un altro.");
    return spec;
}

/// The path without the type's own extension, when the user typed it after a name.
std::string without_extension(const std::string& path, std::string_view extension) {
    if (extension.empty())
        return path;
    const std::string suffix = "." + TXToLower(to_utf8(extension));
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path counts as the
    // name. For "/d/A.TXT" and "txt" the name has 5 characters and the suffix 4, which leaves
    // "/d/A". In "/d/.txt" both have 4, and the path stays whole, since nothing would remain of
    // the name.
    const std::size_t name_size = path.size() - (path.rfind('/') + 1);
    if (name_size <= suffix.size() || TXToLower(path.substr(path.size() - suffix.size())) != suffix)
        return path;
    return path.substr(0, path.size() - suffix.size());
}

std::optional<FileSpec> spec_to_save(std::string_view title, const std::string& typed, std::string_view extension) {
    const std::string path = without_extension(typed, extension);
    const std::string name = from_utf8_lossy(path.substr(path.rfind('/') + 1));
    // The chosen type's own extension is already gone here, so whatever is still recognised as an
    // extension belongs to another type.
    if (FAExtensionCode(name) != FourCharCode::None)
        return refuse(title, "Non si può aggiungere una estensione al nome.\nScrivere il nome senza estensione, o con "
                             "quella del tipo di file scelto."_w);

    // Both "report" and "report." become "report.txt" for the extension "txt"; with no extension,
    // no dot is added.
    const std::string dot = extension.empty() || path.ends_with('.') ? "" : ".";
    const std::optional<FileSpec> spec = usable_spec(title, path + dot + to_utf8(extension));
    if (!spec)
        return std::nullopt;
    if (FAFolderExists(spec->without_name()).failed())
        return refuse(title, "La cartella non esiste.\nSceglierne un'altra, o crearla prima.");
    if (FAGetItemKind(*spec) > item_is_absent) {
        const std::string question = TXFormat("%s File già esistente.\nSostituire il File?"_w, spec->name());
        // Any answer but Yes counts as a refusal, which returns the user to the open dialog to
        // choose another name.
        if (show_alert(AlertFlags::YesNo | AlertFlags::Warning, title, question) != AlertAnswer::Yes)
            return std::nullopt;
    }
    return spec;
}

std::optional<FileSpec> run_dialog(platform::FileDialogRequest request, const FileSpec* folder, const Judge& judge) {
    if (folder) {
        // The caller may pass a file as the starting point; the dialog then opens in the folder
        // that contains it.
        const bool is_folder = FAGetItemKind(*folder) == item_is_folder;
        if (native_path(is_folder ? *folder : folder->without_name(), request.folder).failed())
            request.folder.clear();
    }
    // Not the folder the program was started in, which is rarely the user's: the user's documents.
    FileSpec documents;
    // Also reached when the caller's folder could not be turned into a native path. If the
    // documents folder fails too, the request goes out with an empty folder.
    if (request.folder.empty() &&
        FAGetSpecialFolder(SpecialFolder::Documents | SpecialFolder::OnlyTest, documents).succeeded() &&
        native_path(documents, request.folder).failed())
        request.folder.clear();

    // Lives until the function returns, so the menus also stay disabled during the alerts that a
    // judge shows.
    const MenusDisabled menus_disabled;
    platform::FileDialog dialog(request);
    for (;;) {
        std::optional<FileProposal> proposal;
        // The proposal is taken inside the condition and kept outside it, because taking it may
        // not be repeatable. It is looked at before the cancellation, so an empty one after the
        // wait means that the user cancelled.
        wait_for_system(SystemWait::Dialog, [&] { return (proposal = dialog.take_proposal()) || dialog.cancelled(); });
        if (!proposal)
            return std::nullopt;
        if (const std::optional<FileSpec> spec = judge(*proposal))
            return spec;
    }
}

void set_type(FileReply& reply, const FileTypeList& types, std::size_t index) {
    // An index past the end means no known type: no extension matched, or the list is empty. The
    // reply then keeps number 0 and no code. Otherwise index 2 gives number 3.
    if (index >= types.size())
        return;
    reply.type_number = static_cast<int>(index) + 1;
    reply.type_code = types[index].code;
}

std::string extension_of(FourCharCode code, std::span<const FileTypeName> names) {
    if (const auto named = std::ranges::find(names, code, &FileTypeName::code); named != names.end())
        return std::string(named->extension);
    // A code of fewer characters is cut at its first null character; without one, find gives npos
    // and the whole text is kept.
    const std::string characters = code_to_text(code);
    return characters.substr(0, characters.find('\0'));
}

} // namespace

int GXAddFileType(FileTypeList& list, FourCharCode code, std::string_view description,
                  std::optional<std::string_view> extension, std::span<const FileTypeName> names) {
    // An extension given as empty text is kept empty; only an absent one is looked up by code. The
    // count returned is also the new type's number, as numbering starts at 1.
    list.push_back({code, std::string(description), extension ? std::string(*extension) : extension_of(code, names)});
    return static_cast<int>(list.size());
}

ErrorCode GXGetFileType(const FileTypeList& list, int number, FileType& type) {
    // An empty list is reported before the number is looked at. With three types, 0 gives
    // ER_RANGE, 3 reads index 2 and 4 gives ER_NOT_FOUND; on an error, type is left untouched.
    if (list.empty())
        return ER_UNSUPPORTED;
    if (number < 1)
        return ER_RANGE;
    if (number > std::ssize(list))
        return ER_NOT_FOUND;
    type = list[number - 1];
    return ok;
}

std::vector<std::string> GXBuildFileFilter(const FileTypeList& list) {
    if (list.empty())
        return {"Tutti i file (*)"};
    std::vector<std::string> filters;
    // One line for each type, in list order, because GXPutFileEx uses the number of the chosen
    // filter as an index into the same list.
    for (const FileType& type : list) {
        const std::string name = type.description.empty() ? TXFormat("Files di tipo %R", type.code) : type.description;
        filters.push_back(name + (type.extension.empty() ? " (*)" : " (*." + type.extension + ")"));
    }
    return filters;
}

bool GXGetFileEx(FileReply& reply, const FileSpec* initial_folder, const FileTypeList& types, GetFileFlags flags,
                 std::string_view prompt) {
    const bool folder = flags == GetFileFlags::Folder;
    const std::optional<FileSpec> chosen = run_dialog(
        {.kind = folder ? FileDialogKind::Folder : FileDialogKind::Open,
         .title = std::string(prompt),
         .filters = GXBuildFileFilter(types)},
        initial_folder, [&](const FileProposal& proposal) { return existing_spec(prompt, proposal.path, folder); });

    // On cancel the reply keeps just the folder of its earlier spec. The type fields are reset in
    // both cases.
    reply = {.success = chosen.has_value(), .spec = chosen.value_or(reply.spec.without_name())};
    if (chosen && !folder) {
        // The type follows from the file's name, not from the filter that was active. Case is
        // ignored, and the first type with that extension wins.
        const std::string extension = TXToLower(FAGetExtension(chosen->name()));
        const auto type = std::ranges::find(types, extension, [](const FileType& t) { return TXToLower(t.extension); });
        set_type(reply, types, type - types.begin());
    }
    return reply.success;
}

bool GXPutFileEx(FileReply& reply, const FileSpec* initial_folder, const FileTypeList& types, std::string_view prompt,
                 std::string_view default_name) {
    std::size_t type = 0;
    const auto judge = [&](const FileProposal& proposal) {
        // Overwritten at every proposal; the last one is the one accepted, so the index fits the
        // file when the dialog succeeds.
        type = proposal.filter;
        return spec_to_save(prompt, proposal.path, type < types.size() ? types[type].extension : "");
    };
    const std::optional<FileSpec> chosen = run_dialog({.kind = FileDialogKind::Save,
                                                       .title = std::string(prompt),
                                                       .name = std::string(default_name),
                                                       .filters = GXBuildFileFilter(types)},
                                                      initial_folder, judge);

    // Unlike in GXGetFileEx, a cancelled dialog leaves the whole earlier spec in the reply, name
    // included.
    reply = {.success = chosen.has_value(), .spec = chosen.value_or(reply.spec)};
    if (chosen)
        set_type(reply, types, type);
    return reply.success;
}
