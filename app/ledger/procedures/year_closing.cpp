// The closing of the previous fiscal year into the current one: the balances it reads, the entries it writes in one
// transaction, and the checks that come before either.
#include "app/ledger/procedures/year_closing.h"

#include "app/archives/business_tables.h"
#include "app/fiscal/account_movements.h"
#include "app/ledger/journal/procedure_entries.h"
#include "app/ledger/procedures/balance_rows.h"
#include "app/shell/archive_desc.h"
#include "app/shell/dictionary.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/rounding.h"
#include "records/tables/tbcc.h"
#include "resources/ledger/year_closing.h"

#include <map>
#include <optional>

namespace {

/// The balance, debit less credit, of a year's totals: the latest or the base with the rows up to a day.
class YearBalances {
public:
    YearBalances(const CompanyRules& rules, const CompanyFixedData& fixed, DayNumber up_to)
        : rules_(rules), fixed_(fixed), up_to_(up_to), mark_(year_index(rules.selected_year)),
          decimals_(decimals_of_mark(rules, mark_)) {}

    ErrorCode totals(const Text<10>& code, const std::array<YearTotals, 2>& years, ProgressiveTotals& totals) const {
        // Without a day the stored latest totals are the answer. With one, the sum starts from
        // carried_forward, and the movements of the selected year up to that day are added into
        // the same variable: 100.00 carried forward in debit and rows of 30.00 give 130.00.
        if (!up_to_.is_set()) {
            totals = years[mark_].latest;
            return ok;
        }
        totals = years[mark_].carried_forward;
        return sum_account_tree_movements({.code = code,
                                           .target = &totals,
                                           .to = up_to_,
                                           .year = rules_.selected_year,
                                           .skips_flagged_rows = false,
                                           .fixed_data = fixed_});
    }

    Amount balance(const ProgressiveTotals& totals) const {
        return rounded_difference(decimals_, totals.debit, totals.credit);
    }
    int decimals() const { return decimals_; }

private:
    const CompanyRules& rules_;
    const CompanyFixedData& fixed_;
    DayNumber up_to_;
    int mark_;
    int decimals_;
};

// Positions count from 1, and 0 says that the code is no control account. A control account left
// blank in the company's data is passed over so that it matches no card; of two equal ones the
// first position is given.
int control_position_of(const CompanyFixedData& fixed, const Text<10>& code) {
    for (int position = 1; position <= control_positions; ++position) {
        const Text<10> control = fixed_control_account(fixed, position);
        if (!control.trimmed().empty() && control == code)
            return position;
    }
    return 0;
}

bool is_customer_position(int position) { return position >= 1 && position <= 5; }
bool is_balance_sheet(int nature) { return nature == 1 || nature == 2; }

/// Which natures a page holds.
bool section_holds(int section, int nature) {
    // Pages 1 and 2 hold the same natures, and so do 5 and 6: there section_amount parts the cards
    // by the sign of their balance. Pages 3 and 4 hold one nature each.
    switch (section) {
        case 1:
        case 2: return is_balance_sheet(nature);
        case 3: return nature == 3;
        case 4: return nature == 4;
        default: return nature == 5 || nature == 6;
    }
}

/// The amount a balance prints with on a page; none when the page does not show it.
std::optional<Amount> section_amount(int section, const Amount& balance) {
    if (balance.is_zero())
        return std::nullopt;
    // A balance of -250.00, a credit, is absent from pages 1 and 5, prints as 250.00 on pages 2
    // and 6, as -250.00 on page 3 and as 250.00 on page 4. Pages 3 and 4 show both signs, so an
    // account that runs against its page lowers the total instead of vanishing.
    switch (section) {
        case 1:
        case 5: return balance.is_positive() ? std::optional(balance) : std::nullopt;
        case 2:
        case 6: return balance.is_negative() ? std::optional(-balance) : std::nullopt;
        case 3: return balance;
        default: return -balance;
    }
}

/// A group or account waiting for its sub-accounts: it prints after them, when one of them printed.
struct PendingTotal {
    const ClosingCard* card = nullptr;
    Amount sum;
    // Kept apart from the sum because amounts of opposite sign can cancel out: 50.00 and -50.00
    // leave a sum of zero, and the total still has to print under its two lines.
    bool printed = false;
};

} // namespace

// A year from July 2023 to June 2024 gives "23-24", the calendar year 2024 gives "24", and 1999 to
// 2000 gives "99-00". The label fits the five characters that entry_text sets aside for it.
Text<5> fiscal_year_label(const DayRange& year) {
    const int first = calendar_date(year.first).year % 100;
    const int last = calendar_date(year.last).year % 100;
    std::string label = (first < 10 ? "0" : "") + std::to_string(first);
    if (last != first)
        label += (last < 10 ? "-0" : "-") + std::to_string(last);
    return Text<5>(label);
}

// Fills the chart that closing_section_lines prints from and that ClosingRun::run takes the year's
// result from. The chart is emptied first and is incomplete after a failure, so it may be used
// only when the result is ok.
ErrorCode compute_closing_totals(const CompanyRules& rules, const CompanyFixedData& fixed, DayNumber up_to,
                                 ClosingChart& chart) {
    chart = {};
    const YearBalances balances(rules, fixed, up_to);
    const int decimals = balances.decimals();
    int nature = 0;
    db::Scan<DBSKRecord> accounts(AccountKey::by_code);
    for (const DBSKRecord& account : accounts) {
        ClosingCard& card = chart.cards.emplace_back();
        card.code = account.code;
        card.description = account.description;
        card.level = account.level.get();
        // Nature is taken from the groups alone, and the cards after a group inherit it. This
        // rests on the scan by code giving each group before its own cards; anything ahead of the
        // first group keeps nature 0.
        if (card.level == AccountLevel::Group)
            nature = to_underlying(account.nature.get());
        card.nature = nature;
        if (card.level != AccountLevel::SubAccount)
            continue;
        card.control_position = control_position_of(fixed, account.code);
        ProgressiveTotals totals;
        TRY(balances.totals(account.code, account.totals, totals));
        card.balance = balances.balance(totals);
        // Both sums are debit less credit. Natures 1 and 2 at 500.00 and -400.00 make
        // balance_sheet 100.00; nature 3 at 200.00 and nature 4 at -300.00 make profit_and_loss
        // -100.00, its opposite. Nature 5 enters neither sum. Nature 6 must have equal debits and
        // credits, compared without rounding.
        if (is_balance_sheet(nature))
            chart.balance_sheet = rounded_sum(decimals, chart.balance_sheet, card.balance);
        else if (nature == 3 || nature == 4)
            chart.profit_and_loss = rounded_sum(decimals, chart.profit_and_loss, card.balance);
        else if (nature == 6 && totals.debit != totals.credit)
            return msg::transit_account_not_empty;
    }
    // The loop over a scan can end at the last record or at a failed read, and only the status
    // tells them apart.
    TRY(accounts.status());

    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    for (const DBCFRecord& stored : parties) {
        ClosingParty& party = chart.parties.emplace_back();
        party.code = stored.code;
        party.name = Text<40>(stored.name.view().substr(0, 40));
        party.control_position = control_account_position(stored);
        ProgressiveTotals totals;
        TRY(balances.totals(Text<10>(stored.code.view()), stored.totals, totals));
        party.balance = balances.balance(totals);
    }
    return parties.status();
}

std::vector<ClosingLine> closing_section_lines(const CompanyRules& rules, const ClosingChart& chart, int section,
                                               bool detail, Amount& total) {
    const int decimals = decimals_of_mark(rules, year_index(rules.selected_year));
    std::vector<ClosingLine> lines;
    total = {};
    PendingTotal group;
    PendingTotal account;
    // Writes the waiting total if something under it printed, then empties it either way so that
    // the next card starts from zero. A pending total without a card writes nothing, which covers
    // sub-accounts placed directly under a group.
    const auto flush = [&](PendingTotal& pending, ClosingLine::Kind kind) {
        if (pending.card && pending.printed)
            lines.push_back({kind, std::string(pending.card->code.trimmed()),
                             std::string(pending.card->description.trimmed()), pending.sum});
        pending = {};
    };
    const auto add = [&](const Amount& amount) {
        account.sum = rounded_sum(decimals, account.sum, amount);
        group.sum = rounded_sum(decimals, group.sum, amount);
        account.printed = group.printed = true;
        total = rounded_sum(decimals, total, amount);
    };
    for (const ClosingCard& card : chart.cards) {
        // An account's total belongs under its sub-accounts and above the total of its group, so
        // the account is flushed first. The pending totals point into the chart, which must stay
        // unchanged meanwhile.
        if (card.level == AccountLevel::Group) {
            flush(account, ClosingLine::Kind::Account);
            flush(group, ClosingLine::Kind::Group);
            group.card = &card;
            continue;
        }
        if (card.level == AccountLevel::Account) {
            flush(account, ClosingLine::Kind::Account);
            account.card = &card;
            continue;
        }
        if (!section_holds(section, card.nature))
            continue;
        if ((section == 1 || section == 2) && card.control_position != 0) {
            // A control account stands for its customers or suppliers of the page's sign.
            Amount sum;
            bool any = false;
            for (const ClosingParty& party : chart.parties) {
                if (party.control_position != card.control_position)
                    continue;
                // Each party is judged by its own sign. With customers at 300.00 and -50.00, page
                // 1 shows 300.00 and page 2 shows 50.00, where a single balance of 250.00 would
                // stand on page 1 alone.
                const std::optional<Amount> amount = section_amount(section, party.balance);
                if (!amount)
                    continue;
                any = true;
                sum = rounded_sum(decimals, sum, *amount);
                if (detail)
                    lines.push_back({ClosingLine::Kind::SubAccount, std::string(party.code.trimmed()),
                                     std::string(party.name.trimmed()), *amount});
            }
            if (!any)
                continue;
            if (!detail)
                lines.push_back({ClosingLine::Kind::SubAccount, std::string(card.code.trimmed()),
                                 std::string(card.description.trimmed()), sum});
            add(sum);
            continue;
        }
        const std::optional<Amount> amount = section_amount(section, card.balance);
        if (!amount)
            continue;
        lines.push_back({ClosingLine::Kind::SubAccount, std::string(card.code.trimmed()),
                         std::string(card.description.trimmed()), *amount});
        add(*amount);
    }
    // No card follows the last ones to flush them, so the totals still waiting are written here in
    // the same order.
    flush(account, ClosingLine::Kind::Account);
    flush(group, ClosingLine::Kind::Group);
    return lines;
}

ErrorCode check_closing_days(const CompanyRules& rules, const YearClosingDays& days) {
    // The last that applies is the one told.
    ErrorCode refused = ok;
    // A closing day after the previous year would date that year's entries in the current one.
    if ((days.closing.is_set() && !rules.previous_year.contains(days.closing)) ||
        (days.opening.is_set() && !rules.current_year.contains(days.opening)))
        refused = msg::closing_dates_outside_years;
    // Unset days pass the test above and are caught here. With the current year selected, the
    // message below replaces this one, even when a day is missing too.
    if (!days.closing.is_set() || !days.opening.is_set())
        refused = msg::closing_dates_missing;
    if (rules.selected_year == FiscalYear::Current)
        refused = msg::closing_in_current_year;
    return refused;
}

namespace {

// Holds pointers into the company's data and not copies, so that data must outlive it. The codes
// here are needed in every closing; those of the currency changeover are checked apart.
struct ClosingCodes {
    std::array<const Text<4>*, 4> causals;
    std::array<const Text<10>*, 4> accounts;
};

ClosingCodes closing_codes(const CompanyFixedData& fixed) {
    return {{&fixed.balance_closing_causal, &fixed.profit_and_loss_closing_causal, &fixed.opening_causal,
             &fixed.year_result_causal},
            {&fixed.balance_sheet_account, &fixed.profit_and_loss_account, &fixed.profit_account, &fixed.loss_account}};
}

bool causal_exists(const Text<4>& code) { return !code.trimmed().empty() && get_tbcc(code).has_value(); }

/// The account card of a code; none when the code is blank or the card missing.
ErrorCode find_account(const Text<10>& code, DBSKRecord& account, RecordId& id) {
    // An id of 0 with ok means a blank or missing code, while an error means that the lookup
    // failed, so a caller has to look at both.
    id = 0;
    if (code.trimmed().empty())
        return ok;
    id = TRY_VALUE(db::find(account, AccountKey::by_code, code));
    return ok;
}

bool account_exists(const Text<10>& code) {
    DBSKRecord account;
    RecordId id = 0;
    return find_account(code, account, id).succeeded() && id != 0;
}

} // namespace

// Gives the text for the user, empty when nothing is missing. Causals and accounts each have a
// general message, to which the changeover's own codes add one text each: in a changeover that
// lacks only the causal of the rounding losses, the text is NOCC followed by NOZ6.
std::string missing_closing_codes(const CompanyRules& rules, const CompanyFixedData& fixed) {
    const ClosingCodes codes = closing_codes(fixed);
    const bool changeover = is_currency_changeover(rules);
    std::string text;
    bool causals = true;
    for (const Text<4>* causal : codes.causals)
        causals = causals && causal_exists(*causal);
    // Outside the changeover these count as present without being looked up, so a company that has
    // not filled them in is not told of them.
    const bool gains_causal = !changeover || causal_exists(fixed.rounding_gains_causal);
    const bool losses_causal = !changeover || causal_exists(fixed.rounding_losses_causal);
    if (!causals || !gains_causal || !losses_causal) {
        text += program_text("NOCC"_cc);
        if (!gains_causal)
            text += program_text("NOZ5"_cc);
        if (!losses_causal)
            text += program_text("NOZ6"_cc);
    }
    bool accounts = true;
    for (const Text<10>* account : codes.accounts)
        accounts = accounts && account_exists(*account);
    const bool transit = !changeover || account_exists(fixed.transit_account);
    const bool gains = !changeover || account_exists(fixed.rounding_gains_account);
    const bool losses = !changeover || account_exists(fixed.rounding_losses_account);
    if (!accounts || !transit || !gains || !losses) {
        if (!text.empty())
            text += "\r";
        text += program_text("NOSK"_cc);
        if (!transit)
            text += program_text("NOCT"_cc);
        if (!gains)
            text += program_text("NODF"_cc);
        if (!losses)
            text += program_text("NOEP"_cc);
    }
    return text;
}

namespace {

/// The definitive closing, written into the open transaction.
class ClosingRun {
public:
    // Keeps references to all that it is given except the two labels and the decimals, so it must
    // not outlive its arguments. Mark 1 is the year that closes and mark 0 the one that opens,
    // here as in the index of `totals`.
    ClosingRun(const CompanyRules& rules, const CompanyFixedData& fixed, const YearClosingDays& days,
               YearClosingOutcome& outcome, const std::function<void(int)>& step,
               const std::function<void(FourCharCode)>& stage, const ArchiveDesc& journal)
        : rules_(rules), fixed_(fixed), days_(days), outcome_(outcome), step_(step), stage_(stage), journal_(journal),
          decimals_(decimals_of_mark(rules, 1)), previous_label_(fiscal_year_label(rules.previous_year)),
          current_label_(fiscal_year_label(rules.current_year)) {}

    ErrorCode run();
    ProcedureEntryFailure failure;

private:
    ErrorCode refuse_closed_year() const;
    ErrorCode check_accounts() const;
    ErrorCode collect_previous_year_balances();
    ErrorCode collect_turnover_history();
    ErrorCode write_histories();
    ErrorCode close_nature(int nature, bool collects);
    ErrorCode write(const ClosingEntry& entry);
    ErrorCode write_closing(int nature, const Text<10>& code, const Amount& balance, bool collects);
    ErrorCode write_opening_entries();
    ErrorCode write_changeover_entries();
    Amount balance(const ProgressiveTotals& totals) const {
        return rounded_difference(decimals_, totals.debit, totals.credit);
    }
    void begin_stage(FourCharCode text) const {
        if (stage_)
            stage_(text);
    }

    const CompanyRules& rules_;
    const CompanyFixedData& fixed_;
    const YearClosingDays& days_;
    YearClosingOutcome& outcome_;
    const std::function<void(int)>& step_;
    const std::function<void(FourCharCode)>& stage_;
    const ArchiveDesc& journal_;
    int decimals_;
    Text<5> previous_label_;
    Text<5> current_label_;
    // The closings of natures 1, 2 and 5 as they were written. write_opening_entries turns them
    // round, because by then the cards themselves have been brought to zero and no longer tell the
    // amounts.
    std::vector<ClosingEntry> balance_sheet_closings_;
    std::vector<std::pair<RecordId, std::pair<Amount, Amount>>> closed_balances_;
    std::vector<std::pair<RecordId, std::array<AmountPair, 4>>> histories_;
    // These two last over the separate calls of close_nature: with control accounts of customers
    // in both nature 1 and nature 2, the customers would otherwise be gathered twice.
    bool customers_closed_ = false;
    bool suppliers_closed_ = false;
    int written_ = 0;
};

ErrorCode ClosingRun::refuse_closed_year() const {
    // Looks through the journal for an entry marked PreviousYear with one of the two closing
    // causals. A blank causal in the company's data is passed over, as it would match entries that
    // have no causal.
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        if (!has(entry.flags.get(), EntryFlags::PreviousYear))
            continue;
        if ((!fixed_.balance_closing_causal.trimmed().empty() && entry.causal == fixed_.balance_closing_causal) ||
            (!fixed_.profit_and_loss_closing_causal.trimmed().empty() &&
             entry.causal == fixed_.profit_and_loss_closing_causal))
            return msg::year_already_closed;
    }
    return entries.status();
}

ErrorCode ClosingRun::check_accounts() const {
    for (const Text<10>* code : closing_codes(fixed_).accounts) {
        DBSKRecord account;
        RecordId id = 0;
        TRY(find_account(*code, account, id));
        if (id == 0)
            return msg::closing_account_missing;
        // The closing expects these accounts to hold its own amounts alone. A balance of 10.00
        // already on the profit and loss account would still be there after the result has been
        // taken out of it.
        if (!balance(account.totals[1].latest).is_zero())
            return msg::closing_account_not_empty;
    }
    return ok;
}

/// Each sub-account keeps the balance of the year that closes, and the one of the year before. Read before the
/// entries bring the year to zero.
ErrorCode ClosingRun::collect_previous_year_balances() {
    db::Scan<DBSKRecord> accounts(AccountKey::by_code);
    for (const DBSKRecord& account : accounts) {
        if (account.level.get() != AccountLevel::SubAccount)
            continue;
        const Amount closed = balance(account.totals[1].latest);
        // A card is left out only when the shift would change nothing. With 120.00 closed and
        // 100.00 and 80.00 stored, the new pair is 120.00 and 100.00; with all three at 100.00
        // there is nothing to write.
        if (closed == account.openings[0].previous_year &&
            account.openings[0].previous_year == account.openings[1].previous_year)
            continue;
        closed_balances_.push_back({accounts.id(), {closed, account.openings[0].previous_year}});
    }
    return accounts.status();
}

/// The turnover of the year that closes goes first in each customer's and supplier's history, the oldest out.
ErrorCode ClosingRun::collect_turnover_history() {
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    for (const DBCFRecord& party : parties) {
        const ProgressiveTotals& year = party.totals[1].latest;
        const AmountPair turnover =
            fill_amount_pair_from_cur(rules_, party.code.view().starts_with('C') ? year.debit : year.credit);
        bool empty = turnover.first.is_zero() && turnover.second.is_zero();
        for (const AmountPair& past : party.past_turnover)
            empty = empty && past.first.is_zero() && past.second.is_zero();
        // A year without turnover is still shifted in when the history holds something, or the
        // past amounts would seem one year more recent than they are.
        if (empty)
            continue;
        std::array<AmountPair, 4> history{};
        history[0] = turnover;
        // A history of 400, 300, 200 and 100 with a turnover of 500 becomes 500, 400, 300 and 200.
        for (std::size_t n = 1; n < history.size(); ++n)
            history[n] = party.past_turnover[n - 1];
        histories_.push_back({parties.id(), history});
    }
    return parties.status();
}

/// Written once the entries are, on the cards as the entries left them.
ErrorCode ClosingRun::write_histories() {
    for (const auto& [id, balances] : closed_balances_) {
        DBSKRecord account;
        // The card is read again because `put` stores the whole record: the one seen in
        // collect_previous_year_balances has the totals from before the entries and would bring
        // them back.
        TRY(db::read(account, id));
        account.openings[0].previous_year = balances.first;
        account.openings[1].previous_year = balances.second;
        TRY(db::put(account, id));
    }
    for (const auto& [id, history] : histories_) {
        DBCFRecord party;
        TRY(db::read(party, id));
        std::copy(history.begin(), history.end(), party.past_turnover.begin());
        TRY(db::put(party, id));
    }
    return ok;
}

// The text is cut or padded to 24 characters, then the year's label is laid over the last five,
// from the twentieth on. A program text longer than 19 characters loses its end to the label.
Text<24> entry_text(FourCharCode code, const Text<5>& label) {
    std::string text = program_text(code).substr(0, 24);
    text.resize(24, ' ');
    text.replace(19, 5, label.view());
    return Text<24>(text);
}

ErrorCode ClosingRun::write(const ClosingEntry& entry) {
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = head.document_date = entry.date;
    head.causal = entry.causal;
    head.flags = entry.previous_year ? EntryFlags::General | EntryFlags::ByProcedure | EntryFlags::PreviousYear
                                     : EntryFlags::General | EntryFlags::ByProcedure;
    head.payment_state = PaymentState::Normal;
    // One row names both accounts and carries the same amount on both sides, so the entry balances
    // by itself. Its PreviousYear mark has to agree with the head's.
    DBRNRow row{};
    row.date = entry.date;
    row.debit = entry.debit;
    row.credit = entry.credit;
    row.debit_amount = row.credit_amount = entry.amount;
    row.description = entry_text(entry.text, entry.previous_year ? previous_label_ : current_label_);
    row.flags = entry.previous_year ? EntryRowFlags::General | EntryRowFlags::PreviousYear : EntryRowFlags::General;
    TRY(store_procedure_entry(journal_, head, std::span(&row, 1), failure));
    if (step_)
        step_(++written_);
    return ok;
}

/// A closing entry takes the balance to the balance sheet or to the profit and loss account.
ErrorCode ClosingRun::write_closing(int nature, const Text<10>& code, const Amount& closed, bool collects) {
    const bool profit_and_loss = nature == 3 || nature == 4;
    const Text<10>& closing_account = profit_and_loss ? fixed_.profit_and_loss_account : fixed_.balance_sheet_account;
    // The entry is the opposite of the balance: 300.00 in debit is credited to the card and
    // debited to the closing account, -300.00 the other way round, and the card ends at zero. The
    // amount is absolute; the sign lives in the choice of sides. Nature 5 closes to the balance
    // sheet account, as 1 and 2 do.
    ClosingEntry entry{
        .causal = profit_and_loss ? fixed_.profit_and_loss_closing_causal : fixed_.balance_closing_causal,
        .debit = closed.is_positive() ? closing_account : code,
        .credit = closed.is_positive() ? code : closing_account,
        .amount = closed.abs(),
        .text = "BCHI"_cc,
        .previous_year = true,
        .date = days_.closing,
    };
    TRY(write(entry));
    ++outcome_.closing_entries;
    if (collects)
        balance_sheet_closings_.push_back(entry);
    return ok;
}

/// The sub-accounts of one nature in code order, each with its balance as the entries so far left it. The customers
/// and the suppliers close once in the run, in the place of the first control account of theirs, each with its own
/// balance.
ErrorCode ClosingRun::close_nature(int nature, bool collects) {
    // The balances are gathered before the first entry of the nature is written, so that the scan
    // does not run over cards that the entries are changing.
    std::vector<std::pair<Text<10>, Amount>> balances;
    std::optional<std::size_t> customers_at;
    std::optional<std::size_t> suppliers_at;
    int current_nature = 0;
    db::Scan<DBSKRecord> accounts(AccountKey::by_code);
    for (const DBSKRecord& account : accounts) {
        if (account.level.get() == AccountLevel::Group)
            current_nature = to_underlying(account.nature.get());
        if (account.level.get() != AccountLevel::SubAccount || current_nature != nature)
            continue;
        // A control account's card is not closed itself; its customers or suppliers are, on their
        // own codes. Only the place is noted, as the number of balances gathered so far: after two
        // accounts it is 2, and the group goes in ahead of the third.
        if (const int position = control_position_of(fixed_, account.code); position != 0 && is_balance_sheet(nature)) {
            const bool customers = is_customer_position(position);
            bool& closed = customers ? customers_closed_ : suppliers_closed_;
            if (!closed) {
                closed = true;
                (customers ? customers_at : suppliers_at) = balances.size();
            }
            continue;
        }
        const Amount closed = balance(account.totals[1].latest);
        if (!closed.is_zero())
            balances.emplace_back(account.code, closed);
    }
    TRY(accounts.status());
    if (customers_at || suppliers_at) {
        std::vector<std::pair<Text<10>, Amount>> customers;
        std::vector<std::pair<Text<10>, Amount>> suppliers;
        db::Scan<DBCFRecord> parties(PartyKey::by_code);
        for (const DBCFRecord& party : parties) {
            const bool customer = party.code.view().starts_with('C');
            if ((customer && !customers_at) || (!customer && !suppliers_at))
                continue;
            const Amount closed = balance(party.totals[1].latest);
            if (!closed.is_zero())
                (customer ? customers : suppliers).emplace_back(Text<10>(party.code.view()), closed);
        }
        TRY(parties.status());
        // The later place first, so that the earlier one still stands where it was found.
        const auto insert = [&](std::size_t at, const std::vector<std::pair<Text<10>, Amount>>& group) {
            balances.insert(balances.begin() + static_cast<std::ptrdiff_t>(at), group.begin(), group.end());
        };
        // With customers at 2 and suppliers at 5, inserting at 5 first leaves place 2 untouched.
        // When both places are equal the suppliers go in first, and the customers then land ahead
        // of them.
        if (customers_at && suppliers_at && *suppliers_at >= *customers_at) {
            insert(*suppliers_at, suppliers);
            insert(*customers_at, customers);
        } else {
            if (customers_at)
                insert(*customers_at, customers);
            if (suppliers_at)
                insert(*suppliers_at, suppliers);
        }
    }
    for (const auto& [code, closed] : balances)
        TRY(write_closing(nature, code, closed, collects));
    return ok;
}

/// Each balance-sheet closing opens the new year the other way round.
ErrorCode ClosingRun::write_opening_entries() {
    const bool changeover = is_currency_changeover(rules_);
    for (const ClosingEntry& closing : balance_sheet_closings_) {
        // A closing that debited the balance sheet account and credited a card with 300.00 becomes
        // an opening that debits the card and credits the balance sheet account. In the changeover
        // each amount is converted by itself, so the converted debits and credits need not add up
        // to the same sum.
        TRY(write({
            .causal = fixed_.opening_causal,
            .debit = closing.credit,
            .credit = closing.debit,
            .amount = changeover ? convert_amount_to_c2(rules_, closing.amount) : closing.amount,
            .text = "BAPE"_cc,
            .previous_year = false,
            .date = days_.opening,
        }));
        ++outcome_.opening_entries;
    }
    return ok;
}

/// In the year of the changeover the converted openings leave a residue on the balance sheet account: it goes
/// through the transit account to the conversion differences.
ErrorCode ClosingRun::write_changeover_entries() {
    DBSKRecord account;
    RecordId id = 0;
    TRY(find_account(fixed_.balance_sheet_account, account, id));
    if (id == 0)
        return msg::closing_account_missing;
    const Amount residue = rounded_difference(decimals_of_mark(rules_, 0), account.totals[0].latest.debit,
                                              account.totals[0].latest.credit);
    if (residue.is_zero())
        return ok;
    // A residue of 0.03 in debit is credited to the balance sheet account and debited to transit,
    // then credited to transit and debited to the rounding losses. A residue in credit takes the
    // opposite sides and ends on the rounding gains. Either way the two entries cancel out on the
    // transit account.
    const bool positive = residue.is_positive();
    TRY(write({.causal = fixed_.opening_causal,
               .debit = positive ? fixed_.transit_account : fixed_.balance_sheet_account,
               .credit = positive ? fixed_.balance_sheet_account : fixed_.transit_account,
               .amount = residue.abs(),
               .text = "BAPE"_cc,
               .date = days_.opening}));
    return write({.causal = positive ? fixed_.rounding_losses_causal : fixed_.rounding_gains_causal,
                  .debit = positive ? fixed_.rounding_losses_account : fixed_.transit_account,
                  .credit = positive ? fixed_.transit_account : fixed_.rounding_gains_account,
                  .amount = residue.abs(),
                  .text = "AREU"_cc,
                  .date = days_.opening});
}

ErrorCode ClosingRun::run() {
    TRY(refuse_closed_year());
    for (const Text<4>* code : closing_codes(fixed_).causals) {
        TBCCRecord causal;
        if (code->trimmed().empty() || !get_tbcc(*code, &causal))
            return msg::closing_causal_missing;
        // A causal that handles open items would open one for each customer it closes or opens.
        if (causal.open_item_handling.get() != OpenItemHandling::None)
            return msg::closing_causal_with_open_items;
    }
    TRY(check_accounts());
    ClosingChart chart;
    // The day is passed unset, so the latest totals are read, as close_nature does. The result is
    // the surplus of the balance sheet, positive for a profit: 100.00 there must meet -100.00 in
    // the profit and loss sum, or the run stops before any entry is written.
    TRY(compute_closing_totals(rules_, fixed_, DayNumber{}, chart));
    const Amount result = chart.balance_sheet;
    if (result != -chart.profit_and_loss)
        return msg::closing_results_differ;
    outcome_.result = result;

    begin_stage("TRSA"_cc);
    TRY(collect_previous_year_balances());
    begin_stage("TRFA"_cc);
    TRY(collect_turnover_history());
    begin_stage("GECH"_cc);
    // These calls empty both natures into the profit and loss account. With nature 4 at -300.00
    // and nature 3 at 200.00 it is left with 100.00 in credit, which is the result.
    TRY(close_nature(4, false));
    TRY(close_nature(3, false));
    // Moves the result from the profit and loss account to the profit or the loss account. It has
    // to come before natures 1, 2 and 5 are read, so that the balances they close already include
    // it.
    if (!result.is_zero()) {
        const bool profit = result.is_positive();
        TRY(write({.causal = fixed_.year_result_causal,
                   .debit = profit ? fixed_.profit_and_loss_account : fixed_.loss_account,
                   .credit = profit ? fixed_.profit_account : fixed_.profit_and_loss_account,
                   .amount = result.abs(),
                   .text = "RESE"_cc,
                   .previous_year = true,
                   .date = days_.closing}));
        ++outcome_.closing_entries;
    }
    // Here the closings are collected, so that they open the new year; the profit and loss natures
    // above pass false because their balances are not carried over.
    for (const int nature : {1, 2, 5})
        TRY(close_nature(nature, true));
    begin_stage("GEAP"_cc);
    TRY(write_opening_entries());
    if (is_currency_changeover(rules_))
        TRY(write_changeover_entries());
    return write_histories();
}

} // namespace

ErrorCode generate_closing_entries(const CompanyRules& rules, const YearClosingDays& days, YearClosingOutcome& outcome,
                                   const std::function<void(int)>& step,
                                   const std::function<void(FourCharCode)>& stage) {
    outcome = {};
    TRY(check_closing_days(rules, days));
    const ArchiveDesc& journal = procedure_journal();

    // The company's data are read inside the transaction, and only the commit at the end makes the
    // entries last: a return before it keeps none of them.
    db::Transaction transaction;
    CompanyFixedData fixed;
    TRY(db::read(fixed, db::current_company()));
    ClosingRun closing(rules, fixed, days, outcome, step, stage, journal);
    if (const ErrorCode result = closing.run(); result.failed()) {
        // The result and the counts belong to entries that are not kept, so they are thrown away
        // and the caller gets only the failure.
        outcome = {.failure = closing.failure};
        return result;
    }
    return transaction.commit();
}
