#include "app/print/window_prints.h"

#include "app/archives/list_window.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "resources/print/lists.h"
#include "resources/print/window_prints.h"

#include <algorithm>
#include <map>

namespace {

constexpr FourCharCode note_report = "DBNO"_cc;
constexpr FourCharCode note_layout = "LINO"_cc;
constexpr FourCharCode note_header = "HDNO"_cc;
constexpr FourCharCode note_row = "RONO"_cc;
constexpr FourCharCode layout_failure_context = "PLRE"_cc;

/// A code whose first two letters are given and whose last two are the table's.
FourCharCode with_table_letters(std::string_view first_two, FourCharCode table) {
    const std::string code = code_to_text(table);
    return code_from_text(std::string(first_two) + code.substr(2, 2));
}

/// The tables whose layouts do not follow the rule of their code.
struct TableBandsException {
    FourCharCode table;
    TableListBands bands;
};
constexpr TableBandsException table_bands_exceptions[] = {
    {"TBCR"_cc, {.layout = "TBCR"_cc, .header = "HDC3"_cc, .row = "ROC3"_cc, .extra = "TBFO"_cc}},
    {"TBTC"_cc, {.layout = "TBTC"_cc, .header = "HDT1"_cc, .row = "ROTC"_cc}},
};

using TablePrintVariants = std::map<FourCharCode, TablePrintVariant>;

TablePrintVariants& table_print_variants() { return program_registry().part<TablePrintVariants>(); }

/// The note's text up to its first zero byte.
std::string_view note_text(std::string_view text) { return text.substr(0, text.find('\0')); }

/// A detail band for each row of the list, or what the table's variant prints for it, until the user cancels.
void print_table_rows(ReportPrint& print, ArchiveDesc& archive, const TableListBands& bands,
                      const ArchiveLayout& layout, const TablePrintVariant* variant, int& unreadable) {
    // The rows print as the database holds them now, not as the list read them ahead for its window.
    archive.list.read_ahead_count = 0;
    for (int n = 1; n <= archive.list.list_count; ++n) {
        print.progress(n);
        if (print.cancelled())
            return;
        // A row that cannot be read is left out, rather than printed with the record of the row before.
        if (read_list_record(archive, n).failed()) {
            ++unreadable;
            continue;
        }
        const ByteSpan entry = list_entry(archive);
        const ConstRecordDescriptor record(layout.fields, entry.first(std::min(entry.size(), layout.record_size)));
        if (variant && variant->row) {
            print.fill(bands.row, record);
            TableRowContext row{.print = print, .bands = bands, .record = record};
            if (!variant->row(row))
                return;
        } else if (!print.band(bands.row, record)) {
            return;
        }
    }
}

} // namespace

std::vector<std::string> cut_note_lines(std::string_view text, std::size_t width) {
    text = note_text(text);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char character = text[i];
        if (character == '\r' || character == '\n') {
            lines.push_back(std::exchange(line, {}));
            if (character == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        if (line.size() >= width) {
            if (character == ' ') {
                lines.push_back(std::exchange(line, {}));
                continue;
            }
            // The partial word at the end goes on to the next line; a word as long as the line is cut.
            const std::size_t blank = line.rfind(' ');
            if (blank == std::string::npos) {
                lines.push_back(std::exchange(line, {}));
            } else {
                lines.push_back(line.substr(0, blank));
                line.erase(0, blank + 1);
            }
        }
        line.push_back(character);
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

PrintOutcome print_note(const NoteToPrint& note) {
    // A note is in no currency: its dialog offers none, and proposes no file name.
    ReportPrint print({.report = note_report, .layout = note_layout, .dialog = FourCharCode::None, .total = 3});
    if (!print.started())
        return print.outcome();
    bands::lino::Hdno header{};
    header.name = note.archive_name;
    header.code = note.code;
    header.description = note.description;
    print.header(note_header, header);
    std::int32_t number = 0;
    for (const std::string& line : cut_note_lines(note.text)) {
        print.progress(++number);
        bands::lino::Rono row{};
        row.line = line;
        if (!print.band(note_row, row))
            break;
    }
    return print.finish();
}

TableListBands table_list_bands(FourCharCode table) {
    for (const TableBandsException& exception : table_bands_exceptions)
        if (exception.table == table)
            return exception.bands;
    return {.layout = table,
            .header = with_table_letters("HD", table),
            .row = with_table_letters("RO", table),
            .extra = with_table_letters("FO", table)};
}

void register_table_print_variant(FourCharCode table, TablePrintVariant variant) {
    program_registry().to_fill<TablePrintVariants>("the print of the table " + code_to_text(table))[table] =
        std::move(variant);
}

PrintOutcome print_table_list(ArchiveDesc& archive) {
    const std::optional<ArchiveLayout> layout = load_archive_layout(archive.code);
    if (!layout) {
        report_error(ER_NOT_FOUND, layout_failure_context);
        return PrintOutcome::Failed;
    }
    const TableListBands bands = table_list_bands(archive.code);
    const auto found = table_print_variants().find(archive.code);
    const TablePrintVariant* variant = found == table_print_variants().end() ? nullptr : &found->second;
    // The variant's questions come once the table's print is the operation running.
    std::function<bool()> prepare;
    if (variant && variant->prepare)
        prepare = [&] { return variant->prepare(archive); };
    ReportPrint print({.report = archive.code,
                       .layout = bands.layout,
                       .total = std::max(archive.list.list_count, 1),
                       .prepare = prepare});
    if (!print.started())
        return print.outcome();
    print.header(bands.header, {});
    if (bands.extra != FourCharCode::None)
        (void)print.record(bands.extra);
    int unreadable = 0;
    if (variant && variant->body)
        variant->body(print, archive, bands);
    else
        print_table_rows(print, archive, bands, *layout, variant, unreadable);
    const PrintOutcome outcome = print.finish();
    if (unreadable > 0)
        (void)show_message_by_code(msg::table_rows_unreadable);
    return outcome;
}
