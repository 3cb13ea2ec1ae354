// Putting any text into an address.
#pragma once

#include <string>
#include <string_view>

/// All that has a meaning in an address, and so must stay as it is in one that is already put together.
inline constexpr std::string_view address_punctuation = "!$%&'()*+,/:;=?@[]";

/// Writes as %XX every byte but ASCII letters, digits, "-._~" and those in `kept`.
std::string percent_encoded(std::string_view text, std::string_view kept = {});
