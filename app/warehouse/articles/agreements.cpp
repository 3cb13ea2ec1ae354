#include "app/warehouse/articles/agreements.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/discounts.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/tables/table_forms.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreement_import.h"
#include "database/database.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/article_prices.h"
#include "records/warehouse/dbac.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/warehouse/messages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr FourCharCode agreements = "DBAC"_cc;
constexpr FourCharCode import_button = "xbut"_cc;
constexpr int fields_per_row = 8;

/// A row of the window's store of rows: what the rows page shows, then the two quantities of the stored row that no
/// page shows, which its save must give back.
struct AgreementPageRow {
    AgreementRowsRow shown;
    decltype(DBRQRow::reserved_84) kept{};
};
static_assert(sizeof(DBRQRow::reserved_84) == 12, "the two quantities at 84 and 90 of a stored row");

AgreementPageRow* store_row(ArchiveDesc& archive, int row) {
    return record_at<AgreementPageRow>(page_row(archive, row));
}

/// A stored row as the page shows it, with the alternative code and the description of its article, when it exists.
AgreementPageRow page_row_of(const DBRQRow& row) {
    AgreementPageRow page{};
    page.shown.rqca = row.article;
    DBMGRecord article;
    if (!row.article.is_blank() &&
        db::value_or_reported(db::find(article, Warehouse::Reference, ArticleKey::by_code, row.article)) != 0) {
        page.shown.rqca = article.code;
        page.shown.rqaf = article.alternative_code;
        page.shown.rqde = article.description;
    }
    page.shown.rqqt = row.quantity;
    page.shown.rqpa = row.purchase_price;
    page.shown.rqsa = row.purchase_discount;
    page.shown.rqpv = row.sale_price;
    page.shown.rqsv = row.sale_discount;
    page.kept = row.reserved_84;
    return page;
}

DBRQRow stored_row_of(const AgreementPageRow& page) {
    DBRQRow row{};
    row.article = page.shown.rqca;
    row.quantity = page.shown.rqqt;
    row.purchase_price = page.shown.rqpa;
    row.purchase_discount = page.shown.rqsa;
    row.sale_price = page.shown.rqpv;
    row.sale_discount = page.shown.rqsv;
    row.reserved_84 = page.kept;
    return row;
}

/// The stored rows into the store, from its first row; the pages beyond them are empty already.
void load_agreement_rows(ArchiveDesc& archive) {
    const std::size_t size = sizeof(DBRQRow);
    const int rows = std::min(archive.window.rows_in_use, static_cast<int>(archive.window.rows.size() / size));
    for (int n = 0; n < rows; ++n) {
        AgreementPageRow* target = store_row(archive, n);
        if (!target)
            break;
        *target = page_row_of(record_in<DBRQRow>(ByteView(archive.window.rows).subspan(n * size, size)));
    }
}

/// The rows of every page that name an article, in their order, become the rows to store; the others are dropped.
/// Made afresh from the store each time, so that the check of a form and the save give the same rows.
void collect_agreement_rows(ArchiveDesc& archive) {
    // A check on leaving a form comes before the window keeps the page's rows: the rows are taken as typed.
    if (DialogObject* dialog = open_record_window(archive).dialog)
        store_rows_page(archive, *dialog);
    std::vector<DBRQRow> rows;
    for (int n = 0; n < archive.window.page_rows_allocated; ++n)
        if (const AgreementPageRow* row = store_row(archive, n); row && !row->shown.rqca.is_blank())
            rows.push_back(stored_row_of(*row));
    const std::size_t room = std::max(rows.size(), static_cast<std::size_t>(archive.window.rows_allocated));
    archive.window.rows.assign(room * sizeof(DBRQRow), 0);
    // An agreement without rows has no bytes to copy, nor an address for them.
    if (!rows.empty())
        std::memcpy(archive.window.rows.data(), rows.data(), rows.size() * sizeof(DBRQRow));
    archive.window.rows_allocated = static_cast<int>(room);
    archive.window.rows_in_use = static_cast<int>(rows.size());
}

/// A new or copied agreement shows the number that it will most likely get: the last one given, read afresh, plus one.
void propose_number(FormView& view) {
    if (get_record_state(agreements) == record_state::stored)
        return;
    show(view, "ACNI"_cc, Int32(next_status_number(&SystemStatus::last_agreement)));
}

ErrorCode check_agreement_code(const FieldCall& call, const AgreementHeadForm& form) {
    const Text<16> code = committed(call, form.accd);
    if (code.is_blank())
        return msg::code_missing;
    if (get_record_state(agreements) != record_state::stored && TRY_VALUE(db::exists(AgreementKey::by_code, code)))
        return msg::code_exists;
    return ok;
}

/// A cleared row: codes and description blank, quantity and prices zero, discounts blank.
AgreementRowsRow cleared_row() { return AgreementRowsRow{}; }

/// Whether another row of the page shown names the article already.
bool on_page_elsewhere(const AgreementRowsForm& form, int row, const Text<16>& code) {
    for (int other = 0; other < static_cast<int>(form.rows.size()); ++other)
        if (other != row && form.rows[other].rqca == code)
            return true;
    return false;
}

/// The article found by any of its codes takes the row: an associated article is replaced by its primary, a kit keeps
/// only its code, and an article that another row of the page names already changes nothing more. A code that no
/// article has stays as typed.
ErrorCode take_article(FieldCall& call, AgreementRowsForm& form, int row) {
    AgreementRowsRow& shown = form.rows[row];
    Text<16> code = committed(call, shown.rqca);
    if (code.is_blank()) {
        shown = cleared_row();
        call.view.redraw_all();
        return ok;
    }
    DBMGRecord article;
    if (!find_dbmg_by_any_code(code, article))
        return ok;
    TRY(follow_primary_articles(code, article));
    shown.rqca = code;
    if (article.type.get() == ArticleType::Kit) {
        shown = cleared_row();
        shown.rqca = code;
    } else if (!on_page_elsewhere(form, row, code)) {
        // The company's mode of the purchase price as it is now, which another workstation may have changed.
        SystemStatus& status = session().status;
        (void)QRMUpdate_Local_Systatus(status);
        fill_agreement_row(shown, article, status.proposed_purchase_price.get(), status.quantity_decimals.get());
    }
    call.view.redraw_all();
    return ok;
}

/// An expression of the table of discounts is written out as the table has it.
ErrorCode normalise_discount(FieldCall& call) {
    DiscountText text;
    text = std::string_view(reinterpret_cast<const char*>(call.value.data()),
                            std::min<std::size_t>(call.value.size(), text.size()));
    Amount value;
    DiscountText looked_up;
    const ErrorCode kind = parse_discount_expression(text.view(), value, &looked_up);
    TRY(kind);
    if (kind == discount_kind::percentage_from_table && call.value.size() >= looked_up.size())
        std::memcpy(call.value.data(), looked_up.data(), looked_up.size());
    return ok;
}

/// The page's row back into the store, where the other pages keep theirs. The quantities that no page shows stay
/// with the row while it names the same article.
void keep_row(const AgreementRowsForm& form, int row) {
    ArchiveDesc& archive = described_archive(agreements);
    AgreementPageRow* stored = store_row(archive, archive.window.current_page * rows_per_page + row);
    if (!stored)
        return;
    if (stored->shown.rqca != form.rows[row].rqca)
        stored->kept = {};
    stored->shown = form.rows[row];
}

void install_page_procs(ArchiveDesc& archive) {
    if (DialogObject* dialog = open_record_window(archive).dialog)
        WMSetFormFieldProc(*dialog, "FM02"_cc, dbac_rows_field_proc);
}

void enable_import(ArchiveDesc& archive, bool enabled) {
    if (DialogObject* dialog = open_record_window(archive).dialog)
        Item(*dialog, import_button).enable(enabled);
}

/// The rows page shows the store's first page again, as the handler has just filled it.
void show_first_rows_page(ArchiveDesc& archive) {
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
        load_rows_page(archive, open.window, *open.dialog, true);
        show_rows_page_label(archive, open.window, *open.dialog);
    }
}

/// The agreements go by their code, which only a new agreement's user types; their internal number is given by the
/// database from the company's counter. The rows come in pages of 100, with the two quantities that no page shows.
class AgreementWindows : public CodedArchiveSelectors {
public:
    AgreementWindows()
        : CodedArchiveSelectors(
              {.copy_window = "KOAC"_cc, .code_field = "ACCD"_cc, .field_proc = dbac_head_field_proc}) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::describe(archive));
        archive.page_forms = {forms::agreement_head, forms::agreement_rows, 0, 0};
        archive.detail_archive = DBRQRow::archive_code;
        archive.page_row_width = sizeof(AgreementRowsRow);
        archive.page_row_stride = sizeof(AgreementPageRow);
        return ok;
    }
    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        TRY(CodedArchiveSelectors::window_created(archive, data_record));
        install_page_procs(archive);
        return ok;
    }
    ErrorCode set_pages(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::set_pages(archive));
        install_page_procs(archive);
        return ok;
    }
    ErrorCode load(ArchiveDesc& archive) override {
        TRY(CodedArchiveSelectors::load(archive));
        load_agreement_rows(archive);
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        set_record_field_editable(archive, "ACCD"_cc, true);
        if (FormView* head = record_form(archive))
            propose_number(*head);
        load_agreement_rows(archive);
        show_first_rows_page(archive);
        return ok;
    }
    ErrorCode collect(ArchiveDesc& archive) override {
        collect_agreement_rows(archive);
        return ok;
    }
    ErrorCode reset(ArchiveDesc& archive) override {
        enable_import(archive, true);
        return ok;
    }
    // An agreement being changed is not imported into: what is typed would overwrite the rows read.
    ErrorCode edit_started(ArchiveDesc& archive) override {
        enable_import(archive, false);
        return ok;
    }
    ErrorCode item(ArchiveDesc& archive, int, FourCharCode item) override {
        // An import changes the rows as "Modifica" would: it asks the same right, and says so when it is missing.
        if (item != import_button || require_window_right(agreements, Right::Modify) == 0)
            return ok;
        // With the Control key the file's lines name their agreements.
        // What was imported is told to the user, and the agreement written last is shown.
        (void)(has(WMGetModifiers(), ModifierKeys::Control) ? start_agreements_import(archive)
                                                            : start_agreement_import(archive));
        return ok;
    }
    ErrorCode init_row(ArchiveDesc&, ByteSpan row) override {
        if (AgreementPageRow* cleared = record_at<AgreementPageRow>(row))
            *cleared = AgreementPageRow{};
        return ok;
    }
};

} // namespace

ErrorCode follow_primary_articles(Text<16>& code, DBMGRecord& article) {
    std::vector<Text<16>> passed;
    while (article.type.get() == ArticleType::Associated) {
        passed.push_back(article.code);
        const Text<16> primary = article.primary_article;
        // Associated articles that name each other would be followed for ever.
        if (primary.is_blank() || std::ranges::find(passed, primary) != passed.end() ||
            db::value_or_reported(db::find(article, Warehouse::Reference, ArticleKey::by_code, primary)) == 0)
            return msg::linked_article_unreadable;
        code = article.code;
    }
    return ok;
}

void fill_agreement_row(AgreementRowsRow& row, const DBMGRecord& article, ProposedPurchasePrice mode,
                        int quantity_decimals) {
    row.rqca = article.code;
    row.rqaf = article.alternative_code;
    row.rqde = article.description;
    (void)DNFromLong(quantity_decimals, 1, row.rqqt);
    const ProposedPurchase purchase = proposed_purchase_price(article, mode);
    row.rqpa = purchase.price;
    row.rqsa = purchase.discount;
    row.rqpv = article.sale_price;
    row.rqsv = article.promotional_discount;
}

ErrorCode dbac_head_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, agreements))
        return *common;
    if (call.n == field_event::reformatted) {
        propose_number(call.view);
        return ok;
    }
    const AgreementHeadForm* form = call.form<AgreementHeadForm>();
    if (!form)
        return ok;
    switch (call.code) {
        case "ACCD"_cc: return check_agreement_code(call, *form);
        default: return ok;
    }
}

ErrorCode dbac_rows_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, agreements))
        return *common;
    AgreementRowsForm* form = call.form<AgreementRowsForm>();
    if (call.n <= 0 || !form)
        return ok;
    const int row = (call.n - 1) / fields_per_row;
    if (row >= rows_per_page)
        return ok;
    ErrorCode answer = ok;
    switch (call.code) {
        case "RQCA"_cc: answer = take_article(call, *form, row); break;
        case "RQSA"_cc:
        case "RQSV"_cc: answer = normalise_discount(call); break;
        default: break;
    }
    keep_row(*form, row);
    return answer;
}

/// Named by the archive's declaration in resources/warehouse/agreements.res, and called when the warehouse registers.
/// The declaration has no command: agreements open from "Apri Archivio" and from the code fields that name them.
void register_agreements() {
    declare_archive_windows(archive_declaration(declared::archive(agreements)), std::make_shared<AgreementWindows>());
}
