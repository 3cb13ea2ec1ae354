// The price-list change: one price of a range of articles varied by a percentage expression or set to a fixed price,
// in place or generated into another list from a source list, with the prices that follow from it.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The four prices a change reads or writes: three kept in the article, and the numbered lists.
enum class PriceListKind {
    Catalogue = 1, ///< "Listino del Fornitore"
    Purchase = 2,  ///< "Listino d'Acquisto", of the article's current supplier
    Sale = 3,      ///< "Listino di Vendita"
    Numbered = 4,  ///< "Listino Numero"
};

/// Anything else reads as the numbered lists, the window's default.
PriceListKind price_list_kind(int value);

struct PriceChange {
    bool generate = false; ///< otherwise the list is varied in place
    PriceListKind target = PriceListKind::Numbered;
    PriceListKind source = PriceListKind::Catalogue; ///< only when generating
    std::int16_t target_list = 0;
    std::int16_t source_list = 0;
    bool fixed_price = false; ///< otherwise by the expression
    bool recalculate = false; ///< the prices that follow from an article's own price
    Rounding rounding = Rounding::Up;
    Text<16> from_code, to_code;
    /// Blank does not narrow; otherwise the article's field begins with what was typed.
    Text<6> category;
    Text<2> product_type;
    Text<6> supplier;
    DiscountText variation; ///< as a discount expression, a rise unless it begins with "-"
    AmountPair step;        ///< a zero half is not rounded
    AmountPair fixed;
};

/// How a source price reaches a list kept in another currency: the first half divided by one value, the second
/// multiplied by the other.
struct ListConversion {
    Amount divisor;
    Amount multiplier;
};

/// Why an article kept its price.
enum class PriceRefusal { None, ZeroExchange, Negative, Overflow };

struct VariedPrice {
    AmountPair price;
    PriceRefusal refusal = PriceRefusal::None;
};

/// The new price from the source one: a zero half stays zero; then the conversion, then the rounding step. A fixed
/// price is taken as it stands.
VariedPrice vary_price(const CompanyRules& rules, const PriceChange& change, const AmountPair& source,
                       const std::optional<ListConversion>& conversion);

/// The prices that follow from the one changed in the article: from the catalogue price the purchase, sale and VAT
/// prices, from the purchase price the last two, from the sale price the one with VAT.
void recalc_dependent_prices(const CompanyRules& rules, DBMGRecord& article, PriceListKind changed,
                             const Percent& vat_rate);

struct PriceChangeOutcome {
    int changed = 0;
    bool cancelled = false;
    /// The failure that stopped the run, and the last article whose price was changed before it.
    ErrorCode failure;
    std::string last_changed;
    std::vector<std::string> refused; ///< "code (why)"
    std::vector<std::string> locked;  ///< in use by another workstation, skipped
};

/// What a run tells the screen as it goes, with the articles read so far; false stops it before that article.
using PriceChangeProgress = std::function<bool(int read, const Text<16>& code)>;

/// Whether the numbered lists that the change names exist: msg::price_list_missing otherwise.
ErrorCode check_price_lists(const PriceChange& change);
/// Each article of the range is read, changed and written in a transaction of its own, so that it is wholly old or
/// wholly new; the transactions are committed in batches. A failure stops the run.
PriceChangeOutcome change_prices(const CompanyRules& rules, const PriceChange& change,
                                 const PriceChangeProgress& progress = {});

/// The window "Variazione dei Listini", and the price lists' way to open it preset for one list.
void register_price_utilities();
