// The stock cards: each article's movement rows of a period with the stock it had at the start, for a range of
// articles, for one article from its window, and every movement row of one customer or supplier.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class CardGoods { Own = 1, ThirdParty = 2, Both = 3 };

/// What the card lists. A blank warehouse or deposit title lists all; no day does not limit.
struct StockCardSelection {
    bool definitive = false;
    Text<16> from_code;
    Text<16> to_code;
    DayNumber from_day;
    DayNumber to_day;
    Text<2> warehouse;
    Text<2> deposit;
    CardGoods goods = CardGoods::Both;

    /// Whether the definitive print covers every article, day, warehouse, title and goods, and so closes the cards.
    bool is_full() const;
};

/// The warehouses that the card's opening stock adds up: the chosen one, or every one of the table.
ErrorCode card_warehouses(const StockCardSelection& selection, std::vector<Text<2>>& warehouses);

/// The article's stock at the start of the card: for each warehouse of the card the take-over's stock with the rows
/// before the from-day, in the chosen deposit title or of the chosen goods, so that the opening stock and the card's
/// rows give its closing stock.
ErrorCode card_opening_stock(const StockCardSelection& selection, std::span<const Text<2>> warehouses,
                             const Text<16>& article, Quantity& opening);

/// The report of the window "Stampa delle Schede di Magazzino"; the definitive print then asks to close the cards to
/// the last day printed. `tab_separated_file` sends it there, without the dialog.
PrintOutcome print_stock_cards(const StockCardSelection& selection, ByteView conditions,
                               const std::string& tab_separated_file = {});
/// The card of one article in the preview: own goods of the reference warehouse, from the take-over.
PrintOutcome print_article_stock_card(const Text<16>& article, const std::string& tab_separated_file = {});
/// Every movement row of one customer or supplier in the selected year, in the preview.
PrintOutcome print_customer_movement_card(std::string_view party, const std::string& tab_separated_file = {});
