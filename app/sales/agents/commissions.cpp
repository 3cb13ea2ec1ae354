// The commissions' record window: a commission of one document row, its net value after the row's and the document's
// discounts, and the fixed and variable amounts that its agent earns, kept in step as the user types.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/discounts.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/ledger/dbcf.h"
#include "records/rules/commission_amounts.h"
#include "records/sales/dbpr.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "resources/archives/lookups.h"
#include "resources/declared_archives.h"
#include "resources/sales/agents.h"

namespace {

constexpr FourCharCode commissions = "DBPR"_cc;

/// What the form does not show of a commission made from a document: the article's category and type and the
/// revenue account of the row, kept from the record read so that a save does not lose them.
struct CommissionWindowState {
    Text<6> product_category;
    Text<2> product_type;
    Text<10> revenue_account;
};

CommissionWindowState& commission_state(ArchiveDesc& archive) { return window_state<CommissionWindowState>(archive); }

enum class Display { AmountsShown, NetOnly };

/// The net figures always follow the row; the commission amounts only when the user changed what they come from, so
/// that amounts typed by hand stay until then.
void recompute(FormView& view, Display display) {
    const Text<12> discount = shown<Text<12>>(view, "PRSC"_cc);
    const Text<12> global_discount = shown<Text<12>>(view, "PRCS"_cc);
    const CommissionFigures figures =
        compute_commission_figures(company_rules(), {.unit_price = shown<AmountPair>(view, "PRPU"_cc),
                                                     .quantity = shown<Quantity>(view, "PRQT"_cc),
                                                     .discount = discount.view(),
                                                     .global_discount = global_discount.view(),
                                                     .fixed_rate = shown<Percent>(view, "PRPC"_cc),
                                                     .variable_rate = shown<Percent>(view, "PRPV"_cc)});
    show(view, "PRTN"_cc, figures.net_total);
    show(view, "PRUN"_cc, figures.net_unit);
    if (display == Display::NetOnly)
        return;
    show(view, "PRVF"_cc, figures.fixed);
    show(view, "PRVV"_cc, figures.variable);
    show(view, "PRTO"_cc, figures.total);
}

void show_commission_total(FormView& view) {
    show(view, "PRTO"_cc,
         commission_total(company_rules(), shown<AmountPair>(view, "PRVF"_cc), shown<AmountPair>(view, "PRVV"_cc)));
}

/// A new or copied commission shows the number that it will most likely get: the last one given, read afresh, plus
/// one. The number becomes final when the commission is stored.
void refresh_commission_form(FormView& view) {
    if (get_record_state(commissions) != record_state::stored)
        show(view, "PRNR"_cc, Int32(next_status_number(&SystemStatus::last_commission)));
    show_commission_total(view);
    recompute(view, Display::NetOnly);
}

/// The definitive list has added the commissions up to its date to the agents: a commission dated then would never
/// reach them.
ErrorCode check_commission_date(const FieldCall& call, const CommissionForm& form) {
    const DayNumber date = committed(call, form.prdt);
    SystemStatus& status = session().status;
    TRY(QRMUpdate_Local_Systatus(status));
    const DayNumber listed = status.commissions_printed;
    return listed.is_set() && date <= listed ? msg::commission_date_listed : ok;
}

/// The customer's price list may price the article otherwise; a customer without a list, or a list without the
/// article, leaves the article's sale price.
AmountPair price_for_customer(const DBMGRecord& article, const Text<6>& customer_code) {
    const std::optional<DBCFRecord> customer =
        customer_code.is_blank() ? std::nullopt : db::find_coded<DBCFRecord>(PartyKey::by_code, customer_code);
    if (!customer || customer->price_list.get() == 0)
        return article.sale_price;
    DBLPRecord listed;
    if (db::value_or_reported(db::find(listed, ListPriceKey::by_list_and_article, Int16(customer->price_list.get()),
                                       Int32(article.head.number.get()))) <= 0)
        return article.sale_price;
    return listed.price;
}

/// The article gives the row its description, price, promotional discount and surcharge, for one unit; a blank code
/// empties them. The net figures follow, since the stored net unit value is what the commission lists read; the
/// commission amounts wait until a rate, the quantity, the price or a discount is typed.
ErrorCode take_article(FieldCall& call, const CommissionForm& form) {
    const Text<16> code = committed(call, form.prmg);
    FormView& view = call.view;
    if (code.is_blank()) {
        for (const FourCharCode field : {"PRDE"_cc, "PRQT"_cc, "PRPU"_cc, "PRSC"_cc, "PRMA"_cc})
            (void)FMSetFieldAndUpdate(view, field, nullptr);
        recompute(view, Display::NetOnly);
        return ok;
    }
    DBMGRecord article;
    if (TRY_VALUE(db::find(article, ArticleKey::by_code, code)) == 0)
        return msg::code_not_found;
    show(view, "PRDE"_cc, Text<40>(article.description.view()));
    show(view, "PRPU"_cc, price_for_customer(article, form.prcf));
    show(view, "PRQT"_cc, Quantity(1_dec));
    show(view, "PRSC"_cc, Text<12>(article.promotional_discount.view()));
    show(view, "PRMA"_cc, article.surcharge);
    recompute(view, Display::NetOnly);
    return ok;
}

/// A discount that does not read is refused and stays as typed; one from the table of discounts is written out.
ErrorCode take_discount(FieldCall& call, FourCharCode field, const Text<12>& typed) {
    TRY(normalise_discount_field(call, field, typed.view()));
    recompute(call.view, Display::AmountsShown);
    return ok;
}

ErrorCode commission_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, commissions))
        return *common;
    if (call.n == field_event::reformatted) {
        refresh_commission_form(call.view);
        return ok;
    }
    const CommissionForm* form = call.form<CommissionForm>();
    if (!form)
        return ok;
    switch (call.code) {
        case "PRDT"_cc: return check_commission_date(call, *form);
        case "PRMG"_cc: return take_article(call, *form);
        case "PRSC"_cc: return take_discount(call, "PRSC"_cc, committed(call, form->prsc));
        case "PRCS"_cc: return take_discount(call, "PRCS"_cc, committed(call, form->prcs));
        case "PRPC"_cc:
        case "PRPV"_cc:
        case "PRQT"_cc:
        case "PRPU"_cc: recompute(call.view, Display::AmountsShown); return ok;
        default: return ok;
    }
}

/// The commissions go by the number that the database gives them from the company's counter.
class CommissionWindows : public CodedArchiveSelectors {
public:
    CommissionWindows() : CodedArchiveSelectors({.copy_window = "KOPR"_cc, .field_proc = commission_field_proc}) {}

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::new_record(archive, data_record));
        commission_state(archive) = {};
        return ok;
    }
    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        const DBPRRecord& commission = archive.record_of<DBPRRecord>();
        commission_state(archive) = {.product_category = commission.product_category,
                                     .product_type = commission.product_type,
                                     .revenue_account = commission.revenue_account};
        // A record read reaches the form without the form being refreshed.
        if (FormView* page = record_form(archive))
            refresh_commission_form(*page);
        return ok;
    }
    ErrorCode collect(ArchiveDesc& archive) override {
        const CommissionWindowState& kept = commission_state(archive);
        DBPRRecord& commission = archive.record_of<DBPRRecord>();
        commission.product_category = kept.product_category;
        commission.product_type = kept.product_type;
        commission.revenue_account = kept.revenue_account;
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        commission_state(archive) = {};
        if (FormView* page = record_form(archive))
            refresh_commission_form(*page);
        return ok;
    }
};

} // namespace

/// Named by the archive's declaration in resources/sales/agents.res, and called when the sales subsystem registers.
void register_commissions() {
    declare_archive_windows(archive_declaration(declared::archive(commissions)), std::make_shared<CommissionWindows>());
}
