// The archive status window: the company's last numbers and dates of every numbered archive and its running VAT
// balances, a page for each area, corrected one page at a time; its print, and the lists of the VAT tables it opens.
#pragma once

#include "app/print/print_state.h"
#include "app/shell/archive_desc.h"
#include "records/core/syst.h"

class ProcedureTable;
class FormView;

/// The pages of the window, one for each area of the status record.
inline constexpr int status_page_count = 17;

/// Opens the window on its first page, or brings it forward; 0 when it cannot open.
int open_archive_status();

/// The list windows of the VAT summaries, the taxable amounts, the VAT returns and the VAT settlements.
int open_vat_summaries_list();
int open_taxable_amounts_list();
int open_vat_models_list();
int open_vat_settlements_list();

/// The credit available for offsetting other taxes less what is used of it, in each currency at its own decimals.
AmountPair status_residual_credit(AmountPair available, const AmountPair& used_in_offsetting,
                                  const AmountPair& used_in_settlements);
/// The same, of the credits the page shows, into `IRES`.
void compute_status_residual_credit(FormView& view);

/// Puts into the status record the fields of the page that differ from what the page showed when it was loaded; the
/// others keep what the record holds now, which other workstations may have advanced.
void put_changed_status_fields(FormView& view, ByteView loaded, SystemStatus& status);

/// Every page of the status record, as stored now, in the print's currency.
PrintOutcome print_program_config(ArchiveDesc& archive);

/// `archive_status_window_proc` in its slot.
void add_archive_status_procedures(ProcedureTable& procedures);
/// The commands SYST and, unless they are registered, TDIP and TLIQ.
void register_archive_status();
