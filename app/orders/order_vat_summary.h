// The company's choice of the VAT line that takes an order's charges, as the orders of both kinds sum their rows, and
// the charges of an order's head that go on it.
#pragma once

#include "records/rules/amounts.h"
#include "records/rules/document_totals.h"

/// The company's expense-VAT rule with the rate of its fixed code.
VatSummarySettings order_vat_summary_settings();

/// The charges of an order of either kind: its packing, transport, collection and sundry charges added up.
template <class Head>
AmountPair order_charges(const CompanyRules& rules, const Head& head) {
    AmountPair total = head.packing_charges;
    for (const AmountPair* charge : {&head.transport_charges, &head.collection_charges, &head.sundry_charges})
        add_amount_pair(rules, *charge, total);
    return total;
}
