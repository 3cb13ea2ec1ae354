// Handlers for the archives that have no window yet: with one, the program knows the archive and gives it a descriptor
// at the next login.
#pragma once

#include "app/shell/archive_desc.h"

#include <initializer_list>

/// Hears every event and does nothing.
inline ErrorCode bare_archive_handler(ArchiveDesc&, ArchiveEvent, Arg, Arg) { return ok; }

/// A bare handler for each of those archives that has none.
inline void add_bare_archive_handlers(std::initializer_list<FourCharCode> archives) {
    for (const FourCharCode archive : archives)
        if (get_archive_handler(archive) == nullptr)
            register_archive_handler(archive, bare_archive_handler);
}
