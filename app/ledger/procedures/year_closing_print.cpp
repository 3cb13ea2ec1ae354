// The closing balance on four pages and, after a complete definitive print, the closing and opening entries with
// their progress.
#include "app/fiscal/account_movements.h"
#include "app/ledger/procedures/balance_rows.h"
#include "app/ledger/procedures/year_closing.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/rules/rounding.h"
#include "resources/ledger/year_closing.h"

#include <array>

namespace {

constexpr std::uint32_t definitive_run = 2;
constexpr std::uint32_t up_to_a_day = 2;

void print_line(ReportPrint& print, const ClosingLine& line) {
    const FourCharCode band = line.kind == ClosingLine::Kind::SubAccount ? "BIRS"_cc
                              : line.kind == ClosingLine::Kind::Account  ? "BIRC"_cc
                                                                         : "BIRM"_cc;
    (void)print.band(band, bands::bilc::Birs{.code = Text<10>(line.code),
                                             .description = Text<40>(line.description.substr(0, 40)),
                                             .amount = line.amount});
}

/// A page's total under a label, or blank; with the result below it, both go on one page.
void print_total(ReportPrint& print, FourCharCode label, const Amount& total, bool result_follows) {
    static constexpr std::array with_result = {"F1BC"_cc, "FOBC"_cc};
    if (result_follows && PMCountBandsFitting(print.job(), with_result) <= 0 && !print.new_page())
        return;
    (void)print.band("F1BC"_cc,
                     bands::bilc::F1bc{.label = Text<20>(program_text(label).substr(0, 20)), .amount = total});
}

/// The result of the year on the side that it balances: the profit under the liabilities and the costs, the loss
/// under the assets and the revenues.
void print_result(ReportPrint& print, const CompanyRules& rules, const Amount& result, const Amount& section_total) {
    const Amount amount = result.abs();
    (void)print.band(
        "FOBC"_cc,
        bands::bilc::Fobc{
            .label = Text<20>(program_text(result.is_negative() ? "BS04"_cc : "BS03"_cc).substr(0, 20)),
            .result = amount,
            .total = rounded_sum(decimals_of_mark(rules, year_index(rules.selected_year)), section_total, amount),
        });
}

struct ClosingPage {
    int section;
    int memorandum; ///< the section printed below it; 0 for none
    FourCharCode title;
    FourCharCode subtitle;
    bool balance_sheet; ///< whose result it closes with
    bool on_loss;       ///< the result prints when it is a loss
};

constexpr ClosingPage pages[] = {
    {1, 5, "BS01"_cc, "BS11"_cc, true, true},
    {2, 6, "BS01"_cc, "BS12"_cc, true, false},
    {4, 0, "BS02"_cc, "BS13"_cc, false, true},
    {3, 0, "BS02"_cc, "BS14"_cc, false, false},
};

/// The four pages; the lines of each section, for the progress of the entries.
std::array<int, closing_sections + 1> print_pages(ReportPrint& print, const CompanyRules& rules,
                                                  const ClosingChart& chart, bool detail, DayNumber day) {
    std::array<int, closing_sections + 1> lines{};
    const Amount balance_sheet = chart.balance_sheet;
    const Amount profit_and_loss = -chart.profit_and_loss;
    bool first = true;
    for (const ClosingPage& page : pages) {
        const std::string title =
            program_text(page.title).substr(0, 40) + " - " + program_text(page.subtitle).substr(0, 20);
        const bands::bilc::Hdbc header{.title = Text<64>(title), .date = day};
        print.header(header);
        if (!first && !print.new_page())
            break;
        first = false;
        Amount total;
        Amount memorandum_total;
        const std::vector<ClosingLine> own = closing_section_lines(rules, chart, page.section, detail, total);
        const std::vector<ClosingLine> memorandum =
            page.memorandum != 0 ? closing_section_lines(rules, chart, page.memorandum, detail, memorandum_total)
                                 : std::vector<ClosingLine>{};
        const Amount& result = page.balance_sheet ? balance_sheet : profit_and_loss;
        const bool result_here = result.is_negative() == page.on_loss;
        for (const ClosingLine& line : own)
            print_line(print, line);
        print_total(print, page.subtitle, total, result_here && memorandum.empty());
        if (!memorandum.empty()) {
            for (const ClosingLine& line : memorandum)
                print_line(print, line);
            print_total(print, FourCharCode::None, memorandum_total, result_here);
        }
        lines[page.section] = static_cast<int>(own.size());
        if (page.memorandum != 0)
            lines[page.memorandum] = static_cast<int>(memorandum.size());
        if (result_here)
            print_result(print, rules, result, total);
        if (print.cancelled())
            break;
    }
    return lines;
}

/// Asked before the print of a definitive run: what the entries would name and is missing. "Prosegui" prints the
/// balance alone; false for "Correggi".
bool accept_missing_codes(const CompanyRules& rules, bool& definitive) {
    const std::string missing = missing_closing_codes(rules, session().fixed_data);
    if (missing.empty())
        return true;
    const int answer =
        show_message_box(missing + "\r" + message_text(msg::closing_codes_missing), 1, ButtonSet::Warning);
    if (answer != 0)
        return false;
    definitive = false;
    return true;
}

void generate(const CompanyRules& rules, const YearClosingDays& days, int total) {
    ProgressWindow progress;
    if (!progress.start(program_text("GEPN"_cc), total))
        return;
    QRMAdd2Journal("GEPN"_cc, journal_start | journal_definitive, days.opening.value(), days.closing.value());
    YearClosingOutcome outcome;
    const ErrorCode result = generate_closing_entries(
        rules, days, outcome, [&](int n) { progress.step(n); },
        [&](FourCharCode stage) { progress.set_message(program_text(stage)); });
    progress.finish(total);
    QRMAdd2Journal("GEPN"_cc, journal_end | journal_definitive, days.opening.value(), days.closing.value(),
                   result.value());
    (void)QRMUpdate_Local_Systatus(session().status);
    if (result.failed()) {
        if (outcome.failure.code.failed())
            tell_procedure_entry_failure(outcome.failure);
        else
            show_message_by_code(result);
    }
}

} // namespace

void run_closing_opening(const YearClosingData& options, const YearClosingDatesForm& form) {
    bool definitive = options.kind.get() == definitive_run;
    const YearClosingDays days{.closing = form.dtch, .opening = form.dtap};
    // The codes that the pages and the checks name are those stored now, whoever changed them since the login.
    (void)QRMUpdate_Local_Systatus(session().status);
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    const CompanyRules rules = company_rules();
    const bool dated = options.balances.get() == up_to_a_day;
    const DayNumber up_to = dated ? form.data : DayNumber{};
    const DayNumber day = dated                                         ? form.data
                          : rules.selected_year == FiscalYear::Previous ? session().status.last_entry_date_previous_year
                                                                        : session().status.last_entry_date;
    if (definitive) {
        if (const ErrorCode refused = check_closing_days(rules, days); refused.failed()) {
            show_message_by_code(refused);
            return;
        }
        if (!accept_missing_codes(rules, definitive))
            return;
    }

    // A transit account that does not balance ends the run before anything is printed or written.
    ClosingChart chart;
    if (const ErrorCode computed = compute_closing_totals(rules, session().fixed_data, up_to, chart);
        computed.failed()) {
        show_message_by_code(computed);
        return;
    }
    const int total = static_cast<int>(2 * chart.cards.size() + chart.parties.size());
    std::array<int, closing_sections + 1> lines{};
    {
        ReportPrint print({.report = "BILC"_cc, .layout = "BILC"_cc, .total = total});
        if (!print.started())
            return;
        QRMAdd2Journal("BILC"_cc, definitive ? journal_definitive : 0, day.value());
        lines = print_pages(print, rules, chart, options.detail.get() != 0, day);
        if (print.finish() != PrintOutcome::Completed)
            return;
    }
    if (!definitive)
        return;
    generate(rules, days, 3 + 2 * (lines[1] + lines[2] + lines[5] + lines[6]) + lines[3] + lines[4]);
}
