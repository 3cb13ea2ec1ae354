// The rules of the warehouse's archives that go by an article's code and hold nothing else that a rule must keep:
// the unwanted articles and the inventory data.
#include "database/posting/rules.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmi.h"
#include "resources/warehouse/messages.h"

namespace db {

namespace {

/// A record without a code could never be found again by the imports that read these archives by code, and a blank
/// code field would seem to name it.
template <class Record>
ErrorCode check_code_given(const RuleContext&, const WithRows<Record>*, const WithRows<Record>& record) {
    return record.record.code.is_blank() ? msg::code_missing : ok;
}

} // namespace

void add_unwanted_article_rules(Rules& rules) { rules.check(check_code_given<DBMIRecord>); }

void add_inventory_data_rules(Rules& rules) { rules.check(check_code_given<DBINRecord>); }

} // namespace db
