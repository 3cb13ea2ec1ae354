// What a withholding payment pays for each tax code: six slots in its head, filled from the first, each with the
// withholding, the interest and their total of the rows of one code; the fees that its rows may name, and their
// marking once its voucher is printed.
#pragma once

#include "database/types.h"
#include "records/ledger/dbpm.h"
#include "records/rules/company_rules.h"
#include "resources/ledger/withholding_payments.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

struct PaymentSlot {
    Text<4> tax_code;
    AmountPair withholding;
    AmountPair interest;
    AmountPair total;

    bool is_free() const { return tax_code.is_blank(); }
};

inline constexpr std::size_t payment_slot_count = 6;
using PaymentSlots = std::array<PaymentSlot, payment_slot_count>;

/// The slot that holds the code, else the first free one; null when all six hold other codes.
PaymentSlot* slot_for_code(PaymentSlots& slots, const Text<4>& code);

struct PaymentSummary {
    PaymentSlots slots{};
    std::vector<int> left_out; ///< the rows, from 0, whose code found no slot
};

/// The slots rebuilt from the rows that have a tax code, in row order. The first-currency halves are rounded to the
/// nearest 1,000 lire each time a row is added to them, as the treasury takes them; the second-currency halves are
/// summed as they are.
PaymentSummary summarise_payment_rows(const CompanyRules& rules, std::span<const WithholdingPaymentRowsRow> rows);

/// The head's six slots, and back; `PMIM` is the sum of their totals.
PaymentSlots slots_of(const WithholdingPaymentHeadForm& head);
void put_slots(const CompanyRules& rules, const PaymentSlots& slots, WithholdingPaymentHeadForm& head);

/// What "Proponi" did: the rows it filled, the records it read, and why it stopped before the month's end.
struct FeeProposal {
    int written = 0;
    int records_read = 0;
    bool rows_full = false;  ///< a fee was left for want of a free row
    bool codes_full = false; ///< a fee's tax code found no slot
};

/// The head month's paid fees whose withholding no payment has paid and that no row names yet, into the rows after
/// the last filled one, each added to its code's slot as it is.
ErrorCode propose_month_fees(const CompanyRules& rules, WithholdingPaymentHeadForm& head,
                             std::span<WithholdingPaymentRowsRow> rows, FeeProposal& outcome);

/// A row takes the fee of that number: its payee, tax code and withholding. Refused, and the row left as it was, when
/// the fee is missing, named by another row, or not one that a payment of the head's month may pay.
ErrorCode take_row_fee(const WithholdingPaymentHeadForm& head, std::span<WithholdingPaymentRowsRow> rows,
                       std::size_t row, std::int32_t number);

/// The stored payment with its printed flag, and the fees of its rows marked paid by it, in one request.
ErrorCode mark_payment_fees(RecordId payment);
