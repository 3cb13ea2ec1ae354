// The open-item reports of the print window "Partite Aperte": schedules, reminders, ageing summaries, statements and
// supplier lists. What they share: the window's selection with its open ends closed, the filters that every report
// applies to an item, the payment terms read once a run, and one run of a due-date schedule.
#pragma once

#include "framework/runtime/bytes.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/rules/due_list.h"
#include "records/tables/tbpg.h"
#include "resources/ledger/open_item_prints.h"

#include <functional>
#include <map>
#include <optional>
#include <string_view>

class ReportPrint;

/// The reports of the window, in the order of its pop-up `TIPO`.
enum class OpenItemsReport : std::uint8_t {
    Archive = 1,
    CustomerSchedule,
    SupplierSchedule,
    CustomerScheduleByDate,
    SupplierScheduleByDate,
    CustomerStatement,
    SupplierStatement,
    Reminders,
    CustomerSummary,
    SupplierSummary,
    PartySummary, ///< customers and suppliers together
    CustomerScheduleByAgent,
    RemindersByAgent,
    SupplierBankSchedule,
    SupplierPayments,
    SupplierInvoices,
};
/// The reports of the window, numbered from 1.
inline constexpr int open_items_report_count = static_cast<int>(OpenItemsReport::SupplierInvoices);

enum class ScheduleStyle : std::uint8_t { Standard = 1, TotalsOnly, TopFifty };

enum class OpenItemsOptions : std::uint32_t {
    None = 0,
    Heading = 0x1,       ///< "Intestazione": the firm's letterhead on the reminders
    PageBreak = 0x2,     ///< "Salto Pagina": each party of a statement on its own page
    Exposure = 0x4,      ///< "Riep.Esposizione": the exposure summary of a statement
    CurrencyCheck = 0x8, ///< "Controllo Saldi Lit/Euro": the archive lists only items whose two balances disagree
};
FLAG_ENUM(OpenItemsOptions);

/// How `print_due_schedule` groups and prints.
enum class ScheduleMode {
    ByParty = 0,
    ByDate = 1,
    Reminders = 2,
    Summary = 3,
    PartySummary = 4, ///< customers and suppliers, suppliers with the opposite sign
    RemindersByAgent = 5,
    ByAgent = 6,
    Dump = 99, ///< the unattended tab-separated dump of the customers' schedule
};

/// The dates and codes of a selection with their open ends closed: an empty to date is the last day there is, a
/// blank to code the highest.
struct DueRange {
    DayNumber from;
    DayNumber to = last_day_number;
    Text<6> from_code;
    Text<6> to_code = Text<6>("\xFF\xFF\xFF\xFF\xFF\xFF");

    /// Takes the four fields as the user typed them.
    void close_ends(DayNumber first_day, DayNumber last_day, const Text<6>& first_code, const Text<6>& last_code);
    bool has_to_date() const { return to.value() != 0xFFFF; }
    bool within_dates(DayNumber day) const { return from <= day && day <= to; }
    bool within_codes(const Text<6>& code) const { return from_code <= code && code <= to_code; }
};

/// The day against which instalments are overdue: the earlier of today and the range's to date.
DayNumber schedule_reference(const DueRange& range);

/// The window's choices and its selection block, with the open ends closed, and the user's conditions packed
/// (empty: every record passes).
struct OpenItemsSelection : DueRange {
    OpenItemsReport kind = OpenItemsReport::Archive;
    ScheduleStyle style = ScheduleStyle::Standard;
    OpenItemsOptions options = OpenItemsOptions::None;
    Text<4> from_agent;
    Text<4> to_agent;     ///< blank: no upper bound
    Text<8> payment_term; ///< blank: any
    AmountPair overdue_from;
    AmountPair overdue_to;
    ByteView conditions;

    bool has(OpenItemsOptions option) const { return ::has(options, option); }
    bool within_agents(const Text<4>& agent) const {
        return from_agent <= agent && (to_agent.is_blank() || agent <= to_agent);
    }
};

OpenItemsSelection read_open_items_selection(const OpenItemsPrintData& data, const OpenItemsSelectionForm& block,
                                             ByteView conditions);

/// The agent range, the payment term and the user's conditions on the item and, when it exists, its customer or
/// supplier. The code and date ranges are each report's own, as they depend on the order of its scan.
bool passes_item_filters(const OpenItemsSelection& selection, const DBPARecord& item, const DBCFRecord* party);
/// The user's conditions (empty: every record passes) on the item and, when it exists, its customer or supplier.
bool passes_item_conditions(ByteView conditions, const DBPARecord& item, const DBCFRecord* party);

/// Each payment term read once in a run; none for a code the table lacks.
class PaymentTerms {
public:
    const TBPGRecord* find(const Text<8>& code);

private:
    std::map<Text<8>, std::optional<TBPGRecord>> read_;
};

/// One run of a due-date schedule: the print, the selection, the day against which instalments are overdue, and the
/// due-date list of the group being printed. The modes print their groups through it.
struct ScheduleRun {
    ReportPrint& print;
    const OpenItemsSelection& selection;
    ScheduleMode mode = ScheduleMode::ByParty;
    /// The earlier of today and the selection's to date; for reminders a to date of none is today.
    DayNumber reference;
    DueList dues;
    PaymentTerms terms;
    /// No group has been printed yet: the first reminder uses the page already open.
    bool first_group = true;
};

// The window and its reports

/// The routine that prints a kind of the window. Each is added by the part of the ledger that prints it; the
/// window offers only the kinds that have one. A routine runs its print under the client state `LIPA`.
using OpenItemsRoutine = std::function<void(const OpenItemsSelection& selection)>;
void add_open_items_report(OpenItemsReport kind, OpenItemsRoutine routine);
/// The routine of the selection's kind; nothing for a kind nobody added.
void print_open_items(const OpenItemsSelection& selection);
/// Kind 1, "Archivio Partite Aperte".
void print_open_items_archive(const OpenItemsSelection& selection);
/// Kinds 2 to 5 and 8 to 13 in their modes, and the dump.
void print_due_schedule(const OpenItemsSelection& selection, std::string_view title, char letter, ScheduleMode mode);
/// Kinds 6 and 7, the statements of customers ('C') or suppliers ('F').
void print_account_statement(const OpenItemsSelection& selection, char letter);
/// Kinds 15 (payments) and 16 (invoices) of suppliers.
enum class SupplierList { Payments, Invoices };
void print_supplier_list(const OpenItemsSelection& selection, SupplierList list);
/// Kind 14, the suppliers' schedule by the company bank that pays them.
void print_bank_schedule(const OpenItemsSelection& selection);

// What the schedule's modes 2 to 5 print, group by group

/// The page header of the reminders: the letterhead with "Intestazione", else a plain one.
void begin_payment_reminders(ScheduleRun& run);
/// One customer's reminder from the list, on a page of its own numbered from 1; false when the user cancelled or
/// a page could not start. The list and its index are left for the caller to empty.
[[nodiscard]] bool print_payment_reminder(ScheduleRun& run, const DBPARecord& last_item);
/// The ageing summary of the whole list: what is overdue, then what is not yet due, by grouping code. False when
/// the user cancelled.
[[nodiscard]] bool print_ageing_summary(ScheduleRun& run, std::string_view title, bool suppliers_negative);

/// The schedule of one customer or supplier, from its window, on the screen.
ErrorCode print_cf_due_schedule(std::string_view code);
/// The customers' schedule as a tab-separated file, run at start with `--dump-scadenzario`; its outcome.
ErrorCode dump_due_schedule();

/// The print window `LIPA`.
void register_open_item_prints();
/// The kinds of the window that the due-date schedules print, and the schedule of the customer window.
void register_due_schedules();
