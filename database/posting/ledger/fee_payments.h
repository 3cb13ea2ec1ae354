// What a payment of withheld tax may name in its rows, and the mark with which its save also marks those fees paid;
// a payment deleted, or saved without a fee that it had marked, leaves that fee unpaid again.
#pragma once

#include "database/request.h"
#include "records/ledger/dbpm.h"

#include <cstdint>

namespace db {

/// Whether a payment for `month` numbered `payment` may pay the withholding of the record that a row names: ok, or
/// the message that refuses it. Only the month of the fee's payment date counts, so that a fee paid in March is paid
/// with a March payment of any year; a fee already marked paid by this same payment stays accepted.
ErrorCode payment_row_refusal(const DBPMRecord* fee, int month, std::int32_t payment);

/// Sent with the save of a payment whose voucher was printed: the payment takes its printed flag and the fees of its
/// rows the date, the voucher and the number of the payment, all in the payment's transaction, or none of them.
RequestOptions fee_payment_marking();

} // namespace db
