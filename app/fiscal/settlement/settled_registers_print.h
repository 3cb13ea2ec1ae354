// The registers of a settled period on a print: each activity's heading, each register's VAT and, under pro rata, its
// deductible part. The settlement's calculation and the print of a stored settlement each have their own bands of
// the same shape.
#pragma once

#include "app/fiscal/settlement/settlement_data.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "framework/runtime/decimal.h"
#include "records/core/tbut.h"

#include <cstddef>
#include <string_view>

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
        const std::string label = program_text("PROR"_cc) + " " + DNToText(shown) + "%";
        if (!print.band(amount_band, AmountBand{.label = Text<60>(std::string_view(label).substr(0, 60)),
                                                .amount = line.deductible_vat}))
            return false;
    }
    return true;
}
