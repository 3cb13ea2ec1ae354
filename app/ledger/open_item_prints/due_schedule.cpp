// The due-date schedules of customers and suppliers: by party, by date and by agent in the styles "Standard",
// "Solo Totali" and "Primi 50", with the reminders and summaries that share their scan; the schedule of one party
// from its window; and the kinds of the print window that they print.
#include "app/ledger/open_item_prints/open_item_statements.h"
#include "app/ledger/open_item_prints/schedule_figures.h"
#include "app/ledger/open_item_prints/schedule_print.h"
#include "app/print/print_dialog_window.h"
#include "app/print/print_front.h"
#include "app/print/print_layout.h"
#include "app/shell/coded_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/job_clock.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_path.h"
#include "records/ledger/dbba.h"
#include "records/rules/amounts.h"
#include "records/sales/dbag.h"
#include "resources/ledger/due_schedules.h"

namespace {

/// "Primi 50": the parties with the largest overdue amounts.
constexpr std::size_t top_overdue_slots = 50;

/// What a run keeps beside its list: the records it reads back, the agent's subtotal and the fifty largest.
struct ScheduleWork {
    // Refers to the run rather than owning it, so the run must outlive this.
    ScheduleRun& run;
    ScheduleStyle style;
    CompanyRules rules;
    ScheduleLookups lookups;
    // Grows over the parties of one agent and is cleared once printed; only the schedule by agent
    // adds to it.
    bands::pasc::Rstp agent_total{};
    // Filled only in the style "Primi 50", and printed after the scan, when every party has been
    // ranked.
    TopOverdue<bands::past::Rost> top{top_overdue_slots};
};

// The style matters only for the modes that fall to the default. Reminders, summaries and the
// schedule by date have one layout each, whatever style was asked for.
FourCharCode layout_of(ScheduleMode mode, ScheduleStyle style) {
    switch (mode) {
        case ScheduleMode::Reminders:
        case ScheduleMode::RemindersByAgent: return "PASO"_cc;
        case ScheduleMode::Summary:
        case ScheduleMode::PartySummary: return "RIEP"_cc;
        case ScheduleMode::ByDate: return "SCPD"_cc;
        default: return style == ScheduleStyle::Standard ? "PASC"_cc : "PAST"_cc;
    }
}

// The totals say what they are in their title; only the ranking needs a note beside the date.
Text<12> style_mark(ScheduleStyle style) {
    return style == ScheduleStyle::TopFifty ? Text<12>(program_text("PR50"_cc)) : Text<12>();
}

/// "dal" and the first due date asked for; nothing, rather than "dal" and a blank, when the schedule starts from the
/// first instalment.
Text<15> from_words(DayNumber from) {
    return from.is_set() ? Text<15>(" dal " + DTDateToText(from, DateText::Separators | DateText::FullYear))
                         : Text<15>();
}

template <class Head>
void put_head(ReportPrint& print, const ScheduleRun& run, Text<20> title, ScheduleStyle style) {
    Head head{};
    head.title = title;
    head.from = from_words(run.selection.from);
    head.reference = run.reference;
    // Not every head type has a mark; those without one still compile because the assignment is
    // dropped for them.
    if constexpr (requires { head.mark; })
        head.mark = style_mark(style);
    print.header(head);
}

// Compares in the half of the pair that balance_half picks. Both ends zero means no filter at all,
// so even a party with nothing overdue passes. From 100 with an empty end, 250 passes and 50 does
// not; from 100 to 200, 250 is refused too.
bool overdue_within_range(const CompanyRules& rules, const OpenItemsSelection& selection, const AmountPair& overdue) {
    const Amount& from = balance_half(rules, selection.overdue_from);
    const Amount& to = balance_half(rules, selection.overdue_to);
    if (from.is_zero() && to.is_zero())
        return true;
    const Amount& amount = balance_half(rules, overdue);
    // An empty upper end does not bound, as an empty to date or to code does not.
    return from <= amount && (to.is_zero() || amount <= to);
}

// A party without a record still gets its head, with its code and the words for no agent, so that
// its lines don't stand under the previous party.
bool print_party_head(ScheduleWork& work, const Text<6>& code, const DBCFRecord* party) {
    bands::pasc::Sccf head{};
    head.code = code;
    if (party != nullptr) {
        head.name = party->name;
        head.town = party->town;
        head.bank = work.lookups.bank_name(party);
    }
    head.agent = work.lookups.agent_name(party != nullptr ? party->agent : Text<4>());
    return work.run.print.band("SCCF"_cc, head);
}

/// One party's group from the list: its lines in the standard style, its total in every style. False when the
/// user cancelled.
bool print_cf_schedule_block(ScheduleWork& work) {
    // Works on whatever the list holds and takes it as one party, since the code and the name come
    // from the first instalment within the dates. The caller must have ended the group at the
    // right item, and clears the list afterwards where another group follows.
    ScheduleRun& run = work.run;
    if (run.dues.empty())
        return true;
    run.dues.sort_by_date();
    AmountPair overdue, total;
    // Stays empty while no instalment falls within the dates. The head waits for the first one
    // that does, so a party with none prints nothing.
    std::optional<Text<6>> code;
    const DBCFRecord* party = nullptr;
    while (const DueRecord* record = run.dues.next()) {
        if (!run.selection.within_dates(record->due))
            continue;
        const DueIndexEntry& entry = run.dues.entry_of(*record);
        if (!code) {
            code = entry.party;
            party = work.lookups.party(entry.party);
            if (work.style == ScheduleStyle::Standard && !print_party_head(work, entry.party, party))
                return false;
        }
        // Summed before the style is tested: the styles without lines need the same totals.
        add_amount_pair(work.rules, record->open, total);
        if (is_overdue(record->due, run.reference))
            add_amount_pair(work.rules, record->open, overdue);
        if (work.style != ScheduleStyle::Standard)
            continue;
        bands::pasc::Rsca line{};
        // When the item can't be read back, its document fields stay empty, but the line still
        // shows the due date and the amounts, which come from the list.
        if (const DBPARecord* item = work.lookups.item(entry))
            copy_fields(*item, line);
        line.due = record->due;
        line.instalment = static_cast<std::int16_t>(record->instalment);
        line.amount = record->amount;
        line.open = record->open;
        if (!run.print.band("RSCA"_cc, line))
            return false;
    }
    if (!code)
        return true;
    // With 500 open and 200 overdue, 300 is not due. The subtraction works on a copy because the
    // total is still printed.
    AmountPair not_due = total;
    subtract_amount_pair(work.rules, overdue, not_due);
    // Each party's sums go into the agent's subtotal here. The part not due is worked out again
    // from the new sums each time, so the three figures agree after every party.
    if (run.mode == ScheduleMode::ByAgent) {
        add_amount_pair(work.rules, overdue, work.agent_total.overdue);
        add_amount_pair(work.rules, total, work.agent_total.total);
        work.agent_total.not_due = work.agent_total.total;
        subtract_amount_pair(work.rules, work.agent_total.overdue, work.agent_total.not_due);
    }
    if (work.style == ScheduleStyle::Standard)
        return run.print.band("RSSC"_cc, bands::pasc::Rssc{.overdue = overdue, .not_due = not_due, .total = total});
    bands::past::Rost line{.overdue = overdue, .not_due = not_due, .total = total};
    line.code = *code;
    if (party != nullptr)
        line.name = party->name;
    // Nothing is printed yet: the place of a party is known only after the last one, so the line
    // is kept with its overdue amount as its rank.
    if (work.style == ScheduleStyle::TopFifty) {
        work.top.keep(balance_half(work.rules, overdue), line);
        return true;
    }
    // A party outside the range of overdue amounts is left out and still returns true, as false
    // would stop the whole print.
    return !overdue_within_range(work.rules, run.selection, overdue) || run.print.band("ROST"_cc, line);
}

bool print_top_overdue(ScheduleWork& work) {
    for (const auto& slot : work.top.kept())
        if (!work.run.print.band("ROST"_cc, slot.group))
            return false;
    return true;
}

bool print_agent_total(ScheduleWork& work, const Text<4>& agent) {
    work.agent_total.agent = agent;
    // The result is held while the subtotal is cleared, so the next agent starts from zero and the
    // caller still learns of a cancelled print.
    const bool printed = work.run.print.band("RSTP"_cc, work.agent_total);
    work.agent_total = {};
    return printed;
}

/// The group that the list holds, printed the way of the mode, and the list emptied for the next.
bool print_group(ScheduleWork& work, const DBPARecord& last_item) {
    // Reminders take the group's last item along with the list; the other modes need only the
    // list.
    bool printed = true;
    if (work.run.mode == ScheduleMode::Reminders || work.run.mode == ScheduleMode::RemindersByAgent)
        printed = print_payment_reminder(work.run, last_item);
    else
        printed = print_cf_schedule_block(work);
    // Cleared whether or not the print went on, or the next party would be printed with this one's
    // instalments.
    work.run.dues.clear();
    return printed;
}

// Only ids, codes and instalments go into the list. No party record is handed over, since the
// printing looks parties up through the lookups.
void add_item(ScheduleWork& work, const DBPARecord& item, RecordId id) {
    std::vector<DueRecord> records =
        build_open_due_records(work.rules, item, work.run.terms.find(item.payment_term), nullptr);
    (void)work.run.dues.add({.id = id, .party = item.party, .group = item.group}, std::move(records));
}

/// One agent's items, a group for each of its parties.
bool print_agent_items(ScheduleWork& work, std::vector<std::pair<DBPARecord, RecordId>>& items) {
    // Each end is the index one past a group's last item. With ends 3 and 5, the first group is
    // items 0 to 2 and the second 3 and 4; n runs on from one group to the next.
    const std::vector<std::size_t> ends =
        sort_into_party_groups(items, [](const auto& item) -> const Text<6>& { return item.first.party; });
    std::size_t n = 0;
    for (const std::size_t end : ends) {
        for (; n < end; ++n)
            add_item(work, items[n].first, items[n].second);
        // The group was just filled up to end, so the item before it is the last of the same
        // party.
        if (!print_group(work, items[end - 1].first))
            return false;
    }
    // Emptied for the next agent, whose items the scan collects in the same vector.
    items.clear();
    return true;
}

// In these modes a change of party in the scan ends a group. By agent the groups are made in
// print_agent_items instead, while the schedule by date and the summaries keep the whole list
// until the scan is over.
bool grouped_by_party(ScheduleMode mode) {
    return mode == ScheduleMode::ByParty || mode == ScheduleMode::Reminders || mode == ScheduleMode::Dump;
}
/// The modes by agent read the items in the agents' order, and so do the reminders asked for agents but no codes.
bool scanned_by_agent(ScheduleMode mode, const OpenItemsSelection& selection) {
    // The upper code is compared with that of a fresh selection, not with blank, to tell whether
    // the user narrowed it.
    const bool any_code = !selection.from_code.is_blank() || selection.to_code != OpenItemsSelection().to_code;
    const bool agents_only = (!selection.from_agent.is_blank() || !selection.to_agent.is_blank()) && !any_code;
    return mode == ScheduleMode::RemindersByAgent || mode == ScheduleMode::ByAgent ||
           (mode == ScheduleMode::Reminders && agents_only);
}
bool is_summary(ScheduleMode mode) { return mode == ScheduleMode::Summary || mode == ScheduleMode::PartySummary; }

/// Opens the scan of the open items at the first that the selection can take: by agent, or by party from the first
/// code, the suppliers' from the first "F".
void start_item_scan(std::optional<db::Scan<DBPARecord>>& scan, const OpenItemsSelection& selection, bool by_agent,
                     char letter) {
    // Without a first agent the scan starts at the beginning of the agents' order, so items
    // without an agent are reached too.
    if (by_agent) {
        scan.emplace(OpenItemKey::by_agent);
        if (!selection.from_agent.is_blank())
            scan->from(OpenItemKey::by_agent(selection.from_agent));
        return;
    }
    scan.emplace(OpenItemKey::by_document);
    // A first code wins over the letter. Customers without one need no starting point, as
    // scan_items passes over the items of the other letter.
    if (!selection.from_code.is_blank())
        scan->from(OpenItemKey::by_document(selection.from_code));
    else if (letter == 'F')
        scan->from(OpenItemKey::by_document(Text<6>("F")));
}

/// The scan of the open items: each accepted one goes into the list, and a group is printed whenever the mode ends
/// one. False when the user cancelled or the scan failed, which has been told.
bool scan_items(ScheduleWork& work, char letter) {
    // The cheap tests on the item come first and the one that needs the party's record comes last.
    // By party, a group is printed when the next party appears; by agent, the items are collected
    // first and grouped when the agent changes.
    ScheduleRun& run = work.run;
    const OpenItemsSelection& selection = run.selection;
    const bool by_agent = scanned_by_agent(run.mode, selection);
    std::optional<db::Scan<DBPARecord>> scan;
    start_item_scan(scan, selection, by_agent, letter);
    // A copy, because the group is printed after the scan has moved on to the next party's item.
    std::optional<DBPARecord> last;
    std::optional<Text<4>> agent;
    std::vector<std::pair<DBPARecord, RecordId>> agent_items;
    std::int32_t n = 0;
    bool going = true;
    for (const DBPARecord* item = scan->next(); item != nullptr && going; item = scan->next()) {
        if (run.mode != ScheduleMode::Dump) {
            run.print.progress(++n);
            if (run.print.cancelled()) {
                going = false;
                break;
            }
        }
        // The summary of both kinds of party takes every letter; all other modes keep to the one
        // they were given.
        if (run.mode != ScheduleMode::PartySummary && item->party.view().front() != letter)
            continue;
        if (balance_half(work.rules, item->balance).is_zero())
            continue;
        // Codes rise in the order by party, so one past the upper end finishes the scan. In the
        // agents' order a later item can still be within the codes, so it is only passed over.
        if (!is_summary(run.mode) && !selection.within_codes(item->party)) {
            if (!by_agent && selection.to_code < item->party)
                break;
            continue;
        }
        // Agents rise in this order, so nothing after the last one asked for can match. A blank
        // upper agent does not bound.
        if (by_agent && !selection.to_agent.is_blank() && selection.to_agent < item->agent)
            break;
        if (!passes_item_filters(selection, *item, work.lookups.party(item->party)))
            continue;
        if (by_agent) {
            // The agent has changed: the collected items belong to the previous one and are
            // printed before this item joins the vector. The page break comes only here, between
            // agents, so none follows the last subtotal.
            if (agent && *agent != item->agent) {
                going =
                    print_agent_items(work, agent_items) &&
                    (run.mode != ScheduleMode::ByAgent || (print_agent_total(work, *agent) && run.print.new_page()));
            }
            agent = item->agent;
            agent_items.emplace_back(*item, scan->id());
            continue;
        }
        // The finished group must be printed before the new item is added, or that item would land
        // in the previous party's list.
        if (grouped_by_party(run.mode) && last && last->party != item->party)
            going = print_group(work, *last);
        add_item(work, *item, scan->id());
        last = *item;
    }
    // A schedule that could not read every item is not the schedule: the print fails and keeps no file.
    if (const ErrorCode read = scan->status(); read.failed()) {
        // Comes before the last group is printed, so a failed read never ends in totals that look
        // complete.
        note_print_failure(read, "LIPA"_cc);
        return false;
    }
    if (!going)
        return false;
    // No later item closes the last agent or party, so its group is printed here. A scan that took
    // nothing prints none and still succeeds.
    if (by_agent)
        return !agent || (print_agent_items(work, agent_items) &&
                          (run.mode != ScheduleMode::ByAgent || print_agent_total(work, *agent)));
    if (grouped_by_party(run.mode) && last)
        return print_group(work, *last);
    return true;
}

PrintOutcome run_due_schedule(const OpenItemsSelection& given, std::string_view title, char letter, ScheduleMode mode,
                              const std::string& file) {
    // Copied because the upper date may be filled in below; the run then refers to this copy for
    // the whole print.
    OpenItemsSelection selection = given;
    const bool reminders = mode == ScheduleMode::Reminders || mode == ScheduleMode::RemindersByAgent;
    // A reminder lists what is due by today unless told another day.
    if (reminders && !selection.has_to_date())
        selection.to = DTToday();
    // By agent the parties are always listed in full, so the subtotals have the layout that they
    // belong to.
    const ScheduleStyle style = mode == ScheduleMode::ByAgent ? ScheduleStyle::Standard : selection.style;
    ReportPrint print({.report = "LIPA"_cc,
                       .layout = layout_of(mode, style),
                       .total = mode == ScheduleMode::Dump ? 200 : open_item_count(),
                       .tab_separated_file = file});
    if (!print.started())
        return print.outcome();
    // The reference day is taken after the upper date has been filled in. The run and the work
    // refer to the locals above them, so these must be declared first.
    ScheduleRun run{.print = print, .selection = selection, .mode = mode, .reference = schedule_reference(selection)};
    ScheduleWork work{.run = run, .style = style, .rules = company_rules()};
    const Text<20> head_title = schedule_title(mode, letter, title);
    // The summaries get no head here: print_ageing_summary sends its own, one for each of its two
    // parts.
    if (reminders)
        begin_payment_reminders(run);
    else if (mode == ScheduleMode::ByDate)
        put_head<bands::scpd::Hds2>(print, run, head_title, style);
    else if (!is_summary(mode) && style == ScheduleStyle::Standard)
        put_head<bands::pasc::Hsca>(print, run, head_title, style);
    else if (!is_summary(mode))
        put_head<bands::past::Hdst>(print, run, head_title, style);

    // The print is finished even after a cancelled or failed scan, since finish() gives the
    // outcome to return.
    if (!scan_items(work, letter))
        return print.finish();
    bool completed = true;
    // The ranking and the modes that keep the whole list print only now. For the other schedules
    // and the reminders, scan_items has already printed everything but the closing totals.
    if (style == ScheduleStyle::TopFifty && grouped_by_party(mode) && !reminders)
        completed = print_top_overdue(work);
    else if (mode == ScheduleMode::ByDate)
        completed = print_schedule_by_date(run, work.lookups);
    else if (is_summary(mode))
        completed = print_ageing_summary(run, title, mode == ScheduleMode::PartySummary);
    if (completed && !reminders && !is_summary(mode)) {
        // The schedule by date has a single layout, so it takes the standard closing band in every
        // style.
        const bool standard = style == ScheduleStyle::Standard || mode == ScheduleMode::ByDate;
        (void)print.print(standard ? "RSST"_cc : "RST2"_cc);
    }
    return print.finish(mode == ScheduleMode::Reminders ? FooterFlag::None : FooterFlag::BelowLastBand);
}

} // namespace

// What the lines read back

const DBPARecord* ScheduleLookups::item(const DueIndexEntry& entry) {
    // Remembers one item only. The instalments of one item that follow each other share a read; a
    // failed read leaves nothing remembered and is tried again at the next call. The pointer
    // serves until another item is asked for.
    if (!item_ || item_id_ != entry.id) {
        DBPARecord read;
        item_id_ = entry.id;
        item_.reset();
        if (db::read(read, entry.id).succeeded())
            item_ = read;
    }
    return item_ ? &*item_ : nullptr;
}

const DBCFRecord* ScheduleLookups::party(const Text<6>& code) {
    auto found = parties_.find(code);
    if (found == parties_.end()) {
        DBCFRecord read;
        const bool exists = db::value_or_reported(db::find(read, PartyKey::by_code, code)) != 0;
        // A code that was not found is remembered as well, so a missing party costs one search and
        // not one for each of its items.
        found = parties_.emplace(code, exists ? std::optional(read) : std::nullopt).first;
    }
    return found->second ? &*found->second : nullptr;
}

Text<40> ScheduleLookups::bank_name(const DBCFRecord* party) {
    DBBARecord bank;
    // No party, no bank on the party and a bank that can't be found all give an empty name, so a
    // caller needs no check of its own.
    if (party == nullptr || party->bank.is_blank() ||
        db::value_or_reported(db::find(bank, BankKey::by_code, party->bank)) == 0)
        return {};
    return bank.description;
}

Text<40> ScheduleLookups::agent_name(const Text<4>& agent) {
    // A blank agent gets fixed words and an unknown one shows its code, so the reader can tell the
    // two apart.
    if (agent.is_blank())
        return Text<40>("Nessun Agente ");
    DBAGRecord read;
    if (db::value_or_reported(db::find(read, AgentKey::by_code, agent)) == 0)
        return Text<40>(agent.view());
    return read.name;
}

// The given title counts only for the modes that fall to the default; the others take theirs from
// the dictionary, by letter or as the one by agent.
Text<20> schedule_title(ScheduleMode mode, char letter, std::string_view given) {
    switch (mode) {
        case ScheduleMode::ByParty:
        case ScheduleMode::ByDate:
        case ScheduleMode::Reminders: return Text<20>(program_text(letter == 'F' ? "FORN"_cc : "CLIE"_cc));
        case ScheduleMode::RemindersByAgent:
        case ScheduleMode::ByAgent: return Text<20>(program_text("PERA"_cc));
        default: return Text<20>(given);
    }
}

// Never later than today. If today is day 120, an upper date of 100 gives 100, while 130 or no
// upper date gives 120, so nothing counts as overdue before its day has come.
DayNumber schedule_reference(const DueRange& range) {
    const DayNumber today = DTToday();
    return range.has_to_date() && range.to < today ? range.to : today;
}

void print_due_schedule(const OpenItemsSelection& selection, std::string_view title, char letter, ScheduleMode mode) {
    (void)run_due_schedule(selection, title, letter, mode, {});
}

PrintOutcome print_due_schedule_to_file(const OpenItemsSelection& selection, std::string_view title, char letter,
                                        ScheduleMode mode, const std::string& file) {
    return run_due_schedule(selection, title, letter, mode, file);
}

ErrorCode print_cf_due_schedule(std::string_view code) {
    ReportPrint print({.report = "SCFF"_cc, .layout = "PASC"_cc, .dialog = "LIPA"_cc, .preview_only = true});
    if (!print.started())
        return ok;
    // In the currency that the window shows its amounts in.
    const bool second = shows_second_currency();
    print_state().flags =
        second ? print_state().flags | PrintFlag::SecondCurrency : print_state().flags & ~PrintFlag::SecondCurrency;
    FVSetIndexVariable(IndexVariable::E, second ? 2 : 1);
    // An untouched selection: the party is bounded by the scan's key below, not by a range of
    // codes.
    const OpenItemsSelection selection;
    ScheduleRun run{.print = print, .selection = selection, .mode = ScheduleMode::ByParty, .reference = DTToday()};
    ScheduleWork work{.run = run, .style = ScheduleStyle::Standard, .rules = company_rules()};
    const Text<6> party(code);
    // The first character of the code stands in for the letter that the print window would give,
    // and decides between the customers' and the suppliers' title.
    put_head<bands::pasc::Hsca>(print, run, schedule_title(ScheduleMode::ByParty, party.view().front(), {}),
                                ScheduleStyle::Standard);
    db::Scan<DBPARecord> items(OpenItemKey::by_document, party);
    for (const DBPARecord& item : items)
        add_item(work, item, items.id());
    TRY(items.status());
    if (print_cf_schedule_block(work))
        (void)print.print("RSST"_cc);
    (void)print.finish();
    return ok;
}

void register_due_schedules() {
    using Kind = OpenItemsReport;
    // The values are captured by copy because the handlers are called long after this function has
    // returned. The title is looked up when a print is asked for, not when it is registered.
    const auto schedule = [](char letter, ScheduleMode mode, FourCharCode title = FourCharCode::None) {
        return [=](const OpenItemsSelection& selection) {
            const std::string text = title == FourCharCode::None ? std::string() : program_text(title);
            print_due_schedule(selection, text, letter, mode);
        };
    };
    add_open_items_report(Kind::CustomerSchedule, schedule('C', ScheduleMode::ByParty));
    add_open_items_report(Kind::SupplierSchedule, schedule('F', ScheduleMode::ByParty));
    add_open_items_report(Kind::CustomerScheduleByDate, schedule('C', ScheduleMode::ByDate));
    add_open_items_report(Kind::SupplierScheduleByDate, schedule('F', ScheduleMode::ByDate));
    add_open_items_report(Kind::Reminders, schedule('C', ScheduleMode::Reminders));
    add_open_items_report(Kind::CustomerSummary, schedule('C', ScheduleMode::Summary, "RICL"_cc));
    add_open_items_report(Kind::SupplierSummary, schedule('F', ScheduleMode::Summary, "RIFO"_cc));
    // The letter does not limit this one, as scan_items ignores it in this mode.
    add_open_items_report(Kind::PartySummary, schedule('C', ScheduleMode::PartySummary, "SCLF"_cc));
    add_open_items_report(Kind::CustomerScheduleByAgent, schedule('C', ScheduleMode::ByAgent));
    add_open_items_report(Kind::RemindersByAgent, schedule('C', ScheduleMode::RemindersByAgent));
    register_scheduled_job(ScheduledJob::DueScheduleDump, dump_due_schedule);
}
