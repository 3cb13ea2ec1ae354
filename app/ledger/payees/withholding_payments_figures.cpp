// The summary of a withholding payment by tax code, and the fees of its month that "Proponi" brings into its rows.
#include "app/ledger/payees/withholding_payments_figures.h"

#include "database/database.h"
#include "database/posting/ledger/fee_payments.h"
#include "database/request.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "resources/archives/lookups.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

/// The head's fields of one slot, by name.
struct SlotFields {
    // Pointers to members let slots_of and put_slots run one loop over the six slots instead of
    // naming 24 head fields.
    Text<4> WithholdingPaymentHeadForm::*tax_code;
    AmountPair WithholdingPaymentHeadForm::*withholding;
    AmountPair WithholdingPaymentHeadForm::*interest;
    AmountPair WithholdingPaymentHeadForm::*total;
};

using Head = WithholdingPaymentHeadForm;
// Entry n belongs to slots[n] both when the head is read and when it is written, so the order here
// is the slot order. A row missing from the table would still compile and leave null member
// pointers at its end.
constexpr std::array<SlotFields, payment_slot_count> slot_fields = {{
    {&Head::acod, &Head::arit, &Head::aint, &Head::atot},
    {&Head::bcod, &Head::brit, &Head::bint, &Head::btot},
    {&Head::ccod, &Head::crit, &Head::cint, &Head::ctot},
    {&Head::dcod, &Head::drit, &Head::dint, &Head::dtot},
    {&Head::ecod, &Head::erit, &Head::eint, &Head::etot},
    {&Head::fcod, &Head::frit, &Head::fint, &Head::ftot},
}};

/// The treasury takes amounts in lire by the thousand.
void round_lire_to_thousands(AmountPair& amount) { (void)DNRoundToMultiple(Rounding::HalfUp, amount.first, 1000_dec); }

// The sums are rounded again with each row, so the rows cannot be added up first: two of 1,400
// lire give 1,000, then 2,400 rounded to 2,000, while their plain sum of 2,800 would round to
// 3,000. The total is rounded from its own sum once both parts are in it: a first row of 1,400
// with 400 of interest gives 1,000 and 0, but a total of 2,000.
void add_row(const CompanyRules& rules, const WithholdingPaymentRowsRow& row, PaymentSlot& slot) {
    add_amount_pair(rules, row.reim, slot.withholding);
    round_lire_to_thousands(slot.withholding);
    add_amount_pair(rules, row.reim, slot.total);
    add_amount_pair(rules, row.rein, slot.interest);
    round_lire_to_thousands(slot.interest);
    add_amount_pair(rules, row.rein, slot.total);
    round_lire_to_thousands(slot.total);
}

/// The first and the last day of a month of a year; none for a month that a day number cannot hold.
std::optional<std::pair<DayNumber, DayNumber>> month_days(int year, int month) {
    if (month < 1 || month > 12)
        return std::nullopt;
    const std::optional<DayNumber> first = day_from_calendar({year, month, 1});
    if (!first)
        return std::nullopt;
    return std::pair{*first, DTMonthEnd(*first)};
}

} // namespace

// All slots are searched for the code before a free one is taken, so that a gap in the head does
// not give one code two slots. A free slot stays free until the caller writes the code into it;
// without that, the next new code would get the same slot.
PaymentSlot* slot_for_code(PaymentSlots& slots, const Text<4>& code) {
    const auto same = std::ranges::find_if(slots, [&](const PaymentSlot& slot) { return slot.tax_code == code; });
    if (same != slots.end())
        return &*same;
    const auto free = std::ranges::find_if(slots, &PaymentSlot::is_free);
    return free != slots.end() ? &*free : nullptr;
}

PaymentSummary summarise_payment_rows(const CompanyRules& rules, std::span<const WithholdingPaymentRowsRow> rows) {
    PaymentSummary summary;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const WithholdingPaymentRowsRow& row = rows[n];
        // A blank code would be given a free slot, so the row is passed over, and it is not
        // reported in left_out.
        if (row.rect.is_blank())
            continue;
        PaymentSlot* slot = slot_for_code(summary.slots, row.rect);
        if (!slot) {
            // Only this row is left out: later rows whose code already has a slot are still
            // summed.
            summary.left_out.push_back(static_cast<int>(n));
            continue;
        }
        slot->tax_code = row.rect;
        add_row(rules, row, *slot);
    }
    return summary;
}

PaymentSlots slots_of(const WithholdingPaymentHeadForm& head) {
    PaymentSlots slots{};
    for (std::size_t n = 0; n < payment_slot_count; ++n) {
        const SlotFields& fields = slot_fields[n];
        slots[n] = {head.*fields.tax_code, head.*fields.withholding, head.*fields.interest, head.*fields.total};
    }
    return slots;
}

void put_slots(const CompanyRules& rules, const PaymentSlots& slots, WithholdingPaymentHeadForm& head) {
    AmountPair total{};
    for (std::size_t n = 0; n < payment_slot_count; ++n) {
        const SlotFields& fields = slot_fields[n];
        head.*fields.tax_code = slots[n].tax_code;
        head.*fields.withholding = slots[n].withholding;
        head.*fields.interest = slots[n].interest;
        head.*fields.total = slots[n].total;
        add_amount_pair(rules, slots[n].total, total);
    }
    head.pmim = total;
}

ErrorCode propose_month_fees(const CompanyRules& rules, WithholdingPaymentHeadForm& head,
                             std::span<WithholdingPaymentRowsRow> rows, FeeProposal& outcome) {
    // Cleared before the month is checked, so a head without a valid month gives ok with nothing
    // read or written.
    outcome = {};
    const auto days = month_days(head.pmac.get(), head.pmme.get());
    if (!days)
        return ok;
    std::set<std::int32_t> listed;
    std::size_t next_row = 0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        if (const std::int32_t number = rows[n].renv.get(); number != 0)
            listed.insert(number);
        // Filling starts after the last used row and leaves gaps alone: with rows 0 and 3 used,
        // the next is 4. A tax code without a fee number is enough to make a row used.
        if (!rows[n].rect.is_blank() || rows[n].renv.get() != 0)
            next_row = n + 1;
    }
    PaymentSlots slots = slots_of(head);
    // Key 6 files the fees by their payment date: only the month's are read.
    db::Scan<DBPMRecord> fees(FeeKey::by_payment_date, db::KeyRange{FeeKey::by_payment_date(days->first),
                                                                    FeeKey::by_payment_date(days->second)});
    while (const DBPMRecord* fee = fees.next()) {
        ++outcome.records_read;
        const std::int32_t number = fee->head.number.get();
        if (fee->record_type.get() == FeeRecordType::Payment || fee->payment_number.get() != 0 ||
            listed.contains(number))
            continue;
        // Tested only once a fee has qualified, so rows that are exactly used up do not set
        // rows_full unless a further fee is waiting.
        if (next_row >= rows.size()) {
            outcome.rows_full = true;
            break;
        }
        WithholdingPaymentRowsRow& row = rows[next_row++];
        row = {.renv = fee->head.number, .recd = fee->payee, .rect = fee->tax_code, .reim = fee->withholding};
        listed.insert(number);
        ++outcome.written;
        PaymentSlot* slot = slot_for_code(slots, fee->tax_code);
        if (!slot) {
            outcome.codes_full = true;
            break;
        }
        slot->tax_code = fee->tax_code;
        // Nothing is rounded here, unlike in add_row: a withholding of 1,400 adds 1,400. The fee
        // brings no interest, so the total grows by the withholding alone.
        add_amount_pair(rules, fee->withholding, slot->withholding);
        add_amount_pair(rules, fee->withholding, slot->total);
    }
    // The loop's end does not by itself tell a finished scan from a failed one. The status is
    // checked before put_slots, so a failed read leaves the head's slots and PMIM as they were,
    // though rows may already be filled.
    TRY(fees.status());
    put_slots(rules, slots, head);
    return ok;
}

ErrorCode take_row_fee(const WithholdingPaymentHeadForm& head, std::span<WithholdingPaymentRowsRow> rows,
                       std::size_t row, std::int32_t number) {
    DBPMRecord fee;
    const bool found = TRY_VALUE(db::find(fee, FeeKey::by_number, Int32(number))) != 0;
    if (!found)
        return msg::code_not_found;
    // The row itself is skipped, so typing its own number again is not refused as a duplicate.
    for (std::size_t other = 0; other < rows.size(); ++other)
        if (other != row && rows[other].renv.get() == number)
            return msg::fee_listed_twice;
    TRY(db::payment_row_refusal(&fee, head.pmme.get(), head.pmnr.get()));
    // The interest typed beside it stays.
    WithholdingPaymentRowsRow& taken = rows[row];
    taken.renv = number;
    taken.recd = fee.payee;
    taken.rect = fee.tax_code;
    taken.reim = fee.withholding;
    return ok;
}

ErrorCode mark_payment_fees(RecordId payment) {
    db::Request<DBPMRecord> marked;
    marked.options = db::fee_payment_marking();
    TRY(marked.load(payment));
    // Added with OR, so that the payment's other flags survive.
    marked.record.payment_flags = marked.record.payment_flags.get() | FeePaymentFlags::Printed;
    return marked.update();
}
