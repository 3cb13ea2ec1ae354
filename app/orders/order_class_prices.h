// What a discount class gives a row of an order of either kind: the net price it fixes for the article, or its
// discount; and a row priced again by a new class.
#pragma once

#include "app/archives/articles.h"
#include "records/rules/company_rules.h"

/// Whether the workstation offers the articles that a typed code stands for; a class's net price then comes with a
/// discount of 0.
bool offers_alternative_codes();

/// The class's conditions on a row's price and discount: its net price, with a discount of 0 where the workstation
/// offers alternative codes, or else its discount (blank when it gives none).
void take_class_conditions(const ClassPrice& found, AmountPair& price, DiscountText& discount);

/// A row priced again after the party's discount class changed: a net price of the class takes the row's price, its
/// discount otherwise (`party`'s class); without a class (`has_class` false) the row loses its discount.
template <class Side>
void reprice_row_by_class(typename Side::Entry& entry, const Text<6>& party, bool has_class) {
    constexpr auto page = Side::page;
    if (!has_class)
        entry.shown.*page.discount = DiscountText();
    else
        take_class_conditions(find_class_price(entry.shown.*page.code, party), entry.shown.*page.price,
                              entry.shown.*page.discount);
}
