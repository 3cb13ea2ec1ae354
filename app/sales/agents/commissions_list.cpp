// The commissions list: the commissions of a period by agent and document, with the net they were earned on and the
// commission as a percentage of it; a definitive list adds each agent's figures to the agent and closes the
// commissions up to its last day. And the margins of the commissions by customer, for "$$$$" as the first agent.
#include "app/print/print_front.h"
#include "app/sales/agents/commission_runs.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbcf.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/rules/order_prices.h"
#include "records/rules/percentages.h"
#include "records/warehouse/dbmg.h"
#include "resources/sales/commission_runs.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

constexpr FourCharCode report_code = "LPRO"_cc;
constexpr FourCharCode dialog_code = "LIPR"_cc;

/// The bands of each detail.
struct ListBands {
    // The two sets below fill this in the same order. Agent headings and totals are filled from
    // the same structures whatever the detail, Rpd1 and Rtpr, so those bands must match in both
    // sets; only the line has a structure for each, Rpr3 detailed and Rpr2 in summary.
    FourCharCode header;
    FourCharCode line;
    FourCharCode agent_header;
    FourCharCode agent_total;
    FourCharCode grand_total;
};

constexpr ListBands detailed_bands{"HPR2"_cc, "RPR3"_cc, "RPD1"_cc, "RTP2"_cc, "TGP2"_cc};
constexpr ListBands summary_bands{"HPRO"_cc, "RPR2"_cc, "RPR1"_cc, "RTPR"_cc, "TGPR"_cc};

/// The name of each code, read once a print; the fallback text for a code that no record has.
template <class Record, class Key>
class NameCache {
public:
    NameCache(Key key, FourCharCode fallback) : key_(key), fallback_(program_text(fallback)) {}

    template <std::size_t N>
    Text<40> operator()(const Text<N>& code) {
        // A blank code gives an empty name without a lookup, not the fallback text.
        if (code.is_blank())
            return {};
        // The insertion doubles as the test: `added` is true the first time a code is asked for,
        // and later calls return the stored name. The fallback is stored as well, so a code
        // without a record is not looked up again.
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added) {
            Record record{};
            place->second = db::value_or_reported(db::find(record, key_, code)) > 0 ? record.name : Text<40>(fallback_);
        }
        return place->second;
    }

private:
    Key key_;
    std::string fallback_;
    std::map<std::string, Text<40>> known_;
};

// Both bounds are inclusive and a blank one is open: from "B" with a blank end takes "B" and
// whatever sorts after it.
template <std::size_t N>
bool code_within(const Text<N>& code, const Text<N>& from, const Text<N>& to) {
    return (from.is_blank() || code >= from) && (to.is_blank() || code <= to);
}

std::string day_text(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    return TXFormat("%02d/%02d/%04d", date.day, date.month, date.year);
}

/// What the heading says of the choices.
std::string selection_text(const CommissionListRequest& request, std::string_view kind) {
    std::string text(kind);
    if (request.from.is_set())
        text += " dal " + day_text(request.from);
    if (request.to.is_set())
        text += " al " + day_text(request.to);
    // A definitive list takes all agents and categories whatever the request holds, so naming the
    // ranges here would misstate what was printed.
    if (request.definitive)
        return text;
    // For the margins the first agent holds the marker code, not an agent, so no agent range is
    // written.
    const bool margins = request.from_agent.view() == margin_analysis_code;
    if (!margins && (!request.from_agent.is_blank() || !request.to_agent.is_blank()))
        text += TXFormat(" - Agenti da %s a %s", std::string(request.from_agent.trimmed()).c_str(),
                         std::string(request.to_agent.trimmed()).c_str());
    if (!request.from_category.is_blank() || !request.to_category.is_blank())
        text += TXFormat(" - Categorie da %s a %s", std::string(request.from_category.trimmed()).c_str(),
                         std::string(request.to_category.trimmed()).c_str());
    return text;
}

/// Net and commission added up, with the commission as a percentage of the net.
struct Figures {
    // Both halves of each pair are added up; the choice of currency comes later, when the
    // percentage is worked out.
    AmountPair net;
    AmountPair commission;

    void add(const CompanyRules& rules, const AmountPair& more_net, const AmountPair& more_commission) {
        add_amount_pair(rules, more_net, net);
        add_amount_pair(rules, more_commission, commission);
    }
    void add(const CompanyRules& rules, const Figures& more) { add(rules, more.net, more.commission); }
};

class CommissionList {
public:
    // The request, the conditions and the bands are referred to, not copied, so the caller's
    // request and condition bytes must outlive `run`. The bands are one of the two constants
    // above, which last as long as the program.
    CommissionList(const CommissionListRequest& request, ByteView conditions)
        : request_(request), conditions_(conditions), rules_(company_rules()),
          bands_(request.detail == CommissionListDetail::Summary ? summary_bands : detailed_bands),
          agents_(AgentKey::by_code, "LPAG"_cc), customers_(PartyKey::by_code, "LPCL"_cc) {}

    void run();

private:
    /// False when the user cancelled or the print failed; a failure of the scan is in `failure_`.
    bool print_commissions(ReportPrint& print);
    bool selected(const DBPRRecord& commission) const;
    bool take(ReportPrint& print, const DBPRRecord& commission);
    /// Prints the pending line, and with `agent_ends` the agent's total.
    bool close_group(ReportPrint& print, bool agent_ends);
    bool print_totals(ReportPrint& print, FourCharCode band, const Text<4>& agent, const Figures& figures);
    // Relies on `reference_`, which `run` sets before anything is printed.
    Percent rate_of(const Figures& figures) const {
        return commission_rate(reference_, figures.net, figures.commission);
    }
    void close_definitively();

    // Sums climb three levels: `take` adds to the line, `close_group` moves the line into the
    // agent and, when the agent ends, the agent into the grand total. A level is emptied as it is
    // passed on, so an amount counts once in each.
    const CommissionListRequest& request_;
    ByteView conditions_;
    const CompanyRules rules_;
    const ListBands& bands_;
    AccountCurrency reference_ = AccountCurrency::Euro;
    /// The day of the last definitive list when the print began: a definitive list takes only what follows it.
    DayNumber listed_before_;
    /// The first day listed: the one asked for, or in a definitive list the day after the last definitive one, so that
    /// no commission is closed without having been added to its agent.
    DayNumber from_;
    NameCache<DBAGRecord, decltype(AgentKey::by_code)> agents_;
    NameCache<DBCFRecord, decltype(PartyKey::by_code)> customers_;

    bool has_group_ = false;
    /// The group of the pending line: its agent, its document's number and date.
    std::tuple<std::string, std::string, DayNumber> group_;
    // The last commission taken into the pending line. It supplies the fields that are not sums,
    // and the agent's code for the total.
    DBPRRecord line_{};
    Figures line_figures_;
    Figures agent_figures_;
    Figures grand_figures_;
    std::vector<AgentCommissionTotals> agents_listed_;
    DayNumber last_listed_;
    ErrorCode failure_ = ok;
};

void CommissionList::run() {
    // A reference to the session's copy, so the values read below are those left by the refresh on
    // the next line.
    const SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(session().status);
    // Whatever is stored other than lire counts as euro.
    reference_ =
        status.reference_currency.get() == AccountCurrency::Lire ? AccountCurrency::Lire : AccountCurrency::Euro;
    listed_before_ = status.commissions_printed;
    // The first day asked for is ignored in a definitive list. With day 100 as the last one
    // closed, the list starts at 101; with none closed yet, the day stays unset and there is no
    // lower bound.
    from_ = !request_.definitive      ? request_.from
            : listed_before_.is_set() ? DayNumber(listed_before_.value() + 1)
                                      : DayNumber();
    // Declared outside the block because the print object must be gone before the closing question
    // is asked, while its outcome is still needed then.
    PrintOutcome outcome = PrintOutcome::Refused;
    {
        ReportPrint print({.report = report_code,
                           .dialog = dialog_code,
                           .total = db::progress_total(DBPRRecord::archive_code),
                           .tab_separated_file = request_.tab_separated_file});
        if (!print.started())
            return;
        const bool summary = request_.detail == CommissionListDetail::Summary;
        std::string kind = summary ? "Riepilogativa" : "Dettagliata";
        kind += request_.definitive ? " definitiva" : " provvisoria";
        if (summary)
            PMSetLayoutBands(print.layout(), bands_.header, keep_band, bands_.line, -1);
        bands::lpro::Hpr2 header{};
        // The heading gets a copy of the request with the first day really used, which in a
        // definitive list differs from the one asked for.
        CommissionListRequest shown = request_;
        shown.from = from_;
        header.selection = Text<110>(selection_text(shown, kind));
        print.header(bands_.header, header);
        const bool whole = print_commissions(print);
        // Tested before `whole`, since a failed scan also comes back as false but has to be
        // reported, whereas a cancelled print just ends without its footer.
        if (failure_.failed()) {
            report_error(failure_, report_code);
            (void)print.finish_without_footer();
            return;
        }
        outcome = whole ? print.finish() : print.finish_without_footer();
        if (!whole)
            return;
    }
    // Only a list that reached its destination whole may close its commissions: it is what the user confirms.
    if (request_.definitive && outcome == PrintOutcome::Completed && !agents_listed_.empty())
        close_definitively();
}

// Relies on the scan's order by agent: a change of agent is taken as the end of the previous one,
// and its total is printed then.
bool CommissionList::print_commissions(ReportPrint& print) {
    db::Scan<DBPRRecord> scan(CommissionKey::by_agent);
    // Starting at the first agent and day saves reading what comes before. It does not replace the
    // tests in `selected`: a later agent's commissions can still be older than the first day. A
    // definitive list covers all agents, so it reads from the beginning.
    if (!request_.definitive)
        scan.from(CommissionKey::by_agent(request_.from_agent, request_.from));
    std::int32_t read = 0;
    bool whole = true;
    while (const DBPRRecord* commission = scan.next()) {
        // Counts the commissions read, including those left out, because the progress total is
        // that of the whole archive.
        print.progress(++read);
        if (print.cancelled()) {
            whole = false;
            break;
        }
        if (!selected(*commission))
            continue;
        if (!take(print, *commission)) {
            whole = false;
            break;
        }
    }
    // The loop also ends when a read fails, with `whole` still true, so the scan's status must be
    // checked before the totals are printed.
    if (const ErrorCode status = scan.status(); status.failed()) {
        failure_ = status;
        return false;
    }
    if (!whole)
        return false;
    // A line is printed when the next one starts, so the last is still pending here. Without this
    // call the last line and its agent's total would be missing, also from the grand total. When
    // nothing was selected, a grand total of zero is still printed.
    if (has_group_ && !close_group(print, true))
        return false;
    return print_totals(print, bands_.grand_total, {}, grand_figures_);
}

bool CommissionList::selected(const DBPRRecord& commission) const {
    const DayNumber day = commission.document_date;
    // What a definitive list closed stays closed: listing it again would add it to the agents twice.
    if ((from_.is_set() && day < from_) || (request_.to.is_set() && day > request_.to))
        return false;
    // The agent, category and other conditions are skipped on purpose: closing moves one day that
    // holds for all agents, so a commission left out here would be closed without reaching its
    // agent.
    if (request_.definitive)
        return true;
    if (!code_within(commission.agent, request_.from_agent, request_.to_agent) ||
        !code_within(commission.product_category, request_.from_category, request_.to_category))
        return false;
    return match_record_filter(DBPRRecord::archive_code, bytes_of(commission), conditions_);
}

// Adds one selected commission to the pending line, first printing the previous line if this one
// starts another. In summary, consecutive commissions of one document share a line: nets of 100,
// 50 and 25 give one line of 175. In detail each has its own line.
bool CommissionList::take(ReportPrint& print, const DBPRRecord& commission) {
    // Two documents may share a number text, but not the day as well.
    auto group = std::tuple(std::string(commission.agent.view()), std::string(commission.document_number.view()),
                            commission.document_date);
    const bool agent_changes = !has_group_ || std::get<0>(group) != std::get<0>(group_);
    const bool starts = agent_changes || request_.detail == CommissionListDetail::Detailed || group != group_;
    // Must come before `group_` and `line_` are replaced, because the closing line and the agent's
    // total are printed from the old values.
    if (has_group_ && starts && !close_group(print, agent_changes))
        return false;
    // Comes after the previous agent's total and before this agent's first line, which is still
    // pending.
    if (agent_changes) {
        bands::lpro::Rpd1 heading{};
        heading.agent_name = agents_(commission.agent);
        FVCopyMatchingFields(commission, heading);
        if (!print.band(bands_.agent_header, heading))
            return false;
    }
    group_ = std::move(group);
    has_group_ = true;
    line_ = commission;
    // The amounts as they are stored, which may have been corrected by hand.
    const AmountPair net = commission_figures(rules_, commission).net_total;
    line_figures_.add(rules_, net, commission_total(rules_, commission.fixed_amount, commission.variable_amount));
    // Kept apart from the printed figures because the agent's record holds fixed and variable
    // commissions separately, while the list prints their sum.
    if (request_.definitive) {
        if (agent_changes)
            agents_listed_.push_back({.agent = commission.agent});
        // The last element is the current agent's, since one is appended at each change of agent.
        AgentCommissionTotals& totals = agents_listed_.back();
        add_amount_pair(rules_, net, totals.turnover);
        add_amount_pair(rules_, commission.fixed_amount, totals.fixed);
        add_amount_pair(rules_, commission.variable_amount, totals.variable);
    }
    // The scan goes by agent, so days do not simply rise: with agent A ending on day 120 and agent
    // B on 110, the result must be 120. This is the day the closing records, even if the request
    // ran to day 130.
    last_listed_ = std::max(last_listed_, commission.document_date);
    return true;
}

// Prints from `line_` and the sums, not from the commission that caused the close, which has not
// been taken yet.
bool CommissionList::close_group(ReportPrint& print, bool agent_ends) {
    bool printed = true;
    if (request_.detail == CommissionListDetail::Summary) {
        bands::lpro::Rpr2 line{};
        FVCopyMatchingFields(line_, line);
        // Looked up for the summary line only; the detailed line sets no customer name.
        line.customer_name = customers_(line_.customer);
        line.net = line_figures_.net;
        line.commission = line_figures_.commission;
        line.rate = rate_of(line_figures_);
        printed = print.band(bands_.line, line);
    } else {
        bands::lpro::Rpr3 line{};
        FVCopyMatchingFields(line_, line);
        line.net = line_figures_.net;
        line.commission = line_figures_.commission;
        printed = print.band(bands_.line, line);
    }
    agent_figures_.add(rules_, line_figures_);
    line_figures_ = {};
    if (!printed)
        return false;
    if (!agent_ends)
        return true;
    grand_figures_.add(rules_, agent_figures_);
    // Takes the agent's sums and clears them in one step, so the next agent starts from zero.
    const Figures agent = std::exchange(agent_figures_, {});
    return print_totals(print, bands_.agent_total, line_.agent, agent);
}

// Serves both the agent's total and the grand total, which differ in the band and in the agent's
// code, left blank for the grand total. The percentage is worked out on the summed amounts, not
// averaged over the lines.
bool CommissionList::print_totals(ReportPrint& print, FourCharCode band, const Text<4>& agent, const Figures& figures) {
    bands::lpro::Rtpr totals{};
    totals.agent = agent;
    totals.net = figures.net;
    totals.commission = figures.commission;
    totals.rate = rate_of(figures);
    return print.band(band, totals);
}

void CommissionList::close_definitively() {
    // Any answer but 0 leaves the printed list unclosed, and the next definitive list starts from
    // the same day again.
    if (show_message_box(program_text("LPDF"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    ErrorCode closed = ok;
    {
        db::Transaction transaction;
        SystemStatus status;
        // Read anew inside the transaction and compared with the day noted before the scan. If
        // they differ, the printed sums start from an outdated day and nothing is added.
        closed = QRMUpdate_Local_Systatus(status);
        // Another workstation's definitive list since this one began has added its commissions already.
        if (closed.succeeded() && status.commissions_printed != listed_before_)
            closed = msg::commissions_listed_meanwhile;
        // Each step runs only if the one before succeeded, so the first error is the one told to
        // the user after the block.
        if (closed.succeeded())
            closed = close_commissions(rules_, agents_listed_, last_listed_);
        if (closed.succeeded())
            closed = transaction.commit();
    }
    (void)QRMUpdate_Local_Systatus(session().status);
    if (closed == msg::commissions_listed_meanwhile)
        (void)show_message_by_code(closed);
    else if (closed.failed())
        report_error(closed, report_code, message_text(msg::commissions_not_closed));
}

// ---- The margins by customer ----

/// A commission taken for the margins, in the order they print.
struct MarginEntry {
    // Holds what the selection and the sort need; the commission itself is read again by this
    // number when its line is printed.
    std::int32_t number = 0;
    DayNumber date;
    Text<6> customer;
    Text<6> category;
};

// Orders by customer, then day, then number, so that a customer's commissions stand together under
// one heading. For one customer, number 9 of day 10 comes before number 8 of day 12.
bool compare_margin_entries(const MarginEntry& a, const MarginEntry& b) {
    return std::tuple(std::string_view(a.customer.view()), a.date, a.number) <
           std::tuple(std::string_view(b.customer.view()), b.date, b.number);
}

// Works in two passes: `collect` scans by number and keeps short entries, then `print_entries`
// sorts them by customer and prints. A cancelled scan therefore prints no lines at all.
class MarginAnalysis {
public:
    MarginAnalysis(const CommissionListRequest& request, ByteView conditions)
        : request_(request), conditions_(conditions), rules_(company_rules()),
          customers_(PartyKey::by_code, "LPCL"_cc) {}

    void run();

private:
    bool collect(ReportPrint& print);
    bool print_entries(ReportPrint& print);
    bool print_line(ReportPrint& print, const DBPRRecord& commission);

    const CommissionListRequest& request_;
    ByteView conditions_;
    const CompanyRules rules_;
    NameCache<DBCFRecord, decltype(PartyKey::by_code)> customers_;
    std::vector<MarginEntry> entries_;
    // The unit cost by article code, so each article is looked up once. An empty value means the
    // article has no known cost, and is remembered too.
    std::map<std::string, std::optional<AmountPair>> costs_;
    bands::lpro::Tpr5 totals_{};
    ErrorCode failure_ = ok;
};

void MarginAnalysis::run() {
    ReportPrint print({.report = report_code,
                       .dialog = dialog_code,
                       .total = db::progress_total(DBPRRecord::archive_code),
                       .tab_separated_file = request_.tab_separated_file});
    if (!print.started())
        return;
    PMSetLayoutBands(print.layout(), "HPR5"_cc, keep_band, "RPR5"_cc, -1);
    bands::lpro::Hpr5 header{};
    header.selection = Text<110>(selection_text(request_, "Margini per cliente"));
    print.header("HPR5"_cc, header);
    const bool whole = collect(print) && print_entries(print);
    if (failure_.failed()) {
        report_error(failure_, report_code);
        (void)print.finish_without_footer();
        return;
    }
    // Totals are printed only after all lines, as partial ones would look like the result of the
    // whole selection.
    if (whole)
        (void)print.band("TPR5"_cc, totals_);
    (void)(whole ? print.finish() : print.finish_without_footer());
}

// Tests days, categories and the conditions but no agents, since the first agent's field holds the
// marker that chose this analysis.
bool MarginAnalysis::collect(ReportPrint& print) {
    db::Scan<DBPRRecord> scan(CommissionKey::by_number);
    std::int32_t read = 0;
    bool whole = true;
    while (const DBPRRecord* commission = scan.next()) {
        print.progress(++read);
        if (print.cancelled()) {
            whole = false;
            break;
        }
        const DayNumber day = commission->document_date;
        if ((request_.from.is_set() && day < request_.from) || (request_.to.is_set() && day > request_.to))
            continue;
        if (!code_within(commission->product_category, request_.from_category, request_.to_category))
            continue;
        if (!match_record_filter(DBPRRecord::archive_code, bytes_of(*commission), conditions_))
            continue;
        entries_.push_back({commission->head.number.get(), day, commission->customer, commission->product_category});
    }
    if (const ErrorCode status = scan.status(); status.failed()) {
        failure_ = status;
        return false;
    }
    return whole;
}

bool MarginAnalysis::print_entries(ReportPrint& print) {
    std::ranges::stable_sort(entries_, compare_margin_entries);
    // Progress starts over, now counting entries instead of archive records; the total is at least
    // 1 even when nothing was chosen.
    print.set_total(std::max<std::int32_t>(static_cast<std::int32_t>(entries_.size()), 1));
    std::int32_t printed = 0;
    // Empty until the first heading, so that even a first customer with a blank code differs from
    // it and gets one.
    std::optional<Text<6>> customer;
    for (const MarginEntry& entry : entries_) {
        print.progress(++printed);
        DBPRRecord commission{};
        const ErrorOr<RecordId> found = db::find(commission, CommissionKey::by_number, Int32(entry.number));
        if (found.failed()) {
            failure_ = found.error();
            return false;
        }
        // One deleted since it was chosen is left out.
        if (found.value() == 0)
            continue;
        if (customer != commission.customer) {
            customer = commission.customer;
            bands::lpro::Rpd5 heading{};
            FVCopyMatchingFields(commission, heading);
            heading.customer_name = customers_(commission.customer);
            if (!print.band("RPD5"_cc, heading))
                return false;
        }
        if (!print_line(print, commission))
            return false;
    }
    return true;
}

// Revenue and cost are the quantity times the unit value and the unit cost; the margin is their
// difference. Ten pieces sold at 8 and costing 5 give 80, 50 and 30. Without a known cost the
// margin equals the revenue, 80.
bool MarginAnalysis::print_line(ReportPrint& print, const DBPRRecord& commission) {
    bands::lpro::Rpr5 line{};
    FVCopyMatchingFields(commission, line);
    line.revenue = calc_pair_times_quantity(rules_, commission.quantity, commission.net_unit_value);
    // An article that no longer exists has no cost.
    const auto [place, added] = costs_.try_emplace(std::string(commission.article.view()));
    // A blank article keeps the empty value just inserted, without a lookup.
    if (added && !commission.article.is_blank()) {
        DBMGRecord article{};
        const ErrorOr<RecordId> found = db::find(article, ArticleKey::by_code, commission.article);
        if (found.failed()) {
            // The empty value inserted above would otherwise stand for an article without a cost,
            // when in fact the lookup failed.
            costs_.erase(place);
            failure_ = found.error();
            return false;
        }
        if (found.value() != 0)
            place->second = active_supplier_price(article);
    }
    if (place->second)
        line.cost = calc_pair_times_quantity(rules_, commission.quantity, *place->second);
    line.margin = line.revenue;
    subtract_amount_pair(rules_, line.cost, line.margin);
    add_amount_pair(rules_, line.revenue, totals_.revenue);
    add_amount_pair(rules_, line.cost, totals_.cost);
    add_amount_pair(rules_, line.margin, totals_.margin);
    return print.band("RPR5"_cc, line);
}

} // namespace

// Uses only the half of each pair in the reference currency: a net of 200 with a commission of 10
// gives 5 percent. A zero net gives an empty percentage, as there is nothing to divide by.
Percent commission_rate(AccountCurrency reference, const AmountPair& net, const AmountPair& commission) {
    const Amount& base = half_of(net, reference);
    if (base.is_zero())
        return {};
    return calc_percent_ratio(base, half_of(commission, reference));
}

ErrorCode add_commissions_to_agent(const CompanyRules& rules, const AgentCommissionTotals& totals) {
    DBAGRecord found{};
    const RecordId id = TRY_VALUE(db::find(found, AgentKey::by_code, totals.agent));
    // An agent that no longer exists is not an error: its amounts are dropped and the closing goes
    // on for the others.
    if (id == 0)
        return ok;
    // The lookup above serves for the id alone; the sums are added to the record that `modify`
    // passes in.
    return db::modify<DBAGRecord>(id, [&](DBAGRecord& agent) {
        add_amount_pair(rules, totals.turnover, agent.current_year.turnover);
        add_amount_pair(rules, totals.fixed, agent.current_year.fixed_commissions);
        add_amount_pair(rules, totals.variable, agent.current_year.variable_commissions);
    });
}

// The agents' figures and the closing day belong to one transaction: an error on any agent returns
// before the commit, so no agent is credited while the day stays behind.
ErrorCode close_commissions(const CompanyRules& rules, const std::vector<AgentCommissionTotals>& agents,
                            DayNumber last_day) {
    db::Transaction transaction;
    for (const AgentCommissionTotals& totals : agents)
        TRY(add_commissions_to_agent(rules, totals));
    SystemStatus status;
    TRY(QRMUpdate_Local_Systatus(status));
    // The closing day only moves forward: with 100 stored, a last day of 90 leaves it at 100.
    if (last_day > status.commissions_printed) {
        status.commissions_printed = last_day;
        TRY(QRMWrite_Systatus(status));
    }
    return transaction.commit();
}

void list_commissions(const CommissionListRequest& request, ByteView conditions) {
    // The marker must be the whole code; anything else is taken as the start of an agent range.
    if (request.from_agent.view() == margin_analysis_code) {
        commission_margin_analysis(request, conditions);
        return;
    }
    CommissionList(request, conditions).run();
}

void commission_margin_analysis(const CommissionListRequest& request, ByteView conditions) {
    MarginAnalysis(request, conditions).run();
}
