#include "app/orders/order_row_edits.h"

#include "app/shell/program_prefs.h"

namespace {

/// Of the workstation's client_flags: the rows page refuses no field that the caret enters.
constexpr std::uint16_t no_edit_refusals = 0x200;

} // namespace

bool workstation_edits_rows_freely() { return (program_prefs().client_flags.get() & no_edit_refusals) != 0; }
