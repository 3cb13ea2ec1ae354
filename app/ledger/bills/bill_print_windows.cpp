// The two print windows of the bills portfolio: the portfolio run and the presentation list, with their defaults and
// the presentation form's company bank.
#include "app/fiscal/date_range.h"
#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/bills/bill_prints.h"
#include "app/print/print_windows.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/ledger/dbbz.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

/// The company bank's town: the town of its branch.
Text<40> town_of_branch(const Text<6>& branch) {
    const std::optional<DBBARecord> bank = find_bank(branch);
    return bank ? bank->town : Text<40>();
}

void set_portfolio_defaults(DialogObject& dialog) {
    PortfolioRunData& data = dialog.data<PortfolioRunData>();
    data.kind = static_cast<std::uint8_t>(PortfolioKind::List);
    data.order = static_cast<std::uint8_t>(BillOrder::Number);
    data.bills = all_bill_kinds;
    data.cbi_variant = 1;
}

void run_portfolio(DialogObject& dialog) {
    const auto* selection = WMGetFormRecord<PortfolioSelectionForm>(dialog, "FM01"_cc);
    if (selection == nullptr)
        return;
    print_bills_portfolio({.options = dialog.data<PortfolioRunData>(), .selection = *selection});
}

void run_presentation_list(DialogObject& dialog) {
    const auto* list = WMGetFormRecord<PresentationListForm>(dialog, "FM01"_cc);
    if (list == nullptr)
        return;
    print_presentation_list({.bills = dialog.data<PresentationListData>().bills.get(), .list = *list});
}

void set_presentation_list_defaults(DialogObject& dialog) {
    dialog.data<PresentationListData>().bills = all_bill_kinds;
}

/// The town, a comma and the date; where the field cannot hold both, the date stays whole and the town is cut.
template <std::size_t N>
Text<N> place_and_date(std::string_view town, const std::string& date) {
    const std::size_t room = N > date.size() + 2 ? N - date.size() - 2 : 0;
    const std::string_view place = without_padding(town.substr(0, std::min(town.size(), room)));
    return Text<N>(place.empty() ? date : std::string(place) + ", " + date);
}

/// Once the form is shown empty, the place and date of issue start as the company's town and today, on the forms of
/// the bills as on the presentation list.
template <class Form>
void start_place_and_date(DialogObject& dialog) {
    if (auto* form = WMGetFormRecord<Form>(dialog, "FM01"_cc)) {
        form->luda =
            place_and_date<decltype(form->luda)::size()>(session().company.town.trimmed(), TXFormat("%D", DTToday()));
        WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
    }
}

/// A due-date range that ends before it begins selects no bill: the form says so before the run starts.
ErrorCode portfolio_form_proc(FieldCall& call) {
    const auto* selection = call.form<const PortfolioSelectionForm>();
    if (call.n != field_event::leaving || !selection)
        return ok;
    return check_date_range(selection->ddat, selection->adat);
}

} // namespace

ErrorCode dist_form_proc(FieldCall& call) {
    PresentationListForm* shown = call.form<PresentationListForm>();
    if (call.n != presentation_list_fields::baas || !shown)
        return ok;
    PresentationListForm& list = *shown;
    DBBZRecord bank{};
    if (list.baas.is_blank() || TRY_VALUE(db::find(bank, CompanyBankKey::by_code, list.baas)) == 0)
        return ok;
    list.bank = bank.description;
    if (bank.presentation.get() != BillPresentation{})
        list.tipo = static_cast<std::int16_t>(bank.presentation.get());
    list.piaz = town_of_branch(bank.branch);
    FMRedrawAll(call.view);
    return ok;
}

void register_bill_prints() {
    add_print_window({
        .code = "LIEF"_cc,
        .member = members::lief,
        .window = windows::portfolio_run,
        .defaults = set_portfolio_defaults,
        .form_fields = portfolio_form_proc,
        .control_item = "TIPO"_cc,
        .control_list = 11071,
        .shown = start_place_and_date<PortfolioSelectionForm>,
        .report = [](DialogObject& dialog, ByteView) { run_portfolio(dialog); },
    });
    add_print_window({
        .code = "DIST"_cc,
        .member = members::dist,
        .window = windows::presentation_list,
        .defaults = set_presentation_list_defaults,
        .form_fields = dist_form_proc,
        .shown = start_place_and_date<PresentationListForm>,
        .report = [](DialogObject& dialog, ByteView) { run_presentation_list(dialog); },
    });
}
