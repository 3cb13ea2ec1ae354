// Whether the parts of an Italian address and an e-mail address are written as the post and the mail expect them.
// Each answers true for a blank text: what is missing is another matter.
#pragma once

#include <span>
#include <string_view>

/// Five digits.
bool is_italian_postcode(std::string_view postcode);

/// One of the two-letter codes of the Italian provinces (and metropolitan cities), in either case.
bool is_italian_province(std::string_view province);
/// The codes that `is_italian_province` knows, in alphabetical order.
std::span<const std::string_view> italian_province_codes();

/// A name, "@" and a domain with a dot inside it, with no blank; several addresses may be separated by ";" or ",".
bool is_plausible_email(std::string_view address);
