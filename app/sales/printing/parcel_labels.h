// The labels of a fiscal document's parcels: one for each parcel, numbered "Collo n di m".
#pragma once

#include "app/print/print_state.h"
#include "database/types.h"
#include "records/sales/dbdf.h"

#include <string>

/// Prints the labels of the document as the record holds it; `id` 0 for a document not yet stored, which no other
/// workstation can hold. A document stored and held by another workstation is refused. With a file (a UTF-8 path),
/// straight to it as tab-separated text, without the print dialog.
PrintOutcome print_parcel_labels(const DBDFRecord& document, RecordId id, const std::string& tab_separated_file = {});
