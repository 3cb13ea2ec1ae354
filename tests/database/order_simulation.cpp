/*
 * Walks supplier and customer orders through random operations on the books while a plain model in
 * memory follows along, and then lists where the two disagree. Each operation is a step of four
 * parts: a description, the action on the books, a check that judges the answer and carries the
 * change into the model, and a probe that reads from the books whether the action was stored. One
 * template serves both kinds of order, with their differences gathered in two small structs. Both
 * kinds share one model, whose movements and documents may belong to other subjects too, so a step
 * of one kind must leave the other's links alone. On shared books the preparation has to come
 * before the first step, because it reads the last order numbers that the steps count on from.
 */
#include "tests/database/order_simulation.h"

#include "database/posting/orders/customer_orders.h"
#include "database/posting/orders/order_purge.h"
#include "database/posting/orders/order_state.h"
#include "database/posting/orders/supplier_orders.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/movement_orders.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/archives/lookups.h"
#include "resources/orders/order_rules.h"
#include "tests/database/support/customer_order_books.h"
#include "tests/database/support/supplier_order_books.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace simulator {
namespace {

using supplier_order_books::article;
using supplier_order_books::pieces;

// Stored rows come back with their article code as it stands, so a text row is told from goods by
// this code alone, in the model and in the order check alike.
constexpr std::string_view text_code = "################";
/// The kit and the linked article keep no ordered quantities of their own.
const std::vector<std::string> articles{"VITE", "DADO", "BULL", "KIT1", "VITL"};

// A row's number is not kept: it is its place in the order's vector plus one, so inserting,
// erasing or swapping rows renumbers them and the links have to be moved along. Quantities are
// whole pieces.
struct ModelRow {
    std::string article; ///< text_code for a row of text
    int ordered = 0;
    int not_deliverable = 0;
    int elsewhere = 0; ///< what a take-over kept of the movements that delivered the row

    bool is_text() const { return article == text_code; }
};

struct ModelOrder {
    bool confirmed = false;
    std::vector<ModelRow> rows;
};

// The values index the arrays of OrdersModel, one element for each kind, so they have to stay 0
// and 1.
enum Kind { Suppliers, Customers };

} // namespace

/// The books as both kinds of order see them; their movements and documents are in the stock model and the
/// documents' model.
struct OrdersModel {
    // The outer index is a Kind and the key is the order's number. Both kinds may use the same
    // number, so a number without its kind does not identify an order.
    std::map<RecordId, ModelOrder> orders[2];
    // The next new order is expected to take this number plus one. Deletions and purges do not
    // lower it: when order 7 was the last and is deleted, the next one must still be 8.
    RecordId last_order[2] = {0, 0};
    std::shared_ptr<WarehouseModel> stock;
    std::shared_ptr<DocumentModel> documents;
    /// On books of their own nothing else makes movements and documents, whose numbers the counters then foretell.
    bool owns_books = true;
    // Taken from the answers of the books, whoever owns them, but compared with the next answer
    // only when owns_books is set, since on shared books other subjects use up numbers in between.
    RecordId last_movement = 0, last_document = 0;
    // Raised when a step is built, not when it succeeds, so a step that fails or is killed leaves
    // its mark unused and no later step can be mistaken for it. Movements and documents draw from
    // the same count.
    int marks = 0; ///< marks each movement and numbers each document, so that they are found after a killed writer
    /// The orders that the books held before the walk, and the articles of their rows, which other subjects look after.
    std::set<RecordId> foreign[2];
    // The final check over the articles passes these by, as their ordered quantities also hold
    // what the orders from before the walk put there.
    std::set<std::string> foreign_articles;
    // Numbers stay here after the order has left the model, so that each later comparison can
    // still search the movement and document rows for a link to it.
    std::set<RecordId> purged[2];
    // The subjects of both kinds share the model and each calls for the preparation; the second
    // call has to find it done, or the foreign sets would take in orders of the walk.
    bool prepared = false;
};

namespace {

bool of_kind(const OrderLink& link, Kind kind) { return link.is_supplier == (kind == Suppliers); }

/// The movement's links, when the orders wrote it and it names orders of the kind.
bool is_orders_movement(const ModelMovement& movement, Kind kind) {
    // The first link can speak for the whole movement, because the links of a movement written
    // here are drawn for one order and so for one kind. Emptiness is tested first, since front()
    // of an empty vector is undefined.
    return movement.by_orders && !movement.links.empty() && of_kind(movement.links.front(), kind);
}

/// As the movements and the order check match a link: the row it names when that holds its article, else the first
/// row of the article.
std::optional<std::size_t> row_for(const std::vector<ModelRow>& rows, int number, const std::string& article) {
    // With rows VITE, DADO, VITE, a link to VITE on row 3 gives index 2. A link to VITE on row 2
    // finds DADO there and falls back to index 0, and a link to BULL gives nothing. A number of 0
    // or beyond the last row goes straight to the search.
    if (number >= 1 && number <= std::ssize(rows) && rows[static_cast<std::size_t>(number - 1)].article == article)
        return static_cast<std::size_t>(number - 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].article == article)
            return i;
    return std::nullopt;
}

/// Whether the link names a row of its own article, and so counts on it.
bool counts_on(const ModelOrder& order, const OrderLink& link) {
    // Stricter than row_for, which falls back to another row of the article. Links are put on
    // their matching row as they enter the model and after each edit, so one that fails here
    // matched no row and delivers to none.
    return link.row >= 1 && link.row <= std::ssize(order.rows) &&
           order.rows[static_cast<std::size_t>(link.row - 1)].article == link.article;
}

std::int64_t whole(const Quantity& quantity) { return DNToInteger(quantity); }
// Ordered 10, received 6 and 1 not deliverable leave 3 open. Ordered 5 and received 7 leave 0, not
// -2: a negative figure would eat into what other rows of the same article still have open.
std::int64_t open_of(std::int64_t ordered, std::int64_t received, std::int64_t not_deliverable) {
    return std::max<std::int64_t>(0, ordered - received - not_deliverable);
}

// Gives the text that a step's check returns as its failure. The result is optional only to match
// the type of those checks, where nullopt means that the answer was the expected one.
std::optional<std::string> unexpected(const std::string& what, ErrorCode answer) {
    return what + " answered " + std::to_string(answer.value());
}

// Draws an entry by walking a random number of places from the start and gives its key. The map
// must not be empty, as there would be no entry to read; the callers test for that, or are reached
// only after next() has done so.
template <class Map>
RecordId any_of(Random& random, const Map& map) {
    auto chosen = map.begin();
    std::advance(chosen, random.below(static_cast<int>(map.size())));
    return chosen->first;
}

/// What tells the two kinds apart: their records, the requests that build them, the bit of their links and the
/// article's figure that their confirmed rows move.
struct SupplierKind {
    using Head = DBAQRecord;
    using Row = DBRARow;
    static constexpr Kind kind = Suppliers;
    // Movement rows hold the order's number and its kind in one integer. With this bit set,
    // supplier order 7 and customer order 7 are different values in the same key; the take-over
    // strips the bit again to get the number.
    static constexpr std::int32_t link_bit = supplier_order_bit;
    static constexpr const char* name = "supplier orders";
    static constexpr auto by_number = SupplierOrderKey::by_number;

    static Row order_row(const std::string& code, int ordered) {
        return supplier_order_books::order_row(code, ordered);
    }
    static Row text_row() { return supplier_order_books::text_row("Nota"); }
    static db::Request<Head> order(OrderStateFlags state) { return supplier_order_books::supplier_order({}, state); }
    static const Quantity& ordered(const DBMGRecord& item) { return item.ordered_from_suppliers; }
    // The comparison expects this party on each stored row of the walk's orders, and reports a row
    // without it.
    static bool carries_head(const Row& row) { return row.supplier == Text<6>("F00001"); }
    static db::Request<DBMVRecord> movement() { return supplier_order_books::load({}); }
    static DBRMRow linked(const OrderLink& link) {
        return supplier_order_books::linked(link.article, link.quantity, static_cast<std::int32_t>(link.order),
                                            link.row);
    }
};

// Has to offer the same names as SupplierKind, because OrdersSubject is written against them and
// is instantiated with both. A member added to one is needed in the other as soon as the template
// uses it.
struct CustomerKind {
    using Head = DBORRecord;
    using Row = DBRORow;
    static constexpr Kind kind = Customers;
    // Customer links carry the plain order number, so combining it with this value changes nothing
    // and the template can treat both kinds alike.
    static constexpr std::int32_t link_bit = 0;
    static constexpr const char* name = "customer orders";
    static constexpr auto by_number = CustomerOrderKey::by_number;

    static Row order_row(const std::string& code, int ordered) {
        return customer_order_books::order_row(code, ordered);
    }
    static Row text_row() { return customer_order_books::text_row("Nota"); }
    static db::Request<Head> order(OrderStateFlags state) { return customer_order_books::customer_order({}, state); }
    static const Quantity& ordered(const DBMGRecord& item) { return item.ordered_by_customers; }
    static bool carries_head(const Row& row) { return row.customer == Text<6>("C00001"); }
    static db::Request<DBMVRecord> movement() { return customer_order_books::unload({}); }
    static DBRMRow linked(const OrderLink& link) {
        return customer_order_books::linked(link.article, link.quantity, static_cast<std::int32_t>(link.order),
                                            link.row);
    }
};

/// As the take-over keeps the deliveries: a movement row adds its quantity to what the row that it delivered received
/// otherwise, the row it names when that holds its article, else the order's first row of the article.
template <class Row, class Key>
ErrorCode keep_on_row(Key key, std::int32_t order, const DBRMRow& link) {
    // Stays 0 until a row of the article turns up, which is also how the code after the scan knows
    // that there is nothing to keep.
    RecordId id = 0;
    {
        db::Scan<Row> rows(key, order);
        for (const Row& row : rows) {
            if (row.article != link.article)
                continue;
            // The first row of the article is held as the fallback and the named row replaces it.
            // With VITE on rows 1 and 3, a link to row 3 first takes row 1 and then row 3, while a
            // link to row 2 ends the scan still holding row 1.
            if (id == 0 || row.head.number.get() == link.order_row.get())
                id = rows.id();
            if (row.head.number.get() == link.order_row.get())
                break;
        }
        // The loop ends in the same way at the last row and on a failed read. Without this test a
        // read error would pass for an order that lacks the article, and the delivery would be
        // lost silently.
        TRY(rows.status());
    }
    // A movement row that matches no row of the order delivered nothing to it, so it is no error
    // and the take-over goes on.
    if (id == 0)
        return ok;
    return db::modify<Row>(id, [&](Row& stored) {
        // The sum is built in a copy, so that an addition that fails leaves the field of the row
        // as it was.
        Quantity sum = stored.delivered_elsewhere;
        TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, link.quantity, sum));
        stored.delivered_elsewhere = sum;
        return ErrorCode(ok);
    });
}

/// The take-over of the stock: every movement is folded into the articles' blocks and deleted without posting, in one
/// transaction, and what it delivered stays on the order rows.
ErrorCode take_over() {
    // Each failure below returns early through TRY, so the commit at the end is reached only when
    // all movements were folded and removed and the flag was cleared.
    db::Transaction transaction;
    TRY(QRMSetCommonFlag(db::stock_take_over_flag));
    // The numbers are gathered before anything is deleted, and the scan is closed at the end of
    // its block, so that no deletion takes away a record under a running scan.
    std::vector<RecordId> taken;
    {
        db::Scan<DBMVRecord> movements(StockMovementKey::by_number);
        while (movements.next())
            taken.push_back(movements.id());
        TRY(movements.status());
    }
    for (const RecordId id : taken) {
        std::vector<DBRMRow> rows;
        TRY(db::read_rows(rows, id));
        for (const DBRMRow& row : rows) {
            // A row that names no order, or an order but no row of it, has no delivery to keep.
            const std::int32_t link = row.order.get();
            if (link == 0 || row.order_row.get() == 0)
                continue;
            // The bit decides which table the order's rows are in. It has to be taken off the
            // supplier's number, as the order rows are keyed by the plain number.
            if ((link & supplier_order_bit) != 0)
                TRY(keep_on_row<DBRARow>(SupplierOrderRowKey::by_master, link & ~supplier_order_bit, row));
            else
                TRY(keep_on_row<DBRORow>(CustomerOrderRowKey::by_master, link, row));
        }
        // Comes after the loop over the movement's rows, since their quantities have to be on the
        // order rows before the movement goes.
        TRY(db::remove<DBMVRecord>(id));
    }
    // The flag is set first and cleared last, around all the deletions, so that none of them runs
    // without it, and it is down again before the commit.
    TRY(QRMClearCommonFlag(db::stock_take_over_flag));
    return transaction.commit();
}

/// The delivery notes lose their movements and keep their rows; the order rows keep what the movements delivered.
Step take_over_step(OrdersModel& model) {
    // The model repeats what the action does to the books: quantities of links go to the rows they
    // count on, the movements vanish, and the documents forget theirs.
    return {
        "a take-over of " + std::to_string(model.stock->movements.size()) + " movements",
        [] { return take_over(); },
        [&model](ErrorCode answer) -> std::optional<std::string> {
            if (answer.failed())
                return unexpected("a take-over", answer);
            // Has to run before the movements are cleared, as their links are the source of the
            // quantities. Two links on one row add up: 3 and 4 pieces raise the row's kept
            // quantity by 7. Links of both kinds are handled, whichever subject drew the step.
            for (const auto& [id, movement] : model.stock->movements)
                for (const OrderLink& link : movement.links) {
                    auto& orders = model.orders[link.is_supplier ? Suppliers : Customers];
                    if (const auto order = orders.find(link.order);
                        order != orders.end() && counts_on(order->second, link))
                        order->second.rows[static_cast<std::size_t>(link.row - 1)].elsewhere += link.quantity;
                }
            model.stock->movements.clear();
            // With no movement number left, a note is no longer picked for a change of quantity,
            // and its later deletion does not try to drop a movement that is already gone.
            for (auto& [id, document] : model.documents->documents) {
                document.movement.reset();
                document.movement_id = 0;
            }
            return std::nullopt;
        },
        []() -> std::optional<ErrorCode> {
            // The take-over runs in one transaction, so movements still in the archive mean that
            // it was not stored, and an empty archive means that it was.
            return must(db::count(DBMVRecord::archive_code)) == 0 ? std::optional<ErrorCode>(ok) : std::nullopt;
        },
    };
}

/// A link to a row of the order, or to a row that it lacks; mostly of the row's article, now and then of another.
OrderLink random_link(Random& random, bool is_supplier, RecordId id, const ModelOrder& order, int line) {
    // The range reaches one past the last row: for an order of 3 rows it is 1 to 4, and 4 names a
    // row that does not exist. Such links test the fallback to another row of the article, and the
    // case where nothing matches.
    const int row = 1 + random.below(static_cast<int>(order.rows.size()) + 1);
    std::string code = random.among(articles);
    // A link to an existing row of goods takes that row's article about three times in four. A
    // text row or a missing row keeps the article drawn above, so a link asks for goods even when
    // it points at a text row.
    if (row <= std::ssize(order.rows) && !order.rows[static_cast<std::size_t>(row - 1)].is_text() && !random.one_in(4))
        code = order.rows[static_cast<std::size_t>(row - 1)].article;
    return {is_supplier, id, row, code, 1 + random.below(5), line};
}

/// The articles, causals and parties that the orders name, on books that lack them, and what the books already hold
/// of orders: the other subjects' fixtures.
void prepare_books(OrdersModel& model) {
    if (model.prepared)
        return;
    model.prepared = true;
    // The steps below are for books shared with other subjects: filling in absent fixtures, noting
    // the orders already there and offering links to the subjects that write movements and
    // documents.
    if (model.owns_books)
        return;
    add_own_causals({{"O2", 2}, {"VE", 6}});
    // The kit holds three of the first; the last is linked to another article.
    for (const std::string& code : articles) {
        // An article that the books already hold is used as it is; only an absent one is created.
        // Either way its number is then given to the stock model.
        RecordId id = must(db::find_id(ArticleKey::by_code, Text<16>(code)));
        if (id == 0) {
            db::Request<DBMGRecord> sent;
            sent.record.code = Text<16>(code);
            sent.record.description = Text<40>(code);
            sent.record.type = code == "KIT1"   ? ArticleType::Kit
                               : code == "VITL" ? ArticleType::Associated
                                                : ArticleType::Standard;
            if (code == "KIT1") {
                DBMXRow part{};
                part.article = Text<16>("VITE");
                part.quantity = pieces(3);
                sent.rows.push_back(part);
            }
            id = static_cast<RecordId>(must(sent.insert()));
        }
        model.stock->order_articles.insert(id);
    }
    // The two pointer parameters carry only the types, so that the lambda can deduce the head and
    // row records. They are passed as null and are not read.
    const auto note_foreign = [&model]<class Head, class Row>(Kind kind, Head*, Row*) {
        db::Scan<Head> orders(Head::Key::by_number);
        for (const Head& order : orders) {
            const RecordId id = order.head.number.get();
            model.foreign[kind].insert(id);
            // The highest number found becomes the base for the next order, so a walk on books
            // that hold orders up to 12 expects its first new order to be 13.
            model.last_order[kind] = std::max(model.last_order[kind], id);
            std::vector<Row> rows;
            must(db::read_rows(rows, id));
            for (const Row& row : rows)
                model.foreign_articles.emplace(row.article.trimmed());
        }
        must(orders.status());
    };
    note_foreign(Suppliers, static_cast<DBAQRecord*>(nullptr), static_cast<DBRARow*>(nullptr));
    note_foreign(Customers, static_cast<DBORRecord*>(nullptr), static_cast<DBRORow*>(nullptr));
    // The other subjects' movements and documents fulfil the orders too. The model outlives every request.
    OrdersModel* const orders = &model;
    // The lambda holds a plain pointer. A shared one would sit inside the stock model that this
    // model itself owns, and the two would then keep each other alive for good.
    model.stock->offer_order_link = [orders](Random& random, bool is_supplier) -> std::optional<OrderLink> {
        const auto& known = orders->orders[is_supplier ? Suppliers : Customers];
        if (known.empty())
            return std::nullopt;
        const RecordId id = any_of(random, known);
        // The line is left at 0, because the place of the link within a movement or document is
        // not known here. The comparison later reads that place to find the stored row.
        return random_link(random, is_supplier, id, known.at(id), 0);
    };
    // Puts links made by other subjects on the row that the books will match them to, by the same
    // rule as for the orders' own movements. A link that matches no row, or whose order the model
    // does not know, keeps the row it named.
    model.stock->place_order_links = [orders](std::vector<OrderLink>& links) {
        for (OrderLink& link : links) {
            const auto& known = orders->orders[link.is_supplier ? Suppliers : Customers];
            if (const auto order = known.find(link.order); order != known.end())
                if (const auto row = row_for(order->second.rows, link.row, link.article))
                    link.row = static_cast<int>(*row) + 1;
        }
    };
}

template <class K>
class OrdersSubject : public Subject {
public:
    using Head = typename K::Head;
    using Row = typename K::Row;

    /// A walk with take-overs has one of them now and then.
    OrdersSubject(std::shared_ptr<OrdersModel> model, bool takes_over)
        : model_(std::move(model)), takes_over_(takes_over) {}

    std::string name() const override { return K::name; }

    void prepare() override { prepare_books(*model_); }

    // The first test that fits decides, so the order of the tests matters. Once the empty case has
    // gone to new_order, the steps after it can count on at least one order to draw from.
    Step next(Random& random) override {
        if (takes_over_ && random.one_in(40))
            return take_over_step(*model_);
        // The draw for suppliers ends at 20, which is their purge, so they do not reach the
        // document steps. Customers go on to 26: 20 and 21 write a delivery note, 22 an invoice,
        // 23 changes a note, 24 and 25 delete a document, and 26 is the purge.
        const int pick = random.below(K::kind == Customers ? 27 : 21);
        if (pick < 5 || orders().empty())
            return new_order(random);
        if (pick == (K::kind == Customers ? 26 : 20))
            return purge(random);
        if (pick < 11)
            return edit(random);
        if (pick < 15)
            return new_movement(random);
        // When this kind has no movement of its own, the draws 15 to 18 fail this test and the
        // next one and end in the removal of an order.
        if (pick < 17 && !own_movements().empty())
            return movement_change(random);
        if (pick < 19 && !own_movements().empty())
            return movement_removal(random);
        if (pick < 20)
            return order_removal(random);
        if (pick < 22)
            return new_document(random, true);
        if (pick < 23)
            return new_document(random, false);
        // Without a note that still has its movement, for instance after a take-over, this draw
        // turns into the deletion of a document, and without documents into a new note.
        if (pick < 24 && !notes_with_movements().empty())
            return note_change(random);
        if (!own_documents().empty())
            return document_removal(random);
        return new_document(random, true);
    }

    // The two passes differ in their source. The first sets the books against the model; the
    // second adds up the stored rows and links again without the model's orders, and so finds
    // books that contradict themselves.
    void compare(std::vector<std::string>& differences) const override {
        compare_with_model(differences);
        recompute_as_the_order_check(differences);
    }

private:
    std::map<RecordId, ModelOrder>& orders() { return model_->orders[K::kind]; }
    const std::map<RecordId, ModelOrder>& orders() const { return model_->orders[K::kind]; }

    std::map<RecordId, ModelMovement>& movements() { return model_->stock->movements; }
    const std::map<RecordId, ModelMovement>& movements() const { return model_->stock->movements; }

    /// The movements of this kind that their own window changes: not those that a delivery note brought.
    std::map<RecordId, const ModelMovement*> own_movements() const {
        // The movement of a note is left out because a change of the note makes it again from the
        // note's rows; it is changed and removed through its document. The pointers lead into the
        // model's map and are meant for use while a step is being built.
        std::map<RecordId, const ModelMovement*> own;
        for (const auto& [id, movement] : movements())
            if (is_orders_movement(movement, K::kind) && movement.document == 0)
                own.emplace(id, &movement);
        return own;
    }

    /// The documents that the orders wrote and still have as they wrote them.
    std::map<RecordId, const KnownDocument*> own_documents() const {
        // A purge that takes a link away also clears by_orders, which removes the document from
        // this selection: its links would no longer stand for its rows one by one.
        std::map<RecordId, const KnownDocument*> own;
        for (const auto& [id, document] : model_->documents->documents)
            if (document.by_orders)
                own.emplace(id, &document);
        return own;
    }

    std::map<RecordId, const KnownDocument*> notes_with_movements() const {
        std::map<RecordId, const KnownDocument*> notes;
        for (const auto& [id, document] : own_documents())
            if (is_note(*document) && document->movement_id != 0)
                notes.emplace(id, document);
        return notes;
    }

    static bool is_note(const KnownDocument& document) {
        return document.document.record.kind.get() == DocumentKind::DeliveryNote;
    }

    static ModelRow random_row(Random& random) {
        if (random.one_in(6))
            return {std::string(text_code), 0, 0};
        // Quantities run from 0 to 9. A row that orders 0 is wanted: it counts as fulfilled on its
        // own, yet an order made only of such rows must not be taken for a fulfilled one.
        return {random.among(articles), random.below(10), random.one_in(5) ? 1 : 0};
    }

    static Row row_to_send(const ModelRow& row) {
        Row sent = row.is_text() ? K::text_row() : K::order_row(row.article, row.ordered);
        // The comparison starts from the same value and adds the marks that the books are to set,
        // so the two places have to change together.
        sent.flags = static_cast<OrderRowFlags>(0xF);
        sent.not_deliverable = pieces(row.not_deliverable);
        return sent;
    }

    static std::vector<ModelRow> stored_rows(RecordId order) {
        std::vector<Row> rows;
        // A failed read gives no rows. As the model's orders have at least one row, the comparison
        // then reports the order as having other rows.
        if (db::read_rows(rows, order).failed())
            return {};
        std::vector<ModelRow> model;
        for (const Row& row : rows)
            model.push_back({std::string(row.article.trimmed()), static_cast<int>(whole(row.quantity)),
                             static_cast<int>(whole(row.not_deliverable))});
        return model;
    }

    static bool same_rows(const std::vector<ModelRow>& a, const std::vector<ModelRow>& b) {
        // What a take-over kept is left out, because stored_rows does not read it;
        // compare_with_model looks at it separately. Sequences of different length are unequal, so
        // a missing or surplus row is noticed too.
        return std::ranges::equal(a, b, [](const ModelRow& x, const ModelRow& y) {
            return x.article == y.article && x.ordered == y.ordered && x.not_deliverable == y.not_deliverable;
        });
    }

    Step new_order(Random& random) {
        // Held by a shared pointer because the check runs after this function has returned. The
        // sent request is shared for the same reason.
        auto order = std::make_shared<ModelOrder>();
        order->confirmed = random.one_in(2);
        for (int i = 0, count = 1 + random.below(4); i < count; ++i)
            order->rows.push_back(random_row(random));
        auto sent = std::make_shared<db::Request<Head>>(
            K::order(order->confirmed ? OrderStateFlags::Confirmed : OrderStateFlags{}));
        for (const ModelRow& row : order->rows)
            sent->rows.push_back(row_to_send(row));
        sent->record.head.number = 1; // the window's proposal, which the counter overrides
        // Fixed when the step is built and compared even on shared books, unlike the numbers of
        // movements and documents: the preparation has read the last order number, and the model
        // has counted each new order since.
        const RecordId expected = model_->last_order[K::kind] + 1;
        return {
            "a new order of " + std::to_string(order->rows.size()) + " rows",
            [sent] { return sent->insert(); },
            [this, order, expected](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a new order", answer);
                if (answer.value() != expected)
                    return "a new order took the number " + std::to_string(answer.value());
                orders()[expected] = *order;
                model_->last_order[K::kind] = expected;
                return std::nullopt;
            },
            [expected]() -> std::optional<ErrorCode> {
                // Nothing else tells a stored new order apart, so the probe looks for the expected
                // number and, when it is there, gives the number that the insertion would have
                // answered.
                Head head;
                return db::read(head, expected).succeeded() ? std::optional<ErrorCode>(ErrorCode(expected))
                                                            : std::nullopt;
            },
        };
    }

    /// As the window edits: rows put in and taken out anywhere, an article or a quantity changed, the order confirmed
    /// or not, with the numbers at load. An import sends no numbers, and changes quantities or adds rows at the end.
    Step edit(Random& random) {
        // The edit is made on a copy, and origin is changed in step with it. Only when the books
        // have accepted the edit does the copy replace the order in the model, since the links are
        // first followed from the old rows to the new.
        const RecordId id = any_of(random, orders());
        const ModelOrder& before = orders().at(id);
        const bool sends_numbers = !random.one_in(4);
        auto after = std::make_shared<ModelOrder>(before);
        // For each row to be sent, the number it had when the order was loaded, with 0 for a new
        // row. After a row is put in between the two rows of an order it reads 1, 0, 2.
        std::vector<std::int16_t> origin;
        for (std::size_t i = 0; i < before.rows.size(); ++i)
            origin.push_back(static_cast<std::int16_t>(i + 1));
        after->confirmed = random.one_in(3);
        // Without numbers only the first two edits are drawn, a change of quantity and a row added
        // at the end. With numbers there are six.
        const int how = random.below(sends_numbers ? 6 : 2);
        // The result may equal the size that is given. Putting a row in passes the number of rows,
        // so that 3 rows offer places 0 to 3; choosing an existing row passes one less, which
        // gives 0 to 2.
        const auto place = [&](std::size_t size) { return static_cast<std::size_t>(random.below(int(size) + 1)); };
        if (how == 0 && !after->rows.empty()) {
            ModelRow& row = after->rows[place(after->rows.size() - 1)];
            if (!row.is_text())
                row.ordered = random.below(12);
        } else if (how == 1 || after->rows.empty()) {
            const std::size_t at = sends_numbers ? place(after->rows.size()) : after->rows.size();
            after->rows.insert(after->rows.begin() + static_cast<std::ptrdiff_t>(at), random_row(random));
            origin.insert(origin.begin() + static_cast<std::ptrdiff_t>(at), std::int16_t{0});
        } else if (how == 2 && after->rows.size() > 1) {
            // Erased only while more than one row is left, so an order keeps at least one and the
            // draws of an existing row have something to choose from. With a single row this edit
            // falls through to the swap, which then changes nothing.
            const std::size_t at = place(after->rows.size() - 1);
            after->rows.erase(after->rows.begin() + static_cast<std::ptrdiff_t>(at));
            origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (how == 3) {
            // The draw may give the article that the row already has, which changes nothing, or
            // turn a text row into goods with an ordered quantity of 0. A row with deliveries that
            // gets another article makes the edit one to be refused.
            after->rows[place(after->rows.size() - 1)].article = random.among(articles);
        } else if (how == 5) {
            // The order is closed: what no row has received yet is not deliverable.
            const std::vector<std::int64_t> received = received_by_order().at(id);
            for (std::size_t i = 0; i < after->rows.size(); ++i)
                if (!after->rows[i].is_text())
                    after->rows[i].not_deliverable =
                        static_cast<int>(std::max<std::int64_t>(0, after->rows[i].ordered - received[i]));
        } else {
            // Two rows change places, as a cut and a paste would move them.
            const std::size_t a = place(after->rows.size() - 1), b = place(after->rows.size() - 1);
            // The numbers at load have to travel with their rows. If only the rows changed places,
            // each number would name the other row, and the deliveries would follow the wrong one.
            std::swap(after->rows[a], after->rows[b]);
            std::swap(origin[a], origin[b]);
        }
        auto sent = std::make_shared<db::Request<Head>>(
            K::order(after->confirmed ? OrderStateFlags::Confirmed : OrderStateFlags{}));
        for (const ModelRow& row : after->rows)
            sent->rows.push_back(row_to_send(row));
        if (sends_numbers)
            sent->options = db::order_rows_at_load({origin});
        // Rows put back as they were (two alike that change places) may still move the links: the notes tell whether
        // a killed writer stored the edit.
        const Text<60> mark("edit " + std::to_string(++edits_));
        // The count grows with each edit that is built, so the notes of an order match the mark
        // only if this very edit was stored.
        sent->record.notes = mark;
        // Placed after the request is built, on purpose: the request may say unconfirmed while the
        // model expects a confirmed order to stay confirmed. Moved up, it would make each edit of
        // a confirmed order send the confirmation again, and that case would go untested.
        after->confirmed = after->confirmed || before.confirmed;
        return {
            "an edit of the order " + std::to_string(id) + (sends_numbers ? " with" : " without") + " numbers",
            [sent, id] { return sent->update(id); },
            [this, id, after, origin, sends_numbers](ErrorCode answer) -> std::optional<std::string> {
                // Still the order as it was before the edit, since the model's entry is replaced
                // only further down. The steps between here and that assignment need the old rows
                // to find where each link came from.
                const ModelOrder& before = orders().at(id);
                const std::vector<int> continued = origins(before, *after, origin, sends_numbers);
                // When a link loses its row the books must refuse with this one answer, and
                // another failure does not count as the refusal. The model is then still
                // untouched, because follow_movements writes nothing before it has looked at all
                // the links.
                if (!follow_movements(id, before, *after, continued))
                    return answer == msg::order_row_received ? std::nullopt
                                                             : unexpected("an edit that drops a delivered row", answer);
                if (answer.failed())
                    return unexpected("an edit of an order", answer);
                follow_documents(id, before, *after, continued);
                // What a take-over kept goes with the stored row that a row continues; a new row has none.
                for (std::size_t i = 0; i < after->rows.size(); ++i)
                    after->rows[i].elsewhere =
                        continued[i] >= 0 ? before.rows[static_cast<std::size_t>(continued[i])].elsewhere : 0;
                orders()[id] = *after;
                // Needs the new rows in the model. An edit can bring in a row of an article for
                // which a link had found none until now, and the link then has to name that row.
                repoint(id);
                return std::nullopt;
            },
            [id, mark]() -> std::optional<ErrorCode> {
                Head head;
                must(db::read(head, id));
                return head.notes == mark ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    /// Which stored row each row sent continues: the numbers at load, or for a sender without them the row of its
    /// place when it holds the same article, else the first of its article not yet continued.
    static std::vector<int> origins(const ModelOrder& before, const ModelOrder& after,
                                    const std::vector<std::int16_t>& numbers, bool sends_numbers) {
        // Indexes here start at 0, and -1 marks a row that continues none. The numbers at load
        // start at 1 with 0 for a new row, so taking one off turns them into this form.
        std::vector<int> origin(after.rows.size(), -1);
        if (sends_numbers) {
            for (std::size_t i = 0; i < after.rows.size(); ++i)
                origin[i] = numbers[i] - 1;
            return origin;
        }
        // A stored row may be continued once only. Rows VITE, DADO sent back as VITE, DADO, VITE
        // continue 0, 1 and nothing: the third finds the stored VITE taken and is new.
        std::vector<bool> taken(before.rows.size(), false);
        for (std::size_t i = 0; i < after.rows.size() && i < before.rows.size(); ++i)
            if (after.rows[i].article == before.rows[i].article)
                origin[i] = static_cast<int>(i), taken[i] = true;
        // Runs after the pass by place is complete, so that a row still in its place has its claim
        // before a row elsewhere can take the stored row from it.
        for (std::size_t i = 0; i < after.rows.size(); ++i)
            for (std::size_t j = 0; origin[i] < 0 && j < before.rows.size(); ++j)
                if (!taken[j] && before.rows[j].article == after.rows[i].article)
                    origin[i] = static_cast<int>(j), taken[j] = true;
        return origin;
    }

    /// The row sent that continues the stored row that a link names, when it holds the link's article.
    static std::optional<int> successor(const ModelOrder& before, const ModelOrder& after,
                                        const std::vector<int>& continued, const OrderLink& link, bool& dropped) {
        // Tells apart the two ways of giving no row. It stays false when the link matched no
        // stored row, which leaves nothing to lose, and turns true when the matched row is gone or
        // now holds another article.
        dropped = false;
        const auto was = row_for(before.rows, link.row, link.article);
        if (!was)
            return std::nullopt;
        // Rows VITE, DADO that change places are continued as 1, 0. A link to VITE on row 1 was at
        // index 0, which now stands at index 1, so the link moves to row 2.
        const auto next = std::ranges::find(continued, static_cast<int>(*was));
        if (next == continued.end() ||
            after.rows[static_cast<std::size_t>(next - continued.begin())].article != link.article) {
            dropped = true;
            return std::nullopt;
        }
        return static_cast<int>(next - continued.begin()) + 1;
    }

    /// Moves each movement's link to the row it fulfils after the edit; false when the edit must be refused.
    bool follow_movements(RecordId id, const ModelOrder& before, const ModelOrder& after,
                          const std::vector<int>& continued) {
        // The new rows are collected first and written only when no link was dropped. Writing them
        // at once would leave some links moved and others not when a later one makes the books
        // refuse the edit. The pointers hold because nothing is added to the links meanwhile.
        std::vector<std::pair<OrderLink*, int>> moves;
        for (auto& [number, movement] : movements()) {
            for (OrderLink& link : movement.links) {
                if (!of_kind(link, K::kind) || link.order != id)
                    continue;
                bool dropped = false;
                const std::optional<int> row = successor(before, after, continued, link, dropped);
                if (dropped)
                    return false;
                if (row)
                    moves.emplace_back(&link, *row);
            }
        }
        for (auto& [link, row] : moves)
            link->row = row;
        return true;
    }

    /// The documents' links go with their rows as the movements' do; one whose row is gone keeps what it names.
    void follow_documents(RecordId id, const ModelOrder& before, const ModelOrder& after,
                          const std::vector<int>& continued) {
        // Documents are written from customer orders only in this walk, so an edit of a supplier
        // order has no document links to follow.
        if (K::kind != Customers)
            return;
        for (auto& [number, document] : model_->documents->documents)
            for (OrderLink& link : document.links) {
                bool dropped = false;
                // Whether the row was dropped is ignored here: unlike a movement, a document's
                // link does not stand in the way of the edit.
                if (link.order == id)
                    if (const std::optional<int> row = successor(before, after, continued, link, dropped))
                        link.row = *row;
            }
    }

    /// The links of an order's movements that fulfil a row name it.
    void repoint(RecordId id) {
        // Reads the rows from the model, so the order must already be stored there in its new
        // form. A link to VITE on row 4 of an order with VITE on row 1 alone is set to 1; one
        // whose article is nowhere in the order stays as it is.
        const ModelOrder& order = orders().at(id);
        for (auto& [number, movement] : movements())
            for (OrderLink& link : movement.links)
                if (of_kind(link, K::kind) && link.order == id)
                    if (const auto row = row_for(order.rows, link.row, link.article))
                        link.row = static_cast<int>(*row) + 1;
    }

    // Draws one to three links to the same order. Each gets its place as line, counted from 1, so
    // the caller has to send its rows in the order of the links: the comparison uses the line to
    // find the stored row.
    std::shared_ptr<std::vector<OrderLink>> random_links(Random& random, RecordId order) {
        auto links = std::make_shared<std::vector<OrderLink>>();
        for (int i = 0, count = 1 + random.below(3); i < count; ++i)
            links->push_back(random_link(random, K::kind == Suppliers, order, orders().at(order), i + 1));
        return links;
    }

    static std::vector<std::string> articles_of(const std::vector<OrderLink>& links) {
        std::vector<std::string> codes;
        for (const OrderLink& link : links)
            codes.push_back(link.article);
        return codes;
    }

    static Goods goods_of(const std::vector<OrderLink>& links) {
        Goods goods;
        for (const OrderLink& link : links)
            goods.emplace_back(link.article, link.quantity);
        return goods;
    }

    /// The number that the books must give a new record: on books of their own the next one, else the one they give.
    std::optional<std::string> check_number(const char* what, RecordId expected, ErrorCode answer) const {
        // The expected number was worked out when the step was built, from the last one that the
        // model knew. On shared books this gives no fault, and the caller goes on with the number
        // that the books answered.
        if (model_->owns_books && answer.value() != expected)
            return std::string(what) + " took the number " + std::to_string(answer.value());
        return std::nullopt;
    }

    Step new_movement(Random& random) {
        const RecordId order = any_of(random, orders());
        const auto links = random_links(random, order);
        auto sent = std::make_shared<db::Request<DBMVRecord>>(K::movement());
        for (const OrderLink& link : *links)
            sent->rows.push_back(K::linked(link));
        // Also the key by which the probe finds the movement, as on shared books its number cannot
        // be foretold.
        const Text<10> mark("O" + std::to_string(++model_->marks));
        sent->record.delivery_note = mark;
        const RecordId expected = model_->last_movement + 1;
        return {
            "a movement " + std::string(mark.trimmed()) + " of " + std::to_string(links->size()) +
                " rows from the order " + std::to_string(order),
            [sent] { return sent->insert(); },
            [this, links, order, expected](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a movement", answer);
                if (auto fault = check_number("a movement", expected, answer))
                    return fault;
                const RecordId id = static_cast<RecordId>(answer.value());
                // The links are stored with the rows as they were sent, and only the repointing
                // afterwards moves them to the rows that the books are expected to write. It
                // therefore has to come after this assignment.
                movements()[id] = {.articles = articles_of(*links),
                                   .is_load = K::kind == Suppliers,
                                   .links = *links,
                                   .by_orders = true};
                model_->last_movement = id;
                repoint(order);
                return std::nullopt;
            },
            [mark]() -> std::optional<ErrorCode> {
                const RecordId found = must(db::find_id(StockMovementKey::by_delivery_note, mark));
                return found != 0 ? std::optional<ErrorCode>(ErrorCode(static_cast<int>(found))) : std::nullopt;
            },
        };
    }

    Step movement_change(Random& random) {
        const RecordId id = any_of(random, own_movements());
        // A copy, so that the model keeps the old quantities if the change fails.
        auto links = std::make_shared<std::vector<OrderLink>>(movements().at(id).links);
        OrderLink& changed = (*links)[static_cast<std::size_t>(random.below(static_cast<int>(links->size())))];
        // Gives 1 to 7 and always another value than before: 5 becomes 6, and 7 becomes 1. The
        // probe depends on that, since an unchanged quantity could not show whether the change was
        // stored.
        changed.quantity = changed.quantity % 7 + 1;
        auto sent = std::make_shared<db::Request<DBMVRecord>>();
        must(sent->load(id));
        // Pairs rows and links by place, which holds for the movements drawn here: each was
        // written with one row for each link, and one that loses a link to a purge is no longer
        // drawn.
        for (std::size_t i = 0; i < links->size(); ++i)
            sent->rows[i].quantity = sent->rows[i].fiscal_quantity = pieces((*links)[i].quantity);
        return {
            "a change of the movement " + std::to_string(id),
            [sent] { return sent->update(); },
            [this, id, links](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a change of a movement", answer);
                movements().at(id).links = *links;
                return std::nullopt;
            },
            [id, links]() -> std::optional<ErrorCode> {
                // One quantity of the new links differs from what was stored before, so rows that
                // agree throughout mean that the change went in.
                std::vector<DBRMRow> rows;
                must(db::read_rows(rows, id));
                for (std::size_t i = 0; i < rows.size() && i < links->size(); ++i)
                    if (whole(rows[i].quantity) != (*links)[i].quantity)
                        return std::nullopt;
                return ok;
            },
        };
    }

    Step movement_removal(Random& random) {
        const RecordId id = any_of(random, own_movements());
        return {
            "a deletion of the movement " + std::to_string(id),
            [id] { return db::remove<DBMVRecord>(id); },
            [this, id](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a deletion of a movement", answer);
                drop_movement(*model_->stock, id);
                return std::nullopt;
            },
            [id]() -> std::optional<ErrorCode> {
                // A head that can no longer be read is taken as the sign that the deletion was
                // stored.
                DBMVRecord head;
                return db::read(head, id).failed() ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    /// A delivery note of rows of the order, which brings its movement, or an invoice of such rows, which moves
    /// nothing. Its number, of a range that no other subject gives, finds it after a killed writer.
    Step new_document(Random& random, bool is_note) {
        const RecordId order = any_of(random, orders());
        const auto links = random_links(random, order);
        std::vector<DBRIRow> rows;
        for (const OrderLink& link : *links)
            rows.push_back(customer_order_books::delivered(link.article, link.quantity,
                                                           static_cast<std::int32_t>(link.order), link.row));
        auto sent = std::make_shared<db::Request<DBDFRecord>>(is_note ? customer_order_books::delivery_note(rows)
                                                                      : customer_order_books::deferred_invoice(rows));
        // With the count at 7 the document gets the number 500008. The same count also marks
        // movements, so document numbers may skip some values but do not repeat.
        const std::int32_t number = 500'000 + ++model_->marks;
        sent->record.number = number;
        const RecordId expected = model_->last_document + 1;
        // The number that a note's movement should get on books of their own. It is used for a
        // note only, as an invoice brings no movement.
        const RecordId movement = model_->last_movement + 1;
        return {
            std::string(is_note ? "a delivery note " : "an invoice ") + std::to_string(number) + " of " +
                std::to_string(links->size()) + " rows from the order " + std::to_string(order),
            [sent] { return sent->insert(); },
            [this, sent, links, order, expected, movement, is_note](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a document", answer);
                if (auto fault = check_number("a document", expected, answer))
                    return fault;
                const RecordId id = static_cast<RecordId>(answer.value());
                KnownDocument known{.document = *sent, .links = *links, .by_orders = true};
                model_->last_document = id;
                if (is_note) {
                    known.movement = goods_of(*links);
                    // The insertion answers with the number of the document, so the movement it
                    // brought has to be looked up from that document.
                    known.movement_id = movement_of(id).id();
                    if (auto fault = check_number("the movement of a delivery note", movement,
                                                  ErrorCode(static_cast<int>(known.movement_id))))
                        return fault;
                    // Enters the movement in the stock model as one that a document brought. The
                    // links and by_orders are added after it, on the entry that it made.
                    take_brought_movement(*model_->stock, known.movement_id, id, articles_of(*links), std::nullopt,
                                          false);
                    ModelMovement& brought = movements().at(known.movement_id);
                    brought.links = *links;
                    brought.by_orders = true;
                    model_->last_movement = known.movement_id;
                }
                model_->documents->documents[id] = std::move(known);
                // Moves the links of the movement alone. Those of the document keep the rows as
                // they were sent, and the comparison expects just that of the stored document
                // rows.
                if (is_note)
                    repoint(order);
                return std::nullopt;
            },
            [number]() -> std::optional<ErrorCode> {
                const RecordId found = must(db::find_id(FiscalDocumentKey::by_document_number, Int32(number)));
                return found != 0 ? std::optional<ErrorCode>(ErrorCode(static_cast<int>(found))) : std::nullopt;
            },
        };
    }

    /// A quantity of the note changes: its movement is made again from its rows, and names the rows as the note's
    /// rows lead it to them.
    Step note_change(Random& random) {
        const RecordId id = any_of(random, notes_with_movements());
        // Taken from the document and not from its movement, whose links may have been moved to
        // other rows. The movement is made again from the document's rows, so the matching has to
        // start from what those name.
        auto links = std::make_shared<std::vector<OrderLink>>(model_->documents->documents.at(id).links);
        const std::size_t index = static_cast<std::size_t>(random.below(static_cast<int>(links->size())));
        (*links)[index].quantity = (*links)[index].quantity % 7 + 1;
        auto sent = std::make_shared<db::Request<DBDFRecord>>();
        must(sent->load(id));
        sent->rows[index].quantity = sent->rows[index].fiscal_quantity = pieces((*links)[index].quantity);
        return {
            "a change of the delivery note " + std::to_string(id),
            [sent] { return sent->update(); },
            [this, id, sent, links](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a change of a delivery note", answer);
                KnownDocument& note = model_->documents->documents.at(id);
                note.document = *sent;
                note.links = *links;
                note.movement = goods_of(*links);
                const RecordId remade = movement_of(id).id();
                // When the remade movement has another number, the old entry has to leave the
                // model, or its quantities would be counted twice. When the number is the same,
                // the entry is kept and filled anew.
                if (remade != note.movement_id)
                    drop_movement(*model_->stock, note.movement_id);
                note.movement_id = remade;
                take_brought_movement(*model_->stock, remade, id, articles_of(*links), std::nullopt, false);
                ModelMovement& movement = movements().at(remade);
                movement.links = *links;
                movement.by_orders = true;
                // The fresh links name rows as the document does, so they go through the same
                // matching as those of a new movement. This loop looks up the order of each link
                // on its own and touches this one movement only.
                for (OrderLink& link : movement.links)
                    if (const auto order = orders().find(link.order); order != orders().end())
                        if (const auto row = row_for(order->second.rows, link.row, link.article))
                            link.row = static_cast<int>(*row) + 1;
                return std::nullopt;
            },
            [id, links]() -> std::optional<ErrorCode> {
                std::vector<DBRIRow> rows;
                must(db::read_rows(rows, id));
                for (std::size_t i = 0; i < rows.size() && i < links->size(); ++i)
                    if (whole(rows[i].quantity) != (*links)[i].quantity)
                        return std::nullopt;
                return ok;
            },
        };
    }

    /// A document's deletion takes its movement with it.
    Step document_removal(Random& random) {
        const RecordId id = any_of(random, own_documents());
        return {
            "a deletion of the document " + std::to_string(id),
            [id] { return db::remove<DBDFRecord>(id); },
            [this, id](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a deletion of a document", answer);
                auto& documents = model_->documents->documents;
                // An invoice has no movement, and neither has a note after a take-over. The
                // movement's number is read from the document's entry, so this has to come before
                // the entry is erased.
                if (documents.at(id).movement_id != 0)
                    drop_movement(*model_->stock, documents.at(id).movement_id);
                documents.erase(id);
                return std::nullopt;
            },
            [id]() -> std::optional<ErrorCode> {
                DBDFRecord head;
                return db::read(head, id).failed() ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    Step order_removal(Random& random) {
        RecordId id = any_of(random, orders());
        // Half the time an order that a movement names, whose deletion is refused: a walk whose killed writers
        // happened to leave no movement on a removed order would otherwise never see the refusal.
        const auto own = own_movements();
        // The order is taken from the first link, which is enough because the links of such a
        // movement name the same order.
        if (!own.empty() && random.one_in(2)) {
            const std::vector<OrderLink>& links = own.at(any_of(random, own))->links;
            if (!links.empty() && orders().contains(links.front().order))
                id = links.front().order;
        }
        return {
            "a deletion of the order " + std::to_string(id),
            [id] { return db::remove<Head>(id); },
            [this, id](ErrorCode answer) -> std::optional<std::string> {
                // A link counts here even when it fits no row of the order, and so does one in a
                // movement of another subject or of a note. Links in documents alone do not hold
                // the order back.
                const bool is_named = std::ranges::any_of(movements(), [&](const auto& movement) {
                    return std::ranges::any_of(movement.second.links, [&](const OrderLink& link) {
                        return of_kind(link, K::kind) && link.order == id;
                    });
                });
                if (is_named)
                    return answer == msg::order_received_by_movements
                               ? std::nullopt
                               : unexpected("a deletion of an order that movements name", answer);
                if (answer.failed())
                    return unexpected("a deletion of an order", answer);
                orders().erase(id);
                return std::nullopt;
            },
            [id]() -> std::optional<ErrorCode> {
                Head head;
                return db::read(head, id).failed() ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    template <class Row>
    static bool is_named_by(std::int32_t link) {
        // The first row that the scan gives is checked against the link itself, so a row of
        // another order does not count as a match. The status is asked afterwards, because a
        // missing row could also mean a failed read.
        db::Scan<Row> rows(Row::Key::by_order, Int32(link));
        const Row* row = rows.next();
        const bool named = row && row->order.get() == link;
        must(rows.status());
        return named;
    }

    /// What each row of each order received: what a take-over kept, and what every movement that names it brings.
    std::map<RecordId, std::vector<std::int64_t>> received_by_order() const {
        // Gives each order one figure for each row, text rows included, so that the result can be
        // read with the same index as the rows. It starts from what a take-over kept: 4 kept and
        // links of 2 and 3 make 9.
        std::map<RecordId, std::vector<std::int64_t>> received;
        for (const auto& [id, order] : orders()) {
            std::vector<std::int64_t>& rows = received[id];
            for (const ModelRow& row : order.rows)
                rows.push_back(row.elsewhere);
        }
        // Movements of other subjects and of notes count as well. A link that names no row of its
        // own article is passed by, as it delivers to none.
        for (const auto& [number, movement] : movements())
            for (const OrderLink& link : movement.links)
                if (of_kind(link, K::kind))
                    if (const auto order = orders().find(link.order);
                        order != orders().end() && counts_on(order->second, link))
                        received[link.order][static_cast<std::size_t>(link.row - 1)] += link.quantity;
        return received;
    }

    /// Whether the order orders something and every row of goods has received it, or the rest is not deliverable.
    bool is_fulfilled(RecordId id, const std::vector<std::int64_t>& received) const {
        // Ordered 6, received 4 and 2 not deliverable is fulfilled; with 1 not deliverable it is
        // not. An order of text rows, or of goods with quantities of 0, has nothing left open but
        // still gives false, because it orders nothing.
        const ModelOrder& order = orders().at(id);
        bool orders_something = false;
        for (std::size_t i = 0; i < order.rows.size(); ++i) {
            const ModelRow& row = order.rows[i];
            if (row.is_text())
                continue;
            orders_something = orders_something || row.ordered != 0;
            if (received[i] + row.not_deliverable < row.ordered)
                return false;
        }
        return orders_something;
    }

    /// The purge of an order, fulfilled or, now and then, not: a fulfilled one goes, and every movement row and
    /// document row that named it, whoever wrote it, names no order from then on; any other stays as it was.
    Step purge(Random& random) {
        RecordId id = any_of(random, orders());
        const auto received = received_by_order();
        std::vector<RecordId> fulfilled;
        for (const auto& [number, order] : orders())
            if (is_fulfilled(number, received.at(number)))
                fulfilled.push_back(number);
        // Three times in four one of the fulfilled orders is taken, if there are any. Otherwise
        // the first draw stands, which may be fulfilled as well, so the expected outcome is worked
        // out afterwards for the order finally chosen.
        if (!fulfilled.empty() && !random.one_in(4))
            id = random.among(fulfilled);
        const bool goes = is_fulfilled(id, received.at(id));
        return {
            "a purge of the " + std::string(goes ? "fulfilled " : "") + "order " + std::to_string(id),
            [id] {
                db::OrderPurgeResult result;
                const ErrorCode failure = db::purge_fulfilled_order(
                    K::kind == Customers ? db::OrderPurgeKind::Customer : db::OrderPurgeKind::Supplier, id, result);
                // The purge reports a refusal as an outcome and not as an error, so the outcome is
                // passed on as the answer and the check can tell the two apart. A real failure is
                // handed on unchanged.
                return failure.failed() ? failure : ErrorCode(static_cast<int>(result.outcome));
            },
            [this, id, goes](ErrorCode answer) -> std::optional<std::string> {
                const ErrorCode expected(static_cast<int>(goes ? db::OrderPurgeResult::Outcome::Purged
                                                               : db::OrderPurgeResult::Outcome::NotFulfilled));
                if (answer != expected)
                    return unexpected(goes ? "a purge of a fulfilled order" : "a purge of an open order", answer);
                if (!goes)
                    return std::nullopt;
                forget_links_of(id);
                orders().erase(id);
                model_->purged[K::kind].insert(id);
                return std::nullopt;
            },
            [id, goes]() -> std::optional<ErrorCode> {
                // A purge that is to be refused changes nothing in the books, so there is nothing
                // to look for and the expected answer can be given at once.
                if (!goes)
                    return ErrorCode(static_cast<int>(db::OrderPurgeResult::Outcome::NotFulfilled));
                Head head;
                return db::read(head, id).failed() ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    /// The links to a purged order are gone; a movement or document of the orders' that had one is theirs no more,
    /// its rows no longer all links.
    void forget_links_of(RecordId id) {
        const auto names = [id](const OrderLink& link) { return of_kind(link, K::kind) && link.order == id; };
        // Clearing by_orders keeps the movement out of the steps that change a quantity. Those
        // pair links with rows by place: once the first of three links is gone, the second would
        // be written to the first row.
        for (auto& [number, movement] : movements())
            if (std::erase_if(movement.links, names) != 0)
                movement.by_orders = false;
        for (auto& [number, document] : model_->documents->documents)
            if (std::erase_if(document.links, names) != 0)
                document.by_orders = false;
    }

    /// The rows, marks, state and links that the model gives, and the articles' ordered quantities; no movement row
    /// or document row that names a purged order.
    void compare_with_model(std::vector<std::string>& differences) const {
        // The orders from before the walk are in the archive but not in the model, so they are
        // taken off before the two counts are compared.
        const std::int64_t count = must(db::count(Head::archive_code)) - std::ssize(model_->foreign[K::kind]);
        if (count != std::ssize(orders()))
            differences.push_back("there are " + std::to_string(count) + " orders, not " +
                                  std::to_string(orders().size()));
        std::map<std::string, std::int64_t> open;
        const auto received_by_orders = received_by_order();
        for (const auto& [id, order] : orders()) {
            const std::string name = "the order " + std::to_string(id);
            std::vector<Row> rows;
            Head head;
            must(db::read(head, id));
            must(db::read_rows(rows, id));
            // The comparisons below read the stored rows, the model's rows and the received
            // quantities with one index, which makes sense only when the rows agree. An order that
            // differs is therefore reported once and left, and its open quantities are missing
            // from the articles' totals.
            if (!same_rows(stored_rows(id), order.rows)) {
                differences.push_back(name + " has other rows");
                continue;
            }
            const std::vector<std::int64_t>& received = received_by_orders.at(id);
            bool orders_something = false, all_done = true, begun = false;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const ModelRow& row = order.rows[i];
                OrderRowFlags marks = static_cast<OrderRowFlags>(0xF);
                if (order.confirmed)
                    marks |= OrderRowFlags::Counted;
                if (row.is_text()) {
                    // A text row has this mark alone for its progress and takes no part in
                    // all_done or begun, so it neither holds back nor starts the fulfilment of its
                    // order.
                    marks |= OrderRowFlags::Done;
                } else {
                    orders_something = orders_something || row.ordered != 0;
                    // With 6 ordered and 1 not deliverable, receiving 5 makes the row fulfilled, 3
                    // partly fulfilled, and 0 leaves it without a mark. A row that orders 0 is
                    // fulfilled from the start.
                    if (received[i] + row.not_deliverable >= row.ordered)
                        marks |= OrderRowFlags::Fulfilled;
                    else if (received[i] != 0)
                        marks |= OrderRowFlags::PartlyFulfilled;
                    all_done = all_done && has(marks, OrderRowFlags::Fulfilled);
                    begun = begun || has(marks, OrderRowFlags::Fulfilled | OrderRowFlags::PartlyFulfilled);
                    // Unconfirmed orders do not move the article's figure. The kit and the linked
                    // article are left out, so the loop over the articles at the end expects 0 of
                    // them.
                    if (order.confirmed && row.article != "KIT1" && row.article != "VITL")
                        open[row.article] += open_of(row.ordered, received[i], row.not_deliverable);
                }
                // The stored delivered quantity is the whole sum, with the part kept by a
                // take-over included, while delivered_elsewhere holds that part alone.
                if (whole(rows[i].delivered) != received[i] || whole(rows[i].delivered_elsewhere) != row.elsewhere ||
                    rows[i].flags.get() != marks)
                    differences.push_back(name + " row " + std::to_string(i + 1) + " delivered " +
                                          std::to_string(whole(rows[i].delivered)) + ", not " +
                                          std::to_string(received[i]) + ", or has other marks");
                if (!K::carries_head(rows[i]) || rows[i].progressive.get() != 12)
                    differences.push_back(name + " row " + std::to_string(i + 1) + " lacks the head's values");
            }
            OrderStateFlags state = order.confirmed ? OrderStateFlags::Confirmed : OrderStateFlags{};
            // An order that orders nothing keeps the confirmation as its whole state. Otherwise
            // one row that is fulfilled beside an open one is enough for partly fulfilled, even
            // when that row orders 0.
            if (orders_something)
                state |= all_done ? OrderStateFlags::Fulfilled
                         : begun  ? OrderStateFlags::PartlyFulfilled
                                  : OrderStateFlags{};
            // The status is expected to follow from the state, so both are compared: a state that
            // is right with a status left behind is also a difference.
            if (head.state.get() != state || head.status.get() != db::order_status_of(state))
                differences.push_back(name + " has another state");
        }
        // Every link of the kind, whoever wrote its movement or document, on the row that carries it.
        for (const auto& [id, movement] : movements()) {
            if (!std::ranges::any_of(movement.links, [](const OrderLink& link) { return of_kind(link, K::kind); }))
                continue;
            std::vector<DBRMRow> rows;
            must(db::read_rows(rows, id));
            // Holds only for movements that the orders wrote, where each row is a link. Movements
            // of other subjects may have further rows that name no order.
            if (is_orders_movement(movement, K::kind) && rows.size() != movement.links.size())
                differences.push_back("the movement " + std::to_string(id) + " has other rows");
            for (const OrderLink& link : movement.links) {
                // Lines are counted from 1. A line of 0 becomes a huge index here, which the test
                // against the number of rows catches, so it is reported and not used to read a
                // row.
                const auto line = static_cast<std::size_t>(link.line - 1);
                if (of_kind(link, K::kind) &&
                    (line >= rows.size() || rows[line].order_row.get() != link.row ||
                     rows[line].order.get() != (static_cast<std::int32_t>(link.order) | K::link_bit)))
                    differences.push_back("the movement " + std::to_string(id) + " row " + std::to_string(link.line) +
                                          " does not name the row " + std::to_string(link.row) + " of the order " +
                                          std::to_string(link.order));
            }
        }
        if (K::kind == Customers)
            for (const auto& [id, document] : model_->documents->documents) {
                if (document.links.empty())
                    continue;
                std::vector<DBRIRow> rows;
                must(db::read_rows(rows, id));
                for (const OrderLink& link : document.links) {
                    const auto line = static_cast<std::size_t>(link.line - 1);
                    if (line >= rows.size() || rows[line].order_row.get() != link.row)
                        differences.push_back("the document " + std::to_string(id) + " row " +
                                              std::to_string(link.line) + " does not name the row " +
                                              std::to_string(link.row));
                }
            }
        // Searches the stored rows by their order key, and so also finds rows in movements or
        // documents that the model does not follow.
        for (const RecordId id : model_->purged[K::kind]) {
            const std::int32_t link = static_cast<std::int32_t>(id) | K::link_bit;
            if (is_named_by<DBRMRow>(link) || (K::kind == Customers && is_named_by<DBRIRow>(link)))
                differences.push_back("a row still names the purged order " + std::to_string(id));
        }
        // An article that no confirmed order names has no entry in the totals, and the lookup then
        // gives 0, which is what the books must show for it.
        for (const std::string& code : articles)
            if (whole(K::ordered(article(code))) != open[code])
                differences.push_back(code + " has " + std::to_string(whole(K::ordered(article(code)))) + " in " +
                                      K::name + ", not " + std::to_string(open[code]));
    }

    /// What the order check recomputes from the stored rows alone: nothing to renumber, no delivered quantity that
    /// differs, and no article whose ordered quantity differs from its confirmed rows'. The articles of the orders
    /// that the books held before the walk, written as they stand, count only what the walk did to them, which their
    /// own subject holds.
    void recompute_as_the_order_check(std::vector<std::string>& differences) const {
        // Filled from the stored rows and their own marks, not from the model, so an error shared
        // by the model and the posting can still show up here.
        std::map<std::string, std::int64_t> open;
        db::Scan<Head> orders(K::by_number);
        for (const Head& order : orders) {
            const std::int32_t number = order.head.number.get();
            std::vector<Row> rows;
            must(db::read_rows(rows, number));
            std::vector<ModelRow> shape;
            // Only the article matters for matching a link to a row, so the quantities are left at
            // 0.
            for (const Row& row : rows)
                shape.push_back({std::string(row.article.trimmed()), 0, 0});
            std::vector<std::int64_t> found(rows.size(), 0);
            // The key joins the number with the bit of the kind. Without the bit, the deliveries
            // of a customer order would be counted for the supplier order of the same number.
            db::Scan<DBRMRow> links(StockMovementRowKey::by_order, number | K::link_bit);
            for (const DBRMRow& link : links) {
                if (link.order_row.get() == 0)
                    continue;
                const auto row = row_for(shape, link.order_row.get(), std::string(link.article.trimmed()));
                if (!row)
                    continue;
                // The link was matched through its article and not through the row it names, so
                // the check would give it another number. After a correct posting such a link has
                // already been moved.
                if (static_cast<int>(*row) + 1 != link.order_row.get())
                    differences.push_back("the check renumbers a link to the order " + std::to_string(number));
                found[*row] += whole(link.quantity);
            }
            must(links.status());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (shape[i].is_text())
                    continue;
                // Delivered 9 with 4 kept by a take-over must leave 5 for the movements that still
                // exist. Those folded by the take-over have no rows left to add up.
                if (whole(rows[i].delivered) - whole(rows[i].delivered_elsewhere) != found[i])
                    differences.push_back("the check finds other deliveries on the order " + std::to_string(number));
                // The stored mark decides here, where the other pass goes by the model's
                // confirmation.
                if (has(rows[i].flags.get(), OrderRowFlags::Counted))
                    open[shape[i].article] +=
                        open_of(whole(rows[i].quantity), whole(rows[i].delivered), whole(rows[i].not_deliverable));
            }
        }
        must(orders.status());
        // Goes through all the articles in the books and not just those of the walk, so an ordered
        // quantity left on an article that no order names is noticed too: its total is 0.
        db::Scan<DBMGRecord> stored(ArticleKey::by_code);
        for (const DBMGRecord& item : stored) {
            const std::string code(item.code.trimmed());
            if (model_->foreign_articles.contains(code))
                continue;
            const ArticleType type = item.type.get();
            const std::int64_t expected = type == ArticleType::Kit || type == ArticleType::Associated ? 0 : open[code];
            if (whole(K::ordered(item)) != expected)
                differences.push_back("the check finds another quantity in " + std::string(K::name) + " of " + code);
        }
        // A scan that broke off would leave the remaining articles unexamined and look like a
        // clean result, so its status has to be asked after the loop.
        must(stored.status());
    }

    std::shared_ptr<OrdersModel> model_;
    bool takes_over_;
    // Each subject counts its own edits, so both kinds may write the same text. That does no harm,
    // as a probe reads the notes of one order of one kind.
    int edits_ = 0;
};

} // namespace

std::shared_ptr<OrdersModel> new_orders_model(std::shared_ptr<WarehouseModel> stock,
                                              std::shared_ptr<DocumentModel> documents) {
    auto model = std::make_shared<OrdersModel>();
    // Has to be worked out before the pointers are moved from, as they are empty afterwards. One
    // of the two given is enough for the books to count as shared; the other is then made new.
    model->owns_books = !stock && !documents;
    model->stock = stock ? std::move(stock) : new_warehouse_model();
    model->documents = documents ? std::move(documents) : new_document_model();
    return model;
}

std::unique_ptr<Subject> supplier_orders_subject(std::shared_ptr<OrdersModel> model, bool takes_over) {
    return std::make_unique<OrdersSubject<SupplierKind>>(std::move(model), takes_over);
}

std::unique_ptr<Subject> customer_orders_subject(std::shared_ptr<OrdersModel> model, bool takes_over) {
    return std::make_unique<OrdersSubject<CustomerKind>>(std::move(model), takes_over);
}

std::vector<std::unique_ptr<Subject>> order_subjects(std::shared_ptr<WarehouseModel> stock,
                                                     std::shared_ptr<DocumentModel> documents) {
    // Both subjects get the same model, because they write movements into the same books: the last
    // movement number and the marks have to be counted across both kinds.
    const auto model = new_orders_model(std::move(stock), std::move(documents));
    std::vector<std::unique_ptr<Subject>> subjects;
    subjects.push_back(supplier_orders_subject(model, false));
    subjects.push_back(customer_orders_subject(model, false));
    return subjects;
}

// The last number given out, not the number of orders that exist: it is unchanged by deletions and
// purges, and is 0 before the first order.
RecordId last_order_number(const OrdersModel& model, bool is_supplier) {
    return model.last_order[is_supplier ? Suppliers : Customers];
}

} // namespace simulator
