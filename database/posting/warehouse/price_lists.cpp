#include "database/bulk_writes.h"
#include "database/database.h"
#include "database/posting/rules.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/messages.h"

#include <cstddef>

namespace db {

namespace {

using WholeList = WithRows<DBLIRecord>;

/// A list begins with a price row for every article there is, at a price of zero in the list's currency; an article
/// that has a row of that list already, from an import, keeps it. One statement makes them all, however many.
ErrorCode add_list_prices(const WholeList& list) {
    DBLPRecord price{};
    price.list = list.record.number;
    price.currency = list.record.currency;
    return insert_for_each(DBLPRecord::archive_code, bytes_of(price), offsetof(DBLPRecord, article),
                           DBMGRecord::archive_code, ArticleKey::by_number.number);
}

/// Companies that keep their customers apart and share their articles share the price rows of lists of the same
/// number: those rows stay while another company still has its list.
ErrorCode is_list_of_another_company(const RuleContext& context, std::int16_t number) {
    std::vector<int> companies;
    TRY(companies_seeing(DBLPRecord::archive_code, DBLIRecord::archive_code, companies));
    for (const int company : companies) {
        if (company == context.company)
            continue;
        ByteScan lists(DBLIRecord::archive_code, PriceListKey::by_number.number, PriceListKey::by_number(Int16(number)),
                       Warehouse::Reference, company);
        DBLIRecord found;
        const bool has_list = lists.next(writable_bytes_of(found));
        TRY(lists.status());
        if (has_list)
            return 1;
    }
    return 0;
}

ErrorCode remove_list_prices(const RuleContext& context, const WholeList& list) {
    const std::int16_t number = list.record.number.get();
    if (TRY_VALUE(is_list_of_another_company(context, number)))
        return ok;
    return erase_beginning_with(DBLPRecord::archive_code, bytes_of(Int16(number)));
}

/// In the list's own transaction: a failure of either leaves the list as it was.
ErrorCode keep_list_prices(const RuleContext& context, const WholeList* old, const WholeList* now) {
    if (!old && now)
        return add_list_prices(*now);
    if (old && !now)
        return remove_list_prices(context, *old);
    return ok;
}

/// Number 0 stands for no list, where an article's active list or another list's reference names one: a list of that
/// number could never be chosen. Whoever writes it, the window, an import or moxal-db, is told so by the check too.
ErrorCode check_list_number(const RuleContext&, const WholeList*, const WholeList& list) {
    return list.record.number.get() == 0 ? msg::code_missing : ok;
}

} // namespace

void add_price_list_rules(Rules& rules) {
    rules.check(check_list_number);
    const Rules::Phase phase(rules, RulePhase::Warehouse);
    rules.post(keep_list_prices);
}

} // namespace db
