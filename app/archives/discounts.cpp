/*
 * Evaluates a discount expression for its kind alone, dropping the amount; a kind other than
 * `percentage_from_table` leaves the form's field untouched.
 */
#include "app/archives/discounts.h"

#include "framework/ui/forms/form_view.h"

ErrorCode normalise_discount_field(FieldCall& call, FourCharCode field, std::string_view expression) {
    Amount value;
    DiscountText looked_up;
    const ErrorCode kind = parse_discount_expression(expression, value, &looked_up);
    TRY(kind);
    if (kind == discount_kind::percentage_from_table)
        TRY(FMSetFieldAndUpdate(call.view, field, looked_up));
    return ok;
}
