// A picked order comes back from the handheld terminal while the user waits at the counter: receiving 1,000 rows
// with 10,000 serial numbers may take at most twelve times as long as 100 rows with 1,000, which it does only when
// SERIAL.DAT is read once rather than once for each row, and a serial number is looked for among the row's lots
// without walking them all. Each side reads both files, checks them against a window's store of rows and applies
// them, in the program logged in to a fresh preset company.
#include "app/program.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/terminal/document_terminal.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/harness/run_folder.h"
#include "framework/runtime/files/folders.h"
#include "tests/driver/driver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int serials_per_row = 10;
constexpr int receipts = 5;
constexpr std::int32_t document_number = 4711;

const RunFolder folder("moxal-terminal-");

void put(std::string& line, std::size_t column, const std::string& text) { line.replace(column, text.size(), text); }

/// PERPC3.DAT and SERIAL.DAT of a terminal that counted 3 of each row and read its serial numbers.
void write_reply(int rows, const std::filesystem::path& counts, const std::filesystem::path& serials) {
    std::ofstream count_file(counts, std::ios::binary);
    std::ofstream serial_file(serials, std::ios::binary);
    for (int row = 1; row <= rows; ++row) {
        std::string line(61, ' ');
        put(line, 0, std::to_string(document_number));
        put(line, 10, std::to_string(row));
        put(line, 15, "ART" + std::to_string(row));
        put(line, 31, "3");
        put(line, 46, std::to_string(serials_per_row));
        count_file << line << "\r\n";
        for (int serial = 1; serial <= serials_per_row; ++serial) {
            std::string serial_line(50, ' ');
            put(serial_line, 0, std::to_string(document_number));
            put(serial_line, 10, std::to_string(row));
            put(serial_line, 20, "SN" + std::to_string(row) + "-" + std::to_string(serial));
            serial_file << serial_line << "\r\n";
        }
    }
}

/// The mean time of a receipt into a document of that many rows of priced goods managed by lots.
double receive_reply(int rows) {
    return in_child([rows] {
        const db::Location location = fresh_preset_database("terminal-" + std::to_string(rows));
        const std::filesystem::path counts = folder / ("PERPC3-" + std::to_string(rows) + ".DAT");
        const std::filesystem::path serials = folder / ("SERIAL-" + std::to_string(rows) + ".DAT");
        write_reply(rows, counts, serials);
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {location.address});
        double seconds = -1;
        driver.call([&] {
            ArchiveDesc archive;
            archive.code = DBDFRecord::archive_code;
            archive.page_row_width = sizeof(DocumentRowsRow);
            archive.page_row_stride = sizeof(DocumentRowEntry);
            archive.flags = ArchiveFlags::PagedRows;
            archive.handler = [](ArchiveDesc&, ArchiveEvent, Arg, Arg) -> ErrorCode { return ok; };
            archive.record_of<DBDFRecord>().head.number = document_number;
            DocumentWindowState& state = document_state(archive);
            if (!ensure_document_rows(state, rows))
                return;
            for (int row = 0; row < rows; ++row) {
                DocumentRowEntry& entry = document_row(archive, row);
                entry.shown.rica = Text<16>("ART" + std::to_string(row + 1));
                entry.shown.riqt = Quantity::from_units(5, 0);
                entry.shown.ripu = {{}, Amount::from_units(1000 + row, 2)};
                entry.shown.rici = Text<4>("22");
                entry.vat_rate = Percent::from_units(22, 0);
                entry.flags = DocumentRowFlags::InUse | DocumentRowFlags::HasVatCode;
                entry.lot_flag = document_article_uses_lots;
            }
            double total = 0;
            for (int receipt = 0; receipt < receipts; ++receipt) {
                for (int row = 0; row < rows; ++row)
                    row_lots(state, row).clear();
                const auto start = std::chrono::steady_clock::now();
                LineSource count_source;
                LineSource serial_source;
                if (count_source.open(spec_from_native_path(counts.string())).failed() ||
                    serial_source.open(spec_from_native_path(serials.string())).failed())
                    return;
                const TerminalReply reply = read_terminal_reply(count_source, &serial_source, document_number, 2);
                if (take_terminal_reply(state, reply, false) || take_terminal_reply(state, reply, true))
                    return;
                total += seconds_since(start);
            }
            if (row_lots(state, rows - 1).size() != serials_per_row)
                return;
            seconds = total / receipts;
            std::printf("sales.terminal_receipt_growth %d rows, %d serial numbers: %.6f s a receipt\n", rows,
                        rows * serials_per_row, seconds);
        });
        return seconds;
    });
}

const Comparison growth("sales.terminal_receipt_growth", 12,
                        measured_once("sales.terminal_receipt_growth", "1,000 rows with 10,000 serial numbers received",
                                      [] { return fastest_of(3, [] { return receive_reply(1000); }); }),
                        measured_once("sales.terminal_receipt_growth", "100 rows with 1,000 serial numbers received",
                                      [] { return fastest_of(3, [] { return receive_reply(100); }); }));

} // namespace
