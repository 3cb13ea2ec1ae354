// The articles of a physical inventory: the ranges of its form in the order chosen, the deposit titles counted, and
// each article's book and counted quantities there.
#pragma once

#include "database/scan.h"
#include "framework/runtime/bytes.h"
#include "records/warehouse/dbmg.h"

#include <optional>

/// The orders of the article scan, as the window's pop-up numbers them.
enum class InventoryOrder { Code = 1, Description, CategoryAndCode, CategoryAndDescription, AlternativeCode, Barcode };

/// The form's ranges; a blank field does not limit.
struct InventoryRanges {
    InventoryOrder order = InventoryOrder::Code;
    Text<16> from_code;
    Text<16> to_code;
    Text<6> from_category;
    Text<6> to_category;
    Text<6> supplier;
    Text<2> product_type;
};

enum class RangeMatch { Take, Skip, End };

/// Whether the article is counted: types other than standard and articles outside stock management never are. In
/// the orders by code, alternative code or bar code, an article past the to-code by that ordering field ends the
/// scan; in the order by category and code so does one past the to-category.
RangeMatch match_inventory_ranges(const InventoryRanges& ranges, const DBMGRecord& article);

/// The scan of the articles in the order, from where the ranges begin.
void open_inventory_scan(const InventoryRanges& ranges, std::optional<db::Scan<DBMGRecord>>& scan);

/// Which deposit titles are counted: one, or all those of one kind of goods (0 to 29 own, 30 to 39 of third parties).
struct CountedTitles {
    int first = 0;
    int last = 29;
    bool all = true;
    bool third_party = false;

    static CountedTitles one(int index);
    static CountedTitles of_goods(bool third_party);
    /// The title that a counted total is stored in: the chosen one, or the first of the goods.
    int stored_title() const { return first; }
};

struct ArticleCount {
    Quantity book;
    Quantity counted;
};

/// In the running group of the selected year.
ArticleCount article_count(const DBMGRecord& article, const CountedTitles& titles);
const ProgressiveBlock& running_block(const DBMGRecord& article);
ProgressiveBlock& running_block(DBMGRecord& article);
/// The counted quantity typed for the titles: a total over all the titles of the goods goes into the first of them
/// and clears the others, so that the titles still add up to what was typed.
void store_counted_quantity(DBMGRecord& article, const CountedTitles& titles, const Quantity& counted);
