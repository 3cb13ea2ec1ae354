// The ageing summaries: the open amounts of the whole list by grouping code, first what is overdue by 30, 60, 90
// days and beyond, then what falls due within the same spans.
#include "app/ledger/open_item_prints/schedule_figures.h"
#include "app/ledger/open_item_prints/schedule_print.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "resources/ledger/due_schedules.h"

namespace {

using Columns = std::array<AmountPair, 4>;

/// Four columns into the line band with their sum, each added to the total band.
bands::riep::Rier put_ageing_row(const CompanyRules& rules, const Text<4>& group, const Columns& columns,
                                 bands::riep::Rief& totals) {
    bands::riep::Rier line{.first = columns[0], .second = columns[1], .third = columns[2], .fourth = columns[3]};
    line.group = Text<4>(summary_key_text(group));
    for (const AmountPair& column : columns)
        add_amount_pair(rules, column, line.total);
    add_amount_pair(rules, columns[0], totals.first);
    add_amount_pair(rules, columns[1], totals.second);
    add_amount_pair(rules, columns[2], totals.third);
    add_amount_pair(rules, columns[3], totals.fourth);
    add_amount_pair(rules, line.total, totals.total);
    return line;
}

/// The running totals: the first column, the first two, the first three, all four.
void put_ageing_totals(const CompanyRules& rules, bands::riep::Rief& totals) {
    totals.up_to_first = totals.first;
    totals.up_to_second = totals.up_to_first;
    add_amount_pair(rules, totals.second, totals.up_to_second);
    totals.up_to_third = totals.up_to_second;
    add_amount_pair(rules, totals.third, totals.up_to_third);
    totals.up_to_fourth = totals.up_to_third;
    add_amount_pair(rules, totals.fourth, totals.up_to_fourth);
}

bool print_columns(ScheduleRun& run, const CompanyRules& rules, const std::vector<AgeingEntry>& entries,
                   Columns AgeingEntry::*columns) {
    bands::riep::Rief totals{};
    for (const AgeingEntry& entry : entries)
        if (!run.print.band("RIER"_cc, put_ageing_row(rules, entry.group, entry.*columns, totals)))
            return false;
    put_ageing_totals(rules, totals);
    return run.print.band("RIEF"_cc, totals);
}

} // namespace

bool print_ageing_summary(ScheduleRun& run, std::string_view title, bool suppliers_negative) {
    const CompanyRules rules = company_rules();
    const DayNumber today = DTToday();
    ScheduleLookups lookups;
    AgeingTable table(rules);
    run.dues.sort_by_date();
    while (const DueRecord* record = run.dues.next()) {
        const DueIndexEntry& entry = run.dues.entry_of(*record);
        AmountPair open = record->open;
        if (suppliers_negative && entry.party.view().front() == 'F')
            negate_amount_pair(open);
        table.add(entry.group, open, record->due - today);
    }
    const std::vector<AgeingEntry> entries = table.sorted();
    const bool both = run.mode == ScheduleMode::PartySummary;
    bands::riep::Hds3 head{};
    head.title = Text<20>(title);
    head.mark = Text<12>(program_text(both ? "PREG"_cc : "SCDT"_cc));
    head.reference = today;
    run.print.header(head);
    if (!print_columns(run, rules, entries, &AgeingEntry::overdue) || !run.print.new_page())
        return false;
    // The head is printed on every page: the second part says what it lists.
    head.mark = Text<12>(program_text(both ? "FUTU"_cc : "INSC"_cc));
    run.print.header(head);
    return print_columns(run, rules, entries, &AgeingEntry::not_due);
}
