// The schedule by date: every open instalment of the selection by its due date, with the day's subtotal.
#include "app/ledger/open_item_prints/schedule_figures.h"
#include "app/ledger/open_item_prints/schedule_print.h"
#include "app/print/print_front.h"
#include "app/shell/session_area.h"
#include "records/rules/amounts.h"
#include "resources/ledger/due_schedules.h"

bool print_schedule_by_date(ScheduleRun& run, ScheduleLookups& lookups) {
    const CompanyRules rules = company_rules();
    bands::scpd::Sctp day_total{};
    std::optional<DayNumber> day;
    int day_lines = 0;
    const auto close_day = [&] {
        const bool printed = day_lines < 2 || run.print.band("SCTP"_cc, day_total);
        day_total = {};
        day_lines = 0;
        return printed;
    };
    run.dues.sort_by_date();
    while (const DueRecord* record = run.dues.next()) {
        if (!run.selection.within_dates(record->due))
            continue;
        bands::scpd::Rcpd line{};
        if (!day || *day != record->due) {
            if ((day && !close_day()) || !run.print.print("LIVU"_cc))
                return false;
            day = record->due;
            line.due = record->due;
        }
        // The list carries what the line shows of the item: reading each item back by its id, in the order of the
        // due dates, would cost a random read for every line.
        const DueIndexEntry& entry = run.dues.entry_of(*record);
        line.document = record->document_number;
        line.document_date = record->document_date;
        line.code = entry.party;
        if (const DBCFRecord* party = lookups.party(entry.party))
            line.name = party->name;
        line.instalment = static_cast<std::int16_t>(record->instalment);
        line.amount = record->amount;
        line.open = record->open;
        (is_overdue(record->due, run.reference) ? line.overdue : line.not_due) = record->open;
        add_amount_pair(rules, record->open, day_total.open);
        ++day_lines;
        if (!run.print.band("RCPD"_cc, line))
            return false;
    }
    return !day || close_day();
}
