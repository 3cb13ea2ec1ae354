#include "app/ledger/journal/procedure_entries.h"

#include "app/ledger/cost_centres/movements_from_entries.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "database/errors.h"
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

/// The entry, already in the layout of its type, as the request's record and rows.
template <class Head, class Row>
void fill_typed_entry(ArchiveDesc& request, const EntryShape<Head, Row>& entry) {
    request.window.record.assign(sizeof(Head), 0);
    std::memcpy(request.window.record.data(), &entry.record, sizeof(Head));
    request.window.head = entry.record.head;
    request.window.rows.assign(entry.rows.size() * sizeof(Row), 0);
    if (!entry.rows.empty())
        std::memcpy(request.window.rows.data(), entry.rows.data(), entry.rows.size() * sizeof(Row));
    request.window.rows_allocated = static_cast<int>(entry.rows.size());
    request.window.rows_in_use = static_cast<int>(entry.rows.size());
}

/// The request of an entry of that kind and layout, built apart, so that an entry the window shows keeps its record
/// and its rows.
void prepare_request(ArchiveDesc& request, const ArchiveDesc& journal, int kind, int head_size, int row_size) {
    request.code = journal.code;
    request.flags = journal.flags | ArchiveFlags::HasRows;
    request.record_sizes = journal.record_sizes;
    request.row_sizes = journal.row_sizes;
    request.record_sizes[kind] = head_size;
    request.row_sizes[kind] = row_size;
    request.largest_record = std::max<int>(journal.largest_record, head_size);
    request.largest_row = std::max<int>(journal.largest_row, row_size);
    request.record_type = kind;
    request.window.record_kind = kind;
}

/// Checks and stores the entry that the request holds, which keeps it for its cost-centre movement. A warning of the
/// check stops it unless `warnings_pass`.
ErrorCode store_request(ArchiveDesc& request, ProcedureEntryFailure& failure, bool warnings_pass = false) {
    const ErrorCode checked = write_archive_record(request, true, 0, WriteMode::Procedure);
    if (checked.failed() && !(warnings_pass && is_warning(checked))) {
        failure = {.code = checked, .refused = true};
        return checked;
    }
    if (const ErrorCode written = write_archive_record(request, true, 0, WriteMode::Direct); written.failed()) {
        failure = {.code = written, .refused = false};
        return written;
    }
    return ok;
}

ErrorCode store_general_entry(ArchiveDesc& request, const ArchiveDesc& journal, const DBPNRecord& head,
                              std::span<const DBRNRow> rows, ProcedureEntryFailure& failure) {
    prepare_request(request, journal, general_kind, sizeof(GeneralEntry), sizeof(GeneralEntryRow));
    fill_general_entry(request, head, rows);
    return store_request(request, failure);
}

/// A stored entry's cost-centre movement joins the transaction that is open, and fails it with the entry.
ErrorCode store_cost_movement(const ArchiveDesc& request, ProcedureEntryFailure& failure) {
    bool refused = false;
    if (const ErrorCode stored = store_cost_movement_of_entry(request, false, &refused); stored.failed()) {
        failure = {.code = stored, .refused = refused};
        return stored;
    }
    return ok;
}

template <class Head, class Row>
ErrorCode store_typed_entry(const ArchiveDesc& journal, const EntryShape<Head, Row>& entry,
                            ProcedureEntryFailure& failure) {
    ArchiveDesc request;
    prepare_request(request, journal, Head::record_kind, sizeof(Head), sizeof(Row));
    fill_typed_entry(request, entry);
    TRY(store_request(request, failure, true));
    return store_cost_movement(request, failure);
}

} // namespace

ErrorCode store_procedure_entry(const ArchiveDesc& journal, const DBPNRecord& head, std::span<const DBRNRow> rows,
                                ProcedureEntryFailure& failure) {
    ArchiveDesc request;
    TRY(store_general_entry(request, journal, head, rows, failure));
    return store_cost_movement(request, failure);
}

ErrorCode store_procedure_entry(const ArchiveDesc& journal, const TypedVatEntry& entry,
                                ProcedureEntryFailure& failure) {
    return store_typed_entry(journal, entry, failure);
}

ErrorCode store_procedure_entry(const ArchiveDesc& journal, const TypedEuEntry& entry, ProcedureEntryFailure& failure) {
    return store_typed_entry(journal, entry, failure);
}

void tell_procedure_entry_failure(const ProcedureEntryFailure& failure) {
    if (failure.code.succeeded())
        return;
    if (failure.refused)
        (void)show_message_by_code(failure.code);
    else
        report_error(failure.code, "PUTR"_cc);
}

const ArchiveDesc& procedure_journal() {
    // Only its code is set: a constant, never changed, that stands in while the journal window has no descriptor.
    static const ArchiveDesc plain = [] {
        ArchiveDesc desc;
        desc.code = DBPNRecord::archive_code;
        return desc;
    }();
    const ArchiveDesc* found = find_archive_desc(DBPNRecord::archive_code);
    return found ? *found : plain;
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
