// The codes that a company gives its new articles by itself: the article code, the bar code and the distributor's
// code, each built from a counter. The window proposes them, and the inserting transaction gives them for good.
#pragma once

#include "framework/runtime/text.h"

#include <cstdint>
#include <optional>

/// How a company's article codes are laid out; the program's edition chooses.
enum class ArticleCodeLayout {
    Plain,           ///< the number in 6 digits
    Prefixed,        ///< a prefix of 3, then the number in 7 digits
    CustomerEdition, ///< a prefix of 3, 4 characters of the category, then the number in 5 digits
};

/// Nothing when the number does not fit its layout: cutting it would repeat an earlier code.
std::optional<Text<16>> build_article_code(ArticleCodeLayout layout, std::int64_t number, const Text<4>& prefix,
                                           const Text<6>& category);
/// The first 9 characters of the company's bar-code base, the counter in 3 digits and the EAN-13 check digit; nothing
/// when the counter has more than 3 digits or the base is not numeric.
std::optional<Text<16>> build_article_barcode(const Text<16>& base, std::int64_t counter);
/// "2", the number in 11 digits and the EAN-13 check digit; nothing when it has more.
std::optional<Text<16>> build_vuvozivi_code(std::int64_t number);
