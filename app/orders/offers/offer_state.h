// What the window of the offers to customers keeps while it is open, shared by its handler and the procedures of its
// pages: an offer holds at most 100 rows, all on the one rows page, and beside each row the window keeps an entry of
// what it knows and computes of that row.
#pragma once

#include "app/orders/order_entries.h"
#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "records/orders/dbof.h"
#include "records/rules/codes.h"
#include "records/rules/company_rules.h"
#include "records/rules/order_totals.h"
#include "records/warehouse/dbmg.h"
#include "resources/orders/offers.h"

#include <array>
#include <cstdint>
#include <vector>

/// The rows page holds every row of an offer.
inline constexpr int offer_rows = 100;
/// The rows form has seven fields a row: row = (field number - 1) / 7.
inline constexpr int offer_row_fields = 7;

/// A row of the window: what the rows page shows, then what the row knows of its article and its amounts, and what
/// the stored row holds that no page changes.
struct OfferRowEntry {
    OfferRowsRow shown; ///< RYCA RYDE RYUM RYQT RYPU RYSC RYCI, copied to and from the rows page as a block
    Text<4> agent;      ///< RYAG, kept with the row
    std::array<std::uint8_t, 6> kept_6{};
    std::array<std::uint8_t, 2> kept_2{};
    Text<30> reference;        ///< RYRI, kept with the row
    Text<16> alternative_code; ///< the article's
    Text<16> agreement;        ///< RYGS, kept with the row
    Percent vat_rate;          ///< of RYCI
    AmountPair gross;          ///< OFD5: price times quantity
    AmountPair discount;       ///< of the row's discount
    AmountPair net;            ///< OFD7: gross less discount
    Quantity stock;
    Quantity available;
    Quantity on_customer_orders;
    Quantity on_supplier_orders;
    AmountPair net_unit_price; ///< after the row's and the offer's global discount
    Quantity quantity;         ///< as saved
    Quantity minimum_quantity; ///< the article's minimum sale
    Int32 article_id;          ///< 0: no article has the code
    Int32 loaded_article_id;
    Stored<OrderEntryFlags> flags;
    AmountPair kept_pair_1;
    AmountPair kept_pair_2;
    AmountPair kept_pair_3;
    Int32 row_flags; ///< the stored row's low five bits

    bool in_use() const { return has(flags.get(), OrderEntryFlags::InUse); }
    bool has_vat_code() const { return has(flags.get(), OrderEntryFlags::HasVatCode); }
    bool is_blank() const { return shown.ryca.is_blank(); }
};

/// Shared by the handler and the field procedures of the window of the offers; gone when it closes.
struct OfferWindowState {
    ArchiveDesc* archive = nullptr;

    /// One entry for each row of the rows page, at the same index.
    std::vector<OfferRowEntry> entries = std::vector<OfferRowEntry>(offer_rows);
    int current_row = 0; ///< 0..99: the row whose detail the detail page shows
    DayNumber today;     ///< as the window was opened: the dates of a new offer

    bool confirmed = false; ///< CONF: kept as loaded; a copy starts without it
    /// The offer's type and the type of order it proposes, as loaded: kept by a save while the lists of types do not
    /// hold them.
    Text<2> document_type;
    Text<2> proposed_order_type;
    TransportBy transport_by = TransportBy::None;
    DiscountText global_discount; ///< OFCS as last accepted or loaded
    /// The classes of the deposit titles, for the rows' availability.
    DepositClasses deposit_classes;
};

OfferWindowState& offer_state(ArchiveDesc& archive);

OfferRowEntry& offer_row_entry(OfferWindowState& state, int row);
FormView* offer_head_form(const OfferWindowState& state);
FormView* offer_rows_form(const OfferWindowState& state);
FormView* offer_detail_form(const OfferWindowState& state);

/// The company's last internal number of an offer, read again from the database, plus one.
std::int32_t next_offer_internal_number();
/// The number and suffix that the type at that position of the offers' types proposes; nothing changes when the
/// position names no type.
void propose_offer_number(FormView& head, int position);
/// OFTS of the head and of the detail page: the four charges of the head page.
void sum_offer_expenses(OfferWindowState& state);
/// OFAC typed only after a review that did not pass.
void set_offer_actions_field_option(OfferWindowState& state);

/// The entry's gross, discount, net and net unit price from its page row under the global discount as last accepted.
/// A failure (an amount too large) keeps the amounts it had.
ErrorCode recompute_offer_row_entry(OfferWindowState& state, int row);
/// Every entry in use again, after the global discount changed.
void recompute_offer_row_entries(OfferWindowState& state);
/// The offer's VAT summary and totals from the entries, as the detail page shows them and the save stores them.
ErrorOr<OrderFigures> compute_offer_figures(const OfferWindowState& state);
/// The detail page: the current row's article and amounts, and the offer's totals.
void refresh_offer_detail(OfferWindowState& state);
/// The rows page shown again from the entries.
void redraw_offer_rows_page(OfferWindowState& state);
/// What the rows page holds of every row into the entries, as typed.
void take_offer_rows_from_page(OfferWindowState& state);
/// What the entry takes from its article: alternative code, stock figures, minimum sale and record id.
void take_offer_article_figures(OfferWindowState& state, OfferRowEntry& entry, const DBMGRecord& article, RecordId id);

FieldProc offer_head_field_proc(OfferWindowState& state);
FieldProc offer_rows_field_proc(OfferWindowState& state);
