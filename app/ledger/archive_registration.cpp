/*
 * Declares an archive and registers its selectors unless a handler is already there.
 */
#include "app/ledger/archive_registration.h"

#include <utility>

void declare_ledger_archive(ArchiveDecl declaration, std::shared_ptr<ArchiveSelectors> selectors) {
    // Copied out first, since the declaration is moved away on the next line.
    const FourCharCode archive = declaration.archive;
    declare_archive(std::move(declaration));
    if (!get_archive_handler(archive))
        register_archive_handler(archive, std::move(selectors));
}
