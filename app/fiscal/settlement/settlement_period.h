// The period of the windows that settle VAT: it starts on the day after the last settlement, ends on the day the
// user types, and uses at most the credit of the previous year still left to offset other taxes.
#pragma once

#include "app/fiscal/settlement/settlement.h"
#include "framework/ui/forms/form_view.h"
#include "resources/fiscal/vat_settlement.h"
#include "resources/ledger/journal.h"

/// A period must end after the last settlement, and the credit used cannot exceed the credit left.
template <class PeriodForm>
ErrorCode check_settlement_period(const PeriodForm& form) {
    if (!form.adat.is_set() || form.adat <= form.data)
        return msg::date_range_wrong;
    if (form.util > form.ires)
        return msg::settlement_credit_use_over_residual;
    return ok;
}

/// Once a period is settled, the next starts after `last_settled`: its end and the credit it uses are blank, and the
/// credit left is the company's as stored now.
template <class PeriodForm>
void start_next_settlement_period(FormView& view, PeriodForm& form, DayNumber last_settled) {
    form.data = last_settled;
    form.adat = DayNumber();
    form.util = Amount();
    form.ires = residual_offsetting_credit();
    for (const FourCharCode field : {"DATA"_cc, "ADAT"_cc, "UTIL"_cc, "IRES"_cc})
        (void)view.update_field(field);
}
