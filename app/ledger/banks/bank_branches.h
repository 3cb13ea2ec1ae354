// The bank branches as the other ledger windows use them: the branch an IBAN names, a free code for a new one, the
// IBAN dialog that the customer window opens, and a branch's fields for a report's band.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/ledger/dbba.h"

#include <optional>
#include <string_view>

/// The IBAN dialog's record, and after "Accetta" what its owner reads.
struct IbanDialogRecord {
    Text<28> iban;        ///< `IBAN`: country 2, check digits 2, CIN 1, ABI 5, CAB 5, account 12
    Text<6> bank_code;    ///< `BACD`
    Text<40> description; ///< `BADE`
};
static_assert(sizeof(IbanDialogRecord) == 74);

/// The branch with that code; none for a blank code, even where a branch was stored without one.
std::optional<DBBARecord> find_bank(const Text<6>& code);

/// True when the banks archive holds a branch with the IBAN's ABI, CAB and country, which is then in `found`. An IBAN
/// that is not 27 characters long is never looked for.
bool find_bank_of_iban(std::string_view iban, DBBARecord& found);

/// From the code given, the first that no branch has: the last character is raised in character order, then the one
/// before it once the last is "Z", and so on to the second. False when all five are "Z".
bool next_free_bank_code(Text<6>& code);

/// Opens the dialog with the bank code proposed. On "Accetta" the dialog's record goes into `result`, the owner is
/// marked as changed by a sub-dialog and its handler hears `SubDialogConfirmed` with the code `IBAN`; on "Annulla" it
/// hears `SubDialogCancelled`. `result` must live as long as the owner's handler.
ErrorCode open_iban_dialog(ArchiveDesc& owner, std::shared_ptr<IbanDialogRecord> result, const Text<6>& proposed_code);

/// The branch's fields that the band record shares with it by code; the band stays as it was when there is none.
void prn_fill_dbba_fields(const Text<6>& code, RecordDescriptor band);

class DialogObject;
struct DialogEvent;
struct FieldCall;
class ProcedureTable;

/// The field procedure of the banks archive's form.
ErrorCode dbba_field_proc(FieldCall& call);

/// The IBAN dialog's window procedure and the field procedure of its form.
ErrorCode iban_dialog_proc(const DialogEvent& event);
ErrorCode iban_dialog_field_proc(FieldCall& call);

/// The IBAN dialog's procedure, with the banks' own.
void add_banks_procedures(ProcedureTable& procedures);
