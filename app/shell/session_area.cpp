#include "app/shell/session_area.h"

#include "database/posting/company.h"

SessionArea& session() {
    static SessionArea area;
    return area;
}

CompanyRules company_rules() {
    const SessionArea& area = session();
    CompanyRules rules(area.status, area.company, area.fiscal_year);
    rules.exchange_rate = area.exchange_rate;
    rules.find_discount = db::find_discount;
    rules.set_charges(area.fixed_data);
    return rules;
}
