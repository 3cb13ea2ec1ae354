// What the window of the orders to suppliers keeps while it is open, shared by its handler, the field procedures of
// its head, rows and row detail, its description and kit dialogs, the availability check and the print; and the
// operations on the rows that they share.
#pragma once

#include "app/orders/order_entries.h"
#include "app/orders/order_head.h"
#include "app/orders/order_load.h"
#include "app/orders/order_window_state.h"
#include "app/shell/archive_desc.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/flags.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/rules/company_rules.h"
#include "records/rules/order_totals.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "resources/orders/supplier_order_rows.h"
#include "resources/orders/supplier_orders.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DialogObject;

/// Rows of a page of the rows form; a longer order goes on in further pages.
inline constexpr int supplier_order_page_rows = 100;
/// The rows form has nine fields a row: row = (field number - 1) / 9.
inline constexpr int supplier_order_row_fields = 9;

/// A row of the window's store of rows: what the rows page shows, then what the row knows of its article, its
/// amounts, its stock figures after the order as edited, and what the stored row holds that no form shows.
struct SupplierOrderRowEntry {
    SupplierOrderRowsRow
        shown;                ///< RACA RADE RAUM RAQT RAPU RASC RADP RAQE RAQV, copied to and from the page as a block
    Text<40> description;     ///< RADE of the detail page, the one stored
    Text<10> counter_account; ///< as stored, or the article's for a row filled from it
    Text<30> reference;       ///< RARI
    Text<4> vat_code;         ///< RACI
    Text<16> supplier_code;   ///< the supplier's code of the article, shown first on the detail page
    Text<16> agreement;       ///< RAGS
    Percent increase;         ///< RAMA
    AmountPair gross;         ///< FAPT: price times quantity
    AmountPair discount;      ///< FASC: of the row's discount
    AmountPair net;           ///< FAPN: gross less discount, with the increase
    Quantity stock;           ///< of the article, in the receiving deposit title when the head names one
    Quantity stock_shown;     ///< FAGI
    Quantity available;       ///< FADI
    Quantity on_customer_orders;  ///< FAOC
    Quantity on_supplier_orders;  ///< as the article holds it
    Quantity on_order_corrected;  ///< FAOF: with this order as edited in place of the order as loaded
    Quantity future_stock;        ///< FAFU
    Quantity not_deliverable;     ///< RAQN
    Quantity loaded_quantity;     ///< ordered as the order was loaded: the article's on-order quantity holds it
    AmountPair net_unit_price;    ///< after the row's discount, the increase and the global discount
    Quantity fiscal_quantity;     ///< the ordered quantity, as saved
    AmountPair fiscal_unit_price; ///< the net unit price, as saved
    Quantity ordered;             ///< for the totals
    Quantity delivered;           ///< for the totals
    Quantity minimum_quantity;    ///< the article's minimum order
    Int32 article_id;             ///< 0 none, -1 a text row of a kit
    Int32 loaded_article_id;      ///< as the order was loaded
    Stored<OrderEntryFlags> flags;
    Quantity delivered_elsewhere; ///< the part of the received quantity that no load accounts for, kept as stored
    Percent vat_rate;
    Int32 row_flags = window_row_flags; ///< the stored row's low four bits
    /// The row's number when the order was loaded, 0 for a row added since: the save re-points the loads' links.
    Int16 loaded_row;
    /// Whether the article's on-order quantity counted the row as loaded: only a confirmed order's rows are.
    bool loaded_counted = false;

    bool in_use() const { return has(flags.get(), OrderEntryFlags::InUse); }
    bool has_vat_code() const { return has(flags.get(), OrderEntryFlags::HasVatCode); }
    bool is_blank() const { return shown.raca.is_blank(); }
    bool is_text() const { return shown.raca[0] == '#'; }
    /// A row of goods: a code that is neither blank nor of a text row.
    bool is_article() const { return !is_blank() && !is_text(); }
};

/// An order to a supplier as the steps of both kinds of order read it: its stored row and the codes of its rows page
/// (its rows keep nothing beyond what those of both kinds keep), and where its window does otherwise: the answers that
/// price its rows again, the fields of its numbers, the number that a save draws.
struct SupplierOrderSide {
    using Row = DBRARow;
    using Entry = SupplierOrderRowEntry;
    static constexpr OrderPageRowFields<SupplierOrderRowsRow> page{
        &SupplierOrderRowsRow::raca, &SupplierOrderRowsRow::rade, &SupplierOrderRowsRow::raum,
        &SupplierOrderRowsRow::raqt, &SupplierOrderRowsRow::rapu, &SupplierOrderRowsRow::rasc,
        &SupplierOrderRowsRow::radp, &SupplierOrderRowsRow::raqe, &SupplierOrderRowsRow::raqv};
    template <class StoredRow, class KeptEntry, class Visit>
    static void visit_own(StoredRow&, KeptEntry&, Visit&&) {}
    static void load_own(const DBRARow&, SupplierOrderRowEntry&) {}
    static void copy_own(SupplierOrderRowEntry&) {}
    /// The rows are priced again by a new supplier's discount class only when the user answers "Sì".
    static constexpr RepriceOn reprices_on = RepriceOn::Yes;
    static constexpr OrderNumberFields numbers{.internal_number = "AQNI"_cc,
                                               .date = "AQDT"_cc,
                                               .number = "AQNP"_cc,
                                               .confirm_command = "COAQ"_cc,
                                               .type_missing = msg::order_type_missing};
    /// A save keeps whatever number was drawn last, for whichever order.
    static constexpr bool draws_for_the_order_shown = false;
};

/// Shared by the handler and the field procedures of the window of the orders to suppliers; gone when it closes. Its
/// current row is within the page shown; the head as loaded gives back the exchange rate, the accounting causal, the
/// carrier code, the partial delivery and the pairs that the pages leave out.
struct SupplierOrderWindowState : OrderWindowState<DBAQRecord> {
    std::optional<Text<4>> supplier_vat_code; ///< the supplier's own VAT code, which new rows take
    /// The customer edition's transmission: -1 or 0 as handed to the distributor's.
    std::int32_t transmission_mode = 0;
};

/// The state of the window of that descriptor.
SupplierOrderWindowState& supplier_order_state(ArchiveDesc& archive);
/// The descriptor of the orders to suppliers, when their record window is open; for procedures that are handed none.
ArchiveDesc* open_supplier_order_archive();

/// A row of the store, from 0.
SupplierOrderRowEntry& order_row_entry(ArchiveDesc& archive, int row);
/// The number of rows in the store (the pages' rows).
int order_row_count(const ArchiveDesc& archive);
/// The row of the store that the caret is in: the current row of the page shown.
int current_store_row(const SupplierOrderWindowState& state);
/// The store has room for `rows` entries at least, in whole pages; new entries are clear. False when it cannot grow.
bool ensure_order_rows(SupplierOrderWindowState& state, int rows);

/// The VAT number beside the party to invoice, which the order does not keep: that party's, or the company's when the
/// company itself is invoiced.
void show_invoicing_vat_number(const SupplierOrderWindowState& state);

/// A new entry: blank texts, zero numbers, no date, the row flags 15.
void clear_order_row_entry(SupplierOrderRowEntry& entry);
/// A row of the page blanked: code, description, unit and discount, quantities, price and date.
void clear_supplier_order_form_row(SupplierOrderRowsRow& row);
/// The row of the store into the rows page, when the row is on the page shown, and drawn again.
void show_order_row(SupplierOrderWindowState& state, int row);
/// The rows page shown again from the store.
void redraw_order_rows(SupplierOrderWindowState& state);

// Amounts and totals (supplier_order_totals.cpp)

/// The entry's gross, discount, net and net unit price from its price, quantity, discount and increase, under the
/// global discount as last accepted. A failure (an amount too large) keeps the amounts it had and is answered.
ErrorCode recompute_supplier_order_row_entry(SupplierOrderWindowState& state, SupplierOrderRowEntry& entry);
/// Every entry in use with a VAT code again, after the global discount changed.
void recompute_supplier_order_row_entries(SupplierOrderWindowState& state);
/// The figures of the order from its entries, under the head as shown: the VAT summary and what is received and to
/// receive. Fails as compute_order_vat_summary does.
ErrorOr<OrderFigures> compute_supplier_order_figures(const SupplierOrderWindowState& state);
/// The totals part of the detail page; a failure (a ninth VAT code) is shown in the page's place of the totals as
/// zeros and answered.
ErrorCode refresh_supplier_order_totals(SupplierOrderWindowState& state);
/// AQTS of the head and of the detail page: the sum of the four charges.
void sum_supplier_order_charges(SupplierOrderWindowState& state);
/// The global discount AQCS as last accepted: the rows' amounts and the summary take it.
void set_supplier_order_global_discount(SupplierOrderWindowState& state, const DiscountText& discount);
/// The entry of a stored row, as the print and the lists build it outside the window: the row as loaded and its
/// amounts under the head's global discount.
SupplierOrderRowEntry entry_of_stored_row(const CompanyRules& rules, const DBRARow& row,
                                          const DiscountText& global_discount);

// Loading and collecting (supplier_order_load.cpp)

/// What the entry takes from its article: its stock (in the head's receiving deposit title when it names one), the
/// supplier's code of it, what it has on order from customers and suppliers, its minimum order and its record id.
void take_order_article_figures(SupplierOrderWindowState& state, SupplierOrderRowEntry& entry,
                                const DBMGRecord& article, RecordId id);

/// After a load (duplicate false) or a duplicate: the window's state, the entries from the stored rows, the marks.
/// `residual` (a duplicate with Ctrl) copies only what is still to receive.
void load_supplier_order(SupplierOrderWindowState& state, bool duplicate, bool residual);
/// Before a write: the head's type, transport and flags, what no page shows as loaded, and the stored rows from the
/// entries, with the rows' numbers as loaded for the database to re-point the loads. A ninth VAT code refuses.
ErrorCode collect_supplier_order(SupplierOrderWindowState& state);

// The pages' field procedures: the head (supplier_order_head.cpp), the rows (supplier_order_rows.cpp) and the row
// detail (supplier_order_detail.cpp).

FieldProc supplier_order_head_field_proc(SupplierOrderWindowState& state);
FieldProc supplier_order_rows_field_proc(SupplierOrderWindowState& state);
FieldProc supplier_order_detail_field_proc(SupplierOrderWindowState& state);

// The descriptive rows and kits (supplier_order_kits.cpp): the dialogs share their values through sub_dialogs().

/// "Descrizione": the description dialog for the current row.
void open_supplier_order_description_window(SupplierOrderWindowState& state);
/// After the description dialog: its lines into the current row and text rows below it; msg::rows_not_changed when
/// they do not fit, with the rows as they were.
ErrorCode insert_supplier_order_description_lines(SupplierOrderWindowState& state);
/// After the kit dialog: the current row's kit replaced by its components; msg::rows_not_changed when they do not fit,
/// with the rows as they were.
ErrorCode expand_supplier_order_row_kit(SupplierOrderWindowState& state);
/// After the kit dialog was cancelled: the kit's row is blanked.
void cancel_supplier_order_kit_row(SupplierOrderWindowState& state);

/// The detail page from a row of the store: its availability first.
void refresh_supplier_order_row_detail(SupplierOrderWindowState& state, int row);
/// The head's whole-page update of a new or duplicated order: its internal number proposed and, for a new one, the
/// type's number, today, and the company as the party to invoice and the place of delivery.
void start_supplier_order_head(SupplierOrderWindowState& state, bool duplicate);
/// The type of an order: its record, the number it would get, its suffix and warehouse causal. Fails when the code
/// names no type of the orders to suppliers.
ErrorCode propose_supplier_order_number(SupplierOrderWindowState& state, const Text<2>& type);
