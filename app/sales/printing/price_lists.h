// The prints of article prices: the price list of many articles in two columns of the user's choice, each with its
// price with VAT, or the kits with their components; and the sheet of one article's prices in every price list.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"
#include "records/rules/company_rules.h"

#include <cstdint>
#include <string>

/// Also the key of the articles' scan.
enum class PriceListOrder { Code = 1, Description, CategoryCode, CategoryDescription, AlternativeCode, Barcode };

enum class PriceColumn {
    SupplierList = 1, ///< the article's list price
    PurchaseList,     ///< the active supplier's purchase price
    SaleList,         ///< the sale price
    WithVat,          ///< the sale price with VAT
    ListNumber,       ///< the price of the article in the column's price list
    None,             ///< the second column only: no second price
};

struct PriceListOptions {
    bool kits = false; ///< the kits with their components, in place of the articles
    PriceListOrder order = PriceListOrder::Code;
    PriceColumn first_column = PriceColumn::SaleList;
    PriceColumn second_column = PriceColumn::None;
    bool vat_inclusive = true; ///< each price also with its VAT, unless a column is itself with VAT
    bool extended_description = false;
    /// The sale price and, beside it, the sale price less its promotional discount.
    bool discount = false;
    std::int16_t first_list = 0;  ///< of the column ListNumber
    std::int16_t second_list = 0; ///< of the second column ListNumber
    Amount rounding_step;         ///< of the prices with VAT; zero: none
    Text<16> from_code;
    Text<16> to_code;
    Text<6> category; ///< of 2 characters: the whole family
    Text<2> product_type;
    Text<6> supplier; ///< the active supplier's code
};

/// The price with VAT at the rate, each currency at its own decimals, then, with `rounds`, each half rounded to a
/// multiple of the step when the step is not zero.
AmountPair listed_price_with_vat(const CompanyRules& rules, const AmountPair& price, const Percent& rate, bool rounds,
                                 const Amount& step);

/// The report of the window "Listini". `tab_separated_file` sends it there, without the dialog.
PrintOutcome print_price_lists(const PriceListOptions& options, ByteView conditions,
                               const std::string& tab_separated_file = {});

/// The article's list, purchase and sale prices, then its price in every price list, to the preview (or to the
/// file). ok also when the article is not found, which prints nothing.
ErrorCode print_article_prices(const Text<16>& article, const std::string& tab_separated_file = {});
