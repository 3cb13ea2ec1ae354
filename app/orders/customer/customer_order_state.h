// What the window of the orders from customers keeps while it is open, shared by its handler, the field procedures of
// its head, rows and row detail, its description and kit dialogs, its totals and its print; and the operations on the
// rows that they share. An order holds at most 100 rows, all on the one rows page: the page's rows are what the user
// types, and beside each one the window keeps an entry of what it knows and computes of that row.
#pragma once

#include "app/ledger/open_items/preset_due_dates.h"
#include "app/orders/order_entries.h"
#include "app/orders/order_head.h"
#include "app/orders/order_load.h"
#include "app/orders/order_window_state.h"
#include "app/shell/archive_desc.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "framework/platform/window_id.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "records/rules/codes.h"
#include "records/rules/company_rules.h"
#include "records/rules/instalments.h"
#include "records/rules/order_totals.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "resources/orders/customer_order_rows.h"
#include "resources/orders/customer_orders.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class DialogObject;

/// The rows page holds every row of an order.
inline constexpr int customer_order_rows = 100;
/// The rows form has nine fields a row: row = (field number - 1) / 9.
inline constexpr int customer_order_row_fields = 9;
/// An order's instalments, as its head keeps them.
inline constexpr int customer_order_instalments = 12;

/// A row of the window: what the rows page shows, then what the row knows of its article, its amounts and
/// commissions, its stock figures after the order as edited, and what the stored row holds that no page shows.
struct CustomerOrderRowEntry {
    CustomerOrderRowsRow
        shown;            ///< ROCA RODE ROUM ROQT ROPU ROSC RODP ROQE ROQV, copied to and from the rows page as a block
    Text<40> description; ///< RODE of the detail page, the one stored
    Text<4> agent;        ///< ROAG
    Text<10> counter_account;  ///< ROCP: as stored, or the article's for a row filled from it
    Text<6> category;          ///< kept with the row: the article's category
    Text<2> product_type;      ///< kept with the row: the article's product type
    Text<30> reference;        ///< RORI
    Text<4> vat_code;          ///< ROCI
    Text<16> alternative_code; ///< the article's, shown first on the detail page
    Text<16> agreement;        ///< ROGS
    Percent vat_rate;
    Percent increase;            ///< ROMA, added to the net amount
    Percent fixed_commission;    ///< ROPC
    Percent variable_commission; ///< ROPV
    AmountPair gross;            ///< ORD5: price times quantity
    AmountPair discount;         ///< of the row's discount
    AmountPair net;              ///< ORD7: gross less discount, with the increase
    Quantity stock;              ///< of the article, or of the order's exit deposit title when the head names one
    Quantity stock_shown;        ///< ORD8
    Quantity available;          ///< ORD9
    Quantity on_customer_orders; ///< as the article holds it
    Quantity on_customer_orders_corrected; ///< ORD0: with this order as edited in place of the order as loaded
    Quantity on_supplier_orders;           ///< ORE1
    Quantity future_stock;                 ///< ORE2
    Quantity not_deliverable;              ///< ROQN
    Quantity loaded_quantity;              ///< ordered as the order was loaded
    Quantity loaded_not_deliverable;       ///< not to deliver as the order was loaded
    AmountPair net_unit_price;             ///< after the row's discount, the increase and the global discount
    Quantity fiscal_quantity;              ///< the ordered quantity, as saved
    AmountPair fiscal_unit_price;          ///< the net unit price, as saved
    Quantity ordered;                      ///< for the totals
    Quantity delivered;                    ///< for the totals
    Quantity minimum_quantity;             ///< the article's minimum sale
    Int32 article_id;                      ///< 0 none, -1 a text row of a kit
    Int32 loaded_article_id;               ///< as the order was loaded
    Quantity unit_weight;
    Int16 packages_per_unit;
    Stored<OrderEntryFlags> flags;
    Quantity delivered_elsewhere; ///< the part of the delivered quantity that no movement accounts for, kept as stored
    AmountPair purchase_price;    ///< ROPA, "Costo Unitario"
    AmountPair sale_price;        ///< the article's base price when the row was filled from it
    Int32 row_flags = window_row_flags; ///< the stored row's low four bits
    AmountPair reference_cost;          ///< ROPM, of one unit
    AmountPair transport_charges;       ///< the article's transport charges
    /// The row's number when the order was loaded, 0 for a row added since: the save re-points the links of the
    /// movements and documents that deliver it.
    Int16 loaded_row;
    /// Whether the article's committed quantity counted the row as loaded: only a confirmed order's rows are.
    bool loaded_counted = false;

    bool in_use() const { return has(flags.get(), OrderEntryFlags::InUse); }
    bool has_vat_code() const { return has(flags.get(), OrderEntryFlags::HasVatCode); }
    bool is_blank() const { return shown.roca.is_blank(); }
    bool is_text() const { return shown.roca[0] == '#'; }
    /// A row of goods: a code that is neither blank nor of a text row.
    bool is_article() const { return !is_blank() && !is_text(); }
};

/// An order from a customer as the steps of both kinds of order read it: its stored row, the codes of its rows page,
/// what its rows keep that those of an order to a supplier do not, and where its window does otherwise: the answers
/// that price its rows again, the fields of its numbers, the number that a save draws.
struct CustomerOrderSide {
    using Row = DBRORow;
    using Entry = CustomerOrderRowEntry;
    static constexpr OrderPageRowFields<CustomerOrderRowsRow> page{
        &CustomerOrderRowsRow::roca, &CustomerOrderRowsRow::rode, &CustomerOrderRowsRow::roum,
        &CustomerOrderRowsRow::roqt, &CustomerOrderRowsRow::ropu, &CustomerOrderRowsRow::rosc,
        &CustomerOrderRowsRow::rodp, &CustomerOrderRowsRow::roqe, &CustomerOrderRowsRow::roqv};
    /// The agent and the commissions, the article's category and product type, the purchase and sale prices and the
    /// reference cost.
    template <class StoredRow, class KeptEntry, class Visit>
    static void visit_own(StoredRow& row, KeptEntry& entry, Visit&& visit) {
        visit(row.agent, entry.agent);
        visit(row.fixed_commission, entry.fixed_commission);
        visit(row.variable_commission, entry.variable_commission);
        visit(row.category, entry.category);
        visit(row.product_type, entry.product_type);
        visit(row.purchase_price, entry.purchase_price);
        visit(row.sale_price, entry.sale_price);
        visit(row.reference_cost, entry.reference_cost);
    }
    /// What was not to deliver as the order was loaded, which its committed quantities hold.
    static void load_own(const DBRORow& row, CustomerOrderRowEntry& entry) {
        entry.loaded_not_deliverable = row.not_deliverable;
    }
    static void copy_own(CustomerOrderRowEntry& entry) { entry.loaded_not_deliverable = Quantity{}; }
    /// The rows are priced again by a new customer's discount class unless the user answers "No".
    static constexpr RepriceOn reprices_on = RepriceOn::AnyButNo;
    static constexpr OrderNumberFields numbers{.internal_number = "ORNI"_cc,
                                               .date = "ORDT"_cc,
                                               .number = "ORNP"_cc,
                                               .confirm_command = "COOR"_cc,
                                               .type_missing = msg::customer_order_type_missing};
    /// A save numbers the order shown afresh when the number drawn was for another order.
    static constexpr bool draws_for_the_order_shown = true;
};

/// The taxable and VAT totals that the instalments were last built for, and the instalments.
struct CustomerOrderInstalments {
    AmountPair taxable;
    AmountPair vat;
    InstalmentTable table{};
};

/// Shared by the handler and the field procedures of the window of the orders from customers; gone when it closes. Its
/// current row is 0..99; the type gives the printer class and copies too; the head as loaded gives back the exchange
/// rate, the stamp duty, the withholding, the imports' carrier and mark.
struct CustomerOrderWindowState : OrderWindowState<DBORRecord> {
    /// One entry for each row of the rows page, at the same index.
    std::vector<CustomerOrderRowEntry> entries = std::vector<CustomerOrderRowEntry>(customer_order_rows);
    std::optional<Text<4>> customer_vat_code; ///< the customer's own VAT code, which new rows take
    Text<10> customer_reference;              ///< the customer edition's reference of the customer
    Text<4> agreement_class;                  ///< the class code that the last agreement check answered
    CustomerOrderInstalments instalments;
    /// What the dialog "Scadenze Preimpostate" shows and gives back.
    std::shared_ptr<PresetDueDates> preset_due_dates;
    /// The classes of the deposit titles, for the rows' availability.
    DepositClasses deposit_classes;
    bool base_by_height_replaced =
        false; ///< the base-by-height dialog put the article's minimum-size article in the row
};

/// The state of the window of that descriptor.
CustomerOrderWindowState& customer_order_state(ArchiveDesc& archive);
/// The descriptor of the orders from customers, when their record window is open; for procedures handed none.
ArchiveDesc* open_customer_order_archive();

// The rows and their entries (customer_order_state.cpp)

/// The entry of a row, from 0.
CustomerOrderRowEntry& order_row_entry(CustomerOrderWindowState& state, int row);
/// The row of the page and of the entries that the caret is in.
int current_order_row(const CustomerOrderWindowState& state);
/// A new entry: blank texts, zero numbers, the row flags 15. The lists and the exports clear theirs with it too.
void clear_customer_order_row_entry(CustomerOrderRowEntry& entry);
/// A row of the page blanked: code, description, unit and discount, quantities, price and date.
void clear_order_form_row(CustomerOrderRowsRow& row);
/// The entry's row into the rows page, and drawn again.
void show_order_row(CustomerOrderWindowState& state, int row);
/// What the rows page holds of a row into its entry, as typed.
void take_order_row_from_page(CustomerOrderWindowState& state, int row);
/// Every row of the rows page into the entries, before a save or a print.
void take_order_rows_from_page(CustomerOrderWindowState& state);
/// The rows page shown again from the entries.
void redraw_order_rows_page(CustomerOrderWindowState& state);
/// Whether a row of the page has a code.
bool order_has_rows(const CustomerOrderWindowState& state);
/// ROQV of a row: ordered less delivered less not to deliver, never below zero; the page row is drawn again.
void show_order_row_quantity_to_deliver(CustomerOrderWindowState& state, int row);

// Loading and collecting (customer_order_load.cpp)

/// After a load (duplicate false) or a duplicate: the window's state, the rows and entries from the stored rows, the
/// marks, the totals.
void load_customer_order(CustomerOrderWindowState& state, bool duplicate);
/// Before a write: the head's type, transport and flags, what no page shows as loaded, the instalments and the
/// stored rows from the page and the entries, with the rows' numbers as loaded for the database to re-point the
/// movements and documents that deliver them. An order of a ninth VAT code is refused.
ErrorCode collect_customer_order(CustomerOrderWindowState& state);
/// The entry's gross, discount, net and net unit price from the page row's price, quantity and discount, with its
/// increase, under the global discount as last accepted. A failure (an amount too large) keeps the amounts it had.
ErrorCode recompute_order_row_entry(CustomerOrderWindowState& state, int row);
/// Every entry in use with a VAT code again, after the global discount changed.
void recompute_order_row_entries(CustomerOrderWindowState& state);
/// The global discount ORCS as last accepted: the rows' amounts and the summary take it.
void set_order_global_discount(CustomerOrderWindowState& state, const DiscountText& discount);
/// What the entry takes from its article: its alternative code and transport charges, its stock (of the head's
/// exit deposit title when it names one), its availability, what it has ordered by customers and from suppliers,
/// its minimum sale and its record id.
void take_order_article_figures(CustomerOrderWindowState& state, CustomerOrderRowEntry& entry,
                                const DBMGRecord& article, RecordId id);
/// The detail page of a row: its availability, then its fields.
void refresh_order_row_detail(CustomerOrderWindowState& state, int row);
/// The first three instalments on the head page.
void show_order_instalments(CustomerOrderWindowState& state);
/// The payment term forgotten: a new order has none until its customer or its ORPG names one.
void clear_order_payment_term(CustomerOrderWindowState& state);

// Numbering, "Conferma" and "Stampa" (customer_order_numbering.cpp)

/// The first type of the orders from customers, as the list of types shows them; blank when there is none.
Text<2> first_customer_order_type();
/// The company's last internal number of an order, read again from the database, plus one.
std::int32_t next_order_internal_number();
/// The type of an order: its record, the number it would get, its suffix and causals. Fails when the code names no
/// type of the orders from customers.
ErrorCode propose_order_number(CustomerOrderWindowState& state, const Text<2>& type);
/// "Conferma": the order takes its type's next number and is saved confirmed.
void confirm_customer_order(CustomerOrderWindowState& state);
/// "Stampa": the order shown, saved first when changed, printed in its type's copies; one not yet confirmed takes
/// the printed number on the user's word. The failure, already shown.
ErrorCode print_customer_order_with_number(ArchiveDesc& orders);

// The head page (customer_order_head.cpp)

FieldProc customer_order_head_field_proc(CustomerOrderWindowState& state);
/// ORT1 and ORT2: each advance invoice's taxable amount and VAT.
void show_order_advance_totals(CustomerOrderWindowState& state);
/// ORTS of the head: the four charges of the head page.
void sum_order_expenses(CustomerOrderWindowState& state);
/// ORSN from the payment term's kind and instalments and ORAS.
void show_order_collection_charges(CustomerOrderWindowState& state);
/// ORAC typed only after a review that did not pass.
void set_order_actions_field_option(CustomerOrderWindowState& state);
/// ORAD typed only for an accounting causal of a kind that asks for it.
void set_order_pa_document_field_option(CustomerOrderWindowState& state, const Text<4>& causal);
/// The credit state ORSF from the customer (read when none is given) and the order's total; 3 is left as chosen.
void set_order_credit_state(CustomerOrderWindowState& state, const DBCFRecord* customer);
/// ORDX locked when the order is fulfilled into a movement; for a document, the proposed type shown.
void set_proposed_document_field_option(CustomerOrderWindowState& state, std::int16_t fulfilment_kind,
                                        const Text<2>& document_type);
/// The bar's buttons lit as the order and its payment term allow.
void set_order_extra_buttons_state(CustomerOrderWindowState& state);

// The parts of the window that their own files install (customer_order_hooks.h): the rows page and the row detail,
// the prices and totals, the descriptions and kits, the print. Until a part is installed, its call does nothing and
// answers ok (an empty entry, a false print).

/// The detail page's fields from an entry (customer_order_detail.cpp).
void show_order_row_detail(CustomerOrderWindowState& state, const CustomerOrderRowEntry& entry);
/// A row's stock figures after the order as edited: stock shown, availability, committed, future stock
/// (customer_order_totals.cpp).
void compute_order_row_availability(CustomerOrderWindowState& state, CustomerOrderRowEntry& entry);
/// The row's commissions by the company's commission mode, its agent and its article (none: read by its code)
/// (customer_order_prices.cpp).
void compute_order_row_commission(CustomerOrderWindowState& state, CustomerOrderRowEntry& entry,
                                  const DBMGRecord* article);
/// The totals page from the entries; the answer of the VAT summary (a ninth VAT code is refused)
/// (customer_order_totals.cpp).
ErrorCode refresh_order_totals(CustomerOrderWindowState& state);
/// The instalments of the order's totals under the payment term named (customer_order_totals.cpp).
ErrorCode compute_order_instalments(CustomerOrderWindowState& state, const Text<8>& payment_term);
/// The totals, then the instalments under the head's payment term, shown.
void refresh_order_totals_and_instalments(CustomerOrderWindowState& state);
/// The figures of the order from its entries under the head as shown, as the totals page and the save take them
/// (customer_order_totals.cpp).
ErrorOr<OrderFigures> compute_customer_order_figures(const CustomerOrderWindowState& state);
/// The entry of a stored row, as the print, the lists and the export build it without a window: in use, its VAT
/// code and rate, its amounts under the head's global discount, its reference cost (customer_order_totals.cpp).
CustomerOrderRowEntry entry_of_stored_row(const CompanyRules& rules, const DBRORow& row,
                                          const DiscountText& global_discount);
/// "Descrizione": the description dialog for the current row (customer_order_kits.cpp).
void open_order_description_window(CustomerOrderWindowState& state);
/// After the description dialog: its lines into the current row and text rows below it; msg::rows_not_changed when
/// they do not fit, with the rows as they were (customer_order_kits.cpp).
ErrorCode insert_order_description_lines(CustomerOrderWindowState& state);
/// A text row after a row, for a text of at most 40 characters: msg::rows_not_changed when the order has no room
/// (customer_order_kits.cpp).
ErrorCode append_order_description_row(CustomerOrderWindowState& state, int row, std::string_view text);
/// After the kit dialog: the current row's kit replaced by its components; msg::rows_not_changed when they do not
/// fit, with the rows as they were (customer_order_kits.cpp).
ErrorCode expand_order_row_kit(CustomerOrderWindowState& state);
