// A quantity committed in a row of a fiscal document keeps the row, the totals and the due dates current while the
// user waits: with 1,000 rows it may take at most twelve times as long as with 100, which it does only when nothing
// reads the other rows' articles again. Each side drives the rows page's field procedure on a window's store of rows
// in the program logged in to a fresh preset company, and prints how often the database was asked beside the time.
#include "app/archives/row_pages.h"
#include "app/program.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/database.h"
#include "framework/ui/forms/form_def.h"
#include "resources/sales/document_rows.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int commits = 50;

/// The mean time of a quantity committed in the middle row of a document of that many rows of priced goods.
double commit_quantity(int rows) {
    return in_child([rows] {
        const db::Location location = fresh_preset_database("rows-" + std::to_string(rows));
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
            // An invoice whose causal unloads: the stock figures follow every commit.
            archive.record_of<DBDFRecord>().causal = Text<4>("VE");
            DocumentWindowState& state = document_state(archive);
            TBTDRecord type{};
            type.kind = DocumentKind::Invoice;
            state.type = type;
            state.movement = DocumentMovement::Unload;
            if (!ensure_document_rows(state, rows))
                return;
            for (int row = 0; row < rows; ++row) {
                DocumentRowEntry& entry = document_row(archive, row);
                entry.shown.rica = Text<16>("ART" + std::to_string(row));
                entry.shown.riqt = Quantity::from_units(1 + row % 7, 0);
                entry.shown.ripu = {{}, Amount::from_units(1000 + row, 2)};
                entry.shown.risc = Text<12>("10+5");
                entry.shown.rici = Text<4>("22");
                entry.vat_rate = Percent::from_units(22, 0);
                entry.flags = DocumentRowFlags::InUse | DocumentRowFlags::HasVatCode;
                entry.article_id = row + 1;
                (void)row_totals_with_global_discount(state, entry);
            }
            std::shared_ptr<FormView> view = FMNewFormView(WindowId::None, *FMLoadForm(forms::document_rows), {});
            const FieldProc procedure = doc_rows_field_proc(state);
            const int row = std::min(rows / 2, document_page_rows - 1);
            archive.window.current_page = 0;
            const int field = row * document_row_fields + document_rows_fields::riqt;
            const std::int64_t requests = requests_so_far();
            const auto start = std::chrono::steady_clock::now();
            bool failed = false;
            for (int n = 0; n < commits && !failed; ++n) {
                DocumentRowsForm* form = view->form<DocumentRowsForm>();
                form->rows[row] = document_row(archive, row).shown;
                form->rows[row].riqt = Quantity::from_units(2 + n % 3, 0);
                FieldCall call{*view, view->record(), "RIQT"_cc, field, {}};
                failed = procedure(call).failed();
            }
            FMDisposeFormView(view);
            if (failed)
                return;
            seconds = seconds_since(start) / commits;
            std::printf(
                "sales.document_quantity_growth %d rows: %.6f s a commit, %lld database requests in %d commits\n", rows,
                seconds, static_cast<long long>(requests_so_far() - requests), commits);
        });
        return seconds;
    });
}

const Comparison growth("sales.document_quantity_growth", 12,
                        measured_once("sales.document_quantity_growth", "a quantity committed among 1,000 rows",
                                      [] { return fastest_of(3, [] { return commit_quantity(1000); }); }),
                        measured_once("sales.document_quantity_growth", "a quantity committed among 100 rows",
                                      [] { return fastest_of(3, [] { return commit_quantity(100); }); }));

} // namespace
