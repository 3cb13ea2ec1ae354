// A settled period on a print: the takings apportioned to each register and the registers with each activity's heading,
// each register's VAT and, under pro rata, its deductible part. The settlement's calculation, the print of a stored
// settlement and the annual settlement each have their own bands of the same shape.
#pragma once

#include "app/fiscal/settlement/settlement_data.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "framework/runtime/decimal.h"
#include "records/core/tbut.h"
#include "resources/fiscal/vat_settlement.h"

#include <cstddef>
#include <string_view>

/// An amount band with its label, cut to the band's width.
template <class AmountBand>
AmountBand labelled(std::string_view label, const Amount& amount) {
    return {.label = Text<60>(label.substr(0, 60)), .amount = amount};
}

/// Prints an apportionment of takings: a row at each VAT code and their total, with the VAT of the takings apportioned
/// so far; warns when there were takings but no purchases to share them by.
template <class RateBand, class TotalBand>
bool print_apportioned_takings(ReportPrint& print, const Apportionment& a, const Amount& progressive,
                               FourCharCode rate_band, FourCharCode total_band) {
    if (a.takings_without_basis)
        (void)show_message_by_code(msg::settlement_takings_without_purchases);
    for (const ApportionedRate& rate : a.rates)
        if (!print.band(rate_band, RateBand{.vat_code = rate.vat_code,
                                            .purchases = rate.purchases,
                                            .gross_purchases = rate.gross_purchases,
                                            .share = rate.share,
                                            .takings = rate.takings,
                                            .vat = rate.vat,
                                            .taxable = rate.taxable}))
            return false;
    return print.band(total_band, TotalBand{.purchases = a.purchases,
                                            .gross_purchases = a.gross_purchases,
                                            .shares = a.shares,
                                            .takings = a.takings,
                                            .vat = a.vat,
                                            .taxable = a.taxable,
                                            .progressive_vat = progressive});
}

template <class ActivityBand, class RegisterBand, class AmountBand>
bool print_settled_registers(ReportPrint& print, const PeriodSettlement& settled, const TBUTRecord& company,
                             FourCharCode activity_band, FourCharCode register_band, FourCharCode amount_band) {
    for (const SettledRegister& line : settled.registers) {
        if (line.starts_activity) {
            const std::size_t i = *line.starts_activity;
            if (!print.band(activity_band, ActivityBand{.code = company.activity_codes[i],
                                                        .description = company.activity_descriptions[i]}))
                return false;
        }
        if (!print.band(register_band, RegisterBand{.code = line.register_->record.code,
                                                    .description = line.register_->record.description,
                                                    .vat = line.vat}))
            return false;
        if (!line.pro_rata)
            continue;
        const Percent shown = *line.pro_rata == no_deduction_pro_rata ? Percent() : *line.pro_rata;
        if (!print.band(amount_band, labelled<AmountBand>(program_text("PROR"_cc) + " " + DNToText(shown) + "%",
                                                          line.deductible_vat)))
            return false;
    }
    return true;
}
