#include "resources/ledger/assets.h"

#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/rules.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbce.h"
#include "records/rules/asset_figures.h"
#include "records/tables/tbcb.h"

#include <vector>

namespace db {

namespace {

using WholeAsset = WithRows<DBCERecord>;

/// The status counter of the year: the first of the current fiscal year, the second of any other.
Stored<std::int32_t>& asset_counter(SystemStatus& status, int year, int current_year) {
    return year == current_year ? status.last_asset_1 : status.last_asset_2;
}

ErrorCode current_fiscal_year(int& year) {
    CompanyRules rules;
    TRY(load_company_rules(rules));
    year = calendar_date(rules.current_year.first).year;
    return ok;
}

/// A new asset takes the next number of its acquisition year, or of the current year when it has no date; a number
/// that another asset holds is passed over. An import that keeps its numbers keeps one of the series of the asset's
/// year. Either way the counter of the number's year follows it.
ErrorCode number_new_asset(const RuleContext& context, const WholeAsset* old, WholeAsset& now) {
    if (old)
        return ok;
    int current_year = 0;
    TRY(current_fiscal_year(current_year));
    SystemStatus status;
    TRY(read(status, context.company));
    const int year = now.record.acquired_on.is_set() ? calendar_date(now.record.acquired_on).year : current_year;
    const std::int32_t sent = context.sent ? context.as_sent<DBCERecord>().record.head.number.get() : 0;
    std::int32_t number = now.record.head.number.get();
    // Only a kept number arrives as it was sent; it stays when it belongs to the asset's year.
    const bool is_kept = sent != 0 && sent == number && asset_number_year(number) == year;
    if (!is_kept) {
        std::int32_t last = asset_counter(status, year, current_year).get();
        for (;;) {
            const std::optional<std::int32_t> next = asset_number_after(year, last);
            if (!next)
                return msg::asset_numbers_exhausted;
            if (!TRY_VALUE(exists(AssetKey::by_number, Stored<std::int32_t>(*next)))) {
                number = *next;
                break;
            }
            ++last;
        }
        now.record.head.number = number;
    }
    Stored<std::int32_t>& counter = asset_counter(status, asset_number_year(number), current_year);
    if (asset_number_place(number) <= counter.get())
        return ok;
    counter = asset_number_place(number);
    return put(status, context.company);
}

/// A number that an import keeps but that belongs to the series of another year than the asset's is not kept: the asset
/// comes without one and takes the next of its own year, so that another asset holding that number refuses nothing.
ErrorCode forget_number_of_another_year(const RuleContext&, WholeAsset& now) {
    const std::int32_t number = now.record.head.number.get();
    if (number == 0)
        return ok;
    int current_year = 0;
    TRY(current_fiscal_year(current_year));
    const int year = now.record.acquired_on.is_set() ? calendar_date(now.record.acquired_on).year : current_year;
    if (asset_number_year(number) != year)
        now.record.head.number = 0;
    return ok;
}

/// While it lives, reads see another company's part of the records.
class InCompany {
public:
    explicit InCompany(int company) : before_(current_company()) { result = QRMClientSetCurrentAzienda(company); }
    ~InCompany() { (void)QRMClientSetCurrentAzienda(before_); }
    InCompany(const InCompany&) = delete;
    InCompany& operator=(const InCompany&) = delete;

    ErrorCode result;

private:
    int before_;
};

/// The category of an asset, in any company that shares the table, gives the asset its rates and its accounts.
ErrorCode keep_category_in_use(const RuleContext& context, const WithRows<TBCBRecord>& category) {
    std::vector<int> companies;
    TRY(companies_seeing(TBCBRecord::archive_code, DBCERecord::archive_code, companies));
    for (const int company : companies) {
        if (company == context.company) {
            if (TRY_VALUE(exists(AssetKey::by_category, category.record.code)))
                return msg::asset_category_in_use;
            continue;
        }
        const InCompany other(company);
        TRY(other.result);
        if (TRY_VALUE(exists(AssetKey::by_category, category.record.code)))
            return msg::asset_category_in_use;
    }
    return ok;
}

} // namespace

void add_asset_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Assets);
    rules.give_code(forget_number_of_another_year);
    rules.prepare(number_new_asset);
    rules.may_delete(keep_category_in_use);
}

} // namespace db
