// What the four statistics read: for each, its archives, the filters of its heads and rows, the quantity and value of
// a row, and its table of groupings with the key each takes and the routine that describes it.
#pragma once

#include "app/sales/statistics/statistics.h"
#include "database/types.h"
#include "records/ledger/dbcf.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace statistics {

/// Where a grouping takes its key.
enum class KeySource : std::uint8_t {
    RowCategory,
    RowCategoryGroup, ///< the first two characters of the row's category
    RowArticle,
    RowProductType,
    RowAgent,
    RowAgreement,
    RowParty, ///< the customer or supplier that the order packages copy into each row
    HeadParty,
    HeadZone,
    HeadAgent,
    HeadDestination,
    PartyGroup, ///< of the head's customer or supplier
    PartyZone,
    ArticleManufacturer,
    ArticleCategory,
    ArticleCategoryGroup,
    ArticleProductType,
};

/// Which record describes a group, and the text shown when it has none.
enum class Describer : std::uint8_t {
    Category,
    CategoryGroup,
    Article,
    Party,
    ProductType,
    Zone,
    Agent,
    PartyGroup,
    Agreement,
    Manufacturer,
};

struct Grouping {
    FourCharCode header; ///< the page heading of a report of one level
    int key_length = 0;
    KeySource source{};
    Describer describer{};
    FourCharCode title; ///< the text that names the grouping in the heading
};

/// The records that a run reads by code, each read once however many rows name it. A code that no record has is
/// kept as absent.
class RecordCache {
public:
    const DBMGRecord* article(const Text<16>& code);
    const DBCFRecord* party(const Text<6>& code);
    const TBCMRecord* causal(const Text<4>& code);

private:
    template <class Record>
    using Found = std::unordered_map<std::string, std::optional<Record>>;
    Found<DBMGRecord> articles_;
    Found<DBCFRecord> parties_;
    Found<TBCMRecord> causals_;
};

/// What a row counts with: its quantity, its fiscal quantity (sales) and its value, signed as the statistic counts
/// them, and the kind of the causal of its head (warehouse), which decides how the row adds to its group.
struct Figures {
    Quantity quantity;
    Quantity fiscal_quantity;
    AmountPair value;
    int kind = 0;
};

/// A row of an accepted head that passes the statistic's row rules.
struct SourceRow {
    ByteView head;
    ByteView row;
    RecordId head_id = 0;
    int row_number = 0;
    DayNumber date;
    /// The number of the document or order, for the detail of two levels.
    std::string document;
    Text<16> article;
    Figures figures;
};

/// The user's cancel and the progress bar, during the scan of the heads.
struct ScanControl {
    std::function<void(std::int32_t heads)> progress = [](std::int32_t) {};
    std::function<bool()> cancelled = [] { return false; };
};

class Source {
public:
    Source(const StatisticsRequest& request, RecordCache& cache, const CompanyRules& rules)
        : request_(request), cache_(cache), rules_(rules) {}
    virtual ~Source() = default;

    virtual std::span<const Grouping> groupings() const = 0;
    virtual FourCharCode head_archive() const = 0;
    /// Walks the heads from the request's from-date in date order, and hands over each row that counts.
    virtual ErrorCode walk(const ScanControl& control, const std::function<void(const SourceRow&)>& take) = 0;
    /// The row's key for the grouping, as long as its key; blank when the record that holds it cannot be read.
    virtual std::string key(KeySource source, const SourceRow& row) = 0;
    /// The warehouse's filters on the row's article (category, typology, supplier); true when the article is gone.
    virtual bool article_passes(const SourceRow&) { return true; }

    /// What the walk read of the head and row archives.
    std::int64_t heads_read() const { return heads_read_; }
    std::int64_t rows_read() const { return rows_read_; }

    /// The grouping of a code of the statistic's list, or none outside it.
    const Grouping* grouping(int code) const {
        const std::span<const Grouping> all = groupings();
        return code >= 1 && code <= static_cast<int>(all.size()) ? &all[static_cast<std::size_t>(code) - 1] : nullptr;
    }

protected:
    const StatisticsRequest& request_;
    RecordCache& cache_;
    const CompanyRules& rules_;
    std::int64_t heads_read_ = 0;
    std::int64_t rows_read_ = 0;
};

std::unique_ptr<Source> make_source(const StatisticsRequest& request, RecordCache& cache, const CompanyRules& rules);

/// The group's description and, for an article, its stock: the record's, or the text for a key that has none.
struct Description {
    std::string text;
    Quantity stock;
    const DBMGRecord* article = nullptr; ///< the article found
};
Description describe_group(Describer describer, std::string_view key, RecordCache& cache, const CompanyRules& rules);

/// What the article cost: the average of its opening stock and purchases of the current year, else the purchase
/// price of its active supplier.
AmountPair article_unit_cost(const CompanyRules& rules, const DBMGRecord& article);

/// Whether the company computes mark-ups on the cost rather than margins on the price: the sales statistic's column.
/// Of the second currency's amounts.
Percent sales_margin_percent(const CompanyRules& rules, const AmountPair& value, const AmountPair& cost);

} // namespace statistics
