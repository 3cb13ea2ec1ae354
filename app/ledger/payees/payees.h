// The payees, whose fees bear withholding tax: their archive's windows, the rules of their form, and the payee that a
// supplier's data make.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpe.h"

/// The payee of a supplier: code "P" and the supplier's last five characters, linked to it, with its names, address,
/// fiscal data, telephone, fax and bank; resident in Italy and certified as the first kind; all else blank.
DBPERecord payee_for_supplier(const DBCFRecord& supplier);

/// Copies into the payee what it takes of its supplier, and nothing else.
void copy_supplier_data(const DBCFRecord& supplier, DBPERecord& payee);

ErrorCode dbpe_field_proc(FieldCall& call);
