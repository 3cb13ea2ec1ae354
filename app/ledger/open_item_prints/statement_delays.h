// What an account statement works out beside its lines: how late a customer or supplier pays, as an average in days
// weighted by the amounts paid, and how far its open items use up the credit that it was granted.
#pragma once

#include "framework/runtime/decimal.h"
#include "records/rules/company_rules.h"

#include <array>
#include <optional>
#include <vector>

/// The average delay of the payments on the settled items of a statement: for each item, for each party and for the
/// whole run. An item is settled once what was paid on it reaches what was due; each payment weighs by its amount.
/// Amounts are those of the balance currency. There is no average while nothing was settled, nor when what it would
/// be divided by is zero (a credit note, an item of nothing).
class PaymentDelays {
public:
    /// Forgets the party's sums, for the next customer or supplier.
    void begin_party() { party_ = {}; }
    /// Opens the item's account with the total that the item asked for.
    void begin_item(const Amount& total);
    /// A row of the item, `days` after the document's date: a payment when it decreases the item, otherwise more
    /// that is due.
    void note_movement(const Amount& amount, int days, bool decreases);
    /// Closes the item: its average, when it is settled. A settled item adds its payments to the party's and the
    /// run's sums.
    std::optional<int> end_item();

    std::optional<int> party_average() const { return party_.average(); }
    std::optional<int> run_average() const { return run_.average(); }
    /// The run's settled items.
    int settled_items() const { return run_.settled; }

private:
    using Wide = Decimal<16>;

    struct Payment {
        Amount amount;
        int days = 0;
    };
    struct Sums {
        int settled = 0;
        Wide weighted; ///< the sum of amount × days
        Wide paid;     ///< the sum of the amounts
        std::optional<int> average() const;
    };

    Amount due_;
    Amount paid_;
    std::vector<Payment> payments_;
    Sums party_;
    Sums run_;
};

/// Whole days, rounded half up, of `weighted` / `amount`; none for a zero amount.
std::optional<int> average_days(DecimalView weighted, DecimalView amount);

/// The exposure of a customer or supplier against its credit limit: what is overdue, the balance of the items that
/// the bank collects by bank receipt or draft, what falls due within 30, 60, 90 days and beyond, and what remains of
/// the credit once all of them are taken from it. Each half of a pair is kept in its own currency.
struct ExposureSummary {
    AmountPair overdue;
    AmountPair bank_bills;
    std::array<AmountPair, 4> falling_due{};
    AmountPair credit;

    /// Clears the columns; the whole limit is still free.
    void begin(const AmountPair& credit_limit);
    /// An item that the bank collects: its balance, whatever its instalments.
    void add_bank_bills(const CompanyRules& rules, const AmountPair& balance);
    /// An open instalment due `days` from today: on or before today it is overdue. What is owed back counts nothing.
    void add_due(const CompanyRules& rules, const AmountPair& open, int days);
};
