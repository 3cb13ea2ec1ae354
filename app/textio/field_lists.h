// The fields of an archive that a user may choose for a text file, and the field map of those chosen.
#pragma once

#include "app/shell/text_exchange.h"

#include <span>
#include <vector>

/// A field of an archive's record as the lists show it: its Italian title and its place in the dictionary.
using FieldListEntry = ExchangeField;

/// The fields of the archive's kind-0 head layout (the prices' layout for DBLP and FIGE), in the order of its
/// description; an element of an array titled with its index ("Scadenza 3"). Never the stamps of the record head, nor
/// a secret such as a password.
std::vector<FieldListEntry> archive_field_list(FourCharCode archive);

/// The flat field map of the first `count` entries (all of them with -1): TAB ends a field, CR and VT a record.
ItemSet build_import_field_map(std::span<const FieldListEntry> entries, int count = -1);
