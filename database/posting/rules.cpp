#include "database/posting/rules.h"

#include "database/posting/ledger/accounts.h"
#include "database/posting/ledger/bill_rules.h"
#include "database/posting/tables/code_references.h"
#include "database/posting/tables/sales_tables.h"
#include "database/posting/tables/vat_codes.h"

const db::ArchiveRules& db::Rules::of(FourCharCode archive) const {
    static const ArchiveRules none;
    const auto found = archives_.find(archive);
    return found == archives_.end() ? none : found->second;
}

// Each sub-folder has one function that adds its subsystem's rules, each in its phase (RulePhase), which decides the
// order in which rules that share an archive run.
void register_rules(db::Rules& rules) {
    db::add_code_table_rules(rules, program_schema());
    db::add_sales_table_rules(rules);
    db::add_vat_code_rules(rules);
    db::add_party_rules(rules);
    db::add_chart_rules(rules);
    db::add_bank_rules(rules);
    db::add_payee_rules(rules);
    db::add_journal_rules(rules);
    db::add_journal_postings(rules);
    db::add_integration_entries(rules);
    db::add_bill_rules(rules);
    db::add_cost_movement_rules(rules);
}
