// The communication of the VAT-relevant operations of a year: the update that fills their archive from the journal
// or the till receipts, the control print, the telematic file and its receipt, and the procedure page that runs them.
#pragma once

#include "framework/runtime/bytes.h"
#include "records/rules/relevant_operations.h"
#include "resources/fiscal/relevant_operations.h"

#include <functional>
#include <string>
#include <string_view>

/// What the procedure page hands to each operation: its choices and its form.
struct RelevantOperationsRequest {
    RelevantOperationsData options;
    RelevantOperationsSelectionForm form;
};

/// The operations that "Accetta" runs, by the page's first choice.
enum class RelevantOperationsTask : std::uint32_t { Update = 1, ControlPrint = 2, File = 4 };
/// The update's source: the journal, or the till receipts.
inline constexpr std::uint32_t source_receipts = 2;

/// What an update reports as it goes: each line of its log and each source read, either of which answers false once
/// the user has cancelled, and the number of sources it is about to read.
struct RelevantOperationsUpdateHooks {
    std::function<bool(std::string_view line)> log;
    std::function<bool(std::int32_t read)> step;
    std::function<void(std::int32_t total)> total;
};

struct RelevantOperationsUpdateOutcome {
    int created = 0;
    int errors = 0;
    bool cancelled = false;
};

/// The update without a window: the old records deleted first when the request asks, then an operation for each
/// source of the range. A cancel keeps what was written. Fails only when the books cannot be read.
ErrorCode update_relevant_operations(const RelevantOperationsRequest& request,
                                     const RelevantOperationsUpdateHooks& hooks,
                                     RelevantOperationsUpdateOutcome& outcome);

/// Fills the archive of the operations and prints the log of what could not be made; asks first when the old records
/// are to go.
void build_relevant_operations(const RelevantOperationsRequest& request);

/// The records of the archive whose year is the communication's (the file) or whose registration date lies in the
/// page's range and that meet the conditions (the print), arranged in quadri. A record that cannot be read fails.
ErrorCode read_relevant_operations(const RelevantOperationsRequest& request, bool by_year, ByteView conditions,
                                   RelevantOperationLists& lists);

/// Tells the user how many operations without invoice the SA section left out for want of a fiscal code; nothing
/// when none was.
void tell_left_out_of_sa(const RelevantOperationLists& lists);

/// The control print of the records of the range, quadro by quadro, as the file will have them.
void print_relevant_operations(const RelevantOperationsRequest& request, ByteView conditions);

/// Asks where and writes the telematic file of the year, then its receipt when the page asks for it.
void write_relevant_operations_file(const RelevantOperationsRequest& request);

void register_relevant_operations_procedure();
