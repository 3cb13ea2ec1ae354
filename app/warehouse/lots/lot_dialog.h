// The dialog "Inserimento Lotti/Matricole", in which the user splits the quantity of a stock movement's or a fiscal
// document's row over lots or serial numbers; and what the movement window asks of it for its lot column and button.
#pragma once

#include "app/shell/archive_desc.h"
#include "app/warehouse/lots/lot_lists.h"
#include "records/warehouse/dbmv.h"

#include <memory>

class ProcedureTable;

struct MovementWindowState;

/// What the opener hands the dialog, and what the dialog gives back: the opener's window state keeps it.
struct LotDialogContext {
    std::weak_ptr<ArchiveDesc> owner; ///< the stock movement or fiscal document whose row is edited
    bool is_load = false;             ///< a stock movement of type 1; every other caller unloads
    Text<16> article;
    Text<40> description;
    Quantity quantity;   ///< of the row
    DayNumber date;      ///< of the movement or document
    LotList lots;        ///< the row's lots; after "Accetta" the accepted lines
    Quantity unassigned; ///< written by the dialog: the row's quantity less the lines' total
    int row = -1;        ///< of the owner's store, for the pending use of the lots
    /// The working list of the open dialog, one entry a line: what the pending use reads for the edited row.
    LotList working;
    bool open = false;
};

/// Opens the dialog on the context; the owner's handler hears selector 18 or 24 with LOMA.
void open_lot_dialog(std::shared_ptr<LotDialogContext> context);

void add_lot_dialog_procedures(ProcedureTable& procedures);

/// The movement window's extra buttons by the current row: "Lotti" only where its lots may be typed.
void update_lot_button(MovementWindowState& state, DayNumber start);
/// Whether the company keeps lots in movements of that type: loads, unloads, or neither for the transfers.
bool lots_managed_for(MovementType type);
/// Shows or hides the lot-mark column by whether the movement's type manages lots.
void update_lot_column(MovementWindowState& state);
/// msg::lots_not_matching (-2293) when a row with an article has lots due that do not give its quantity.
ErrorCode check_movement_lots_complete(MovementWindowState& state);
