// The receipt of a communication of the VAT-relevant operations: its frontispiece on one page, the quadri that it
// counts and the subject that files it on the next.
#pragma once

#include "app/fiscal/relevant_operations/file_records.h"

struct CommunicationReceipt {
    bands::lisp::Sphd header;
    bands::lisp::Spfr frontispiece;
    bands::lisp::Spri counts;
};

/// What the receipt shows of the file just written.
CommunicationReceipt communication_receipt(const RelevantOperationsFileInput& input,
                                           const RelevantOperationsFile& file);

/// Prints the receipt on its two pages; a cancel ends it.
void print_communication_frontispiece(const CommunicationReceipt& receipt);
