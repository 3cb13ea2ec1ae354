// What the rows pages of both kinds of order do alike as an article is typed: whether the company repeats an
// article on its earlier row (a scanner's way), the unit that adds, and the article's texts as text rows below it.
#pragma once

#include "framework/runtime/decimal.h"
#include "records/warehouse/dbmg.h"

#include <functional>
#include <string_view>

/// The company types articles with a scanner: an article typed again adds to its earlier row.
bool repeats_order_articles();

/// One unit, in the company's quantity decimals.
Quantity one_order_unit();

/// The article's texts through `insert_rows`, which makes them text rows below its row: the notes (in whole lines, at
/// most 1,024 characters), then the extended description, as the company asks for them.
void insert_order_article_texts(const DBMGRecord& article, const std::function<void(std::string_view)>& insert_rows);
