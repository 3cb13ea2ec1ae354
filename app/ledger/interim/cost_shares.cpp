// Interim: the arithmetic of allocation lists until its own files replace this one.
#include "app/ledger/cost_centres/allocation.h"

void init_allocation_entry(AllocationEntry& entry) { entry = AllocationEntry{}; }
// Never finds a rule, so callers take their path for an account without one.
std::optional<DBDRRecord> find_allocation_rule(const Text<10>&) { return std::nullopt; }
std::optional<Text<40>> cost_centre_description(const Text<16>&) { return std::nullopt; }
// Reports success and leaves the list as it was.
ErrorCode append_rule_allocation(std::vector<AllocationEntry>&, const DBDRRecord&, const Amount&, const Text<10>&,
                                 DayNumber) {
    return ok;
}
void reapportion_allocation(std::vector<AllocationEntry>&, const Amount&, const Text<10>&) {}
// 0 whatever the amounts, the answer for a total that matches.
int compare_allocation_total(const Amount&, const AllocationList&) { return 0; }
// A default Amount, whatever the percentage.
Amount percent_of_amount(const Amount&, const Percent&) { return Amount{}; }
Percent share_of_amount(const Amount&, const Amount&) { return Percent{}; }
