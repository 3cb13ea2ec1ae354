// A quantity committed in a row of the fiscal documents' window, with the window open: the rows page's field
// procedure gives the row its amounts, its article's stock after the document on the detail page, and the VAT summary
// and totals on their pages and in the head. A document of 1,000 rows may take at most twelve times as long as one of
// 100, and the commit asks the database nothing that grows with the rows (it reads no other row's article): each side
// prints the database requests of its commits beside the time.
#include "app/archives/form_values.h"
#include "app/archives/layout_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/tables_handler.h"
#include "app/program.h"
#include "app/sales/documents/document_state.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "resources/sales/document_rows.h"
#include "tests/driver/driver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int commits = 50;

/// The open window's store filled with that many rows of ten articles under three VAT codes, of an invoice whose
/// causal unloads; false when the window did not open.
bool fill_open_document(int rows) {
    ArchiveDesc* archive = find_archive_desc(DBDFRecord::archive_code);
    if (!archive || open_layout_window(archive->record_window, archive->record_layout_id) != -1)
        return false;
    run_record_command(*archive, RecordCommand::New);
    DocumentWindowState& state = document_state(*archive);
    FormView* head = document_head_form(state);
    if (!head || !document_rows_form(state) || !document_detail_form(state) || !document_summary_form(state) ||
        !ensure_document_rows(state, rows))
        return false;
    show(*head, "DFCA"_cc, Text<4>("VE"));
    TBTDRecord type{};
    type.kind = DocumentKind::Invoice;
    state.type = type;
    state.movement = DocumentMovement::Unload;
    constexpr const char* codes[] = {"22", "10", "4"};
    constexpr int rates[] = {22, 10, 4};
    for (int n = 0; n < rows; ++n) {
        DocumentRowEntry& entry = document_row(*archive, n);
        entry.shown.rica = Text<16>("ART" + std::to_string(n % 10));
        entry.shown.riqt = Quantity::from_units(n % 7 + 1, 0);
        entry.shown.ripu = {{}, Amount::from_units(1250 + n, 2)};
        entry.shown.risc = DiscountText("10+5");
        entry.shown.rici = Text<4>(codes[n % 3]);
        entry.vat_rate = Percent::from_units(rates[n % 3], 0);
        entry.article_id = n % 10 + 1;
        entry.fiscal_quantity = entry.shown.riqt;
        entry.stock = Quantity::from_units(5000, 0);
        entry.flags = DocumentRowFlags::InUse | DocumentRowFlags::HasVatCode;
        (void)row_totals_with_global_discount(state, entry);
    }
    return true;
}

/// The mean time of a quantity committed in a row of the page shown, in a document of that many rows.
double commit_quantity(int rows) {
    return in_child([rows] {
        const db::Location location = fresh_preset_database("window-" + std::to_string(rows));
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {location.address});
        double seconds = -1;
        driver.call([&] {
            if (!fill_open_document(rows))
                return;
            DocumentWindowState& state = document_state(*find_archive_desc(DBDFRecord::archive_code));
            FormView& view = *document_rows_form(state);
            const FieldProc procedure = doc_rows_field_proc(state);
            const int row = std::min(rows / 2, document_page_rows - 1);
            const int field = row * document_row_fields + document_rows_fields::riqt;
            const std::int64_t requests = requests_so_far();
            const auto start = std::chrono::steady_clock::now();
            bool failed = false;
            for (int n = 0; n < commits && !failed; ++n) {
                DocumentRowsForm* form = view.form<DocumentRowsForm>();
                form->rows[row] = document_row(*state.archive, row).shown;
                form->rows[row].riqt = Quantity::from_units(2 + n % 3, 0);
                FieldCall call{view, view.record(), "RIQT"_cc, field, {}};
                failed = procedure(call).failed();
            }
            if (failed)
                return;
            seconds = seconds_since(start) / commits;
            std::printf("sales.quantity_committed %d rows in the open window: %.6f s a commit, %lld database requests "
                        "in %d commits\n",
                        rows, seconds, static_cast<long long>(requests_so_far() - requests), commits);
        });
        return seconds;
    });
}

const Comparison quantity_committed("sales.quantity_committed", 12,
                                    measured_once("sales.quantity_committed",
                                                  "a quantity committed among 1,000 rows in the open window",
                                                  [] { return fastest_of(3, [] { return commit_quantity(1000); }); }),
                                    measured_once("sales.quantity_committed",
                                                  "a quantity committed among 100 rows in the open window",
                                                  [] { return fastest_of(3, [] { return commit_quantity(100); }); }));

} // namespace
