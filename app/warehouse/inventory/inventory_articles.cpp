/*
 * Decides which articles an inventory reads, in which order, and which of their quantities count.
 * open_inventory_scan() chooses the key and the starting point, then match_inventory_ranges()
 * judges each record. Both must get the same ranges, because ending the scan early is right only
 * when it runs by the field being tested. Quantities are read and written through running_block(),
 * so they follow the fiscal year selected in the session.
 */
#include "app/warehouse/inventory/inventory_articles.h"

#include "app/shell/session_area.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"

namespace {

/// The supplier that the article buys from now: its first, second or third; anything else counts as the first.
const Text<6>& current_supplier(const DBMGRecord& article) {
    // The stored number counts from 1 and the array from 0: 2 gives suppliers[1], while 0 or 7
    // gives suppliers[0].
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? static_cast<std::size_t>(active - 1) : 0].code;
}

// A blank limit never excludes, and a value equal to the limit is still inside. The comparison is
// by characters, not by number, so "9" is past "10".
template <std::size_t N>
bool past(const Text<N>& value, const Text<N>& to) {
    return !to.is_blank() && to.view() < value.view();
}

template <std::size_t N>
bool outside(const Text<N>& value, const Text<N>& from, const Text<N>& to) {
    return (!from.is_blank() && value.view() < from.view()) || past(value, to);
}

int year_index() { return session().fiscal_year == FiscalYear::Previous ? 1 : 0; }

} // namespace

// The ordering field is tested first because it alone may stop the scan; the filters after the
// switch can only skip one article.
RangeMatch match_inventory_ranges(const InventoryRanges& ranges, const DBMGRecord& article) {
    switch (ranges.order) {
        // In the orders by code, alternative code and bar code the lower limit is not tested here:
        // the scan already starts at from_code. The same to_code limits whichever of the three
        // fields gives the order.
        case InventoryOrder::Code:
            if (past(article.code, ranges.to_code))
                return RangeMatch::End;
            break;
        case InventoryOrder::AlternativeCode:
            if (past(article.alternative_code, ranges.to_code))
                return RangeMatch::End;
            break;
        case InventoryOrder::Barcode:
            if (past(article.barcode, ranges.to_code))
                return RangeMatch::End;
            break;
        case InventoryOrder::CategoryAndCode:
            if (past(article.category, ranges.to_category))
                return RangeMatch::End;
            // Codes start again within each category, so a code past to_code says nothing about
            // the articles still to come. It is therefore skipped by the range test below and does
            // not end the scan.
            [[fallthrough]];
        case InventoryOrder::Description:
        case InventoryOrder::CategoryAndDescription:
            if (outside(article.code, ranges.from_code, ranges.to_code))
                return RangeMatch::Skip;
            break;
    }
    if (outside(article.category, ranges.from_category, ranges.to_category))
        return RangeMatch::Skip;
    if (!ranges.supplier.is_blank() && current_supplier(article) != ranges.supplier)
        return RangeMatch::Skip;
    if (!ranges.product_type.is_blank() && article.product_type != ranges.product_type)
        return RangeMatch::Skip;
    if (article.type.get() == ArticleType::Kit || article.type.get() == ArticleType::Associated)
        return RangeMatch::Skip;
    if (article.is_stocked.get() != YesNo::Yes)
        return RangeMatch::Skip;
    return RangeMatch::Take;
}

void open_inventory_scan(const InventoryRanges& ranges, std::optional<db::Scan<DBMGRecord>>& scan) {
    const bool from_code = !ranges.from_code.is_blank();
    switch (ranges.order) {
        // The orders by description start from the first article, since a code range does not tell
        // where a description lies; match_inventory_ranges() applies the code limits record by
        // record.
        case InventoryOrder::Description: scan.emplace(ArticleKey::by_description); return;
        case InventoryOrder::CategoryAndDescription: scan.emplace(ArticleKey::by_category_and_description); return;
        case InventoryOrder::CategoryAndCode:
            scan.emplace(ArticleKey::by_category_and_code);
            // Only the category places the start. from_code is left to the matching, because it
            // applies inside every category and not just the first.
            if (!ranges.from_category.is_blank())
                scan->from(ArticleKey::by_category_and_code(ranges.from_category));
            return;
        case InventoryOrder::AlternativeCode:
            scan.emplace(ArticleKey::by_alternative_code);
            if (from_code)
                scan->from(ArticleKey::by_alternative_code(Text<16>(ranges.from_code)));
            return;
        case InventoryOrder::Barcode:
            scan.emplace(ArticleKey::by_barcode);
            if (from_code)
                scan->from(ArticleKey::by_barcode(Text<16>(ranges.from_code)));
            return;
        // The order by code shares the path after the switch with a value that matches no case, so
        // the scan is filled on every return and callers can use it without a test.
        case InventoryOrder::Code: break;
    }
    scan.emplace(ArticleKey::by_code);
    if (from_code)
        scan->from(ArticleKey::by_code(ranges.from_code));
}

// For example, index 35 gives first and last 35 with third_party set, and `all` false makes
// article_count() read that single title.
CountedTitles CountedTitles::one(int index) {
    return {.first = index, .last = index, .all = false, .third_party = index >= 30};
}

CountedTitles CountedTitles::of_goods(bool third_party) {
    return third_party ? CountedTitles{.first = 30, .last = 39, .all = true, .third_party = true}
                       : CountedTitles{.first = 0, .last = 29, .all = true, .third_party = false};
}

const ProgressiveBlock& running_block(const DBMGRecord& article) {
    return article.stock[static_cast<std::size_t>(year_index())].latest;
}

ProgressiveBlock& running_block(DBMGRecord& article) {
    return article.stock[static_cast<std::size_t>(year_index())].latest;
}

ArticleCount article_count(const DBMGRecord& article, const CountedTitles& titles) {
    const CompanyRules rules = company_rules();
    const ProgressiveBlock& block = running_block(article);
    ArticleCount count;
    if (!titles.all) {
        count.book = block.in_deposit[static_cast<std::size_t>(titles.first)];
        count.counted = block.counted_in_deposit[static_cast<std::size_t>(titles.first)];
        return count;
    }
    // The whole of the titles, whatever the state of each.
    count.book =
        sum_qty_by_deposit_class(rules, DepositClasses{}, block.in_deposit, titles.first + 1, titles.last + 1)[4];
    for (int i = titles.first; i <= titles.last; ++i)
        add_quantity(rules, block.counted_in_deposit[static_cast<std::size_t>(i)], count.counted);
    return count;
}

void store_counted_quantity(DBMGRecord& article, const CountedTitles& titles, const Quantity& counted) {
    ProgressiveBlock& block = running_block(article);
    // Clearing comes first because the title that receives the total lies inside the cleared
    // range. With 12 typed for all own goods, titles 0 to 29 become zero and title 0 then gets 12.
    // With one title chosen, the loop touches that title alone.
    for (int i = titles.first; i <= titles.last; ++i)
        block.counted_in_deposit[static_cast<std::size_t>(i)] = Quantity{};
    block.counted_in_deposit[static_cast<std::size_t>(titles.stored_title())] = counted;
}
