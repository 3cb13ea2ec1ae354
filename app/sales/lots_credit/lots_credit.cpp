// What starts the reports of the lots and of the credit: the sales print windows, the sales utilities' check of the
// lots, the article window's lots, the lots window's card and the maintenance menu's extraction of serial numbers.
#include "app/sales/lots_credit/lots_credit.h"

#include "app/fiscal/date_range.h"
#include "app/print/print_windows.h"
#include "app/sales/printing/sales_print_forms.h"
#include "app/sales/utilities/sales_utilities.h"
#include "app/shell/commands.h"
#include "app/warehouse/articles/article_hooks.h"
#include "app/warehouse/lots/lot_card.h"
#include "framework/runtime/files/folders.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/sales/sales_print_forms.h"

#include <algorithm>
#include <cstring>

namespace {

// Connects windows and a menu command to the reports by handing functions to setters; nothing is
// printed until one of these is called. The run functions share one path: they take the range from
// the dialog's form record and the choices from its data, turn both into an options structure and
// start the report, dropping its result. Without a form record they do nothing.
constexpr FourCharCode form_item = "FM01"_cc;
constexpr std::uint32_t first_box = 1, second_box = 2;

void run_authorisations(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<AuthorisationRangeForm>(dialog, form_item);
    if (range == nullptr)
        return;
    const AuthorisationPrintData& data = dialog.data<AuthorisationPrintData>();
    const std::uint32_t states = data.states.get();
    // The clamps keep a stored choice outside the range from becoming an unlisted enumerator: an
    // order of 0 becomes 1 and one of 9 becomes 4. With neither box ticked the waiting documents
    // are listed, so the report is not asked for nothing; the second box alone gives the
    // authorised ones, and both boxes give both.
    const AuthorisationOptions options{
        .kind = static_cast<AuthorisationKind>(std::clamp<int>(data.kind, 1, 3)),
        .order = static_cast<AuthorisationOrder>(std::clamp<int>(data.order, 1, 4)),
        .waiting = (states & first_box) != 0 || (states & second_box) == 0,
        .authorised = (states & second_box) != 0,
        .exposure_detail = data.exposure_detail.get() != 0,
        .suffix = range->suff,
        .from_date = range->ddat,
        .to_date = range->adat,
        .from_number = range->dnum.get(),
        .to_number = range->anum.get(),
        .from_customer = range->dcod,
        .to_customer = range->acod,
    };
    (void)list_documents_to_authorise(options, conditions);
}

void run_over_credit(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<OverCreditRangeForm>(dialog, form_item);
    if (range == nullptr)
        return;
    const OverCreditOptions options{
        .exposure_detail = dialog.data<OverCreditPrintData>().exposure_detail.get() != 0,
        .from_customer = range->dcod,
        .to_customer = range->acod,
        .group = range->grup,
        .agent = range->agen,
        .threshold = range->fido,
    };
    (void)list_customers_over_credit(options, conditions);
}

void run_agreements(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<AgreementsRangeForm>(dialog, form_item);
    if (range == nullptr)
        return;
    const AgreementsPrintData& data = dialog.data<AgreementsPrintData>();
    // Decides which bounds count: with any other kind the article range is passed on blank, even
    // if the form still holds codes typed earlier.
    const bool by_article = data.kind == 2;
    const AgreementListOptions options{
        .by_article = by_article,
        .detailed = data.detail == 2,
        .no_page_break = (data.no_page_break.get() & 1) != 0,
        // The archive lists every article of its agreements.
        .from_article = by_article ? range->dcmg : Text<16>(),
        .to_article = by_article ? range->acmg : Text<16>(),
        .from_code = range->dcod,
        .to_code = range->acod,
        .from_date = range->ddat,
        .to_date = range->adat,
    };
    (void)list_framework_agreements(options, conditions);
}

/// The first article of the range becomes its last too, which the user may then widen; a from date after the to
/// date is refused.
ErrorCode check_agreement_range(FieldCall& call) {
    auto* range = call.form<AgreementsRangeForm>();
    if (range == nullptr)
        return ok;
    // Runs for either date, so the pair is compared whichever of the two the user changes.
    if (call.n == agreements_range_fields::ddat || call.n == agreements_range_fields::adat)
        return check_date_range(range->ddat, range->adat);
    // The size test protects the copy below, which reads a full article code from the value; a
    // shorter value leaves the last article as it was.
    if (call.n != agreements_range_fields::dcmg || call.value.size() < sizeof range->acmg)
        return ok;
    // Copied from the value of the call and not from the form's own first article. The field is
    // then updated so that the window shows what the record now holds.
    std::memcpy(&range->acmg, call.value.data(), sizeof range->acmg);
    (void)call.view.update_field("ACMG"_cc);
    return ok;
}

// The conditions are not used here, unlike in the other run functions.
void run_lots(DialogObject& dialog, ByteView) {
    const auto* range = WMGetFormRecord<LotsRangeForm>(dialog, form_item);
    if (range == nullptr)
        return;
    const LotsPrintData& data = dialog.data<LotsPrintData>();
    // The order is clamped to 1 to 3, so a stored 0 lists as 1. The range goes on as typed, since
    // list_lots copes with blank bounds. The program folder passed below is where the extended
    // file is written when it is asked for.
    const LotListOptions options{
        .order = static_cast<LotListOrder>(std::clamp<int>(data.order, 1, 3)),
        .zero_stock = data.zero_stock.get() != 0,
        .extended_file = data.extended_file.get() != 0,
        .from_article = range->dcod,
        .to_article = range->acod,
    };
    (void)list_lots(options, program_folder());
}

} // namespace

// The setters take either a run function or a small lambda that adapts a report to the signature
// the window expects.
void register_lots_credit_reports() {
    set_lot_check([](bool definitive) { (void)check_lots(definitive); });
    set_documents_to_authorise_report(run_authorisations);
    set_customers_over_credit_report(run_over_credit);
    // The list of agreements also hands over a field check, which works on the form while the
    // range is being typed, before the report is run.
    set_agreements_list_report(run_agreements, check_agreement_range);
    set_lots_list_report(run_lots);
    // Answers ok whatever the print's outcome, so a cancelled or failed list is not passed back to
    // the article window as an error.
    set_article_lots_list([](const Text<16>& article) {
        (void)list_article_lots(article);
        return ok;
    });
    set_lot_card_print([](std::int32_t lot) { (void)print_lot_card(lot); });
    // The command's own code is ignored, as this handler serves a single command.
    register_command("ESMA"_cc, [](FourCharCode) { (void)extract_serial_numbers(program_folder()); });
}
