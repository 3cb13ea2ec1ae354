/*
 * Holds the one shared state, built on the first call.
 */
#include "app/archives/archive_windows.h"

ArchiveWindowsState& archive_windows() {
    static ArchiveWindowsState state;
    return state;
}
