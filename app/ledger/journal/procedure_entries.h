// The one door through which procedures (depreciation, the deletion of closed open items, the reconciliation of
// balances, payment orders) post a general movement without the journal window.
#pragma once

#include "app/shell/archive_desc.h"
#include "records/ledger/dbpn.h"
#include "records/rules/journal_rows.h"

#include <span>

/// The journal that the procedures post through: the journal window's descriptor once the window has been opened,
/// else a plain one of the journal archive.
const ArchiveDesc& procedure_journal();

/// Checks and then stores the entry, given in the common layout, as a general movement. The checking request's
/// refusal, a warning included, has been shown and is returned; a failure of the final write has been reported and is
/// returned. The window's record and rows in `journal` stay as they were.
ErrorCode write_procedure_entry(const ArchiveDesc& journal, const DBPNRecord& head, std::span<const DBRNRow> rows);

/// Why an entry was not stored, kept for the user until no transaction is open any more.
struct ProcedureEntryFailure {
    ErrorCode code = ok;
    bool refused = false; ///< by the checking request; else the final write failed
};

/// As write_procedure_entry, but shows nothing: for entries written inside a transaction, during which no box may
/// wait for the user. What stopped the entry goes to `failure`, to be told once the transaction has ended.
ErrorCode store_procedure_entry(const ArchiveDesc& journal, const DBPNRecord& head, std::span<const DBRNRow> rows,
                                ProcedureEntryFailure& failure);
/// As store_procedure_entry, for the VAT entry of a document, given in the layout of its type (an EU document's in
/// its own): the books number it in its register, make its open item and its VAT rows, and its cost-centre movement
/// joins the transaction. A warning of the check does not stop it: the document was numbered by its own counter, and
/// nobody is there to answer it.
ErrorCode store_procedure_entry(const ArchiveDesc& journal, const TypedVatEntry& entry, ProcedureEntryFailure& failure);
ErrorCode store_procedure_entry(const ArchiveDesc& journal, const TypedEuEntry& entry, ProcedureEntryFailure& failure);
/// Tells the user what stopped an entry, as write_procedure_entry does; nothing when nothing did.
void tell_procedure_entry_failure(const ProcedureEntryFailure& failure);
