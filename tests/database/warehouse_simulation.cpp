/*
 * Sends random requests on articles, price lists, stock movements and lots to the database, and
 * keeps a model in memory of what must then be stored. Each step carries a label, the request, a
 * check of its answer, and a look at the stored data that tells whether the request took effect.
 * What a step expects is worked out from the model when the step is made, and its check brings the
 * model up to date, so one step must be checked before the next is made. The subjects made
 * together share one model, since a movement or a kit decides whether an article may go. The
 * blocks of stock are not modelled: they are held against a replay of the stored movement rows.
 * `prepare` comes before `next` and `compare`, as it reads the numbers and ids that both start
 * from.
 */
#include "tests/database/warehouse_simulation.h"

#include "database/posting/company.h"
#include "database/posting/warehouse/articles.h"
#include "database/posting/warehouse/movements.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/causals.h"
#include "records/rules/stock.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/archives/lookups.h"
#include "resources/archives/rules.h"
#include "resources/database/messages.h"
#include "resources/warehouse/lot_messages.h"
#include "resources/warehouse/lot_rules.h"
#include "resources/warehouse/movements.h"
#include "resources/warehouse/stock_rules.h"
#include "tests/database/simulated_replies.h"

#include <map>
#include <set>

namespace simulator {

namespace {

/// Whether a stock movement names the article, which then stays.
bool is_moved(const WarehouseModel& model, const std::string& code) {
    // Lots are asked as well as rows because they outlast the movements: deleting a movement
    // leaves the lots it made in the model, so an article can be held by a lot alone.
    return std::ranges::any_of(model.lots, [&](const LotKey& lot) { return lot.first == code; }) ||
           std::ranges::any_of(model.movements, [&](const auto& movement) {
               return std::ranges::count(movement.second.articles, code) > 0;
           });
}

// Gives a text whenever it is called; the optional type lets a check choose between it and
// `nullopt` in one conditional expression. The reason in brackets is left out when the last error
// has no text.
std::optional<std::string> unexpected(const std::string& what, ErrorCode answer) {
    const std::string reason = last_error_text();
    return what + " answered " + std::to_string(answer.value()) + (reason.empty() ? "" : " (" + reason + ")");
}

// Pads with zeros to six digits, so 42 becomes 000042. The buffer of 8 has room for a seventh
// digit and the closing null.
std::string automatic_code(int number) {
    char code[8];
    std::snprintf(code, sizeof code, "%06d", number);
    return code;
}

// Gives 0 when no article has the code, which the steps read as "not stored". A lookup that itself
// fails goes through `must`, so it is not mistaken for a missing article.
RecordId stored_id(const std::string& code) { return must(db::find_id(ArticleKey::by_code, Text<16>(code))); }

// Looks among the parts, not among the kits' own codes: a kit that no other kit names does not
// count as a part here.
bool is_part(const WarehouseModel& model, const std::string& code) {
    return std::ranges::any_of(model.kits, [&](const auto& kit) { return kit.second.contains(code); });
}

/// The stock of a lot, from the lots of the movements that name it.
std::int64_t lot_stock(const WarehouseModel& model, const LotKey& lot) {
    // Row numbers start at 1 and the articles' vector at 0, hence the `row - 1` below. A load of
    // 10 and an unload of 4 give 6. The sum can fall below zero, because deleting a load takes its
    // quantity back whatever was unloaded since.
    std::int64_t stock = 0;
    for (const auto& [id, movement] : model.movements)
        for (const auto& [row, entries] : movement.lots)
            for (const auto& [identifier, quantity] : entries)
                if (LotKey(movement.articles.at(static_cast<std::size_t>(row - 1)), identifier) == lot)
                    stock += movement.is_load ? quantity : -quantity;
    // Typed lot movements name the lot itself rather than a row, so no article has to be looked up
    // for them.
    for (const auto& [id, typed] : model.typed_lot_movements)
        for (const auto& [named, quantity] : typed.rows)
            if (named == lot)
                stock += typed.loads ? quantity : -quantity;
    return stock;
}

/// The articles of lots made stay.
void take_lots(WarehouseModel& model, const std::optional<RowLots>& lots, const std::vector<std::string>& articles) {
    // No value means that the request sent no lots; an empty map means that it sent none on
    // purpose. Neither adds a lot.
    if (!lots)
        return;
    // The lots are a set, so naming one that exists already changes nothing. `at` throws if a row
    // number lies outside the articles, so `articles` must be those of the same request as `lots`.
    for (const auto& [row, entries] : *lots)
        for (const auto& [identifier, quantity] : entries)
            model.lots.emplace(articles.at(static_cast<std::size_t>(row - 1)), identifier);
}

/// With the checks of the lots of unloads on: an unload names only lots that exist, and no request that sends lots
/// takes a lot's stock below zero, nor unloads a lot that it would make.
ErrorCode lot_refusal_in(const WarehouseModel& model, MovementType type, const std::vector<std::string>& articles,
                         const RowLots& lots, RecordId changing) {
    // The articles are a parameter because a change has two lists of them: row 2 may have named
    // another article before the change than it does now.
    const auto lot_of = [](const std::vector<std::string>& of, int row, const std::string& identifier) {
        return LotKey(of.at(static_cast<std::size_t>(row - 1)), identifier);
    };
    // This check comes first and decides the answer: an unload that names an unknown lot gets
    // `code_not_found`, whatever its other lots lack. A transfer with an unknown lot passes here
    // and is judged further down by the quantity it would take.
    if (type == MovementType::Unload)
        for (const auto& [row, entries] : lots)
            for (const auto& [identifier, quantity] : entries)
                if (!model.lots.contains(lot_of(articles, row, identifier)))
                    return msg::code_not_found;
    const bool loads = type == MovementType::Load;
    // `change` holds the net effect on lots that exist, `unloaded_new` what would be taken from
    // lots that do not exist yet. They are kept apart because a new lot has no stock to set the
    // quantity against.
    std::map<LotKey, std::int64_t> change, unloaded_new;
    // The model's stock still includes the movement being changed, so its old effect is taken back
    // first. With a stock of 5, turning an unload of 3 into one of 7 gives +3 - 7 = -4 and leaves
    // 1, which is accepted; an unload of 9 gives -6 and would leave -1, which is refused.
    if (changing != 0) {
        const ModelMovement& old = model.movements.at(changing);
        for (const auto& [row, entries] : old.lots)
            for (const auto& [identifier, quantity] : entries)
                change[lot_of(old.articles, row, identifier)] -= old.is_load ? quantity : -quantity;
    }
    for (const auto& [row, entries] : lots)
        for (const auto& [identifier, quantity] : entries) {
            // A load of a lot that does not exist adds to neither map: it makes the lot and cannot
            // leave it short.
            const LotKey lot = lot_of(articles, row, identifier);
            if (model.lots.contains(lot))
                change[lot] += loads ? quantity : -quantity;
            else if (!loads)
                unloaded_new[lot] += quantity;
        }
    if (std::ranges::any_of(unloaded_new, [](const auto& lot) { return lot.second > 0; }))
        return msg::lot_stock_short;
    // The sums are judged once all the rows are in, so two rows that each fit but together take
    // too much are refused. A lot already below zero refuses only a request that lowers it
    // further; one that raises it or leaves it alone passes.
    for (const auto& [lot, delta] : change)
        if (delta < 0 && lot_stock(model, lot) + delta < 0)
            return msg::lot_stock_short;
    return ok;
}

/// Articles: new ones numbered by the database or typed, kits of them (some with a kit among their parts, which is
/// refused), a changed description, and deletions, which a kit's part refuses.
class ArticlesSubject : public Subject {
public:
    explicit ArticlesSubject(std::shared_ptr<WarehouseModel> model) : model_(std::move(model)) {}

    std::string name() const override { return "articles"; }

    // Starts the model from what is stored, so the walk can run on a database that already has
    // articles. The last number comes from the company's status, and one below zero is taken as 0.
    void prepare() override {
        SystemStatus status;
        must(QRMUpdate_Local_Systatus(status));
        model_->last_number = std::max(0, status.last_article_number.get());
        db::Scan<DBMGRecord> stored(ArticleKey::by_code);
        for (const DBMGRecord& article : stored)
            model_->articles[std::string(article.code.trimmed())] = article.head.number.get();
        // Asked after the loop, so that a scan which ended on an error is not taken for one that
        // reached the end.
        must(stored.status());
    }

    Step next(Random& random) override {
        // Out of ten draws, three insert, two make a kit, two change and three delete. With fewer
        // than three articles the step is an insert whatever was drawn, which also keeps
        // `random_code` from choosing in an empty map.
        const int pick = random.below(10);
        if (pick < 3 || model_->articles.size() < 3)
            return insert(random);
        if (pick < 5)
            return kit(random);
        if (pick < 7)
            return change(random);
        return removal(random);
    }

    // Compares both ways: each stored article must be in the model with the same number, and each
    // one of the model must be stored. Then it checks the kits' parts and the last number given
    // out.
    void compare(std::vector<std::string>& differences) const override {
        std::set<std::string> stored;
        db::Scan<DBMGRecord> articles(ArticleKey::by_code);
        for (const DBMGRecord& article : articles) {
            const std::string code(article.code.trimmed());
            // Noted before the articles of the planned orders are skipped, so the search for
            // missing ones further down knows every stored code, theirs included.
            stored.insert(code);
            const auto found = model_->articles.find(code);
            // The articles of the planned orders are written by `prepare_stock_books`, not by a
            // step of this subject, so their absence from the model is no difference.
            if (model_->order_articles.contains(article.head.number.get()))
                continue;
            if (found == model_->articles.end())
                differences.push_back("the article " + code + " is not in the model");
            else if (found->second != article.head.number.get())
                differences.push_back("the article " + code + " has another number");
        }
        must(articles.status());
        for (const auto& [code, id] : model_->articles)
            if (!stored.contains(code))
                differences.push_back("the article " + code + " is missing");
        for (const auto& [code, parts] : model_->kits) {
            std::vector<DBMXRow> rows;
            // `at` relies on each kit having its entry among the articles too: the check of a new
            // kit writes both, and the check of a deletion erases both.
            must(db::read_rows(rows, model_->articles.at(code)));
            std::set<std::string> stored_parts;
            for (const DBMXRow& row : rows)
                stored_parts.insert(std::string(row.article.trimmed()));
            // Sets are compared, so the order of the stored rows does not matter, only which parts
            // they name.
            if (stored_parts != parts)
                differences.push_back("the kit " + code + " has other parts");
        }
        SystemStatus status;
        must(db::read(status, db::current_company()));
        // Holds the counter to the numbered inserts that succeeded: typed codes, kits and refused
        // requests must leave it as it was.
        if (status.last_article_number.get() != model_->last_number)
            differences.push_back("the last article number is " + std::to_string(status.last_article_number.get()) +
                                  ", not " + std::to_string(model_->last_number));
    }

private:
    // Needs at least one article in the model: `below` of the size must have a value to give, and
    // the iterator chosen must not be the end.
    std::string random_code(Random& random) const {
        auto chosen = model_->articles.begin();
        std::advance(chosen, random.below(static_cast<int>(model_->articles.size())));
        return chosen->first;
    }

    /// Numbered by the database, or typed; one in eight typed takes a code in use, which must be refused.
    Step insert(Random& random) {
        auto sent = std::make_shared<db::Request<DBMGRecord>>();
        sent->record.description = "Articolo";
        sent->record.type = ArticleType::Standard;
        const bool is_numbered = random.one_in(2);
        // A code in use is tried only with typed codes. A numbered request cannot be refused for
        // that reason, since the database chooses the code itself.
        const bool is_taken = !is_numbered && random.one_in(8) && !model_->articles.empty();
        std::string code;
        if (is_numbered) {
            // The code expected is the next one, whichever was proposed. With a last number of 41
            // the request proposes 000041, already behind, or 000042, and the article must be
            // stored as 000042 in both cases.
            code = automatic_code(model_->last_number + 1);
            // The window proposed the number it read, which another workstation may have taken meanwhile.
            sent->record.code = Text<16>(automatic_code(model_->last_number + random.below(2)));
            sent->options = db::automatic_article_codes({.article_code = true, .proposed_code = sent->record.code});
        } else {
            // The counter moves on when the step is made, not when it succeeds, so a typed code is
            // not used again after a failure. Kits draw from the same counter: T5 may be followed
            // by K6.
            code = is_taken ? random_code(random) : "T" + std::to_string(++model_->next_typed);
            sent->record.code = Text<16>(code);
        }
        return {
            "insert " + code,
            [sent] { return sent->insert(); },
            [this, code, is_taken, is_numbered](ErrorCode answer) -> std::optional<std::string> {
                // A failure is right only for a code in use and only with `code_exists`; any other
                // error is reported even when a refusal was due.
                if (answer.failed())
                    return is_taken && answer == msg::code_exists ? std::nullopt : unexpected("a new article", answer);
                if (is_taken)
                    return "an article was stored twice";
                // The model keeps the article's number as well as its code, since price lists and
                // `compare` go by the number.
                model_->articles[code] = stored_id(code);
                // Moves with the stored counter only once the insert has succeeded. Counting a
                // failed one would shift the code expected of each numbered article after it.
                if (is_numbered)
                    ++model_->last_number;
                return std::nullopt;
            },
            [this, code]() -> std::optional<ErrorCode> {
                // A code that the model already has says nothing about this request, so the
                // duplicate insert finds no answer here. For a new code, its presence in the
                // archive is the proof.
                return !model_->articles.contains(code) && stored_id(code) != 0 ? std::optional<ErrorCode>(ok)
                                                                                : std::nullopt;
            },
        };
    }

    /// Of one to three parts; one in five has a kit among them.
    Step kit(Random& random) {
        const std::string code = "K" + std::to_string(++model_->next_typed);
        auto sent = std::make_shared<db::Request<DBMGRecord>>();
        sent->record.code = Text<16>(code);
        sent->record.description = "Kit";
        sent->record.type = ArticleType::Kit;
        std::set<std::string> parts;
        const bool names_kit = !model_->kits.empty() && random.one_in(5);
        // Draws that fall on a kit are dropped and equal ones merge in the set, so three draws can
        // leave two parts, one or none. This keeps kits out of the parts unless `names_kit` asks
        // for one.
        for (int i = 0, count = 1 + random.below(3); i < count; ++i) {
            const std::string part = random_code(random);
            if (!model_->kits.contains(part))
                parts.insert(part);
        }
        // One kit among the parts is enough for the whole request to be refused, so the model must
        // get neither the article nor its parts.
        if (names_kit)
            parts.insert(model_->kits.begin()->first);
        for (const std::string& part : parts) {
            DBMXRow row{};
            row.article = Text<16>(part);
            row.quantity = 1_dec;
            sent->rows.push_back(row);
        }
        return {
            "kit " + code + (names_kit ? " with a kit among its parts" : ""),
            [sent] { return sent->insert(); },
            [this, code, parts, names_kit](ErrorCode answer) -> std::optional<std::string> {
                // Tested before the general failure, because here a success is the error: the
                // answer has to be `kit_in_kit` and nothing else.
                if (names_kit)
                    return answer == msg::kit_in_kit ? std::nullopt : unexpected("a kit of a kit", answer);
                if (answer.failed())
                    return unexpected("a new kit", answer);
                model_->articles[code] = stored_id(code);
                model_->kits[code] = parts;
                return std::nullopt;
            },
            [this, code]() -> std::optional<ErrorCode> {
                return !model_->articles.contains(code) && stored_id(code) != 0 ? std::optional<ErrorCode>(ok)
                                                                                : std::nullopt;
            },
        };
    }

    Step change(Random& random) {
        const std::string code = random_code(random);
        const RecordId id = model_->articles.at(code);
        auto sent = std::make_shared<db::Request<DBMGRecord>>();
        // Loads the stored article first, so that the update sends back its other fields and its
        // rows unchanged, and only the description differs.
        must(sent->load(id));
        const std::string description = "Articolo " + std::to_string(random.below(1000));
        sent->record.description = Text<40>(description);
        return {
            "change of " + code,
            [sent] { return sent->update(); },
            [](ErrorCode answer) -> std::optional<std::string> {
                return answer.failed() ? unexpected("a change of an article", answer) : std::nullopt;
            },
            [id, description]() -> std::optional<ErrorCode> {
                DBMGRecord stored;
                // Compared as `Text<40>`, the form in which the description was sent, rather than
                // as the longer-lived string it was built from.
                return db::read(stored, id).succeeded() && stored.description == Text<40>(description)
                           ? std::optional<ErrorCode>(ok)
                           : std::nullopt;
            },
        };
    }

    /// A kit's part stays; anything else goes, with its parts and its rows of every list.
    Step removal(Random& random) {
        const std::string code = random_code(random);
        const RecordId id = model_->articles.at(code);
        // Decided from the model when the step is made: a part of a kit, or an article named by a
        // movement or a lot, must be refused.
        const bool is_kept = is_part(*model_, code) || is_moved(*model_, code);
        return {
            "deletion of " + code,
            [id] { return db::remove<DBMGRecord>(id); },
            [this, code, id, is_kept](ErrorCode answer) -> std::optional<std::string> {
                // Whichever of its reasons to stay comes first.
                if (is_kept)
                    return answer == msg::article_in_kit || answer == msg::article_in_movement ||
                                   answer == msg::article_has_stock
                               ? std::nullopt
                               : unexpected("a kit's part or a moved article deleted", answer);
                if (answer != ok)
                    return unexpected("the deletion of an article", answer);
                model_->articles.erase(code);
                // Does nothing for an article that is not a kit. For a kit it also frees its
                // parts, which can then be deleted unless another kit, a movement or a lot holds
                // them.
                model_->kits.erase(code);
                // The lists hold article numbers, so the rows are taken out by `id`, not by code.
                for (auto& [number, priced] : model_->lists)
                    priced.erase(id);
                return std::nullopt;
            },
            [code]() -> std::optional<ErrorCode> {
                return stored_id(code) == 0 ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    std::shared_ptr<WarehouseModel> model_;
};

/// Price lists: each new one has a row for every article, and takes them with it when it goes.
class PriceListsSubject : public Subject {
public:
    explicit PriceListsSubject(std::shared_ptr<WarehouseModel> model) : model_(std::move(model)) {}

    std::string name() const override { return "price lists"; }

    Step next(Random& random) override {
        // Room ends at half of the 40 numbers. At 20 lists the step is a deletion, so the search
        // for a free number in `insert` has at least half of its draws succeed. Below that, three
        // steps in five insert.
        const bool has_room = std::ssize(model_->lists) < highest_list / 2;
        if (model_->lists.empty() || (has_room && random.below(5) < 3))
            return insert(random);
        return removal(random);
    }

    void compare(std::vector<std::string>& differences) const override {
        // Gathers the stored price rows by list, then compares in both directions: a list may lack
        // rows or have too many, and rows may be left behind by a list that is gone.
        std::map<int, std::set<RecordId>> stored;
        db::Scan<DBLPRecord> prices(ListPriceKey::by_list_and_article);
        int count = 0;
        for (const DBLPRecord& price : prices) {
            stored[price.list.get()].insert(price.article.get());
            ++count;
        }
        must(prices.status());
        // Indexing `stored` makes an empty set for a list with no rows. That matches a list made
        // while there were no articles, and it is why the next loop skips empty sets.
        for (const auto& [number, priced] : model_->lists)
            if (stored[number] != priced)
                differences.push_back("the list " + std::to_string(number) + " has rows for other articles");
        for (const auto& [number, priced] : stored)
            if (!priced.empty() && !model_->lists.contains(number))
                differences.push_back("the rows of list " + std::to_string(number) + " outlived it");
        // The archive's own count must agree with the rows that the scan met, which shows a count
        // that was not kept in step with inserts and deletions.
        if (must(db::count(DBLPRecord::archive_code)) != count)
            differences.push_back("the price rows are counted as " +
                                  std::to_string(must(db::count(DBLPRecord::archive_code))) + ", not " +
                                  std::to_string(count));
        for (const auto& [number, priced] : model_->lists)
            if (!must_exist(number))
                differences.push_back("the list " + std::to_string(number) + " is missing");
    }

private:
    static constexpr int highest_list = 40;

    // Answers whether the number is in use, and `false` is an ordinary answer. What `must` is
    // given is a failed lookup, before the value is read.
    static bool must_exist(int number) {
        const ErrorOr<bool> found = db::exists(PriceListKey::by_number, Int16(static_cast<std::int16_t>(number)));
        must(found.failed() ? found.error() : ok);
        return found.value();
    }

    /// One in six takes a number in use, which must be refused.
    Step insert(Random& random) {
        // With no list stored there is no number to repeat, so the first list is a new one. The
        // number repeated is the lowest in use.
        const bool is_taken = !model_->lists.empty() && random.one_in(6);
        int number = 1 + random.below(highest_list);
        if (is_taken)
            number = model_->lists.begin()->first;
        else
            while (model_->lists.contains(number))
                number = 1 + random.below(highest_list);
        auto sent = std::make_shared<db::Request<DBLIRecord>>();
        sent->record.number = static_cast<std::int16_t>(number);
        sent->record.description = "Listino";
        return {
            "insert of list " + std::to_string(number),
            [sent] { return sent->insert(); },
            [this, number, is_taken](ErrorCode answer) -> std::optional<std::string> {
                if (is_taken)
                    return answer == msg::code_exists ? std::nullopt : unexpected("a list stored twice", answer);
                if (answer.failed())
                    return unexpected("a new list", answer);
                // The rows expected are those of the articles that exist when the insert is
                // checked, the planned orders' two included. `ArticlesSubject` adds nothing here
                // for an article inserted later, so a list keeps its first articles less those
                // deleted since.
                std::set<RecordId>& priced = model_->lists[number];
                for (const auto& [code, id] : model_->articles)
                    priced.insert(id);
                priced.insert(model_->order_articles.begin(), model_->order_articles.end());
                return std::nullopt;
            },
            [this, number]() -> std::optional<ErrorCode> {
                return !model_->lists.contains(number) && must_exist(number) ? std::optional<ErrorCode>(ok)
                                                                             : std::nullopt;
            },
        };
    }

    Step removal(Random& random) {
        // Needs a list in the model; `next` sends the step to `insert` when there is none.
        auto chosen = model_->lists.begin();
        std::advance(chosen, random.below(static_cast<int>(model_->lists.size())));
        const int number = chosen->first;
        return {
            "deletion of list " + std::to_string(number),
            [number] {
                // The id is looked up when the request runs, as the model knows a list by its
                // number only.
                const ErrorOr<RecordId> id =
                    db::find_id(PriceListKey::by_number, Int16(static_cast<std::int16_t>(number)));
                return id.failed() ? id.error() : db::remove<DBLIRecord>(id.value());
            },
            [this, number](ErrorCode answer) -> std::optional<std::string> {
                if (answer != ok)
                    return unexpected("the deletion of a list", answer);
                model_->lists.erase(number);
                return std::nullopt;
            },
            [number]() -> std::optional<ErrorCode> {
                return must_exist(number) ? std::nullopt : std::optional<ErrorCode>(ok);
            },
        };
    }

    std::shared_ptr<WarehouseModel> model_;
};

/// The causal of each kind that the walk moves goods with: SK01 to SK24.
std::string causal_of_kind(int kind) { return (kind < 10 ? "SK0" : "SK") + std::to_string(kind); }

MovementType type_of_kind(int kind) {
    // Gives the type that fits the causal. `random_movement` starts from it, and strays from it on
    // purpose to get a refusal.
    switch (classify_movement_kind(kind)) {
        case MovementClass::Load: return MovementType::Load;
        case MovementClass::Unload: return MovementType::Unload;
        case MovementClass::DepositTransfer: return MovementType::DepositTransfer;
        case MovementClass::WarehouseTransfer: return MovementType::WarehouseTransfer;
        case MovementClass::None: break;
    }
    return MovementType::None;
}

/// Every field of the blocks, by value; the first that differs, or none.
std::optional<std::string> first_difference(const ProgressiveBlock& stored, const ProgressiveBlock& rebuilt) {
    const auto total = [](const StockTotal& a, const StockTotal& b) {
        return a.quantity == b.quantity && a.value.first == b.value.first && a.value.second == b.value.second;
    };
    const auto pair = [](const AmountPair& a, const AmountPair& b) {
        return a.first == b.first && a.second == b.second;
    };
    // All the fields are compared before the first disagreement is looked for, so the order of
    // this table decides which name is reported when several differ. A field added to the block
    // needs a row here, or a wrong value in it goes unseen.
    const std::pair<const char*, bool> fields[] = {
        {"opening stock", total(stored.opening_stock, rebuilt.opening_stock)},
        {"purchases", total(stored.purchases, rebuilt.purchases)},
        {"other loads", total(stored.other_loads, rebuilt.other_loads)},
        {"sales", total(stored.sales, rebuilt.sales)},
        {"other unloads", total(stored.other_unloads, rebuilt.other_unloads)},
        {"transfers in", stored.transferred_in == rebuilt.transferred_in},
        {"transfers out", stored.transferred_out == rebuilt.transferred_out},
        {"cost before the last", pair(stored.previous_cost, rebuilt.previous_cost)},
        {"last cost", pair(stored.last_cost, rebuilt.last_cost)},
        {"purchase before the last", stored.previous_purchase_date == rebuilt.previous_purchase_date},
        {"last purchase", stored.last_purchase_date == rebuilt.last_purchase_date},
        {"last unload", stored.last_unload_date == rebuilt.last_unload_date},
        {"deposit titles", std::ranges::equal(stored.in_deposit, rebuilt.in_deposit)},
        {"counted deposit titles", std::ranges::equal(stored.counted_in_deposit, rebuilt.counted_in_deposit)},
        {"own goods", stored.own_goods == rebuilt.own_goods},
        {"third parties' goods", stored.third_party_goods == rebuilt.third_party_goods},
    };
    for (const auto& [name, agrees] : fields)
        if (!agrees)
            return name;
    return std::nullopt;
}

/// The block that the stored rows of the article, year and warehouse give, posted one by one from the take-over's.
ProgressiveBlock replayed_block(const CompanyRules& rules, const DBMGRecord& article, const Text<2>& warehouse,
                                int year) {
    // The block starts from what was taken over and not from zero, so the stored rows have to
    // account only for what came after. `article` must have been read for the same warehouse as
    // `warehouse`, since its `stock` is that warehouse's.
    ProgressiveBlock rebuilt = article.stock[year].taken_over;
    // Movement rows post nothing to these two types, so their block must still be the one taken
    // over.
    if (article.type.get() == ArticleType::Kit || article.type.get() == ArticleType::Associated)
        return rebuilt;
    // Index 0 of the article's stock is the current year and 1 the previous one; the rows are
    // chosen by the same rule.
    db::Scan<DBRMRow> rows(StockMovementRowKey::by_article, article.code,
                           Stored<FiscalYear>(year == 0 ? FiscalYear::Current : FiscalYear::Previous));
    for (const DBRMRow& row : rows) {
        DBMVRecord head;
        must(db::read(head, row.head.master));
        TBCMRecord causal;
        // Rows whose causal is not stored, or whose movement does not touch this warehouse, are
        // left out. A transfer can concern both warehouses, so the same row may be posted in the
        // replay of each.
        if (must(db::find(causal, StockCausalKey::by_code, head.causal)) != 0 && concerns_warehouse(head, warehouse))
            post_movement_row(rules, head, row, rebuilt, warehouse, get_movement_deposits(head), get_tbcm_kind(causal),
                              PostingSign::Add);
    }
    must(rows.status());
    return rebuilt;
}

/// The orders that movements fulfil: a customer's and a supplier's, whose rows name two articles of their own that no
/// other subject deletes, one of them a kit. Nothing but the movements changes them, so what they hold follows from the
/// stored movement rows that name them, counted in whole pieces.
struct OrderRowPlan {
    // An article that starts with `#` makes a descriptive row, which delivers nothing and gets no
    // fulfilment marks.
    std::string_view article;
    // Whole pieces. `delivered` is what the row starts with, before any movement of the walk is
    // linked to it.
    int ordered, delivered, not_deliverable;
    // Whether the open part of the row is kept in the article's quantities on order.
    bool is_counted;
};

constexpr std::array<std::string_view, 2> order_articles{"SIMORD1", "SIMORD2"}; ///< the second a kit
// Customer and supplier orders are numbered apart, so a movement row tells them apart by this bit:
// customer order 3 is kept as 3, supplier order 3 as 0x40000003. An order's id must stay below the
// bit.
constexpr std::int32_t supplier_order_bit = 0x40000000;

// The customer's order comes first, the supplier's second. A row's place plus one is its stored
// number. SIMORD1 stands twice in the customer's order, once counted and once not, so a link has
// to reach the right row and not just the right article.
const std::array<std::vector<OrderRowPlan>, 2> planned_orders{{
    {{"SIMORD1", 10, 0, 0, true}, {"SIMORD2", 5, 0, 0, true}, {"SIMORD1", 4, 1, 0, false}, {"#nota", 0, 0, 0, false}},
    {{"SIMORD2", 3, 0, 0, true}, {"SIMORD1", 20, 5, 2, true}},
}};

// Meant for quantities sent without decimals, as those of the planned orders and of the lots are.
std::int64_t whole(const Quantity& quantity) { return DNToInteger(quantity); }

bool is_text_row(const OrderRowPlan& row) { return row.article.starts_with('#'); }

/// The marks of a row that delivers goods, by its quantities; a descriptive row keeps none.
OrderRowFlags expected_flags(const OrderRowPlan& row, std::int64_t delivered) {
    OrderRowFlags flags = row.is_counted ? OrderRowFlags::Counted : OrderRowFlags::None;
    if (is_text_row(row))
        return flags;
    // What cannot be delivered counts towards the end: 20 ordered with 2 not deliverable is
    // fulfilled at 18 delivered. Delivering more than was ordered leaves the row fulfilled.
    if (delivered + row.not_deliverable >= row.ordered)
        return flags | OrderRowFlags::Fulfilled;
    // Reached when something is still open. The mark depends on what was delivered alone: a row
    // with pieces not deliverable and nothing delivered has not begun.
    return delivered != 0 ? flags | OrderRowFlags::PartlyFulfilled : flags;
}

/// Fulfilled when every row that delivers goods is, partly when one has begun.
OrderStateFlags expected_state(const std::vector<OrderRowPlan>& plan, const std::vector<std::int64_t>& delivered) {
    // `all_done` starts true and descriptive rows are skipped, so they cannot hold an order open.
    // In the planned customer's order the third row has 1 of 4 delivered, so the order begins as
    // partly fulfilled.
    bool all_done = true, any_begun = false;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (is_text_row(plan[i]))
            continue;
        const OrderRowFlags flags = expected_flags(plan[i], delivered[i]);
        all_done = all_done && has(flags, OrderRowFlags::Fulfilled);
        // A fulfilled row counts as begun too; otherwise an order with one row finished and
        // another untouched would seem not to have started.
        any_begun = any_begun || has(flags, OrderRowFlags::Fulfilled) || has(flags, OrderRowFlags::PartlyFulfilled);
    }
    return OrderStateFlags::Confirmed | (all_done    ? OrderStateFlags::Fulfilled
                                         : any_begun ? OrderStateFlags::PartlyFulfilled
                                                     : OrderStateFlags::None);
}

// The base to which `compare_order` adds the linked movement rows, one entry for each row of the
// plan, descriptive ones included, so that the indexes agree.
std::vector<std::int64_t> planned_deliveries(const std::vector<OrderRowPlan>& plan) {
    std::vector<std::int64_t> delivered;
    for (const OrderRowPlan& row : plan)
        delivered.push_back(row.delivered);
    return delivered;
}

OrderStatus expected_status(OrderStateFlags state) {
    // Fulfilled is asked first, then partly. An order with neither mark is just confirmed, so the
    // status follows from the state and the two cannot disagree here.
    return has(state, OrderStateFlags::Fulfilled)         ? OrderStatus::Fulfilled
           : has(state, OrderStateFlags::PartlyFulfilled) ? OrderStatus::PartlyFulfilled
                                                          : OrderStatus::Confirmed;
}

/// Written raw, with the marks that its quantities give.
template <class Head, class Row>
RecordId put_planned_order(const std::vector<OrderRowPlan>& plan) {
    Head head{};
    head.state = expected_state(plan, planned_deliveries(plan));
    head.status = expected_status(head.state.get());
    // The head goes first, because each row carries the id that the append gives.
    const RecordId id = must(db::append(head));
    for (std::size_t i = 0; i < plan.size(); ++i) {
        Row row{};
        row.head.master = static_cast<std::int32_t>(id);
        // Numbers start at 1 in the order of the plan; `compare_order` relies on this to go from a
        // row's number to its plan.
        row.head.number = static_cast<std::int16_t>(i + 1);
        row.article = Text<16>(plan[i].article);
        row.quantity = Quantity::from_units(plan[i].ordered, 0);
        row.delivered = Quantity::from_units(plan[i].delivered, 0);
        row.not_deliverable = Quantity::from_units(plan[i].not_deliverable, 0);
        // What was delivered before any movement linked the row.
        row.delivered_elsewhere = row.delivered;
        row.flags = expected_flags(plan[i], plan[i].delivered);
        must(db::append(row));
    }
    return id;
}

std::int64_t open_of(std::int64_t ordered, std::int64_t delivered, std::int64_t not_deliverable) {
    // Kept from going below zero: 10 ordered and 12 delivered leave 0 open, not -2, so an excess
    // on one row does not hide what another still has to deliver.
    return std::max<std::int64_t>(0, ordered - delivered - not_deliverable);
}

/// Each row against the movement rows linked to it, the head against its rows, and what the rows counted in the
/// articles have opened or closed since they were written.
template <class Head, class Row>
void compare_order(RecordId id, bool is_supplier, const std::vector<OrderRowPlan>& plan,
                   std::map<std::string_view, std::int64_t>& opened, std::vector<std::string>& differences) {
    const std::string name =
        std::string(is_supplier ? "the supplier order " : "the customer order ") + std::to_string(id);
    // Starts from the planned deliveries and adds each stored link, so the result does not depend
    // on which requests of the walk succeeded or on when they ran.
    std::vector<std::int64_t> delivered = planned_deliveries(plan);
    const std::int32_t key = static_cast<std::int32_t>(id) | (is_supplier ? supplier_order_bit : 0);
    db::Scan<DBRMRow> links(StockMovementRowKey::by_order, key);
    for (const DBRMRow& link : links) {
        const int number = link.order_row.get();
        // A link with row 0 names the order but none of its rows, so it delivers nothing.
        if (number == 0)
            continue;
        const auto names_article = [&](std::size_t i) { return link.article == Text<16>(plan[i].article); };
        // Counts a link only if the row exists and has the same article. A link of SIMORD1 to row
        // 3 of the customer's order adds to the third entry; one of SIMORD2 to the same row does
        // not.
        if (number <= std::ssize(plan) && names_article(static_cast<std::size_t>(number - 1))) {
            delivered[static_cast<std::size_t>(number - 1)] += whole(link.quantity);
            continue;
        }
        // The link points at a wrong row or at none. That is a difference only if the order has a
        // row of its article, which the link should then name. `break` reports the link once, even
        // when several rows have the article.
        for (std::size_t i = 0; i < plan.size(); ++i)
            if (names_article(i)) {
                differences.push_back(name + ": a link of " + std::string(link.article.trimmed()) + " points at row " +
                                      std::to_string(number) + ", not at a row of its article");
                break;
            }
    }
    must(links.status());

    Head head;
    must(db::read(head, id));
    std::vector<Row> rows;
    must(db::read_rows(rows, id));
    // The loop below takes a stored row for each planned one, so it cannot go on with another
    // count. `opened` then lacks this order's part, and the caller may report the articles'
    // quantities as well.
    if (rows.size() != plan.size()) {
        differences.push_back(name + " has other rows");
        return;
    }
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const OrderRowPlan& row = plan[i];
        // The marks are worked out from the delivered quantity expected, not from the stored one,
        // so a wrong quantity does not excuse wrong marks.
        if (whole(rows[i].delivered) != delivered[i] || rows[i].flags.get() != expected_flags(row, delivered[i]))
            differences.push_back(name + ", row " + std::to_string(i + 1) + ": delivered " +
                                  std::to_string(whole(rows[i].delivered)) + ", not " + std::to_string(delivered[i]) +
                                  ", or other marks");
        // Only the change since the order was written counts, as the articles were stored with
        // nothing on order. For 20 ordered, 5 delivered and 2 not deliverable, 13 were open; 4
        // more delivered leave 9, so the row adds -4. The sum can therefore be negative.
        if (row.is_counted)
            opened[row.article] += open_of(row.ordered, delivered[i], row.not_deliverable) -
                                   open_of(row.ordered, row.delivered, row.not_deliverable);
    }
    // The head is judged by the deliveries expected too, so a row and its head can each be
    // reported for the same lost link.
    const OrderStateFlags state = expected_state(plan, delivered);
    if (head.state.get() != state || head.status.get() != expected_status(state))
        differences.push_back(name + ": its head's state is not what its rows give");
}

/// Stock movements of all 24 kinds, of the articles in both warehouses and both years, changed and deleted; some name
/// a kit or an article that does not exist, which post nothing. One in eight has a causal of another type and one in
/// thirty a deposit title that none can be: both are refused. The model keeps which movements there are and what they
/// name; every block of the articles must be what a replay of the stored rows gives, and what the rebuild gives when
/// there is one.
class MovementsSubject : public Subject {
public:
    // `mark` begins the delivery notes and the lots' identifiers of this subject; `rebuild` may be
    // empty, and the blocks are then held against the replay alone.
    MovementsSubject(std::shared_ptr<WarehouseModel> model, std::string mark, StockRebuild rebuild)
        : model_(std::move(model)), mark_(std::move(mark)), rebuild_(std::move(rebuild)) {}

    std::string name() const override { return "stock movements"; }

    void prepare() override {
        // Must come first: the lookups below need the articles and the orders that it stores.
        prepare_stock_books();
        SystemStatus status;
        must(QRMUpdate_Local_Systatus(status));
        // Kept between 0 and 3, since `random_movement` draws the scale of its quantities up to
        // this number.
        quantity_decimals_ = std::clamp<int>(status.quantity_decimals.get(), 0, 3);
        for (const std::string_view code : order_articles)
            model_->order_articles.insert(must(db::find_id(ArticleKey::by_code, Text<16>(code))));
        customer_order_ = first_order<DBORRecord>();
        supplier_order_ = first_order<DBAQRecord>();
        // Filled here when no other subject has done it, as when the movements run alone. The
        // planned orders' articles stay out, so that ordinary rows do not use them.
        if (model_->articles.empty()) {
            db::Scan<DBMGRecord> stored(ArticleKey::by_code);
            for (const DBMGRecord& article : stored)
                if (!model_->order_articles.contains(article.head.number.get()))
                    model_->articles[std::string(article.code.trimmed())] = article.head.number.get();
            must(stored.status());
        }
    }

    Step next(Random& random) override {
        // Half of the draws insert, three in ten change, and the rest delete, one in twenty a lot
        // when there are any. With no movement of its own to change or delete, the subject
        // inserts, so `random.among` is not given an empty list.
        const int pick = random.below(20);
        if (pick < 10 || own_movements().empty())
            return insert(random);
        if (pick < 16)
            return change(random);
        if (pick == 19 && !model_->lots.empty())
            return lot_removal(random);
        return removal(random);
    }

    // Goes from the movements to their lots, then to the planned orders, and ends with the stock
    // blocks of all the articles.
    void compare(std::vector<std::string>& differences) const override {
        // Together with the reading of each movement below, the equal count shows that no movement
        // is stored which the model does not know, for instance one left by a refused request.
        if (must(db::count(DBMVRecord::archive_code)) != std::ssize(model_->movements))
            differences.push_back("there are " + std::to_string(must(db::count(DBMVRecord::archive_code))) +
                                  " stock movements, not " + std::to_string(model_->movements.size()));
        int with_lots = 0;
        for (const auto& [id, movement] : model_->movements) {
            std::vector<DBRMRow> rows;
            must(db::read_rows(rows, id));
            if (rows.size() != movement.articles.size())
                differences.push_back("the stock movement " + std::to_string(id) + " has other rows");
            // The lots of a row are compared in their order, so they must be stored as they were
            // sent.
            if (stored_lots(id) != movement.lots)
                differences.push_back("the stock movement " + std::to_string(id) + " has other lots");
            // A stock movement with lots has one lot movement, however many lots it names; one
            // without has none. The typed ones are added after the loop.
            with_lots += movement.lots.empty() ? 0 : 1;
        }
        with_lots += static_cast<int>(model_->typed_lot_movements.size());
        if (must(db::count(DBMLRecord::archive_code)) != with_lots)
            differences.push_back("there are " + std::to_string(must(db::count(DBMLRecord::archive_code))) +
                                  " lot movements, not " + std::to_string(with_lots));
        compare_lots(differences);
        std::map<std::string_view, std::int64_t> committed, on_order;
        compare_order<DBORRecord, DBRORow>(customer_order_, false, planned_orders[0], committed, differences);
        compare_order<DBAQRecord, DBRARow>(supplier_order_, true, planned_orders[1], on_order, differences);
        for (const std::string_view code : order_articles) {
            DBMGRecord article;
            must(db::required(db::find(article, ArticleKey::by_code, Text<16>(code))));
            // A kit keeps no quantities on order of its own, so 0 is expected of it even though
            // the orders have counted rows that name it.
            const bool is_kit = article.type.get() == ArticleType::Kit;
            if (whole(article.ordered_by_customers) != (is_kit ? 0 : committed[code]) ||
                whole(article.ordered_from_suppliers) != (is_kit ? 0 : on_order[code]))
                differences.push_back("the quantities of " + std::string(code) +
                                      " on order are not what the rows give");
        }
        compare_stock_blocks(rebuild_, differences);
    }

private:
    /// Each lot made: what the model's movements loaded and unloaded of it, the stock between them, and the mark of a
    /// lot in stock.
    void compare_lots(std::vector<std::string>& differences) const {
        std::map<LotKey, std::pair<std::int64_t, std::int64_t>> moved;
        for (const auto& [id, movement] : model_->movements)
            for (const auto& [row, entries] : movement.lots)
                for (const auto& [identifier, quantity] : entries) {
                    // The pair is made with zeros at the first mention of a lot. Loaded and
                    // unloaded are kept apart because the stored lot has both, and an equal stock
                    // could hide two wrong totals.
                    auto& [loaded, unloaded] =
                        moved[LotKey(movement.articles.at(static_cast<std::size_t>(row - 1)), identifier)];
                    (movement.is_load ? loaded : unloaded) += quantity;
                }
        for (const auto& [id, typed] : model_->typed_lot_movements)
            for (const auto& [lot, quantity] : typed.rows)
                (typed.loads ? moved[lot].first : moved[lot].second) += quantity;
        for (const LotKey& lot : model_->lots) {
            DBLORecord stored;
            const std::string name = "the lot " + lot.second + " of " + lot.first;
            // `::LotKey` is the archive's key, while `LotKey` alone is the model's pair of article
            // and identifier; without the colons the name would be the pair's.
            if (must(db::find(stored, ::LotKey::by_article, Text<16>(lot.first), Text<30>(lot.second))) == 0) {
                differences.push_back(name + " is missing");
                continue;
            }
            // A lot that no movement names any more gets two zeros here: it must still be stored,
            // with nothing loaded, nothing unloaded and no mark.
            const auto [loaded, unloaded] = moved[lot];
            const std::int64_t stock = loaded - unloaded;
            if (whole(stored.loaded) != loaded || whole(stored.unloaded) != unloaded || whole(stored.stock) != stock)
                differences.push_back(name + " has loaded " + std::to_string(whole(stored.loaded)) + ", unloaded " +
                                      std::to_string(whole(stored.unloaded)) + " and a stock of " +
                                      std::to_string(whole(stored.stock)) + ", not " + std::to_string(loaded) + ", " +
                                      std::to_string(unloaded) + " and " + std::to_string(stock));
            // Any stock other than zero expects the mark, one below zero too.
            if (stored.stock_mark != Text<2>(stock != 0 ? "S " : ""))
                differences.push_back(name + " is " + (stock != 0 ? "not " : "") + "marked in stock");
        }
    }

    /// The lots that the lot rows tied to the movement name, by the row they are tied to.
    static RowLots stored_lots(RecordId movement) {
        RowLots lots;
        db::Scan<DBRTRow> rows(LotMovementRowKey::by_movement,
                               Stored<std::int32_t>(static_cast<std::int32_t>(movement)));
        for (const DBRTRow& row : rows) {
            DBLORecord lot;
            must(db::read(lot, row.lot.get()));
            lots[row.movement_row.get()].emplace_back(lot.identifier.trimmed(), DNToInteger(row.quantity));
        }
        must(rows.status());
        return lots;
    }

    /// One to two lots for some rows of articles that exist. A movement that has lots always sends them, as the
    /// window does, if only to say that none is left.
    std::optional<RowLots> random_lots(Random& random, const std::vector<std::string>& articles, bool has_lots) const {
        if (!has_lots && !random.one_in(3))
            return std::nullopt;
        RowLots lots;
        for (std::size_t row = 0; row < articles.size(); ++row) {
            // The article that does not exist can have no lots; of the other rows, about half are
            // passed over. If all are, the result is an empty map and not `nullopt`, and the
            // request says that no lots are left.
            if (articles[row] == "NESSUNO" || random.one_in(2))
                continue;
            // The row gets its entry only once at least one lot is sure to follow, so the map has
            // no empty rows, which `stored_lots` would not give back.
            auto& entries = lots[static_cast<int>(row) + 1];
            // Four identifiers for each article make repeats common, even within one row. Loads
            // then add to lots that exist and unloads find some to take from.
            for (int i = 0, count = 1 + random.below(2); i < count; ++i)
                entries.emplace_back(mark_ + "L" + std::to_string(1 + random.below(4)), 1 + random.below(20));
        }
        return lots;
    }

    std::string random_article(Random& random) const {
        // An article that is not stored, to show that such a row posts nothing. The calls for
        // ordinary rows are made only when the model has articles, which the choice below needs.
        if (random.one_in(25))
            return "NESSUNO";
        // Half of the rows go to a few articles, whose long histories set and take back many costs.
        const int count = static_cast<int>(model_->articles.size());
        // The few are the first four by code. They also come up in the other half, where the draw
        // is among all the articles.
        auto chosen = model_->articles.begin();
        std::advance(chosen, random.one_in(2) ? random.below(std::min(count, 4)) : random.below(count));
        return chosen->first;
    }

    static Text<2> random_title(Random& random) {
        // Titles that a movement may have, the blank one included; the one that is refused is not
        // here, so it appears only where `random_movement` puts it.
        static constexpr std::array<std::string_view, 7> titles{"", "01", "02", "30", "50", "51", "59"};
        return Text<2>(titles[static_cast<std::size_t>(random.below(static_cast<int>(titles.size())))]);
    }

    /// A movement of one to four rows, marked so that it is found again after a killed writer. The answer it must have.
    /// `changing` is the movement that the request changes, 0 for a new one.
    std::shared_ptr<db::Request<DBMVRecord>> random_movement(Random& random, ErrorCode& expected,
                                                             std::vector<std::string>& articles, RecordId changing,
                                                             std::optional<RowLots>& lots,
                                                             std::vector<OrderLink>& links) {
        // `at` requires the movement being changed to be in the model. Whether it has lots decides
        // if the request must send them again.
        const bool has_lots = changing != 0 && !model_->movements.at(changing).lots.empty();
        auto sent = std::make_shared<db::Request<DBMVRecord>>();
        const int kind = 1 + random.below(24);
        sent->record.causal = Text<4>(causal_of_kind(kind));
        expected = ok;
        sent->record.type = type_of_kind(kind);
        if (random.one_in(8)) {
            // Gives any type but the right one. For a type of value 1, adding 0 to 2, taking the
            // remainder by 4 and adding 1 gives 2, 3 or 4; for 4 it gives 1, 2 or 3.
            sent->record.type =
                static_cast<MovementType>(1 + (static_cast<int>(type_of_kind(kind)) + random.below(3)) % 4);
            expected = msg::causal_does_not_fit_document;
        }
        const bool is_previous = random.one_in(3);
        // Days stop at 28, so that each month has them and the optional date can be read without a
        // test. The flag for the previous year goes with the 2024 dates.
        sent->record.date = *day_from_calendar({is_previous ? 2024 : 2025, 1 + random.below(12), 1 + random.below(28)});
        if (is_previous)
            sent->record.flags = MovementFlags::PreviousYear;
        // A blank warehouse is the reference one.
        for (Text<2>* warehouse : {&sent->record.exit_warehouse, &sent->record.entry_warehouse})
            *warehouse = Text<2>(random.one_in(5) ? "" : random.one_in(2) ? "01" : "02");
        sent->record.exit_deposit = random_title(random);
        sent->record.entry_deposit = random_title(random);
        // Tried only when nothing else is wrong, so a request has one reason to be refused and one
        // answer to expect.
        if (expected == ok && random.one_in(30)) {
            // The title is put on the side that the movement uses: the entry for a load, the exit
            // for the other types.
            const bool is_exit = sent->record.type.get() != MovementType::Load;
            (is_exit ? sent->record.exit_deposit : sent->record.entry_deposit) = Text<2>("35");
            expected = msg::discount_code_missing;
        }
        // Counted for refused requests and for changes too, so each request has a mark of its own.
        // The stored mark then tells which request the movement last took.
        sent->record.delivery_note = Text<10>(mark_ + std::to_string(++model_->next_movement));
        // With no articles yet, a movement of no rows.
        for (int i = 0, count = 1 + random.below(4); i < count && !model_->articles.empty(); ++i) {
            DBRMRow row{};
            articles.push_back(random_article(random));
            row.article = Text<16>(articles.back());
            // The scale is the number of decimals, and the range widens with it: scale 0 gives 1
            // to 500 pieces, scale 2 gives 0.01 to 15.00.
            const int scale = random.below(quantity_decimals_ + 1);
            row.quantity = row.fiscal_quantity = Quantity::from_units(1 + random.below(500 * (scale + 1)), scale);
            // One row in four has no value here and two in three have none in the field after it,
            // so rows with both, with one and with neither are posted.
            if (!random.one_in(4))
                row.fiscal_unit_value.second = Amount::from_units(1 + random.below(99'999), random.one_in(3) ? 3 : 2);
            if (random.one_in(3))
                row.fiscal_unit_value.first = Amount::from_units(random.below(200'000), 0);
            if (random.one_in(4))
                row.agreement = Text<16>("ACCORDO");
            sent->rows.push_back(row);
        }
        // A row that fulfils an order row, or one of another article, or one that the order does not have.
        if (!random.one_in(3)) {
            DBRMRow row{};
            const bool is_supplier = random.one_in(2);
            articles.emplace_back(order_articles[static_cast<std::size_t>(random.below(2))]);
            row.article = Text<16>(articles.back());
            // Up to 12 pieces, more than some planned rows ask for, so that rows also become
            // fulfilled by an excess.
            row.quantity = row.fiscal_quantity = Quantity::from_units(1 + random.below(12), 0);
            row.order = static_cast<std::int32_t>(is_supplier ? supplier_order_ : customer_order_) |
                        (is_supplier ? supplier_order_bit : 0);
            // Draws 0 to 5. The supplier's order has two rows and the customer's four, so 0, a
            // missing row and a row of the other article all occur; `compare_order` tells which
            // links must count.
            row.order_row = static_cast<std::int16_t>(random.below(6));
            sent->rows.push_back(row);
        }
        // Now and then a row that fulfils an order of the orders' subjects, or names a row that it lacks.
        if (model_->offer_order_link && random.one_in(3))
            if (std::optional<OrderLink> link = model_->offer_order_link(random, random.one_in(2))) {
                DBRMRow row{};
                articles.push_back(link->article);
                row.article = Text<16>(link->article);
                row.quantity = row.fiscal_quantity = Quantity::from_units(link->quantity, 0);
                row.order = static_cast<std::int32_t>(link->order) | (link->is_supplier ? supplier_order_bit : 0);
                row.order_row = static_cast<std::int16_t>(link->row);
                sent->rows.push_back(row);
                // Taken after the row is added, so it is the row's number counted from 1: a link
                // added as the third row has 3.
                link->line = static_cast<int>(sent->rows.size());
                links.push_back(*link);
            }
        // A request refused otherwise sends no lots, which would have their own refusals.
        lots = expected == ok ? random_lots(random, articles, has_lots) : std::nullopt;
        if (lots) {
            // Sent even when the map is empty, since that is how a change removes the lots that
            // the movement had.
            sent->options = db::movement_lots(lots_to_send(*lots));
            // Asked with the model as it stands now. `expected` can turn from `ok` into a refusal
            // while `lots` keeps its value, so the checks must look at `expected` before they take
            // the lots.
            expected = lot_refusal_in(*model_, sent->record.type.get(), articles, *lots, changing);
        }
        return sent;
    }

    /// The links as the posting of the movement points them.
    std::vector<OrderLink> placed(std::vector<OrderLink> links) const {
        // With no callback the links stay as they were drawn. The vector is a copy, so the step's
        // own list is not altered.
        if (model_->place_order_links)
            model_->place_order_links(links);
        return links;
    }

    template <class Head>
    static RecordId first_order() {
        db::Scan<Head> orders(Head::Key::by_number);
        const Head* first = orders.next();
        // The order with the lowest number, or 0 when there is none. `prepare` takes it for the
        // planned one, so the planned orders must come before any other order of their archive.
        const RecordId id = first ? first->head.number.get() : 0;
        must(orders.status());
        return id;
    }

    static RecordId stored_movement(const Text<10>& mark) {
        // Gives 0 when no movement has the mark. It finds one movement because marks are not
        // repeated within a walk.
        return must(db::find_id(StockMovementKey::by_delivery_note, mark));
    }

    static std::string refusal_text(ErrorCode expected) {
        // The last text stands for whatever the tests before it do not name, which now is
        // `lot_stock_short`. A new reason to refuse needs a test of its own above it.
        return expected == ok                                  ? ""
               : expected == msg::causal_does_not_fit_document ? " of the wrong type"
               : expected == msg::discount_code_missing        ? " with a deposit title that none can be"
               : expected == msg::code_not_found               ? " unloading a lot that does not exist"
                                                               : " taking a lot's stock below zero";
    }

    Step insert(Random& random) {
        ErrorCode expected = ok;
        std::vector<std::string> articles;
        std::optional<RowLots> lots;
        std::vector<OrderLink> links;
        // The 0 says that no movement is being changed, so the lots are judged by the stock as it
        // is, with nothing taken back first.
        const auto sent = random_movement(random, expected, articles, 0, lots, links);
        // Copied out, with the type below, because the check compares with what was drawn and not
        // with what the request's record holds after it has run.
        const Text<10> mark = sent->record.delivery_note;
        const bool is_load = sent->record.type.get() == MovementType::Load;
        return {
            std::string("stock movement ") + std::string(mark.trimmed()) + refusal_text(expected) +
                (lots ? " with lots" : ""),
            [sent] { return sent->insert(); },
            [this, expected, articles, lots, mark, is_load, links](ErrorCode answer) -> std::optional<std::string> {
                if (expected != ok)
                    return answer == expected ? std::nullopt : unexpected("a movement to be refused", answer);
                if (answer.failed())
                    return unexpected("a new stock movement", answer);
                take_lots(*model_, lots, articles);
                // The id is found by the mark and not taken from the answer, so the check also
                // works with the plain `ok` that the look at the stored data gives. The 0 after
                // `is_load` says that no document brought the movement.
                model_->movements[stored_movement(mark)] = {articles, lots.value_or(RowLots{}), is_load, 0,
                                                            placed(links)};
                return std::nullopt;
            },
            [mark]() -> std::optional<ErrorCode> {
                return stored_movement(mark) != 0 ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    /// The movements that no document brought, which their own window changes.
    std::vector<RecordId> own_movements() const {
        std::vector<RecordId> own;
        for (const auto& [id, movement] : model_->movements)
            if (movement.document == 0)
                own.push_back(id);
        return own;
    }

    Step change(Random& random) {
        // Needs at least one movement of its own, which `next` has made sure of.
        const RecordId id = random.among(own_movements());
        ErrorCode expected = ok;
        std::vector<std::string> articles;
        std::optional<RowLots> lots;
        std::vector<OrderLink> links;
        const auto sent = random_movement(random, expected, articles, id, lots, links);
        const Text<10> mark = sent->record.delivery_note;
        const bool is_load = sent->record.type.get() == MovementType::Load;
        return {
            "change of stock movement " + std::to_string(id) + refusal_text(expected) + (lots ? " with lots" : ""),
            [sent, id] { return sent->update(id); },
            [this, id, expected, articles, lots, is_load, links](ErrorCode answer) -> std::optional<std::string> {
                if (expected != ok)
                    return answer == expected ? std::nullopt : unexpected("a change to be refused", answer);
                if (answer.failed())
                    return unexpected("a change of a stock movement", answer);
                // New lots are added, and those that the old version made stay: a lot goes by its
                // own deletion, not because its movement changed.
                take_lots(*model_, lots, articles);
                ModelMovement& movement = model_->movements[id];
                movement.articles = articles;
                movement.is_load = is_load;
                // Its rows are this subject's: an orders' movement is theirs no more.
                movement.links = placed(links);
                movement.by_orders = false;
                // A change that sends no lots leaves them as they were.
                if (lots)
                    movement.lots = *lots;
                return std::nullopt;
            },
            // The change gives the movement a mark of its own.
            [id, mark]() -> std::optional<ErrorCode> {
                DBMVRecord head;
                must(db::read(head, id));
                // The old mark still being there means that the change did not take effect.
                // Comparing rows could not tell this, as a change may draw the same ones.
                return head.delivery_note == mark ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    /// A lot goes only when no lot movement names it any more.
    Step lot_removal(Random& random) {
        auto chosen = model_->lots.begin();
        std::advance(chosen, random.below(static_cast<int>(model_->lots.size())));
        const LotKey lot = *chosen;
        // Decided by the movements and not by the stock: a lot loaded and unloaded to zero is
        // still named by both, so it must be refused.
        const bool is_kept = lot_is_moved(lot);
        return {
            "deletion of lot " + lot.second + " of " + lot.first + (is_kept ? ", which is moved" : ""),
            [lot] {
                // The model has no id for a lot, so it is looked up by article and identifier when
                // the request runs; a failed lookup becomes the step's answer.
                const ErrorOr<RecordId> id =
                    db::find_id(::LotKey::by_article, Text<16>(lot.first), Text<30>(lot.second));
                return id.failed() ? id.error() : db::remove<DBLORecord>(id.value());
            },
            [this, lot, is_kept](ErrorCode answer) -> std::optional<std::string> {
                if (is_kept)
                    return answer == msg::lot_has_movements ? std::nullopt : unexpected("a moved lot deleted", answer);
                if (answer.failed())
                    return unexpected("the deletion of a lot", answer);
                model_->lots.erase(lot);
                return std::nullopt;
            },
            [lot]() -> std::optional<ErrorCode> {
                return must(db::find_id(::LotKey::by_article, Text<16>(lot.first), Text<30>(lot.second))) == 0
                           ? std::optional<ErrorCode>(ok)
                           : std::nullopt;
            },
        };
    }

    bool lot_is_moved(const LotKey& lot) const {
        // Typed lot movements hold a lot just as stock movements do, so both maps are searched. In
        // the second, the article comes from the row that the lot is tied to.
        for (const auto& [id, typed] : model_->typed_lot_movements)
            if (std::ranges::any_of(typed.rows, [&](const auto& row) { return row.first == lot; }))
                return true;
        return std::ranges::any_of(model_->movements, [&](const auto& movement) {
            return std::ranges::any_of(movement.second.lots, [&](const auto& row) {
                return std::ranges::any_of(row.second, [&](const auto& entry) {
                    return LotKey(movement.second.articles.at(static_cast<std::size_t>(row.first - 1)), entry.first) ==
                           lot;
                });
            });
        });
    }

    Step removal(Random& random) {
        const RecordId id = random.among(own_movements());
        // By request, by the deletion that asks the rules first, or killed raw as a repair does: all take it back.
        const int way = random.below(3);
        return {
            std::string(way == 0   ? "deletion"
                        : way == 1 ? "asked deletion"
                                   : "raw kill") +
                " of stock movement " + std::to_string(id),
            [id, way] {
                return way == 0   ? db::remove<DBMVRecord>(id)
                       : way == 1 ? QRMDeleteArc(DBMVRecord::archive_code, id)
                                  : QRMKillArchFromRecID(DBMVRecord::archive_code, id);
            },
            [this, id](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("the deletion of a stock movement", answer);
                // The lots that it made stay in the model, so they can still be compared and
                // deleted. Taking back a load can leave a lot's stock below zero, and no refusal
                // is expected for that.
                model_->movements.erase(id);
                return std::nullopt;
            },
            [id]() -> std::optional<ErrorCode> {
                DBMVRecord head;
                // Only the answer that no such record exists counts as deleted; another error in
                // reading proves nothing.
                return db::read(head, id) == ER_NO_KEY ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    std::shared_ptr<WarehouseModel> model_;
    std::string mark_;
    StockRebuild rebuild_;
    int quantity_decimals_ = 0;
    RecordId customer_order_ = 0;
    RecordId supplier_order_ = 0;
};

/// Lot movements typed in the lots' window, of no stock movement: loads and unloads of the lots that the walk made,
/// changed and deleted, and some that name a lot that does not exist, which are refused. The lots' quantities follow
/// them as they follow the stock movements' lots.
class TypedLotMovementsSubject : public Subject {
public:
    explicit TypedLotMovementsSubject(std::shared_ptr<WarehouseModel> model) : model_(std::move(model)) {}

    std::string name() const override { return "lot movements"; }

    Step next(Random& random) override {
        auto& typed = model_->typed_lot_movements;
        // Half of the draws store a new movement, three in ten change one and two delete one. The
        // first is the only choice while there is none.
        const int pick = random.below(10);
        if (pick < 5 || typed.empty())
            return store(random, 0);
        const RecordId id = std::next(typed.begin(), random.below(static_cast<int>(typed.size())))->first;
        return pick < 8 ? store(random, id) : removal(id);
    }

    // The stock movements' subject holds the lots against every lot movement.
    void compare(std::vector<std::string>&) const override {}

private:
    static RecordId marked(const Text<10>& mark) {
        // Reads all the lot movements and compares their delivery notes. 0 means that none has the
        // mark.
        db::Scan<DBMLRecord> movements(LotMovementKey::by_number);
        RecordId found = 0;
        for (const DBMLRecord& movement : movements)
            if (movement.delivery_note == mark)
                found = movements.id();
        must(movements.status());
        return found;
    }

    // Serves both cases: `id` is 0 for a new movement, otherwise that of the one to change.
    Step store(Random& random, RecordId id) {
        auto sent = std::make_shared<db::Request<DBMLRecord>>();
        if (id != 0)
            must(sent->load(id));
        TypedLotMovement movement{.loads = random.one_in(2)};
        const Text<10> mark("TL" + std::to_string(++marks_));
        sent->record.direction = movement.loads ? LotDirection::In : LotDirection::Out;
        sent->record.date = *day_from_calendar({2025, 1 + random.below(12), 1 + random.below(28)});
        sent->record.delivery_note = mark;
        // Needed for a change, whose loaded rows would otherwise be sent along with the new ones
        // and counted as well, while the model holds just the new.
        sent->rows.clear();
        // With no lots in the model the loop below adds nothing, and the request goes with the
        // missing lot alone, to be refused.
        bool names_missing = model_->lots.empty();
        for (int i = 0, count = 1 + random.below(3); i < count && !model_->lots.empty(); ++i) {
            const LotKey lot = *std::next(model_->lots.begin(), random.below(static_cast<int>(model_->lots.size())));
            DBRTRow row{};
            row.lot = static_cast<std::int32_t>(
                must(db::find_id(::LotKey::by_article, Text<16>(lot.first), Text<30>(lot.second))));
            const std::int64_t quantity = 1 + random.below(10);
            row.quantity = Quantity::from_units(quantity, 0);
            sent->rows.push_back(row);
            // A lot drawn twice gives two rows, and both count. An unload is not held against the
            // lot's stock here: the check accepts no refusal for a shortage, so typed unloads can
            // take a lot below zero.
            movement.rows.emplace_back(lot, quantity);
        }
        if (names_missing || random.one_in(10)) {
            DBRTRow row{};
            // An id that no lot is expected to have. One such row must refuse the whole movement,
            // the rows that name real lots included.
            row.lot = 999'999;
            row.quantity = Quantity::from_units(1, 0);
            sent->rows.push_back(row);
            names_missing = true;
        }
        return {
            (id == 0 ? "new lot movement " : "lot movement " + std::to_string(id) + " as ") +
                std::string(mark.trimmed()) + (movement.loads ? " loading " : " unloading ") +
                std::to_string(movement.rows.size()) + " lots" + (names_missing ? ", one missing" : ""),
            [sent, id] { return id == 0 ? sent->insert() : sent->update(id); },
            [this, movement, id, names_missing](ErrorCode answer) -> std::optional<std::string> {
                if (names_missing)
                    return answer == msg::code_not_found ? std::nullopt
                                                         : unexpected("a lot movement of a missing lot", answer);
                if (answer.failed())
                    return unexpected("a lot movement", answer);
                // The answer to a successful insert carries the new movement's id, which is the
                // model's key. A change keeps its id and replaces the whole entry, direction
                // included.
                model_->typed_lot_movements[id != 0 ? id : answer.value()] = movement;
                return std::nullopt;
            },
            [mark, names_missing]() -> std::optional<ErrorCode> {
                // The id found is given back as the answer, where other steps give `ok`, because
                // the check of a new movement needs it as the key. A request to be refused has no
                // mark to look for.
                const RecordId found = names_missing ? 0 : marked(mark);
                return found != 0 ? std::optional<ErrorCode>(ErrorCode(static_cast<int>(found))) : std::nullopt;
            },
        };
    }

    Step removal(RecordId id) {
        return replies::deletion<DBMLRecord>("lot movement " + std::to_string(id), id, model_->typed_lot_movements, id);
    }

    std::shared_ptr<WarehouseModel> model_;
    int marks_ = 0;
};

} // namespace

void prepare_stock_books() {
    // The first article stands for the whole set: if it is there, the articles and the orders are
    // taken as written, so calling this again adds no second pair of orders.
    if (must(db::find_id(ArticleKey::by_code, Text<16>(order_articles[0]))) == 0) {
        for (const std::string_view code : order_articles) {
            DBMGRecord article{};
            article.code = Text<16>(code);
            // The second is a kit without rows, so that orders and movements also name an article
            // that keeps no stock of its own.
            article.type = code == order_articles[1] ? ArticleType::Kit : ArticleType::Standard;
            must(db::append(article));
        }
        put_planned_order<DBORRecord, DBRORow>(planned_orders[0]);
        put_planned_order<DBAQRecord, DBRARow>(planned_orders[1]);
    }
    // The lots of unloads are checked: they must exist, and keep a stock.
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    // Adds to the marks that are set and clears none. `lot_refusal_in` expects these checks, so
    // without them the unloads that it wants refused would be accepted.
    status.lot_managed_in = status.lot_managed_in.get() | LotMovementFlags::Unload;
    status.lot_unload_checks = status.lot_unload_checks.get() | LotCheckFlags::Exists | LotCheckFlags::Stock;
    must(QRMWrite_Systatus(status));
    if (must(db::find_id(WarehouseKey::by_code, Text<2>("02"))) == 0) {
        TBMARecord warehouse{};
        warehouse.code = "02";
        warehouse.description = "Deposito";
        must(db::append(warehouse));
    }
    for (int kind = 1; kind <= 24; ++kind) {
        const Text<4> code(causal_of_kind(kind));
        // Each causal is looked for by itself, so a set that is there in part is completed and one
        // already stored is left as it is.
        if (must(db::find_id(StockCausalKey::by_code, code)) != 0)
            continue;
        TBCMRecord causal{};
        causal.code = code;
        causal.description = "Causale";
        // The kinds go twice through the same twelve types, first for own goods and then for third
        // parties': kind 3 is type 3 of own goods, kind 15 is type 3 of third parties'.
        causal.goods = kind > 12 ? CausalGoods::ThirdParty : CausalGoods::Own;
        causal.type = static_cast<StockCausalType>(kind > 12 ? kind - 12 : kind);
        must(db::append(causal));
    }
}

// A code that is already stored keeps its type, even if another is asked for here.
void add_own_causals(std::initializer_list<std::pair<std::string_view, int>> causals) {
    for (const auto& [code, type] : causals)
        if (must(db::find_id(StockCausalKey::by_code, Text<4>(code))) == 0) {
            TBCMRecord causal{};
            causal.code = Text<4>(code);
            causal.description = "Causale";
            causal.goods = CausalGoods::Own;
            causal.type = static_cast<StockCausalType>(type);
            must(db::append(causal));
        }
}

void compare_stock_blocks(const StockRebuild& rebuild, std::vector<std::string>& differences) {
    CompanyRules rules;
    must(db::load_company_rules(rules));
    // The codes are gathered first, and each article is then read once for each warehouse, because
    // a read brings the stock of one warehouse only.
    std::vector<std::string> codes;
    db::Scan<DBMGRecord> articles(ArticleKey::by_code);
    for (const DBMGRecord& article : articles)
        codes.emplace_back(article.code.view());
    must(articles.status());
    for (const std::string& code : codes)
        for (const std::string_view warehouse : {"01", "02"}) {
            DBMGRecord article;
            // An article not found for this warehouse has no block to compare.
            if (must(db::find(article, warehouse_from_code(warehouse), ArticleKey::by_code, Text<16>(code))) == 0)
                continue;
            // 0 is the current year and 1 the previous one, as in `replayed_block`.
            for (int year = 0; year < 2; ++year) {
                const auto differs = [&](const char* by, const ProgressiveBlock& rebuilt) {
                    // Reports the first field that differs, so a block adds at most one line for
                    // the replay and one for the rebuild.
                    if (const auto field = first_difference(article.stock[year].latest, rebuilt))
                        differences.push_back("the stock of " + std::string(Text<16>(code).trimmed()) + " in " +
                                              std::string(warehouse) + ", year " + std::to_string(year) + ", is not " +
                                              by + ": " + *field);
                };
                differs("what a replay of its movements gives",
                        replayed_block(rules, article, Text<2>(warehouse), year));
                // An empty function counts as false, and the comparison with the rebuild is then
                // left out.
                if (rebuild)
                    differs("what its rebuild gives", rebuild(rules, article, Text<2>(warehouse), year));
            }
        }
}

std::shared_ptr<WarehouseModel> new_warehouse_model() { return std::make_shared<WarehouseModel>(); }

ErrorCode lot_refusal(const WarehouseModel& model, MovementType type, const std::vector<std::string>& articles,
                      const RowLots& lots, RecordId changing) {
    // Gives callers outside the same forecast that this subject uses, so movements brought by
    // documents are expected to be refused by the same rules.
    return lot_refusal_in(model, type, articles, lots, changing);
}

void take_brought_movement(WarehouseModel& model, RecordId id, RecordId document, std::vector<std::string> articles,
                           const std::optional<RowLots>& lots, bool is_load) {
    // Before the move below, which would leave `articles` empty for the rows of the lots to look
    // into.
    take_lots(model, lots, articles);
    // Makes the entry if the movement is new and otherwise overwrites it, so the same call serves
    // a document stored for the first time and one changed.
    ModelMovement& movement = model.movements[id];
    movement.articles = std::move(articles);
    movement.is_load = is_load;
    movement.document = document;
    movement.links.clear();
    movement.by_orders = false;
    // Without a value the lots already known stay, as they do for a change that sends none.
    if (lots)
        movement.lots = *lots;
}

// Forgets the movement but not the lots it made. An id that the model does not have changes
// nothing.
void drop_movement(WarehouseModel& model, RecordId id) { model.movements.erase(id); }

// All four share the one model, so that a movement made by one subject keeps another from
// expecting an article's deletion. A caller can pass its own model to join further subjects to it.
std::vector<std::unique_ptr<Subject>> warehouse_subjects(StockRebuild rebuild, std::shared_ptr<WarehouseModel> model) {
    if (!model)
        model = new_warehouse_model();
    std::vector<std::unique_ptr<Subject>> subjects;
    subjects.push_back(std::make_unique<ArticlesSubject>(model));
    subjects.push_back(std::make_unique<PriceListsSubject>(model));
    subjects.push_back(std::make_unique<MovementsSubject>(model, "S", std::move(rebuild)));
    subjects.push_back(std::make_unique<TypedLotMovementsSubject>(model));
    return subjects;
}

std::unique_ptr<Subject> stock_movements_subject(const std::string& mark) {
    // The model is its own and starts empty, so `prepare` fills it with the stored articles.
    // Subjects that run on the same database need different marks to find their own movements.
    return std::make_unique<MovementsSubject>(std::make_shared<WarehouseModel>(), mark, StockRebuild{});
}

db::MovementLots lots_to_send(const RowLots& lots) {
    db::MovementLots sent;
    // An empty map gives an empty result, which still goes with the request and says that no lots
    // are left.
    for (const auto& [row, entries] : lots)
        for (const auto& [identifier, quantity] : entries)
            sent.rows[row].push_back(
                {.identifier = Text<30>(identifier), .quantity = Quantity::from_units(quantity, 0)});
    return sent;
}

db::Request<DBMVRecord> movement_of(RecordId document) {
    db::Request<DBMVRecord> movement;
    const RecordId id = must(db::find(movement.record, StockMovementKey::by_document, Int32(document)));
    // The search finds the head by its document, and the load by id then fills the request as a
    // whole. With no movement for the document, nothing is loaded and the caller gets a request
    // without rows.
    if (id != 0)
        must(movement.load(id));
    return movement;
}

int count_movements() { return static_cast<int>(must(db::count(DBMVRecord::archive_code))); }

} // namespace simulator
