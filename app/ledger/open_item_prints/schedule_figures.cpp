// The figures of the due-date schedules that need no page.
#include "app/ledger/open_item_prints/schedule_figures.h"

#include "records/rules/amounts.h"

#include <cstring>

// Zero and negative distances land in column 0 too, so a caller passes the distance without its
// sign.
int ageing_column(int days) {
    if (days <= 30)
        return 0;
    if (days <= 60)
        return 1;
    return days <= 90 ? 2 : 3;
}

std::string_view summary_key_text(const Text<4>& group) { return group.is_blank() ? "ALTR" : group.view(); }

// A distance below 1 changes sign before it picks a column: 0 and -30 go to overdue column 0, -31
// to overdue column 1, while 31 goes to not-due column 1.
void AgeingTable::add(const Text<4>& group, const AmountPair& open, int days) {
    auto entry = std::ranges::find_if(entries_, [&](const AgeingEntry& e) { return e.group == group; });
    if (entry == entries_.end()) {
        entries_.push_back({.group = group});
        // `push_back` may move the entries, so the iterator is taken afresh.
        entry = std::prev(entries_.end());
    }
    if (days < 1)
        add_amount_pair(rules_, open, entry->overdue[ageing_column(-days)]);
    else
        add_amount_pair(rules_, open, entry->not_due[ageing_column(days)]);
}

std::vector<AgeingEntry> AgeingTable::sorted() const {
    std::vector<AgeingEntry> sorted = entries_;
    std::ranges::stable_sort(sorted, [](const AgeingEntry& a, const AgeingEntry& b) {
        // Codes compare as raw bytes, not in any language's order.
        return std::memcmp(a.group.data(), b.group.data(), 4) < 0;
    });
    return sorted;
}
