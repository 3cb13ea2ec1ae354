/*
 * Turns a discount class's answer for an article into a change of the row's price or its discount,
 * leaving alone whichever of the two the answer does not decide.
 */
#include "app/orders/order_class_prices.h"

#include "app/shell/program_prefs.h"

bool offers_alternative_codes() {
    return (program_prefs().alternative_codes_list.get() & document_option::offers_alternative_codes) != 0;
}

void take_class_conditions(const ClassPrice& found, AmountPair& price, DiscountText& discount) {
    if (found.answer == ClassPrice::NetPrice) {
        price = found.net_price;
        if (offers_alternative_codes())
            discount = DiscountText("0");
    } else {
        discount = found.discount;
    }
}
