// What the prints of orders to suppliers and from customers share: the job that prints each copy on pages of its
// own, the records the page bands take their fields from, the captions beside the values, the rows as printed
// (joined when the company asks for it), the town line of an address, and the code under which the active supplier
// knows an article.
#pragma once

#include "app/print/copy_pages.h"
#include "app/print/print_front.h"
#include "database/types.h"
#include "records/core/tbva.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The print dialog for one type's orders and one job, closed on every path.
class OrderPrintJob {
public:
    struct Options {
        std::int32_t orders = 1;   ///< for the progress bar
        bool preview_only = false; ///< straight to the preview, without the dialog
    };

    explicit OrderPrintJob(const ReportRequest& request) : print_(request) {}

    bool started() const { return print_.started(); }
    PrintOutcome outcome() const { return print_.outcome(); }
    ReportPrint& report() { return print_; }

    /// Ends the page of the copy printed last, when there is one: each copy begins on a page of its own, numbered from
    /// 1. False once the user has cancelled.
    [[nodiscard]] bool start_copy();
    /// PrintOutcome::Completed only when every page reached its destination.
    PrintOutcome finish();

private:
    ReportPrint print_;
    CopyPages copies_;
};

/// The request of the print `report` of a type's orders on `layout`, on the type's printer class.
ReportRequest order_print_request(FourCharCode report, FourCharCode layout, const TBTDRecord& type,
                                  const OrderPrintJob::Options& options);

/// Each copy on its own pages (a count outside 1..99 prints one): `print_copy(copy)` fills the copy's pages, and its
/// last page's footer is printed after it. 0, or ER_PRINT_CANCELLED when any copy was cancelled; another failure is
/// the order's (its figures cannot be made), told by the caller.
ErrorCode print_order_copies(OrderPrintJob& job, int copies, const std::function<ErrorCode(int copy)>& print_copy);

/// Closes the job of an order printed for its numbering, telling the user of a failure that is not a cancellation
/// under `report`. True only when every copy printed and reached its destination.
bool finish_order_print(OrderPrintJob& job, ErrorCode printed, FourCharCode report);

/// The records that the page bands take their fields from, read once for each copy: those the order's head names.
struct OrderPrintSources {
    std::optional<DBCFRecord> party; ///< the customer or the supplier
    std::optional<TBVARecord> currency;
    std::optional<DBBARecord> party_bank;
    std::optional<DBBZRecord> company_bank;
    std::optional<DBBARecord> company_branch;
    std::optional<TBPGRecord> term;
};

/// What an order's head names for its print.
struct OrderPrintCodes {
    const Text<6>& party;
    const Text<2>& currency;
    const Text<6>& party_bank;
    const Text<6>& company_bank;
    const Text<8>& payment_term;
    /// The internal error recorded, with the order's number, when the party cannot be read: the order prints with
    /// what its head holds of it.
    FourCharCode party_missing;
    std::int32_t number;
};
OrderPrintSources read_order_print_sources(const OrderPrintCodes& codes);

/// Copies into a page band the fields of the party, the currency, the party's bank and the payment term.
void copy_order_party_fields(RecordDescriptor band, const OrderPrintSources& sources);
/// Copies into a page band the company's bank and the firm's fields, with the firm's town line (FTWN).
void copy_order_firm_fields(RecordDescriptor band, const OrderPrintSources& sources);

/// The text into the band's field of that code, cleared first; a band without the field is left as it is.
void put_band_text(RecordDescriptor band, FourCharCode code, std::string_view text);

/// An address that the order names apart from the party's: printed under its title, or not at all.
bool names_address(const Text<40>& name, const Text<40>& address);

/// A caption of the page that stands beside a value (the VAT numbers, the terms, the banks, the carrier): a value left
/// blank prints without its caption.
struct OrderValueCaption {
    FourCharCode caption;
    FourCharCode text;
    FourCharCode value;
};
void put_value_captions(RecordDescriptor band, std::span<const OrderValueCaption> captions);

/// The currency of the amounts: an order in a foreign currency holds its values in that currency.
std::string order_currency_name(const Text<2>& code, const std::optional<TBVARecord>& currency);

/// A row's own fields in the row band, with those of its article and of the order's currency. False for a text row
/// (its code in `article_field` begins with '#'), which prints without its code and without amounts.
bool fill_order_row_fields(RecordDescriptor band, ConstRecordDescriptor row, FourCharCode article_field,
                           const std::optional<DBMGRecord>& article, const OrderPrintSources& sources);

/// A row's amounts in the row band: gross (IMLO), discount (IMSC), net (IMPN) and the discount on the unit (IMDU).
void put_order_row_amounts(RecordDescriptor band, const AmountPair& gross, const AmountPair& discount,
                           const AmountPair& net, const AmountPair& unit_price, const AmountPair& net_unit_price);

/// The article of a printed row as `warehouse` holds it; none for a text row or one that names no article found.
std::optional<DBMGRecord> printed_row_article(Warehouse warehouse, const Text<16>& article);

/// A row as the order prints it, with its amounts.
template <class Row, class Amounts>
struct PrintedOrderRow {
    Row row;
    Amounts amounts;
};

/// Whether the order shows a row: one of some quantity, or one marked to print even without.
template <class Row>
bool prints_order_row(const Row& row) {
    return has(row.flags.get(), decltype(row.flags.get())::Printed) || !row.quantity.is_zero();
}

/// The rows of equal article, description, unit, price and discount joined into one, in the order of their first
/// appearance, with the `quantities` of the row and the `sums` of its amounts added up. Only the rows that print.
template <class Row, class Amounts>
std::vector<PrintedOrderRow<Row, Amounts>>
group_order_rows(const CompanyRules& rules, std::span<const Row> rows, std::span<const Amounts> amounts,
                 std::span<Quantity Row::*const> quantities, std::span<AmountPair Amounts::*const> sums) {
    const auto same = [](const Row& a, const Row& b) {
        return a.article == b.article && a.description == b.description && a.unit == b.unit &&
               a.unit_price == b.unit_price && a.discount == b.discount;
    };
    std::vector<PrintedOrderRow<Row, Amounts>> groups;
    for (std::size_t n = 0; n < rows.size() && n < amounts.size(); ++n) {
        const Row& row = rows[n];
        if (!prints_order_row(row))
            continue;
        const auto group = std::ranges::find_if(groups, [&](const auto& each) { return same(each.row, row); });
        if (group == groups.end()) {
            groups.push_back({.row = row, .amounts = amounts[n]});
            continue;
        }
        for (const auto quantity : quantities)
            add_quantity(rules, row.*quantity, group->row.*quantity);
        for (const auto sum : sums)
            add_amount_pair(rules, amounts[n].*sum, group->amounts.*sum);
    }
    return groups;
}

/// The rows that print, each with its amounts, as they stand.
template <class Row, class Amounts>
std::vector<PrintedOrderRow<Row, Amounts>> ungrouped_order_rows(std::span<const Row> rows,
                                                                std::span<const Amounts> amounts) {
    std::vector<PrintedOrderRow<Row, Amounts>> printed;
    for (std::size_t n = 0; n < rows.size() && n < amounts.size(); ++n)
        if (prints_order_row(rows[n]))
            printed.push_back({.row = rows[n], .amounts = amounts[n]});
    return printed;
}

/// "25121 Brescia (BS)": the postcode, the town and the province of an address on one line.
std::string order_town_line(std::string_view postcode, std::string_view town, std::string_view province);

/// The code under which the supplier knows the article: that of its active supplier, the first when the article
/// names none of the three.
const Text<16>& active_supplier_article_code(const DBMGRecord& article);
