// What the tests of an order's rows page type into its rows: quantities and prices at the preset company's two
// decimals, and the articles that the rows name.
#pragma once

#include "framework/runtime/decimal.h"
#include "records/warehouse/dbmg.h"

#include <string>
#include <string_view>

inline Quantity pieces(int count) { return Quantity::from_units(count * 100, 2); }
inline AmountPair euros(int count) { return {{}, Amount::from_units(count * 100, 2)}; }
inline std::string text_of(const auto& text) { return std::string(text.trimmed()); }

/// A piece article of the VAT code 22, "Articolo" and its code as its description.
inline DBMGRecord article(std::string_view code, ArticleType type = ArticleType::Standard) {
    DBMGRecord made{};
    made.code = Text<16>(code);
    made.description = Text<40>(std::string("Articolo ") + std::string(code));
    made.unit = Text<4>("PZ");
    made.vat_code = Text<4>("22");
    made.type = type;
    return made;
}
