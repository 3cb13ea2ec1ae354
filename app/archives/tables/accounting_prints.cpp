// The prints of the accounting tables that show more of a record than one row: a payment term's instalments.
#include "app/archives/tables/accounting_tables.h"
#include "app/print/print_front.h"
#include "app/print/window_prints.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbxe.h"
#include "resources/tables/prints.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int calculation_split = 2;
constexpr int calculation_by_shares = 3;
constexpr int taxable_by_shares = 3;

/// The row with the calculation as the form shows it, then each instalment under one heading.
bool print_payment_term(TableRowContext& row) {
    if (row.record.record.size() < sizeof(TBPGRecord))
        return row.print.print(row.bands.row);
    TBPGRecord term{};
    std::memcpy(&term, row.record.record.data(), sizeof term);
    const PaymentCalculation calculation = unpack_payment_calc_type(term.split.get());
    const bool regular = term.due_day_kind.get() == DueDayKind::Regular;
    const bool listed = term.due_day_kind.get() == DueDayKind::Listed;
    const bool split = calculation.kind == calculation_split;

    bands::tbpg::Ropg shown{};
    FVCopyMatchingFields(ConstRecordDescriptor(row.print.record(row.bands.row)), RecordDescriptor(shown));
    shown.cptc = static_cast<std::int16_t>(calculation.kind);
    shown.cpiv = static_cast<std::int16_t>(split ? calculation.vat : 0);
    shown.cpim = static_cast<std::int16_t>(split ? calculation.taxable : 0);
    shown.cpin = static_cast<std::int16_t>(regular ? term.intervals[0].get() : 0);
    shown.cpng = static_cast<std::int16_t>(regular ? term.intervals[1].get() : 0);
    // A day kept from before the kind of fixed day was changed does not apply.
    if (term.fixed_day_kind.get() != FixedDayKind::DayOfMonth)
        shown.fixed_day = 0;
    if (!row.print.band(row.bands.row, shown))
        return false;

    const bool by_shares =
        calculation.kind == calculation_by_shares || (split && calculation.taxable == taxable_by_shares);
    if (!listed && !by_shares)
        return true;
    const int count = std::clamp<int>(term.instalment_count.get(), 1, 12);
    if (!row.print.print("H2PG"_cc))
        return false;
    for (int i = 0; i < count; ++i) {
        bands::tbpg::R2pg instalment{};
        instalment.rnum = static_cast<std::int16_t>(i + 1);
        if (listed)
            instalment.rgio = term.intervals[i].get();
        if (by_shares)
            instalment.rper = term.shares[i];
        if (!row.print.band("R2PG"_cc, instalment))
            return false;
    }
    return true;
}

/// The row, then a line for each proposal that names an account; the row does not begin at the foot of a page
/// without its first proposal.
bool print_causal(TableRowContext& row) {
    if (row.record.record.size() < sizeof(TBCCRecord))
        return row.print.print(row.bands.row);
    TBCCRecord causal{};
    std::memcpy(&causal, row.record.record.data(), sizeof causal);
    const std::array<FourCharCode, 2> together = {row.bands.row, "R2CC"_cc};
    if (PMCountBandsFitting(row.print.job(), together) == 0 && !row.print.new_page())
        return false;
    if (!row.print.print(row.bands.row))
        return false;
    for (const ProposedAccounts& proposal : causal.proposals) {
        if (proposal.debit.is_blank() && proposal.credit.is_blank())
            continue;
        bands::tbcc::R2cc pair{};
        pair.cada = proposal.debit;
        pair.caav = proposal.credit;
        if (!row.print.band("R2CC"_cc, pair))
            return false;
    }
    return true;
}

/// A computed line prints its formula below it, 60 characters at a time.
bool print_eec_line(TableRowContext& row) {
    if (row.record.record.size() < sizeof(TBXERecord))
        return row.print.print(row.bands.row);
    TBXERecord line{};
    std::memcpy(&line, row.record.record.data(), sizeof line);
    bands::tbxe::Roxe shown{};
    FVCopyMatchingFields(ConstRecordDescriptor(row.print.record(row.bands.row)), RecordDescriptor(shown));
    const std::string_view formula = line.is_computed == YesNo::Yes ? line.formula.trimmed() : std::string_view();
    constexpr std::size_t piece = 60;
    std::size_t at = 0;
    do {
        shown.xfor = Text<60>(formula.substr(at, piece));
        if (!row.print.band(row.bands.row, shown))
            return false;
        shown = {};
        at += piece;
    } while (at < formula.size());
    return true;
}

} // namespace

void register_accounting_prints() {
    register_table_print_variant("TBXE"_cc, {.row = print_eec_line});
    register_table_print_variant("TBPG"_cc, {.row = print_payment_term});
    register_table_print_variant("TBCC"_cc, {.row = print_causal});
}
