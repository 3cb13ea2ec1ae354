#include "database/posting/rules.h"

#include "database/posting/tables/code_references.h"
#include "database/posting/tables/sales_tables.h"
#include "database/posting/tables/vat_codes.h"
#include "resources/declared_rules.h"

const db::ArchiveRules& db::Rules::of(FourCharCode archive) const {
    static const ArchiveRules none;
    const auto found = archives_.find(archive);
    return found == archives_.end() ? none : found->second;
}

// Each function adds its rules in its phase (RulePhase), which decides the order in which rules that share an archive
// run, whatever the order of the calls. The code tables' rules serve the whole family; an archive's own are named by
// its declaration (`rules=` on its `archive` line), and the build writes their calls.
void register_rules(db::Rules& rules) {
    db::add_code_table_rules(rules, program_schema());
    db::add_sales_table_rules(rules);
    db::add_vat_code_rules(rules);
    declared::add_rules(rules);
}
