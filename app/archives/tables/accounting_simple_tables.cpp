// The accounting tables whose forms need little more than their code's check: groupings of accounts, asset
// categories, withholding rates and causals, cost centres and jobs.
#include "app/archives/archive_windows.h"
#include "app/archives/tables/accounting_tables.h"
#include "app/archives/tables/table_forms.h"
#include "records/tables/tbcr.h"
#include "records/tables/tbqc.h"

#include <cstring>

namespace {

/// The INPS percentages apply only to a causal that bears contributions.
void enable_contributions(FormView& view, int has_contributions) {
    // Any value other than Yes closes both fields. This serves both the refreshed form and a
    // change of QCGI, so the two cannot disagree.
    const bool yes = has_contributions == static_cast<int>(YesNo::Yes);
    set_field_editable(view, "QCPI"_cc, yes);
    set_field_editable(view, "QCPP"_cc, yes);
}

// QCPI gets its 95 although QCGI starts at No, so the percentage is already there when
// contributions are switched on.
void withholding_causal_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "QCPE"_cc, Percent(100_dec));
    (void)FMSetFieldAndUpdate(view, "QCGI"_cc, static_cast<std::int16_t>(YesNo::No));
    (void)FMSetFieldAndUpdate(view, "QCPI"_cc, Percent(95_dec));
}

ErrorCode withholding_causal_field(FieldCall& call) {
    // The size test guards the copy below, which reads two raw bytes of the value.
    if (call.code == "QCGI"_cc && call.value.size() >= sizeof(std::int16_t)) {
        std::int16_t value = 0;
        std::memcpy(&value, call.value.data(), sizeof value);
        enable_contributions(call.view, value);
    }
    return ok;
}

// Tables with only a key length here have no defaults or field checks of their own;
// table_family_proc does the rest.
const TableFormRules account_groupings{.table = "TBCO"_cc, .key_length = 2};
const TableFormRules asset_categories{.table = "TBCB"_cc, .key_length = 2};
const TableFormRules withholding_rates{.table = "TBQA"_cc, .key_length = 4};
const TableFormRules jobs{.table = "TBMM"_cc, .key_length = 8};
const TableFormRules withholding_causals{
    .table = "TBQC"_cc,
    .key_length = 4,
    .defaults = withholding_causal_defaults,
    .refreshed = [](FormView& view) { enable_contributions(view, shown_int16(view, "QCGI"_cc)); },
    .field = withholding_causal_field};
const TableFormRules cost_centres{.table = "TBCR"_cc, .key_length = 16};

} // namespace

ErrorCode account_groupings_field_proc(FieldCall& call) { return table_family_proc(account_groupings, call); }
ErrorCode asset_categories_field_proc(FieldCall& call) { return table_family_proc(asset_categories, call); }
ErrorCode withholding_rates_field_proc(FieldCall& call) { return table_family_proc(withholding_rates, call); }
ErrorCode jobs_field_proc(FieldCall& call) { return table_family_proc(jobs, call); }

ErrorCode withholding_causals_field_proc(FieldCall& call) { return table_family_proc(withholding_causals, call); }

ErrorCode cost_centres_field_proc(FieldCall& call) {
    // A duplicate starts as a direct centre too.
    if (call.n == field_event::reformatted && get_record_state("TBCR"_cc) > record_state::stored)
        (void)FMSetFieldAndUpdate(call.view, "CRTC"_cc, static_cast<std::int16_t>(CostKind::Direct));
    // Reached in every case, so the shared table rules also see the reformatted event handled
    // above.
    return table_family_proc(cost_centres, call);
}

// No record moves are registered here, unlike for the payment terms, whose form splits one stored
// word into three fields.
void register_simple_accounting_tables() {
    register_table_field_proc("TBCO"_cc, 0, account_groupings_field_proc);
    register_table_field_proc("TBCB"_cc, 0, asset_categories_field_proc);
    register_table_field_proc("TBQA"_cc, 0, withholding_rates_field_proc);
    register_table_field_proc("TBMM"_cc, 0, jobs_field_proc);
    register_table_field_proc("TBQC"_cc, 0, withholding_causals_field_proc);
    register_table_field_proc("TBCR"_cc, 0, cost_centres_field_proc);
}
