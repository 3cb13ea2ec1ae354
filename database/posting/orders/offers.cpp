#include "database/posting/orders/offers.h"

#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/rules.h"
#include "records/orders/dbof.h"
#include "records/tables/tbtd.h"
#include "resources/orders/offers.h"

namespace db {

namespace {

using WholeOffer = WithRows<DBOFRecord>;

/// The window holds an offer's rows on one page of 100.
constexpr std::size_t offer_rows = 100;

ErrorCode check_row_count(const RuleContext&, const WholeOffer*, const WholeOffer& offer) {
    return offer.rows.size() > offer_rows ? msg::offer_too_many_rows : ok;
}

/// A new offer's progressive number becomes its type's last one when it is higher, in the counter of the fiscal year
/// that the offer's date falls in; the next offer then proposes the number after it. A type that is not there has
/// nothing to raise.
ErrorCode raise_type_number(const RuleContext&, const WholeOffer* old, const WholeOffer* now) {
    if (old || !now || now->record.document_type.is_blank())
        return ok;
    TBTDRecord type;
    const RecordId id = TRY_VALUE(find(type, DocumentTypeKey::by_code, now->record.document_type));
    if (id == 0)
        return ok;
    CompanyRules rules;
    TRY(load_company_rules(rules));
    const bool previous_year = now->record.date.is_set() && rules.previous_year.contains(now->record.date);
    Stored<std::int32_t>& last = previous_year ? type.last_number_previous_year : type.last_number;
    if (now->record.progressive.get() <= last.get())
        return ok;
    last = now->record.progressive;
    return put(type, id);
}

} // namespace

void add_offer_rules(Rules& rules) {
    rules.check(check_row_count);
    rules.post(raise_type_number);
}

} // namespace db
