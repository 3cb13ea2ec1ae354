// Whether a day may be given to a registration, by the fiscal years and the books already printed.
#pragma once

#include "records/rules/company_rules.h"

enum class FiscalYearClass { Following = 0, Current = 1, Other = 2 };
/// By the calendar year of the day against the company's current fiscal year.
FiscalYearClass get_fiscal_year_class(const CompanyRules& rules, DayNumber day);

/// -1, 0 or 1.
int compare_with_today(DayNumber day, DayNumber today);

/// Whether the end of the selected year bounds the day too.
enum class YearEnd { Open, Checked };

/// ok, or what is wrong with the day: after today, already printed, outside the selected fiscal year, or in a year
/// that is neither the current fiscal year nor the following one.
ErrorCode check_posting_date(const CompanyRules& rules, DayNumber day, YearEnd end, DayNumber today);
/// A warning for a day outside the selected fiscal year.
ErrorCode check_date_in_fiscal_year(const CompanyRules& rules, DayNumber day);

/// Whether a start is set and the day is on or after it.
bool is_on_or_after_date(DayNumber start, DayNumber day);
