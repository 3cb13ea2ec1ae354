// The ways in which the text of an edit field lies in a data record.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/ui/dialogs/window_def.h"

#include <string>

std::string load_text(TextStorage storage, ByteView room);
/// A text is cut to fit. False, and nothing is stored, when an integer is given no number or one too large for it.
bool store_text(TextStorage storage, ByteSpan room, std::string_view text);
