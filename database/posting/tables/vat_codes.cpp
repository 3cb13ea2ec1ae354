#include "database/posting/tables/vat_codes.h"

#include "database/database.h"
#include "database/scan.h"
#include "records/ledger/dbpn.h"
#include "records/rules/vat_rates.h"
#include "records/tables/tbai.h"
#include "resources/tables/vat.h"

namespace db {

namespace {

/// Whether a stored journal row names the code: its entries were posted at the rate that the code had then.
ErrorCode is_code_posted(const Text<4>& code, bool& is_posted) {
    is_posted = false;
    Scan<DBRNRow> rows(JournalRowKey::by_date);
    for (const DBRNRow& row : rows)
        if (row.vat_code == code) {
            is_posted = true;
            break;
        }
    return rows.status();
}

/// A rate is a share of the taxable, and a new rate on a code that posted entries use changes what their VAT
/// registers and settlements would show if printed again: the user is asked first.
ErrorCode check_vat_rate(const RuleContext&, const WithRows<TBAIRecord>* old, const WithRows<TBAIRecord>& now) {
    if (!is_valid_vat_rate(now.record.rate))
        return msg::vat_rate_out_of_range;
    if (!old || old->record.rate == now.record.rate)
        return ok;
    bool is_posted = false;
    TRY(is_code_posted(old->record.code, is_posted));
    return is_posted ? msg::vat_rate_change_in_use : ok;
}

} // namespace

void add_vat_code_rules(Rules& rules) { rules.check(check_vat_rate); }

} // namespace db
