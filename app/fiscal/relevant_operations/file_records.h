// The records of the telematic file of the VAT-relevant operations, built from the arranged operations of the year
// with no window and no file: the header A, the frontispiece B, the details C (aggregated) and D (analytic) made of
// slots, the totals E and the trailer Z, and what the receipt of the communication shows.
#pragma once

#include "app/fiscal/telematic/comm_subject.h"
#include "records/core/tbut.h"
#include "records/rules/relevant_operations.h"
#include "records/rules/telematic_records.h"
#include "resources/fiscal/relevant_operations.h"

#include <array>
#include <string>
#include <vector>

/// What the file carries beyond the operations.
struct RelevantOperationsFileInput {
    RelevantOperationsSelectionForm form;
    std::uint32_t quadri = 0;
    TBUTRecord company;
    /// Null when no subject files in the company's place.
    const CommunicationSubject* subject = nullptr;
    std::string producer_tax_code = std::string(11, '0');
};

/// The counts of the totals record, in the order of its rows: FA, SA, black list, non-residents, services, FE, FE
/// summary, FR, FR summary, NE, NR, DF, FN, SE, TU.
using RelevantOperationsCounts = std::array<std::int32_t, 15>;

struct RelevantOperationsFile {
    std::vector<std::string> records;
    RelevantOperationsCounts counts{};
    std::int32_t modules = 0;
    std::int32_t c_records = 0;
    std::int32_t d_records = 0;
    /// The letters of the quadri present, in the order of the frontispiece: FA SA BL FE FR NE NR DF FN SE TU.
    std::string quadri_present;
};

/// The whole file; fails, naming the record and the field in `fault`, on a value that does not fit its field.
ErrorCode build_relevant_operations_file(const RelevantOperationLists& lists, const RelevantOperationsFileInput& input,
                                         RelevantOperationsFile& file, TelematicFault& fault);
