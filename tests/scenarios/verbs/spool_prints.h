// A print saved to disk for the scenarios of the preview, apart from their verbs: the print engine's names and the
// dialogs' cannot meet in one file.
#pragma once

#include "framework/runtime/error.h"

#include <string>

/// Rows of zones, "Zona 1" to "Zona N", whose codes ("NO" in the first row) open the zone they name, saved as the
/// spool file of a print to disk.
ErrorCode save_zone_print(const std::string& path, int rows);
