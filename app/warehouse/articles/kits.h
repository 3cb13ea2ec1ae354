// The forms of kits and associated articles: the kit's head and its component rows, and the article that stands for
// a primary one; and the text rows that a kit typed on a row of an order or a document brings with it.
#pragma once

#include "app/archives/articles.h"
#include "framework/ui/forms/form_view.h"
#include "records/rules/kit_prices.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

/// The head of a kit: its codes, its total, and the repricing of its rows to a wanted total or by a variation.
ErrorCode kit_head_field_proc(FieldCall& call);
/// The rows of a kit: a component's code fills its row; a kit is refused as a component.
ErrorCode kit_rows_field_proc(FieldCall& call);
/// An associated article: its primary, a standard article, gives its description and category; a primary whose
/// chain of associated articles comes back to this one is refused.
ErrorCode associated_field_proc(FieldCall& call);

/// A kit typed on a row, with its components, for the rows that take its place.
struct TypedKit {
    DBMGRecord kit;
    std::vector<KitComponent> parts;
};
/// The kit that the code names in the warehouse, with its components. None when the code names no article, or when
/// the kit has no components: the user is told, and the row keeps the kit's code to be corrected. A failure to read
/// the components is reported, unless the database showed it itself, and passed up: the row keeps the kit to try again.
ErrorOr<std::optional<TypedKit>> read_typed_kit(const Text<16>& code, Warehouse warehouse);

/// The codes of the text rows that a kit brings: the row that heads its components with its description, the row
/// over the components, and the row that stands for a kit whose alternative code names no article.
inline const Text<16> kit_header_code("#Articolo in Kit");
inline const Text<16> kit_parts_code("#Composto da:   ");
inline const Text<16> kit_article_missing_code("#Articolo N/D   ");

/// The article's extended description, which the text rows under its component carry.
inline std::string_view extended_text(const DBMGRecord& article) { return article.long_description.trimmed(); }

/// A component's kit row as its price is worked out: its quantity, price and discount, and the component's own sale
/// price for a row priced -1.
KitRowPrice kit_row_price(const KitComponent& part);
/// What one kit is worth by its rows: each row's price (the component's own for -1) times its quantity, less its
/// discount. Components that the articles lack are worth nothing: they give no row.
AmountPair kit_value(const CompanyRules& rules, std::span<const KitComponent> parts);
