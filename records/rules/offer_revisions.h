// The revision of an offer sent again: "01" for the first, then the next number after the last point ("02", "1.10"),
// or a revision below the current one ("02.01").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Whether the revision follows the current one at its own level, or opens a level below it.
enum class RevisionStep { Next, Below };

/// The revision after `current` (none: the offer has none yet), blank-padded to `width`. A revision that does not fit
/// is `width` dashes, which the user sees and corrects by hand.
std::string next_revision_code(std::optional<std::string_view> current, RevisionStep step, std::size_t width);
