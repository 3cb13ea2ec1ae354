/*
 * Prints article prices in two forms: a list of many articles or kits, and a sheet of one
 * article's prices. For the list, a PriceList object scans the article archive in the chosen
 * order, drops what the options and conditions exclude, and sends each remaining article to the
 * print as a row or as a kit with its components. The header titles, the row band and the row's
 * amounts all derive from the same options, so they must change together. VAT rates and the last
 * headings printed are kept in the object, so one object serves one print.
 */
#include "app/sales/printing/price_lists.h"

#include "app/archives/business_tables.h"
#include "app/print/print_front.h"
#include "app/print/selection_conditions.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"
#include "records/rules/article_prices.h"
#include "records/rules/discounts.h"
#include "records/rules/kit_prices.h"
#include "records/rules/rounding.h"
#include "records/tables/tbai.h"
#include "records/tables/tbct.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "resources/sales/price_lists.h"

#include <map>
#include <optional>

namespace {

// Kits are printed under this same report code and differ only in the layout.
constexpr FourCharCode list_report = "LILI"_cc;
constexpr FourCharCode kit_layout = "LILK"_cc;
constexpr FourCharCode sheet_report = "PREZ"_cc;
/// A kit lists at most this many components.
constexpr std::size_t most_components = 100;

/// The rate of each VAT code, read once a print; zero for a code the table lacks.
class VatRates {
public:
    // The entry is inserted before the table is read, so a code that is not found is remembered
    // too and is not searched for again. A blank code returns nullopt without touching the map.
    std::optional<Percent> operator()(const Text<4>& code) {
        if (code.is_blank())
            return std::nullopt;
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added) {
            TBAIRecord record{};
            const ErrorOr<RecordId> found = db::find(record, VatCodeKey::by_code, code);
            if (found.succeeded() && found.value() != 0)
                place->second = record.rate;
        }
        return place->second;
    }

private:
    std::map<std::string, std::optional<Percent>> known_;
};

// The number stored in the article counts from 1: 2 gives suppliers[1]. Anything outside 1 to 3,
// such as 0 when none is chosen, falls back to the first supplier.
const ArticleSupplier& active_supplier(const DBMGRecord& article) {
    const int n = article.active_supplier.get();
    return article.suppliers[n >= 1 && n <= 3 ? n - 1 : 0];
}

/// The article's price in the list; zero when the list has no row for it.
AmountPair list_price_of(const DBMGRecord& article, std::int16_t list) {
    // A failed read and a missing row both give zero, so the caller cannot tell them apart and the
    // print goes on.
    DBLPRecord row{};
    const ErrorOr<RecordId> found =
        db::find(row, ListPriceKey::by_list_and_article, Int16(list), Int32(article.head.number.get()));
    return found.succeeded() && found.value() != 0 ? row.price : AmountPair{};
}

// Titles have to fit 18 characters. The numbered one does for any 16-bit list number: "Listino Nr.
// " takes 12 and "-32768" takes 6.
Text<18> column_title(PriceColumn column, std::int16_t list) {
    switch (column) {
        case PriceColumn::SupplierList: return Text<18>("Listino Fornitore ");
        case PriceColumn::PurchaseList: return Text<18>("Listino d'Acquisto");
        case PriceColumn::SaleList: return Text<18>("Listino di Vendita");
        case PriceColumn::WithVat: return Text<18>("Prezzo IVA Inclusa");
        case PriceColumn::ListNumber: return Text<18>(TXFormat("Listino Nr. %d", static_cast<int>(list)));
        case PriceColumn::None: return {};
    }
    return {};
}

/// Whether the category of the article belongs to the one asked for: over its length, or the family of 2.
bool category_matches(const Text<6>& article_category, const Text<6>& wanted) {
    // The padding is trimmed first, because a padded "AB" would not be a prefix of "AB12". So "AB"
    // takes "AB12" and "AB34", "AB12" takes only the codes that begin with it, and a blank takes
    // every category.
    const std::string_view code = wanted.trimmed();
    return code.empty() || article_category.view().starts_with(code);
}

// Holds the choices of one print and what must be remembered from one article to the next. The
// constructor settles whether prices with VAT have columns of their own; run() then does the whole
// print.
class PriceList {
public:
    PriceList(const PriceListOptions& options, ByteView conditions)
        : options_(options), conditions_(conditions), rules_(company_rules()) {
        // A column that is itself with VAT leaves no other price with VAT to print.
        vat_inclusive_ = options_.vat_inclusive && options_.first_column != PriceColumn::WithVat &&
                         options_.second_column != PriceColumn::WithVat && !options_.discount;
    }

    PrintOutcome run(const std::string& tab_separated_file);

private:
    ErrorCode list_articles(ReportPrint& print);
    bool past_the_end(const DBMGRecord& article) const;
    bool selected(const DBMGRecord& article) const;
    AmountPair column_price(const DBMGRecord& article, PriceColumn column, std::int16_t list) const;
    FourCharCode row_band() const;
    bands::lili::Hdli header_values() const;
    ErrorCode print_article(ReportPrint& print, const DBMGRecord& article);
    ErrorCode print_categories(ReportPrint& print, const DBMGRecord& article);
    ErrorCode print_kit(ReportPrint& print, const DBMGRecord& kit, RecordId id);
    bool kits() const { return options_.kits; }

    // A reference, as the conditions are a view: both must outlive the object.
    const PriceListOptions& options_;
    ByteView conditions_;
    CompanyRules rules_;
    // Not the same as options_.vat_inclusive: this one is false also when a chosen column already
    // includes VAT or when the discount is printed. It decides subtitles, bands and amounts alike.
    bool vat_inclusive_;
    VatRates rates_;
    // The family and category last seen, by which print_categories knows when a heading is due.
    // They start empty, so the first article with a category gets its headings.
    std::string last_family_;
    std::string last_category_;
};

PrintOutcome PriceList::run(const std::string& tab_separated_file) {
    // The total for the progress is that of the whole article archive, so list_articles counts
    // every article it reads, not only those it prints.
    ReportPrint print({.report = list_report,
                       .layout = kits() ? kit_layout : list_report,
                       .total = db::progress_total(DBMGRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    // The kit layout takes no column titles, since the column choices do not apply to kits.
    if (kits())
        print.header();
    else
        print.header(header_values());
    const ErrorCode listed = list_articles(print);
    // A cancelled print is not an error to report: it goes on to finish(), which closes the print
    // and gives the outcome.
    if (listed.failed() && listed != ER_PRINT_CANCELLED) {
        report_error(listed, list_report);
        return PrintOutcome::Failed;
    }
    return print.finish();
}

bands::lili::Hdli PriceList::header_values() const {
    // The four subtitles stand over the first price, the first with VAT, the second price and the
    // second with VAT. Their leading blanks fill 12 characters, which aligns them to the right.
    bands::lili::Hdli header{};
    header.first_title = column_title(options_.first_column, options_.first_list);
    // The discount print has fixed columns, the sale price and the net one, so the second column's
    // choice is ignored and no subtitle for VAT is set.
    if (options_.discount) {
        header.second_title = Text<18>("Listino di Vendita");
        header.first_subtitle = Text<12>("     Vendita");
        header.third_subtitle = Text<12>("       Netto");
        return header;
    }
    header.second_title = column_title(options_.second_column, options_.second_list);
    // A price that already includes VAT must not be headed "Netto", so its subtitle stays blank.
    if (options_.first_column != PriceColumn::WithVat) {
        header.first_subtitle = Text<12>("       Netto");
        if (vat_inclusive_)
            header.second_subtitle = Text<12>(" IVA Inclusa");
    }
    if (options_.second_column != PriceColumn::WithVat && options_.second_column != PriceColumn::None) {
        header.third_subtitle = Text<12>("       Netto");
        if (vat_inclusive_)
            header.fourth_subtitle = Text<12>(" IVA Inclusa");
    }
    return header;
}

ErrorCode PriceList::list_articles(ReportPrint& print) {
    const bool by_category =
        options_.order == PriceListOrder::CategoryCode || options_.order == PriceListOrder::CategoryDescription;
    // The scan needs its key when it is built, and the key depends on the order, hence the
    // optional filled in the switch.
    std::optional<db::Scan<DBMGRecord>> scan;
    switch (options_.order) {
        case PriceListOrder::Description: scan.emplace(ArticleKey::by_description); break;
        case PriceListOrder::CategoryCode: scan.emplace(ArticleKey::by_category_and_code); break;
        case PriceListOrder::CategoryDescription: scan.emplace(ArticleKey::by_category_and_description); break;
        case PriceListOrder::AlternativeCode: scan.emplace(ArticleKey::by_alternative_code); break;
        case PriceListOrder::Barcode: scan.emplace(ArticleKey::by_barcode); break;
        case PriceListOrder::Code:
        default:
            scan.emplace(ArticleKey::by_code);
            // Starting at the first code wanted spares reading the articles before it. The other
            // orders read them, and selected() leaves them out.
            if (!options_.from_code.is_blank())
                scan->from(ArticleKey::by_code(options_.from_code));
            break;
    }
    // Starting at the category is also what lets past_the_end stop at the first article outside
    // it: without this, an earlier category would end the list at once.
    if (by_category && !options_.category.is_blank())
        scan->from(ArticleKey::by_category_and_code(options_.category));
    std::int32_t counter = 0;
    while (const DBMGRecord* found = scan->next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        // The pointer belongs to the scan, while printing the article makes further searches in
        // the archives, so the row is worked on as a copy.
        const DBMGRecord article = *found;
        // Tested before selected(): an article past the end stops the scan, while one that is
        // merely not selected is skipped and the scan continues.
        if (past_the_end(article))
            break;
        if (!selected(article))
            continue;
        const ErrorCode printed = kits() ? print_kit(print, article, scan->id()) : print_article(print, article);
        // The printing error is the one returned; the scan's own status is taken and dropped.
        if (printed.failed()) {
            (void)scan->status();
            return printed;
        }
    }
    // next() returns null both at the end and on a failed read, so the status must be checked
    // before the list counts as complete.
    TRY(scan->status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

// Only the orders whose key follows the limit can stop early. By code, the list ends after
// to_code; by category, after the last article of the one asked for, whose articles lie together.
// A blank limit never ends the scan.
bool PriceList::past_the_end(const DBMGRecord& article) const {
    switch (options_.order) {
        case PriceListOrder::Code: return !options_.to_code.is_blank() && article.code.view() > options_.to_code.view();
        case PriceListOrder::CategoryCode:
        case PriceListOrder::CategoryDescription: return !category_matches(article.category, options_.category);
        default: return false;
    }
}

bool PriceList::selected(const DBMGRecord& article) const {
    const std::string_view code = article.code.view();
    // Both limits are tested here whatever the order, because in a scan by description, say, codes
    // come in no useful sequence.
    if ((!options_.from_code.is_blank() && code < options_.from_code.view()) ||
        (!options_.to_code.is_blank() && code > options_.to_code.view()))
        return false;
    if (!category_matches(article.category, options_.category))
        return false;
    // The product type and the supplier narrow only the list of articles; the window locks both
    // fields for kits.
    if (!kits()) {
        if (!options_.product_type.is_blank() && article.product_type != options_.product_type)
            return false;
        if (!options_.supplier.is_blank() && active_supplier(article).code != options_.supplier)
            return false;
    }
    // Kits and other articles never mix: each print takes only its own type.
    if ((article.type.get() == ArticleType::Kit) != kits())
        return false;
    // Only an explicit No excludes the article; any other stored value lets it through.
    if (article.is_in_price_lists.get() == YesNo::No)
        return false;
    return match_record_filter(DBMGRecord::archive_code, bytes_of(article), conditions_);
}

AmountPair PriceList::column_price(const DBMGRecord& article, PriceColumn column, std::int16_t list) const {
    switch (column) {
        case PriceColumn::SupplierList: return article.list_price;
        case PriceColumn::PurchaseList: return active_supplier(article).price;
        case PriceColumn::SaleList: return article.sale_price;
        case PriceColumn::WithVat: return article.price_with_vat;
        case PriceColumn::ListNumber: return list_price_of(article, list);
        case PriceColumn::None: return {};
    }
    return {};
}

// ROL5 is the discount row. Otherwise the band follows the number of prices: ROLI for one, ROL2
// for one and its VAT price, ROL3 for two, ROL4 for two each with VAT.
FourCharCode PriceList::row_band() const {
    if (options_.discount)
        return "ROL5"_cc;
    const bool two_columns = options_.second_column != PriceColumn::None;
    if (vat_inclusive_)
        return two_columns ? "ROL4"_cc : "ROL2"_cc;
    return two_columns ? "ROL3"_cc : "ROLI"_cc;
}

ErrorCode PriceList::print_article(ReportPrint& print, const DBMGRecord& article) {
    // One record type serves all five row bands; fields that the chosen band does not need stay
    // empty or are filled regardless.
    bands::lili::Rol4 row{};
    // The copy comes first so that the amounts computed below are not overwritten by a field of
    // the same name.
    FVCopyMatchingFields(ConstRecordDescriptor(article), RecordDescriptor(row));
    const Percent rate = rates_(article.vat_code).value_or(Percent{});
    row.vat_rate = rate;
    const auto with_vat = [&](const AmountPair& price) {
        return listed_price_with_vat(rules_, price, rate, options_.vat_inclusive, options_.rounding_step);
    };
    // Here the chosen columns are not consulted: the prices are the sale price and the same price
    // less the promotional discount.
    if (options_.discount) {
        row.first_price = article.sale_price;
        row.second_price = price_less_discount(rules_, article.sale_price, article.promotional_discount.view());
    } else {
        row.first_price = column_price(article, options_.first_column, options_.first_list);
        row.second_price = column_price(article, options_.second_column, options_.second_list);
        if (vat_inclusive_) {
            row.first_with_vat = with_vat(row.first_price);
            if (options_.second_column != PriceColumn::None)
                row.second_with_vat = with_vat(row.second_price);
        }
    }
    // Headings come before the row, and after the amounts are ready, so that they stand above the
    // first article of their group.
    TRY(print_categories(print, article));
    if (!print.band(row_band(), row))
        return ER_PRINT_CANCELLED;
    if (options_.extended_description && !article.long_description.is_blank() && !print.band("RLDA"_cc, article))
        return ER_PRINT_CANCELLED;
    return ok;
}

/// In the orders by category, the family's heading and then the category's, each once, where the table has them.
ErrorCode PriceList::print_categories(ReportPrint& print, const DBMGRecord& article) {
    if (options_.order != PriceListOrder::CategoryCode && options_.order != PriceListOrder::CategoryDescription)
        return ok;
    // The family is the first 2 characters: for "AB12" it is "AB". If "AB34" follows, only the
    // category heading is printed, as the family has not changed.
    const std::string family(article.category.view().substr(0, 2));
    const std::string category(article.category.view());
    const auto heading = [&](const std::string& code) -> ErrorCode {
        TBCTRecord record{};
        const RecordId found = TRY_VALUE(db::find(record, ProductCategoryKey::by_code, Text<6>(code)));
        if (found != 0 && !print.band("RLCT"_cc, record))
            return ER_PRINT_CANCELLED;
        return ok;
    };
    if (family != last_family_) {
        // Remembered before the search, so a family that the table lacks is searched for once and
        // not for each of its articles.
        last_family_ = family;
        TRY(heading(family));
    }
    if (category != last_category_) {
        last_category_ = category;
        // An article filed directly under the family, with category "AB", would otherwise get the
        // same heading twice.
        if (without_padding(category) != without_padding(family))
            TRY(heading(category));
    }
    return ok;
}

// Works out all the components before printing any. Two components of 100 at 22% and 50 at 10%
// give a total of 150 and, before any rounding step, 122 + 55 = 177 with VAT.
ErrorCode PriceList::print_kit(ReportPrint& print, const DBMGRecord& kit, RecordId id) {
    std::vector<DBMXRow> rows;
    TRY(db::read_rows(rows, id));
    // Components over the limit are neither printed nor counted in the totals.
    if (rows.size() > most_components)
        rows.resize(most_components);
    // The rows wait here because the head is printed above them and carries totals known only
    // after the last one.
    std::vector<bands::lilk::Rolk> components;
    bands::lilk::Rodk head{};
    FVCopyMatchingFields(ConstRecordDescriptor(kit), RecordDescriptor(head));
    for (const DBMXRow& row : rows) {
        DBMGRecord article{};
        const ErrorOr<RecordId> found = db::find(article, ArticleKey::by_code, row.article);
        if (found.failed())
            return found.error();
        // A component whose article no longer exists gives no row and adds nothing to the totals.
        if (found.value() == 0)
            continue;
        const AmountPair value = kit_row_value(rules_, {.quantity = row.quantity,
                                                        .price = row.price,
                                                        .discount = row.discount,
                                                        .standing_price = article.sale_price});
        add_amount_pair(rules_, value, head.total);
        // The total with VAT is the sum of each component's amount with its own VAT.
        if (const std::optional<Percent> rate = rates_(article.vat_code))
            add_amount_pair(rules_,
                            listed_price_with_vat(rules_, value, *rate, options_.vat_inclusive, options_.rounding_step),
                            head.total_with_vat);
        bands::lilk::Rolk component{};
        FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(component));
        component.description = Text<36>(article.description.view().substr(0, 36));
        component.amount = value;
        components.push_back(component);
    }
    if (!print.band("RODK"_cc, head))
        return ER_PRINT_CANCELLED;
    for (const bands::lilk::Rolk& component : components)
        if (!print.band("ROLK"_cc, component))
            return ER_PRINT_CANCELLED;
    return ok;
}

bands::prez::Ropr price_row(std::string_view title, const AmountPair& price) {
    return {.title = Text<22>(title), .price = price};
}

} // namespace

// The step applies to one half of the pair only: the second when the currency of the session's
// fiscal year is the euro, otherwise the first. The other half keeps the plain result. With a step
// of 0.05, 12.34 becomes 12.35.
AmountPair listed_price_with_vat(const CompanyRules& rules, const AmountPair& price, const Percent& rate, bool rounds,
                                 const Amount& step) {
    AmountPair gross = price_with_vat(rules, price, rate);
    if (rounds && !step.is_zero()) {
        Amount& shown = rules.currency_of(session().fiscal_year) == AccountCurrency::Euro ? gross.second : gross.first;
        round_to_step_if_set(Rounding::HalfUp, shown, step);
    }
    return gross;
}

PrintOutcome print_price_lists(const PriceListOptions& options, ByteView conditions,
                               const std::string& tab_separated_file) {
    // The object lasts for this one statement, within the life of the options and conditions it
    // refers to.
    return PriceList(options, conditions).run(tab_separated_file);
}

ErrorCode print_article_prices(const Text<16>& code, const std::string& tab_separated_file) {
    DBMGRecord article{};
    // The article is sought before the print starts, so an unknown code opens nothing, while a
    // failed read is returned to the caller.
    if (TRY_VALUE(db::find(article, ArticleKey::by_code, code)) == 0)
        return ok;
    ReportPrint print({.report = sheet_report,
                       .total = db::progress_total(DBLIRecord::archive_code),
                       .preview_only = tab_separated_file.empty(),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return ok;
    print.header(bands::prez::Hdpr{.article = article.code, .description = article.description});
    // The first band refused stops the others, but the print must still be finished before
    // returning.
    if (!print.band("ROPR"_cc, price_row("Listino del Fornitore ", article.list_price)) ||
        !print.band("ROPR"_cc, price_row("Listino di Acquisto ", active_supplier(article).price)) ||
        !print.band("ROPR"_cc, price_row("Listino di Vendita", article.sale_price))) {
        (void)print.finish();
        return ok;
    }
    db::Scan<DBLIRecord> price_lists(PriceListKey::by_number);
    std::int32_t counter = 0;
    while (const DBLIRecord* list = price_lists.next()) {
        print.progress(++counter);
        bands::prez::Ropr row = price_row(TXFormat("Listino nr. %d", static_cast<int>(list->number.get())),
                                          list_price_of(article, list->number.get()));
        // Only the numbered lists have a name; the three fixed prices above leave it blank. A list
        // without a row for the article is still printed, with a zero price.
        row.list_name = list->description;
        if (!print.band("ROPR"_cc, row))
            break;
    }
    // The loop ends at the last list, at a refused band or at a failed read. Only the last of
    // these is returned as an error, after the print is finished.
    const ErrorCode read = price_lists.status();
    (void)print.finish();
    return read;
}
