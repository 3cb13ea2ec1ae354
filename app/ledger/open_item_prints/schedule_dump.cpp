// The customers' schedule dumped unattended to a tab-separated file in the data folder: a line of headings, then
// each customer with an open item, its code, name, overdue, not yet due and whole amount.
#include "app/ledger/open_item_prints/schedule_print.h"
#include "app/print/print_front.h"
#include "app/shell/progress.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "resources/ledger/due_schedules.h"

namespace {

constexpr std::string_view dump_name = "dump_scadenzario.txt";
constexpr std::string_view printed_name = "_tmp_dump_scadenzario.txt";
constexpr std::string_view headings =
    "Codice cliente\tRagione sociale\tImporto scaduto\tImporto in scadenza\tImporto totale\r\n";

ErrorCode remove_if_present(const FileSpec& spec) {
    FileInfo info{};
    if (FAGetFileInfo(spec, info).failed())
        return ok;
    return FADeleteFile(spec);
}

} // namespace

std::vector<std::string_view> split_dump_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            end += 2;
        else
            end += 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string due_schedule_dump_text(std::string_view printed) {
    std::vector<std::string_view> lines = split_dump_lines(printed);
    // The last line is the report's total.
    if (!lines.empty())
        lines.pop_back();
    std::string text(headings);
    for (std::string_view line : lines)
        text += line;
    return text;
}

namespace {

ErrorCode write_dump() {
    const FileSpec folder = program_folder();
    const FileSpec printed = folder.with_name(printed_name);
    // What an earlier run left there would pass for this one's print.
    TRY(remove_if_present(printed));
    std::string path;
    TRY(native_path(printed, path));
    OpenItemsSelection selection;
    selection.kind = OpenItemsReport::CustomerSchedule;
    selection.style = ScheduleStyle::TotalsOnly;
    if (print_due_schedule_to_file(selection, " Clienti", 'C', ScheduleMode::Dump, path) != PrintOutcome::Completed)
        return ER_CANCELLED;
    ByteVector text;
    TRY(FAReadWholeFile(text, printed));
    AtomicFile dump;
    TRY(dump.open(folder.with_name(dump_name)));
    (void)FAWrite(dump.file(), due_schedule_dump_text(text_of(text)));
    return dump.commit();
}

} // namespace

ErrorCode dump_due_schedule() {
    ProgressBox progress("Stampo su disco lo scadenzario...", 1);
    // The dump that was there stays as it was.
    if (write_dump().failed())
        return msg::due_schedule_dump_failed;
    progress.step(1);
    return ok;
}
