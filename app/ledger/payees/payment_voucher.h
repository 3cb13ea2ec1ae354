// The voucher of a payment of withheld tax: the company, the month paid with what is paid for each tax code, and the
// total with its amount in words.
#pragma once

#include "framework/runtime/error.h"
#include "resources/ledger/withholding_payments.h"

#include <string>

/// Prints the payment shown in the head through the print dialog, or to a tab-separated file without it. Negative when
/// the layout cannot be used or the print failed, which the user has been told; else 0, also when the user cancelled.
ErrorCode print_withholding_payment_slip(const WithholdingPaymentHeadForm& head,
                                         const std::string& tab_separated_file = {});
