// What the rows page, the row detail and the descriptive rows and kits of the window of the orders to suppliers share:
// a row filled from its article with its price, its entry's article figures, the text rows below a row, and the
// current row's detail.
#pragma once

#include "app/orders/supplier/supplier_order_state.h"
#include "records/warehouse/dbmg.h"

#include <string_view>

/// The warehouse whose stock the rows' articles show: the head's receiving warehouse, the reference one when blank.
Warehouse supplier_order_warehouse(const SupplierOrderWindowState& state);

/// The row of the page from its article: its code, description and unit, no quantity, the price and discount from the
/// article by the company's choice, a running purchase promotion or the order's price list, the supplier's discount
/// class and the order's framework agreement; the head's delivery date.
void fill_supplier_order_row_from_article(SupplierOrderWindowState& state, const DBMGRecord& article,
                                          SupplierOrderRowEntry& entry);
/// The supplier's discount class on the row: its net price, or its discount.
void take_supplier_class_price(SupplierOrderWindowState& state, SupplierOrderRowEntry& entry);
/// The rest of the row's entry (a row of the store) from its article: its stored description, VAT code and rate, the
/// supplier's code of the article, the increase, the amounts, the stock figures and the minimum order; in use.
void fill_supplier_order_row_entry_from_article(SupplierOrderWindowState& state, const DBMGRecord& article,
                                                RecordId article_id, int row);

/// The row's availability: the stock, what is available after the customers' orders, what is on order after this
/// order as edited, and the stock to come.
void compute_supplier_order_row_availability(SupplierOrderWindowState& state, int row);
/// The detail page from a row of the store, as it stands.
void show_supplier_order_row_detail(SupplierOrderWindowState& state, int row);

/// The text, 40 characters a row, as text rows right after the current row; the rows below move down and the store
/// grows as it must. False when it cannot grow.
bool insert_supplier_order_description_rows(SupplierOrderWindowState& state, std::string_view text);
/// The row of the store a text row with that text: code sixteen '#', no article, in use.
void make_supplier_order_text_row(SupplierOrderWindowState& state, int row, std::string_view text);
/// Moves the rows from `first` up to `end` (not included) down by `by`; the rows they leave are cleared.
void shift_supplier_order_rows(SupplierOrderWindowState& state, int first, int end, int by);
/// Whether each row of the store is in use, as the edits of the rows take it.
std::vector<std::uint8_t> supplier_order_rows_in_use(const SupplierOrderWindowState& state);
/// The rows page shown again from the store, and the page label.
void redraw_supplier_order_rows_page(SupplierOrderWindowState& state);

/// The checks of the whole order before a save: the database's check of the order as it would be stored, then rows
/// without quantity or price (warnings), no rows; where the company confirms orders as they are accepted, the number.
ErrorCode check_supplier_order_before_save(SupplierOrderWindowState& state);

/// What the rows' dialogs need to know once they answer: the row of the store they were opened for, and how many rows
/// the description dialog took (the current row, with Ctrl the text rows below it too). The record window keeps it.
struct SupplierOrderRowDialogs {
    int kit_row = -1;
    int description_row = -1;
    int description_rows_taken = 1;
};
SupplierOrderRowDialogs& supplier_order_row_dialogs(SupplierOrderWindowState& state);
