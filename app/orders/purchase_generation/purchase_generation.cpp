/*
 * Works out which articles have to be bought, prints the proposal by supplier and, when asked,
 * stores supplier orders from it. run_supplier_order_generation takes one Generation through
 * collect, report and generate, in that order. The passes over articles, customer orders or stock
 * movements fill a shared list with one entry per article; report sorts it by supplier and may
 * renew its figures; generate counts on that sorting to cut the list into orders. A print that is
 * cancelled or fails ends the run before any order is stored.
 */
#include "app/orders/purchase_generation/purchase_generation.h"

#include "app/archives/articles.h"
#include "app/orders/builders/order_builders.h"
#include "app/orders/order_price_lists.h"
#include "app/print/print_front.h"
#include "app/print/selection_conditions.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/popup_lists.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/record_sort.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/amounts.h"
#include "records/rules/fulfilment_list.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

constexpr FourCharCode report_code = "GENA"_cc;

/// A generated order takes at most this many rows; the rest of the supplier's go into the next one.
constexpr std::size_t rows_per_order = 300;
// Used for the analysis of sales by periods. A supplier with 250 articles to order gets three
// orders there, of 100, 100 and 50 rows, and a single one in the other analyses.
constexpr std::size_t rows_per_order_by_periods = 100;

/// One article of the proposal.
struct GenaEntry {
    Text<16> article;
    // The article's record id: report reads the article again by it, and it is also the key of the
    // customer orders behind the article.
    RecordId id = 0;
    int lead_days = 0;
    ProposalFigures figures;
    // One sum per sales period, filled by the analysis by periods alone; collect weighs the three
    // into figures.required once all movements are read.
    std::array<Quantity, 3> sold{};
    Text<6> supplier;
    std::int32_t first_order = 0;
    // Filled for the orders by description, category and alternative code; the other row orders
    // compare the article code or the requirement instead.
    Text<16> sort_key;
    Quantity stock; ///< as the report shows it
};

/// A customer's order behind an article, which the customer edition prints under the article's line.
struct GenaOrderRef {
    std::int32_t order = 0;
    std::int32_t progressive = 0;
    Text<6> customer;
    Quantity open;
};

std::string key_of(const Text<16>& code) { return std::string(code.view()); }

// Both ends belong to the range, and a blank upper end means no limit: from "B" to blank takes "B"
// and "C" but not "A".
bool within(const Text<16>& code, const Text<16>& from, const Text<16>& to) {
    return !(code < from) && (to.is_blank() || !(to < code));
}
bool within(const Text<6>& code, const Text<6>& from, const Text<6>& to) {
    return !(code < from) && (to.is_blank() || !(to < code));
}

// Holds the state of one run. collect must come first, since it sets the deposit classes and the
// year that stock_of reads; report must come before generate, since it sorts the entries.
class Generation {
public:
    // The request and the figures are kept by reference and the conditions as a view, so all three
    // must outlive this object.
    Generation(const GenaRequest& request, ByteView conditions, GenaFigures& figures)
        : request_(request), selection_(request.selection), conditions_(conditions), figures_(figures) {}

    ErrorCode collect(ReportPrint* print);
    ErrorCode report(ReportPrint& print);
    ErrorCode generate();

    bool empty() const { return entries_.empty(); }
    const std::vector<GenaEntry>& entries() const { return entries_; }

private:
    /// The article passes the filter of every pass: an ordinary article that keeps stock, within the codes, of a
    /// supplier within the range and the user's conditions.
    bool article_passes(const DBMGRecord& article) const;
    // The reference points into entries_, which may move when it grows: use it before the next
    // call and do not keep it.
    GenaEntry& entry_for(const DBMGRecord& article, RecordId id, bool& created);
    Quantity stock_of(const DBMGRecord& article) const;
    bool has_order_selection() const;

    ErrorCode article_pass(ReportPrint* print);
    ErrorCode order_pass(ReportPrint* print);
    ErrorCode sales_pass(bool by_periods, ReportPrint* print);
    bool sale_causal(const Text<4>& code);
    void finish_requirements();
    void sort_entries();

    ErrorCode order_for_supplier(const Text<6>& supplier, const DBCFRecord& record, SupplierOrderRowList& rows);
    ErrorCode append_row(const GenaEntry& entry, const DBMGRecord& article, const Quantity& quantity,
                         const DBCFRecord& supplier, SupplierOrderRowList& rows);

    const GenaRequest& request_;
    const GenaSelectionForm& selection_;
    ByteView conditions_;
    GenaFigures& figures_;
    CompanyRules rules_ = company_rules();
    DepositClasses classes_;
    int year_ = 0;
    std::vector<GenaEntry> entries_;
    // Article code to position in entries_. The positions hold while the passes run and no longer
    // match once sort_entries has moved the entries, so no entry may be looked up or added through
    // it after that.
    std::unordered_map<std::string, std::size_t> by_article_;
    std::unordered_map<std::string, bool> sale_causals_;
    bool edition_ = is_customer_edition();
    // Customer orders by the article's record id, filled by order_pass in the customer edition;
    // elsewhere it stays empty and report finds nothing to print under the lines.
    std::unordered_map<RecordId, std::vector<GenaOrderRef>> order_refs_;
    bool type_missing_ = false; ///< the chosen position of the supplier orders' types holds none
};

// True when a number, a date or a condition on the orders' archive narrows the orders. It decides
// whether order_pass runs at all and whether article_pass counts the committed quantities.
bool Generation::has_order_selection() const {
    return selection_.dnum.get() != 0 || selection_.anum.get() != 0 || selection_.ddat.is_set() ||
           selection_.adat.is_set() || !archive_conditions(DBORRecord::archive_code, conditions_).empty();
}

Quantity Generation::stock_of(const DBMGRecord& article) const {
    return fulfilment_availability(rules_, classes_, article, year_, Text<2>());
}

bool Generation::article_passes(const DBMGRecord& article) const {
    const ArticleType type = article.type.get();
    if (type == ArticleType::Kit || type == ArticleType::Associated)
        return false;
    if (article.is_stocked.get() != YesNo::Yes)
        return false;
    if (!within(article.code, selection_.dart, selection_.aart))
        return false;
    // The range is tested on the article's preferred supplier even when the request names a single
    // supplier for all entries, so that supplier's own code need not lie within it.
    if (!within(preferred_supplier(article).code, selection_.dcod, selection_.acod))
        return false;
    return match_record_filter(DBMGRecord::archive_code, bytes_of(article), conditions_);
}

GenaEntry& Generation::entry_for(const DBMGRecord& article, RecordId id, bool& created) {
    // The position is noted before the entry exists: entries_.size() is where the push_back below
    // will put it. Nothing may be added to entries_ between the two.
    const auto [found, inserted] = by_article_.try_emplace(key_of(article.code), entries_.size());
    created = inserted;
    if (!inserted)
        return entries_[found->second];
    // With only_supplier every entry goes to the supplier chosen in the form, which brings the
    // whole proposal under one heading and into that supplier's orders.
    GenaEntry entry{.article = article.code,
                    .id = id,
                    .lead_days = article.expected_reorder_days.get(),
                    .supplier = request_.only_supplier ? selection_.forn : preferred_supplier(article).code};
    entry.figures.minimum_purchase = article.minimum_reorder;
    switch (request_.row_order) {
        // The key holds the first 16 characters, so two descriptions that differ only after them
        // count as equal and keep the order in which they were collected.
        case GenaRowOrder::Description: entry.sort_key = Text<16>(article.description.view().substr(0, 16)); break;
        case GenaRowOrder::Category: entry.sort_key = Text<16>(article.category.view()); break;
        case GenaRowOrder::AlternativeCode: entry.sort_key = article.alternative_code; break;
        default: break;
    }
    entries_.push_back(entry);
    return entries_.back();
}

ErrorCode Generation::article_pass(ReportPrint* print) {
    const bool with_minimum = request_.analysis == GenaAnalysis::OrdersAndMinimum;
    // When orders are selected, order_pass adds their open quantities itself, so the committed
    // ones are left out here. Otherwise an order for 4 pieces would be counted twice, once as
    // committed and once as open.
    const bool with_committed = !has_order_selection();
    db::Scan<DBMGRecord> articles(ArticleKey::by_code);
    if (print)
        print->set_total(db::progress_total(DBMGRecord::archive_code));
    std::int32_t counter = 0;
    while (const DBMGRecord* found = articles.next()) {
        ++figures_.records_read;
        if (print) {
            print->progress(++counter);
            if (print->cancelled()) {
                (void)articles.status();
                return ER_PRINT_CANCELLED;
            }
        }
        const DBMGRecord& article = *found;
        if (!article_passes(article))
            continue;
        const ProposalFigures figures =
            article_pass_figures(rules_, stock_of(article), article, with_minimum, with_committed);
        // An article without a shortage gets no entry, so print_all cannot show it either, unless
        // order_pass then meets it in a selected order.
        if (!proposal_shortage(rules_, figures))
            continue;
        bool created = false;
        GenaEntry& entry = entry_for(article, articles.id(), created);
        // The two figures are set one by one so that the minimum purchase stored by entry_for
        // remains. They replace what the entry held, which is why this pass must run before
        // order_pass.
        entry.figures.available = figures.available;
        entry.figures.required = figures.required;
    }
    return articles.status();
}

ErrorCode Generation::order_pass(ReportPrint* print) {
    const bool with_minimum = request_.analysis == GenaAnalysis::OrdersAndMinimum;
    // The setting chooses which number the user's range refers to, the internal one or the
    // progressive. The rows are read by the internal number in either case.
    const bool by_internal = session().status.customer_order_recall.get() == OrderRecall::ByInternalNumber;
    // An end left at zero, or a date not set, means no limit: the range 100 to 0 takes number 100
    // and those after it.
    const std::int32_t to_number = selection_.anum.get() == 0 ? 0x0FFFFFFF : selection_.anum.get();
    const DayNumber to_date = selection_.adat.is_set() ? selection_.adat : DayNumber(0xFFFF);
    // The orders are gathered first and their rows read afterwards, so the progress total is known
    // before the longer part starts; the block also ends this scan before the scans of the rows
    // begin.
    std::vector<DBORRecord> orders;
    {
        db::Scan<DBORRecord> scan(DBORRecord::Key::by_number);
        while (const DBORRecord* order = scan.next()) {
            ++figures_.records_read;
            const OrderStateFlags state = order->state.get();
            if (!has(state, OrderStateFlags::Confirmed) || has(state, OrderStateFlags::Fulfilled))
                continue;
            const std::int32_t number = by_internal ? order->head.number.get() : order->progressive.get();
            if (number < selection_.dnum.get() || number > to_number)
                continue;
            if (order->date < selection_.ddat || order->date > to_date)
                continue;
            if (!match_record_filter(DBORRecord::archive_code, bytes_of(*order), conditions_))
                continue;
            orders.push_back(*order);
        }
        TRY(scan.status());
    }
    // At least 1, so that an empty selection does not give the progress a total of zero.
    if (print)
        print->set_total(static_cast<std::int32_t>(std::max<std::size_t>(1, orders.size())));
    std::int32_t counter = 0;
    for (const DBORRecord& order : orders) {
        if (print) {
            print->progress(++counter);
            if (print->cancelled())
                return ER_PRINT_CANCELLED;
        }
        db::Scan<DBRORow> rows(DBRORow::Key::by_master, order.head.number.get());
        while (const DBRORow* row = rows.next()) {
            ++figures_.records_read;
            if (has(row->flags.get(), OrderRowFlags::Fulfilled) || row->article[0] == '#')
                continue;
            DBMGRecord article{};
            const ErrorOr<RecordId> id = db::find(article, ArticleKey::by_code, row->article);
            if (id.failed() || id.value() == 0 || !article_passes(article))
                continue;
            // The limit moves with the article's reorder days, since goods needed later can still
            // be ordered later. With the limit on day 1000 and 10 reorder days, a row expected on
            // day 1010 counts and one on 1011 does not. A row without an expected date is kept.
            if (selection_.dpor.is_set() && row->expected_delivery.is_set() &&
                row->expected_delivery > selection_.dpor + article.expected_reorder_days.get())
                continue;
            const Quantity open = open_order_quantity(rules_, *row);
            // One reference for each row, not for each order: an order with two rows of the same
            // article is printed twice under it, each time with that row's open quantity.
            if (edition_)
                order_refs_[id.value()].push_back({.order = order.head.number.get(),
                                                   .progressive = order.progressive.get(),
                                                   .customer = order.customer,
                                                   .open = open});
            bool created = false;
            GenaEntry& entry = entry_for(article, id.value(), created);
            if (created) {
                // First met here: it keeps its minimum stock beside what the order asks of it.
                entry.figures = order_pass_figures(rules_, stock_of(article), article, open, with_minimum);
                entry.first_order = by_internal ? order.head.number.get() : order.progressive.get();
            } else {
                // The entry comes from article_pass or an earlier row and already has its stock
                // and minimum, so just the open quantity is added: 8 required and a row open for 3
                // give 11.
                add_quantity(rules_, open, entry.figures.required);
            }
        }
        TRY(rows.status());
    }
    return ok;
}

// Tells whether a movement's causal counts as a sale. The answer is kept by code, so each causal
// is looked up once per run however many movements use it.
bool Generation::sale_causal(const Text<4>& code) {
    const std::string key(code.view());
    if (const auto known = sale_causals_.find(key); known != sale_causals_.end())
        return known->second;
    TBCMRecord causal{};
    const ErrorOr<RecordId> found = db::find(causal, TBCMRecord::Key::by_code, code);
    // A causal that is not found or cannot be read counts as a sale, so its movements stay in the
    // requirement. The order of the tests matters: the type is looked at only after a record was
    // found.
    const bool sale = found.failed() || found.value() == 0 || causal.type.get() == StockCausalType::CounterSale ||
                      causal.type.get() == StockCausalType::Sale;
    sale_causals_.emplace(key, sale);
    return sale;
}

// Adds up what was sold, in two steps: the movements that qualify, then their rows. By periods,
// the dates come from the request's periods, and the number, date and deposit selections of the
// form are not applied.
ErrorCode Generation::sales_pass(bool by_periods, ReportPrint* print) {
    std::optional<DayRange> span;
    if (by_periods) {
        // Without a span there is no day to read: the pass ends well with no entries, and the
        // report comes out without lines.
        span = sales_periods_span(request_.periods);
        if (!span)
            return ok;
    }
    // The scan follows the key that limits it: by date when there is a starting day, otherwise by
    // number. It can then start at the lower end and stop at the first movement past the upper
    // one.
    const bool by_date = by_periods || selection_.ddat.is_set();
    const std::int32_t to_number = selection_.anum.get() == 0 ? 0x0FFFFFFF : selection_.anum.get();
    const DayNumber from_date = by_periods ? span->first : selection_.ddat;
    const DayNumber to_date =
        by_periods ? span->last : (selection_.adat.is_set() ? selection_.adat : DayNumber(0xFFFF));
    std::optional<db::Scan<DBMVRecord>> scan;
    if (by_date) {
        scan.emplace(DBMVRecord::Key::by_date);
        scan->from(DBMVRecord::Key::by_date(from_date));
    } else {
        scan.emplace(DBMVRecord::Key::by_number);
        scan->from(DBMVRecord::Key::by_number(selection_.dnum));
    }
    // Movement number and period; the period stays 0 and is not used when the analysis is not by
    // periods.
    std::vector<std::pair<std::int32_t, int>> movements;
    while (const DBMVRecord* movement = scan->next()) {
        ++figures_.records_read;
        const std::int32_t number = movement->head.number.get();
        // Leaving the loop is right only because the scan runs in date order here, and in number
        // order for the test below; with the other key, later movements could still qualify.
        if (by_date && movement->date > to_date)
            break;
        if (!by_date && number > to_number)
            break;
        if (has(movement->flags.get(), MovementFlags::ThirdPartyGoods) || movement->date < from_date)
            continue;
        // The key bounds one range, so the other is tested here: a scan by date still has to
        // respect the numbers, and a scan by number the last date.
        if (!by_periods && (number < selection_.dnum.get() || number > to_number || movement->date > to_date))
            continue;
        if (movement->type.get() != MovementType::Unload)
            continue;
        if (!by_periods && request_.only_selected_deposit && !(movement->exit_deposit == selection_.depo))
            continue;
        int period = 0;
        if (by_periods) {
            // A day within the overall span may belong to no period, and its movement is then left
            // out.
            const std::optional<int> in = sales_period_of_day(request_.periods, movement->date);
            if (!in)
                continue;
            period = *in;
        }
        if (!sale_causal(movement->causal))
            continue;
        movements.emplace_back(number, period);
    }
    TRY(scan->status());
    if (print)
        print->set_total(static_cast<std::int32_t>(std::max<std::size_t>(1, movements.size())));
    std::int32_t counter = 0;
    for (const auto& [number, period] : movements) {
        if (print) {
            print->progress(++counter);
            if (print->cancelled())
                return ER_PRINT_CANCELLED;
        }
        db::Scan<DBRMRow> rows(StockMovementRowKey::by_master, number);
        while (const DBRMRow* row = rows.next()) {
            ++figures_.records_read;
            DBMGRecord article{};
            const ErrorOr<RecordId> id = db::find(article, ArticleKey::by_code, row->article);
            if (id.failed() || id.value() == 0 || !article_passes(article))
                continue;
            bool created = false;
            GenaEntry& entry = entry_for(article, id.value(), created);
            // By periods the quantity waits in its own sum, since its weight is applied at the
            // end. Otherwise it goes straight into the requirement, and this pass leaves the
            // available figure alone, so stock does not reduce what was sold.
            if (by_periods)
                add_quantity(rules_, row->quantity, entry.sold[static_cast<std::size_t>(period)]);
            else
                add_quantity(rules_, row->quantity, entry.figures.required);
        }
        TRY(rows.status());
    }
    return ok;
}

ErrorCode Generation::collect(ReportPrint* print) {
    // Comes before the passes because order_pass takes the meaning of the order numbers from
    // session().status, and append_row later takes the price rule from it.
    TRY(QRMUpdate_Local_Systatus(session().status));
    DepositTitleTable titles{};
    load_deposit_titles(titles);
    // The classes and the year have to be set before any pass starts, as stock_of computes the
    // availability from both.
    classes_ = classes_of(titles);
    year_ = static_cast<int>(session().fiscal_year);
    switch (request_.analysis) {
        case GenaAnalysis::Sales: return sales_pass(false, print);
        case GenaAnalysis::SalesPeriods: {
            TRY(sales_pass(true, print));
            // Runs once every movement has been added, because the requirement depends on all
            // three sums together and on the days of stock asked for.
            for (GenaEntry& entry : entries_)
                entry.figures.required =
                    weighted_sales_requirement(rules_, request_.periods, entry.sold, request_.stock_days);
            return ok;
        }
        case GenaAnalysis::Orders:
            // With a selection, the chosen orders alone make the requirement; without one, the
            // committed quantities of the articles stand for all orders and no order is read.
            if (has_order_selection())
                return order_pass(print);
            return article_pass(print);
        // The articles come first: order_pass then adds to the entries it finds. The other way
        // round, article_pass would overwrite the quantities already added up from the orders.
        default: TRY(article_pass(print)); return has_order_selection() ? order_pass(print) : ErrorCode(ok);
    }
}

// The supplier is compared before anything else because report opens a heading, and generate an
// order, whenever the supplier changes; entries of one supplier must therefore stand together.
void Generation::sort_entries() {
    const auto by = [this](const GenaEntry& a, const GenaEntry& b) {
        if (!(a.supplier == b.supplier))
            return a.supplier < b.supplier;
        switch (request_.row_order) {
            case GenaRowOrder::Description:
            case GenaRowOrder::Category:
            case GenaRowOrder::AlternativeCode:
                if (!(a.sort_key == b.sort_key))
                    return a.sort_key < b.sort_key;
                return false;
            // The operands are swapped to put the largest requirement first.
            case GenaRowOrder::Requirement: return b.figures.required < a.figures.required;
            default: return a.article < b.article;
        }
    };
    std::stable_sort(entries_.begin(), entries_.end(), by);
}

ErrorCode Generation::report(ReportPrint& print) {
    sort_entries();
    print.set_total(static_cast<std::int32_t>(std::max<std::size_t>(1, entries_.size())));
    bool first = true;
    Text<6> supplier;
    std::int32_t counter = 0;
    for (GenaEntry& entry : entries_) {
        print.progress(++counter);
        DBMGRecord article{};
        // An article that can no longer be read is left out of the print without stopping it, and
        // is not counted among the printed lines.
        if (db::read(article, entry.id).failed())
            continue;
        entry.stock = stock_of(article);
        if (edition_) {
            // The customer edition proposes from the article as it stands, what its orders commit included.
            const ProposalFigures figures = article_pass_figures(
                rules_, entry.stock, article, request_.analysis == GenaAnalysis::OrdersAndMinimum, true);
            // Written back to the entry and not just to the line, so that generate orders from the
            // same figures that were printed.
            entry.figures.available = figures.available;
            entry.figures.required = figures.required;
        }
        // Such a line is printed, marked with asterisks, when print_all is set; generate makes the
        // same test and orders nothing for it.
        const bool nothing = !proposal_shortage(rules_, entry.figures);
        if (nothing && !request_.print_all)
            continue;
        // Tested after the lines to be skipped, so a supplier with nothing to print gets no
        // heading. The flag is needed for entries with a blank supplier: these come first and
        // would equal the initial blank value.
        if (first || !(entry.supplier == supplier)) {
            first = false;
            supplier = entry.supplier;
            DBCFRecord party{};
            bands::gena::Rnfo head{.supplier = supplier};
            if (const ErrorOr<RecordId> found = db::find(party, DBCFRecord::Key::by_code, supplier);
                found.succeeded() && found.value() != 0)
                head.name = party.name;
            if (!print.band("RNFO"_cc, ConstRecordDescriptor(head)))
                return ER_PRINT_CANCELLED;
        }
        // The expected delivery is the order date plus the article's reorder days: ordered on day
        // 1000 with 7 days, it is day 1007.
        bands::gena::Rogn line{.article = entry.article,
                               .description = Text<30>(article.description.view().substr(0, 30)),
                               .to_order = proposal_quantity_to_order(rules_, entry.figures),
                               .stock = entry.stock,
                               .required = entry.figures.required,
                               .delivery = selection_.dord + entry.lead_days};
        if (nothing)
            line.nothing = Text<2>("**");
        if (!print.band("ROGN"_cc, ConstRecordDescriptor(line)))
            return ER_PRINT_CANCELLED;
        if (const auto refs = order_refs_.find(entry.id); refs != order_refs_.end())
            for (const GenaOrderRef& ref : refs->second) {
                const bands::gena::Rood behind{
                    .order = ref.order, .progressive = ref.progressive, .customer = ref.customer, .open = ref.open};
                if (!print.band("ROOD"_cc, ConstRecordDescriptor(behind)))
                    return ER_PRINT_CANCELLED;
            }
        // Counts the article lines printed, including those that propose nothing, but not headings
        // or customer orders.
        ++figures_.entries;
    }
    return print.cancelled() ? ER_PRINT_CANCELLED : ErrorCode(ok);
}

ErrorCode Generation::append_row(const GenaEntry& entry, const DBMGRecord& article, const Quantity& quantity,
                                 const DBCFRecord& supplier, SupplierOrderRowList& rows) {
    DBRARow row{};
    // Rows are numbered from 1 again in each order, because the list is emptied after every one;
    // the split at 300 rows keeps the number well within 16 bits.
    row.head.number = static_cast<std::int16_t>(rows.size() + 1);
    row.article_number = entry.id;
    row.article = article.code;
    row.description = article.description;
    row.unit = article.unit;
    // The shortage is raised to the minimum purchase: 4 missing with a minimum of 10 orders 10,
    // while 25 missing orders 25.
    row.quantity = quantity < entry.figures.minimum_purchase ? entry.figures.minimum_purchase : quantity;
    PurchaseRowPriceSources sources{.rule = session().status.proposed_purchase_price.get(),
                                    .supplier_currency = order_currency_rate(supplier.currency)};
    // A listed price is looked for only when the supplier has a price list; without one,
    // price_purchase_row works from its other sources.
    if (supplier.price_list.get() != 0)
        sources.listed = find_listed_price(supplier.price_list.get(), entry.id);
    TBAIRecord vat{};
    // If the VAT code is not found, the rate stays as initialised both in the price and in the
    // row, and the row is still made with the article's code.
    if (const ErrorOr<RecordId> found = db::find(vat, TBAIRecord::Key::by_code, article.vat_code);
        found.succeeded() && found.value() != 0) {
        sources.vat_rate = vat.rate;
        row.vat_rate = vat.rate;
    }
    const PurchaseRowPrice price = price_purchase_row(rules_, article, sources);
    row.unit_price = price.price;
    row.discount = price.discount;
    row.vat_code = article.vat_code;
    row.counter_account = article.purchases_account;
    row.currency = supplier.currency;
    row.increase = article.surcharge;
    row.net_unit_price = price.net_price;
    row.fiscal_quantity = row.quantity;
    row.fiscal_unit_price = price.price;
    row.unit_price_with_vat = price.price_with_vat;
    row.expected_delivery = selection_.dord + article.expected_reorder_days.get();
    // Uses the quantity already raised to the minimum, not the shortage: 10 pieces at a net 2.50
    // make 25.00.
    row.total = calc_pair_times_quantity(rules_, row.quantity, price.net_price);
    row.flags = static_cast<OrderRowFlags>(15);
    rows.push_back(row);
    return ok;
}

// Stores the collected rows as one order. Past the first test, every way out empties the list, so
// a failed order does not leave its rows to the next one.
ErrorCode Generation::order_for_supplier(const Text<6>& supplier, const DBCFRecord&, SupplierOrderRowList& rows) {
    if (rows.empty())
        return ok;
    std::array<char, 2> type{};
    // A negative result or a code of two blanks means that the chosen position holds no type. The
    // flag lets generate tell this once at the end instead of once per supplier.
    if (get_code_from_list("l_ta"_cc, selection_.aqtx.get(), type) < 0 || (type[0] == ' ' && type[1] == ' ')) {
        rows.clear();
        type_missing_ = true;
        return msg::purchase_order_type_missing;
    }
    const SupplierOrderToBuild order{
        .supplier = supplier, .document_type = Text<2>(std::string_view(type.data(), 2)), .date = selection_.dord};
    BuiltRecord built;
    const ErrorCode stored = genera_dbaq_from_rowlist(order, rows, &built);
    rows.clear();
    // Each order that fails adds its supplier, so one with two failed orders is named twice in the
    // final message.
    if (stored.succeeded())
        ++figures_.orders_made;
    else if (stored != msg::purchase_order_type_missing)
        figures_.not_stored.push_back(std::string(supplier.trimmed()));
    return stored;
}

// Walks the sorted entries and stores an order whenever the supplier changes or the rows reach the
// limit. A failed order does not stop the others: its result is dropped here, as
// order_for_supplier has already noted it.
ErrorCode Generation::generate() {
    const std::size_t split =
        request_.analysis == GenaAnalysis::SalesPeriods ? rows_per_order_by_periods : rows_per_order;
    SupplierOrderRowList rows;
    Text<6> current;
    DBCFRecord supplier{};
    bool supplier_found = false;
    bool started = false;
    for (const GenaEntry& entry : entries_) {
        // A first entry with a blank supplier would equal the initial value of current; the flag
        // makes sure that it too opens a group.
        if (!started || !(entry.supplier == current)) {
            if (supplier_found)
                (void)order_for_supplier(current, supplier, rows);
            rows.clear();
            started = true;
            current = entry.supplier;
            supplier = {};
            // A blank code is not searched but taken as not found, so the articles of the group
            // end in the list of those without a supplier.
            const ErrorOr<RecordId> found = current.is_blank() ? ErrorOr<RecordId>(RecordId(0))
                                                               : db::find(supplier, DBCFRecord::Key::by_code, current);
            supplier_found = found.succeeded() && found.value() != 0;
        }
        // Tested before the supplier, so that an article is reported as lacking one only if it has
        // something to order.
        const std::optional<Quantity> shortage = proposal_shortage(rules_, entry.figures);
        if (!shortage)
            continue;
        if (!supplier_found) {
            figures_.without_supplier.push_back(std::string(entry.article.trimmed()));
            continue;
        }
        DBMGRecord article{};
        const ErrorOr<RecordId> read = db::find(article, ArticleKey::by_code, entry.article);
        if (read.failed() || read.value() == 0)
            continue;
        TRY(append_row(entry, article, *shortage, supplier, rows));
        // Reaching the limit stores the order and empties the rows, and the next article of the
        // supplier starts a new one. With exactly 300 rows the later call finds the list empty and
        // stores nothing more.
        if (rows.size() >= split)
            (void)order_for_supplier(current, supplier, rows);
    }
    // The loop stores a supplier's last rows when the next supplier begins; for the final supplier
    // that has to happen here.
    if (supplier_found)
        (void)order_for_supplier(current, supplier, rows);
    if (type_missing_)
        (void)show_message_box(message_text(msg::purchase_order_type_missing), 1, ButtonSet::Error);
    return ok;
}

FourCharCode title_of(GenaAnalysis analysis) {
    switch (analysis) {
        case GenaAnalysis::Orders: return "GEOC"_cc;
        case GenaAnalysis::Sales: return "GEVE"_cc;
        case GenaAnalysis::SalesPeriods: return "GEVP"_cc;
        default: return "GEOS"_cc;
    }
}

} // namespace

GenaResult run_supplier_order_generation(const GenaRequest& request, ByteView conditions,
                                         const std::string& tab_separated_file) {
    GenaResult result;
    // The counters are written straight into result.figures, so they are filled in also when the
    // run stops halfway.
    Generation generation(request, conditions, result.figures);
    ReportPrint print({.report = report_code, .layout = report_code, .tab_separated_file = tab_separated_file});
    if (!print.started())
        return {.outcome = print.outcome()};
    bands::gena::Hdgn header{};
    header.title = Text<40>(program_text(title_of(request.analysis)));
    print.header(ConstRecordDescriptor(header));
    ErrorCode done = generation.collect(&print);
    if (done.succeeded())
        done = generation.report(print);
    // A cancelled print travels as an error code, so it is tested before the failures; otherwise
    // the user's own choice would be reported as an error.
    if (done == ER_PRINT_CANCELLED) {
        result.outcome = PrintOutcome::Cancelled;
        (void)print.finish();
        return result;
    }
    if (done.failed()) {
        report_error(done, report_code);
        (void)print.finish();
        return {.outcome = PrintOutcome::Failed, .error = done, .figures = result.figures};
    }
    result.outcome = print.finish();
    // The emptiness test looks at the entries collected, not at the lines printed, so the question
    // can still appear when none of them has a shortage left.
    if (result.outcome == PrintOutcome::Cancelled || !request.automatic || generation.empty())
        return result;
    // The orders are made on an answer of 0; any other leaves the printed proposal as the whole
    // result.
    if (show_message_box(program_text("GOAF"_cc), 1, ButtonSet::NoYes) != 0)
        return result;
    result.error = generation.generate();
    if (!result.figures.without_supplier.empty()) {
        std::string text = message_text(msg::purchase_orders_without_supplier);
        // The message names at most 30 articles, the first on a new line and the rest after
        // commas; the full list stays in the figures returned.
        for (std::size_t i = 0; i < result.figures.without_supplier.size() && i < 30; ++i)
            text += (i == 0 ? "\r" : ", ") + result.figures.without_supplier[i];
        (void)show_message_box(text, 1, ButtonSet::Information);
    }
    if (!result.figures.not_stored.empty()) {
        std::string text = message_text(msg::purchase_orders_not_stored);
        for (std::size_t i = 0; i < result.figures.not_stored.size() && i < 30; ++i)
            text += (i == 0 ? "\r" : ", ") + result.figures.not_stored[i];
        (void)show_message_box(text, 1, ButtonSet::Error);
    }
    return result;
}
