// The stock movements: what a movement must be to be stored, what the database completes in it, and the stock that
// each store or deletion moves in the articles' progressive blocks, in the request's own transaction.
#include "resources/warehouse/movements.h"

#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/rules.h"
#include "database/posting/warehouse/movement_parts.h"
#include "database/posting/warehouse/movements.h"
#include "database/posting/warehouse/named_in_companies.h"
#include "database/read_batch.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/ledger/dbcf.h"
#include "records/rules/causals.h"
#include "records/rules/stock.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/archives/rules.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace db {

namespace {

using RowKey = StockMovementRowKey;

ErrorOr<bool> is_taking_over() {
    const ErrorCode flags = common_flags();
    TRY(flags);
    return (flags.value() & stock_take_over_flag) != 0;
}

Text<2> warehouse_code(Warehouse warehouse) {
    const auto number = static_cast<std::uint16_t>(warehouse);
    const char code[2] = {static_cast<char>(number >> 8), static_cast<char>(number & 0xFF)};
    return Text<2>(std::string_view(code, 2));
}

bool is_third_party_kind(int kind) { return kind > 12 && kind <= 24; }

bool uses_exit(MovementType type) { return type != MovementType::Load && type != MovementType::None; }
bool uses_entry(MovementType type) { return type != MovementType::Unload && type != MovementType::None; }

/// A blank warehouse that the type needs is the reference warehouse, a blank deposit title the first of the goods'
/// group; a deposit transfer stays in one warehouse.
ErrorCode complete_places(DBMVRecord& head, int kind) {
    const MovementType type = head.type.get();
    const Text<2> reference = warehouse_code(TRY_VALUE(reference_warehouse()));
    const Text<2> first_title(is_third_party_kind(kind) ? "50" : "01");
    const auto fill = [](Text<2>& code, const Text<2>& with) {
        if (code.is_blank())
            code = with;
    };
    if (type == MovementType::DepositTransfer) {
        fill(head.entry_warehouse, head.exit_warehouse);
        fill(head.entry_warehouse, reference);
        head.exit_warehouse = head.entry_warehouse;
    }
    if (uses_exit(type)) {
        fill(head.exit_warehouse, reference);
        fill(head.exit_deposit, first_title);
    }
    if (uses_entry(type)) {
        fill(head.entry_warehouse, reference);
        fill(head.entry_deposit, first_title);
    }
    return ok;
}

/// Deposit titles 01 to 30 hold own goods and 50 to 59 those of third parties.
bool is_deposit_title(const Text<2>& code) {
    const std::string_view digits = code.view();
    if (digits.size() != 2 || digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9')
        return false;
    const int number = (digits[0] - '0') * 10 + (digits[1] - '0');
    return (number >= 1 && number <= 30) || (number >= 50 && number <= 59);
}

ErrorOr<DayNumber> last_closed_day(int company) {
    SystemStatus status;
    TRY(read(status, company));
    return status.last_closed_stock_day;
}

/// Sent by a document's rules when the document's number is all that changes in its movement.
constexpr std::string_view numbers_only_mark = "MVNUMS";

/// A movement on or before the day of the last definitive stock cards is part of them; its document may still give it
/// the number that its definitive print gave the document.
ErrorCode check_open_days(const RuleContext& context, const WholeMovement* old, const WholeMovement& now) {
    if (!now.record.date.is_set())
        return msg::movement_day_missing;
    if (old && context.is_made_by_rule && context.carries(numbers_only_mark) && old->record.date == now.record.date)
        return ok;
    const DayNumber closed = TRY_VALUE(last_closed_day(context.company));
    if (!closed.is_set())
        return ok;
    if (old && old->record.date <= closed)
        return msg::movement_closed;
    if (now.record.date <= closed)
        return old ? msg::movement_closed : msg::movement_day_closed;
    return ok;
}

/// Its document keeps a generated movement in step with itself, so nobody else changes it.
ErrorCode check_generated(const RuleContext& context, const WholeMovement* old, const WholeMovement&) {
    return old && has(old->record.flags.get(), MovementFlags::Generated) && !context.is_made_by_rule
               ? msg::movement_of_document
               : ok;
}

/// The causal decides what the movement does, so its class must be the movement's type; the warehouses and deposit
/// titles that the type moves goods through must exist.
ErrorCode check_causal_and_places(const RuleContext&, const WholeMovement*, const WholeMovement& now) {
    const int kind = TRY_VALUE(stock_causal_kind(now.record.causal));
    const auto type = now.record.type.get();
    if (kind == 0 || static_cast<int>(classify_movement_kind(kind)) != static_cast<int>(type))
        return msg::causal_does_not_fit_document;
    DBMVRecord head = now.record;
    TRY(complete_places(head, kind));
    ReadBatch warehouses;
    for (const Text<2>& code : {head.exit_warehouse, head.entry_warehouse})
        warehouses.find_id(WarehouseKey::by_code, code);
    TRY(warehouses.wait());
    if (uses_exit(type) && !TRY_VALUE(exists(WarehouseKey::by_code, head.exit_warehouse)))
        return msg::warehouse_missing;
    if (uses_entry(type) && !TRY_VALUE(exists(WarehouseKey::by_code, head.entry_warehouse)))
        return msg::warehouse_missing;
    if ((uses_exit(type) && !is_deposit_title(head.exit_deposit)) ||
        (uses_entry(type) && !is_deposit_title(head.entry_deposit)))
        return msg::discount_code_missing;
    return ok;
}

/// A row's value must fit the totals' field before it is added to them.
ErrorCode check_row_values(const RuleContext&, const WholeMovement*, const WholeMovement& now) {
    CompanyRules rules;
    TRY(load_company_rules(rules));
    for (const DBRMRow& row : now.rows) {
        for (const auto& [price, decimals] : {std::pair{row.fiscal_unit_value.first, rules.first.amounts},
                                              std::pair{row.fiscal_unit_value.second, rules.second.amounts}}) {
            Decimal<16> value = price;
            Amount fitted;
            if (DNMultiply(decimals, Rounding::HalfUp, row.fiscal_quantity, value).failed() ||
                DNResize(value, fitted).failed())
                return msg::stock_total_overflow;
        }
    }
    return ok;
}

/// What the rules and the reports read without looking at the causal again: the goods' group, the order links, and
/// in each row the head's day and year and the article's number.
ErrorCode complete_movement(const RuleContext&, const WholeMovement*, WholeMovement& now) {
    DBMVRecord& head = now.record;
    const int kind = TRY_VALUE(stock_causal_kind(head.causal));
    TRY(complete_places(head, kind));

    ReadBatch lookups;
    for (const DBRMRow& row : now.rows)
        lookups.find_id(ArticleKey::by_code, row.article);
    if (head.zone.is_blank() && !head.party.is_blank())
        lookups.find(PartyKey::by_code, head.party);
    TRY(lookups.wait());

    if (head.zone.is_blank() && !head.party.is_blank()) {
        DBCFRecord party;
        if (TRY_VALUE(find(party, PartyKey::by_code, head.party)) != 0)
            head.zone = party.zone;
    }
    MovementFlags flags = head.flags.get() & ~(MovementFlags::ThirdPartyGoods | MovementFlags::OrderLinked);
    if (is_third_party_kind(kind))
        flags |= MovementFlags::ThirdPartyGoods;
    if (std::ranges::any_of(now.rows, [](const DBRMRow& row) { return row.order.get() != 0; }))
        flags |= MovementFlags::OrderLinked;
    head.flags = flags;
    TRY(point_order_links(now));

    const bool is_previous = has(flags, MovementFlags::PreviousYear);
    for (DBRMRow& row : now.rows) {
        row.date = head.date;
        row.article_number = static_cast<std::int32_t>(TRY_VALUE(find_id(ArticleKey::by_code, row.article)));
        MovementRowFlags row_flags =
            row.flags.get() & ~(MovementRowFlags::PreviousYear | MovementRowFlags::ThirdPartyGoods);
        if (is_previous)
            row_flags |= MovementRowFlags::PreviousYear;
        if (has(flags, MovementFlags::ThirdPartyGoods))
            row_flags |= MovementRowFlags::ThirdPartyGoods;
        row.flags = row_flags;
        row.year = is_previous ? FiscalYear::Previous : FiscalYear::Current;
    }
    return ok;
}

// Stock

/// One row of a movement, to be posted into one warehouse's block of its article.
struct RowPosting {
    const DBMVRecord* head;
    const DBRMRow* row;
    int kind;
    PostingSign sign;
};

/// The postings of one article in one warehouse, and the years they touch.
struct ArticleMove {
    std::vector<RowPosting> rows;
    std::array<bool, 2> years{};
};

/// By warehouse and article, the order in which they are written.
using StockMoves = std::map<std::pair<Text<2>, Text<16>>, ArticleMove>;

/// The warehouses whose blocks a movement changes: a transfer between two changes both, once if they are the same.
std::vector<Text<2>> posted_warehouses(const DBMVRecord& head) {
    switch (head.type.get()) {
        case MovementType::Load:
        case MovementType::DepositTransfer: return {head.entry_warehouse};
        case MovementType::Unload: return {head.exit_warehouse};
        case MovementType::WarehouseTransfer:
            if (head.entry_warehouse == head.exit_warehouse)
                return {head.entry_warehouse};
            return {head.exit_warehouse, head.entry_warehouse};
        case MovementType::None: break;
    }
    return {};
}

int year_index(const DBMVRecord& head) { return has(head.flags.get(), MovementFlags::PreviousYear) ? 1 : 0; }

ErrorCode gather(const WholeMovement& movement, PostingSign sign, StockMoves& moves) {
    const int kind = TRY_VALUE(stock_causal_kind(movement.record.causal));
    if (kind == 0)
        return ok;
    for (const Text<2>& warehouse : posted_warehouses(movement.record))
        for (const DBRMRow& row : movement.rows) {
            ArticleMove& move = moves[{warehouse, row.article}];
            move.rows.push_back({&movement.record, &row, kind, sign});
            move.years[year_index(movement.record)] = true;
        }
    return ok;
}

/// What a movement row read from the index needs of its head.
struct HeadOfRow {
    DBMVRecord head;
    int kind = 0;
};

/// The heads of the rows read back, each read once for all the articles of a request.
class HeadCache {
public:
    /// The movement being stored needs no reading.
    void know(const DBMVRecord& head, int kind) { heads_[head.head.number.get()] = {head, kind}; }

    ErrorOr<const HeadOfRow*> of(std::int32_t number) {
        if (const auto known = heads_.find(number); known != heads_.end())
            return &known->second;
        HeadOfRow read;
        const ErrorCode found = db::read(read.head, number);
        if (found != ER_NO_KEY) {
            TRY(found);
            read.kind = TRY_VALUE(stock_causal_kind(read.head.causal));
        }
        return &heads_.emplace(number, read).first->second;
    }

private:
    std::map<std::int32_t, HeadOfRow> heads_;
};

/// Only own goods date the costs and the unloads, and only a purchase with a value changes the cost.
bool is_valued_purchase(int kind, const DBRMRow& row) {
    const std::optional<StockKind> split = split_tbcm_kind(kind);
    const AmountPair& cost = row.fiscal_unit_value;
    return split && !split->is_third_party && split->type == StockCausalType::Purchase &&
           (!cost.first.is_zero() || !cost.second.is_zero());
}

bool is_own_unload(int kind) {
    const std::optional<StockKind> split = split_tbcm_kind(kind);
    return split && !split->is_third_party && classify_movement_kind(kind) == MovementClass::Unload;
}

/// What the derivation looks for: as many purchases with a value as can be there (two at most), an unload of own goods
/// when one can be there, and the latest day that any of them can have; from the stored block, which dates what was
/// there before the request, and from what the request adds.
struct CostRowsSought {
    std::size_t purchases = 0;
    bool unload = false;
    DayNumber latest;
    DayNumber year_start;
};

/// The last rows that set an article's last costs and last unload day in one warehouse and year, found walking the
/// article's index back from the latest day that one of them can have.
class LastCostRows {
public:
    LastCostRows(HeadCache& heads, const Text<16>& article, FiscalYear year, const Text<2>& warehouse,
                 const CostRowsSought& sought)
        : heads_(heads), article_(article), year_(year), warehouse_(warehouse), sought_(sought) {}

    ErrorCode find();

    /// In the index's order, each with its head.
    std::vector<std::pair<const HeadOfRow*, DBRMRow>> rows() const { return found_; }

private:
    bool is_complete() const { return purchases_ >= sought_.purchases && (unload_ || !sought_.unload); }
    ErrorCode take(const DBRMRow& row);
    ErrorCode take_days(int first, int last);

    HeadCache& heads_;
    Text<16> article_;
    Stored<FiscalYear> year_;
    Text<2> warehouse_;
    CostRowsSought sought_;
    std::vector<std::pair<const HeadOfRow*, DBRMRow>> found_; ///< the latest first, until find() ends
    std::size_t purchases_ = 0;
    bool unload_ = false;
};

ErrorCode LastCostRows::take(const DBRMRow& row) {
    const HeadOfRow* head = TRY_VALUE(heads_.of(row.head.master.get()));
    if (head->kind == 0 || !concerns_warehouse(head->head, warehouse_))
        return ok;
    if (purchases_ < 2 && is_valued_purchase(head->kind, row)) {
        ++purchases_;
        found_.emplace_back(head, row);
    } else if (!unload_ && is_own_unload(head->kind)) {
        unload_ = true;
        found_.emplace_back(head, row);
    }
    return ok;
}

/// The rows of those days, from the last one back.
ErrorCode LastCostRows::take_days(int first, int last) {
    std::vector<DBRMRow> window;
    Scan<DBRMRow> rows(RowKey::by_article, KeyRange{RowKey::by_article(article_, year_, DayNumber(first)),
                                                    RowKey::by_article(article_, year_, DayNumber(last))});
    for (const DBRMRow& row : rows)
        window.push_back(row);
    TRY(rows.status());
    for (auto row = window.rbegin(); row != window.rend() && !is_complete(); ++row)
        TRY(take(*row));
    return ok;
}

/// A later purchase or unload would have dated the block after the latest day, so what follows it is read once with
/// it, and holds in sound books only rows that set no cost. Before it the days are read back to the year's first in
/// windows that grow eightfold, so that the rows read stay few however long the year is; the days before the year,
/// where only odd rows lie, in one more.
ErrorCode LastCostRows::find() {
    const int latest = sought_.latest.value();
    const int start = sought_.year_start.value();
    TRY(take_days(latest, last_day_number.value()));
    for (int width = 8, end = latest - 1; end >= start && !is_complete(); width *= 8) {
        const int begin = std::max(start, end - width + 1);
        TRY(take_days(begin, end));
        end = begin - 1;
    }
    if (!is_complete() && start > 0)
        TRY(take_days(0, std::min(start, latest) - 1));
    std::ranges::reverse(found_);
    return ok;
}

/// A row taken back cannot give back the costs and days that it replaced, and a purchase dated back changes the cost
/// before the last: they are made again from the take-over's, through the rows that set them last.
ErrorCode derive_last_costs(const CompanyRules& rules, LastCostRows& last, const Text<2>& warehouse, StockYear& stock) {
    TRY(last.find());
    ProgressiveBlock derived = stock.taken_over;
    for (const auto& [head, row] : last.rows())
        post_movement_row(rules, head->head, row, derived, warehouse, get_movement_deposits(head->head), head->kind,
                          PostingSign::Add);
    ProgressiveBlock& block = stock.latest;
    block.previous_cost = derived.previous_cost;
    block.last_cost = derived.last_cost;
    block.previous_purchase_date = derived.previous_purchase_date;
    block.last_purchase_date = derived.last_purchase_date;
    block.last_unload_date = derived.last_unload_date;
    return ok;
}

CostRowsSought sought_rows(const CompanyRules& rules, const ProgressiveBlock& stored, const ArticleMove& move,
                           int year) {
    CostRowsSought sought;
    sought.purchases = stored.previous_purchase_date.is_set() ? 2 : stored.last_purchase_date.is_set() ? 1 : 0;
    sought.unload = stored.last_unload_date.is_set();
    sought.latest = std::max({stored.last_purchase_date, stored.last_unload_date, stored.previous_purchase_date});
    sought.year_start = year == 0 ? rules.current_year.first : rules.previous_year.first;
    for (const RowPosting& posting : move.rows) {
        if (year_index(*posting.head) != year)
            continue;
        sought.latest = std::max(sought.latest, posting.head->date);
        if (posting.sign == PostingSign::Add) {
            sought.purchases += is_valued_purchase(posting.kind, *posting.row) ? 1 : 0;
            sought.unload = sought.unload || is_own_unload(posting.kind);
        }
    }
    sought.purchases = std::min<std::size_t>(sought.purchases, 2);
    return sought;
}

/// Whether `before` and what was posted add up to `after` at the decimals of the posting: a total too large for its
/// field loses decimals or stops at its largest value instead.
class FitCheck {
public:
    explicit FitCheck(const CompanyRules& rules) : rules_(rules) {}

    bool fits(const Quantity& before, const Quantity& delta, const Quantity& after) const {
        return adds_up(before, delta, after, rules_.quantity_decimals);
    }
    bool fits(const StockTotal& before, const StockTotal& delta, const StockTotal& after) const {
        return fits(before.quantity, delta.quantity, after.quantity) &&
               adds_up(before.value.first, delta.value.first, after.value.first, rules_.first.amounts) &&
               adds_up(before.value.second, delta.value.second, after.value.second, rules_.second.amounts);
    }
    bool fits(const ProgressiveBlock& before, const ProgressiveBlock& delta, const ProgressiveBlock& after) const {
        const auto totals = [](const ProgressiveBlock& block) {
            return std::array{&block.opening_stock, &block.purchases, &block.other_loads, &block.sales,
                              &block.other_unloads};
        };
        const auto quantities = [](const ProgressiveBlock& block) {
            std::vector<const Quantity*> all{&block.transferred_in, &block.transferred_out, &block.own_goods,
                                             &block.third_party_goods};
            for (const Quantity& slot : block.in_deposit)
                all.push_back(&slot);
            return all;
        };
        const auto a = totals(before), d = totals(delta), z = totals(after);
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!fits(*a[i], *d[i], *z[i]))
                return false;
        const auto qa = quantities(before), qd = quantities(delta), qz = quantities(after);
        for (std::size_t i = 0; i < qa.size(); ++i)
            if (!fits(*qa[i], *qd[i], *qz[i]))
                return false;
        return true;
    }

private:
    static bool adds_up(DecimalView before, DecimalView delta, DecimalView after, int decimals) {
        if (delta.is_zero())
            return true;
        Decimal<16> sum;
        return DNResize(before, sum).succeeded() && DNAdd(decimals, Rounding::HalfUp, delta, sum).succeeded() &&
               sum == after;
    }

    const CompanyRules& rules_;
};

/// Posts the rows of one article into its blocks of one warehouse; a kit, an associated article or a missing one keeps
/// no stock. An article stored with no type, as an import may leave it, is a standard one, as its window shows it.
ErrorCode move_article(const CompanyRules& rules, HeadCache& heads, const Text<2>& warehouse, const Text<16>& code,
                       const ArticleMove& move, std::vector<std::pair<RecordId, DBMGRecord>>& written) {
    DBMGRecord article;
    const RecordId id = TRY_VALUE(find(article, warehouse_from_code(warehouse.view()), ArticleKey::by_code, code));
    if (id == 0 || article.type.get() == ArticleType::Kit || article.type.get() == ArticleType::Associated)
        return ok;
    const DBMGRecord before = article;
    std::array<ProgressiveBlock, 2> delta{};
    std::array<StockTotal, 2> delta_extra{};
    for (const RowPosting& posting : move.rows) {
        const int year = year_index(*posting.head);
        const MovementDeposits deposits = get_movement_deposits(*posting.head);
        for (auto [block, extra] :
             {std::pair{&article.stock[year].latest, &article.recalculation[year].purchases_without_agreement},
              std::pair{&delta[year], &delta_extra[year]}})
            post_movement_row(rules, *posting.head, *posting.row, *block, warehouse, deposits, posting.kind,
                              posting.sign, extra);
    }
    const FitCheck check(rules);
    for (int year = 0; year < 2; ++year) {
        if (!move.years[year])
            continue;
        if (!check.fits(before.stock[year].latest, delta[year], article.stock[year].latest) ||
            !check.fits(before.recalculation[year].purchases_without_agreement, delta_extra[year],
                        article.recalculation[year].purchases_without_agreement))
            return msg::stock_total_overflow;
        LastCostRows last(heads, code, year == 0 ? FiscalYear::Current : FiscalYear::Previous, warehouse,
                          sought_rows(rules, before.stock[year].latest, move, year));
        TRY(derive_last_costs(rules, last, warehouse, article.stock[year]));
    }
    written.emplace_back(id, article);
    return ok;
}

/// A change takes back the movement as it was stored and posts it as it is now; a deletion only takes it back. The
/// articles are read together, then written in the order of their ids, which is the order in which the server locks
/// them.
ErrorCode post_stock(const RuleContext&, const WholeMovement* old, const WholeMovement* now) {
    StockMoves moves;
    if (old)
        TRY(gather(*old, PostingSign::TakeBack, moves));
    if (now)
        TRY(gather(*now, PostingSign::Add, moves));
    if (moves.empty())
        return ok;
    CompanyRules rules;
    TRY(load_company_rules(rules));

    ReadBatch articles;
    for (const auto& [place, move] : moves)
        articles.find(warehouse_from_code(place.first.view()), ArticleKey::by_code, place.second);
    TRY(articles.wait());

    HeadCache heads;
    if (now)
        heads.know(now->record, TRY_VALUE(stock_causal_kind(now->record.causal)));
    std::map<Text<2>, std::vector<std::pair<RecordId, DBMGRecord>>> written;
    for (const auto& [place, move] : moves)
        TRY(move_article(rules, heads, place.first, place.second, move, written[place.first]));
    std::vector<std::tuple<RecordId, Text<2>, const DBMGRecord*>> order;
    for (const auto& [warehouse, articles_of] : written)
        for (const auto& [id, article] : articles_of)
            order.emplace_back(id, warehouse, &article);
    std::ranges::sort(order, [](const auto& a, const auto& b) {
        return std::pair(std::get<0>(a), std::get<1>(a).view()) < std::pair(std::get<0>(b), std::get<1>(b).view());
    });
    for (const auto& [id, warehouse, article] : order)
        TRY(put(*article, id, warehouse_from_code(warehouse.view())));
    return ok;
}

/// The stock first, then the order rows that the movement fulfils, then the lots that it loads or unloads. A take-over
/// deleting a movement leaves all three to itself.
ErrorCode post_movement(const RuleContext& context, const WholeMovement* old, const WholeMovement* now) {
    if (!now && TRY_VALUE(is_taking_over()))
        return ok;
    TRY(post_stock(context, old, now));
    TRY(post_order_links(context, old, now));
    return post_movement_lots(context, old, now);
}

/// A take-over deletes the movements it loads again, whatever they are. Otherwise a generated movement goes only with
/// its document, and one in the definitive stock cards stays.
ErrorCode keep_closed_and_generated(const RuleContext& context, const WholeMovement& stored) {
    if (TRY_VALUE(is_taking_over()))
        return ok;
    if (has(stored.record.flags.get(), MovementFlags::Generated) && !context.is_made_by_rule)
        return msg::movement_of_document;
    const DayNumber closed = TRY_VALUE(last_closed_day(context.company));
    return closed.is_set() && stored.record.date <= closed ? msg::movement_closed : ok;
}

ErrorCode keep_article_in_movements(const RuleContext&, const WithRows<DBMGRecord>& article) {
    const Text<16>& code = article.record.code;
    if (TRY_VALUE(
            is_named_in_any_company<DBRMRow>(DBMGRecord::archive_code, RowKey::by_article, RowKey::by_article(code))) ||
        TRY_VALUE(is_named_in_any_company<DBLORecord>(DBMGRecord::archive_code, LotKey::by_article,
                                                      LotKey::by_article(code))))
        return msg::article_in_movement;
    return ok;
}

ErrorCode keep_party_in_movements(const RuleContext&, const WithRows<DBCFRecord>& party) {
    const auto key = StockMovementKey::by_party;
    return TRY_VALUE(is_named_in_any_company<DBMVRecord>(DBCFRecord::archive_code, key, key(party.record.code)))
               ? msg::party_in_movement
               : ok;
}

} // namespace

RequestOptions movement_numbers_only() { return marked_options(numbers_only_mark); }

ErrorOr<int> stock_causal_kind(const Text<4>& causal) {
    TBCMRecord record;
    if (TRY_VALUE(find(record, StockCausalKey::by_code, causal)) == 0)
        return 0;
    return get_tbcm_kind(record);
}

void add_stock_movement_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Warehouse);
    rules.check(check_open_days);
    rules.check(check_generated);
    rules.check(check_causal_and_places);
    rules.check(check_row_values);
    rules.prepare(complete_movement);
    rules.post(post_movement);
    rules.may_delete(keep_closed_and_generated);
    rules.may_delete(keep_article_in_movements);
    rules.may_delete(keep_party_in_movements);
    // The stock of a movement that a repair or an import kills goes with it.
    rules.of(DBMVRecord::archive_code).posts_raw_deletions = true;
}

} // namespace db
