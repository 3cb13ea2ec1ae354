// The tag that the first line of a price file sent by a supplier begins with, which tells its kind.
#pragma once

#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/four_char_code.h"

/// The first four characters of the file's first line when they are one of the tags of the price files (`OPGT`,
/// `PRAP`, `PRCP`, `OPDS`, `ACQD`, `BALD`, `BARB`); None for any other, and when the file cannot be read.
FourCharCode read_price_file_tag(const FileSpec& file);
