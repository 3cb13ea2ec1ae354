/*
 * Prints a payment's voucher from the head form in memory, reading no stored record, so the head's
 * figures must be current before the call. The form's own definition serves as the field table for
 * the month's band, while the company and total bands have records of their own. Bands go out in
 * that order, and the first that fails stops those after it.
 */
#include "app/ledger/payees/payment_voucher.h"

#include "app/print/print_front.h"
#include "app/shell/amount_words.h"
#include "app/shell/session_area.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/ui/forms/form_def.h"

#include <array>

namespace {

constexpr FourCharCode operation = "VEFF"_cc;
constexpr FourCharCode layout = "VEPE"_cc;
constexpr FourCharCode company_band = "HVER"_cc;
constexpr FourCharCode month_band = "RVER"_cc;
constexpr FourCharCode total_band = "FVER"_cc;

/// The total in the currency that the print shows, in words.
Text<58> total_in_words(const AmountPair& total) {
    const CompanyRules rules = company_rules();
    // Index variable E at 2 selects euro; any other value gives lire. The choice sets both the
    // half of the pair and its decimals.
    const AccountCurrency currency =
        FVGetIndexVariable(IndexVariable::E) == 2 ? AccountCurrency::Euro : AccountCurrency::Lire;
    std::array<char, 58> field{};
    const std::size_t length = write_amount_words_field(field, half_of(total, currency), rules.decimals(currency));
    return Text<58>(std::string_view(field.data(), length));
}

} // namespace

ErrorCode print_withholding_payment_slip(const WithholdingPaymentHeadForm& head,
                                         const std::string& tab_separated_file) {
    // The month's band takes the head's fields by their codes.
    const FormDef* form = FMGetFormDef(WithholdingPaymentHeadForm::form_number);
    if (!form)
        return ER_NOT_FOUND;
    const ConstRecordDescriptor month(form->fields, bytes_of(head));
    ReportPrint print({.report = operation, .layout = layout, .total = 1, .tab_separated_file = tab_separated_file});
    // Cancelling before the start returns ok; any other outcome here becomes ER_NOT_FOUND.
    if (!print.started())
        return print.outcome() == PrintOutcome::Cancelled ? ok : ErrorCode(ER_NOT_FOUND);
    prn_fill_firm_fields(print.record(company_band));
    bool printed = print.print(company_band) && print.band(month_band, month);
    if (printed) {
        bands::vepe::Fver total{.total = head.pmim, .total_in_words = total_in_words(head.pmim)};
        print.fill(total_band, ConstRecordDescriptor(total));
    }
    // Reached even when a band failed: the result rests on this outcome, not on `printed`.
    const PrintOutcome outcome = print.finish();
    return outcome == PrintOutcome::Failed ? ErrorCode(ER_NOT_FOUND) : ok;
}
