// What the printing of the due-date schedules shares among its reports: the items and parties read back for the
// lines, the texts of the page heads, and the way a line band takes the fields of its item and of its party.
#pragma once

#include "app/ledger/open_item_prints/open_item_prints.h"
#include "app/print/print_state.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

/// The items and parties that the lines of one run read back: an item once while it stays the same, a party once
/// a run.
class ScheduleLookups {
public:
    /// The item that the index entry names; none when it has gone meanwhile.
    const DBPARecord* item(const DueIndexEntry& entry);
    /// The customer or supplier; none when it is missing, and the item is still reported.
    const DBCFRecord* party(const Text<6>& code);
    /// The name of the party's bank, blank when it has none.
    Text<40> bank_name(const DBCFRecord* party);
    /// The agent's name, "Nessun Agente " when the item names none.
    Text<40> agent_name(const Text<4>& agent);

private:
    std::int32_t item_id_ = 0;
    std::optional<DBPARecord> item_;
    std::map<Text<6>, std::optional<DBCFRecord>> parties_;
};

/// Copies into the band struct the fields that it shares, by code, with the record.
template <class Band, class Record>
void copy_fields(const Record& record, Band& band) {
    FVCopyMatchingFields(ConstRecordDescriptor(record), RecordDescriptor(band));
}

/// The 20-character title of the page head: the customers' or suppliers' for most modes, the agents' for the modes
/// by agent, otherwise the one given.
Text<20> schedule_title(ScheduleMode mode, char letter, std::string_view given);

/// The schedule by date: every record of the list by its due date, a separator before each day and a subtotal for a day
/// of several lines; the overdue and whole totals go to the layout's sums. False when the user cancelled.
[[nodiscard]] bool print_schedule_by_date(ScheduleRun& run, ScheduleLookups& lookups);

/// A schedule in its mode, one of the window's kinds as `print_due_schedule` prints it or the dump's one line for
/// each customer, into a tab-separated file without the dialog.
PrintOutcome print_due_schedule_to_file(const OpenItemsSelection& selection, std::string_view title, char letter,
                                        ScheduleMode mode, const std::string& file);

/// The lines of a text, each with its own end: CR, LF or CR LF.
std::vector<std::string_view> split_dump_lines(std::string_view text);
/// The dump's text from what the print wrote: the line of headings, then every printed line but the last, the
/// total, each with the end it had.
std::string due_schedule_dump_text(std::string_view printed);
