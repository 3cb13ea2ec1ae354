// A quantity committed in a row of a customer order keeps the row, its commissions and availability, the totals and
// the instalments current while the salesperson waits: on row 100 of a full order it may take at most ten times as
// long as on row 10 of an order of ten rows, which it does only when nothing reads the other rows' articles again.
// Each side drives the rows page's field procedure in the order window of the program logged in to a fresh preset
// company, and prints how often the database was asked beside the time.
#include "app/archives/form_values.h"
#include "app/archives/layout_windows.h"
#include "app/archives/record_window.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/database.h"
#include "framework/ui/forms/form_view.h"
#include "records/tables/tbpg.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int commits = 50;

/// The order's rows: priced goods of every VAT code's rate of 22, with a discount, each of an article of its own.
void fill_rows(CustomerOrderWindowState& state, int rows) {
    for (int row = 0; row < rows; ++row) {
        CustomerOrderRowEntry& entry = order_row_entry(state, row);
        entry.shown.roca = Text<16>("ART" + std::to_string(row));
        entry.shown.rode = Text<40>("Articolo " + std::to_string(row));
        entry.shown.roqt = Quantity::from_units(100 * (1 + row % 7), 2);
        entry.shown.roqv = entry.shown.roqt;
        entry.shown.ropu = {{}, Amount::from_units(1000 + row, 2)};
        entry.shown.rosc = Text<12>("10+5");
        entry.description = entry.shown.rode;
        entry.vat_code = Text<4>("22");
        entry.vat_rate = Percent::from_units(22, 0);
        entry.ordered = entry.shown.roqt;
        entry.stock = Quantity::from_units(1000, 2);
        entry.flags = OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
        entry.article_id = row + 1;
        (void)recompute_order_row_entry(state, row);
        show_order_row(state, row);
    }
}

/// A term of three monthly instalments, on the order's head: each commit builds them again.
void pay_in_three(CustomerOrderWindowState& state) {
    TBPGRecord term{};
    term.code = Text<8>("BENCH3");
    term.description = Text<40>("Ricevuta bancaria 30 60 90");
    term.instalment_count = 3;
    term.due_day_kind = DueDayKind::Regular;
    term.fixed_day_kind = FixedDayKind::None;
    term.split = InstalmentSplit::Equal;
    for (std::size_t n = 0; n < 3; ++n)
        term.intervals[n] = 30;
    must(db::append(term));
    if (FormView* head = order_head_form(state))
        show(*head, "ORPG"_cc, term.code);
}

/// The mean time of a quantity committed in row `row` (from 1) of an order of `rows` rows.
double commit_quantity(int rows, int row) {
    return in_child([rows, row] {
        const db::Location location = fresh_preset_database("customer-order-rows-" + std::to_string(rows));
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {location.address});
        double seconds = -1;
        driver.call([&] {
            ArchiveDesc* archive = find_archive_desc(DBORRecord::archive_code);
            if (!archive || open_layout_window(archive->record_window, archive->record_layout_id) != -1)
                return;
            run_record_command(*archive, RecordCommand::New);
            CustomerOrderWindowState& state = customer_order_state(*archive);
            FormView* view = order_rows_form(state);
            const auto& make_procedure = customer_order_parts().rows_field_proc;
            if (!view || !make_procedure)
                return;
            pay_in_three(state);
            fill_rows(state, rows);
            const FieldProc procedure = make_procedure(state);
            const int index = row - 1;
            const int field = index * customer_order_row_fields + customer_order_rows_fields::roqt;
            const std::int64_t requests = requests_so_far();
            const auto start = std::chrono::steady_clock::now();
            bool failed = false;
            for (int n = 0; n < commits && !failed; ++n) {
                CustomerOrderRowsForm* form = view->form<CustomerOrderRowsForm>();
                form->rows[static_cast<std::size_t>(index)].roqt = Quantity::from_units(100 * (2 + n % 3), 2);
                FieldCall call{*view, view->record(), "ROQT"_cc, field, {}};
                failed = procedure(call).failed();
            }
            if (failed || state.instalments.table[2].due == DayNumber())
                return;
            seconds = seconds_since(start) / commits;
            std::printf("orders.customer_order_quantity_growth row %d of %d: %.6f s a commit, %lld database requests "
                        "in %d commits\n",
                        row, rows, seconds, static_cast<long long>(requests_so_far() - requests), commits);
        });
        return seconds;
    });
}

const Comparison growth("orders.customer_order_quantity_growth", 10,
                        measured_once("orders.customer_order_quantity_growth",
                                      "a quantity committed on row 100 of a full order",
                                      [] { return fastest_of(3, [] { return commit_quantity(100, 100); }); }),
                        measured_once("orders.customer_order_quantity_growth",
                                      "a quantity committed on row 10 of an order of 10 rows",
                                      [] { return fastest_of(3, [] { return commit_quantity(10, 10); }); }));

} // namespace
