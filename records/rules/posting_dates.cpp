/*
 * Tests a day against today, the last closed day, the range of the selected fiscal year and the
 * VAT year, and answers with the first refusal met.
 */
#include "records/rules/posting_dates.h"

#include "framework/runtime/dates.h"
#include "resources/archives/rules.h"

FiscalYearClass get_fiscal_year_class(const CompanyRules& rules, DayNumber day) {
    const int year = calendar_date(day).year;
    if (year == rules.vat_year)
        return FiscalYearClass::Current;
    return year == rules.vat_year + 1 ? FiscalYearClass::Following : FiscalYearClass::Other;
}

int compare_with_today(DayNumber day, DayNumber today) { return (day > today) - (day < today); }

ErrorCode check_posting_date(const CompanyRules& rules, DayNumber day, YearEnd end, DayNumber today) {
    if (day > today)
        return msg::day_after_today;
    if (day <= rules.last_closed_day)
        return msg::day_already_closed;
    const DayRange year = rules.dates_of(rules.selected_year);
    if (day < year.first)
        return msg::day_before_fiscal_year;
    // An open year end skips the VAT year test as well, not just the last day.
    if (end == YearEnd::Open)
        return ok;
    if (day > year.last)
        return msg::day_after_fiscal_year;
    // With a VAT year of 2024, days of 2024 and 2025 pass and a day of 2023 is refused, even
    // inside the selected fiscal year.
    if (get_fiscal_year_class(rules, day) == FiscalYearClass::Other)
        return msg::day_outside_vat_years;
    return ok;
}

ErrorCode check_date_in_fiscal_year(const CompanyRules& rules, DayNumber day) {
    return rules.dates_of(rules.selected_year).contains(day) ? ok : msg::day_outside_selected_year;
}

bool is_on_or_after_date(DayNumber start, DayNumber day) { return start.is_set() && day >= start; }
