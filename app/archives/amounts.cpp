/*
 * Sets the number formats of the session from one snapshot of the company's rules, and fills the
 * session's shared text from the dictionary.
 */
#include "app/archives/amounts.h"

#include "app/archives/discounts.h"
#include "app/shell/dictionary.h"
#include "framework/runtime/international.h"

void set_print_precisions() {
    const CompanyRules rules = company_rules();
    // Lire amounts are shown with the decimals of their prices.
    const bool is_in_euro = get_selected_year_currency(rules) == AccountCurrency::Euro;
    // With the euro selected pcl1 gets the same decimals as pcl5, otherwise the same as pcl6.
    const int selected_year_decimals = is_in_euro ? rules.second.amounts : rules.first.prices;

    const std::pair<FourCharCode, int> presets[] = {
        {"pcl1"_cc, selected_year_decimals}, {"pcl2"_cc, rules.quantity_decimals}, {"pcl3"_cc, rules.first.amounts},
        {"pcl4"_cc, rules.second.prices},    {"pcl5"_cc, rules.second.amounts},    {"pcl6"_cc, rules.first.prices},
    };
    // The result is dropped, so one failure does not stop the codes after it.
    for (const auto& [code, decimals] : presets)
        (void)TXIntlSet(code, decimals);
}

void load_dive_text() { session().various_text = program_text("DIVE"_cc); }
