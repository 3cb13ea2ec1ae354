// What the fiscal document window keeps while it is open, shared by its handler, the field procedures of its head,
// rows, VAT summary and row detail, the orders, kits and till receipts brought into it, its lots and its dialogs; and
// the operations on the rows that they share.
#pragma once

#include "app/archives/articles.h"
#include "app/shell/archive_desc.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "app/warehouse/lots/lot_lists.h"
#include "database/types.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/flags.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "records/rules/document_totals.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "resources/sales/document_rows.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class DialogObject;
struct FulfilmentEntry;
struct LotDialogContext;
struct PresetDueDates;

/// Rows of a page of the rows form; a longer document goes on in further pages.
inline constexpr int document_page_rows = 100;
/// The rows form shows ten rows at a time, and has ten fields a row: row = (field number - 1) / 10.
inline constexpr int document_visible_rows = 10;
inline constexpr int document_row_fields = 10;

/// What a row of the store is: counted among the document's rows, and with a VAT code of its own.
enum class DocumentRowFlags : std::uint16_t { None = 0, HasVatCode = 0x400, InUse = 0x800 };
FLAG_ENUM(DocumentRowFlags);

/// The print mask of a new row: on orders, delivery notes, invoices and lists.
inline constexpr std::int32_t print_everywhere = 15;

/// A row of the window's store of rows: what the rows page shows, then what the row knows of its article, its amounts,
/// its stock figures after the document as edited, and what the stored row holds that no form shows.
struct DocumentRowEntry {
    DocumentRowsRow
        shown;     ///< RICA RIDE RIUM RIQT RIPU RISC RICI RINO RIRO RISL, copied to and from the page as a block
    Text<4> agent; ///< RIAG; blank: the head's
    Text<10> counter_account; ///< RICP
    Text<6> category;
    Text<2> product_type;
    Text<30> reference; ///< DFX3 of the detail page
    Text<16> alternative_code;
    Text<16> agreement;              ///< RIGS
    Percent vat_rate;                ///< 0 when the VAT code is blank
    Percent markup;                  ///< RIMA
    Percent fixed_commission;        ///< RIPC
    Percent variable_commission;     ///< RIPV
    AmountPair gross;                ///< price times quantity
    AmountPair discount;             ///< of the row's discount
    AmountPair net;                  ///< gross less discount, with the mark-up
    AmountPair net_unit_value;       ///< after the global discount, for one unit
    Quantity stock;                  ///< of the article as the row was filled (the head's warehouse when it names one)
    Quantity on_customer_orders;     ///< of the article, still to deliver
    Quantity on_supplier_orders;     ///< of the article, not yet received
    Quantity stock_after;            ///< DFD8 of the detail page
    Quantity available;              ///< DFD9
    Quantity committed_after;        ///< DFD0
    Quantity future_stock;           ///< DFX2
    Quantity loaded_fiscal_quantity; ///< as the document was loaded: the article's stock holds it already
    Quantity fiscal_quantity;        ///< in the article's own unit
    AmountPair fiscal_unit_value;
    Quantity min_sale_quantity;
    Int32 article_id = -1;        ///< the row's article now; -1: none
    Int32 loaded_article_id = -1; ///< the row's article as it was loaded; -1: none
    Int32 loaded_order;           ///< RINO as the row was loaded: 0 when it came from no customer's order
    Quantity unit_weight;         ///< kg of one unit
    Int16 parcels_per_unit;
    Stored<DocumentRowFlags> flags;
    AmountPair purchase_price; ///< RIPA
    AmountPair sale_price;     ///< of the article as the row was filled
    Int32 print_mask = print_everywhere;
    AmountPair reference_cost; ///< RIPM, of one unit
    Int32 lot_flag;            ///< article_uses_lots, article_not_found, or the article's other value
    Text<4> article_unit;      ///< the unit of fiscal quantities
    Text<4> second_unit;
    Quantity conversion_factor; ///< one second unit is this many article units
    AmountPair transport_cost;  ///< of one unit, for the automatic transport charges
    /// Bytes of the stored row that came from an order row and that no form shows: 118 (2), 126 (4), 242 (4) and
    /// 246 (6). An edit gives them back; a duplicate clears them with the order link.
    Int16 order_mark;
    Int32 order_document_number;
    Int32 order_document_row;
    Quantity order_document_quantity;

    bool in_use() const { return has(flags.get(), DocumentRowFlags::InUse); }
    bool is_blank() const { return shown.rica.is_blank(); }
    bool is_text() const { return shown.rica[0] == '#'; }
    /// A row of goods: a code that is neither blank nor of a text row.
    bool is_article() const { return !is_blank() && !is_text(); }
};

/// The lot-management value of an article that is managed by lots, and the one a row gets when its article is missing.
inline constexpr std::int32_t document_article_uses_lots = 2;
inline constexpr std::int32_t document_article_not_found = 1;

/// The lot marks of a row: no lots, lots that give the row's quantity, lots due and not matching.
inline const Text<2> document_lot_none("- ");
inline const Text<2> document_lot_complete("* ");
inline const Text<2> document_lot_due("  ");

/// The code of a text row.
inline const Text<16> text_row_code("################");

/// How the document's stock moves, from its warehouse causal: the class of the causal's kind, as the lots and the
/// stock figures need it.
enum class DocumentMovement { None = 0, Load = 1, Unload = 2, Other = 3 };
/// The class of a warehouse causal, as the document window keeps it.
DocumentMovement document_movement_of(const TBCMRecord& causal);
/// A causal of type 8 charges the VAT alone, whether of the company's goods or of third parties'.
bool charges_vat_alone(const TBCMRecord& causal);

/// The kinds that are posted to the books: invoices, credit and debit notes, invoice receipts.
bool is_posted_kind(DocumentKind kind);

/// The last sale of each article to one customer, before a day: what the row detail shows as the last price.
struct LastSale {
    AmountPair price;
    std::int32_t document = 0;
    DayNumber date;
};
struct LastPriceCache {
    bool built = false;
    Text<6> customer;
    DayNumber limit;
    std::map<std::string, LastSale> by_article; ///< by the 16 characters of the article code
};

/// Shared by the handler and the field procedures of one fiscal document window; gone when the window closes.
struct DocumentWindowState {
    ArchiveDesc* archive = nullptr;
    WindowId window = WindowId::None;
    DialogObject* dialog = nullptr;

    int current_row = 0;    ///< within the page shown
    DayNumber default_date; ///< of new documents: the day the window was opened

    // The open document, filled by the load, the type preview and the head's fields.
    std::optional<TBTDRecord> type;            ///< of the document: its kind, counter and causals
    DocumentFlags flags = DocumentFlags::None; ///< as loaded; a new document has none
    TransportBy transport_by = TransportBy::None;
    DiscountText global_discount; ///< DFSC as last accepted
    Text<2> customer_zone;
    Text<4> customer_group;
    std::optional<Text<4>> customer_vat_code; ///< the customer's own VAT code, which new rows take
    Text<10> customer_edition_code;
    std::optional<DBCFRecord> customer; ///< as last chosen or loaded
    std::optional<TBCMRecord> causal;   ///< the warehouse causal DFCA, when it exists
    DocumentMovement movement = DocumentMovement::None;
    bool only_vat = false;                ///< the causal is of type 8: the document charges VAT alone
    RecordId discount_class = 0;          ///< of the customer, 0 when none
    RecordId previous_discount_class = 0; ///< of the customer chosen before
    Text<4> agreement_group;              ///< of the head's framework agreement, blank when none
    bool weight_mark = false;
    bool from_receipts = false;             ///< receipts were brought into the document
    std::int32_t last_referenced_order = 0; ///< whose reference rows the window wrote last
    std::optional<TBPGRecord> payment_term; ///< of DFPG
    DueDateCache due_dates;
    /// The figures last computed without failure: a refused change keeps them.
    VatSummary summary;
    DocumentTotals totals;
    /// The summary as the document was loaded: a definitive invoice may not change it.
    std::array<VatSummaryLine, vat_summary_line_count> loaded_summary{};
    /// The head as it was loaded: a save gives back what no form shows.
    DBDFRecord loaded_head{};
    /// The stock movement made from the loaded document; 0 when none.
    std::int32_t movement_number = 0;
    DepositTitleTable titles{}; ///< of the company, as the window was opened

    // Dialogs of the rows.
    RowAlternatives alternatives;
    int dialog_row = -1; ///< the row of the store that the kit, receipts or dimensions dialog was opened for
    bool dimensions_set_quantity = false;
    /// How many rows the description dialog was opened on: the current row, with Ctrl the text rows below it too.
    int description_rows_opened = 1;

    /// The lots of each row of the store, by the row's index in the store (from 0); as long as the store.
    std::vector<LotList> lots;
    std::shared_ptr<LotDialogContext> lot_dialog;
    int lot_dialog_row = -1;
    /// What "Scadenze" shows and gives back.
    std::shared_ptr<PresetDueDates> preset_due_dates;
    /// The lot movement tied to the movement of the document about to be deleted.
    std::uint32_t lot_movement_to_delete = 0;

    LastPriceCache last_prices;

    // The row detail's (row_detail.cpp).
    /// The class of the causal as the document was loaded: its movement moved the loaded rows that way, whatever
    /// causal is chosen since.
    DocumentMovement loaded_movement = DocumentMovement::None;

    bool is_new() const;
    DocumentKind kind() const; ///< of the type chosen; DeliveryNote while none is
};

/// The state of the fiscal document window of that descriptor.
DocumentWindowState& document_state(ArchiveDesc& archive);
/// The document window's descriptor, when a window of it is open; for procedures that are handed none.
ArchiveDesc* open_document_archive();

/// A row of the store, from 0.
DocumentRowEntry& document_row(ArchiveDesc& archive, int row);
/// The number of rows in the store (the pages' rows).
int document_row_count(const ArchiveDesc& archive);
/// The row of the store that the caret is in: the current row of the page shown.
int current_store_row(const DocumentWindowState& state);

// Shared by every part of the window (document_state.cpp)

/// The page forms of the window, null while it is closed.
FormView* document_head_form(const DocumentWindowState& state);
FormView* document_rows_form(const DocumentWindowState& state);
FormView* document_summary_form(const DocumentWindowState& state);
FormView* document_detail_form(const DocumentWindowState& state);

/// The head as the head form shows it, or as the record holds it while the window is closed.
DBDFRecord shown_head(const DocumentWindowState& state);
DayNumber document_date(const DocumentWindowState& state);
/// The warehouse that a head's code names: the reference one when blank.
Warehouse warehouse_of_code(const Text<2>& code);
/// The warehouse that the rows' articles are read for: the head's exit warehouse, the reference one when blank.
Warehouse document_warehouse(const DocumentWindowState& state);
/// The deposit (DFCL) and the cash on delivery (DFCO), which the detail page shows beside the totals, into the head
/// (taken) or onto the page (shown); taking leaves the head as it is while the page is closed.
void take_detail_head_fields(const DocumentWindowState& state, DBDFRecord& head);
void show_detail_head_fields(DocumentWindowState& state, const DBDFRecord& head);
/// Who the transport is by, as the head shows it: "X " in DFMI for the sender, in DFDN for the recipient.
void show_transport_by(FormView& head, TransportBy by);

/// The global discount DFSC as last accepted: the rows' amounts and the summary take it.
void remember_global_discount(DocumentWindowState& state, const DiscountText& discount);

/// The lots of a row of the store; the list grows with the store.
LotList& row_lots(DocumentWindowState& state, int row);
/// The store has room for `rows` entries at least, in whole pages; new entries are clear. False when it cannot grow.
bool ensure_document_rows(DocumentWindowState& state, int rows);
/// The first row of the store that is blank at or after `from`, and the row after the last one in use.
int first_blank_row(const ArchiveDesc& archive, int from);
int end_of_used_rows(const ArchiveDesc& archive);
/// Moves the rows from `first` to the last one in use down by `by` rows, with their lots; the store grows as needed.
bool shift_rows_down(DocumentWindowState& state, int first, int by);

/// A cleared entry and row of the page: blank texts, zero numbers, print mask 15, no article, no lots.
void clear_doc_row_entry(DocumentWindowState& state, int row);
void clear_doc_row_view(DocumentRowsRow& row);
/// A text row with that text (40 characters), no article link, print mask 15, in use.
void set_text_row(DocumentWindowState& state, int row, std::string_view text);

/// The row of the store into the rows page, when the row is on the page shown, and drawn again.
void show_document_row(DocumentWindowState& state, int row);
/// The rows page shown again from the store.
void redraw_doc_rows(DocumentWindowState& state);

/// The row's amounts from its price, quantity, discount, mark-up and the document's global discount; its fiscal
/// quantity and value. A failure (an amount too large) keeps the amounts it had and is answered.
ErrorCode row_totals_with_global_discount(DocumentWindowState& state, DocumentRowEntry& entry);
/// The same under that global discount, for a row outside the window.
ErrorCode row_totals_with_global_discount(DocumentRowEntry& entry, std::string_view global_discount);
/// The row's figures as the rules of document totals take them.
DocumentRowInput row_input(const DocumentRowEntry& entry);

// The lots of the rows (document_lots.cpp: task docwin)

/// Whether lots are due for the document's rows: its causal's class keeps lots (loads or unloads) and its date is on
/// or after the day lots began for that class.
bool document_lots_active(const DocumentWindowState& state, DayNumber date);
/// The mark of a row of the store, as its lots and quantity stand, into the entry.
void set_row_lot_mark(DocumentWindowState& state, int row, bool lots_active);
/// The same, and shown in RISL when the row is on the page shown.
void update_row_lot_mark(DocumentWindowState& state, int row, bool lots_active);
/// The mark of a row just filled from its article: its lots emptied.
void set_new_row_lot_mark(DocumentWindowState& state, int row, bool lots_active);
/// msg::lots_not_matching (-2293) when an article row's lots are due and do not give its quantity.
ErrorCode check_row_lots_complete(DocumentWindowState& state);
/// Rows first .. first + count - 1 of the store get fresh empty lot lists: at the window's set-up and as the store
/// grows.
void init_row_lot_lists(DocumentWindowState& state, int first, int count);
/// The row's lot list emptied.
void reset_row_lot_list(DocumentWindowState& state, int row);
/// The lot lists of every row released: the window is closing.
void free_doc_row_lot_lists(DocumentWindowState& state);
/// The copy of a row's lots that the lot dialog works on released: the dialog was cancelled or the window closes.
void free_row_lot_copy(DocumentWindowState& state);
/// "Lotti" lit for the current row where its lots may be typed.
void refresh_lot_button(DocumentWindowState& state);
/// The column RISL shown where the document's class keeps lots, hidden otherwise, and the rows page shown again.
void show_lot_column(DocumentWindowState& state);
/// The marks of every row again, after the date changed.
void refresh_row_lot_marks(DocumentWindowState& state);
/// The lot dialog for the current row.
void open_row_lot_dialog(DocumentWindowState& state);
/// After the lot dialog: its lots become the row's.
void take_row_lots(DocumentWindowState& state);
/// The lots of the rows, by the ordinal of each article row among the rows stored.
db::MovementLots document_lots_of(const DocumentWindowState& state);
/// What the rows of the open document claim of a lot beyond what is stored (the lot dialog's working lines for the
/// row it is open on); nothing while no document window is open.
Quantity pending_document_lot_use(const Text<16>& article, const Text<30>& identifier);

// Loading and collecting (document_load.cpp, document_collect.cpp: task docwin)

/// After a load (duplicate false) or a duplicate: the module state, the entries from the stored rows, the marks.
void load_dbdf_into_window(DocumentWindowState& state, bool duplicate);
/// Before a write: the head's kind, flags and totals, and the stored rows from the entries; the lots go into the
/// record window's request_extra. Figures that fail are shown and answered ER_CANCELLED: nothing is to be stored.
ErrorCode collect_document_for_save(DocumentWindowState& state);
/// Whether a save would give the document a stock movement of its own: a warehouse causal, an article row, a kind
/// and a state that move goods.
bool document_makes_movement(const DocumentWindowState& state);
/// "Scadenze": the instalments, which the user may date by hand.
void open_preset_instalments(DocumentWindowState& state);
/// "Descrizione": the description rows of the current row (with Ctrl, of the text rows below it too).
void open_descriptive_rows(DocumentWindowState& state);
/// After "Scadenze": the instalments dated by hand become the document's.
void take_preset_instalments(DocumentWindowState& state);

/// A copy is a new document: no state but the previous year's, no invoice, number, suffix, sending number, order
/// links or the order row's bytes.
void clear_duplicated_document(DBDFRecord& head, std::span<DBRIRow> rows, bool previous_year);
/// Every byte of the head past its common part that no field in `shown` covers comes from `loaded`: what no form
/// shows (interest, the invoice's suffix, the journal's value, the sending number, the unused bytes) survives a save.
void keep_unshown_head_bytes(DBDFRecord& head, const DBDFRecord& loaded, FieldTable shown);
/// The stored row of an entry: its texts and figures as the table of the row holds them, the order row's bytes it
/// kept, and the figures of the document's rules (net unit value, fiscal quantity and value, value with VAT). Fails
/// as the rules do.
ErrorOr<DBRIRow> stored_document_row(const CompanyRules& rules, const DocumentRowEntry& entry,
                                     std::string_view global_discount);
/// The entry of a stored row, before its article is read: what the row holds, the order row's bytes with it.
void load_document_row_entry(DocumentRowEntry& entry, const DBRIRow& row);

/// The row entries of a stored document, for a pass that works on its rows without a window.
struct DocumentRowEntries {
    std::vector<DocumentRowEntry> entries;
    std::vector<LotList> lots; ///< by the entry's index; empty where the row has none
};
/// Each stored row's entry, in use, with its amounts under the head's global discount; where the company keeps lots on
/// unloads, the lot choice of each article row's article (not found: document_article_not_found) and, when the
/// document made a stock movement, the lots that movement holds for the row. A row whose amounts cannot be computed,
/// or a read that fails, fails the whole.
ErrorOr<DocumentRowEntries> compute_doc_row_entries(const DBDFRecord& document, std::span<const DBRIRow> rows);

// The head (document_head.cpp, order_into_document.cpp: task dochead)

FieldProc dbdf_header_field_proc(DocumentWindowState& state);
/// The head form's pages, from 1: the customer; payment and causals; transport; deductions and references.
inline constexpr int document_head_pages = 4;
/// "Pagina" (PAGE of the window) chose a page of the head; the field being typed is committed first, and a refusal
/// keeps the page where it is.
void show_head_page(DocumentWindowState& state, int page);
/// The type chosen: its record, the number it would get, its causals and what the kind shows.
ErrorCode preview_document_number(DocumentWindowState& state, const Text<2>& type);
/// DFSF: over credit, within it, or none without a customer; a state chosen by hand stays.
void recompute_credit_state(DocumentWindowState& state);
/// DFTS, the sum of the four charges, drawn again when asked.
void sum_document_charges(DocumentWindowState& state, bool redraw);
/// The collection charges of the payment term into DFSN.
void recompute_collection_charges(DocumentWindowState& state);
/// The automatic transport charges of the rows into DFST, where the company charges them by article or bracket.
void recompute_transport_charges(DocumentWindowState& state);
/// The payment term's record and its discount; the instalments rebuilt.
void apply_payment_terms(DocumentWindowState& state, const Text<8>& term);
/// The customer's zone, group, discount class and own VAT code into the state.
void take_customer(DocumentWindowState& state, const DBCFRecord& customer);
/// The customer's own VAT code, which new rows take; none when the customer has none.
void take_customer_codes(DocumentWindowState& state, const DBCFRecord& customer);
/// What the order row says of its article, its prices, percentages and references, over what the article gave.
void take_order_row(DocumentRowEntry& entry, const DBORRecord& order, const DBRORow& row, const Quantity& quantity);
/// BOND: the order of that number brought into the document.
ErrorCode bring_order_by_number(DocumentWindowState& state, std::int32_t number);
/// The orders' fulfilment window hands over its list and the line chosen: the order of that line, with the rows and
/// quantities that the line gives; the lines of the rows brought take what the document took of them.
ErrorCode bring_order_from_fulfilment(DocumentWindowState& state, std::span<FulfilmentEntry> list, std::size_t chosen);

// The rows page (document_rows.cpp: task docrows)

FieldProc doc_rows_field_proc(DocumentWindowState& state);
/// The checks of the whole document before a save: summary of a definitive invoice, agent, lots, the pages, rows
/// without quantity or price, no rows, the date in the fiscal year. Warnings do not hide a later error.
ErrorCode check_document_before_save(DocumentWindowState& state);
/// The totals, then the payment term's instalments and the due dates shown.
void refresh_doc_totals_and_payment(DocumentWindowState& state);
/// Every row's amounts again, after the global discount changed.
void recompute_all_row_totals(DocumentWindowState& state);
/// The text rows that a text of that length fills, 40 characters to a row: none for none, 1 for 1 to 40, 2 for 41.
int count_40_row_pages(std::size_t length);
/// Text rows below the current row, 40 characters each; the rows below move down.
ErrorCode insert_description_rows(DocumentWindowState& state, std::string_view text);
/// After the description dialog: its lines into the current row and the text rows below it.
ErrorCode apply_description_lines(DocumentWindowState& state);
/// Ctrl+Down: the customer order of the current row.
void open_row_order(DocumentWindowState& state);
/// "Base x Altezza" for the current row, whose quantity it gives as base times height.
void open_dimensions_dialog(DocumentWindowState& state);
/// After the base-times-height dialog: the area into the row, or the package's group article, and the text row.
void apply_dimensions(DocumentWindowState& state);
/// What the checks before a save found: the first error, and every warning met on the way.
struct DocumentProblems {
    ErrorCode error = ok;
    std::vector<ErrorCode> warnings;
};
/// Every check of check_document_before_save, none of them asked: for the save, which asks the warnings only when
/// no error stops it.
DocumentProblems find_document_problems(DocumentWindowState& state);
/// The rows that `needed` text rows below the current row can take without a new page: `needed` when the rows there
/// are all blank (or what the store has left, when less), otherwise the blank rows at the end of the store. `end`
/// gets the row after the last one in use.
int count_free_rows(const DocumentWindowState& state, int needed, int* end = nullptr);
/// A text row on the first blank row below the current one, on the page shown; nothing when the page has none.
void add_description_row_below(DocumentWindowState& state, std::string_view text);
/// A quantity below the article's minimum sale is pointed out; "Correggi" puts the minimum in the row.
void check_min_sale_quantity(DocumentWindowState& state, int row);

// The row detail and the totals (row_detail.cpp, document_totals.cpp: task docdetail)

FieldProc doc_row_detail_field_proc(DocumentWindowState& state);
FieldProc vat_page_field_proc(DocumentWindowState& state);
/// The stock after the document, the committed quantity, availability and future stock of a row of the store.
void compute_row_availability(DocumentWindowState& state, int row);
/// The detail page from a row of the store, its figures first.
void refresh_row_figures(DocumentWindowState& state, int row);
/// Parcels, weight and quantities by category into the head, where the company keeps them.
void refresh_parcel_totals(DocumentWindowState& state, bool show);
/// The VAT summary, the totals and what falls due; the summary and totals pages drawn again, the instalments rebuilt
/// when the date, the term or the amounts changed. A failure shows its message, keeps the last good figures and is
/// answered ER_CANCELLED: a field procedure answers field_answer::refused for it.
ErrorCode refresh_doc_totals(DocumentWindowState& state);
/// The VAT summary of the window's row entries under the head as shown, with the totals and instalments' base that
/// follow from it; nothing is shown. Fails as the rules of document totals do.
ErrorOr<DocumentFigures> compute_doc_vat_summary(const DocumentWindowState& state, const CompanyRules& rules,
                                                 const DBDFRecord& head);
/// The due dates stored with a loaded document into the window's cache, with the amounts they were built from.
void set_doc_due_dates(DocumentWindowState& state, const DBDFRecord& head);
/// How the workstation and the company build the VAT summary: the same for the pages and for the save.
VatSummarySettings document_summary_settings();
/// A failure of the figures (a ninth VAT code, charges on no coded line, an overflow) shown as an error, never as a
/// warning to go on from; answered ER_CANCELLED, which tells the caller that the user has been told.
ErrorCode refuse_document_figures(ErrorCode failure);
/// The first three instalments into DFS1-DFS3 and DFI1-DFI3.
void show_doc_due_dates(DocumentWindowState& state);
/// "Scadenze" lit when the term's due dates may be set by hand.
void enable_due_dates_button(DocumentWindowState& state);
/// A new document: no payment term and no instalments, in the state and in the head.
void clear_doc_payment_terms(DocumentWindowState& state);

// Pricing (row_pricing.cpp, last_price.cpp: task pricing)

/// A row filled from its article: code, description, unit, price and discount from the sale price, promotion, price
/// list, class and agreement, and its VAT code.
void fill_doc_row_from_article(DocumentWindowState& state, int row, const DBMGRecord& article, bool lots_active);
/// The rest of the row from its article: agent, sub-account, costs, units, commissions, amounts and stock.
void complete_doc_row_from_article(DocumentWindowState& state, int row, const DBMGRecord& article, RecordId article_id);
/// The article's stock in the year in use, as a row of the document shows it: in the head's exit deposit title
/// when it names one, else the whole.
Quantity document_row_stock(const DBDFRecord& head, const DBMGRecord& article);
/// The price list's price of the article, else `price`, in the document's currency.
AmountPair price_from_price_list(DocumentWindowState& state, int list, RecordId article_id, AmountPair price);
/// The row's two commission rates by the company's mode.
void compute_row_commissions(DocumentWindowState& state, DocumentRowEntry& entry, const DBMGRecord* article);
/// After the customer changed: its discount class, and the rows repriced when the user agrees.
void apply_customer_discount_class(DocumentWindowState& state, const DBCFRecord& customer);
/// The last sale of the article to the customer before the day; nullopt when none.
std::optional<LastSale> find_last_customer_price(DocumentWindowState& state, const Text<16>& article,
                                                 const Text<6>& customer, DayNumber limit);
/// The cache forgotten: after a save or a delete.
void reset_last_price_cache(DocumentWindowState& state);
/// The cache's storage released: the window is closing.
void free_last_price_cache(DocumentWindowState& state);

// Kits and till receipts (kit_rows.cpp, receipt_rows.cpp: task kits)

/// "Kit" for the current row: how many kits its code stands for.
void open_kit_dialog(DocumentWindowState& state);
/// "Fattura da Scontrino": a till receipt to bring into the document.
void open_receipts_dialog(DocumentWindowState& state);
/// Room for `needed` rows from the kit's row on: the rows in the way move down with their lots, and the store grows by
/// as many pages as it takes. False when it cannot grow.
bool check_kit_room(DocumentWindowState& state, int row, int needed);
/// Room for `needed` rows after the last row in use, or from the page shown when that lies further on: the first of
/// them; nullopt when the store cannot grow.
std::optional<int> check_receipt_room(DocumentWindowState& state, int needed);
/// After the kit dialog: the current row's kit replaced by its components, with header rows.
ErrorCode expand_kit_into_rows(DocumentWindowState& state);
/// After the kit dialog was cancelled: the kit's row is cleared.
void cancel_kit_row(DocumentWindowState& state);
/// After the receipts dialog: the chosen receipt's lines appended as rows.
ErrorCode import_receipt_into_document(DocumentWindowState& state);
/// The rows that the kit takes once expanded: its components (at most 100), the text rows of their extended
/// descriptions where the company adds them, and the two header rows where the company or the workstation writes them.
int count_kit_rows(RecordId kit_id, Warehouse warehouse);
