// What the rows pages of both kinds of order do alike as an article is typed: whether the company repeats an
// article on its earlier row (a scanner's way), the unit that adds, and the article's texts as text rows below it.
#pragma once

#include "database/types.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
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

/// The article that a code typed on a row stands for, by its code, alternative code or bar code, followed to the one a
/// linked article names (a ring of them is refused), and read with its stock of `warehouse`; `code` becomes its code.
/// Its record id; msg::code_not_found when there is none.
ErrorOr<RecordId> find_typed_order_article(Text<16>& code, Warehouse warehouse, DBMGRecord& article);
