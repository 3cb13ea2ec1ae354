// The telematic file of the yearly customer and supplier VAT list, from the totals of the last rebuild.
#include "records/rules/vat_list_file.h"

#include "app/fiscal/vat_list/vat_list.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/windows/file_dialogs.h"
#include "records/core/syst.h"
#include "resources/fiscal/telematic.h"
#include "resources/fiscal/vat_list.h"

#include <algorithm>
#include <optional>

namespace {

// Builds the file in a fixed sequence: the status gives the year of the last rebuild, the company
// is read and checked, the user names the target, the party archive is scanned once for customers
// and once for suppliers, and the records are put together in memory before the write. Until that
// last step a failure or a cancel simply returns, with nothing written. One step counter runs
// through both scans, so the progress does not start again for the suppliers.
constexpr FourCharCode file_code = "ELCF"_cc;

/// The company as the server keeps it, which may be fresher than the session's copy.
ErrorCode read_company(TBUTRecord& company) {
    return QRMGetRecordFromRecID(TBUTRecord::archive_code, session().company_number(), writable_bytes_of(company));
}

int record_count(FourCharCode archive) {
    // A failed count becomes 0, because the number only sizes the progress window; a real database
    // failure still comes out of the scan.
    const ErrorCode counted = db::count(archive);
    return counted.succeeded() ? static_cast<int>(counted.value()) : 0;
}

/// The parties of one side that the file takes, in the order of the key the year groups by.
ErrorCode read_side(VatListPass& pass, int year, ProgressWindow& progress, int& stepped) {
    const char initial = pass.side() == VatListSide::Customers ? 'C' : 'F';
    // The key depends on the year, so the scan is constructed in one of the two branches; the
    // optional lets it outlive them.
    std::optional<db::Scan<DBCFRecord>> parties;
    if (vat_list_groups_by_vat_number(year))
        parties.emplace(PartyKey::by_vat_number);
    else
        parties.emplace(PartyKey::by_tax_code);
    while (const DBCFRecord* party = parties->next()) {
        progress.step(++stepped);
        // On a cancel the scan's own status is read and dropped, so the caller gets ER_CANCELLED
        // whatever state the scan was in.
        if (progress.is_cancelled()) {
            (void)parties->status();
            return ER_CANCELLED;
        }
        // The archive holds both sides together, and the first letter of the code tells them
        // apart. The progress has already stepped, so parties left out here count too.
        if (party->code.view().front() == initial && is_cf_in_vat_list_file(*party, year, false))
            pass.add(*party);
    }
    // The loop ends on a null party both at the end of the archive and on a failed read; only the
    // status tells the two apart.
    return parties->status();
}

/// An older file of the name stays whole until the new one is complete: a failure leaves it as it was.
ErrorCode write_records(const FileSpec& target, const std::vector<std::string>& records) {
    const ErrorCode written = write_telematic_file(target, records);
    if (written.failed())
        (void)show_message_by_code(msg::vat_list_file_not_written);
    return written;
}

std::optional<FileSpec> ask_target(int year) {
    FileTypeList types;
    GXAddFileType(types, "TEXT"_cc, "Text File", "ecf");
    FileReply reply;
    // The year goes into the proposed name: 2010 gives ElencoCF_2010.
    if (!GXPutFile(reply, types, program_text("ELCN"_cc), TXFormat("ElencoCF_%d", year)))
        return std::nullopt;
    return reply.spec;
}

} // namespace

ErrorCode write_elenco_cf_file(const VatListFileRequest& request) {
    SystemStatus& status = session().status;
    // The refresh comes before the year is read, since another station may have recorded a rebuild
    // after this session loaded its status.
    TRY(QRMUpdate_Local_Systatus(status));
    const int year = status.vat_lists_year.get();
    // The rebuild records its year only when it reached and wrote every party, so a year of zero
    // means there are no complete totals to send.
    if (year <= 0) {
        (void)show_message_by_code(msg::vat_list_not_updated);
        return msg::vat_list_not_updated;
    }
    VatListHeading heading{.year = year,
                           .obliged_subject = request.obliged_subject,
                           .intermediary = request.intermediary,
                           .caf_number = request.caf_number,
                           .prepared_by_taxpayer = request.prepared_by_taxpayer,
                           .commitment_date = request.commitment_date};
    // The company is read straight into the heading, so the codes checked below are the very ones
    // the records are built from.
    if (const ErrorCode read = read_company(heading.company); read.failed()) {
        report_error(read, file_code);
        return read;
    }
    if (heading.company.tax_code.is_blank() || heading.company.vat_number.is_blank()) {
        (void)show_message_by_code(msg::vat_list_company_codes_missing);
        return msg::vat_list_company_codes_missing;
    }

    ProgressWindow progress;
    // Each party is stepped once a side: 300 parties make a total of 600. The floor of 1 covers an
    // empty archive or a failed count.
    if (!progress.start(program_text(file_code), std::max(1, 2 * record_count(DBCFRecord::archive_code))))
        return ER_CANCELLED;
    const std::optional<FileSpec> target = ask_target(year);
    if (!target)
        return ER_CANCELLED;

    VatListPass customers(VatListSide::Customers, year);
    VatListPass suppliers(VatListSide::Suppliers, year);
    int stepped = 0;
    ErrorCode result = read_side(customers, year, progress, stepped);
    if (result.succeeded())
        result = read_side(suppliers, year, progress, stepped);
    // The cancel is tested before the general failure, so that giving up is not reported as an
    // error.
    if (result == ER_CANCELLED)
        return result;
    if (result.failed()) {
        report_error(result, file_code);
        return result;
    }
    std::vector<std::string> records;
    TelematicFault fault;
    // The message for the result is a format that takes the field and the record named in the
    // fault, in that order.
    if (result = vat_list_file_records(heading, customers, suppliers, records, fault); result.failed()) {
        (void)show_message_box(TXFormat(message_text(result), fault.field.c_str(), fault.record.c_str()), 1,
                               ButtonSet::Error);
        return result;
    }
    progress.finish(stepped);
    return write_records(*target, records);
}
