// What the rows pages of both kinds of order do alike as an article is typed: whether the company repeats an
// article on its earlier row (a scanner's way), the unit that adds, the article's texts as text rows below it, and the
// choice among the articles that the typed code stands for.
#pragma once

#include "app/orders/order_class_prices.h"
#include "app/warehouse/discounts/class_hooks.h"
#include "framework/runtime/decimal.h"
#include "records/warehouse/dbmg.h"

#include <functional>
#include <string_view>
#include <utility>

/// The company types articles with a scanner: an article typed again adds to its earlier row.
bool repeats_order_articles();

/// One unit, in the company's quantity decimals.
Quantity one_order_unit();

/// The article's texts through `insert_rows`, which makes them text rows below its row: the notes (in whole lines, at
/// most 1,024 characters), then the extended description, as the company asks for them.
void insert_order_article_texts(const DBMGRecord& article, const std::function<void(std::string_view)>& insert_rows);

/// With the workstation's preference, a code that several articles share as alternative code offers them to choose;
/// true when their window opened. The code put back from there is not offered again. `State` is the window's, with
/// its `archive` and its `alternative_put`, `alternative_typed` and `alternative_chosen`.
template <class State>
bool offer_order_alternative_codes(State& state, const Text<16>& typed) {
    if (!offers_alternative_codes())
        return false;
    if (std::exchange(state.alternative_put, false))
        return false;
    state.alternative_typed = typed;
    state.alternative_chosen = offer_alternative_codes(*state.archive, typed);
    return state.alternative_chosen != nullptr;
}
