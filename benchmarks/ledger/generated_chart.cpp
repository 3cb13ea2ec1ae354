/*
 * Appends chart records as text to the preset company's template, parents ahead of the accounts
 * beneath them.
 */
#include "benchmarks/ledger/generated_chart.h"

#include "database/company_templates.h"
#include "tests/database/support/test_database.h"

std::string preset_with_sub_accounts(int count, const std::function<std::string(int account)>& code_of) {
    std::string lines;
    must(db::read_company_template(db::CompanyTemplate::Preset, lines));
    lines += "\nDBSK code=40 description=\"Costi diversi\" level=1 nature=3\n"
             "DBSK code=41 description=\"Ricavi diversi\" level=1 nature=4\n";
    for (int account = 0; account < count; ++account) {
        const std::string code = code_of(account);
        // Codes must come in runs of a hundred that share five characters: account 100, with code
        // 40.02.001, first writes the level 2 record 40.02.
        if (account % 100 == 0)
            lines += "DBSK code=" + code.substr(0, 5) + " description=\"Conto " + code.substr(0, 5) + "\" level=2\n";
        lines += "DBSK code=" + code + " description=\"Sottoconto " + code + "\" level=3 posting_side=1\n";
    }
    return lines;
}
