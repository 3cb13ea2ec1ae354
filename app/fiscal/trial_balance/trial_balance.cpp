// The trial balance report. The totals of a conto, of a mastro and of the whole are worked out by the layout's bands,
// printed or only computed; the report reads a mastro's totals back for the recap by nature.
#include "app/fiscal/trial_balance/trial_balance.h"

#include "app/fiscal/account_movements.h"
#include "app/fiscal/date_range.h"
#include "app/fiscal/period_text.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "records/rules/amounts.h"
#include "records/tables/tbco.h"
#include "records/tables/tbrg.h"
#include "resources/fiscal/trial_balance.h"
#include "resources/ledger/journal.h"

#include <array>
#include <map>
#include <vector>

namespace {

// The same four letters can also serve as the code of a text: "BVRC" is the parties' band here,
// but in print_recap it is passed to program_text for a title.
constexpr FourCharCode record_band = "BVSR"_cc;
constexpr FourCharCode account_band = "BVSC"_cc;
constexpr FourCharCode group_band = "BVSM"_cc;
constexpr FourCharCode party_band = "BVRC"_cc;
constexpr FourCharCode total_band = "BVSF"_cc;
constexpr FourCharCode grouping_band = "BVCO"_cc;
constexpr FourCharCode nature_band = "BVTM"_cc;
constexpr FourCharCode grouping_caption_band = "BVRG"_cc;
constexpr FourCharCode nature_caption_band = "BVRN"_cc;

// The debit and credit codes are shared by the row, grouping and nature bands, and
// add_band_debit_credit reads them back from the mastro's band, so each of those bands in the
// layouts must carry them.
constexpr FourCharCode debit_field = "BVDA"_cc;
constexpr FourCharCode credit_field = "BVAV"_cc;
constexpr FourCharCode opening_field = "BVAP"_cc;
constexpr FourCharCode title_field = "BVTI"_cc;

/// The totals by nature of the group: 1 to 6 are the natures that the recap lists, 0 takes any other.
constexpr int nature_slots = 7;

bool is_party_kind(TrialBalanceKind kind) {
    return kind == TrialBalanceKind::Customers || kind == TrialBalanceKind::Suppliers;
}

// In these two modes the stored totals are not enough and the movements are summed. The same test
// decides whether dates are checked and how long the progress bar is.
bool sums_rows(TrialBalanceMode mode) { return mode == TrialBalanceMode::UpToDate || mode == TrialBalanceMode::Period; }

// The result is always a valid index of nature_totals_: nature 3 gives 3, while no nature, 0, 7 or
// a negative value give 0.
int nature_slot(std::optional<AccountNature> nature) {
    const int value = nature ? static_cast<int>(*nature) : 0;
    return value >= 1 && value < nature_slots ? value : 0;
}

struct GroupTotal {
    Text<4> code;
    DebitCredit totals;
};

/// What the report learns as it goes: the totals by grouping in the order they first came, by nature of the mastro,
/// and the previous year's result that goes on the profit or the loss account.
class TrialBalance {
public:
    // The request and the print are kept by reference and must outlive the report; the company's
    // rules are copied once, so that every sum follows the same ones.
    TrialBalance(const TrialBalanceRequest& request, ReportPrint& print)
        : request_(request), print_(print), rules_(company_rules()) {}

    ErrorCode run();

private:
    ErrorCode previous_year_result();
    ErrorCode print_accounts();
    ErrorCode print_parties();
    /// The entry of the copy that the mode reads, with the rows of its period added.
    ErrorCode take_entry(const Text<10>& code, std::span<YearTotals, 2> totals, ProgressiveTotals& entry);
    // A true answer means go on, also when the row was left out for having no movement; false
    // means the print was cancelled.
    bool print_record(FourCharCode band, ConstRecordDescriptor card, const ProgressiveTotals& entry,
                      const Amount& opening, std::string_view grouping, bool hidden);
    bool close_account();
    bool close_group();
    bool print_recap();
    /// A caption line of the recap, over one of its lists.
    bool print_caption(FourCharCode band, FourCharCode text);
    void add_to_grouping(std::string_view code, const ProgressiveTotals& entry);
    std::string grouping_description(const Text<4>& code) const;
    // A hidden band is still computed, because the totals of the bands above it depend on it. Both
    // paths answer false when the print must stop.
    bool show(FourCharCode band, bool hidden) {
        if (!hidden)
            return print_.print(band);
        print_.compute(band);
        return !print_.cancelled();
    }

    const TrialBalanceRequest& request_;
    ReportPrint& print_;
    const CompanyRules rules_;
    SystemStatus status_{};
    CompanyFixedData fixed_{};
    // Index into the two years' totals and openings of a card: 1 is the previous year, as run()
    // reads it. It is set before any card is read.
    int year_ = 0;
    // from_ stays unset except in the Period mode; the heading then falls back on the year's first
    // day.
    DayNumber from_, to_;
    bool carries_ = false;
    // One counter for the cards and for the movements summed beneath them: take_entry hands its
    // address on, so the progress bar moves on from a single figure.
    std::int32_t counter_ = 0;

    // Debit less credit: positive or zero for a profit, negative for a loss. Both this and the
    // account below stay at their initial values unless previous_year_result has run.
    Amount previous_result_;
    Text<10> result_account_;

    std::vector<GroupTotal> groupings_;
    // Holds places in groupings_, not pointers, since the vector may move its elements as it
    // grows.
    std::map<std::string, std::size_t, std::less<>> grouping_index_;
    std::array<DebitCredit, nature_slots> nature_totals_{};
    // The conto's and the mastro's bands are filled when their card is met but printed only when
    // the next one, or the end of the scan, closes them. These two flags say that such a band is
    // waiting.
    bool account_pending_ = false;
    bool group_open_ = false;
    std::optional<AccountNature> group_nature_;
};

// Fixes the year and the dates, prints the heading, then the rows, the total and the recap. The
// dates must come first, since both the heading and take_entry use them.
ErrorCode TrialBalance::run() {
    status_ = session().status;
    fixed_ = session().fixed_data;
    year_ = year_index(session().fiscal_year);
    const bool previous = year_ == 1;
    switch (request_.mode) {
        case TrialBalanceMode::LatestEntry:
            to_ = previous ? status_.last_entry_date_previous_year : status_.last_entry_date;
            break;
        case TrialBalanceMode::LastCarry:
            to_ = previous ? status_.balances_taken_over_previous_year : status_.balances_taken_over;
            break;
        case TrialBalanceMode::UpToDate: to_ = request_.to; break;
        case TrialBalanceMode::Period:
            from_ = request_.from;
            to_ = request_.to;
            break;
    }
    // A report on a period shows that period's movements alone, so nothing of the previous year is
    // ever carried into it.
    carries_ = request_.mode != TrialBalanceMode::Period && carries_previous_year(status_, session().fiscal_year);

    // The title and the period have to be in the header's record before print_.header() below.
    const RecordDescriptor header = print_.record(page_header_band);
    if (is_party_kind(request_.kind))
        set_value_by_code(header, title_field,
                          program_text(request_.kind == TrialBalanceKind::Customers ? "CLIE"_cc : "FORN"_cc));
    // From the first row of the year: the heading says from its first day.
    const DayNumber year_start =
        previous ? session().company.previous_year_start : session().company.current_year_start;
    set_value_by_code(header, "BVPE"_cc, period_text(from_.is_set() ? from_ : year_start, to_, "dal", "al"));
    print_.header();

    if (is_party_kind(request_.kind)) {
        TRY(print_parties());
    } else {
        // print_accounts needs the result and its account from its first card on, hence a separate
        // pass over the chart beforehand. Customers and suppliers have no result account and skip
        // it.
        if (carries_)
            TRY(previous_year_result());
        TRY(print_accounts());
    }
    if (!print_.print(total_band))
        return ok;
    print_recap();
    return ok;
}

// The previous year's result is what its assets, liabilities and memorandum accounts leave: a debit balance is a
// profit, which the profit account takes as a credit, and a credit balance a loss, which the loss account takes as a
// debit, so that the carried balances still balance.
ErrorCode TrialBalance::previous_year_result() {
    // Relies on the code order putting each mastro before its own cards: `carried` is set by the
    // mastro and holds for all that follows until the next one.
    db::Scan<DBSKRecord> cards(AccountKey::by_code);
    bool carried = false;
    Amount result{};
    for (const DBSKRecord& card : cards) {
        if (print_.cancelled()) {
            (void)cards.status();
            return ER_PRINT_CANCELLED;
        }
        // The conto cards are passed over, so only the cards below them are summed. Cards met
        // before the first mastro do not count, as `carried` starts false.
        if (card.level.get() == AccountLevel::Group)
            carried = nature_carries_balance(card.nature.get());
        else if (card.level.get() != AccountLevel::Account && carried) {
            // With assets of 1,000 in debit and liabilities of 800 in credit the result is 200, a
            // profit. Index 1 is the previous year, whatever year the report is on.
            add_amount_cur(rules_, card.totals[1].latest.debit, result);
            subtract_amount_cur(rules_, card.totals[1].latest.credit, result);
        }
    }
    TRY(cards.status());
    // The conversion is applied once to the finished sum, not card by card, so its rounding
    // happens only once.
    if (is_currency_changeover(rules_))
        result = convert_amount_to_c2(rules_, result);
    previous_result_ = result;
    // A zero result goes to the profit account, where adding it changes nothing.
    result_account_ = result.is_negative() ? fixed_.loss_account : fixed_.profit_account;
    return ok;
}

ErrorCode TrialBalance::take_entry(const Text<10>& code, std::span<YearTotals, 2> totals, ProgressiveTotals& entry) {
    YearTotals& year = totals[static_cast<std::size_t>(year_)];
    // The latest totals and the period start from the copy of the latest entry, the other two
    // modes from the totals carried forward. Working on a copy keeps the card itself unchanged.
    entry = request_.mode == TrialBalanceMode::LatestEntry || request_.mode == TrialBalanceMode::Period
                ? year.latest
                : year.carried_forward;
    // A period starts from nothing, so only its own rows make up the debit and the credit.
    if (request_.mode == TrialBalanceMode::Period)
        entry.debit = entry.credit = Amount{};
    if (!sums_rows(request_.mode))
        return ok;
    // Adds the rows to what `entry` already holds: carried totals of 500 and rows of 120 up to the
    // date chosen give 620.
    return sum_account_tree_movements({
        .code = code,
        .target = &entry,
        .from = from_,
        .to = to_,
        .year = session().fiscal_year,
        .skips_flagged_rows = request_.skips_flagged_rows,
        .fixed_data = fixed_,
        .print = &print_,
        .counter = &counter_,
    });
}

void TrialBalance::add_to_grouping(std::string_view code, const ProgressiveTotals& entry) {
    const Text<4> key(code);
    // The size of the vector is the place a new grouping is about to take; a known code keeps its
    // old place. Codes met as 20, 10, 20 get places 0, 1 and 0, so the recap lists 20 first.
    auto [place, added] = grouping_index_.try_emplace(std::string(key.view()), groupings_.size());
    if (added)
        groupings_.push_back({.code = key, .totals = {}});
    DebitCredit& totals = groupings_[place->second].totals;
    add_amount_cur(rules_, entry.debit, totals.debit);
    add_amount_cur(rules_, entry.credit, totals.credit);
}

bool TrialBalance::print_record(FourCharCode band, ConstRecordDescriptor card, const ProgressiveTotals& entry,
                                const Amount& opening, std::string_view grouping, bool hidden) {
    // Both sides must be zero to skip the row: a debit and a credit of 100 each cancel out in the
    // balance but still count as movement. The carried amounts are already in `entry` at this
    // point.
    if (!request_.prints_unmoved && entry.debit.is_zero() && entry.credit.is_zero())
        return true;
    // Done before the row is shown and whether or not it is hidden, so the recap is the same at
    // every level of detail.
    add_to_grouping(grouping, entry);
    // The card's fields go in first; the opening, debit and credit worked out for the report are
    // then written over the record.
    print_.fill(band, card);
    const RecordDescriptor record = print_.record(band);
    set_value_by_code(record, opening_field, opening);
    set_value_by_code(record, debit_field, entry.debit);
    set_value_by_code(record, credit_field, entry.credit);
    return show(band, hidden);
}

bool TrialBalance::close_account() {
    if (!account_pending_)
        return true;
    account_pending_ = false;
    // With mastri only, the conto is computed but not printed. The band is cleared after either,
    // so the next conto starts from zero, and the outcome is kept until that is done.
    const bool shown = show(account_band, request_.kind == TrialBalanceKind::GroupsOnly);
    (void)PMClearBand(print_.job(), account_band);
    return shown;
}

bool TrialBalance::close_group() {
    if (!group_open_)
        return true;
    group_open_ = false;
    if (!print_.print(group_band))
        return false;
    // The mastro's totals exist only in the band's record, so they are read after the print has
    // worked them out and before the band is cleared.
    add_band_debit_credit(print_.record(group_band),
                          nature_totals_[static_cast<std::size_t>(nature_slot(group_nature_))]);
    (void)PMClearBand(print_.job(), group_band);
    return true;
}

ErrorCode TrialBalance::print_accounts() {
    db::Scan<DBSKRecord> cards(AccountKey::by_code);
    const bool hides_records = request_.kind != TrialBalanceKind::AllLevels;
    for (DBSKRecord& card : cards) {
        print_.progress(++counter_);
        if (print_.cancelled()) {
            (void)cards.status();
            return ER_PRINT_CANCELLED;
        }
        const AccountLevel level = card.level.get();
        if (level == AccountLevel::Group) {
            // The conto goes first, as it belongs to the mastro being closed; the new mastro's
            // card must not be filled in until both are out.
            if (!close_account() || !close_group()) {
                (void)cards.status();
                return ER_PRINT_CANCELLED;
            }
            print_.fill(group_band, card);
            group_open_ = true;
            group_nature_ = card.nature.get();
            continue;
        }
        if (level == AccountLevel::Account) {
            if (!close_account()) {
                (void)cards.status();
                return ER_PRINT_CANCELLED;
            }
            print_.fill(account_band, card);
            account_pending_ = true;
            continue;
        }
        ProgressiveTotals entry{};
        if (const ErrorCode taken = take_entry(card.code, card.totals, entry); taken.failed()) {
            (void)cards.status();
            return taken;
        }
        if (carries_) {
            // A blank code means that there is no account to take the result, so it must not match
            // a card.
            if (!result_account_.is_blank() && card.code == result_account_) {
                Amount result = previous_result_;
                // A loss is held as a negative amount, and subtracting it from the debit adds it:
                // a result of -300 raises the debit by 300. A profit of 200 raises the credit by
                // 200.
                if (result.is_negative())
                    subtract_amount_cur(rules_, result, entry.debit);
                else
                    add_amount_cur(rules_, result, entry.credit);
            }
            // Decided by the nature of the mastro, not of the card, as in previous_year_result, so
            // that the balances carried here are the ones that made up the result.
            if (group_open_ && nature_carries_balance(group_nature_))
                add_previous_year_balance(rules_, card.totals[1], entry);
        }
        if (!print_record(record_band, card, entry, card.openings[static_cast<std::size_t>(year_)].opening,
                          card.grouping.view(), hides_records)) {
            (void)cards.status();
            return ER_PRINT_CANCELLED;
        }
    }
    TRY(cards.status());
    // No further card follows to close the last conto and the last mastro, so they are closed
    // here, in the same order as in the loop.
    if (!close_account() || !close_group())
        return ER_PRINT_CANCELLED;
    return ok;
}

ErrorCode TrialBalance::print_parties() {
    const char initial = request_.kind == TrialBalanceKind::Customers ? 'C' : 'F';
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    // The scan starts from the bare initial, which sorts before the longer codes that begin with
    // it, so the first party of the kind is not missed.
    parties.from(PartyKey::by_code(Text<6>(std::string_view(&initial, 1))));
    for (DBCFRecord& party : parties) {
        print_.progress(++counter_);
        if (print_.cancelled()) {
            (void)parties.status();
            return ER_PRINT_CANCELLED;
        }
        // In code order the parties of one kind stand together, so the first other initial ends
        // the list.
        if (party.code.view().empty() || party.code.view().front() != initial)
            break;
        ProgressiveTotals entry{};
        if (const ErrorCode taken = take_entry(Text<10>(party.code.view()), party.totals, entry); taken.failed()) {
            (void)parties.status();
            return taken;
        }
        if (carries_)
            add_previous_year_balance(rules_, party.totals[1], entry);
        if (!print_record(party_band, party, entry, party.openings[static_cast<std::size_t>(year_)].opening,
                          party.group.view(), false)) {
            (void)parties.status();
            return ER_PRINT_CANCELLED;
        }
    }
    return parties.status();
}

std::string TrialBalance::grouping_description(const Text<4>& code) const {
    if (code.is_blank())
        return program_text("NORG"_cc);
    // Parties are grouped by one table and accounts by another, whose key is two characters, so
    // the code is passed on as a Text<2>. A grouping that is not found prints with an empty
    // description.
    if (is_party_kind(request_.kind)) {
        TBRGRecord group{};
        return db::value_or_reported(db::find(group, PartyGroupKey::by_code, code)) != 0
                   ? std::string(group.description.view())
                   : std::string();
    }
    TBCORecord group{};
    return db::value_or_reported(db::find(group, AccountGroupingKey::by_code, Text<2>(code.view()))) != 0
               ? std::string(group.description.view())
               : std::string();
}

bool TrialBalance::print_caption(FourCharCode band, FourCharCode text) {
    print_.fill(band, {});
    set_value_by_code(print_.record(band), "BVRD"_cc, program_text(text));
    return print_.print(band);
}

bool TrialBalance::print_recap() {
    const FourCharCode title = request_.kind == TrialBalanceKind::Customers   ? "BVRC"_cc
                               : request_.kind == TrialBalanceKind::Suppliers ? "BVRF"_cc
                                                                              : "BVRS"_cc;
    // Changed before the new page is asked for, so that the recap's pages go under their own
    // title.
    set_value_by_code(print_.record(page_header_band), title_field, program_text(title));
    if (!print_.new_page() || !print_caption(grouping_caption_band, "RPRG"_cc))
        return false;
    for (const GroupTotal& group : groupings_) {
        print_.fill(grouping_band, {});
        const RecordDescriptor line = print_.record(grouping_band);
        set_value_by_code(line, "BVGC"_cc, group.code.view());
        set_value_by_code(line, "BVGD"_cc, grouping_description(group.code));
        set_value_by_code(line, debit_field, group.totals.debit);
        set_value_by_code(line, credit_field, group.totals.credit);
        if (!print_.print(grouping_band))
            return false;
    }
    if (!print_.print(total_band))
        return false;
    // Parties belong to no mastro and so have no nature: their recap ends with the groupings.
    if (is_party_kind(request_.kind))
        return true;
    if (!print_caption(nature_caption_band, "RPTC"_cc))
        return false;
    // Slot 0, which gathers mastri of no listed nature, is not printed. The six natures are, even
    // with nothing in them.
    for (int nature = 1; nature < nature_slots; ++nature) {
        print_.fill(nature_band, {});
        const RecordDescriptor line = print_.record(nature_band);
        const auto type = static_cast<std::int16_t>(nature);
        set_value_by_code(line, "BVTY"_cc, type);
        set_value_by_code(line, debit_field, nature_totals_[static_cast<std::size_t>(nature)].debit);
        set_value_by_code(line, credit_field, nature_totals_[static_cast<std::size_t>(nature)].credit);
        if (!print_.print(nature_band))
            return false;
    }
    return print_.print(total_band);
}

/// For the progress bar only: an archive that cannot be counted counts nothing.
std::int32_t record_count(FourCharCode archive) { return std::max(0, db::count(archive).value()); }

} // namespace

ErrorCode check_trial_balance_dates(TrialBalanceMode mode, DayNumber from, DayNumber to) {
    if (!sums_rows(mode))
        return ok;
    // The last date is needed in both of these modes, the first only for a period: for the totals
    // up to a date `from` is not looked at.
    if (!to.is_set())
        return msg::date_range_wrong;
    return mode == TrialBalanceMode::Period ? check_date_range(from, to) : ErrorCode(ok);
}

// Adds to the pair without clearing it, so that several bands can be gathered in one: close_group
// calls it once for each mastro of a nature.
void add_band_debit_credit(ConstRecordDescriptor band, DebitCredit& pair) {
    const CompanyRules rules = company_rules();
    add_amount_cur(rules, value_by_code<Amount>(band, debit_field), pair.debit);
    add_amount_cur(rules, value_by_code<Amount>(band, credit_field), pair.credit);
}

void print_trial_balance(const TrialBalanceRequest& request) {
    const bool parties = is_party_kind(request.kind);
    std::int32_t total = record_count(parties ? DBCFRecord::archive_code : DBSKRecord::archive_code);
    // Summing the movements of the accounts is handed the progress counter too, so the parties are
    // added to the expected length.
    if (!parties && sums_rows(request.mode))
        total += record_count(DBCFRecord::archive_code);
    ErrorCode result = ok;
    {
        ReportPrint print({
            .report = "BILV"_cc,
            .layout = parties ? "BVCF"_cc : "BVSK"_cc,
            .total = std::max(total, 1),
            .tab_separated_file = request.tab_separated_file,
        });
        // Nothing has been read yet, so there is nothing to undo and no error to report.
        if (!print.started())
            return;
        // Once for the whole report: the last dates, the options and the fixed codes as the server has them now.
        result = QRMUpdate_Local_Systatus(session().status);
        if (result.succeeded())
            result = QRMUpdate_Local_CoFix(session().fixed_data);
        if (result.succeeded()) {
            // Made after the refresh above, because run() copies the session's status and fixed
            // codes when it starts.
            TrialBalance report(request, print);
            result = report.run();
        }
        // Only a report that ran to its end is finished; after a failure or a cancel the print
        // just goes out of scope.
        if (result.succeeded())
            (void)print.finish();
    }
    // The print has ended, its scans closed and the client state cleared, before the user hears of it.
    if (result.failed() && result != ER_PRINT_CANCELLED)
        report_error(result, "BILV"_cc);
}
