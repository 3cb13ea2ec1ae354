/*
 * Turns stored movements, orders and sales documents into the rows that a statistic adds up. The
 * source chosen by the request's kind walks the heads, tests each against the request, reads the
 * rows of those it accepts and hands every counted row to the caller with its quantity and value.
 * The same source then gives the group key of such a row from the head and row bytes it carries,
 * and a further step turns a key into the text to print. Each source has a table of groupings
 * whose key widths must agree with the widths its key method produces. Articles, parties and
 * causals are looked up through one shared cache, which also remembers the codes that were not
 * found.
 */
#include "app/sales/statistics/statistics_sources.h"

#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/utilities/statistics_hook.h"
#include "database/database.h"
#include "database/scan.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/record_filter.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "records/rules/order_prices.h"
#include "records/rules/percentages.h"
#include "records/rules/purchase_proposal.h"
#include "records/rules/stock.h"
#include "records/sales/dbag.h"
#include "records/sales/dbdf.h"
#include "records/stored_types.h"
#include "records/tables/tbrg.h"
#include "records/tables/tbzo.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmv.h"

#include <array>

namespace statistics {

// ---- Records read by code ----

namespace {

// The optional is stored even when it is empty, so a code that is not on file is searched once and
// then answered with null from the map. The pointer leads into the map's own element, which stays
// in place when other codes are added, and is good for as long as that element is. A record that
// changes after its first reading is still given as first read.
template <class Record, class Key, class Code>
const Record* cached(std::unordered_map<std::string, std::optional<Record>>& found, Key key, const Code& code) {
    const std::string text(code.view());
    auto place = found.find(text);
    if (place == found.end())
        place = found.emplace(text, db::find_coded(key, code)).first;
    return place->second ? &*place->second : nullptr;
}

} // namespace

const DBMGRecord* RecordCache::article(const Text<16>& code) { return cached(articles_, ArticleKey::by_code, code); }
const DBCFRecord* RecordCache::party(const Text<6>& code) { return cached(parties_, PartyKey::by_code, code); }
const TBCMRecord* RecordCache::causal(const Text<4>& code) { return cached(causals_, StockCausalKey::by_code, code); }

namespace {

// Cuts or pads the text to exactly the length of the key, so that keys of one grouping have equal
// width: "AB" at length 6 becomes "AB" and four blanks, while "ABCDEF" at length 2 becomes "AB".
// The category groups rest on that cut. The length must not be negative, since it is cast to an
// unsigned size.
std::string key_text(std::string_view text, int length) {
    std::string key(text.substr(0, static_cast<std::size_t>(length)));
    key.resize(static_cast<std::size_t>(length), ' ');
    return key;
}

// The key used when the article or party behind a row cannot be read. It equals what key_text
// makes of a blank field, so these rows fall in one group with those whose record has no code
// there.
std::string blank_key(int length) { return std::string(static_cast<std::size_t>(length), ' '); }

/// Rows are valued at their net unit value, or with VAT where the program's options say so.
bool values_with_vat() { return (program_prefs().vat_inclusive_prints.get() & 1) != 0; }

/// The kind of the head's causal, 1 to 12 whatever the goods; 0 when the causal cannot be read.
int folded_kind(const TBCMRecord* causal) {
    if (!causal)
        return 0;
    // Kinds above 12 are brought down by 12, so 13 becomes 1 and 17 becomes 5, and both kinds of a
    // pair answer to the same box of the form.
    const int kind = get_tbcm_kind(*causal);
    return kind > 12 ? kind - 12 : kind;
}

/// The movements of one warehouse: its loads enter it, its unloads leave it, and a transfer does either.
template <class Head>
bool in_warehouse(const StatisticsRequest& request, const Head& head, const TBCMRecord* causal) {
    if (!request.one_warehouse)
        return true;
    const std::string_view wanted = request.warehouse.view();
    // The class is taken from the causal's kind as stored, not from the folded one; a causal that
    // cannot be read is classified as kind 0.
    switch (classify_movement_kind(causal ? get_tbcm_kind(*causal) : 0)) {
        case MovementClass::Load: return head.entry_warehouse.view() == wanted;
        case MovementClass::Unload: return head.exit_warehouse.view() == wanted;
        case MovementClass::DepositTransfer:
        case MovementClass::WarehouseTransfer:
            return head.entry_warehouse.view() == wanted || head.exit_warehouse.view() == wanted;
        // A movement classed as neither load, unload nor transfer has no warehouse to compare, so
        // it is kept even when one warehouse is asked for.
        case MovementClass::None: return true;
    }
    return true;
}

/// Own goods, those of others, or both; a causal that cannot be read passes.
bool goods_match(const StatisticsRequest& request, const TBCMRecord* causal) {
    if (!causal || request.goods == StatisticsGoods::Both)
        return true;
    // Any stored value other than ThirdParty counts as own goods.
    const bool others = causal->goods == CausalGoods::ThirdParty;
    return request.goods == StatisticsGoods::OfOthers ? others : !others;
}

/// A kind within the statistic's range whose box is not ticked leaves the head out.
bool kind_taken(std::uint32_t kinds, int kind, int lowest) {
    // The boxes decide only from `lowest` to 12; a kind outside that range passes whatever is
    // ticked. The sales pass 5 as the lowest, so kind 3 is kept without a look at the boxes, and
    // kind 7 is kept only if its bit is set. Kind 0, the unreadable causal, passes in both
    // statistics that call this.
    return kind < lowest || kind > 12 || (kinds & movement_kind_bit(kind)) != 0;
}

/// The scan of the heads from the from-date, in date order, and the reading of the rows of each head that `accept`
/// takes, which go to `take_rows`.
template <class Head, class Row, class DateKey, class NumberKey, class Accept, class TakeRows>
ErrorCode walk_heads(const StatisticsRequest& request, DateKey by_date, NumberKey by_number, const ScanControl& control,
                     std::int64_t& heads_read, std::int64_t& rows_read, Accept&& accept, TakeRows&& take_rows) {
    // With a from-date the scan goes by date and can both start and stop early. Without one it
    // goes by number, where the dates need not be in order, so it has to run over all the heads.
    const bool dated = request.from_date.is_set();
    // The scan is held in an optional because the key it is built with is known only at run time.
    std::optional<db::Scan<Head>> scan;
    if (dated) {
        scan.emplace(by_date);
        scan->from(by_date(request.from_date));
    } else {
        scan.emplace(by_number);
    }
    std::int32_t heads = 0;
    std::vector<Row> rows;
    while (const Head* head = scan->next()) {
        control.progress(++heads);
        // Counts the heads looked at, including those that the dates or `accept` then leave out.
        ++heads_read;
        if (control.cancelled())
            break;
        if (dated && head->date < request.from_date)
            continue;
        // Both ends of the range are included, and a to-date that is not set means no upper limit.
        // In date order the first head past the limit ends the scan: for a range up to 31 March, a
        // head of 1 April stops it. In number order a later head may still be in range, so the
        // head is only skipped.
        if (request.to_date.is_set() && request.to_date < head->date) {
            if (dated)
                break;
            continue;
        }
        // The id and a copy of the head are taken before other records are read, so nothing that
        // follows depends on the scan's own pointer.
        const RecordId id = scan->id();
        const Head current = *head;
        if (!accept(current))
            continue;
        // The vector is declared outside the loop and used again for each head, so `take_rows`
        // must finish with the rows before it returns and keep no references to them.
        if (const ErrorCode read = db::read_rows(rows, id); read.failed()) {
            (void)scan->status();
            // The failure of the row read is what the caller gets, in place of the scan's status.
            // Rows of earlier heads have already been handed out by then, so the totals made from
            // them are partial.
            return read;
        }
        // All the rows of an accepted head are counted here, even those that `take_rows` goes on
        // to leave out.
        rows_read += static_cast<std::int64_t>(rows.size());
        take_rows(current, id, rows);
    }
    // The end of the scan, the to-date and a cancel all arrive here. A cancel has no error code of
    // its own in this function, so a caller that must tell it from a full walk has to ask the
    // control.
    return scan->status();
}

// Head and row travel as bytes, which lets one SourceRow type serve all the sources. The key
// method must read them back as the same record types that were put in. The figures are not set
// here: each walk fills them in before it hands the row on.
template <class Head, class Row>
SourceRow source_row(const Head& head, RecordId id, const Row& row, std::string document) {
    SourceRow taken;
    taken.head = bytes_of(head);
    taken.row = bytes_of(row);
    taken.head_id = id;
    taken.row_number = row.head.number.get();
    taken.date = head.date;
    taken.document = std::move(document);
    taken.article = row.article;
    return taken;
}

// ---- The warehouse ----

constexpr std::array warehouse_groupings = {
    Grouping{"HSTM"_cc, 6, KeySource::RowCategory, Describer::Category, "TBCT"_cc},
    Grouping{"HSTM"_cc, 16, KeySource::RowArticle, Describer::Article, "DBMG"_cc},
    Grouping{"HST2"_cc, 2, KeySource::RowProductType, Describer::ProductType, "TBTP"_cc},
    Grouping{"HST2"_cc, 6, KeySource::HeadParty, Describer::Party, "DBCF"_cc},
    Grouping{"HST3"_cc, 2, KeySource::HeadZone, Describer::Zone, "TBZO"_cc},
    Grouping{"HST2"_cc, 4, KeySource::RowAgent, Describer::Agent, "DBAG"_cc},
    Grouping{"HST2"_cc, 4, KeySource::PartyGroup, Describer::PartyGroup, "TBRG"_cc},
    Grouping{"HST3"_cc, 16, KeySource::RowAgreement, Describer::Agreement, "DBAC"_cc},
    Grouping{"HST2"_cc, 6, KeySource::ArticleManufacturer, Describer::Manufacturer, "TBPO"_cc},
    Grouping{"HSTM"_cc, 2, KeySource::RowCategoryGroup, Describer::CategoryGroup, "TBGM"_cc},
    // The movement's own destination, as the sales take the document's.
    Grouping{"HST2"_cc, 6, KeySource::HeadDestination, Describer::Party, "DFKD"_cc},
};

// Counts the rows of the warehouse movements. Quantities go out as stored, with the folded kind
// beside them, and no sign is applied here for loads or unloads. A row of zero quantity is handed
// on too, unlike in the orders and the sales.
class WarehouseSource : public Source {
public:
    using Source::Source;

    std::span<const Grouping> groupings() const override { return warehouse_groupings; }
    FourCharCode head_archive() const override { return DBMVRecord::archive_code; }

    ErrorCode walk(const ScanControl& control, const std::function<void(const SourceRow&)>& take) override {
        const bool with_vat = values_with_vat();
        // Shared by the two lambdas below: the first sets it for a head and the second puts it on
        // that head's rows. This holds because walk_heads passes a head's rows on right after
        // accepting it, before it looks at the next head.
        int kind = 0;
        return walk_heads<DBMVRecord, DBRMRow>(
            request_, StockMovementKey::by_date, StockMovementKey::by_number, control, heads_read_, rows_read_,
            [&](const DBMVRecord& head) {
                const TBCMRecord* causal = cache_.causal(head.causal);
                kind = folded_kind(causal);
                // The lowest kind is 1 here, so all twelve boxes count and only a movement whose
                // causal cannot be read gets past them. The conditions are tried last, on heads
                // that passed the other two tests.
                return in_warehouse(request_, head, causal) && kind_taken(request_.movement_kinds, kind, 1) &&
                       match_record_filter(DBMVRecord::archive_code, bytes_of(head), request_.conditions);
            },
            [&](const DBMVRecord& head, RecordId id, const std::vector<DBRMRow>& rows) {
                for (const DBRMRow& row : rows) {
                    // Own goods and those of others are told apart by the flag of each row, not by
                    // the causal of the head, so one movement can have some rows counted and
                    // others left out.
                    const bool others = has(row.flags, MovementRowFlags::ThirdPartyGoods);
                    if ((request_.goods == StatisticsGoods::Own && others) ||
                        (request_.goods == StatisticsGoods::OfOthers && !others))
                        continue;
                    SourceRow taken = source_row(head, id, row, std::string(head.delivery_note.trimmed()));
                    taken.figures.quantity = row.quantity;
                    taken.figures.value = calc_pair_times_quantity(rules_, row.quantity,
                                                                   with_vat ? row.unit_value_with_vat : row.unit_value);
                    taken.figures.kind = kind;
                    take(taken);
                }
            });
    }

    std::string key(KeySource source, const SourceRow& taken) override {
        const auto& head = record_in<DBMVRecord>(taken.head);
        const auto& row = record_in<DBRMRow>(taken.row);
        switch (source) {
            case KeySource::RowCategory: return key_text(row.category.view(), 6);
            case KeySource::RowCategoryGroup: return key_text(row.category.view(), 2);
            case KeySource::RowArticle: return key_text(row.article.view(), 16);
            case KeySource::RowProductType: return key_text(row.product_type.view(), 2);
            case KeySource::RowAgent: return key_text(row.agent.view(), 4);
            case KeySource::RowAgreement: return key_text(row.agreement.view(), 16);
            case KeySource::HeadParty: return key_text(head.party.view(), 6);
            case KeySource::HeadZone: return key_text(head.zone.view(), 2);
            case KeySource::HeadDestination: return key_text(head.destination.view(), 6);
            // The group is read from the party's record, not from the movement, so old movements
            // are counted under the group that the record holds when it is read.
            case KeySource::PartyGroup: {
                const DBCFRecord* party = cache_.party(head.party);
                return party ? key_text(party->group.view(), 4) : blank_key(4);
            }
            case KeySource::ArticleManufacturer: {
                const DBMGRecord* article = cache_.article(row.article);
                return article ? key_text(article->producer.view(), 6) : blank_key(6);
            }
            // An empty key means that this source cannot group in that way. It differs from a
            // blank key of full width, which stands for a record that was not found or has no
            // code.
            default: return {};
        }
    }

    /// The category, typology and supplier of the form, and the conditions, on the row's article.
    bool article_passes(const SourceRow& taken) override {
        const DBMGRecord* article = cache_.article(taken.article);
        // A row whose article is not on file passes all three limits below, even when a category,
        // typology or supplier was asked for.
        if (!article)
            return true;
        // The comparison runs over the length typed, so a partial code takes whatever begins with
        // it: "AB" keeps the categories that start with "AB". Typology and supplier work by their
        // beginning too, and a blank field sets no limit.
        const std::string_view category = request_.category.trimmed();
        if (!category.empty() && compare_codes(article->category.view(), category, category.size()) != 0)
            return false;
        const std::string_view typology = request_.typology.trimmed();
        if (!typology.empty() && !article->product_type.view().starts_with(typology))
            return false;
        const std::string_view supplier = request_.supplier.trimmed();
        if (!supplier.empty()) {
            // The supplier tested is the preferred one of the article, not the party of the
            // movement.
            if (!preferred_supplier(*article).code.view().starts_with(supplier))
                return false;
        }
        return true;
    }
};

// ---- The orders of both kinds ----

/// Which orders count: confirmed or not as the window asks, fulfilled or not, of own goods or of others.
template <class Head>
bool order_head_taken(const StatisticsRequest& request, const Head& head, const TBCMRecord* causal) {
    const std::uint32_t state = static_cast<std::uint32_t>(head.state.get());
    const bool confirmed = (state & static_cast<std::uint32_t>(OrderStateFlags::Confirmed)) != 0;
    // The two choices are independent: with both on, the confirmation leaves nothing out, and with
    // both off no order is taken.
    if (confirmed ? !request.confirmed : !request.unconfirmed)
        return false;
    constexpr auto fulfilled = static_cast<std::uint32_t>(OrderStateFlags::Fulfilled);
    constexpr auto partly = static_cast<std::uint32_t>(OrderStateFlags::PartlyFulfilled);
    // A partly fulfilled order passes this test and the next one, because it has something
    // delivered and something still to deliver. Which of its rows count, and for how much, is
    // settled row by row in order_row_quantity.
    if (request.fulfilment == OrderFulfilment::Fulfilled && (state & (fulfilled | partly)) == 0)
        return false;
    if (request.fulfilment == OrderFulfilment::ToFulfil && (state & fulfilled) != 0)
        return false;
    return goods_match(request, causal) && in_warehouse(request, head, causal);
}

/// The quantity of an order row that counts; none for a row left out.
template <class Row>
std::optional<Quantity> order_row_quantity(const CompanyRules& rules, OrderFulfilment fulfilment, const Row& row) {
    if (row.quantity.is_zero())
        return std::nullopt;
    const bool whole = has(row.flags, OrderRowFlags::Fulfilled);
    switch (fulfilment) {
        case OrderFulfilment::Fulfilled:
            // The row's flags decide, not its delivered quantity: a row marked neither fulfilled
            // nor partly fulfilled is left out.
            if (!whole && !has(row.flags, OrderRowFlags::PartlyFulfilled))
                return std::nullopt;
            return row.delivered;
        case OrderFulfilment::ToFulfil: {
            // A row marked as fulfilled has nothing left to deliver, even if less was delivered
            // than ordered.
            if (whole)
                return std::nullopt;
            // What remains is the ordered quantity less what was delivered and what cannot be. For
            // 10 ordered, 4 delivered and 1 not deliverable, a row marked partly fulfilled counts
            // 5 here, 4 under Fulfilled and 10 under Both.
            Quantity left = row.quantity;
            add_quantity(rules, -row.delivered, left);
            add_quantity(rules, -row.not_deliverable, left);
            return left;
        }
        case OrderFulfilment::Both: return row.quantity;
    }
    return std::nullopt;
}

// Category, product type and agent come from the order row here, while zone and customer group
// come from the customer's record.
constexpr std::array customer_order_groupings = {
    Grouping{"HSTO"_cc, 6, KeySource::RowCategory, Describer::Category, "TBCT"_cc},
    Grouping{"HSTO"_cc, 16, KeySource::RowArticle, Describer::Article, "DBMG"_cc},
    Grouping{"HSO2"_cc, 2, KeySource::RowProductType, Describer::ProductType, "TBTP"_cc},
    Grouping{"HSO2"_cc, 6, KeySource::RowParty, Describer::Party, "DBCF"_cc},
    Grouping{"HSO2"_cc, 4, KeySource::RowAgent, Describer::Agent, "DBAG"_cc},
    Grouping{"HSO2"_cc, 16, KeySource::RowAgreement, Describer::Agreement, "DBAC"_cc},
    Grouping{"HSO2"_cc, 4, KeySource::PartyGroup, Describer::PartyGroup, "TBRG"_cc},
    Grouping{"HSO3"_cc, 2, KeySource::PartyZone, Describer::Zone, "TBZO"_cc},
    Grouping{"HSO2"_cc, 6, KeySource::ArticleManufacturer, Describer::Manufacturer, "TBPO"_cc},
    Grouping{"HSTO"_cc, 2, KeySource::RowCategoryGroup, Describer::CategoryGroup, "TBGM"_cc},
    Grouping{"HSO2"_cc, 6, KeySource::HeadDestination, Describer::Party, "DEST"_cc},
};

// Category, category group and product type are taken from the article. The key method knows the
// party as the only key of its own for a supplier's row, so an entry here with RowCategory would
// give empty keys.
constexpr std::array supplier_order_groupings = {
    Grouping{"HSTA"_cc, 16, KeySource::RowArticle, Describer::Article, "DBMG"_cc},
    Grouping{"HSA2"_cc, 6, KeySource::RowParty, Describer::Party, "DBCF"_cc},
    Grouping{"HSA2"_cc, 16, KeySource::RowAgreement, Describer::Agreement, "DBAC"_cc},
    Grouping{"HSTA"_cc, 6, KeySource::ArticleCategory, Describer::Category, "TBCT"_cc},
    Grouping{"HSA2"_cc, 2, KeySource::ArticleProductType, Describer::ProductType, "TBTP"_cc},
    Grouping{"HSA2"_cc, 4, KeySource::PartyGroup, Describer::PartyGroup, "TBRG"_cc},
    Grouping{"HSA3"_cc, 2, KeySource::PartyZone, Describer::Zone, "TBZO"_cc},
    Grouping{"HSA2"_cc, 6, KeySource::ArticleManufacturer, Describer::Manufacturer, "TBPO"_cc},
    // Read from the article, as the category is.
    Grouping{"HSTA"_cc, 2, KeySource::ArticleCategoryGroup, Describer::CategoryGroup, "TBGM"_cc},
    Grouping{"HSA2"_cc, 6, KeySource::HeadDestination, Describer::Party, "DEST"_cc},
};

// One walk serves the customers' and the suppliers' orders. What differs is settled at compile
// time: Head decides the table of groupings and the party field, Row decides the keys read from
// the row. The two must therefore be of the same kind of order.
template <class Head, class Row>
class OrderSource : public Source {
public:
    using Source::Source;

    std::span<const Grouping> groupings() const override {
        if constexpr (std::is_same_v<Head, DBORRecord>)
            return customer_order_groupings;
        else
            return supplier_order_groupings;
    }
    FourCharCode head_archive() const override { return Head::archive_code; }

    ErrorCode walk(const ScanControl& control, const std::function<void(const SourceRow&)>& take) override {
        const bool with_vat = values_with_vat();
        return walk_heads<Head, Row>(
            request_, Head::Key::by_date, Head::Key::by_number, control, heads_read_, rows_read_,
            [&](const Head& head) {
                return order_head_taken(request_, head, cache_.causal(head.causal)) &&
                       match_record_filter(Head::archive_code, bytes_of(head), request_.conditions);
            },
            [&](const Head& head, RecordId id, const std::vector<Row>& rows) {
                // The request may bring its own function for the number to show; without one the
                // head's progressive number is used.
                const std::int32_t number =
                    request_.order_number ? request_.order_number(bytes_of(head)) : head.progressive.get();
                // Made once for each head, as all its rows show the same document.
                const std::string document = format_doc_number(10, number, head.suffix);
                for (const Row& row : rows) {
                    const std::optional<Quantity> quantity = order_row_quantity(rules_, request_.fulfilment, row);
                    if (!quantity)
                        continue;
                    SourceRow taken = source_row(head, id, row, document);
                    taken.figures.quantity = *quantity;
                    // The value follows the quantity that counts, not the one ordered: with 4
                    // delivered out of 10 at a price of 5, the row is worth 20 under Fulfilled and
                    // 50 under Both.
                    taken.figures.value = calc_pair_times_quantity(
                        rules_, *quantity, with_vat ? row.unit_price_with_vat : row.net_unit_price);
                    take(taken);
                }
            });
    }

    std::string key(KeySource source, const SourceRow& taken) override {
        const auto& head = record_in<Head>(taken.head);
        const auto& row = record_in<Row>(taken.row);
        switch (source) {
            case KeySource::RowArticle: return key_text(row.article.view(), 16);
            case KeySource::RowAgreement: return key_text(row.agreement.view(), 16);
            case KeySource::HeadDestination: return key_text(head.destination.view(), 6);
            case KeySource::PartyGroup:
            case KeySource::PartyZone: {
                // Unlike the warehouse and the sales, which take the zone from the head, the
                // orders take it from the party's record. A party that cannot be read gives blanks
                // of the width its grouping expects, 4 for the group and 2 for the zone.
                const DBCFRecord* party = cache_.party(party_of(head));
                if (!party)
                    return blank_key(source == KeySource::PartyGroup ? 4 : 2);
                return source == KeySource::PartyGroup ? key_text(party->group.view(), 4)
                                                       : key_text(party->zone.view(), 2);
            }
            case KeySource::ArticleManufacturer:
            case KeySource::ArticleCategory:
            case KeySource::ArticleCategoryGroup:
            case KeySource::ArticleProductType: return article_key(source, row);
            default: break;
        }
        // The keys common to both kinds of order have returned by now. The choice is made at
        // compile time so that each branch names only fields of its own row type.
        if constexpr (std::is_same_v<Row, DBRORow>) {
            switch (source) {
                case KeySource::RowCategory: return key_text(row.category.view(), 6);
                case KeySource::RowCategoryGroup: return key_text(row.category.view(), 2);
                case KeySource::RowProductType: return key_text(row.product_type.view(), 2);
                case KeySource::RowAgent: return key_text(row.agent.view(), 4);
                case KeySource::RowParty: return key_text(row.customer.view(), 6);
                default: return {};
            }
        } else {
            return source == KeySource::RowParty ? key_text(row.supplier.view(), 6) : std::string();
        }
    }

private:
    static const Text<6>& party_of(const Head& head) {
        if constexpr (std::is_same_v<Head, DBORRecord>)
            return head.customer;
        else
            return head.supplier;
    }

    std::string article_key(KeySource source, const Row& row) {
        const DBMGRecord* article = cache_.article(row.article);
        switch (source) {
            case KeySource::ArticleManufacturer: return article ? key_text(article->producer.view(), 6) : blank_key(6);
            case KeySource::ArticleCategory: return article ? key_text(article->category.view(), 6) : blank_key(6);
            case KeySource::ArticleCategoryGroup: return article ? key_text(article->category.view(), 2) : blank_key(2);
            // The default stands for ArticleProductType, the last of the four sources that the key
            // method sends here.
            default: return article ? key_text(article->product_type.view(), 2) : blank_key(2);
        }
    }
};

// ---- The sales ----

constexpr std::array sales_groupings = {
    Grouping{"HSTV"_cc, 6, KeySource::RowCategory, Describer::Category, "TBCT"_cc},
    Grouping{"HSTV"_cc, 16, KeySource::RowArticle, Describer::Article, "DBMG"_cc},
    Grouping{"HSV2"_cc, 2, KeySource::RowProductType, Describer::ProductType, "TBTP"_cc},
    Grouping{"HSV2"_cc, 6, KeySource::HeadParty, Describer::Party, "DBCF"_cc},
    Grouping{"HSV3"_cc, 2, KeySource::HeadZone, Describer::Zone, "TBZO"_cc},
    Grouping{"HSV2"_cc, 4, KeySource::HeadAgent, Describer::Agent, "DBAG"_cc},
    Grouping{"HSV2"_cc, 4, KeySource::PartyGroup, Describer::PartyGroup, "TBRG"_cc},
    Grouping{"HSV3"_cc, 16, KeySource::RowAgreement, Describer::Agreement, "DBAC"_cc},
    Grouping{"HSV2"_cc, 6, KeySource::ArticleManufacturer, Describer::Manufacturer, "TBPO"_cc},
    Grouping{"HSTV"_cc, 2, KeySource::RowCategoryGroup, Describer::CategoryGroup, "TBGM"_cc},
    Grouping{"HSTV"_cc, 6, KeySource::HeadDestination, Describer::Party, "DFKD"_cc},
};

/// The box of each kind of document; a delivery note counts only until it is invoiced, when its invoice counts.
bool document_type_taken(SalesDocumentTypes types, const DBDFRecord& document) {
    const auto ticked = [types](SalesDocumentTypes type) { return has(types, type); };
    switch (document.kind.get()) {
        case DocumentKind::DeliveryNote:
            // An invoice number of 0 marks a note not yet invoiced, so goods are not counted once
            // on the note and again on the invoice. A note that has been invoiced stays out even
            // when the box of the invoices is not ticked.
            return ticked(SalesDocumentTypes::DeliveryNotes) && document.invoice_number.get() == 0;
        case DocumentKind::Invoice: return ticked(SalesDocumentTypes::Invoices);
        case DocumentKind::InvoiceReceipt: return ticked(SalesDocumentTypes::InvoiceReceipts);
        case DocumentKind::DebitNote: return ticked(SalesDocumentTypes::DebitNotes);
        case DocumentKind::CreditNote: return ticked(SalesDocumentTypes::CreditNotes);
        case DocumentKind::ProForma: return ticked(SalesDocumentTypes::ProForma);
        case DocumentKind::FiscalReceipt: return ticked(SalesDocumentTypes::Receipts);
        // A kind of document without a box counts whatever is ticked.
        default: return true;
    }
}

// Counts the rows of the sales documents, with those of credit notes taken off. Own goods and
// those of others are told apart by the head's causal, so a document is taken or left as a whole.
class SalesSource : public Source {
public:
    using Source::Source;

    std::span<const Grouping> groupings() const override { return sales_groupings; }
    FourCharCode head_archive() const override { return DBDFRecord::archive_code; }

    ErrorCode walk(const ScanControl& control, const std::function<void(const SourceRow&)>& take) override {
        const bool with_vat = values_with_vat();
        return walk_heads<DBDFRecord, DBRIRow>(
            request_, FiscalDocumentKey::by_date, FiscalDocumentKey::by_number, control, heads_read_, rows_read_,
            [&](const DBDFRecord& head) {
                const TBCMRecord* causal = cache_.causal(head.causal);
                // The boxes of the movement kinds start at 5 here, so documents whose causal has a
                // lower kind are not held back by them.
                return document_type_taken(request_.document_types, head) && goods_match(request_, causal) &&
                       in_warehouse(request_, head, causal) &&
                       kind_taken(request_.movement_kinds, folded_kind(causal), 5) &&
                       match_record_filter(DBDFRecord::archive_code, bytes_of(head), request_.conditions);
            },
            [&](const DBDFRecord& head, RecordId id, const std::vector<DBRIRow>& rows) {
                const bool credit = head.kind.get() == DocumentKind::CreditNote;
                const std::string document = format_doc_number(10, head.number.get(), head.suffix);
                for (const DBRIRow& row : rows) {
                    // A row without a quantity is left out even if it has a fiscal quantity.
                    if (row.quantity.is_zero())
                        continue;
                    SourceRow taken = source_row(head, id, row, document);
                    taken.figures.quantity = credit ? -row.quantity : row.quantity;
                    taken.figures.fiscal_quantity = credit ? -row.fiscal_quantity : row.fiscal_quantity;
                    // The value is worked out from the quantity that already has its sign, so it
                    // must not be negated again: a credit note for 2 pieces at 30 counts as -2 and
                    // -60.
                    taken.figures.value = calc_pair_times_quantity(
                        rules_, taken.figures.quantity, with_vat ? row.unit_value_with_vat : row.net_unit_value);
                    take(taken);
                }
            });
    }

    std::string key(KeySource source, const SourceRow& taken) override {
        const auto& head = record_in<DBDFRecord>(taken.head);
        const auto& row = record_in<DBRIRow>(taken.row);
        switch (source) {
            case KeySource::RowCategory: return key_text(row.category.view(), 6);
            case KeySource::RowCategoryGroup: return key_text(row.category.view(), 2);
            case KeySource::RowArticle: return key_text(row.article.view(), 16);
            case KeySource::RowProductType: return key_text(row.product_type.view(), 2);
            case KeySource::RowAgreement: return key_text(row.agreement.view(), 16);
            case KeySource::HeadParty: return key_text(head.customer.view(), 6);
            case KeySource::HeadZone: return key_text(head.zone.view(), 2);
            // The agent is the one of the document, whereas the warehouse and the customers'
            // orders take the agent of each row.
            case KeySource::HeadAgent: return key_text(head.agent.view(), 4);
            case KeySource::HeadDestination: return key_text(head.destination.view(), 6);
            case KeySource::PartyGroup: {
                const DBCFRecord* party = cache_.party(head.customer);
                return party ? key_text(party->group.view(), 4) : blank_key(4);
            }
            case KeySource::ArticleManufacturer: {
                const DBMGRecord* article = cache_.article(row.article);
                return article ? key_text(article->producer.view(), 6) : blank_key(6);
            }
            default: return {};
        }
    }
};

// ---- Descriptions ----

template <class Record, class Key, class Code>
std::optional<std::string> described(Key key, std::string_view code) {
    // This lookup does not go through the cache, so the table is searched on each call.
    const std::optional<Record> found = db::find_coded(key, Code(code));
    if (!found)
        return std::nullopt;
    // A record with a blank description still counts as found and gives an empty text; only a
    // missing record leads to the caller's message.
    return std::string(found->description.trimmed());
}

} // namespace

// A kind outside the four listed gives null.
std::unique_ptr<Source> make_source(const StatisticsRequest& request, RecordCache& cache, const CompanyRules& rules) {
    switch (request.kind) {
        case StatisticsKind::Warehouse: return std::make_unique<WarehouseSource>(request, cache, rules);
        case StatisticsKind::CustomerOrders:
            return std::make_unique<OrderSource<DBORRecord, DBRORow>>(request, cache, rules);
        case StatisticsKind::SupplierOrders:
            return std::make_unique<OrderSource<DBAQRecord, DBRARow>>(request, cache, rules);
        case StatisticsKind::Sales: return std::make_unique<SalesSource>(request, cache, rules);
    }
    return nullptr;
}

// Each case either returns with its text complete or leaves `found` and the code of a message, and
// the last lines choose between them. Only the Article case fills in the article and its stock;
// the article pointer is the cache's, so the description must not outlive it.
Description describe_group(Describer describer, std::string_view key, RecordCache& cache, const CompanyRules& rules) {
    Description description;
    std::optional<std::string> found;
    FourCharCode missing = "SMS0"_cc;
    switch (describer) {
        // The warehouse's own descriptions of its keys.
        case Describer::Category:
        case Describer::CategoryGroup: description.text = describe_category_key(key); return description;
        case Describer::ProductType: description.text = describe_typology_key(key); return description;
        case Describer::Article: {
            // A key that begins with "#" belongs to a descriptive row and is not looked up among
            // the articles.
            description.article = key.starts_with('#') ? nullptr : cache.article(Text<16>(key));
            if (!description.article) {
                // A descriptive row, or an article that is gone.
                description.text = describe_article_key(key);
                return description;
            }
            const DBMGRecord& article = *description.article;
            description.text = std::string(article.description.trimmed());
            // Entry 1 of the stock holds the previous fiscal year and entry 0 is used otherwise,
            // so the stock shown follows the year the session works in.
            const std::size_t year = session().fiscal_year == FiscalYear::Previous ? 1 : 0;
            description.stock = compute_stock_quantity(rules, article.stock[year].latest);
            return description;
        }
        case Describer::Party:
        case Describer::Manufacturer:
            if (const DBCFRecord* party = cache.party(Text<6>(key)))
                found = std::string(party->name.trimmed());
            // Manufacturers are looked up among the parties, like customers and suppliers; only
            // the message for a missing one differs.
            missing = describer == Describer::Party ? "SMSA"_cc : "SMPR"_cc;
            break;
        case Describer::Zone:
            found = described<TBZORecord, decltype(ZoneKey::by_code), Text<2>>(ZoneKey::by_code, key);
            missing = "SMSB"_cc;
            break;
        case Describer::Agent:
            // Agents are read here and not through `described`, since their text is in the name
            // field.
            if (const std::optional<DBAGRecord> agent = db::find_coded(AgentKey::by_code, Text<4>(key)))
                found = std::string(agent->name.trimmed());
            missing = "SMSE"_cc;
            break;
        case Describer::PartyGroup:
            found = described<TBRGRecord, decltype(PartyGroupKey::by_code), Text<4>>(PartyGroupKey::by_code, key);
            missing = "SMGC"_cc;
            break;
        case Describer::Agreement:
            found = described<DBACRecord, decltype(AgreementKey::by_code), Text<16>>(AgreementKey::by_code, key);
            missing = "SMGS"_cc;
            break;
    }
    description.text = found ? *found : program_text(missing);
    return description;
}

AmountPair article_unit_cost(const CompanyRules& rules, const DBMGRecord& article) {
    const AmountPair average =
        compute_average_cost(rules, article.stock[0].latest, AverageCostOptions::WithOpeningStock);
    // An average of zero gives no cost to work with, so the price of the active supplier takes its
    // place: an average of 9 is used as it is, while an average of 0 with a supplier price of 12
    // gives 12.
    return is_amount_pair_nonzero(average) ? average : active_supplier_price(article);
}

// Only the second amount of each pair is used. The firm's rules choose the base of the percentage:
// for a cost of 80 and a value of 100, the markup is 25 percent of the cost and the margin 20
// percent of the value.
Percent sales_margin_percent(const CompanyRules& rules, const AmountPair& value, const AmountPair& cost) {
    return rules.adds_markup_to_cost ? calc_markup_percent(cost.second, value.second)
                                     : calc_margin_percent(cost.second, value.second);
}

} // namespace statistics
