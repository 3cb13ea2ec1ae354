#include "app/ledger/journal/procedure_entries.h"

#include "app/ledger/cost_centres/movements_from_entries.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "database/request.h"
#include "framework/runtime/error_report.h"

#include <algorithm>

namespace {

constexpr int general_kind = static_cast<int>(EntryType::General);

/// The entry in the layouts of a general movement, converted field by field from the common ones.
void fill_general_entry(ArchiveDesc& request, const DBPNRecord& head, std::span<const DBRNRow> rows) {
    request.window.record.assign(sizeof(GeneralEntry), 0);
    const RecordDescriptor target(GeneralEntry::layout(), request.window.record);
    FVClearRecord(target);
    FVCopyMatchingFields(ConstRecordDescriptor(head), target);
    std::memcpy(request.window.record.data(), &head.head, sizeof head.head);
    request.window.head = head.head;

    request.window.rows.assign(rows.size() * sizeof(GeneralEntryRow), 0);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const RecordDescriptor typed(
            GeneralEntryRow::layout(),
            ByteSpan(request.window.rows).subspan(row * sizeof(GeneralEntryRow), sizeof(GeneralEntryRow)));
        FVClearRecord(typed);
        FVCopyMatchingFields(ConstRecordDescriptor(rows[row]), typed);
    }
    request.window.rows_allocated = static_cast<int>(rows.size());
    request.window.rows_in_use = static_cast<int>(rows.size());
}

/// Checks and stores the entry as a general movement through a request of its own, which keeps it for its
/// cost-centre movement.
ErrorCode store_general_entry(ArchiveDesc& request, const ArchiveDesc& journal, const DBPNRecord& head,
                              std::span<const DBRNRow> rows, ProcedureEntryFailure& failure) {
    // The request is built apart, so that an entry the window shows keeps its record and its rows.
    request.code = journal.code;
    request.flags = journal.flags | ArchiveFlags::HasRows;
    request.record_sizes = journal.record_sizes;
    request.row_sizes = journal.row_sizes;
    request.record_sizes[general_kind] = sizeof(GeneralEntry);
    request.row_sizes[general_kind] = sizeof(GeneralEntryRow);
    request.largest_record = std::max<int>(journal.largest_record, sizeof(GeneralEntry));
    request.largest_row = std::max<int>(journal.largest_row, sizeof(GeneralEntryRow));
    request.record_type = general_kind;
    request.window.record_kind = general_kind;
    fill_general_entry(request, head, rows);

    if (const ErrorCode checked = write_archive_record(request, true, 0, WriteMode::Procedure); checked.failed()) {
        failure = {.code = checked, .refused = true};
        return checked;
    }
    if (const ErrorCode written = write_archive_record(request, true, 0, WriteMode::Direct); written.failed()) {
        failure = {.code = written, .refused = false};
        return written;
    }
    return ok;
}

} // namespace

ErrorCode store_procedure_entry(const ArchiveDesc& journal, const DBPNRecord& head, std::span<const DBRNRow> rows,
                                ProcedureEntryFailure& failure) {
    ArchiveDesc request;
    TRY(store_general_entry(request, journal, head, rows, failure));
    // The entry's cost-centre movement joins the transaction that is open, and fails it with the entry.
    bool refused = false;
    if (const ErrorCode stored = store_cost_movement_of_entry(request, false, &refused); stored.failed()) {
        failure = {.code = stored, .refused = refused};
        return stored;
    }
    return ok;
}

void tell_procedure_entry_failure(const ProcedureEntryFailure& failure) {
    if (failure.code.succeeded())
        return;
    if (failure.refused)
        (void)show_message_by_code(failure.code);
    else
        report_error(failure.code, "PUTR"_cc);
}

ErrorCode write_procedure_entry(const ArchiveDesc& journal, const DBPNRecord& head, std::span<const DBRNRow> rows) {
    ProcedureEntryFailure failure;
    ArchiveDesc request;
    const ErrorCode written = store_general_entry(request, journal, head, rows, failure);
    tell_procedure_entry_failure(failure);
    // An entry that was not stored has no movement; one that was gets it after, its refusal shown.
    if (written.succeeded())
        generate_cost_movement_from_entry(request, false);
    return written;
}
