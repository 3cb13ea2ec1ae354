// The agents' record window: an agent takes its name and address from the supplier that invoices its commissions, and
// its rate from its commission category; the year's commissions are shown with their total.
#include "resources/sales/agents.h"

#include "app/archives/amounts.h"
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbag.h"
#include "records/tables/tbcp.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"

namespace {

constexpr FourCharCode agents = "DBAG"_cc;

/// The commissions of the year, fixed and variable together.
void show_commission_total(FormView& view) {
    AmountPair total = shown<AmountPair>(view, "AGPF"_cc);
    add_amount_pair(shown<AmountPair>(view, "AGPV"_cc), total);
    show(view, "AGTP"_cc, total);
}

std::optional<TBCPRecord> find_category(const Text<4>& code) {
    if (code.is_blank())
        return std::nullopt;
    return db::find_coded<TBCPRecord>(CommissionCategoryKey::by_code, code);
}

void show_category_description(FormView& view, const Text<4>& code) {
    const std::optional<TBCPRecord> category = find_category(code);
    show(view, "AGCX"_cc, Text<40>(category ? category->description.view() : std::string_view()));
}

void refresh_agent_form(FormView& view) {
    show_commission_total(view);
    show_category_description(view, shown<Text<4>>(view, "AGCP"_cc));
}

ErrorCode check_agent_code(const FieldCall& call, const AgentForm& form) {
    const Text<4> code = committed(call, form.agcd);
    if (get_record_state(agents) == record_state::stored || code.is_blank())
        return ok;
    return TRY_VALUE(db::exists(AgentKey::by_code, code)) ? msg::code_exists : ok;
}

/// The supplier's name and address become the agent's; a supplier that does not exist changes nothing.
void take_supplier(FormView& view, const Text<6>& code) {
    if (code.is_blank())
        return;
    const std::optional<DBCFRecord> supplier = db::find_coded<DBCFRecord>(PartyKey::by_code, code);
    if (!supplier)
        return;
    show(view, "AGDE"_cc, Text<40>(supplier->name.view()));
    show(view, "AGDX"_cc, Text<40>(supplier->name_2.view()));
    show(view, "AGIN"_cc, Text<40>(supplier->address.view()));
    show(view, "AGLO"_cc, Text<40>(supplier->town.view()));
    show(view, "AGCA"_cc, Text<6>(supplier->postcode.view()));
    show(view, "AGPR"_cc, Text<2>(supplier->province.view()));
    show(view, "AGPI"_cc, Text<12>(supplier->vat_number.view()));
    show(view, "AGCF"_cc, Text<16>(supplier->tax_code.view()));
}

/// A category gives the agent its base rate; one that does not exist leaves the rate as it is.
void take_category(FormView& view, const Text<4>& code) {
    show_category_description(view, code);
    if (const std::optional<TBCPRecord> category = find_category(code))
        show(view, "AGPC"_cc, category->base_commission);
}

ErrorCode agent_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, agents))
        return *common;
    if (call.n == field_event::reformatted) {
        refresh_agent_form(call.view);
        return ok;
    }
    const AgentForm* form = call.form<AgentForm>();
    if (!form)
        return ok;
    switch (call.code) {
        case "AGCD"_cc: return check_agent_code(call, *form);
        case "AGFO"_cc: take_supplier(call.view, committed(call, form->agfo)); return ok;
        case "AGCP"_cc: take_category(call.view, committed(call, form->agcp)); return ok;
        case "AGPF"_cc:
        case "AGPV"_cc: show_commission_total(call.view); return ok;
        default: return ok;
    }
}

/// Only a new agent's code may be typed: documents, orders and commissions name the agent by it. The notes of an
/// agent go by its code, the form's first four characters.
class AgentWindows : public CodedArchiveSelectors {
public:
    AgentWindows()
        : CodedArchiveSelectors({.copy_window = "KOAG"_cc,
                                 .code_field = "AGCD"_cc,
                                 .notes_key_length = 4,
                                 .field_proc = agent_field_proc}) {}

    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        if (FormView* page = record_form(archive))
            refresh_agent_form(*page);
        return ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/sales/agents.res, and called when the sales subsystem registers.
void register_agents() {
    declare_archive_windows(archive_declaration(declared::archive(agents)), std::make_shared<AgentWindows>());
}
