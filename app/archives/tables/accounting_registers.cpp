// The VAT registers' form: a register belongs to one of the company's VAT activities, when it has several.
#include "app/archives/tables/accounting_tables.h"
#include "app/archives/tables/table_forms.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/core/tbut.h"
#include "resources/tables/accounting.h"

#include <algorithm>
#include <cstring>

namespace {

/// The company as the database holds it now: another workstation may have changed its activities.
std::optional<TBUTRecord> current_company() {
    TBUTRecord company;
    // A failed read gives nullopt, which the callers treat differently: enable_activity closes the
    // field, while check_activity lets the code pass.
    if (db::read(company, session().company_number()).failed())
        return std::nullopt;
    return company;
}

void enable_activity(FormView& view) {
    const std::optional<TBUTRecord> company = current_company();
    // A company that could not be read counts as having a single activity.
    const bool several = company && company->has_several_activities == YesNo::Yes;
    set_field_editable(view, "RVCA"_cc, several);
}

ErrorCode check_activity(const FieldCall& call) {
    Text<10> code;
    std::memcpy(code.data(), call.value.data(), std::min(call.value.size(), code.size()));
    // A register may name no activity. Leaving here also keeps a blank code from matching a blank
    // entry in the company's list.
    if (code.is_blank())
        return ok;
    const std::optional<TBUTRecord> company = current_company();
    if (!company)
        return ok;
    // Both sides are trimmed, so padding does not make equal codes differ.
    const bool known = std::ranges::any_of(
        company->activity_codes, [&](const Text<10>& activity) { return activity.trimmed() == code.trimmed(); });
    return known ? ok : msg::activity_code_unknown;
}

ErrorCode vat_register_field(FieldCall& call) {
    // An empty value carries no bytes to compare and passes without reading the company.
    return call.code == "RVCA"_cc && !call.value.empty() ? check_activity(call) : ok;
}

const TableFormRules vat_registers{
    .table = "TBRV"_cc, .key_length = 2, .refreshed = enable_activity, .field = vat_register_field};

} // namespace

ErrorCode vat_registers_field_proc(FieldCall& call) { return table_family_proc(vat_registers, call); }

void register_vat_registers() { register_table_field_proc("TBRV"_cc, 0, vat_registers_field_proc); }
