// A seeded walk of supplier orders and the loads that receive them: orders stored, edited (rows put in, taken out,
// changed), confirmed and deleted, loads stored, changed and deleted, some by a writer that is killed. After every
// step the books are held against a plain model, and against the order check's own recomputation from the stored
// rows: each row's received quantity is what the loads that name it bring, each load names the row that it fulfils,
// and each article's quantity on order is what the confirmed rows have still to receive. A long walk by hand:
//     MOXAL_SIMULATION_REQUESTS=20000 build/tests_database --gtest_filter='*SupplierOrderWalk*'
// The walk has books of its own: its loads would be strangers to the stock movements' subject of the common walk.
#include "database/posting/orders/order_state.h"
#include "database/posting/orders/supplier_orders.h"
#include "database/qrm.h"
#include "records/orders/dbaq.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/orders/order_rules.h"
#include "tests/database/simulator.h"
#include "tests/database/support/supplier_order_books.h"
#include "tests/support/testing.h"

#include <map>
#include <memory>
#include <optional>

namespace {

using namespace simulator;
using namespace supplier_order_books;

// Marks a model row as text. Stored rows are read back into the same form, so a text row matches
// the model only if its stored article, once trimmed, equals this value.
constexpr std::string_view text_code = "################";
// The draws index this list with below(4), in random_row, edit and new_load, so a change in its
// length must be made there too. KIT1 differs from the rest: the comparisons expect nothing on
// order for it.
const std::vector<std::string> articles{"VITE", "DADO", "BULL", "KIT1"};

// What the walk remembers of an order row. For a row of text both quantities stay 0, because
// row_to_send sends no ordered quantity for it and a number kept here would not match the stored
// row.
struct ModelRow {
    std::string article; ///< text_code for a row of text
    int ordered = 0;
    int not_deliverable = 0;

    bool is_text() const { return article == text_code; }
};

// The place in rows is the row's identity: index i is the row numbered i + 1 in the links. An
// order keeps at least one row, since new_order draws one to four and edit erases only when more
// than one is left.
struct ModelOrder {
    bool confirmed = false;
    std::vector<ModelRow> rows;
};

/// A load row, and the row of the order that it names.
struct ModelLink {
    RecordId order;
    // Counted from 1. It may name no row at all, or a row of another article; row_for then decides
    // what the link fulfils, if anything.
    int row;
    std::string article;
    int quantity;
};

// Changed in the steps' answer handlers, once the database's answer is known, and not when a step
// is made.
struct Model {
    std::map<RecordId, ModelOrder> orders;
    std::map<RecordId, std::vector<ModelLink>> loads;
    RecordId last_order = 0, last_load = 0; ///< the highest numbers given; the counters do not give them again
};

/// As the movements and the order check match a link: the row it names when that holds its article, else the first
/// row of the article.
std::optional<std::size_t> row_for(const std::vector<ModelRow>& rows, int number, const std::string& article) {
    // With the rows VITE, DADO, VITE, the number 3 with VITE gives index 2, the number 2 with VITE
    // falls back to index 0, and any number with BULL gives nothing. The range is checked before
    // the subscript, as a load may name a row past the end.
    if (number >= 1 && number <= std::ssize(rows) && rows[static_cast<std::size_t>(number - 1)].article == article)
        return static_cast<std::size_t>(number - 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].article == article)
            return i;
    return std::nullopt;
}

// The walk sends whole pieces, so received and open quantities can be summed and compared as
// integers.
std::int64_t whole(const Quantity& quantity) { return DNToInteger(quantity); }
// What a row has still to receive. Ordered 9, received 4 and 1 not deliverable leave 4. Ordered 3
// and received 5 leave 0 and not -2, so a row that received too much does not reduce what other
// rows of the article have on order.
std::int64_t open_of(std::int64_t ordered, std::int64_t received, std::int64_t not_deliverable) {
    return std::max<std::int64_t>(0, ordered - received - not_deliverable);
}

// Returns an optional that holds text, so that a handler can return it directly as its difference;
// an empty optional from a handler means that the answer was as expected.
std::optional<std::string> unexpected(const std::string& what, ErrorCode answer) {
    return what + " answered " + std::to_string(answer.value());
}

// The flags sent here are the value that compare_with_model starts from when it works out the
// expected marks, so the two must change together.
DBRARow row_to_send(const ModelRow& row) {
    DBRARow sent = row.is_text() ? text_row("Nota") : order_row(row.article, row.ordered);
    sent.flags = static_cast<OrderRowFlags>(0xF);
    sent.not_deliverable = pieces(row.not_deliverable);
    return sent;
}

// Reads an order back in the model's form, to be set against a ModelOrder by same_rows. An order
// that cannot be read gives no rows, which equals no model order, since those have at least one.
std::vector<ModelRow> stored_rows(RecordId order) {
    std::vector<DBRARow> rows;
    if (db::read_rows(rows, order).failed())
        return {};
    std::vector<ModelRow> model;
    for (const DBRARow& row : rows)
        model.push_back({std::string(row.article.trimmed()), static_cast<int>(whole(row.quantity)),
                         static_cast<int>(whole(row.not_deliverable))});
    return model;
}

// Lists of different lengths are unequal, so after a true answer an index into one is valid for
// the other. compare_with_model relies on this.
bool same_rows(const std::vector<ModelRow>& a, const std::vector<ModelRow>& b) {
    return std::ranges::equal(a, b, [](const ModelRow& x, const ModelRow& y) {
        return x.article == y.article && x.ordered == y.ordered && x.not_deliverable == y.not_deliverable;
    });
}

class SupplierOrdersSubject : public Subject {
public:
    std::string name() const override { return "supplier orders"; }

    // Of twenty draws, five make an order, six edit one, four make a load, two change a load, two
    // delete one and one deletes an order. While there are no loads, the four draws for changing
    // or deleting one fall through to the deletion of an order. The first test also guarantees
    // that the later branches have an order to choose from.
    Step next(Random& random) override {
        const int pick = random.below(20);
        if (pick < 5 || model_.orders.empty())
            return new_order(random);
        if (pick < 11)
            return edit(random);
        if (pick < 15)
            return new_load(random);
        if (pick < 17 && !model_.loads.empty())
            return load_change(random);
        if (pick < 19 && !model_.loads.empty())
            return load_removal(random);
        return order_removal(random);
    }

    // Two independent measures: the first holds the books against what the walk expects, the
    // second against themselves, without looking at the model.
    void compare(std::vector<std::string>& differences) const override {
        compare_with_model(differences);
        recompute_as_the_order_check(differences);
    }

private:
    // The map must not be empty; next() sees to that for orders and for loads. The map is sorted
    // by number, so the same seed and the same contents choose the same record.
    template <class Map>
    static RecordId any_of(Random& random, const Map& map) {
        auto chosen = map.begin();
        std::advance(chosen, random.below(static_cast<int>(map.size())));
        return chosen->first;
    }

    static ModelRow random_row(Random& random) {
        if (random.one_in(6))
            return {std::string(text_code), 0, 0};
        // Values in braces are evaluated from left to right, so the three draws come in a fixed
        // order and a seed gives the same walk with any compiler. An ordered quantity of 0 can
        // come up, also together with a piece not deliverable.
        return {articles[static_cast<std::size_t>(random.below(4))], random.below(10), random.one_in(5) ? 1 : 0};
    }

    Step new_order(Random& random) {
        auto order = std::make_shared<ModelOrder>();
        order->confirmed = random.one_in(2);
        for (int i = 0, count = 1 + random.below(4); i < count; ++i)
            order->rows.push_back(random_row(random));
        // Held by a shared pointer, as the order is: the step's functions run after this method
        // has returned, and copies of them must use the same request.
        auto sent = std::make_shared<db::Request<DBAQRecord>>(
            supplier_order({}, order->confirmed ? OrderStateFlags::Confirmed : OrderStateFlags{}));
        for (const ModelRow& row : order->rows)
            sent->rows.push_back(row_to_send(row));
        sent->record.head.number = 1; // the window's proposal, which the counter overrides
        // Worked out when the step is made, so it holds as long as no other order is stored before
        // this one. It counts from the highest number given and not from the orders left, because
        // deleted numbers are not given again.
        const RecordId expected = model_.last_order + 1;
        return {
            "a new order of " + std::to_string(order->rows.size()) + " rows",
            [sent] { return sent->insert(); },
            [this, order, expected](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a new order", answer);
                // A successful insert answers with the number given, so the counter is checked
                // here as well as the outcome.
                if (answer.value() != expected)
                    return "a new order took the number " + std::to_string(answer.value());
                model_.orders[expected] = *order;
                model_.last_order = expected;
                return std::nullopt;
            },
            [expected]() -> std::optional<ErrorCode> {
                // Looks in the database for the order. If it is there, this gives the answer that
                // the insert would have given, so that the order can enter the model just as if
                // the answer had arrived.
                DBAQRecord head;
                return db::read(head, expected).succeeded() ? std::optional<ErrorCode>(ErrorCode(expected))
                                                            : std::nullopt;
            },
        };
    }

    /// As the window edits: rows put in and taken out anywhere, an article or a quantity changed, the order confirmed
    /// or not, with the numbers at load. An import sends no numbers, and changes quantities or adds rows at the end.
    Step edit(Random& random) {
        const RecordId id = any_of(random, model_.orders);
        const ModelOrder& before = model_.orders.at(id);
        const bool sends_numbers = !random.one_in(4);
        // The edit is made on a copy. The model's order stays as it was until the answer is known,
        // because follow() needs the rows from before the edit.
        auto after = std::make_shared<ModelOrder>(before);
        // For each row sent, its number at load, with 0 for a new row; it must undergo the same
        // insertions, removals and swaps as the rows. From three rows, 1 2 3, an insertion at
        // index 1 gives 1 0 2 3, and a removal at index 0 gives 2 3.
        std::vector<std::int16_t> origin;
        for (std::size_t i = 0; i < before.rows.size(); ++i)
            origin.push_back(static_cast<std::int16_t>(i + 1));
        after->confirmed = random.one_in(3);
        // Without numbers the draw is limited to the first two kinds, a quantity changed or a row
        // added. The others need the numbers to tell which row went where.
        const int how = random.below(sends_numbers ? 5 : 2);
        // Draws from 0 to size inclusive, which suits an insertion, where size means the end. To
        // choose an existing row, the callers pass the size less one.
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
            // The last row is not taken out: with a single row this kind falls through to the
            // swap, which then changes nothing.
            const std::size_t at = place(after->rows.size() - 1);
            after->rows.erase(after->rows.begin() + static_cast<std::ptrdiff_t>(at));
            origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (how == 3) {
            // The row keeps its number at load, so it still continues the stored row. If a load
            // fulfils that row and the article drawn is another one, follow() expects a refusal.
            after->rows[place(after->rows.size() - 1)].article = articles[static_cast<std::size_t>(random.below(4))];
        } else {
            // Two rows change places, as a cut and a paste would move them.
            const std::size_t a = place(after->rows.size() - 1), b = place(after->rows.size() - 1);
            std::swap(after->rows[a], after->rows[b]);
            std::swap(origin[a], origin[b]);
        }
        auto sent = std::make_shared<db::Request<DBAQRecord>>(
            supplier_order({}, after->confirmed ? OrderStateFlags::Confirmed : OrderStateFlags{}));
        for (const ModelRow& row : after->rows)
            sent->rows.push_back(row_to_send(row));
        if (sends_numbers)
            sent->options = db::order_rows_at_load({origin});
        // Must come after the request is built. The request may send a confirmed order as not
        // confirmed, and the model then expects the order to stay confirmed all the same.
        after->confirmed = after->confirmed || before.confirmed;
        return {
            "an edit of the order " + std::to_string(id) + (sends_numbers ? " with" : " without") + " numbers",
            [sent, id] { return sent->update(id); },
            [this, id, after, origin, sends_numbers](ErrorCode answer) -> std::optional<std::string> {
                // Runs before the model takes the new rows, since it matches the links against the
                // old ones, and it runs whatever the answer, since it tells whether a refusal was
                // due.
                const std::optional<std::vector<ModelLink*>> moved = follow(id, *after, origin, sends_numbers);
                // Only the refusal for a received row is right here; a success or any other
                // failure counts as a difference.
                if (!moved)
                    return answer == msg::order_row_received ? std::nullopt
                                                             : unexpected("an edit that drops a received row", answer);
                if (answer.failed())
                    return unexpected("an edit of an order", answer);
                model_.orders[id] = *after;
                // Comes after the new rows are in the model. A link that matched no row before the
                // edit may match one now, for instance when a row of its article was put in.
                repoint(id);
                return std::nullopt;
            },
            [id, after]() -> std::optional<ErrorCode> {
                // An edit that changes nothing is as well stored as not.
                DBAQRecord head;
                must(db::read(head, id));
                const bool confirmed = has(head.state.get(), OrderStateFlags::Confirmed);
                return same_rows(stored_rows(id), after->rows) && confirmed == after->confirmed
                           ? std::optional<ErrorCode>(ok)
                           : std::nullopt;
            },
        };
    }

    /// Which stored row each row sent continues: the numbers at load, or for a sender without them the row of its
    /// place when it holds the same article, else the first of its article not yet continued.
    static std::vector<int> origins(const ModelOrder& before, const ModelOrder& after,
                                    const std::vector<std::int16_t>& numbers, bool sends_numbers) {
        // Holds indexes into the old rows, and -1 for a row that continues none. Numbers 1 0 2
        // become 0 -1 1.
        std::vector<int> origin(after.rows.size(), -1);
        if (sends_numbers) {
            for (std::size_t i = 0; i < after.rows.size(); ++i)
                origin[i] = numbers[i] - 1;
            return origin;
        }
        // Rows that kept their place are settled first, so that an earlier row cannot claim one of
        // them. From DADO, VITE to VITE, VITE, the second row sent continues index 1 and the first
        // continues none; a single pass would have given index 1 to the first.
        std::vector<bool> taken(before.rows.size(), false);
        for (std::size_t i = 0; i < after.rows.size() && i < before.rows.size(); ++i)
            if (after.rows[i].article == before.rows[i].article)
                origin[i] = static_cast<int>(i), taken[i] = true;
        for (std::size_t i = 0; i < after.rows.size(); ++i)
            for (std::size_t j = 0; origin[i] < 0 && j < before.rows.size(); ++j)
                if (!taken[j] && before.rows[j].article == after.rows[i].article)
                    origin[i] = static_cast<int>(j), taken[j] = true;
        return origin;
    }

    /// Moves each link of the order to the row it fulfils after the edit; none when the edit must be refused.
    std::optional<std::vector<ModelLink*>> follow(RecordId id, const ModelOrder& after,
                                                  const std::vector<std::int16_t>& numbers, bool sends_numbers) {
        const ModelOrder& before = model_.orders.at(id);
        const std::vector<int> origin = origins(before, after, numbers, sends_numbers);
        // The moves are gathered first and made after the loop. When a later link shows that the
        // edit must be refused, no earlier link has been changed.
        std::vector<std::pair<ModelLink*, int>> moves;
        for (auto& [load, links] : model_.loads)
            for (ModelLink& link : links) {
                if (link.order != id)
                    continue;
                // A link that fulfils no row of the old order cannot stand in the way of an edit;
                // it keeps its number here and is left to repoint().
                const auto was = row_for(before.rows, link.row, link.article);
                if (!was)
                    continue;
                // Finds the row sent that continues the fulfilled one. If there is none the row
                // was taken out, and if its article differs the row no longer orders what was
                // received; either way the edit must be refused.
                const auto next = std::ranges::find(origin, static_cast<int>(*was));
                if (next == origin.end() ||
                    after.rows[static_cast<std::size_t>(next - origin.begin())].article != link.article)
                    return std::nullopt;
                moves.emplace_back(&link, static_cast<int>(next - origin.begin()) + 1);
            }
        std::vector<ModelLink*> moved;
        for (auto& [link, row] : moves) {
            link->row = row;
            moved.push_back(link);
        }
        return moved;
    }

    /// The links of an order that fulfil a row name it.
    void repoint(RecordId id) {
        const ModelOrder& order = model_.orders.at(id);
        for (auto& [load, links] : model_.loads)
            for (ModelLink& link : links)
                if (link.order == id)
                    if (const auto row = row_for(order.rows, link.row, link.article))
                        link.row = static_cast<int>(*row) + 1;
    }

    Step new_load(Random& random) {
        const RecordId order = any_of(random, model_.orders);
        const ModelOrder& rows = model_.orders.at(order);
        auto links = std::make_shared<std::vector<ModelLink>>();
        for (int i = 0, count = 1 + random.below(3); i < count; ++i) {
            // Goes one past the last row: an order of two rows gives 1 to 3. This brings in loads
            // that name a row which does not exist.
            const int row = 1 + random.below(static_cast<int>(rows.rows.size()) + 1);
            std::string article = articles[static_cast<std::size_t>(random.below(4))];
            // When the number names a row with an article, three times out of four the load brings
            // that article. The other loads bring one drawn at random, which may belong to another
            // row or to none.
            if (row <= std::ssize(rows.rows) && !rows.rows[static_cast<std::size_t>(row - 1)].is_text() &&
                !random.one_in(4))
                article = rows.rows[static_cast<std::size_t>(row - 1)].article;
            links->push_back({order, row, article, 1 + random.below(5)});
        }
        auto sent = std::make_shared<db::Request<DBMVRecord>>(load({}));
        for (const ModelLink& link : *links)
            sent->rows.push_back(linked(link.article, link.quantity, static_cast<std::int32_t>(order), link.row));
        const RecordId expected = model_.last_load + 1;
        return {
            "a load of " + std::to_string(links->size()) + " rows from the order " + std::to_string(order),
            [sent] { return sent->insert(); },
            [this, links, order, expected](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a load", answer);
                if (answer.value() != expected)
                    return "a load took the number " + std::to_string(answer.value());
                model_.loads[expected] = *links;
                model_.last_load = expected;
                // The numbers drawn may not be those of the rows fulfilled. After this the model
                // holds the numbers that the stored load rows are expected to carry.
                repoint(order);
                return std::nullopt;
            },
            [expected]() -> std::optional<ErrorCode> {
                DBMVRecord head;
                return db::read(head, expected).succeeded() ? std::optional<ErrorCode>(ErrorCode(expected))
                                                            : std::nullopt;
            },
        };
    }

    Step load_change(Random& random) {
        const RecordId id = any_of(random, model_.loads);
        auto links = std::make_shared<std::vector<ModelLink>>(model_.loads.at(id));
        ModelLink& changed = (*links)[static_cast<std::size_t>(random.below(static_cast<int>(links->size())))];
        // Gives a quantity from 1 to 7 that differs from the old one: 5 becomes 6, and 7 becomes
        // 1. The difference matters, because the last function of the step tells a stored change
        // from a lost one by the quantities alone.
        changed.quantity = changed.quantity % 7 + 1;
        auto sent = std::make_shared<db::Request<DBMVRecord>>();
        // Starts from the stored load, so that the rows sent keep whatever else they hold and only
        // the quantities are replaced.
        must(sent->load(id));
        for (std::size_t i = 0; i < links->size(); ++i)
            sent->rows[i].quantity = sent->rows[i].fiscal_quantity = pieces((*links)[i].quantity);
        return {
            "a change of the load " + std::to_string(id),
            [sent] { return sent->update(); },
            [this, id, links](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a change of a load", answer);
                model_.loads[id] = *links;
                return std::nullopt;
            },
            [id, links]() -> std::optional<ErrorCode> {
                std::vector<DBRMRow> rows;
                must(db::read_rows(rows, id));
                for (std::size_t i = 0; i < rows.size() && i < links->size(); ++i)
                    if (whole(rows[i].quantity) != (*links)[i].quantity)
                        return std::nullopt;
                return ok;
            },
        };
    }

    Step load_removal(Random& random) {
        const RecordId id = any_of(random, model_.loads);
        return {
            "a deletion of the load " + std::to_string(id),
            [id] { return db::remove<DBMVRecord>(id); },
            [this, id](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a deletion of a load", answer);
                // Nothing else needs adjusting: received quantities are not kept in the model, but
                // summed from the remaining loads at each comparison.
                model_.loads.erase(id);
                return std::nullopt;
            },
            [id]() -> std::optional<ErrorCode> {
                DBMVRecord head;
                return db::read(head, id).failed() ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    Step order_removal(Random& random) {
        RecordId id = any_of(random, model_.orders);
        // Half the time an order that a load names, whose deletion is refused: a walk whose killed writers happened to
        // leave no load on a removed order would otherwise never see the refusal.
        if (!model_.loads.empty() && random.one_in(2)) {
            // The first link is enough, because new_load gives all the rows of a load the same
            // order.
            const std::vector<ModelLink>& links = model_.loads.at(any_of(random, model_.loads));
            if (!links.empty() && model_.orders.contains(links.front().order))
                id = links.front().order;
        }
        return {
            "a deletion of the order " + std::to_string(id),
            [id] { return db::remove<DBAQRecord>(id); },
            [this, id](ErrorCode answer) -> std::optional<std::string> {
                // It is enough that a load names the order. The deletion must be refused even when
                // none of the links fulfils a row.
                const bool is_named = std::ranges::any_of(model_.loads, [&](const auto& load) {
                    return std::ranges::any_of(load.second, [&](const ModelLink& link) { return link.order == id; });
                });
                if (is_named)
                    return answer == msg::order_received_by_movements
                               ? std::nullopt
                               : unexpected("a deletion of an order that loads name", answer);
                if (answer.failed())
                    return unexpected("a deletion of an order", answer);
                model_.orders.erase(id);
                return std::nullopt;
            },
            [id]() -> std::optional<ErrorCode> {
                DBAQRecord head;
                return db::read(head, id).failed() ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    /// The rows, marks, state and links that the model gives, and the articles' quantities on order.
    void compare_with_model(std::vector<std::string>& differences) const {
        if (must(db::count(DBAQRecord::archive_code)) != std::ssize(model_.orders))
            differences.push_back("there are " + std::to_string(must(db::count(DBAQRecord::archive_code))) +
                                  " orders, not " + std::to_string(model_.orders.size()));
        std::map<std::string, std::int64_t> on_order;
        for (const auto& [id, order] : model_.orders) {
            const std::string name = "the order " + std::to_string(id);
            std::vector<DBRARow> rows;
            DBAQRecord head;
            must(db::read(head, id));
            must(db::read_rows(rows, id));
            if (!same_rows(stored_rows(id), order.rows)) {
                // The sums and checks below index the stored rows and the model's by the same
                // number, so an order whose rows differ is left at this point. It then adds
                // nothing to on_order, and its articles may be reported as well.
                differences.push_back(name + " has other rows");
                continue;
            }
            // Sums the loads on the row that each link names, and only where the article agrees.
            // Links have already been brought to the row they fulfil, so no search is needed here.
            std::vector<std::int64_t> received(rows.size(), 0);
            for (const auto& [load, links] : model_.loads)
                for (const ModelLink& link : links)
                    if (link.order == id && link.row <= std::ssize(order.rows) &&
                        order.rows[static_cast<std::size_t>(link.row - 1)].article == link.article)
                        received[static_cast<std::size_t>(link.row - 1)] += link.quantity;
            bool orders_something = false, all_done = true, begun = false;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const ModelRow& row = order.rows[i];
                OrderRowFlags marks = static_cast<OrderRowFlags>(0xF);
                if (order.confirmed)
                    marks |= OrderRowFlags::Counted;
                if (row.is_text()) {
                    marks |= OrderRowFlags::Done;
                } else {
                    orders_something = orders_something || row.ordered != 0;
                    // Ordered 5 with 1 not deliverable is fulfilled by 4 received, partly
                    // fulfilled by 2, and unmarked with none. A row that orders 0 is fulfilled
                    // from the start.
                    if (received[i] + row.not_deliverable >= row.ordered)
                        marks |= OrderRowFlags::Fulfilled;
                    else if (received[i] != 0)
                        marks |= OrderRowFlags::PartlyFulfilled;
                    all_done = all_done && has(marks, OrderRowFlags::Fulfilled);
                    begun = begun || has(marks, OrderRowFlags::Fulfilled | OrderRowFlags::PartlyFulfilled);
                    // Kits are left out, so the expected quantity on order of KIT1 stays 0 even
                    // when confirmed orders hold it.
                    if (order.confirmed && row.article != "KIT1")
                        on_order[row.article] += open_of(row.ordered, received[i], row.not_deliverable);
                }
                if (whole(rows[i].delivered) != received[i] || rows[i].flags.get() != marks)
                    differences.push_back(name + " row " + std::to_string(i + 1) + " received " +
                                          std::to_string(whole(rows[i].delivered)) + ", not " +
                                          std::to_string(received[i]) + ", or has other marks");
                if (rows[i].supplier != Text<6>("F00001") || rows[i].progressive.get() != 12)
                    differences.push_back(name + " row " + std::to_string(i + 1) + " lacks the head's values");
            }
            OrderStateFlags state = order.confirmed ? OrderStateFlags::Confirmed : OrderStateFlags{};
            // An order with nothing but text and rows of 0 gets no mark of fulfilment, although
            // its rows count as done. Confirmation is independent of this: an order not confirmed
            // can be fulfilled too.
            if (orders_something)
                state |= all_done ? OrderStateFlags::Fulfilled
                         : begun  ? OrderStateFlags::PartlyFulfilled
                                  : OrderStateFlags{};
            // The status is derived from the expected state by the program's own function, so this
            // tests that the stored pair agrees, and not the mapping itself.
            if (head.state.get() != state || head.status.get() != db::order_status_of(state))
                differences.push_back(name + " has another state");
        }
        for (const auto& [id, links] : model_.loads) {
            std::vector<DBRMRow> rows;
            must(db::read_rows(rows, id));
            for (std::size_t i = 0; i < rows.size() && i < links.size(); ++i)
                if (rows[i].order_row.get() != links[i].row)
                    differences.push_back("the load " + std::to_string(id) + " row " + std::to_string(i + 1) +
                                          " names the row " + std::to_string(rows[i].order_row.get()) + ", not " +
                                          std::to_string(links[i].row));
        }
        // An article on no confirmed row is not yet in on_order; the subscript then adds it with
        // 0, which is the quantity it must have.
        for (const std::string& code : articles)
            if (whole(article(code).ordered_from_suppliers) != on_order[code])
                differences.push_back(code + " has " + std::to_string(whole(article(code).ordered_from_suppliers)) +
                                      " on order, not " + std::to_string(on_order[code]));
    }

    /// What the order check recomputes from the stored rows alone: nothing to renumber, no received quantity that
    /// differs, and no article whose quantity on order differs from its confirmed rows'.
    static void recompute_as_the_order_check(std::vector<std::string>& differences) {
        std::map<std::string, std::int64_t> on_order;
        db::Scan<DBAQRecord> orders(SupplierOrderKey::by_number);
        for (const DBAQRecord& order : orders) {
            const std::int32_t number = order.head.number.get();
            std::vector<DBRARow> rows;
            must(db::read_rows(rows, number));
            std::vector<ModelRow> shape;
            // Only the article is filled in, since row_for looks at nothing else.
            for (const DBRARow& row : rows)
                shape.push_back({std::string(row.article.trimmed()), 0, 0});
            std::vector<std::int64_t> found(rows.size(), 0);
            db::Scan<DBRMRow> links(StockMovementRowKey::by_order, number | 0x40000000);
            for (const DBRMRow& link : links) {
                // A load row with the number 0 is left out of the sums, even if an order row has
                // its article.
                if (link.order_row.get() == 0)
                    continue;
                const auto row = row_for(shape, link.order_row.get(), std::string(link.article.trimmed()));
                if (!row)
                    continue;
                // The row that the link fulfils must be the one it names. A link that matches only
                // by falling back to the first row of its article is a difference.
                if (static_cast<int>(*row) + 1 != link.order_row.get())
                    differences.push_back("the check renumbers a link to the order " + std::to_string(number));
                found[*row] += whole(link.quantity);
            }
            // Asked after the loop, as a scan that broke off on an error would otherwise pass for
            // one that reached its end.
            must(links.status());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (shape[i].is_text())
                    continue;
                // The links account only for what the loads bring, so the part kept as delivered
                // elsewhere is taken off before comparing.
                if (whole(rows[i].delivered) - whole(rows[i].delivered_elsewhere) != found[i])
                    differences.push_back("the check finds other receipts on the order " + std::to_string(number));
                // Goes by the mark on the row and not by the state of the order. A mark that
                // disagrees with the article's quantity on order therefore shows up here.
                if (has(rows[i].flags.get(), OrderRowFlags::Counted))
                    on_order[shape[i].article] +=
                        open_of(whole(rows[i].quantity), whole(rows[i].delivered), whole(rows[i].not_deliverable));
            }
        }
        must(orders.status());
        db::Scan<DBMGRecord> stored(ArticleKey::by_code);
        // Goes through all the stored articles, not just the four of the walk, so a quantity on
        // order left on an unrelated article is found as well.
        for (const DBMGRecord& item : stored) {
            const std::string code(item.code.trimmed());
            const std::int64_t expected = item.type.get() == ArticleType::Kit ? 0 : on_order[code];
            if (whole(item.ordered_from_suppliers) != expected)
                differences.push_back("the check finds another quantity on order of " + code);
        }
        must(stored.status());
    }

    Model model_;
};

// GoogleTest builds a new fixture for each test, so each engine's walk starts from a database of
// its own.
class SupplierOrderWalk : public testing::TestWithParam<EngineKind> {
protected:
    TestDatabase database{books(), GetParam(), definition()};
};

// The same walk runs once on each engine; the generator at the end puts the engine's printed value
// into the test's name.
INSTANTIATE_TEST_SUITE_P(On, SupplierOrderWalk, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(SupplierOrderWalk, TheOrdersAgreeWithTheLoadsAfterEveryRequestAndEveryKilledWriter) {
    const int requests = from_environment("MOXAL_SIMULATION_REQUESTS", 200);
    // The seed, the length and the rate of kills can be set from the environment, so a failing
    // walk can be run again with the same values. Up to 1000 requests the books are compared after
    // every step; a longer walk, say of 20000, compares every 500, as each comparison reads all
    // the orders, loads and articles.
    Options options{.seed = static_cast<std::uint32_t>(from_environment("MOXAL_SIMULATION_SEED", 20261230)),
                    .requests = requests,
                    .kill_one_in = from_environment("MOXAL_SIMULATION_KILL_ONE_IN", 15),
                    .compare_every = requests > 1000 ? 500 : 1};
    Simulation walk(database, options);
    walk.add(std::make_unique<SupplierOrdersSubject>());
    const std::optional<std::string> fault = walk.run();
    // The text after the check is evaluated only when the check fails, and then fault holds a
    // value, so the dereference is valid.
    EXPECT_EQ(fault, std::nullopt) << *fault;
    const Figures& figures = walk.figures();
    // These guard the walk itself: one that was mostly refused, met no refusal or killed no writer
    // would pass while testing little. Kills may be absent only when they are switched off with 0.
    EXPECT_GT(figures.accepted, figures.requests / 2);
    EXPECT_GT(figures.refused, 0);
    EXPECT_TRUE(figures.kills > 0 || options.kill_one_in == 0);
}

} // namespace
