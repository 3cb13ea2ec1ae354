// A payment of withheld tax and the fees that it pays, which it marks paid in its own transaction.
#include "database/posting/ledger/fee_payments.h"

#include "database/database.h"
#include "database/posting/rules.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "resources/archives/lookups.h"
#include "resources/ledger/withholding_payments.h"

#include <set>
#include <vector>

namespace db {

namespace {

using WholeFee = WithRows<DBPMRecord>;

constexpr std::string_view paid_fees_mark = "PMVERS";

bool is_payment(const DBPMRecord& record) { return record.record_type.get() == FeeRecordType::Payment; }

/// The payment's number, once it has one: a new payment's rows can name no fee that it paid already.
std::int32_t payment_number(const WholeFee& payment) { return payment.record.head.number.get(); }

/// Every row that names a fee names one that this payment may pay, and no fee twice. A row without a fee number is
/// the user's own line of the summary, and names nothing.
ErrorCode check_payment_rows(const RuleContext&, const WholeFee*, const WholeFee& payment) {
    if (!is_payment(payment.record))
        return ok;
    std::set<std::int32_t> listed;
    for (const DBRERow& row : payment.rows) {
        const std::int32_t number = row.fee_number.get();
        if (number == 0)
            continue;
        if (!listed.insert(number).second)
            return msg::fee_listed_twice;
        DBPMRecord fee;
        const bool found = TRY_VALUE(find(fee, FeeKey::by_number, Int32(number))) != 0;
        TRY(payment_row_refusal(found ? &fee : nullptr, payment.record.month_paid.get(), payment_number(payment)));
    }
    return ok;
}

/// The marking and the printed flag go together: a payment saved with its fees marked is a printed one.
ErrorCode flag_marked_payment(const RuleContext& context, const WholeFee*, WholeFee& payment) {
    if (context.carries(paid_fees_mark) && is_payment(payment.record))
        payment.record.payment_flags = payment.record.payment_flags.get() | FeePaymentFlags::Printed;
    return ok;
}

/// Each fee of the rows, marked paid by this payment, as an update that is checked with the payment and stored after
/// it: a fee that cannot be written leaves the payment unsaved and the other fees as they were.
ErrorCode bring_paid_fees(const RuleContext& context, const WholeFee*, const WholeFee& payment,
                          DependentRequests& requests) {
    if (!context.carries(paid_fees_mark) || !is_payment(payment.record))
        return ok;
    for (const DBRERow& row : payment.rows) {
        if (row.fee_number.get() == 0)
            continue;
        WholeFee fee;
        const RecordId id = TRY_VALUE(find(fee.record, FeeKey::by_number, row.fee_number));
        if (id == 0)
            return msg::code_not_found;
        fee.record.tax_paid_on = payment.record.tax_paid_on;
        fee.record.voucher_number = payment.record.voucher_number;
        fee.record.payment_number = payment_number(payment);
        requests.push_back({DBPMRecord::archive_code, 0, id, fee.to_bytes(), {}});
    }
    return ok;
}

/// A payment that is deleted, or saved without a row that named a fee it had marked paid, gives that fee back its
/// unpaid state: no payment number, voucher or date of payment, so that the fee may be proposed and paid again. A fee
/// is marked paid only by a payment whose rows name it.
ErrorCode release_unnamed_fees(const RuleContext&, const WholeFee* old, const WholeFee* now) {
    if (!old || !is_payment(old->record))
        return ok;
    const std::int32_t number = payment_number(*old);
    if (number == 0)
        return ok;
    std::set<std::int32_t> named;
    if (now)
        for (const DBRERow& row : now->rows)
            named.insert(row.fee_number.get());
    std::vector<RecordId> released;
    {
        Scan<DBPMRecord> fees(FeeKey::by_payment, Int32(number));
        for (const DBPMRecord& fee : fees)
            if (fee.payment_number.get() == number && !is_payment(fee) && !named.contains(fee.head.number.get()))
                released.push_back(fees.id());
        TRY(fees.status());
    }
    for (const RecordId id : released)
        TRY(modify<DBPMRecord>(id, [](DBPMRecord& fee) {
            fee.payment_number = 0;
            fee.voucher_number = Text<10>();
            fee.tax_paid_on = DayNumber();
        }));
    return ok;
}

} // namespace

ErrorCode payment_row_refusal(const DBPMRecord* fee, int month, std::int32_t payment) {
    if (!fee)
        return msg::code_not_found;
    if (is_payment(*fee))
        return msg::fee_number_is_a_payment;
    if (!fee->payment_date.is_set())
        return msg::fee_not_yet_paid;
    if (calendar_date(fee->payment_date).month != month)
        return msg::fee_paid_in_another_month;
    const std::int32_t paid_by = fee->payment_number.get();
    if (paid_by != 0 && paid_by != payment)
        return msg::fee_withholding_already_paid;
    return ok;
}

RequestOptions fee_payment_marking() { return marked_options(paid_fees_mark); }

void add_fee_payment_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Fees);
    rules.check(check_payment_rows);
    rules.prepare(flag_marked_payment);
    rules.bring(bring_paid_fees);
    rules.post(release_unnamed_fees);
}

} // namespace db
