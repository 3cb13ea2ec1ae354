#include "app/orders/order_check/order_check.h"

#include "app/warehouse/utilities/stock_check.h"
#include "database/database.h"
#include "database/posting/orders/order_state.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/movement_orders.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

/// Exact: the sums of stored quantities always fit.
using Sum = Decimal<16>;

Sum sum_of(const Quantity& value) {
    Sum sum;
    (void)DNResize(value, sum);
    return sum;
}

void add(const Quantity& value, Sum& sum) { (void)DNAdd(ScaleRule::Larger, Rounding::Cut, value, sum); }
void subtract(const Quantity& value, Sum& sum) { (void)DNSubtract(ScaleRule::Larger, Rounding::Cut, value, sum); }

/// A sum as a stored quantity; one beyond its field stays at the field's largest value.
Quantity stored(const Sum& sum) {
    Quantity value;
    if (DNResize(sum, value).failed()) {
        DNSetMaximum(value);
        if (sum.is_negative())
            (void)DNNegate(value);
    }
    return value;
}

struct CustomerSide {
    using Head = DBORRecord;
    using Row = DBRORow;
    static constexpr std::int32_t link_bit = 0;
    static constexpr std::string_view row_code = "CLI ";
    static constexpr std::string_view unknown_row_code = "MV C";
    static constexpr std::string_view article_code = "CLI ";
    static constexpr std::string_view no_rows_code = "MG C";
    static constexpr const char* name = "Ordine cliente ";
    static Quantity& ordered(DBMGRecord& article) { return article.ordered_by_customers; }
    static ErrorCode update_state(RecordId order) { return db::update_dbor_state_from_rows(order); }
};

struct SupplierSide {
    using Head = DBAQRecord;
    using Row = DBRARow;
    static constexpr std::int32_t link_bit = supplier_order_bit;
    static constexpr std::string_view row_code = "FOR ";
    static constexpr std::string_view unknown_row_code = "MV F";
    static constexpr std::string_view article_code = "FOR ";
    static constexpr std::string_view no_rows_code = "MG F";
    static constexpr const char* name = "Ordine fornitore ";
    static Quantity& ordered(DBMGRecord& article) { return article.ordered_from_suppliers; }
    static ErrorCode update_state(RecordId order) { return db::update_dbaq_state_from_rows(order); }
};

/// A row of the order under examination, or a movement row that names none of its rows.
struct Entry {
    Text<16> article;
    Sum moved;            ///< what the movement rows that count on it bring
    Quantity delivered;   ///< as stored
    Quantity elsewhere;   ///< the part of it that no movement accounts for
    RecordId row_id = -1; ///< -1 for an entry of a movement row alone
    std::int32_t row_number = 0;
    std::int32_t movement = 0; ///< of an entry of a movement row alone
    std::int32_t movement_row = 0;
};

/// The first of an order's entries that `matches`, or their count: an order's rows are few, and a look along them
/// costs less than two maps made for each order.
template <class Match>
std::size_t first_entry(const std::vector<Entry>& entries, const Match& matches) {
    return static_cast<std::size_t>(std::ranges::find_if(entries, matches) - entries.begin());
}

/// A movement row to point at another row of its order.
struct Renumbering {
    RecordId movement_row;
    std::int32_t movement;
    std::int32_t old_row;
    std::int32_t new_row;
};

struct CodeHash {
    std::size_t operator()(const Text<16>& code) const noexcept { return std::hash<std::string_view>{}(code.view()); }
};

/// The open quantities of the confirmed rows, by article, for each kind: keyed by the code as stored, blanks and all,
/// with no copy of it made for each row.
using OpenByArticle = std::unordered_map<Text<16>, Sum, CodeHash>;

/// Whether a row is wholly delivered by its delivered and not deliverable quantities, else partly by what it has.
OrderRowFlags marks_of(OrderRowFlags flags, const Quantity& ordered, const Quantity& delivered,
                       const Quantity& not_deliverable) {
    flags &= ~(OrderRowFlags::Fulfilled | OrderRowFlags::PartlyFulfilled);
    Sum done = sum_of(delivered);
    add(not_deliverable, done);
    if (done >= ordered)
        return flags | OrderRowFlags::Fulfilled;
    return delivered.is_zero() ? flags : flags | OrderRowFlags::PartlyFulfilled;
}

class OrderCheck {
public:
    OrderCheck(bool definitive, const OrderCheckHooks& hooks, OrderCheckFigures& figures)
        : definitive_(definitive), hooks_(hooks), figures_(figures) {}

    ErrorCode run();

private:
    template <class Side>
    ErrorCode check_orders_of(OpenByArticle& open);
    template <class Side>
    ErrorCode check_order(const typename Side::Head& order, RecordId id, OpenByArticle& open);
    /// Points the movement rows at their rows and writes the rows' delivered quantities and marks and the head's
    /// state, in one transaction under the locks of the order and of those movements; `written` stays false when
    /// another workstation holds one of them.
    template <class Side>
    ErrorCode correct_order(RecordId id, std::int32_t number, const std::vector<Renumbering>& renumberings,
                            const std::vector<const Entry*>& differing, bool& written);
    ErrorCode check_articles();
    /// Writes the article's quantity of one kind, read again under its lock; `written` stays false when another
    /// workstation holds it.
    template <class Side>
    ErrorCode correct_article(RecordId id, const Quantity& found, bool& written);

    bool emit(const OrderCheckLine& line) {
        (line.part == OrderCheckLine::Part::Orders ? figures_.order_lines : figures_.article_lines) += 1;
        if (hooks_.line && !hooks_.line(line)) {
            figures_.stopped = true;
            return false;
        }
        return true;
    }

    bool definitive_;
    const OrderCheckHooks& hooks_;
    OrderCheckFigures& figures_;
    std::int32_t counter_ = 0;
    OpenByArticle open_customers_;
    OpenByArticle open_suppliers_;
};

ErrorCode OrderCheck::run() {
    TRY(check_orders_of<CustomerSide>(open_customers_));
    if (figures_.stopped)
        return ok;
    TRY(check_orders_of<SupplierSide>(open_suppliers_));
    if (figures_.stopped)
        return ok;
    return check_articles();
}

template <class Side>
ErrorCode OrderCheck::check_orders_of(OpenByArticle& open) {
    db::Scan<typename Side::Head> orders(Side::Head::Key::by_number);
    while (const typename Side::Head* order = orders.next()) {
        ++figures_.records_read;
        if (hooks_.progress && !hooks_.progress(++counter_) && !definitive_) {
            figures_.stopped = true;
            (void)orders.status();
            return ok;
        }
        const typename Side::Head head = *order;
        if (const ErrorCode checked = check_order<Side>(head, orders.id(), open); checked.failed()) {
            (void)orders.status();
            return checked;
        }
        if (figures_.stopped) {
            (void)orders.status();
            return ok;
        }
    }
    return orders.status();
}

template <class Side>
ErrorCode OrderCheck::check_order(const typename Side::Head& order, RecordId id, OpenByArticle& open) {
    using Row = typename Side::Row;
    const std::int32_t number = order.head.number.get();
    std::vector<Entry> entries;
    std::vector<Row> rows;
    {
        db::Scan<Row> stored(Row::Key::by_master, number);
        while (const Row* row = stored.next()) {
            ++figures_.records_read;
            if (db::is_descriptive_row(row->article))
                continue;
            rows.push_back(*row);
            Entry entry{.article = row->article,
                        .delivered = row->delivered,
                        .elsewhere = row->delivered_elsewhere,
                        .row_id = stored.id(),
                        .row_number = row->head.number.get()};
            entries.push_back(entry);
        }
        TRY(stored.status());
    }

    // Every movement row that names the order, whatever row it names, also of an order without rows of goods.
    std::vector<Renumbering> renumberings;
    {
        db::Scan<DBRMRow> links(StockMovementRowKey::by_order, number | Side::link_bit);
        while (const DBRMRow* link = links.next()) {
            ++figures_.records_read;
            const std::int32_t named = link->order_row.get();
            if (named == 0)
                continue;
            std::size_t at = entries.size();
            if (const std::size_t found = first_entry(entries, [&](const Entry& e) { return e.row_number == named; });
                found < entries.size() && entries[found].article == link->article)
                at = found;
            else if (const std::size_t same =
                         first_entry(entries, [&](const Entry& e) { return e.article == link->article; });
                     same < entries.size()) {
                at = same;
                // Only towards a row that the order has: movements of an article that it lacks stay as they are.
                if (entries[at].row_id != -1 && entries[at].row_number != named)
                    renumberings.push_back({.movement_row = links.id(),
                                            .movement = link->head.master.get(),
                                            .old_row = named,
                                            .new_row = entries[at].row_number});
            }
            if (at < entries.size()) {
                add(link->quantity, entries[at].moved);
                continue;
            }
            Entry entry{.article = link->article,
                        .moved = sum_of(link->quantity),
                        .row_number = named,
                        .movement = link->head.master.get(),
                        .movement_row = link->head.number.get()};
            entries.push_back(entry);
        }
        TRY(links.status());
    }

    for (const Renumbering& renumbering : renumberings) {
        OrderCheckLine line{.code = Text<4>("RMRO"),
                            .order = number,
                            .order_row = renumbering.new_row,
                            .movement = renumbering.movement,
                            .movement_row = renumbering.old_row};
        if (!emit(line))
            return ok;
    }
    std::vector<const Entry*> differing;
    for (const Entry& entry : entries) {
        Sum recorded = sum_of(entry.delivered);
        subtract(entry.elsewhere, recorded);
        if (recorded == entry.moved)
            continue;
        Sum found = entry.moved;
        add(entry.elsewhere, found);
        const bool has_row = entry.row_id != -1;
        OrderCheckLine line{.code = Text<4>(has_row ? Side::row_code : Side::unknown_row_code),
                            .order = number,
                            .order_row = entry.row_number,
                            .article = entry.article,
                            .recorded = entry.delivered,
                            .found = stored(found),
                            .movement = entry.movement,
                            .movement_row = entry.movement_row};
        if (has_row)
            differing.push_back(&entry);
        if (!emit(line))
            return ok;
    }

    bool written = false;
    if (definitive_ && (!renumberings.empty() || !differing.empty())) {
        TRY(correct_order<Side>(id, number, renumberings, differing, written));
        if (!written)
            figures_.not_written.push_back(Side::name + std::to_string(number));
    }

    // What the confirmed rows still have to deliver, each row delivered as its movements say: in the provisional
    // check too, so that it lists the articles that the definitive one will correct, and not those whose quantities
    // only follow a row that it corrects.
    std::unordered_map<RecordId, Quantity> corrected;
    for (const Entry* entry : differing) {
        Sum found = entry->moved;
        add(entry->elsewhere, found);
        corrected.emplace(entry->row_id, stored(found));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (!has(row.flags.get(), OrderRowFlags::Counted))
            continue;
        const auto now = corrected.find(entries[i].row_id);
        Sum left = sum_of(row.quantity);
        subtract(now == corrected.end() ? row.delivered : now->second, left);
        subtract(row.not_deliverable, left);
        Sum& sum = open[row.article];
        if (left.is_positive())
            add(stored(left), sum);
    }
    return ok;
}

template <class Side>
ErrorCode OrderCheck::correct_order(RecordId id, std::int32_t number, const std::vector<Renumbering>& renumberings,
                                    const std::vector<const Entry*>& differing, bool& written) {
    const db::RecordLock order_lock(Side::Head::archive_code, id);
    if (order_lock.status() == ER_RECORD_LOCKED)
        return ok;
    TRY(order_lock.status());
    std::vector<std::unique_ptr<db::RecordLock>> movement_locks;
    for (const Renumbering& renumbering : renumberings) {
        auto lock = std::make_unique<db::RecordLock>(DBMVRecord::archive_code, renumbering.movement);
        if (lock->status() == ER_RECORD_LOCKED)
            return ok;
        TRY(lock->status());
        movement_locks.push_back(std::move(lock));
    }
    db::Transaction transaction;
    for (const Renumbering& renumbering : renumberings) {
        DBRMRow link;
        TRY(db::read(link, renumbering.movement_row));
        // A row that another workstation has pointed elsewhere meanwhile stays as it is.
        if (link.order.get() != (number | Side::link_bit) || link.order_row.get() != renumbering.old_row)
            continue;
        link.order_row = static_cast<std::int16_t>(renumbering.new_row);
        TRY(db::put(link, renumbering.movement_row));
    }
    for (const Entry* entry : differing) {
        typename Side::Row row;
        TRY(db::read(row, entry->row_id));
        Sum found = entry->moved;
        add(row.delivered_elsewhere, found);
        row.delivered = stored(found);
        row.flags = marks_of(row.flags.get(), row.quantity, row.delivered, row.not_deliverable);
        TRY(db::put(row, entry->row_id));
    }
    TRY(Side::update_state(id));
    TRY(transaction.commit());
    written = true;
    return ok;
}

template <class Side>
ErrorCode OrderCheck::correct_article(RecordId id, const Quantity& found, bool& written) {
    const db::RecordLock lock(DBMGRecord::archive_code, id);
    if (lock.status() == ER_RECORD_LOCKED)
        return ok;
    TRY(lock.status());
    TRY(db::modify<DBMGRecord>(id, [&](DBMGRecord& article) { Side::ordered(article) = found; }));
    written = true;
    return ok;
}

ErrorCode OrderCheck::check_articles() {
    std::vector<OrderCheckLine> supplier_lines;
    const auto compare = []<class Side>(Side, DBMGRecord& article, const OpenByArticle& open,
                                        OrderCheckLine& line) -> bool {
        const auto rows = open.find(article.code);
        const Quantity found = rows == open.end() ? Quantity{} : stored(rows->second);
        const Quantity recorded = Side::ordered(article);
        if (recorded == found)
            return false;
        line = {.part = OrderCheckLine::Part::Articles,
                .code = Text<4>(rows == open.end() ? Side::no_rows_code : Side::article_code),
                .article = article.code,
                .recorded = recorded,
                .found = found};
        return true;
    };
    db::Scan<DBMGRecord> articles(ArticleKey::by_code);
    std::vector<std::pair<RecordId, Quantity>> customer_fixes, supplier_fixes;
    while (DBMGRecord* article = articles.next()) {
        ++figures_.records_read;
        // The articles are most of a long check: its progress goes on through them, and a provisional one may stop.
        if (hooks_.progress && !hooks_.progress(++counter_) && !definitive_) {
            figures_.stopped = true;
            (void)articles.status();
            return ok;
        }
        if (!keeps_stock(*article))
            continue;
        OrderCheckLine line;
        if (compare(CustomerSide{}, *article, open_customers_, line)) {
            customer_fixes.emplace_back(articles.id(), line.found);
            if (!emit(line)) {
                (void)articles.status();
                return ok;
            }
        }
        if (compare(SupplierSide{}, *article, open_suppliers_, line)) {
            supplier_fixes.emplace_back(articles.id(), line.found);
            supplier_lines.push_back(line);
        }
    }
    TRY(articles.status());
    for (const OrderCheckLine& line : supplier_lines)
        if (!emit(line))
            return ok;
    if (!definitive_)
        return ok;
    const auto name_of = [](RecordId id) {
        DBMGRecord article;
        return db::read(article, id).succeeded() ? "Articolo " + std::string(article.code.trimmed())
                                                 : "Articolo " + std::to_string(id);
    };
    for (const auto& [id, found] : customer_fixes) {
        bool written = false;
        TRY(correct_article<CustomerSide>(id, found, written));
        if (!written)
            figures_.not_written.push_back(name_of(id));
    }
    for (const auto& [id, found] : supplier_fixes) {
        bool written = false;
        TRY(correct_article<SupplierSide>(id, found, written));
        if (!written)
            figures_.not_written.push_back(name_of(id));
    }
    return ok;
}

} // namespace

ErrorCode check_orders(bool definitive, const OrderCheckHooks& hooks, OrderCheckFigures& figures) {
    figures = {};
    return OrderCheck(definitive, hooks, figures).run();
}

std::int32_t count_checked_records() {
    std::int32_t total = 0;
    for (const FourCharCode archive : {DBORRecord::archive_code, DBAQRecord::archive_code, DBMGRecord::archive_code})
        if (const ErrorCode counted = db::count(archive); counted.succeeded())
            total += static_cast<std::int32_t>(counted.value());
    return total;
}
