/*
 * Supplies the field checks, record moves and registrations for the sales tables, from currencies
 * and product categories to causals, commissions, discounts and delivery terms. Each field
 * procedure hands its call to table_family_proc with the TableFormRules of its table, and those
 * rules lead back to the checks written here. Load moves fill what the record keeps in another
 * shape or not at all, and collect moves put such values into the archive's record before it is
 * stored. The moves that need the form find it through shown_form and do nothing when no window
 * shows it. The checks also read the session's exchange rate and company data.
 * register_sales_tables ties all this to the table codes.
 */
#include "app/archives/tables/sales_tables.h"

#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/discounts.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/print/print_front.h"
#include "app/print/window_prints.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/forms/form_view.h"
#include "records/rules/account_codes.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbcp.h"
#include "records/tables/tbct.h"
#include "records/tables/tbol.h"
#include "records/tables/tbtd.h"
#include "resources/archives/rules.h"
#include "resources/database/messages.h"
#include "resources/tables/sales_tables.h"
#include "resources/tables/tables.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Currencies

ErrorCode currency_field(FieldCall& call) {
    // Once the units per euro are typed, the lire per unit follow from them. The other fields of
    // the form have no rule here.
    const CurrencyForm* form = call.form<const CurrencyForm>();
    if (call.code != "VAEI"_cc || !form)
        return ok;
    // No value comes back for zero units or a failed division. VALI then keeps what it had, and
    // the field is still accepted.
    const std::optional<Amount> lire = lire_per_unit(form->vaei);
    if (lire)
        TRY(FMSetFieldAndUpdate(call.view, "VALI"_cc, *lire));
    return ok;
}

const TableFormRules currencies{.table = "TBVA"_cc, .key_length = 2, .field = currency_field};

// Product categories

/// A proposed sales account must be a sub-account, and none of the customers' or suppliers' control accounts as the
/// company has them now.
ErrorCode check_sales_account(const Text<10>& account) {
    if (account.is_blank())
        return ok;
    TRY(check_subaccount_code(account));
    // The session's copy is refreshed before the comparison, since another workstation may have
    // changed the control accounts. If the refresh fails the check fails too, so that no account
    // is accepted against old data.
    TRY(QRMUpdate_Local_CoFix(session().fixed_data));
    // A result of 0 means that the account is not among the fixed ones.
    return find_fixed_account(session().fixed_data, account) == 0 ? ok : msg::reserved_account;
}

/// The fields that a category and a sub-category share.
template <class Form>
ErrorCode category_field(FieldCall& call) {
    // The template parameter must be the form that is really on show: both forms name these fields
    // alike, and the caller chooses between CategoryForm and SubCategoryForm.
    const Form* form = call.form<const Form>();
    if (!form)
        return ok;
    switch (call.code) {
        case "CTVP"_cc: return check_sales_account(form->ctvp);
        // Departments from 0 to 999 pass, both ends included; -1 and 1000 are refused.
        case "CTRP"_cc: return form->ctrp.get() < 0 || form->ctrp.get() > 999 ? msg::department_out_of_range : ok;
        case "CTRI"_cc: return normalise_discount_field(call, "CTRI"_cc, form->ctri.view());
        default: return ok;
    }
}

// A new element starts in department 1 and without lots. For a sub-category these are provisional:
// take_over_category replaces both as soon as the code leads to a category.
void category_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "CTRP"_cc, std::int16_t{1});
    (void)FMSetFieldAndUpdate(view, "CTLO"_cc, static_cast<std::int16_t>(YesNo::No));
}

/// The category of a sub-category: the first two characters of its code.
std::optional<TBCTRecord> parent_category(std::string_view code) {
    TBCTRecord category;
    // A code of fewer than two characters is not looked up, as it cannot name a category. With
    // AB12 the search is for AB.
    if (code.size() < 2 ||
        db::value_or_reported(db::find(category, ProductCategoryKey::by_code, Text<6>(code.substr(0, 2)))) == 0)
        return std::nullopt;
    return category;
}

/// A new sub-category starts as its category is.
ErrorCode take_over_category(FieldCall& call, const TBCTRecord& category) {
    // The values replace whatever these fields held, so a sub-category's own settings are typed
    // after its code. The first field that cannot be set ends the work, and those set before it
    // keep their new values.
    TRY(FMSetFieldAndUpdate(call.view, "CTDG"_cc, category.description));
    TRY(FMSetFieldAndUpdate(call.view, "CTVP"_cc, category.sales_account));
    TRY(FMSetFieldAndUpdate(call.view, "CTPC"_cc, category.commission));
    TRY(FMSetFieldAndUpdate(call.view, "CTRI"_cc, category.markup));
    TRY(FMSetFieldAndUpdate(call.view, "CTRP"_cc, category.department));
    TRY(FMSetFieldAndUpdate(call.view, "CTLO"_cc, category.has_lots));
    return ok;
}

ErrorCode subcategory_code(FieldCall& call) {
    const SubCategoryForm* form = call.form<const SubCategoryForm>();
    if (!form)
        return ok;
    // Trailing blanks must not count towards the length: AB followed by blanks is two characters
    // long and is refused, while AB1 goes on to look for category AB.
    const std::string_view code = form->ctcd.trimmed();
    if (code.size() <= 2)
        return msg::sublevel_code_too_short;
    const std::optional<TBCTRecord> category = parent_category(code);
    // Here a missing category is an error, unlike in load_category, which then shows an empty
    // description.
    return category ? take_over_category(call, *category) : msg::upper_level_missing;
}

ErrorCode subcategory_field(FieldCall& call) {
    // The code has a rule of its own because it brings in the category's values; the other fields
    // follow the shared rules.
    return call.code == "CTCD"_cc ? subcategory_code(call) : category_field<SubCategoryForm>(call);
}

// Both levels live in the same table and differ in the length of their codes, 2 against 6, and in
// their field procedure. They are registered as forms 1 and 2 of the table.
const TableFormRules categories{
    .table = "TBCT"_cc, .key_length = 2, .defaults = category_defaults, .field = category_field<CategoryForm>};
const TableFormRules subcategories{
    .table = "TBCT"_cc, .key_length = 6, .defaults = category_defaults, .field = subcategory_field};

/// The kind of element is stored in the record, so that it is shown again with its own form.
ErrorCode collect_category(ArchiveDesc& archive) {
    // The record is a buffer of bytes, so its size is tested before anything is written at an
    // offset in it. A short one is an error here, where the document type's moves let it pass.
    if (archive.window.record.size() < sizeof(TBCTRecord))
        return ER_PARAM;
    // The archive's record type is the number of the form in use, and it becomes the level as it
    // is. The registered form numbers and the values of CategoryLevel must therefore stay in step.
    const Stored<CategoryLevel> level(static_cast<CategoryLevel>(archive.record_type));
    std::memcpy(archive.window.record.data() + offsetof(TBCTRecord, level), &level, sizeof level);
    return ok;
}

// Fiscal document types

ErrorCode check_proposed_stock_causal(const Text<4>& code) {
    if (code.is_blank())
        return ok;
    TBCMRecord causal;
    // A search that fails is handed back as its own error, so that the message for a missing code
    // is kept for a search that went well and came to 0.
    return TRY_VALUE(db::find(causal, StockCausalKey::by_code, code)) == 0 ? msg::discount_code_missing : ok;
}

/// A document type proposes only causals of the sales side of the books.
ErrorCode check_proposed_accounting_causal(const Text<4>& code) {
    if (code.is_blank())
        return ok;
    TBCCRecord causal;
    if (TRY_VALUE(db::find(causal, AccountingCausalKey::by_code, code)) == 0)
        return msg::discount_code_missing;
    const CausalType type = causal.type;
    // Invoices and credit notes to customers pass. An existing causal of another type gets a
    // message different from that of a code that does not exist.
    return type == CausalType::CustomerInvoice || type == CausalType::CustomerCreditNote ? ok
                                                                                         : msg::causal_not_for_sales;
}

ErrorCode document_type_field(FieldCall& call) {
    const DocumentTypeForm* form = call.form<const DocumentTypeForm>();
    if (!form)
        return ok;
    switch (call.code) {
        // From 1 to 99 copies, so 0 and 100 are both refused.
        case "TDNC"_cc: return form->tdnc.get() < 1 || form->tdnc.get() > 99 ? msg::copies_out_of_range : ok;
        case "TDCM"_cc: return check_proposed_stock_causal(form->tdcm);
        case "TDCC"_cc: return check_proposed_accounting_causal(form->tdcc);
        default: return ok;
    }
}

// A new document type is proposed as a delivery note; the user can choose another kind.
void document_type_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "TDTI"_cc, static_cast<std::int16_t>(DocumentKind::DeliveryNote));
}

const TableFormRules document_types{
    .table = "TBTD"_cc, .key_length = 2, .defaults = document_type_defaults, .field = document_type_field};

// The view of the table's open window, or null when there is none. The moves below rely on the
// null to leave the record and the form alone, so the result must be tested before use.
FormView* shown_form(FourCharCode table) {
    const TableWindowSlot slot = table_window_slot(table);
    return slot.dialog ? WMGetFormView(*slot.dialog, "FM01"_cc) : nullptr;
}

/// The print layout is kept as a code; the form shows its four characters, and blanks for none.
ErrorCode collect_document_type(ArchiveDesc& archive) {
    // Without the form there are no characters to convert, and the record keeps the layout it has.
    FormView* view = shown_form("TBTD"_cc);
    if (!view || archive.window.record.size() < sizeof(TBTDRecord))
        return ok;
    Text<4> layout;
    TRY(view->get_field("TDLX"_cc, writable_bytes_of(layout)));
    // Blanks become None, the same value that load_document_type takes as no layout. The two must
    // agree, or an empty field would come back as something else.
    const Stored<FourCharCode> code(layout.is_blank() ? FourCharCode::None : code_from_text(layout.view()));
    std::memcpy(archive.window.record.data() + offsetof(TBTDRecord, print_layout), &code, sizeof code);
    return ok;
}

ErrorCode load_document_type(ArchiveDesc& archive, ArchiveEvent) {
    FormView* view = shown_form("TBTD"_cc);
    if (!view || archive.window.record.size() < sizeof(TBTDRecord))
        return ok;
    Stored<FourCharCode> code;
    std::memcpy(&code, archive.window.record.data() + offsetof(TBTDRecord, print_layout), sizeof code);
    // With no layout there is nothing to convert into characters, and the field is left as it
    // stands.
    if (code.get() == FourCharCode::None)
        return ok;
    TRY(FMSetFieldAndUpdate(*view, "TDLX"_cc, code_to_text(code.get())));
    return ok;
}

// Warehouse causals

/// Goods that leave for a customer, back to a supplier or as a gift go with a delivery note that is invoiced.
YesNo is_to_invoice(StockCausalType type) {
    // A type not listed proposes no invoice, which goes for a type added later too until it is
    // named here.
    switch (type) {
        case StockCausalType::Sale:
        case StockCausalType::SupplierReturn:
        case StockCausalType::Gift: return YesNo::Yes;
        default: return YesNo::No;
    }
}

ErrorCode stock_causal_field(FieldCall& call) {
    const StockCausalForm* form = call.form<const StockCausalForm>();
    if (call.code != "CMTP"_cc || !form)
        return ok;
    const std::int16_t type = form->cmtp.get();
    // The number is tested before it is cast to the type. One outside 1 to 12 is not refused here;
    // it just leaves CMBF as it was.
    if (type < 1 || type > 12)
        return ok;
    // The proposal replaces what CMBF held, so an answer given by hand lasts until the type is
    // committed again.
    TRY(FMSetFieldAndUpdate(call.view, "CMBF"_cc,
                            static_cast<std::int16_t>(is_to_invoice(static_cast<StockCausalType>(type)))));
    return ok;
}

const TableFormRules stock_causals{.table = "TBCM"_cc, .key_length = 4, .field = stock_causal_field};

// Commission categories

/// The form's rows of a discount and its commission, in the order of the record's steps.
constexpr std::array<std::pair<FourCharCode, FourCharCode>, 10> commission_rows = {{
    {"PVS1"_cc, "PVP1"_cc},
    {"PVS2"_cc, "PVP2"_cc},
    {"PVS3"_cc, "PVP3"_cc},
    {"PVS4"_cc, "PVP4"_cc},
    {"PVS5"_cc, "PVP5"_cc},
    {"PVS6"_cc, "PVP6"_cc},
    {"PVS7"_cc, "PVP7"_cc},
    {"PVS8"_cc, "PVP8"_cc},
    {"PVS9"_cc, "PRP9"_cc},
    {"PVS0"_cc, "PVP0"_cc},
}};

// Searches the discount column only. A commission's code is not found, and commission_field
// accepts that field without looking at it.
bool is_commission_discount(FourCharCode field) {
    return std::ranges::any_of(commission_rows, [field](const auto& row) { return row.first == field; });
}

ErrorCode commission_field(FieldCall& call) {
    const CommissionCategoryForm* form = call.form<const CommissionCategoryForm>();
    if (!form)
        return ok;
    // The markup is a discount expression too, but it stands outside the ten rows and can be read
    // straight from the form.
    if (call.code == "PVRI"_cc)
        return normalise_discount_field(call, "PVRI"_cc, form->pvri.view());
    if (!is_commission_discount(call.code))
        return ok;
    Text<12> expression;
    // The field is known by its code alone, so its text is read through the view and not from a
    // named member of the form.
    TRY(call.view.get_field(call.code, writable_bytes_of(expression)));
    FormView* shown = shown_form("TBCP"_cc);
    // The call is rebuilt on the view of the open window, with the same record, field and event;
    // the view of the original call serves when no window is open. What normalise_discount_field
    // does to the field then happens in that view.
    FieldCall in_window{.view = shown ? *shown : call.view, .record = call.record, .code = call.code, .n = call.n};
    return normalise_discount_field(in_window, call.code, expression.view());
}

const TableFormRules commission_categories{.table = "TBCP"_cc, .key_length = 4, .field = commission_field};

// Copies the ten rows of the form into the steps of the record. record_as gives null when it
// cannot offer the record as this type, and nothing is then collected.
ErrorCode collect_commission_steps(ArchiveDesc& archive) {
    FormView* view = shown_form("TBCP"_cc);
    TBCPRecord* stored = view ? archive.record_as<TBCPRecord>() : nullptr;
    if (!stored)
        return ok;
    TBCPRecord& category = *stored;
    // The codes are taken from the list and not built from a digit: the tenth row ends in 0, and
    // the ninth commission is PRP9 where the others begin with PVP. A failed read ends the loop,
    // with the earlier steps already copied.
    for (std::size_t i = 0; i < commission_rows.size(); ++i) {
        TRY(view->get_field(commission_rows[i].first, writable_bytes_of(category.steps[i].discount)));
        TRY(view->get_field(commission_rows[i].second, writable_bytes_of(category.steps[i].commission)));
    }
    return ok;
}

// The reverse of collect_commission_steps, over the same list, so that a step returns to the row
// it came from. Empty steps are written too, which clears the rows that the previous record had
// filled.
ErrorCode load_commission_steps(ArchiveDesc& archive, ArchiveEvent) {
    FormView* view = shown_form("TBCP"_cc);
    const TBCPRecord* stored = view ? archive.record_as<TBCPRecord>() : nullptr;
    if (!stored)
        return ok;
    const TBCPRecord& category = *stored;
    for (std::size_t i = 0; i < commission_rows.size(); ++i) {
        TRY(FMSetFieldAndUpdate(*view, commission_rows[i].first, category.steps[i].discount));
        TRY(FMSetFieldAndUpdate(*view, commission_rows[i].second, category.steps[i].commission));
    }
    return ok;
}

/// Each category, then a line for each discount that it pays a commission for.
bool print_commission_category(TableRowContext& row) {
    // False means that the band could not be printed, and it is passed on at once so that no lines
    // follow.
    if (!row.print.print(row.bands.row))
        return false;
    // A record too short to hold the steps still counts as printed, with its own row and no lines
    // under it.
    if (row.record.record.size() < sizeof(TBCPRecord))
        return true;
    const TBCPRecord& category = record_in<TBCPRecord>(row.record.record);
    for (const CommissionStep& step : category.steps) {
        // An empty step is skipped and does not end the list: with steps 1 and 3 filled, two lines
        // are printed.
        if (step.discount.is_blank())
            continue;
        bands::tbcp::R2cp line{};
        line.discount = step.discount;
        line.commission = step.commission;
        if (!row.print.band("R2CP"_cc, line))
            return false;
    }
    return true;
}

// Warehouses, deposit titles, distributor classes, fiscal meters, discounts and delivery terms

void warehouse_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "MAFI"_cc, static_cast<std::int16_t>(YesNo::Yes));
}

/// Warehouses are added by the database's administrator, never from their window.
ErrorCode refuse_warehouse_save(FieldCall&) { return msg::function_not_available; }

const TableFormRules warehouses{
    .table = "TBMA"_cc, .key_length = 2, .defaults = warehouse_defaults, .final_check = refuse_warehouse_save};

/// Deposit titles are a fixed set: their numbers are not checked, only their texts change.
const TableFormRules deposit_titles{.table = "TBDE"_cc};

/// The product category of a distributor class, shown beside its code.
std::optional<TBCTRecord> class_category(const Text<6>& code) {
    TBCTRecord category;
    // The whole code is looked up, not its first two characters as in parent_category, so a class
    // can point to a sub-category as well as to a category.
    if (code.is_blank() || db::value_or_reported(db::find(category, ProductCategoryKey::by_code, code)) == 0)
        return std::nullopt;
    return category;
}

ErrorCode distributor_class_field(FieldCall& call) {
    const DistributorClassForm* form = call.form<const DistributorClassForm>();
    if (call.code != "OLCT"_cc || !form)
        return ok;
    const Text<6>& code = form->olct;
    const std::optional<TBCTRecord> category = class_category(code);
    // A blank code is allowed, one that leads nowhere is not. The test needs both conditions
    // because class_category returns nothing in either case.
    if (!category && !code.is_blank())
        return msg::discount_code_missing;
    // For a blank code the description is emptied, or the one of the previous category would stay
    // beside it.
    TRY(FMSetFieldAndUpdate(call.view, "CTDE"_cc, category ? category->description.view() : std::string_view()));
    return ok;
}

/// A stored class shows its category's description, which the record does not hold.
ErrorCode load_distributor_class(ArchiveDesc& archive, ArchiveEvent) {
    FormView* view = shown_form("TBOL"_cc);
    const TBOLRecord* stored = view ? archive.record_as<TBOLRecord>() : nullptr;
    if (!stored)
        return ok;
    // Unlike the check of the typed code, loading does not refuse a class whose category is gone:
    // it shows the class with an empty description.
    const std::optional<TBCTRecord> category = class_category(stored->category);
    TRY(FMSetFieldAndUpdate(*view, "CTDE"_cc, category ? category->description.view() : std::string_view()));
    return ok;
}

const TableFormRules distributor_classes{.table = "TBOL"_cc, .key_length = 12, .field = distributor_class_field};

const TableFormRules fiscal_meters{.table = "TBMF"_cc, .key_length = 4};

/// A discount's code follows a slash in an expression, where a digit would read as a number.
ErrorCode discount_field(FieldCall& call) {
    const DiscountForm* form = call.form<const DiscountForm>();
    if (!form)
        return ok;
    switch (call.code) {
        case "SCCD"_cc: {
            // The code is trimmed, so the first character is a real one, and it is read only if
            // the code is not empty. For example, 5A is refused and A5 is accepted.
            const std::string_view code = form->sccd.trimmed();
            return !code.empty() && TXIsDigit(code.front()) ? msg::discount_code_begins_with_digit : ok;
        }
        case "SCSC"_cc: return normalise_discount_field(call, "SCSC"_cc, form->scsc.view());
        default: return ok;
    }
}

const TableFormRules discounts{.table = "TBSC"_cc, .key_length = 2, .field = discount_field};

const TableFormRules delivery_terms{.table = "TBTC"_cc, .key_length = 4};

/// A stored sub-category shows its category, which the record does not hold.
ErrorCode load_category(ArchiveDesc& archive, ArchiveEvent) {
    FormView* view = shown_form("TBCT"_cc);
    // Only form 2 holds sub-categories. A category has no upper level, and its form is left alone.
    const TBCTRecord* stored = view && archive.record_type == 2 ? archive.record_as<TBCTRecord>() : nullptr;
    if (!stored)
        return ok;
    // The stored code is enough to find the category, since its first two characters are the
    // category's own code.
    const std::optional<TBCTRecord> category = parent_category(stored->code.trimmed());
    TRY(FMSetFieldAndUpdate(*view, "CTDG"_cc, category ? category->description.view() : std::string_view()));
    return ok;
}

} // namespace

ErrorCode warehouses_field_proc(FieldCall& call) { return table_family_proc(warehouses, call); }
ErrorCode deposit_titles_field_proc(FieldCall& call) { return table_family_proc(deposit_titles, call); }

// When the form is reformatted, the description is filled in before the shared procedure sees the
// event. A category that is not found leaves the description as it is, and the shared procedure is
// called in either case.
ErrorCode catalogue_categories_field_proc(FieldCall& call) {
    if (call.n == field_event::reformatted)
        if (const auto* form = call.form<const DistributorClassForm>())
            if (const auto category = class_category(form->olct))
                (void)FMSetFieldAndUpdate(call.view, "CTDE"_cc, category->description);
    return table_family_proc(distributor_classes, call);
}

ErrorCode fiscal_printers_field_proc(FieldCall& call) { return table_family_proc(fiscal_meters, call); }
ErrorCode discounts_field_proc(FieldCall& call) { return table_family_proc(discounts, call); }
ErrorCode delivery_terms_field_proc(FieldCall& call) { return table_family_proc(delivery_terms, call); }

ErrorCode commission_categories_field_proc(FieldCall& call) { return table_family_proc(commission_categories, call); }

ErrorCode warehouse_causals_field_proc(FieldCall& call) { return table_family_proc(stock_causals, call); }

ErrorCode document_types_field_proc(FieldCall& call) { return table_family_proc(document_types, call); }

ErrorCode categories_field_proc(FieldCall& call) { return table_family_proc(categories, call); }

ErrorCode subcategories_field_proc(FieldCall& call) {
    // Whatever the element, its category is shown beside its code.
    if (call.n == field_event::reformatted)
        if (const auto* form = call.form<const SubCategoryForm>())
            if (const auto category = parent_category(form->ctcd.trimmed()))
                (void)FMSetFieldAndUpdate(call.view, "CTDG"_cc, category->description);
    // The event goes on to the shared procedure even after the description has been set; returning
    // earlier would keep the reformatting from it.
    return table_family_proc(subcategories, call);
}

std::optional<Amount> lire_per_unit(const Amount& units_per_euro) {
    // Zero units would mean dividing by zero, so there is no result instead of an error.
    if (units_per_euro.is_zero())
        return std::nullopt;
    // The division works in place: the amount starts as the session's rate of lire per euro and
    // ends as the quotient. At 1936.27 lire per euro and 1.25 units per euro, one unit is worth
    // 1549.016 lire. The session's own rate is not touched, since this is a copy.
    Amount lire = session().exchange_rate;
    if (DNDivide(4, Rounding::HalfUp, units_per_euro, lire).failed())
        return std::nullopt;
    return lire;
}

ErrorCode currencies_field_proc(FieldCall& call) { return table_family_proc(currencies, call); }

// For each table the field procedures, moves and print variant are registered before the table is
// declared; TBCT is declared at the very end.
void register_sales_tables() {
    register_table_field_proc("TBVA"_cc, 0, currencies_field_proc);
    declare_archive(table_declaration("TBVA"_cc));

    // The number is that of the form: 0 for the tables with a single one, 1 and 2 for the two
    // levels of the categories. load_category relies on 2 meaning the sub-categories.
    register_table_field_proc("TBCT"_cc, 1, categories_field_proc);
    register_table_field_proc("TBCT"_cc, 2, subcategories_field_proc);
    register_table_record_moves("TBCT"_cc, {.load = load_category, .collect = collect_category});

    register_table_field_proc("TBTD"_cc, 0, document_types_field_proc);
    register_table_record_moves("TBTD"_cc, {.load = load_document_type, .collect = collect_document_type});
    declare_archive(table_declaration("TBTD"_cc));

    register_table_field_proc("TBCM"_cc, 0, warehouse_causals_field_proc);
    declare_archive(table_declaration("TBCM"_cc));

    register_table_field_proc("TBCP"_cc, 0, commission_categories_field_proc);
    register_table_record_moves("TBCP"_cc, {.load = load_commission_steps, .collect = collect_commission_steps});
    // Replaces the printing of a row for this table alone, as its steps need lines of their own
    // under the category.
    register_table_print_variant("TBCP"_cc, {.row = print_commission_category});
    declare_archive(table_declaration("TBCP"_cc));

    register_table_field_proc("TBMA"_cc, 0, warehouses_field_proc);
    declare_archive(table_declaration("TBMA"_cc));
    register_table_field_proc("TBDE"_cc, 0, deposit_titles_field_proc);
    declare_archive(table_declaration("TBDE"_cc));
    register_table_field_proc("TBOL"_cc, 0, catalogue_categories_field_proc);
    // There is a load move and no collect: the description is only shown, and the record keeps
    // just the category's code.
    register_table_record_moves("TBOL"_cc, {.load = load_distributor_class});
    declare_archive(table_declaration("TBOL"_cc));
    register_table_field_proc("TBMF"_cc, 0, fiscal_printers_field_proc);
    declare_archive(table_declaration("TBMF"_cc));
    register_table_field_proc("TBSC"_cc, 0, discounts_field_proc);
    declare_archive(table_declaration("TBSC"_cc));
    register_table_field_proc("TBTC"_cc, 0, delivery_terms_field_proc);
    declare_archive(table_declaration("TBTC"_cc));
    declare_archive(table_declaration("TBCT"_cc));
}
