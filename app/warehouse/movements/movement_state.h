// What the stock movement window keeps while it is open, shared by its handler, the field procedures of its head, rows
// and row detail forms, the fill from an order, the kit explosion, the lot dialog and the prints; and the operations on
// the rows that they share.
#pragma once

#include "app/archives/articles.h"
#include "app/shell/archive_desc.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "app/warehouse/lots/lot_lists.h"
#include "framework/platform/window_id.h"
#include "framework/ui/forms/form_view.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/warehouse/movement_rows.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DialogObject;
struct LotDialogContext;

/// Rows of the rows page; a longer movement goes on in further pages.
inline constexpr int movement_page_rows = 100;
/// The rows form has eight fields a row: row = (field number - 1) / 8.
inline constexpr int movement_row_fields = 8;

/// The lot-management value of an article that is managed by lots, and the one a row gets when its article is missing.
inline constexpr std::int32_t article_uses_lots = 2;
inline constexpr std::int32_t article_not_found = 1;

/// A row of the window's store of rows: what the rows page shows, then what the row knows of its article, its stock
/// after the movement as edited, its values with VAT and what the stored row holds that no form shows.
struct MovementRowEntry {
    MovementRowsRow shown; ///< RMCA RMDE RMUM RMNO RMQT RMVA RMVT RMSL, copied to and from the rows page as a block
    Text<6> category;
    Text<2> product_type;
    Text<4> article_unit; ///< the unit of fiscal quantities, MVUF
    Text<4> second_unit;
    Text<4> agent;      ///< MVAG
    Text<30> reference; ///< MVRI
    Text<16> alternative_code;
    Text<4> vat_code;
    Text<16> agreement;      ///< RMGS
    Quantity stock;          ///< MVGI
    Quantity committed;      ///< MVIM
    Quantity available;      ///< MVDI
    Quantity third_parties;  ///< MVPT
    Int32 article_id;        ///< the row's article now
    Int32 loaded_article_id; ///< the row's article as it was loaded
    Quantity loaded_fiscal_quantity;
    Int16 order_row;             ///< MVRO
    Percent vat_rate;            ///< MVPI
    AmountPair value_with_vat;   ///< MVVI
    AmountPair total_with_vat;   ///< MVTI
    Percent fixed_commission;    ///< MVPC
    Percent variable_commission; ///< MVPV
    Quantity fiscal_quantity;    ///< MVQF
    Quantity conversion_factor;  ///< one second unit is this many article units
    Int32 lot_flag;              ///< article_uses_lots, article_not_found, or the article's other value
    /// Bytes 126 to 145 of the stored row, which no form shows: an edit gives them back. A duplicate clears the link
    /// at 126.
    std::array<std::uint8_t, 20> kept{};
};

/// The lot marks of a row: no lots, lots that give the row's quantity, lots due and not matching.
inline const Text<2> lot_mark_none("- ");
inline const Text<2> lot_mark_complete("* ");
inline const Text<2> lot_mark_due("  ");

/// Why a loaded movement cannot be changed: 0, msg::movement_of_document (-2215), msg::movement_closed (-2216) or
/// the other fiscal year's -2085.
using ReadOnlyReason = ErrorCode;

/// Shared by the handler and the field procedures of one movement window; gone when the window closes.
struct MovementWindowState {
    ArchiveDesc* archive = nullptr;
    WindowId window = WindowId::None;
    DialogObject* dialog = nullptr;

    int current_row = 0;       ///< within the page shown; -1 after an article was typed
    int detail_row = 0;        ///< within the page shown: the row whose detail the detail form shows
    DayNumber proposed_date;   ///< of the last new movement saved in this window, proposed for the next one
    std::int32_t document = 0; ///< the fiscal document that made the loaded movement
    MovementFlags flags = MovementFlags::None; ///< of the loaded movement
    ReadOnlyReason read_only = ok;
    std::optional<TBCMRecord> causal; ///< as check_causal_class read it: the proposals and the price rules use it
    Text<4> customer_agent;           ///< of the movement's customer; blank when none
    RowAlternatives alternatives;     ///< of the code typed into the current row, while its choice is open
    DepositTitleTable titles{};       ///< of the company, as the window was opened
    int entry_title_class = 0;        ///< of the deposit title that the loaded rows lie in
    /// The head as it was loaded: a save gives back what no form shows (zone, agent, agreement).
    DBMVRecord loaded_head{};

    /// The lots of each row of the store, by the row's index in the store (from 0); as long as the store.
    std::vector<LotList> lots;
    /// What the lot dialog shows while it is open; shared with the dialog, which may outlive the window.
    std::shared_ptr<LotDialogContext> lot_dialog;
    int lot_dialog_row = -1; ///< the index in the store of the row whose lots the dialog edits
    /// The lot movement tied to the movement about to be deleted.
    std::uint32_t lot_movement_to_delete = 0;

    bool is_new() const;
    MovementType type() const;
};

/// The state of the movement window of that descriptor.
MovementWindowState& movement_state(ArchiveDesc& archive);
/// The movement window's descriptor, when a window of it is open; for procedures that are handed none.
ArchiveDesc* open_movement_archive();

/// A row of the store, from 0.
MovementRowEntry& row_entry(ArchiveDesc& archive, int row);
/// The number of rows in the store (the pages' rows).
int row_entry_count(const ArchiveDesc& archive);

// Row work entries (movement_entries.cpp)

/// The rows that the record window holds for the movement shown, as read or as the last collect left them.
std::vector<DBRMRow> stored_movement_rows(const ArchiveDesc& archive);

/// After a load (duplicate false) or a duplicate: the entries from the stored rows, the read-only marks, the detail.
void load_movement_entries(MovementWindowState& state, bool duplicate);
/// Before a write: the head's type, flags, warehouses and document, and the stored rows from the entries; the lots of
/// the rows go into the record window's request_extra.
ErrorCode collect_movement_rows(MovementWindowState& state);
/// A new detail row: the entry and its lots cleared.
void clear_row_entry(MovementWindowState& state, int row);
void clear_form_row(MovementRowsRow& row);
/// The row's lots emptied.
void reset_row_lots(MovementWindowState& state, int row);
/// The lot mark of a row of the store, shown in RMSL when the row is on the page shown.
void update_lot_mark(MovementWindowState& state, int row, bool lots_active);
Text<2> compute_lot_mark(const MovementWindowState& state, int row, bool lots_active);
/// The mark of a row just filled from its article.
void init_lot_mark(MovementWindowState& state, int row, bool lots_active);
/// Whether lots are due for the movement's rows: the movement date on or after the start of lot management for its
/// kind (loads for type 1, unloads otherwise).
bool lots_active(const MovementWindowState& state, DayNumber movement_date);
/// FM03 for a row of the page shown.
void show_row_detail(MovementWindowState& state, int row, bool redraw);
void show_movement_totals(MovementWindowState& state, bool redraw);

// Rows and row detail (movement_rows.cpp) and the kit explosion (movement_kits.cpp)

FieldProc movement_rows_field_proc(MovementWindowState& state);
FieldProc movement_detail_field_proc(MovementWindowState& state);
/// After the kit dialog confirmed: the current row's kit replaced by its components.
void explode_kit_into_rows(MovementWindowState& state);
/// After the kit dialog was cancelled: the current row loses the kit's code, so that the kit is stored as no row.
void cancel_kit_row(MovementWindowState& state);

// The handler (movement_window.cpp)

/// The extra buttons (`xbut`, bit 0 "Lotti" to bit 3 "Etichette") that the window lights before the lots have their
/// say: "Stampa", "Etichette" once a package prints labels, and "C/Part" for a movement shown read-only. The lots add
/// bit 0 where the current row's lots may be typed.
std::uint32_t movement_buttons(const MovementWindowState& state);
/// "Lotti" follows the current row where the type keeps lots; with `transfers_too`, the types that move between
/// titles or warehouses have the lots say as well, and leave the button dimmed.
void refresh_lot_button(MovementWindowState& state, bool transfers_too);
/// The day from which lots are kept for the movement's type: that of loads for type 1, of unloads otherwise.
DayNumber lot_start_date(const MovementWindowState& state);

// The head (movement_head.cpp)

FieldProc movement_head_field_proc(MovementWindowState& state);
/// Gives every row with an article and no agent that agent.
void propagate_customer_agent(MovementWindowState& state, const Text<4>& agent);
/// The class of the deposit title in the head field MVDE or MVDU; 0 when the table does not hold it.
int get_title_class(MovementWindowState& state, FourCharCode field);
/// 0 when the causal exists and its kind's class is the type, else msg::causal_does_not_fit_document (-2099); keeps the
/// causal.
ErrorCode check_causal_class(MovementWindowState& state, const Text<4>& causal, MovementType type);
