// The walk of the articles that the warehouse's lists and situations print: in one of six orders, from a code,
// narrowed by category, supplier and typology, and ended where the order passes the last code asked for.
#pragma once

#include "database/scan.h"
#include "records/warehouse/dbmg.h"

#include <optional>

enum class ArticleOrder {
    ByCode = 1,
    ByDescription,
    ByCategoryAndCode,
    ByCategoryAndDescription,
    ByAlternativeCode,
    ByBarcode
};

/// The order of a window's pop-up, by code when it holds no order.
ArticleOrder article_order(int value);

/// Blank fields do not narrow.
struct ArticleRange {
    ArticleOrder order = ArticleOrder::ByCode;
    Text<16> from_code;
    Text<16> to_code;
    Text<6> category;
    Text<6> supplier;
    Text<2> product_type;
};

/// The code of the supplier chosen as the article's current one.
const ArticleSupplier& current_supplier(const DBMGRecord& article);

class ArticleWalk {
public:
    ArticleWalk(const ArticleRange& range, Warehouse warehouse = Warehouse::Reference);

    /// The next article within the range; null at the end of the range, of the archive or at a failure.
    const DBMGRecord* next();
    RecordId id() const { return scan_.id(); }
    /// How many articles the walk has read, for the progress bar.
    std::int32_t read() const { return read_; }
    ErrorCode status() { return scan_.status(); }

private:
    enum class Verdict { Take, Skip, End };
    Verdict judge(const DBMGRecord& article) const;

    ArticleRange range_;
    db::ByteScan scan_;
    DBMGRecord article_{};
    std::int32_t read_ = 0;
};
