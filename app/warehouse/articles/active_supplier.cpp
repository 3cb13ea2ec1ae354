// "Fornitore attivo": the article's three suppliers, each with its discount on the list price and its purchase price,
// and the one that the article's form shows. The window edits the article window's copy of the suppliers; the
// article takes them when it is saved.
#include "app/warehouse/articles/active_supplier.h"

#include "app/archives/amounts.h"
#include "app/archives/form_values.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/record_window_access.h"
#include "app/archives/sub_dialogs.h"
#include "app/archives/tables/table_forms.h"
#include "app/shell/coded_fields.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/menus/menu_bar.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/tables/tbsc.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/article_windows.h"

#include <array>
#include <optional>

namespace {

constexpr FourCharCode articles = "DBMG"_cc;
constexpr int cancel_button = 1;
constexpr int accept_button = 2;

/// One supplier's fields in the window's form.
struct SupplierFields {
    Text<6> ActiveSupplierForm::*code;
    Text<40> ActiveSupplierForm::*name;
    Text<16> ActiveSupplierForm::*article_code;
    Text<12> ActiveSupplierForm::*discount;
    AmountPair ActiveSupplierForm::*price;
    DayNumber ActiveSupplierForm::*date;
    FourCharCode code_field;
    FourCharCode name_field;
    FourCharCode discount_field;
    FourCharCode price_field;
};

constexpr std::array<SupplierFields, 3> supplier_fields = {{
    {&ActiveSupplierForm::mgc1, &ActiveSupplierForm::mgr1, &ActiveSupplierForm::mgf1, &ActiveSupplierForm::mgs1,
     &ActiveSupplierForm::mga1, &ActiveSupplierForm::mgd1, "MGC1"_cc, "MGR1"_cc, "MGS1"_cc, "MGA1"_cc},
    {&ActiveSupplierForm::mgc2, &ActiveSupplierForm::mgr2, &ActiveSupplierForm::mgf2, &ActiveSupplierForm::mgs2,
     &ActiveSupplierForm::mga2, &ActiveSupplierForm::mgd2, "MGC2"_cc, "MGR2"_cc, "MGS2"_cc, "MGA2"_cc},
    {&ActiveSupplierForm::mgc3, &ActiveSupplierForm::mgr3, &ActiveSupplierForm::mgf3, &ActiveSupplierForm::mgs3,
     &ActiveSupplierForm::mga3, &ActiveSupplierForm::mgd3, "MGC3"_cc, "MGR3"_cc, "MGS3"_cc, "MGA3"_cc},
}};

/// The number of a supplier from 1; anything outside 1 to 3 counts as the first.
std::size_t supplier_index(std::int16_t number) { return number >= 1 && number <= 3 ? number - 1 : 0; }

ActiveSupplierForm* supplier_form(DialogObject& dialog) {
    return WMGetFormRecord<ActiveSupplierForm>(dialog, "FM01"_cc);
}

/// The article window's first page, where the article shows its active supplier and its list price.
FormView* article_form() {
    ArchiveDesc* archive = find_archive_desc(articles);
    return archive ? record_form(*archive) : nullptr;
}

Text<40> supplier_name(const Text<6>& code) {
    DBCFRecord supplier;
    if (code.is_blank() || db::value_or_reported(db::find(supplier, PartyKey::by_code, code)) == 0)
        return {};
    return Text<40>(supplier.name.view());
}

void fill_supplier_form(ActiveSupplierForm& form, const SupplierCopy& copy, const AmountPair& list_price) {
    form.mgli = list_price;
    form.mgfa = static_cast<std::int16_t>(supplier_index(copy.active) + 1);
    for (std::size_t n = 0; n < supplier_fields.size(); ++n) {
        const SupplierFields& fields = supplier_fields[n];
        const ArticleSupplier& supplier = copy.suppliers[n];
        form.*fields.code = supplier.code;
        form.*fields.name = supplier_name(supplier.code);
        form.*fields.article_code = supplier.article_code;
        form.*fields.discount = supplier.discount;
        form.*fields.price = supplier.price;
        form.*fields.date = supplier.price_date;
    }
}

SupplierCopy copy_of_form(const ActiveSupplierForm& form) {
    SupplierCopy copy;
    copy.active = static_cast<std::int16_t>(supplier_index(form.mgfa.get()) + 1);
    for (std::size_t n = 0; n < supplier_fields.size(); ++n) {
        const SupplierFields& fields = supplier_fields[n];
        ArticleSupplier& supplier = copy.suppliers[n];
        supplier.code = form.*fields.code;
        supplier.article_code = form.*fields.article_code;
        supplier.discount = form.*fields.discount;
        supplier.price = form.*fields.price;
        supplier.price_date = form.*fields.date;
    }
    return copy;
}

/// The article's form shows the active supplier, and the list price as this window left it.
void show_in_article_form(FormView& view, const SupplierCopy& copy, const AmountPair& list_price) {
    const ArticleSupplier& active = copy.suppliers[supplier_index(copy.active)];
    show(view, "MGLI"_cc, list_price);
    show(view, "MGCF"_cc, active.code);
    show(view, "MGSA"_cc, active.discount);
    show(view, "MGA1"_cc, active.price);
    show(view, "MGD1"_cc, active.price_date);
    show(view, "MGAR"_cc, active.article_code);
}

/// A supplier's purchase price follows the list price less its discount; a zero list price leaves it as it is, and so
/// does a supplier not yet named.
void follow_list_price(FormView& view, ActiveSupplierForm& form, const SupplierFields& fields) {
    if ((form.*fields.code).is_blank() && (form.*fields.discount).is_blank())
        return;
    price_less_discount(view, fields.price_field, form.mgli, (form.*fields.discount).view());
}

/// Another list price moves every supplier's purchase price. It is taken as typed, net of VAT, as the article's own
/// form takes it.
void take_list_price(FormView& view, ActiveSupplierForm& form) {
    for (const SupplierFields& fields : supplier_fields)
        follow_list_price(view, form, fields);
}

/// A supplier that has a class of discounts takes its discount, and the price follows; one with none keeps the
/// discount typed. A code that names no supplier is refused.
ErrorCode take_supplier(FormView& view, ActiveSupplierForm& form, const SupplierFields& fields) {
    const Text<6>& code = form.*fields.code;
    form.*fields.name = Text<40>();
    if (code.is_blank()) {
        (void)view.update_field(fields.name_field);
        return ok;
    }
    DBCFRecord supplier;
    const bool found = TRY_VALUE(db::find(supplier, PartyKey::by_code, code)) != 0;
    if (found)
        form.*fields.name = Text<40>(supplier.name.view());
    (void)view.update_field(fields.name_field);
    if (!found)
        return msg::code_not_found;
    TBSCRecord discount;
    if (supplier.discount.is_blank() || TRY_VALUE(db::find(discount, DiscountKey::by_code, supplier.discount)) == 0)
        return ok;
    form.*fields.discount = discount.expression;
    (void)view.update_field(fields.discount_field);
    follow_list_price(view, form, fields);
    return ok;
}

ErrorCode active_supplier_field_proc(FieldCall& call) {
    ActiveSupplierForm* form = call.form<ActiveSupplierForm>();
    if (!form || call.n <= 0)
        return ok;
    if (call.code == "MGLI"_cc) {
        form->mgli = committed(call, form->mgli);
        take_list_price(call.view, *form);
        return ok;
    }
    for (const SupplierFields& fields : supplier_fields) {
        if (call.code == fields.code_field) {
            form->*fields.code = committed(call, form->*fields.code);
            return take_supplier(call.view, *form, fields);
        }
        if (call.code == fields.discount_field) {
            form->*fields.discount = committed(call, form->*fields.discount);
            follow_list_price(call.view, *form, fields);
            return ok;
        }
    }
    return ok;
}

/// What the window keeps while it is open.
struct ActiveSupplierWindow {
    std::optional<MenusDisabled> menus;
    bool shown_second_currency = false; ///< as the program showed amounts before the window opened
};

void fill_window(DialogObject& dialog) {
    ArchiveDesc* archive = find_archive_desc(articles);
    ActiveSupplierForm* form = supplier_form(dialog);
    if (!archive || !form)
        return;
    const FormView* article = record_form(*archive);
    fill_supplier_form(*form, article_state(*archive).suppliers,
                       article ? shown<AmountPair>(*article, "MGLI"_cc) : AmountPair{});
    WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
}

/// The suppliers into the article window's copy and its form; the article window takes the record as changed.
bool accept_suppliers(DialogObject& dialog) {
    ArchiveDesc* archive = find_archive_desc(articles);
    const ActiveSupplierForm* form = supplier_form(dialog);
    if (!form)
        return false;
    if (!archive)
        return true;
    SupplierCopy& copy = article_state(*archive).suppliers;
    copy = copy_of_form(*form);
    if (FormView* article = record_form(*archive))
        show_in_article_form(*article, copy, form->mgli);
    tell_sub_dialog_owner(keep_archive_desc(archive), true, "ACTF"_cc);
    return true;
}

ErrorCode active_supplier_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ActiveSupplierWindow& window = dialog.state<ActiveSupplierWindow>();
    switch (event.operation) {
        case WLayout: WMSetFormFieldProc(dialog, "FM01"_cc, active_supplier_field_proc); break;
        case WSet:
            window.menus.emplace();
            // Over the article window the amounts stay in the currency that it shows; alone, in the year's.
            window.shown_second_currency = shows_second_currency();
            if (!article_form())
                set_shows_second_currency(get_selected_year_currency() == AccountCurrency::Euro);
            fill_window(dialog);
            set_form_colors(event.window, dialog, "FM01"_cc);
            Item(dialog, "FM01"_cc).accept();
            break;
        case WIdle: {
            const bool changed = WMGetModified(dialog) != Modified::None;
            Item(dialog, "buts"_cc).enable_only(mask_of(cancel_button) | (changed ? mask_of(accept_button) : 0u));
            break;
        }
        case WClose:
            window.menus.reset();
            set_shows_second_currency(window.shown_second_currency);
            break;
        default: break;
    }
    if (event.pressed("buts"_cc, cancel_button))
        dialog.request_close();
    if (event.pressed("buts"_cc, accept_button) && WMGetSelection(dialog) <= 0 && accept_suppliers(dialog))
        dialog.request_close();
    return ok;
}

} // namespace

void price_less_discount(FormView& view, FourCharCode price_field, const AmountPair& list_price,
                         std::string_view discount) {
    if (!is_amount_pair_nonzero(list_price))
        return;
    show(view, price_field, price_less_discount(company_rules(), list_price, discount));
}

void open_active_supplier_window(ArchiveDesc&) {
    (void)open_layout_window(members::active_supplier, windows::active_supplier);
}

void add_active_supplier_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(members::active_supplier, "active_supplier_window_proc", active_supplier_window_proc);
}
