/*
 * Reads the article archive in the chosen order and hands out only the articles that the range
 * lets through. The constructor places the scan as near to the range's start as the order allows.
 * After that next() reads one record at a time into a single buffer, and judge() decides whether
 * it is taken, passed over or ends the walk. A limit can end the walk only where the order sorts
 * by the field it limits; elsewhere it just skips.
 */
#include "app/warehouse/reports/article_walk.h"

#include "framework/runtime/text.h"

#include <algorithm>

namespace {

int key_of(ArticleOrder order) { return static_cast<int>(order); }

bool by_category(ArticleOrder order) {
    return order == ArticleOrder::ByCategoryAndCode || order == ArticleOrder::ByCategoryAndDescription;
}

/// The field that gives the order, where the order is one of codes: the range's codes are compared with it.
const Text<16>* ordering_code(const DBMGRecord& article, ArticleOrder order) {
    switch (order) {
        case ArticleOrder::ByCode: return &article.code;
        case ArticleOrder::ByAlternativeCode: return &article.alternative_code;
        case ArticleOrder::ByBarcode: return &article.barcode;
        default: return nullptr;
    }
}

} // namespace

// A value outside 1 to 6 falls back to the order by code: 6 gives ByBarcode, 0 and 7 give ByCode.
ArticleOrder article_order(int value) {
    return value >= 1 && value <= 6 ? static_cast<ArticleOrder>(value) : ArticleOrder::ByCode;
}

// The active number counts from 1: 2 picks suppliers[1], while 0 or 4 falls back to suppliers[0].
const ArticleSupplier& current_supplier(const DBMGRecord& article) {
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0];
}

ArticleWalk::ArticleWalk(const ArticleRange& range, Warehouse warehouse)
    : range_(range), scan_(DBMGRecord::archive_code, key_of(range.order), {}, warehouse) {
    // A category order starts at the category, and its from-code is then left to judge(). Orders
    // by description start at the first record.
    if (by_category(range_.order) && !range_.category.is_blank())
        scan_.from(bytes_of(range_.category));
    else if (ordering_code(article_, range_.order) != nullptr && !range_.from_code.is_blank())
        scan_.from(bytes_of(range_.from_code));
}

// The pointer leads to the walk's own buffer, which the following call overwrites.
const DBMGRecord* ArticleWalk::next() {
    while (scan_.next(writable_bytes_of(article_))) {
        // Skipped articles count too, so that progress follows the archive and not the result.
        ++read_;
        switch (judge(article_)) {
            case Verdict::Take: return &article_;
            case Verdict::Skip: continue;
            case Verdict::End: return nullptr;
        }
    }
    return nullptr;
}

ArticleWalk::Verdict ArticleWalk::judge(const DBMGRecord& article) const {
    const ArticleOrder order = range_.order;
    if (const Text<16>* code = ordering_code(article, order)) {
        if (!range_.to_code.is_blank() && code->view() > range_.to_code.view())
            return Verdict::End;
        if (!range_.from_code.is_blank() && code->view() < range_.from_code.view())
            return Verdict::Skip;
    } else if ((!range_.from_code.is_blank() && article.code.view() < range_.from_code.view()) ||
               (!range_.to_code.is_blank() && article.code.view() > range_.to_code.view())) {
        return Verdict::Skip;
    }
    if (!range_.category.is_blank() && article.category != range_.category)
        return by_category(order) ? Verdict::End : Verdict::Skip;
    if (!range_.supplier.is_blank() && current_supplier(article).code != range_.supplier)
        return Verdict::Skip;
    if (!range_.product_type.is_blank() && article.product_type != range_.product_type)
        return Verdict::Skip;
    return Verdict::Take;
}
