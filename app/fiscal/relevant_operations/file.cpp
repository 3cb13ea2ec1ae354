// The telematic file of the VAT-relevant operations of a year: the checks before the save dialog, the operations read
// and arranged, the records built whole, and the file written beside its target and put in place once complete.
#include "app/fiscal/relevant_operations/file_records.h"
#include "app/fiscal/relevant_operations/receipt.h"
#include "app/fiscal/relevant_operations/relevant_operations.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/record_filter.h"
#include "records/rules/telematic_records.h"
#include "resources/fiscal/telematic.h"

#include <string>

namespace {

std::string why_not_written(ErrorCode code) {
    const std::string text = message_text(code);
    return text.empty() ? std::string(system_error_text(code)) : text;
}

/// What stops the file before the user names it; ok when it may be written.
ErrorCode file_refusal(const RelevantOperationsSelectionForm& form, const TBUTRecord& company) {
    if (form.anno.get() <= 0)
        return msg::relevant_operations_year_missing;
    const bool replaces = form.tipo.get() == 2 || form.tipo.get() == 3;
    if (replaces && (form.prte.is_blank() || form.prdo.is_blank()))
        return msg::relevant_operations_protocol_missing;
    if (company.tax_code.is_blank() || company.vat_number.is_blank())
        return msg::relevant_operations_company_ids_missing;
    return ok;
}

/// The database's name without its folder, then "_NSP00_" and the year.
std::string proposed_name(std::int16_t year) {
    std::string name = session().company_name;
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    return name + "_NSP00_" + std::to_string(year);
}

} // namespace

ErrorCode read_relevant_operations(const RelevantOperationsRequest& request, bool by_year, ByteView conditions,
                                   RelevantOperationLists& lists) {
    const RelevantOperationsSelectionForm& form = request.form;
    std::vector<DBILRecord> records;
    db::Scan<DBILRecord> scan(RelevantOperationKey::by_date);
    if (!by_year && form.ddat.is_set())
        scan.from(RelevantOperationKey::by_date(form.ddat));
    while (const DBILRecord* record = scan.next()) {
        if (by_year) {
            if (record->year.get() == form.anno.get())
                records.push_back(*record);
            continue;
        }
        if (form.adat.is_set() && record->registered_on > form.adat)
            break;
        if (match_record_filter(DBILRecord::archive_code, bytes_of(*record), conditions))
            records.push_back(*record);
    }
    TRY(scan.status());
    const auto format = form.forc.get() == to_underlying(CommunicationFormat::Aggregated)
                            ? CommunicationFormat::Aggregated
                            : CommunicationFormat::Analytic;
    return arrange_relevant_operations(std::move(records), request.options.quadri.get(), format, lists);
}

void tell_left_out_of_sa(const RelevantOperationLists& lists) {
    if (lists.without_tax_code <= 0)
        return;
    const FourCharCode text = lists.without_tax_code == 1 ? "ILD1"_cc : "ILDF"_cc;
    (void)show_message_box(TXFormat(program_text(text), lists.without_tax_code), 0, ButtonSet::Information);
}

void write_relevant_operations_file(const RelevantOperationsRequest& request) {
    TBUTRecord company = session().company;
    (void)db::read(company, db::current_company());
    if (const ErrorCode refused = file_refusal(request.form, company); refused.failed()) {
        (void)show_message_by_code(refused);
        return;
    }
    ProgressWindow progress;
    if (!progress.start(program_text("GFOI"_cc), db::progress_total(DBILRecord::archive_code)))
        return;
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "Text File", "nsp");
    FileReply reply;
    if (!GXPutFile(reply, types, program_text("NSP0"_cc), proposed_name(request.form.anno.get())))
        return;

    RelevantOperationLists lists;
    if (const ErrorCode read = read_relevant_operations(request, true, {}, lists); read.failed()) {
        // A return that lacks an operation would be a wrong communication: none is written. The database has told
        // what it could not read.
        (void)read;
        (void)show_message_by_code(msg::relevant_operations_unreadable);
        return;
    }
    progress.step(static_cast<int>(lists.records.size()));
    RelevantOperationsFileInput input{.form = request.form,
                                      .quadri = request.options.quadri.get(),
                                      .company = company,
                                      .subject = communication_subject_to_write(),
                                      .producer_tax_code = software_producer_tax_code(program_prefs())};
    RelevantOperationsFile file;
    TelematicFault fault;
    if (const ErrorCode built = build_relevant_operations_file(lists, input, file, fault); built.failed()) {
        (void)show_message_box(TXFormat(message_text(msg::telematic_value_too_long), fault.field, fault.record), 0,
                               ButtonSet::Error);
        return;
    }
    if (const ErrorCode written = write_telematic_file(reply.spec, file.records); written.failed()) {
        // The user is told why, and that the file of that name, if there was one, is as it was.
        (void)show_message_box(
            TXFormat("%s\r%s", message_text(msg::relevant_operations_file_not_written), why_not_written(written)), 0,
            ButtonSet::Error);
        return;
    }
    progress.finish(static_cast<int>(lists.records.size()));
    tell_left_out_of_sa(lists);
    if (request.options.receipt.get() != 0)
        print_communication_frontispiece(communication_receipt(input, file));
}
