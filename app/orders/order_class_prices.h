// What a discount class gives a row of an order of either kind: the net price it fixes for the article, or its
// discount.
#pragma once

#include "app/archives/articles.h"
#include "records/rules/company_rules.h"

/// Whether the workstation offers the articles that a typed code stands for; a class's net price then comes with a
/// discount of 0.
bool offers_alternative_codes();

/// The class's conditions on a row's price and discount: its net price, with a discount of 0 where the workstation
/// offers alternative codes, or else its discount (blank when it gives none).
void take_class_conditions(const ClassPrice& found, AmountPair& price, DiscountText& discount);
