// What the due-date schedules work out apart from the page: when an instalment is overdue, the groups of an agent's
// items, the fifty largest overdue amounts and the ageing of the open amounts by grouping code.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"
#include "records/rules/company_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

/// An instalment due on the reference day is overdue already.
inline bool is_overdue(DayNumber due, DayNumber reference) { return due <= reference; }

/// One agent's items in the order of their parties, each party's in the order they came: where each party's group
/// ends, the position after its last item.
template <class Item, class PartyOf>
std::vector<std::size_t> sort_into_party_groups(std::vector<Item>& items, PartyOf party_of) {
    std::ranges::stable_sort(items, [&](const Item& a, const Item& b) { return party_of(a) < party_of(b); });
    std::vector<std::size_t> ends;
    for (std::size_t n = 0; n < items.size(); ++n)
        if (n + 1 == items.size() || party_of(items[n + 1]) != party_of(items[n]))
            ends.push_back(n + 1);
    return ends;
}

/// The groups with the largest overdue amounts, largest first, at most `slots` of them. A group that ties with one
/// already kept goes after it, and one whose amount is not above zero is never kept.
template <class Group>
class TopOverdue {
public:
    struct Slot {
        Amount overdue;
        Group group;
    };

    explicit TopOverdue(std::size_t slots) : slots_(slots) {}

    void keep(const Amount& overdue, const Group& group) {
        const auto place = std::ranges::find_if(kept_, [&](const Slot& slot) { return slot.overdue < overdue; });
        if (place == kept_.end() && (kept_.size() >= slots_ || !overdue.is_positive()))
            return;
        kept_.insert(place, Slot{overdue, group});
        if (kept_.size() > slots_)
            kept_.pop_back();
    }

    const std::vector<Slot>& kept() const { return kept_; }

private:
    std::size_t slots_;
    std::vector<Slot> kept_;
};

/// Up to 30 days, 31 to 60, 61 to 90 and more: the column of a distance in days from today, 0 to 3.
int ageing_column(int days);

/// The open amounts of one grouping code: overdue and not yet due, each in the four columns.
struct AgeingEntry {
    Text<4> group;
    std::array<AmountPair, 4> overdue{};
    std::array<AmountPair, 4> not_due{};
};

/// The blank grouping code shows as "ALTR".
std::string_view summary_key_text(const Text<4>& group);

/// The ageing of the whole list, one entry for each grouping code.
class AgeingTable {
public:
    explicit AgeingTable(const CompanyRules& rules) : rules_(rules) {}

    /// Adds an open amount due `days` after today: one due today or earlier is overdue by -days.
    void add(const Text<4>& group, const AmountPair& open, int days);

    /// The entries in the order of their codes.
    std::vector<AgeingEntry> sorted() const;

private:
    const CompanyRules& rules_;
    std::vector<AgeingEntry> entries_;
};
