// The sales print windows: their defaults, how their options enable one another, and the report each runs.
#include "app/sales/printing/sales_print_forms.h"

#include "app/fiscal/date_range.h"
#include "app/print/print_state.h"
#include "app/print/print_windows.h"
#include "app/sales/printing/document_list.h"
#include "app/sales/printing/price_lists.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_hooks.h"
#include "database/qrm.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/sales/sales_print_forms.h"

#include <array>

namespace {

// The item that holds the range form in these windows. Its record has the limits typed by the
// user, while the dialog's data has the options chosen.
constexpr FourCharCode form_item = "FM01"_cc;

// ---- The documents list ----

constexpr int all_kinds = 8;
/// The control list that follows the kind of documents listed.
constexpr int kind_controls = 11051;

// The window opens on a summary of kind 1, with the notes still to invoice, in order of internal
// number and with no option set.
void set_document_list_defaults(DialogObject& dialog) {
    DocumentListPrintData& data = dialog.data<DocumentListPrintData>();
    data.print_type = static_cast<std::uint32_t>(DocumentListType::Summary);
    data.kind = 1;
    data.notes = static_cast<std::uint8_t>(NotesToList::ToInvoice);
    data.order = static_cast<std::uint8_t>(DocumentListOrder::InternalNumber);
    data.options = 0;
}

/// A list of every kind has no suffix to choose.
void lock_suffix_for_all_kinds(DialogObject& dialog) {
    lock_form_field(dialog, "SUFF"_cc, option_value(dialog, "TIPO"_cc) == all_kinds);
}

/// The options that the chosen kind allows: what the window shows dimmed is not asked for.
std::uint32_t allowed_options(int kind) {
    // Returns a mask for the stored options. Kind 1 keeps the two options on notes and the courier
    // file, the list of all kinds keeps the four lowest bits, and any other kind keeps the courier
    // file alone.
    if (kind == 1)
        return to_underlying(DocumentListOption::IncludeInvoicedNotes | DocumentListOption::DeleteNotesNotToInvoice |
                             DocumentListOption::CourierFile);
    if (kind == all_kinds)
        return 0xF;
    return to_underlying(DocumentListOption::CourierFile);
}

// Joins the window's options and the range form into the options of the list. The list's outcome
// is not used here.
void run_document_list(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<DocumentListRangeForm>(dialog, form_item);
    // Without the form's record there are no limits to read, so nothing is printed.
    if (range == nullptr)
        return;
    const DocumentListPrintData& data = dialog.data<DocumentListPrintData>();
    // A kind never set is stored as 0 and counts as the first.
    const int kind = data.kind == 0 ? 1 : data.kind;
    // Choices left over from another kind are dropped here, since a locked or dimmed field keeps
    // its value. An option on notes ticked under kind 1 is masked out once kind 3 is chosen, and a
    // list of all kinds takes both sorts of notes and a blank suffix.
    const DocumentListOptions options{
        .type = static_cast<DocumentListType>(data.print_type.get()),
        .kind = kind,
        .notes = kind == all_kinds ? NotesToList::Both : static_cast<NotesToList>(data.notes),
        .order = static_cast<DocumentListOrder>(data.order),
        .options = static_cast<DocumentListOption>(data.options.get() & allowed_options(kind)),
        .suffix = kind == all_kinds ? Text<2>() : range->suff,
        .from_date = range->ddat,
        .to_date = range->adat,
        .from_number = range->dnum.get(),
        .to_number = range->anum.get(),
        .from_customer = range->dcod,
        .to_customer = range->acod,
    };
    (void)list_fiscal_documents(options, conditions);
}

ErrorCode document_range_fields(FieldCall& call) {
    const auto* range = call.form<const DocumentListRangeForm>();
    if (call.n != field_event::leaving || !range)
        return ok;
    return check_date_range(range->ddat, range->adat);
}

// ---- The price lists ----

constexpr int normal_kind = 1;
// These three are the values of PriceColumn, to which run_price_lists casts the stored choice.
// Reordering that enum means changing them too, along with the bare 6 used below for no second
// column.
constexpr int column_list_number = 5;
constexpr int column_with_vat = 4;
constexpr int column_sale_list = 3;
constexpr int prints_vat_inclusive = 1;
// Only this value turns VAT off: run_price_lists takes any other, 0 included, as with VAT.
constexpr int skips_vat_inclusive = 2;

// The window opens on the normal list by code, with the sale price and its VAT price, no second
// column, and the extended description.
void set_price_list_defaults(DialogObject& dialog) {
    PriceListPrintData& data = dialog.data<PriceListPrintData>();
    data.kind = normal_kind;
    data.order = 1;
    data.first_column = column_sale_list;
    data.second_column = 6;
    data.vat_inclusive = prints_vat_inclusive;
    data.extended_description = 1;
    data.discount = 0;
}

/// The items and fields that the kind and the columns leave to choose.
void apply_price_list_rules(DialogObject& dialog) {
    // The form's input is closed while its fields are locked and unlocked, and opened again at the
    // end.
    Item(dialog, form_item).end_accept();
    const PriceListPrintData& data = dialog.data<PriceListPrintData>();
    // Any choice but 2, the kits, is the normal list.
    const bool normal = option_value(dialog, "TIPO"_cc) != 2;
    const bool with_discount = normal && data.discount.get() == 1;
    const int first = option_value(dialog, "LIS1"_cc), second = option_value(dialog, "LIS2"_cc);
    // A first pass for both kinds: kits switch all these off. For the normal list it switches them
    // on, and the branch below then narrows them, so it has to come after.
    for (const FourCharCode item : {"LIS1"_cc, "LIS2"_cc, "PIIN"_cc, "DESC"_cc, "INCS"_cc})
        Item(dialog, item).enable(normal);
    // The code limits and the category apply to kits as well, so they are always open.
    for (const FourCharCode field : {"DCOD"_cc, "ACOD"_cc, "CATE"_cc})
        lock_form_field(dialog, field, false);
    // This is the form's field for the product type; the item of the same code read above is the
    // choice between articles and kits.
    lock_form_field(dialog, "TIPO"_cc, !normal);
    lock_form_field(dialog, "FORN"_cc, !normal);
    if (!normal) {
        for (const FourCharCode field : {"NUME"_cc, "ENUM"_cc, "PIVI"_cc})
            lock_form_field(dialog, field, true);
    } else {
        // The discount is taken off the sale price, so it can be chosen only with that as first
        // column.
        Item(dialog, "INCS"_cc).enable(first == column_sale_list);
        // If either column already includes VAT, PriceList prints no further VAT prices, so the
        // choice is disabled.
        const bool vat_column = first == column_with_vat || second == column_with_vat;
        Item(dialog, "PIIN"_cc).enable(!with_discount && !vat_column);
        Item(dialog, "LIS1"_cc).enable(!with_discount);
        Item(dialog, "LIS2"_cc).enable(!with_discount);
        // A list number matters only to a column that shows a numbered list. With first at 5 and
        // second at 6, NUME is open and ENUM locked.
        lock_form_field(dialog, "NUME"_cc, with_discount || first != column_list_number);
        lock_form_field(dialog, "ENUM"_cc, with_discount || second != column_list_number);
        // The rounding step works on prices with VAT alone, so it is locked when these are not
        // printed.
        lock_form_field(dialog, "PIVI"_cc, with_discount || option_value(dialog, "PIIN"_cc) == skips_vat_inclusive);
    }
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    Item(dialog, form_item).accept();
}

void run_price_lists(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<PriceListPrintRangeForm>(dialog, form_item);
    // The limits, list numbers and rounding step all come from this record, so nothing is printed
    // without it.
    if (range == nullptr)
        return;
    const PriceListPrintData& data = dialog.data<PriceListPrintData>();
    // Choices still at 0 are read as the window's defaults: order 1, first column 3, second column
    // 6. Without this, 0 would be cast to an enum value that does not exist.
    const PriceListOptions options{
        .kits = data.kind == 2,
        .order = static_cast<PriceListOrder>(data.order == 0 ? 1 : data.order),
        .first_column = static_cast<PriceColumn>(data.first_column == 0 ? column_sale_list : data.first_column),
        .second_column = static_cast<PriceColumn>(data.second_column == 0 ? 6 : data.second_column),
        .vat_inclusive = data.vat_inclusive != skips_vat_inclusive,
        .extended_description = data.extended_description.get() != 0,
        .discount = data.discount.get() == 1 && data.first_column == column_sale_list,
        .first_list = range->nume.get(),
        .second_list = range->enum_.get(),
        .rounding_step = range->pivi,
        .from_code = range->dcod,
        .to_code = range->acod,
        .category = range->cate,
        .product_type = range->tipo,
        .supplier = range->forn,
    };
    (void)print_price_lists(options, conditions);
}

// ---- The windows of later packages ----

void set_authorisation_defaults(DialogObject& dialog) {
    AuthorisationPrintData& data = dialog.data<AuthorisationPrintData>();
    data.kind = 2;
    data.order = 3;
    data.states = 1;
    data.exposure_detail = 0;
}

/// A from date after the to date is refused, as either of the two is committed.
template <class RangeForm, auto from_field, auto to_field>
ErrorCode check_range_dates(FieldCall& call) {
    // The range type and its two field numbers are template parameters, so one body serves every
    // window whose record has ddat and adat.
    const auto* range = call.form<const RangeForm>();
    // Leaving any other field passes without looking at the dates.
    if (call.n != from_field && call.n != to_field)
        return ok;
    return range ? check_date_range(range->ddat, range->adat) : ok;
}

void set_commissions_defaults(DialogObject& dialog) {
    CommissionsPrintData& data = dialog.data<CommissionsPrintData>();
    data.detail = 1;
    data.definitive = 1;
}

/// A definitive list starts the day after the last definitive one, and covers every agent and category.
void lock_definitive_commission_fields(DialogObject& dialog) {
    // Choice 2 is the definitive list; anything else leaves the date, agents and categories free.
    const bool definitive = option_value(dialog, "PRDE"_cc) == 2;
    auto* range = WMGetFormRecord<CommissionsRangeForm>(dialog, form_item);
    // The session's copy of the status is refreshed before its date is read, so that the start
    // follows the last list recorded.
    if (definitive && range != nullptr) {
        (void)QRMUpdate_Local_Systatus(session().status);
        const DayNumber last = session().status.commissions_printed;
        // If the last definitive list reached 31 March, this one starts on 1 April. With none
        // printed yet the date is blank, which leaves the start open.
        range->ddat = last.is_set() ? DayNumber(last.value() + 1) : DayNumber();
    }
    // Called for both choices, so going back to a provisional list unlocks the fields; the date
    // set above stays as a proposal.
    lock_form_field(dialog, "DDAT"_cc, definitive);
    for (const FourCharCode field : {"DCOD"_cc, "ACOD"_cc, "DCAT"_cc, "ACAT"_cc})
        lock_form_field(dialog, field, definitive);
    // The record was changed directly, so the form is told to update its fields.
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
}

// Runs when the window is shown and proposes the day after the last definitive list for a
// provisional one too, where the user can still change it.
void start_after_last_commissions(DialogObject& dialog) {
    (void)QRMUpdate_Local_Systatus(session().status);
    if (auto* range = WMGetFormRecord<CommissionsRangeForm>(dialog, form_item)) {
        const DayNumber last = session().status.commissions_printed;
        // With no definitive list yet, the date already in the form is left alone.
        if (last.is_set())
            range->ddat = DayNumber(last.value() + 1);
        WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
    }
    // Last, so that the locks match the choice the window opens with.
    lock_definitive_commission_fields(dialog);
}

void set_agreements_defaults(DialogObject& dialog) {
    AgreementsPrintData& data = dialog.data<AgreementsPrintData>();
    data.kind = 1;
    data.detail = 1;
    data.no_page_break = 1;
}

/// The archive lists every article of its agreements: the range of articles is for the analysis, which has no
/// summary choice.
void follow_agreements_kind(DialogObject& dialog) {
    // Any choice but 2 counts as the archive, so the articles' range is locked unless the analysis
    // is chosen.
    const bool archive = option_value(dialog, "TIST"_cc) != 2;
    lock_form_field(dialog, "DCMG"_cc, archive);
    lock_form_field(dialog, "ACMG"_cc, archive);
    Item(dialog, "RIDE"_cc).enable(archive);
    WMItemOp(dialog, form_item, WMFORM_MSG_UPDATE_FIELD, 0);
}

void set_lots_defaults(DialogObject& dialog) {
    LotsPrintData& data = dialog.data<LotsPrintData>();
    data.order = 2;
    data.zero_stock = 0;
}

} // namespace

// The report comes from the caller and is moved into the window's entry; this function supplies
// the defaults and the check on the two dates.
void set_documents_to_authorise_report(SalesPrintReport report) {
    add_print_window({
        .code = "DFDA"_cc,
        .member = members::dfda,
        .window = windows::authorisation_print,
        .defaults = set_authorisation_defaults,
        .form_fields = check_range_dates<AuthorisationRangeForm, authorisation_range_fields::ddat,
                                         authorisation_range_fields::adat>,
        .report = std::move(report),
    });
}

// This window has no range to check and no items that depend on one another, so one default is all
// it sets.
void set_customers_over_credit_report(SalesPrintReport report) {
    add_print_window({
        .code = "LCFF"_cc,
        .member = members::lcff,
        .window = windows::over_credit_print,
        .defaults = [](DialogObject& dialog) { dialog.data<OverCreditPrintData>().exposure_detail = 0; },
        .report = std::move(report),
    });
}

// The locks are reapplied at each change of PRDE. On showing, start_after_last_commissions sets
// the date and then applies the same locks.
void set_commissions_list_report(SalesPrintReport report) {
    add_print_window({
        .code = "LIPR"_cc,
        .member = members::lipr,
        .window = windows::commissions_print,
        .defaults = set_commissions_defaults,
        .form_fields =
            check_range_dates<CommissionsRangeForm, commissions_range_fields::ddat, commissions_range_fields::adat>,
        .reactions = {{"PRDE"_cc, lock_definitive_commission_fields}},
        .shown = start_after_last_commissions,
        .report = std::move(report),
    });
}

// The check of the form's fields comes from the caller along with the report. The same function
// runs on showing and on each change of TIST, so the window opens with locks that match its
// choice.
void set_agreements_list_report(SalesPrintReport report, FieldProc form_fields) {
    add_print_window({
        .code = "LIAC"_cc,
        .member = members::liac,
        .window = windows::agreements_print,
        .defaults = set_agreements_defaults,
        .form_fields = std::move(form_fields),
        .reactions = {{"TIST"_cc, follow_agreements_kind}},
        .shown = follow_agreements_kind,
        .report = std::move(report),
    });
}

// The conditions the window passes are dropped: the report is called with an empty view.
void set_lots_list_report(SalesPrintReport report) {
    add_print_window({
        .code = "LILO"_cc,
        .member = members::lilo,
        .window = windows::lots_print,
        .defaults = set_lots_defaults,
        .report = [report = std::move(report)](DialogObject& dialog, ByteView) { report(dialog, {}); },
    });
}

// Adds the two windows whose reports are in this program part, the documents list and the price
// lists, and hands the article window its price sheet.
void register_sales_print_forms() {
    add_print_window({
        .code = "LIDF"_cc,
        .member = members::lidf,
        .window = windows::document_list_print,
        .defaults = set_document_list_defaults,
        .form_fields = document_range_fields,
        .control_item = "TIPO"_cc,
        .control_list = kind_controls,
        .reactions = {{"TIPO"_cc, lock_suffix_for_all_kinds}},
        .shown = lock_suffix_for_all_kinds,
        .report = run_document_list,
    });
    // The rules of the price list depend on several items together, so a change to any of these
    // five reapplies them all.
    std::vector<PrintWindowReaction> price_list_reactions;
    for (const FourCharCode item : {"TIPO"_cc, "LIS1"_cc, "LIS2"_cc, "PIIN"_cc, "INCS"_cc})
        price_list_reactions.push_back({item, apply_price_list_rules});
    add_print_window({
        .code = "LILI"_cc,
        .member = members::lili,
        .window = windows::price_list_print,
        .defaults = set_price_list_defaults,
        .reactions = std::move(price_list_reactions),
        .shown = apply_price_list_rules,
        .report = run_price_lists,
    });
    // Wrapped so that the caller needs to give only the article: the file is left empty, which
    // sends the sheet to the preview.
    set_article_price_sheet([](const Text<16>& article) { return print_article_prices(article); });
}
