/*
 * Installs the files in the "Fonts" subfolder of the shared resource folder; a missing subfolder
 * counts as success, and entries without a native path are skipped.
 */
#include "framework/runtime/files/folders.h"
#include "framework/ui/graphics/fonts.h"

ErrorCode GXLoadPrivateFonts() {
    FileSpec shared;
    TRY(FAGetSharedResFolder(shared));
    FileSpec folder;
    if (FAFolderExists(shared.with_name("Fonts"), &folder).failed())
        return ok;

    return FAScanFolder(folder, false, [](const FileSpec& entry, bool is_folder) {
        if (std::string path; !is_folder && native_path(entry, path).succeeded())
            install_font_file(path);
        return ok;
    });
}
