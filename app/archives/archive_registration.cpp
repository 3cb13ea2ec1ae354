/*
 * Declares an archive's windows, then gives the archive its selectors.
 */
#include "app/archives/archive_registration.h"

#include <utility>

void declare_archive_windows(ArchiveDecl declaration, std::shared_ptr<ArchiveSelectors> selectors) {
    // Read first, because the next line moves the declaration away.
    const FourCharCode archive = declaration.archive;
    declare_archive(std::move(declaration));
    if (!get_archive_handler(archive))
        register_archive_handler(archive, std::move(selectors));
}
