// The kit's head and rows, and the associated article. The head and the rows are two pages of the article window:
// each procedure reaches the other page through the window's dialog.
#include "app/warehouse/articles/kits.h"

#include "app/archives/archive_windows.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_window.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/rules/codes.h"
#include "records/rules/discounts.h"
#include "records/rules/kit_prices.h"
#include "records/tables/tbct.h"
#include "records/warehouse/dbmg.h"
#include "resources/archives/lookups.h"
#include "resources/database/messages.h"
#include "resources/tables/tables.h"
#include "resources/warehouse/kits.h"
#include "resources/warehouse/messages.h"
#include "resources/warehouse/movement_rows.h"
#include "resources/warehouse/stock_rules.h"

#include <algorithm>
#include <vector>

namespace {

constexpr FourCharCode articles = "DBMG"_cc;
constexpr FourCharCode head_page = "FM01"_cc;
constexpr FourCharCode rows_page = "FM02"_cc;
constexpr int row_fields = 5;
/// Longer than any chain of associated articles a user would make: past it the chain is taken as a loop.
constexpr int longest_primary_chain = 100;

ScannerFlags completed_codes() { return session().status.scanner.get(); }

// ---- Codes, the same on every page of an article ----

/// A code that the company completes as an EAN-13 must be all digits; the completed code replaces the typed one in
/// the committed field, which the form then shows.
ErrorCode complete_code(Text<16>& code, ScannerFlags flag) {
    if (!has(completed_codes(), flag) || code.is_blank())
        return ok;
    if (!is_numeric_code(code.view()))
        return msg::code_not_numeric;
    (void)complete_ean13(code);
    return ok;
}

/// The article's own code: completed as the company asks, and not one that another article has.
ErrorCode check_article_code(Text<16>& code) {
    TRY(complete_code(code, ScannerFlags::ArticleCode));
    if (get_record_state(articles) != record_state::stored && TRY_VALUE(db::exists(ArticleKey::by_code, code)))
        return msg::code_exists;
    return ok;
}

/// The codes that every page of an article has: its own, the alternative one and the bar code. None for another
/// field.
std::optional<ErrorCode> check_codes(const FieldCall& call, Text<16>& code, Text<16>& alternative, Text<16>& barcode) {
    switch (call.code) {
        case "MGCD"_cc: code = committed(call, code); return check_article_code(code);
        case "MGAF"_cc:
            alternative = committed(call, alternative);
            return complete_code(alternative, ScannerFlags::AlternativeCode);
        case "MGBC"_cc: barcode = committed(call, barcode); return complete_code(barcode, ScannerFlags::Barcode);
        default: return std::nullopt;
    }
}

/// What every page of an article does when the user confirms it: a blank code is refused before the check.
std::optional<ErrorCode> confirm_article(const FieldCall& call, const Text<16>& code) {
    if ((call.n == field_event::leaving || call.n == field_event::selection) && code.is_blank())
        return msg::code_missing;
    return record_page_event(call, articles);
}

// ---- The kit's pages ----

FormView* page(const FieldCall& call, FourCharCode item) {
    DialogObject* dialog = call.view.dialog();
    return dialog ? WMGetFormView(*dialog, item) : nullptr;
}

KitHeadForm* kit_head(FormView* view) {
    return view && view->shows<KitHeadForm>() ? view->form<KitHeadForm>() : nullptr;
}
KitRowsForm* kit_rows(FormView* view) {
    return view && view->shows<KitRowsForm>() ? view->form<KitRowsForm>() : nullptr;
}

/// The rows with a code, as the rule of kit prices takes them, and where each stands in the form.
struct KitRowsInForm {
    std::vector<KitRowPrice> prices;
    std::vector<std::size_t> positions;
};

/// A row priced -1 is worth its component's sale price, which is read for it.
AmountPair component_sale_price(const Text<16>& code) {
    DBMGRecord component;
    if (db::value_or_reported(db::find(component, ArticleKey::by_code, code)) == 0)
        return {};
    return component.sale_price;
}

KitRowsInForm rows_with_code(const CompanyRules& rules, const KitRowsForm& form) {
    KitRowsInForm rows;
    for (std::size_t i = 0; i < form.rows.size(); ++i) {
        const KitRowsRow& shown = form.rows[i];
        if (shown.mxcd.is_blank())
            continue;
        KitRowPrice row{.quantity = shown.mxqt, .price = shown.mxpr, .discount = shown.mxsc, .standing_price = {}};
        if (takes_component_price(rules, row))
            row.standing_price = component_sale_price(shown.mxcd);
        rows.prices.push_back(row);
        rows.positions.push_back(i);
    }
    return rows;
}

int field_of_row(std::size_t row, int field) { return static_cast<int>(row) * row_fields + field; }

/// `MGTO`: what the rows are worth.
void show_kit_total(FormView* head_view, FormView* rows_view) {
    KitHeadForm* head = kit_head(head_view);
    const KitRowsForm* rows = kit_rows(rows_view);
    if (!head || !rows)
        return;
    const CompanyRules rules = company_rules();
    head->mgto = kit_total(rules, rows_with_code(rules, *rows).prices);
    (void)head_view->update_field("MGTO"_cc);
}

/// Puts the repriced rows back into the form, and the total after them.
void show_repriced_rows(FormView* head_view, FormView& rows_view, KitRowsForm& form, const KitRowsInForm& rows) {
    for (std::size_t n = 0; n < rows.positions.size(); ++n) {
        form.rows[rows.positions[n]].mxpr = rows.prices[n].price;
        (void)rows_view.update_field(field_of_row(rows.positions[n], kit_rows_fields::mxpr));
    }
    show_kit_total(head_view, &rows_view);
}

void reprice_to_wanted_total(FieldCall& call, KitHeadForm& head) {
    head.mgwi = committed(call, head.mgwi);
    const CompanyRules rules = company_rules();
    FormView* rows_view = page(call, rows_page);
    KitRowsForm* form = kit_rows(rows_view);
    if (!form || half_of(head.mgwi, rules.currency_of(rules.selected_year)).is_zero())
        return;
    KitRowsInForm rows = rows_with_code(rules, *form);
    reprice_kit_to_total(rules, rows.prices, head.mgwi);
    show_repriced_rows(&call.view, *rows_view, *form, rows);
}

/// A variation that the table of discounts names is shown as the expression that it stands for.
ErrorCode reprice_by_variation(FieldCall& call, KitHeadForm& head) {
    head.mgvr = committed(call, head.mgvr);
    const CompanyRules rules = company_rules();
    FormView* rows_view = page(call, rows_page);
    KitRowsForm* form = kit_rows(rows_view);
    if (!form)
        return ok;
    KitRowsInForm rows = rows_with_code(rules, *form);
    DiscountText looked_up;
    const ErrorCode kind = reprice_kit_by_variation(rules, rows.prices, head.mgvr.view(), &looked_up);
    if (kind.failed())
        return kind;
    if (kind == discount_kind::percentage_from_table)
        head.mgvr = looked_up;
    show_repriced_rows(&call.view, *rows_view, *form, rows);
    return ok;
}

void clear_kit_row(FormView& view, KitRowsRow& row, std::size_t position) {
    row = KitRowsRow{};
    for (int field = kit_rows_fields::mxcd; field <= kit_rows_fields::mxsc; ++field)
        (void)view.update_field(field_of_row(position, field));
}

/// A component takes its description, one unit, its sale price and its promotional discount. A code that names no
/// article, or a kit, which is no component, stays as typed, to be corrected, with nothing of the row it replaced.
ErrorCode fill_kit_row(FormView& view, KitRowsRow& row, std::size_t position) {
    DBMGRecord component;
    const bool found = TRY_VALUE(db::find(component, ArticleKey::by_code, row.mxcd)) != 0;
    const bool is_part = found && component.type.get() != ArticleType::Kit;
    row.mxde = is_part ? component.description.view() : std::string_view();
    row.mxqt = is_part ? Quantity::from_units(1, 0) : Quantity{};
    row.mxpr = is_part ? component.sale_price : AmountPair{};
    row.mxsc = is_part ? component.promotional_discount : DiscountText{};
    for (int field = kit_rows_fields::mxde; field <= kit_rows_fields::mxsc; ++field)
        (void)view.update_field(field_of_row(position, field));
    if (!found)
        return msg::code_not_found;
    return is_part ? ok : msg::kit_in_kit;
}

/// With the company's code search on, the caret goes on to the next row's code once a row is filled.
constexpr int next_row_code = row_fields;

ErrorCode change_component(FieldCall& call, KitRowsRow& row, std::size_t position) {
    row.mxcd = committed(call, row.mxcd);
    TRY(complete_code(row.mxcd, ScannerFlags::ArticleCode));
    const bool searching = has(completed_codes(), ScannerFlags::Enabled);
    if (row.mxcd.is_blank()) {
        clear_kit_row(call.view, row, position);
        if (searching)
            FMSetFieldReply(call.view, 0);
        return ok;
    }
    TRY(fill_kit_row(call.view, row, position));
    if (searching)
        FMSetFieldReply(call.view, next_row_code);
    return ok;
}

// ---- The associated article ----

/// The primary that the chain of associated articles from `primary` comes to, unless it comes back to one of its own
/// articles, `own` included.
ErrorCode check_primary_chain(const Text<16>& own, Text<16> primary) {
    std::vector<Text<16>> met = {own};
    for (int step = 0; step < longest_primary_chain; ++step) {
        if (std::ranges::find(met, primary) != met.end())
            return msg::linked_article_unreadable;
        DBMGRecord article;
        if (TRY_VALUE(db::find(article, ArticleKey::by_code, primary)) == 0 ||
            article.type.get() != ArticleType::Associated)
            return ok;
        met.push_back(primary);
        primary = article.primary_article;
    }
    return msg::linked_article_unreadable;
}

void show_primary(FormView& view, AssociatedArticleForm& form, const DBMGRecord& primary, bool with_category) {
    form.mgdk = primary.description.view();
    (void)view.update_field("MGDK"_cc);
    if (with_category) {
        form.mgct = primary.category;
        (void)view.update_field("MGCT"_cc);
    }
}

bool is_standard(const DBMGRecord& article) {
    return article.type.get() != ArticleType::Kit && article.type.get() != ArticleType::Associated;
}

/// A blank primary clears what it gave; a standard one gives its description and category; a kit, or an article
/// that is not there, changes nothing.
ErrorCode change_primary(FieldCall& call, AssociatedArticleForm& form) {
    form.mgcg = committed(call, form.mgcg);
    TRY(complete_code(form.mgcg, ScannerFlags::ArticleCode));
    if (form.mgcg.is_blank()) {
        form.mgdk = Text<40>();
        form.mgct = Text<6>();
        (void)call.view.update_field("MGDK"_cc);
        (void)call.view.update_field("MGCT"_cc);
        return ok;
    }
    TRY(check_primary_chain(form.mgcd, form.mgcg));
    DBMGRecord primary;
    if (TRY_VALUE(db::find(primary, ArticleKey::by_code, form.mgcg)) != 0 && is_standard(primary))
        show_primary(call.view, form, primary, true);
    return ok;
}

void refresh_associated(FormView& view, AssociatedArticleForm& form) {
    DBMGRecord primary;
    if (get_record_state(articles) == record_state::stored && !form.mgcg.is_blank() &&
        db::value_or_reported(db::find(primary, ArticleKey::by_code, form.mgcg)) != 0)
        show_primary(view, form, primary, false);
}

} // namespace

ErrorCode kit_head_field_proc(FieldCall& call) {
    KitHeadForm* head = call.form<KitHeadForm>();
    if (!head)
        return ok;
    if (const std::optional<ErrorCode> common = confirm_article(call, head->mgcd))
        return *common;
    if (call.n == field_event::reformatted) {
        show_kit_total(&call.view, page(call, rows_page));
        return ok;
    }
    if (const std::optional<ErrorCode> code = check_codes(call, head->mgcd, head->mgaf, head->mgbc))
        return *code;
    switch (call.code) {
        case "MGCT"_cc: return filing_category(committed(call, head->mgct)).error();
        case "MGWI"_cc: reprice_to_wanted_total(call, *head); return ok;
        case "MGVR"_cc: return reprice_by_variation(call, *head);
        default: return ok;
    }
}

ErrorCode kit_rows_field_proc(FieldCall& call) {
    KitRowsForm* form = call.form<KitRowsForm>();
    if (!form || call.n == field_event::leaving || call.n == field_event::selection || call.n == field_event::entered)
        return ok;
    if (call.n > 0) {
        const auto position = static_cast<std::size_t>((call.n - 1) / row_fields);
        if (call.code == "MXCD"_cc && position < form->rows.size()) {
            const ErrorCode changed = change_component(call, form->rows[position], position);
            // A refused component leaves its row empty but for the code: the total no longer counts it.
            show_kit_total(page(call, head_page), &call.view);
            return changed;
        }
    }
    show_kit_total(page(call, head_page), &call.view);
    return ok;
}

ErrorCode associated_field_proc(FieldCall& call) {
    AssociatedArticleForm* form = call.form<AssociatedArticleForm>();
    if (!form)
        return ok;
    if (const std::optional<ErrorCode> common = confirm_article(call, form->mgcd))
        return *common;
    if (call.n == field_event::reformatted) {
        refresh_associated(call.view, *form);
        return ok;
    }
    if (const std::optional<ErrorCode> code = check_codes(call, form->mgcd, form->mgaf, form->mgbc))
        return *code;
    switch (call.code) {
        case "MGCG"_cc: return change_primary(call, *form);
        case "MGCT"_cc: return filing_category(committed(call, form->mgct)).error();
        default: return ok;
    }
}

ErrorOr<std::optional<TypedKit>> read_typed_kit(const Text<16>& code, Warehouse warehouse) {
    TypedKit typed;
    const RecordId kit_id = db::value_or_reported(db::find(typed.kit, warehouse, ArticleKey::by_code, code));
    if (kit_id <= 0)
        return std::optional<TypedKit>();
    ErrorOr<std::vector<KitComponent>> read = read_kit_components(kit_id, warehouse);
    if (read.failed()) {
        if (!is_engine_failure(read.error()))
            report_error(read.error());
        return read.error();
    }
    if (read.value().empty()) {
        (void)show_message_box(TXFormat(message_text(msg::kit_without_components), typed.kit.code.trimmed()), 1,
                               ButtonSet::Error);
        return std::optional<TypedKit>();
    }
    typed.parts = std::move(read.value());
    return std::optional<TypedKit>(std::move(typed));
}

KitRowPrice kit_row_price(const KitComponent& part) {
    return {.quantity = part.row.quantity,
            .price = part.row.price,
            .discount = part.row.discount,
            .standing_price = part.article ? part.article->sale_price : AmountPair{}};
}

AmountPair kit_value(const CompanyRules& rules, std::span<const KitComponent> parts) {
    std::vector<KitRowPrice> rows;
    for (const KitComponent& part : parts)
        if (part.article)
            rows.push_back(kit_row_price(part));
    return kit_total(rules, rows);
}
