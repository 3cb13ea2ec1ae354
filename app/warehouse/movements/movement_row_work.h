// What the row work entries, the rows and detail forms and the kit explosion of the stock movement window share: the
// head's warehouse and date as typed, the lots of a row of the store, an article's stock as a row sees it, and the
// prices, units and values with VAT that a row takes from its article.
#pragma once

#include "app/warehouse/movements/movement_state.h"
#include "records/warehouse/dbmg.h"

/// The page forms of the movement window, null while it is closed.
FormView* movement_head_form(const MovementWindowState& state);
FormView* movement_rows_form(const MovementWindowState& state);
FormView* movement_detail_form(const MovementWindowState& state);

/// The warehouse that the rows' articles are read for: type 1 the entry warehouse, type 3 the one warehouse, the
/// others the exit one; as the head form shows it, or as the record holds it while the window is closed.
Warehouse movement_warehouse(const MovementWindowState& state);
/// The movement's date as the head form shows it, or as the record holds it.
DayNumber movement_date(const MovementWindowState& state);

/// The lots of a row of the store; the list grows with the store.
LotList& row_lots(MovementWindowState& state, int row);
/// The store has room for `rows` entries at least, in whole pages; new entries are clear. False when it cannot grow.
bool ensure_store_rows(MovementWindowState& state, int rows);

/// The lots of the rows with an article managed by lots, by the number that each row gets among the rows stored.
db::MovementLots movement_lots_of(const MovementWindowState& state);

/// The stock figures of a row: those of its article, and those after the movement as edited.
struct RowStock {
    Quantity stock;
    Quantity available;
    Quantity committed;
    Quantity third_parties;
};
/// The figures of a row of the store after the movement as edited: its article's stored figures less the rows as
/// they were loaded, plus the rows as they now stand.
RowStock compute_row_stock(const MovementWindowState& state, int row);
/// The article's stock in the block of the year in use, and its quantities per class of deposit title: the titles 01
/// to 30, or 50 to 59 when the causal moves goods of third parties.
RowStock sum_title_classes(const MovementWindowState& state, const DBMGRecord& article);
/// The entry's stored figures from its article.
void take_article_stock(const MovementWindowState& state, MovementRowEntry& entry, const DBMGRecord& article);

/// The quantity in the article's unit: by the conversion factor when the row is in the article's second unit.
Quantity compute_fiscal_quantity(const Text<4>& unit, const Quantity& quantity, const MovementRowEntry& entry);
/// Whether the row's values are per second unit, which the conversion factor turns into article units.
bool in_second_unit(const MovementRowEntry& entry);
/// Each half of the value with its VAT, the VAT rounded at the prices' decimals.
AmountPair calc_vat_inclusive(const AmountPair& value, const Percent& rate);
/// The sale price less the promotional discount.
AmountPair net_sale_price(const DBMGRecord& article);
/// The purchase price of the article's active supplier.
AmountPair purchase_price(const DBMGRecord& article);
/// The unit value that a causal proposes: the net sale price for customer returns and sales, the purchase price for
/// the other causals; without a causal, the net sale price for an unload and the purchase price otherwise.
AmountPair price_for_causal(const DBMGRecord& article, int causal_type, MovementType type);
/// The causal type of the movement's causal, 0 when none was read.
int movement_causal_type(const MovementWindowState& state);

/// A row filled from its article: code, description, unit, quantity 0 and the causal's price (not its lot mark).
void new_row_from_article(const MovementWindowState& state, const DBMGRecord& article, MovementRowEntry& entry);
/// The rest of the row from its article: units, agent, VAT, stock and, with prices, the values that the causal
/// asks for; then the totals.
void fill_row_from_article(MovementWindowState& state, int row, const DBMGRecord& article, bool with_prices);
/// Total and total with VAT from the quantity and the unit values.
void compute_row_totals(MovementRowEntry& entry);
/// The quantity changed: fiscal quantity, totals and lot mark.
void quantity_changed(MovementWindowState& state, int row);

/// The entry of a row of the store into the rows page, when the row is on the page shown, and drawn again.
void show_entry_row(MovementWindowState& state, int row);
