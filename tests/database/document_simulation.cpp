/*
 * Builds random requests on fiscal documents, predicts the answer to each from a model, and holds
 * the stored books against that model. A step is a set of closures: next() fixes the request and
 * the expected answer before anything is sent, and take() changes the model only once the answer
 * fits. The walk may share the model of documents, and that of the stock, with other subjects; the
 * stock model then receives the documents' movements, lots and order links. prepare() must run
 * before the first step, because the documents name causals and types that it makes and an order
 * that it looks up.
 */
#include "tests/database/document_simulation.h"

#include "database/posting/warehouse/movements.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "records/rules/fiscal_documents.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmv.h"
#include "resources/archives/lookups.h"
#include "resources/archives/rules.h"
#include "resources/sales/document_rules.h"
#include "resources/warehouse/movements.h"
#include "tests/database/journal_books.h"
#include "tests/database/warehouse_simulation.h"

#include <map>

namespace simulator {
namespace {

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

// The figure goes in the second amount of the pair, the one that compare() adds up; the first
// stays at its default.
AmountPair in_euro(int units) { return {{}, Amount::from_units(units, 0)}; }

// The unit value is fixed and the document's total is drawn apart from it, so rows and total need
// not agree: 3 pieces at 10 may stand under a total of 417.
DBRIRow goods(std::string_view article, int count) {
    DBRIRow row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = pieces(count);
    row.net_unit_value = row.fiscal_unit_value = in_euro(10);
    return row;
}

// An article that starts with '#' marks a row that is not goods. It takes a line in the document
// but none in the movement, which is why goods_of() and movement_links() pass over it.
DBRIRow text_row() {
    DBRIRow row{};
    row.article = Text<16>("################");
    row.description = Text<40>("Nota");
    return row;
}

DocumentKind kind_of(std::string_view type) {
    if (type == "DT")
        return DocumentKind::DeliveryNote;
    if (type == "NC")
        return DocumentKind::CreditNote;
    return type == "PF" ? DocumentKind::ProForma : DocumentKind::Invoice;
}

// A failed lookup goes through must() before the value is read, so that it does not pass for a
// customer who is missing.
bool exists(std::string_view customer) {
    const ErrorOr<bool> found = db::exists(PartyKey::by_code, Text<6>(customer));
    must(found.failed() ? found.error() : ok);
    return found.value();
}

/// Each document is known by its number, which every request changes.
class DocumentsSubject : public Subject {
public:
    // From here on walk_.documents is set, which lets documents() dereference it without a check.
    explicit DocumentsSubject(DocumentWalk walk) : walk_(std::move(walk)) {
        if (!walk_.documents)
            walk_.documents = new_document_model();
    }

    std::string name() const override { return "fiscal documents"; }

    void prepare() override {
        add_own_causals({{"VE", 6}, {"RC", 3}});
        for (const std::string_view code : {"DT", "FT", "NC", "PF"})
            if (must(db::find_id(DocumentTypeKey::by_code, Text<2>(code))) == 0) {
                // Only missing types are added. The pairing of type and causal, RC for NC and VE
                // for the rest, is the one that random_document() uses.
                TBTDRecord type{};
                type.code = Text<2>(code);
                type.description = "Documento";
                type.kind = kind_of(code);
                type.stock_causal = Text<4>(code == "NC" ? "RC" : "VE");
                must(db::append(type));
            }
        if (walk_.fulfils_orders) {
            // order_ stays 0 when the books hold no order, and random_document() then sends no row
            // for it. The status is checked after the read so that a failed scan is not taken for
            // an empty archive.
            db::Scan<DBORRecord> orders(DBORRecord::Key::by_number);
            if (const DBORRecord* first = orders.next())
                order_ = first->head.number.get();
            must(orders.status());
        }
    }

    Step next(Random& random) override {
        // Of the ten values, 0 to 4 make a new document, 5 to 7 change one and 8 or 9 delete one.
        // With an empty model there is nothing to choose from, so a new document is made whatever
        // the pick.
        const int pick = random.below(10);
        if (pick < 5 || documents().empty())
            return store(random, 0);
        const auto chosen = std::next(documents().begin(), random.below(static_cast<int>(documents().size())));
        return pick < 8 ? store(random, chosen->first) : removal(chosen->first);
    }

    void compare(std::vector<std::string>& differences) const override {
        std::map<std::string, std::int64_t> to_invoice;
        int movements = 0;
        for (const auto& [id, known] : documents()) {
            db::Request<DBDFRecord> stored;
            // A document that fails here is left out of the sums below, so the same mismatch may
            // show again in the movement count or in a customer's amount.
            if (stored.load(id).failed() || stored.record.number != known.document.record.number) {
                differences.push_back("document " + std::to_string(id) + " is not the one last stored");
                continue;
            }
            const auto movement = movement_of(id);
            if ((movement.id() != 0) != known.movement.has_value())
                differences.push_back("document " + std::to_string(id) + (known.movement ? " lacks" : " has") +
                                      " a movement");
            else if (known.movement && goods_of(movement.rows) != *known.movement)
                differences.push_back("the movement of document " + std::to_string(id) + " moves other goods");
            movements += known.movement ? 1 : 0;
            if (counts_as_to_be_invoiced(known.document.record))
                to_invoice[std::string(known.document.record.customer.view())] +=
                    DNToInteger(known.document.record.total.second);
        }
        // With a shared stock model other subjects store movements too, so the documents' own
        // count would not match the archive.
        if (!walk_.stock && count_movements() != movements)
            differences.push_back("there are " + std::to_string(count_movements()) + " movements, not " +
                                  std::to_string(movements));
        // The loop above sees only documents that the model knows; the count finds those stored
        // besides them.
        if (must(db::count(DBDFRecord::archive_code)) != std::ssize(documents()))
            differences.push_back("there are other documents");
        // Indexing to_invoice gives 0 for a customer without a document that counts, so such a
        // customer is expected to have nothing left to invoice.
        for (const std::string& code : walk_.customers)
            if (exists(code) && DNToInteger(journal_books::party(code).to_be_invoiced.second) != to_invoice[code])
                differences.push_back("the amount to invoice of " + code + " is not what its delivery notes give");
        if (!walk_.stock)
            compare_stock_blocks({}, differences);
    }

private:
    using Known = KnownDocument;

    std::map<RecordId, Known>& documents() { return walk_.documents->documents; }
    const std::map<RecordId, Known>& documents() const { return walk_.documents->documents; }

    /// The articles of the rows of goods, which are the rows of the movement, in their order.
    static std::vector<std::string> articles_of(const Goods& goods) {
        // An article on two rows stays in the list twice, because lots are assigned by the
        // position of the row.
        std::vector<std::string> articles;
        for (const auto& [article, quantity] : goods)
            articles.push_back(article);
        return articles;
    }

    /// One or two lots for some rows of articles that exist. A document whose movement has lots always sends them, as
    /// the window does, if only to say that none is left.
    static std::optional<RowLots> random_lots(Random& random, const std::vector<std::string>& articles, bool has_lots) {
        // No value means that no lots are sent at all; an empty map is sent, and says that none is
        // left.
        if (!has_lots && !random.one_in(3))
            return std::nullopt;
        RowLots lots;
        for (std::size_t row = 0; row < articles.size(); ++row) {
            if (articles[row] == "NESSUNO" || random.one_in(2))
                continue;
            // Rows count from 1, and skipped rows keep their number: with articles A, NESSUNO, B
            // the keys can only be 1 and 3. The same lot may be drawn twice for a row, and its
            // pieces are not matched to the row's quantity, so store() asks lot_refusal() what to
            // expect.
            auto& entries = lots[static_cast<int>(row) + 1];
            for (int i = 0, count = 1 + random.below(2); i < count; ++i)
                entries.emplace_back("DL" + std::to_string(1 + random.below(4)), 1 + random.below(6));
        }
        return lots;
    }

    /// The document's links as its movement carries them: on the movement's row of their goods, pointed as the
    /// movement's posting points them.
    std::vector<OrderLink> movement_links(const std::vector<DBRIRow>& rows, std::vector<OrderLink> links) const {
        for (OrderLink& link : links) {
            const auto before = rows.begin() + link.line - 1;
            link.line = 1 + static_cast<int>(std::count_if(rows.begin(), before, [](const DBRIRow& row) {
                            return !row.article.view().starts_with('#');
                        }));
        }
        if (walk_.stock->place_order_links)
            walk_.stock->place_order_links(links);
        return links;
    }

    template <class Row>
    static Goods goods_of(const std::vector<Row>& rows) {
        // Rows of quantity 0 are kept, and so is the order of the rows, so two lists are equal
        // only row by row.
        Goods goods;
        for (const Row& row : rows)
            if (!row.article.view().starts_with('#'))
                goods.emplace_back(row.article.trimmed(), DNToInteger(row.quantity));
        return goods;
    }

    /// With the links that its rows send to orders of the orders' subjects.
    db::Request<DBDFRecord> random_document(Random& random, std::vector<OrderLink>& links) {
        const std::string type = random.among(std::vector<std::string>{"DT", "FT", "NC", "PF"});
        db::Request<DBDFRecord> sent;
        sent.record.type = Text<2>(type);
        sent.record.kind = kind_of(type);
        sent.record.date = *day_from_calendar({2025, 3, 10});
        sent.record.causal = Text<4>(type == "NC" ? "RC" : "VE");
        for (int i = 0, count = random.below(5); i < count; ++i) {
            if (random.one_in(4)) {
                sent.rows.push_back(text_row());
                continue;
            }
            DBRIRow row = goods(random.among(walk_.articles), random.below(10));
            // A row that delivers a row of the order, or names one that the order lacks.
            if (order_ != 0 && random.one_in(2)) {
                row.order = static_cast<std::int32_t>(order_);
                row.order_row = static_cast<std::int16_t>(1 + random.below(5));
            } else if (walk_.stock && walk_.stock->offer_order_link && random.one_in(3)) {
                if (std::optional<OrderLink> link = walk_.stock->offer_order_link(random, false)) {
                    row = goods(link->article, link->quantity);
                    row.order = static_cast<std::int32_t>(link->order);
                    row.order_row = static_cast<std::int16_t>(link->row);
                    link->line = static_cast<int>(sent.rows.size()) + 1;
                    links.push_back(*link);
                }
            }
            sent.rows.push_back(row);
        }
        // An empty causal and the unknown "ZZ" are sent on purpose; store() expects a refusal for
        // "ZZ" only when the document calls for a stock movement.
        if (random.one_in(8))
            sent.record.causal = Text<4>();
        else if (random.one_in(15))
            sent.record.causal = "ZZ";
        // Existence is asked anew for each document. If none of the customers is stored the first
        // of the list is used, so the walk must name at least one.
        std::vector<std::string> customers;
        for (const std::string& code : walk_.customers)
            if (exists(code))
                customers.push_back(code);
        sent.record.customer = Text<6>(customers.empty() ? walk_.customers.front() : random.among(customers));
        sent.record.flags = random.one_in(2) ? DocumentFlags::Definitive : DocumentFlags::None;
        sent.record.to_invoice = random.one_in(2) ? YesNo::Yes : YesNo::No;
        sent.record.total = in_euro(random.below(500));
        // A number other than 0 marks the delivery note as invoiced, after which store() expects a
        // change of its goods to be refused.
        if (type == "DT" && random.one_in(6))
            sent.record.invoice_number = 1 + random.below(50);
        // The number grows with each request made, refused ones included, so outcome_after_kill
        // can tell by it whether this very request was stored.
        sent.record.number = ++last_number_;
        return sent;
    }

    Step store(Random& random, RecordId id) {
        std::vector<OrderLink> links;
        auto sent = random_document(random, links);
        // The pointer leads into the model and serves only while the step is built; the closures
        // capture copies of what they need from it.
        const Known* old = id == 0 ? nullptr : &documents().at(id);
        ErrorCode expected = ok;
        // This case is tested first, so a change of goods that also carries "ZZ" expects this
        // refusal. Changing an invoiced note from 3 pieces of an article to 4 is refused; changing
        // only its text rows is not, since goods_of() ignores them.
        if (old && old->document.record.kind.get() == DocumentKind::DeliveryNote &&
            old->document.record.invoice_number.get() != 0 && goods_of(old->document.rows) != goods_of(sent.rows))
            expected = msg::invoiced_note_rows_fixed;
        else if (has_stock_movement(sent.record, sent.rows) && sent.record.causal == Text<4>("ZZ"))
            expected = msg::causal_does_not_fit_document;
        // Three outcomes: a document that moves stock gets the goods now sent, one that does not
        // but has moved before keeps its old movement, and any other has none.
        std::optional<Goods> movement = old ? old->movement : std::nullopt;
        const bool moves = has_stock_movement(sent.record, sent.rows);
        if (moves)
            movement = goods_of(sent.rows);
        else if (!has_moved_before(sent.record))
            movement.reset();
        // A credit note's causal loads the goods back; the others unload them.
        const bool is_load = sent.record.type == Text<2>("NC");
        std::optional<RowLots> lots;
        const RecordId old_movement = old && old->movement ? old->movement_id : 0;
        // Lots are drawn only when no other refusal is expected, so a lot refusal never competes
        // with the two above. It is predicted from the stock model as it stands now, so that model
        // must not change before the step is sent.
        if (walk_.stock && moves && expected == ok) {
            lots = random_lots(random, articles_of(*movement), old && old->has_lots);
            if (lots) {
                sent.options = db::movement_lots(lots_to_send(*lots));
                expected = lot_refusal(*walk_.stock, is_load ? MovementType::Load : MovementType::Unload,
                                       articles_of(*movement), *lots, old_movement);
            }
        }
        const std::int32_t number = sent.record.number.get();
        const bool had_lots = old && old->has_lots;
        return {
            .what = (id == 0 ? "new document " : "document " + std::to_string(id) + " as ") + std::to_string(number) +
                    (lots ? " with lots" : "") +
                    (expected != ok ? ", to be refused with " + std::to_string(expected.value()) : ""),
            .send = [sent, id]() mutable { return id == 0 ? sent.insert() : sent.update(id); },
            .take = [this, sent, id, expected, movement, moves, lots, is_load, old_movement, had_lots,
                     links](ErrorCode answer) -> std::optional<std::string> {
                // Only the exact code expected is accepted, and the model stays as it was.
                if (expected != ok)
                    return answer == expected
                               ? std::nullopt
                               : std::optional<std::string>("answered " + std::to_string(answer.value()));
                if (answer.failed())
                    return "refused with " + std::to_string(answer.value());
                // An insert answers with the id of the new record; for an update the id is already
                // known and the answer's value is not used.
                const RecordId stored = id == 0 ? static_cast<RecordId>(answer.value()) : id;
                // The entry is built afresh, so by_orders falls back to false even if the orders'
                // subject had stored the document.
                Known known{sent, movement};
                // The answer does not tell the movement's id, so it is read back from the books.
                known.movement_id = movement ? movement_of(stored).id() : 0;
                // Without lots in the request the movement keeps those it had, as long as there
                // still is a movement.
                known.has_lots = lots ? !lots->empty() : had_lots && movement;
                known.links = links;
                if (walk_.stock) {
                    // The old movement leaves the stock model when it has gone or has been
                    // replaced under another id, as when 7 becomes 0 or 9.
                    if (old_movement != 0 && old_movement != known.movement_id)
                        drop_movement(*walk_.stock, old_movement);
                    if (moves) {
                        // No value leaves the lots of a movement that kept its id as they were. A
                        // movement with a new id starts from an empty set unless lots were sent.
                        take_brought_movement(*walk_.stock, known.movement_id, stored, articles_of(*movement),
                                              old_movement == known.movement_id ? lots : lots.value_or(RowLots{}),
                                              is_load);
                        // at() relies on the call above having entered the movement in the model.
                        walk_.stock->movements.at(known.movement_id).links = movement_links(sent.rows, links);
                    }
                }
                documents()[stored] = std::move(known);
                return std::nullopt;
            },
            .outcome_after_kill = [number, expected]() -> std::optional<ErrorCode> {
                const RecordId found = must(db::find_id(FiscalDocumentKey::by_document_number, Int32(number)));
                if (found == 0)
                    return std::nullopt;
                return expected != ok ? expected : ErrorCode(static_cast<int>(found));
            },
        };
    }

    Step removal(RecordId id) {
        return {
            .what = "deletion of document " + std::to_string(id),
            .send = [id] { return db::remove<DBDFRecord>(id); },
            .take = [this, id](ErrorCode answer) -> std::optional<std::string> {
                // A deletion is expected to succeed for each document, an invoiced delivery note
                // included.
                if (answer.failed())
                    return "refused with " + std::to_string(answer.value());
                // This comes before the erase, which would take the movement's id with it.
                if (walk_.stock && documents().at(id).movement)
                    drop_movement(*walk_.stock, documents().at(id).movement_id);
                documents().erase(id);
                return std::nullopt;
            },
            .outcome_after_kill = [id]() -> std::optional<ErrorCode> {
                DBDFRecord stored;
                // A missing record shows that the deletion went through; otherwise there is no
                // outcome to report.
                return db::read(stored, id) == ER_NO_KEY ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    DocumentWalk walk_;
    RecordId order_ = 0;
    std::int32_t last_number_ = 0;
};

} // namespace

std::shared_ptr<DocumentModel> new_document_model() { return std::make_shared<DocumentModel>(); }

// The walk is taken by value, yet its shared pointers still reach the caller's models. A caller
// who leaves documents empty gets no access to the model made in its place.
std::unique_ptr<Subject> documents_subject(DocumentWalk walk) {
    return std::make_unique<DocumentsSubject>(std::move(walk));
}

} // namespace simulator
