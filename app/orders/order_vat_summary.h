// The company's choice of the VAT line that takes an order's charges, as the orders of both kinds sum their rows.
#pragma once

#include "records/rules/document_totals.h"

/// The company's expense-VAT rule with the rate of its fixed code.
VatSummarySettings order_vat_summary_settings();
