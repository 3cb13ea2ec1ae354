// The prints of the two journals that the database keeps, for the administrator.
#include "app/shell/admin/journal_prints.h"

#include "app/print/print_front.h"
#include "app/shell/admin/journal_lines.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/user_login.h"
#include "database/qrm.h"
#include "database/request_block.h"
#include "framework/runtime/error_decoding.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/shell/event_loop.h"
#include "records/core/ierr.h"
#include "resources/print/lists.h"
#include "resources/shell/admin.h"

#include <algorithm>

namespace {

using JournalRow = bands::lilg::Rolg;
using AdminRow = bands::libj::Robj;

// A failed lookup and an empty text both become no value, so the line formatter uses its raw form
// instead of printing a blank name.
std::optional<std::string> list_text(const ListRef& list, FourCharCode code) {
    std::string text;
    if (TXListRefGetText(list, code, text).failed() || text.empty())
        return std::nullopt;
    return text;
}

// The dictionary is consulted at each call of a lookup, not when the names are made. Archives are
// looked up in its various list, events in its actions list.
JournalNames dictionary_names() {
    return {.archive = [](FourCharCode archive) { return list_text(data_dictionary().various, archive); },
            .event = [](FourCharCode event) { return list_text(data_dictionary().actions, event); }};
}

// Cuts the 48 summary bytes into three pieces of 16: piece 2 covers bytes 32 to 47. The piece is
// not checked, so it must be 0, 1 or 2.
std::string_view summary_piece(const LGLGRecord& entry, std::size_t piece) {
    constexpr std::size_t size = 16;
    return {reinterpret_cast<const char*>(entry.summary.data()) + piece * size, size};
}

// The row carries the entry's raw fields beside the formatted line, so a layout can use either.
// The line is cut to the size of its field in the row.
JournalRow journal_row(const LGLGRecord& entry, const JournalNames& names) {
    JournalRow row{};
    row.sequence = entry.number.get();
    row.day = entry.day;
    row.time = entry.time.get();
    row.client = static_cast<std::uint16_t>(entry.client.get());
    row.user = entry.user.get();
    row.event = entry.event.get();
    row.code = static_cast<std::int32_t>(entry.code.get());
    row.first = entry.parameters[0].get();
    row.second = entry.parameters[1].get();
    row.third = entry.parameters[2].get();
    row.summary_1 = Text<16>(summary_piece(entry, 0));
    row.summary_2 = Text<16>(summary_piece(entry, 1));
    row.summary_3 = Text<16>(summary_piece(entry, 2));
    row.line = Text<sizeof row.line>(format_journal_entry(entry, names));
    return row;
}

/// The catalogue is read again first: the one the polling keeps may be some seconds old, and the entries recorded
/// since could not be read.
int journal_count(FourCharCode archive) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, FourCharCode::None, RequestCode::Catalogue, 0);
    QRMRequestRef request = QRMInitNewReq(header);
    // If the request fails, the count comes from the catalogue already in the session. When it
    // succeeds, the session's catalogue is replaced for the whole program, and the entries are
    // copied before the request they came with is destroyed.
    if (QRMProcessReq(*request).succeeded()) {
        const CatalogueReply reply = catalogue_reply(*request);
        session().catalogue.assign(reply.entries.begin(), reply.entries.end());
    }
    (void)QRMDestroyReq(request);
    return get_catalog_record_count(archive);
}

std::optional<LGLGRecord> read_journal_entry(RecordId id) {
    LGLGRecord entry;
    if (QRMGetRecordFromRecID(LGLGRecord::archive_code, id, writable_bytes_of(entry)).failed())
        return std::nullopt;
    return entry;
}

/// The days of the first and of the last entry printed, whichever order they print in.
bands::lilg::Hdlg journal_days(int count, bool newest_first) {
    bands::lilg::Hdlg header{};
    // With 5 entries printed newest first, the first is number 5 and the last number 1. An entry
    // that cannot be read leaves its day at the header's zeroed value.
    const std::optional<LGLGRecord> first = read_journal_entry(newest_first ? count : 1);
    const std::optional<LGLGRecord> last = read_journal_entry(newest_first ? 1 : count);
    if (first)
        header.first_day = first->day;
    if (last)
        header.last_day = last->day;
    return header;
}

std::string admin_line(const IERRRecord& entry) {
    // The stored error is one number; decoding splits it into the package it belongs to and the
    // number within that package, which are printed apart.
    const DecodedError error = ERDecodeCode(ErrorCode(entry.error.get()));
    return TXFormat("%s - %s who: %5d arch:%s  err:%10d - %6d %s %s", TXFormat("%D", entry.day),
                    TXFormat("%+T", entry.time.get()), entry.user.get(), code_to_text(entry.tag.get()),
                    error.local_number, entry.number.get(), std::string(error.package_name),
                    std::string(entry.text.trimmed()));
}

} // namespace

// The administrator must log in before anything is read. An empty journal, or a print that does
// not start, still returns ok; a refused login returns user_cancelled.
ErrorCode print_activity_journal() {
    if (const int refused = run_user_login(UserLoginMode::Administrator); refused != 0)
        return user_cancelled;
    const int count = journal_count(LGLGRecord::archive_code);
    if (count <= 0) {
        (void)show_message_box(program_text("NOAT"_cc), 0, ButtonSet::Continue);
        return ok;
    }
    ReportPrint print({.report = "JOUR"_cc, .layout = "LILG"_cc, .total = count});
    if (!print.started())
        return ok;
    // The Control key is read once, after the print has started, so the header's days and the loop
    // follow the same order.
    const bool newest_first = has(WMGetModifiers(), ModifierKeys::Control);
    print.header(journal_days(count, newest_first));
    const JournalNames names = dictionary_names();
    for (int step = 1; step <= count; ++step) {
        print.progress(step);
        // Entries are read by number from 1 to the count. With a count of 5, newest first, step 1
        // reads entry 5 and step 5 reads entry 1. An entry that cannot be read is skipped, while
        // the progress still counts it.
        const std::optional<LGLGRecord> entry = read_journal_entry(newest_first ? count + 1 - step : step);
        if (!entry)
            continue;
        if (!print.band("ROLG"_cc, journal_row(*entry, names)))
            break;
    }
    (void)print.finish();
    return ok;
}

ErrorCode print_admin_journal() {
    if (const int refused = run_user_login(UserLoginMode::Administrator); refused != 0)
        return user_cancelled;
    const int count = journal_count(IERRRecord::archive_code);
    if (count <= 0) {
        (void)show_message_box(program_text("NOIE"_cc), 0, ButtonSet::Continue);
        return ok;
    }
    // The outcome is declared outside the inner block so that it survives the print object, which
    // is destroyed before the user is asked about clearing.
    PrintOutcome outcome = PrintOutcome::Refused;
    {
        ReportPrint print({.report = "IERR"_cc, .layout = "LIBJ"_cc, .dialog = FourCharCode::None, .total = count});
        if (!print.started())
            return ok;
        print.header(bands::libj::Hdbj{});
        for (int id = 1; id <= count; ++id) {
            print.progress(id);
            IERRRecord entry;
            if (QRMGetRecordFromRecID(IERRRecord::archive_code, id, writable_bytes_of(entry)).failed())
                continue;
            AdminRow row{};
            row.line = Text<sizeof row.line>(admin_line(entry));
            if (!print.band("ROBJ"_cc, row))
                break;
        }
        outcome = print.finish();
    }
    // Clearing is offered only after a completed print, so a print broken off does not lead to the
    // loss of entries that never reached paper.
    if (outcome == PrintOutcome::Completed)
        ask_clear_admin_journal("DEIE"_cc, count);
    return ok;
}

// Only the answer 0 goes on to clear. The number passed to the database is the count taken before
// the print began, not a new one, so it does not include entries recorded in the meantime.
void ask_clear_admin_journal(FourCharCode context, std::int32_t printed) {
    if (show_message_box(program_text(context), 1, ButtonSet::NoYes) != 0)
        return;
    if (const ErrorCode cleared = QRMDelAdminJourn(printed); cleared.failed())
        report_error(msg::admin_journal_not_cleared, "DEIE"_cc);
}
