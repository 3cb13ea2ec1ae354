// The outputs of the warehouse statistic: the product file of the market-data service ("#INFOSCAN" with the stock
// analysis), the manufacturer's sell-out file ("#SAMSUNG"), the invoice of the groups for the firm's customer ("#S",
// and with the sell-out file) and the distributor's stock file (any other "#").
#include "app/archives/business_tables.h"
#include "app/sales/statistics/output_files.h"
#include "app/sales/statistics/output_records.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "records/rules/amounts.h"
#include "records/rules/order_prices.h"
#include "records/rules/percentages.h"
#include "records/rules/purchase_proposal.h"
#include "records/rules/stock.h"
#include "resources/sales/statistics_outputs.h"

namespace statistics_outputs {

namespace {

// The outputs are asked for through the from-code: what the user typed there is matched with the
// prefixes tested further down.
std::string_view code_typed(const StatisticsRequest& request) { return request.from_code.view(); }

/// The article of a group's key; none when the key names no article.
std::optional<std::pair<DBMGRecord, RecordId>> article_of(std::string_view key) {
    DBMGRecord article;
    // An id of zero stands for no record. Otherwise the id goes back with the record, because the
    // invoice stores it in its rows.
    const RecordId id = db::value_or_reported(db::find(article, ArticleKey::by_code, Text<16>(key)));
    if (id == 0)
        return std::nullopt;
    return std::pair(article, id);
}

std::string party_name(const Text<6>& code) {
    DBCFRecord party;
    // A blank code is not looked up. The name is cut to its first 22 characters.
    if (code.is_blank() || db::value_or_reported(db::find(party, PartyKey::by_code, code)) == 0)
        return {};
    return std::string(party.name.view().substr(0, 22));
}

// The index into an article's yearly stock: 1 for the previous fiscal year, otherwise 0.
std::size_t worked_year() { return session().fiscal_year == FiscalYear::Previous ? 1 : 0; }

// A stock below zero is passed on as zero, so -3 is written as 0.
Quantity stock_of(const CompanyRules& rules, const DBMGRecord& article) {
    const Quantity stock = compute_stock_quantity(rules, article.stock[worked_year()].latest);
    return stock.is_negative() ? Quantity() : stock;
}

/// The articles' scan after the print, with a bar over the archive's count; Esc ends it early, and the file is
/// completed with what was read.
class ArticleProgress {
public:
    ArticleProgress()
        : box_(program_text("SQAR"_cc), db::progress_total(DBMGRecord::archive_code), ProgressBox::Cancel::ByEscape) {}

    /// Counts the article read; false once the user has cancelled.
    bool next() {
        // The bar steps before the cancel is tested, so the count includes the article at which
        // the scan stops. The callers leave their loop on false without using that article.
        box_.step(++read_);
        return !box_.is_cancelled();
    }

private:
    ProgressBox box_;
    int read_ = 0;
};

/// The quantity of each group that the print closed, by its key without the padding.
class GroupQuantities {
public:
    // If a key comes twice, emplace keeps the first quantity. Padding is stripped here and in
    // of(), so a code filled up to 16 characters and the bare code meet.
    void add(const StatisticsGroup& group) {
        quantities_.emplace(std::string(without_padding(group.key)), group.quantity);
    }
    // An article without a group gives a quantity of zero, not an error.
    Quantity of(const Text<16>& code) const {
        const auto found = quantities_.find(std::string(code.trimmed()));
        return found == quantities_.end() ? Quantity() : found->second;
    }

private:
    std::map<std::string, Quantity> quantities_;
};

/// A file of the articles that takes the quantity of each group that the print closed, and writes itself at the end.
class ArticleQuantitiesOutput : public StatisticsOutput {
public:
    // Keys are stored unchecked. The files look them up by article code later, so a quantity is
    // found only where the group's key equals such a code.
    ErrorCode group(const StatisticsGroup& group) final {
        quantities_.add(group);
        return ok;
    }

protected:
    GroupQuantities quantities_;
};

// ---- The product file of the market-data service ----

class InfoscanFile final : public StatisticsOutput {
public:
    // The name takes the current time, so it is fixed once here and used again by finish. A
    // missing from-date becomes the first day of the session's fiscal year and a missing to-date
    // becomes today. The header has to be the first record, ahead of the groups.
    ErrorCode start(const StatisticsRequest& request) override {
        const CompanyRules rules = company_rules();
        const DayNumber today = DTToday();
        name_ = infoscan_file_name(today, DTClockMillis());
        const DayNumber from =
            request.from_date.is_set() ? request.from_date : rules.dates_of(session().fiscal_year).first;
        records_.push_back(
            infoscan_header(session().company, from, request.to_date.is_set() ? request.to_date : today));
        return ok;
    }

    ErrorCode group(const StatisticsGroup& group) override {
        // Once an article has been refused the remaining groups are passed over, since finish will
        // not write the file.
        if (!refused_.empty())
            return ok;
        const auto found = article_of(group.key);
        InfoscanProduct product{.loaded = group.loaded_quantity,
                                .unloaded = group.unloaded_quantity,
                                .unloaded_value = group.unloaded_value.second};
        std::string maker;
        if (found) {
            const DBMGRecord& article = found->first;
            // The product borrows the article by pointer, so found must live until
            // infoscan_product_record has run.
            product.article = &article;
            // The producer gives the maker's name; when its code is blank, the first supplier in
            // the article's list does.
            maker = party_name(article.producer.is_blank() ? article.suppliers[0].code : article.producer);
            TBAIRecord vat;
            // A blank VAT code is not looked up and counts as not found.
            product.vat_found = !article.vat_code.is_blank() &&
                                db::value_or_reported(db::find(vat, VatCodeKey::by_code, article.vat_code)) != 0;
            product.vat_rate = vat.rate;
        }
        product.maker = maker;
        std::string record;
        // The first group that cannot be turned into a record is remembered and ok is still
        // returned, so the print runs to its end and finish can name the article.
        if (infoscan_product_record(product, record).failed())
            refused_ = std::string(without_padding(group.key));
        else
            records_.push_back(std::move(record));
        return ok;
    }

    /// A cancelled dialog leaves the header alone in the file.
    ErrorCode finish(const StatisticsEnd&) override {
        // One refused article holds back the whole file, including the records already built.
        if (!refused_.empty())
            return tell_refused_article(name_, refused_);
        return write_output_file(name_, records_);
    }

private:
    std::string name_;
    std::vector<std::string> records_;
    std::string refused_; ///< the article whose figures do not fit
};

// ---- The weekly sell-out file ----

class SellOutFile final : public ArticleQuantitiesOutput {
public:
    explicit SellOutFile(std::string partner) : partner_(std::move(partner)) {}

    // The week, the file's name and the template are fixed here from the request's to-date and
    // today. Of the request itself only the typology is kept, for the scan in finish.
    ErrorCode start(const StatisticsRequest& request) override {
        const DayNumber today = DTToday();
        const SellOutWeek week = sell_out_week(request.to_date, today);
        name_ = sell_out_file_name(week);
        template_ = sell_out_template(partner_, session().company, week, today);
        typology_ = request.typology;
        return ok;
    }

    // Goes through the article archive and not through the printed groups, so a standard article
    // without a group is listed too, with its stock and a quantity of zero. If the dialog was not
    // accepted, no file is written.
    ErrorCode finish(const StatisticsEnd& end) override {
        if (!end.dialog_accepted)
            return ok;
        const CompanyRules rules = company_rules();
        // A typology that begins with a blank or a zero byte means that none was chosen, and
        // articles of every typology pass.
        const char first = typology_.view()[0];
        const bool by_typology = first != ' ' && first != '\0';
        std::vector<std::string> records;
        db::Scan<DBMGRecord> articles(ArticleKey::by_code);
        std::string refused;
        ArticleProgress progress;
        while (const DBMGRecord* article = articles.next()) {
            if (!progress.next())
                break;
            if (article->type.get() != ArticleType::Standard || (by_typology && article->product_type != typology_))
                continue;
            std::string record;
            // The first article that cannot be turned into a record ends the scan, because the
            // file will not be written.
            if (sell_out_record(template_, *article, stock_of(rules, *article), quantities_.of(article->code), record)
                    .failed()) {
                refused = std::string(article->code.trimmed());
                break;
            }
            records.push_back(std::move(record));
        }
        // The loop ends in the same way at the last article and on a failed read, so the status
        // must be checked before the records are written.
        if (const ErrorCode scanned = articles.status(); scanned.failed())
            return tell_unwritten(name_, scanned);
        if (!refused.empty())
            return tell_refused_article(name_, refused);
        return write_output_file(name_, records);
    }

private:
    std::string partner_;
    std::string name_;
    std::string template_;
    Text<2> typology_;
};

// ---- The stock file of the distributor ----

/// The articles that the stock file lists: those whose code begins with "200".
constexpr std::string_view stock_file_first_article = "2000000000000000";
// The two bounds enclose codes by the order of their characters: 200ABC lies between them, while
// 201 is higher at its third character and ends the scan in StockFile.
constexpr std::string_view stock_file_last_article = "200ZZZZZZZZZZZZZ";

// Writes a first line, a line for each article that qualifies, and a trailer with the totals. Only
// the period's quantities come from the printed groups; stock and customer orders are read from
// the articles.
class StockFile final : public ArticleQuantitiesOutput {
public:
    explicit StockFile(std::string partner) : partner_(std::move(partner)) {}

    ErrorCode start(const StatisticsRequest& request) override {
        // Copied whole, because finish still needs the dates and the supplier after start has
        // returned.
        request_ = request;
        return ok;
    }

    ErrorCode finish(const StatisticsEnd& end) override {
        if (!end.dialog_accepted)
            return ok;
        const CompanyRules rules = company_rules();
        const std::string name = stock_file_name(partner_);
        const DayNumber from =
            request_.from_date.is_set() ? request_.from_date : rules.dates_of(session().fiscal_year).first;
        std::vector<std::string> lines{
            stock_file_first_line(partner_, from, request_.to_date.is_set() ? request_.to_date : DTToday())};
        Quantity stock_total;
        Quantity ordered_total;
        Quantity period_total;
        db::Scan<DBMGRecord> articles(ArticleKey::by_code);
        articles.from(ArticleKey::by_code(Text<16>(stock_file_first_article)));
        ArticleProgress progress;
        while (const DBMGRecord* article = articles.next()) {
            if (!progress.next())
                break;
            // The scan goes by code, so the first code past the range ends it; those after it can
            // only be higher.
            if (article->code.view() > stock_file_last_article)
                break;
            // The supplier counts only when the request names one, and then it must be the
            // article's preferred supplier; being another of its suppliers is not enough.
            if (article->type.get() != ArticleType::Standard ||
                (!request_.supplier.is_blank() && preferred_supplier(*article).code != request_.supplier))
                continue;
            const Quantity stock = stock_of(rules, *article);
            const Quantity ordered =
                article->ordered_by_customers.is_negative() ? Quantity() : Quantity(article->ordered_by_customers);
            // Unlike the stock and the orders, this quantity is not raised to zero when it is
            // negative.
            const Quantity period = quantities_.of(article->code);
            // One of the three above zero is enough to list the article. A period quantity of -2
            // with no stock and no orders does not list it.
            if (!stock.is_positive() && !ordered.is_positive() && !period.is_positive())
                continue;
            lines.push_back(stock_file_line(article->alternative_code, stock, ordered, period));
            // Added after the filters, so that the trailer's totals cover exactly the articles
            // listed.
            add_quantity(rules, stock, stock_total);
            add_quantity(rules, ordered, ordered_total);
            add_quantity(rules, period, period_total);
        }
        if (const ErrorCode scanned = articles.status(); scanned.failed())
            return tell_unwritten(name, scanned);
        // The count includes the trailer itself: a first line and three articles make 4 lines, and
        // the trailer states 5. After an early end by Esc it counts and totals only what was
        // listed.
        lines.push_back(
            stock_file_trailer(stock_total, ordered_total, period_total, static_cast<std::int64_t>(lines.size()) + 1));
        return write_output_file(name, lines);
    }

private:
    std::string partner_;
    StatisticsRequest request_;
};

// ---- The invoice of the groups ----

/// What the purchase price is raised by: half of one per cent.
constexpr Percent invoice_markup = 0.50_dec;
/// The groups whose key begins with this are the stock file's articles, not sold to the customer.
constexpr std::string_view not_invoiced_prefix = "200";

// Builds a single invoice. start fills the head from the settings, group adds a row for each group
// that is to be invoiced, and finish sets the number of packages and hands head and rows to the
// exporter.
class GeneratedInvoice final : public StatisticsOutput {
public:
    explicit GeneratedInvoice(StatisticsOutputSettings settings) : settings_(std::move(settings)) {}

    ErrorCode start(const StatisticsRequest& request) override {
        const auto& customer = settings_.invoice;
        head_ = {};
        head_.head.number = 1;
        head_.type = Text<2>("02");
        head_.kind = DocumentKind::Invoice;
        head_.date = request.to_date.is_set() ? request.to_date : DTToday();
        head_.customer = Text<6>(customer.code);
        // The name and the address are cut to their first 20 characters; the town goes in whole.
        head_.name = Text<40>(customer.name.substr(0, 20));
        head_.address = Text<40>(customer.address.substr(0, 20));
        head_.town = Text<40>(customer.town);
        head_.postcode = Text<6>(customer.postcode);
        head_.province = Text<2>(customer.province);
        head_.vat_number = Text<12>(customer.vat_number);
        // The goods go to the customer itself: the destination copies the fields above, so these
        // lines must stay after them.
        head_.destination = head_.customer;
        head_.destination_name = head_.name;
        head_.destination_address = head_.address;
        head_.destination_town = head_.town;
        head_.destination_postcode = head_.postcode;
        head_.destination_province = head_.province;
        head_.agent = Text<4>(customer.agent);
        head_.payment_term = Text<8>(customer.payment_term);
        head_.goods_appearance = Text<30>("Cartoni");
        head_.carriage = Text<30>("Franco");
        head_.transport_by = TransportBy::Recipient;
        head_.causal = Text<4>(customer.causal);
        head_.transport_reason = Text<30>("Vendita");
        head_.exit_warehouse = Text<2>(customer.warehouse);
        head_.exit_deposit = Text<2>(customer.warehouse);
        head_.accounting_causal = Text<4>(customer.accounting_causal);
        head_.credit_state = OrderCreditState::Chosen;
        head_.is_intra_eu = YesNo::No;
        return ok;
    }

    ErrorCode group(const StatisticsGroup& group) override {
        if (group.key.starts_with(not_invoiced_prefix))
            return ok;
        const CompanyRules rules = company_rules();
        DBRIRow row{};
        // Rows are numbered from 1 by those already added, so the groups skipped above leave no
        // gap.
        row.head.number = static_cast<std::int16_t>(rows_.size() + 1);
        row.article = Text<16>(group.key);
        row.quantity = group.quantity;
        row.fiscal_quantity = group.quantity;
        // A key that names no article still gives a row, with its code and quantities but without
        // price, description or VAT.
        if (const auto found = article_of(group.key)) {
            const auto& [article, id] = *found;
            row.article_number = static_cast<std::int32_t>(id);
            // The packages add up over all the rows: an article of 3 parcels with a quantity of 12
            // adds 36.
            parcels_ += static_cast<std::int64_t>(article.parcels.get()) * DNToInteger(group.quantity);
            row.description = article.description;
            row.unit = article.unit;
            // Each currency from its own half of the purchase price.
            AmountPair price = active_supplier_price(article);
            // The mark-up is worked out from the price before it is added to it: 100.00 gives 0.50
            // and becomes 100.50. The unit, net and fiscal values of the row all take this raised
            // price.
            add_price_pair(rules, calc_percent_of_halves(rules, invoice_markup, price), price);
            row.unit_price = price;
            row.net_unit_value = price;
            row.fiscal_unit_value = price;
            row.vat_code = article.vat_code;
            row.vat_rate = get_vat_rate(article.vat_code);
            row.counter_account = article.sales_account;
            row.category = article.category;
            row.product_type = article.product_type;
            row.agent = Text<4>(settings_.invoice.agent);
            // Needs the rate set just above. AddBase gives the price with its VAT included: 100.50
            // at 22 per cent makes 122.61.
            row.unit_value_with_vat = calc_percent_of_amount_pair(rules, price, row.vat_rate, PercentOptions::AddBase);
        }
        rows_.push_back(row);
        return ok;
    }

    ErrorCode finish(const StatisticsEnd& end) override {
        if (!end.dialog_accepted)
            return ok;
        // The field has 16 bits, so the sum is held between 0 and 32767: 40000 becomes 32767, and
        // a sum below zero, from negative quantities, becomes 0.
        head_.packages = static_cast<std::int16_t>(std::clamp<std::int64_t>(parcels_, 0, 32767));
        const DocumentExporter& exporter = document_exporter();
        // Without an exporter the user gets a message and finish still returns ok, so the
        // statistic already printed does not count as failed.
        if (!exporter) {
            (void)show_message_by_code(msg::statistics_output_export_missing);
            return ok;
        }
        // A failed export is reported here and not returned, for the same result: the statistic
        // ends normally.
        if (const ErrorCode exported = exporter(head_, rows_); exported.failed())
            report_error(exported, "STMG"_cc, program_text("SQIN"_cc));
        return ok;
    }

private:
    StatisticsOutputSettings settings_;
    DBDFRecord head_{};
    std::vector<DBRIRow> rows_; ///< as many as there are groups
    std::int64_t parcels_ = 0;
};

// ---- Which the request asks for ----

bool asks_infoscan(const StatisticsRequest& request) {
    // The typed code is not enough on its own: the statistic must also be by stock, which
    // asks_stock_file relies on.
    return code_typed(request).starts_with("#INFOSCAN") && request.by_stock;
}
// This prefix also satisfies asks_invoice, so the same request can give both the sell-out file and
// the invoice.
bool asks_sell_out(const StatisticsRequest& request) { return code_typed(request).starts_with("#SAMSUNG"); }
bool asks_invoice(const StatisticsRequest& request) { return code_typed(request).starts_with("#S"); }
// Takes each code with "#" that the invoice and the product file do not claim. The product file's
// own code, typed without the by-stock option, therefore ends up here.
bool asks_stock_file(const StatisticsRequest& request) {
    return code_typed(request).starts_with('#') && !asks_invoice(request) && !asks_infoscan(request);
}

} // namespace

namespace {

// Needs no settings, so the request alone decides; none is returned when it asks for something
// else.
std::unique_ptr<StatisticsOutput> make_infoscan_file(const StatisticsRequest& request) {
    if (!asks_infoscan(request))
        return nullptr;
    return std::make_unique<InfoscanFile>();
}

std::unique_ptr<StatisticsOutput> make_sell_out_file(const StatisticsRequest& request) {
    if (!asks_sell_out(request))
        return nullptr;
    const StatisticsOutputSettings settings = statistics_output_settings();
    // The name is worked out here only for the message about a missing partner code; the file's
    // start works it out again for itself.
    const std::string name = sell_out_file_name(sell_out_week(request.to_date, DTToday()));
    if (refused_for_settings(TXFormat(program_text("SQSO"_cc), name), "Magazzino",
                             {{"il codice partner del sell-out", settings.sell_out_partner}}))
        return nullptr;
    return std::make_unique<SellOutFile>(settings.sell_out_partner);
}

std::unique_ptr<StatisticsOutput> make_generated_invoice(const StatisticsRequest& request) {
    if (!asks_invoice(request))
        return nullptr;
    const StatisticsOutputSettings settings = statistics_output_settings();
    const auto& invoice = settings.invoice;
    // Each setting goes with the words that name it to the user. The invoice is made only when
    // none of them is refused, so start can fill the head without checking them again.
    if (refused_for_settings(program_text("SQIN"_cc), "Magazzino",
                             {{"il cliente della fattura da statistica", invoice.code},
                              {"la sua ragione sociale", invoice.name},
                              {"il suo indirizzo", invoice.address},
                              {"la sua località"_w, invoice.town},
                              {"il suo CAP", invoice.postcode},
                              {"la sua provincia", invoice.province},
                              {"la sua partita IVA", invoice.vat_number},
                              {"l'agente", invoice.agent},
                              {"il pagamento", invoice.payment_term},
                              {"la causale di magazzino", invoice.causal},
                              {"la causale contabile", invoice.accounting_causal},
                              {"il magazzino e il T.d.Dep. di uscita", invoice.warehouse}}))
        return nullptr;
    return std::make_unique<GeneratedInvoice>(settings);
}

std::unique_ptr<StatisticsOutput> make_stock_file(const StatisticsRequest& request) {
    if (!asks_stock_file(request))
        return nullptr;
    const StatisticsOutputSettings settings = statistics_output_settings();
    // A partner code of the wrong form is passed on as empty, so that it is refused in the same
    // way as one that was not set.
    const std::string_view code =
        is_stock_partner_code(settings.stock_partner) ? std::string_view(settings.stock_partner) : std::string_view();
    if (refused_for_settings(program_text("SQGI"_cc), "Magazzino",
                             {{"le 10 cifre del codice partner delle giacenze", code}}))
        return nullptr;
    return std::make_unique<StockFile>(settings.stock_partner);
}

} // namespace

// Each maker tests the request itself and returns none when it is not concerned, so all four can
// be registered side by side for the warehouse statistic, and more than one may answer the same
// request.
void register_warehouse_outputs() {
    for (const StatisticsOutputMaker& maker :
         {StatisticsOutputMaker(make_infoscan_file), StatisticsOutputMaker(make_sell_out_file),
          StatisticsOutputMaker(make_generated_invoice), StatisticsOutputMaker(make_stock_file)})
        add_statistics_output(StatisticsKind::Warehouse, maker);
}

} // namespace statistics_outputs
