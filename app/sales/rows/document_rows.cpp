// The rows page of the fiscal document window: an article found by any of its codes fills its row, a kit waits for
// its dialog, an associated article gives way to the one it stands for, a repeated article adds to its row with quick
// entry, and what is typed in quantity, price, discount and VAT code keeps the row, the totals and the due dates
// current. Before a save the whole document is checked, warnings after errors.
#include "resources/sales/document_rows.h"

#include "app/archives/amounts.h"
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/discounts.h"
#include "app/archives/form_values.h"
#include "app/archives/percentages.h"
#include "app/archives/record_window_access.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreements.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "app/warehouse/lots/lot_dialog.h"
#include "database/database.h"
#include "database/errors.h"
#include "framework/ui/shell/event_loop.h"
#include "records/orders/dbor.h"
#include "records/rules/fiscal_documents.h"
#include "resources/archives/lookups.h"
#include "resources/sales/document_detail.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

Quantity one_unit() {
    Quantity one;
    (void)DNFromLong(session().status.quantity_decimals.get(), 1, one);
    return one;
}

bool quick_entry() { return has(session().status.scanner.get(), ScannerFlags::Enabled); }

int store_row_of(const DocumentWindowState& state, int page_row) {
    return state.archive->window.current_page * document_page_rows + page_row;
}

/// The first row before `row`, on any page, with the same article; -1 when none.
int find_same_article_row(DocumentWindowState& state, int row, const Text<16>& code) {
    for (int n = 0; n < row; ++n)
        if (document_row(*state.archive, n).shown.rica == code)
            return n;
    return -1;
}

/// The article's texts as text rows below its row: the notes (in whole lines, at most 1,024 characters), then the
/// extended description, which so ends up right below the article.
void insert_article_texts(DocumentWindowState& state, const DBMGRecord& article) {
    const ArticleTextFlags texts = session().status.article_texts.get();
    if (has(texts, ArticleTextFlags::Notes)) {
        std::string notes;
        if (read_dbmg_notes_text(article.code, 1024, true, notes).succeeded() &&
            notes.find_first_not_of(' ') != std::string::npos)
            (void)insert_description_rows(state, notes);
    }
    if (has(texts, ArticleTextFlags::ExtraDescription)) {
        const std::string_view extended = article.long_description.trimmed();
        if (!extended.empty())
            (void)insert_description_rows(state, extended);
    }
}

/// A new row of the article: filled, its texts below it, one unit more with quick entry, the dimensions asked where
/// the article comes in packages.
void new_article_row(DocumentWindowState& state, FieldCall& call, int row, const DBMGRecord& article, RecordId id,
                     bool lots_active) {
    ArchiveDesc& archive = *state.archive;
    {
        DocumentRowEntry& entry = document_row(archive, row);
        entry.shown.rica = article.code;
        entry.article_id = static_cast<std::int32_t>(id);
        entry.flags = entry.flags.get() | DocumentRowFlags::InUse;
    }
    fill_doc_row_from_article(state, row, article, lots_active);
    set_new_row_lot_mark(state, row, lots_active);
    insert_article_texts(state, article);
    // The texts may have grown the store: the entry is taken again.
    DocumentRowEntry& entry = document_row(archive, row);
    if (quick_entry()) {
        Quantity quantity = entry.shown.riqt;
        add_quantity(one_unit(), quantity);
        entry.shown.riqt = quantity;
        if (entry.lot_flag.get() == document_article_uses_lots)
            update_row_lot_mark(state, row, lots_active);
    }
    if ((program_prefs().client_flags.get() & document_option::dimensions_dialog) != 0 &&
        article.is_packaged.get() == YesNo::Yes) {
        state.dialog_row = row;
        (void)open_sub_dialog(archive, SubDialog::BaseHeight);
        if (state.dimensions_set_quantity)
            entry.shown.riqt = one_unit();
    }
    complete_doc_row_from_article(state, row, article, id);
    if (quick_entry())
        FMSetFieldReply(call.view, document_row_fields);
}

/// One unit more of the article on its earlier row; the row typed into is emptied.
void add_to_earlier_row(DocumentWindowState& state, FieldCall& call, int row, int earlier, const DBMGRecord& article,
                        RecordId id, bool lots_active) {
    SHBeep();
    if (earlier != row) {
        clear_doc_row_entry(state, row);
        show_document_row(state, row);
        refresh_row_figures(state, row);
    }
    DocumentRowEntry& target = document_row(*state.archive, earlier);
    Quantity quantity = target.shown.riqt;
    add_quantity(one_unit(), quantity);
    target.shown.riqt = quantity;
    update_row_lot_mark(state, earlier, lots_active);
    complete_doc_row_from_article(state, earlier, article, id);
    show_document_row(state, earlier);
    FMSetFieldReply(call.view, 0);
}

ErrorCode article_typed(DocumentWindowState& state, FieldCall& call, int page_row) {
    ArchiveDesc& archive = *state.archive;
    SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(status);
    const int row = store_row_of(state, page_row);
    Text<16> code = document_row(archive, row).shown.rica;

    if (code[0] == '#') {
        // A text row: its text comes from the description dialog.
        DocumentRowEntry& entry = document_row(archive, row);
        entry.shown.rica = text_row_code;
        entry.shown.risl = document_lot_none;
        entry.article_id = -1;
        entry.flags = entry.flags.get() | DocumentRowFlags::InUse;
        show_document_row(state, row);
        state.current_row = page_row;
        state.description_rows_opened = 1;
        open_descriptive_rows(state);
        return ok;
    }
    if (code.is_blank()) {
        clear_doc_row_entry(state, row);
        show_document_row(state, row);
        refresh_row_figures(state, row);
        if (quick_entry())
            FMSetFieldReply(call.view, 0);
        return ok;
    }

    const Text<16> typed = code;
    DBMGRecord article;
    if (!find_dbmg_by_any_code(code, article))
        return msg::code_not_found;
    document_row(archive, row).shown.rica = code;
    // An associated article stands for its primary one, which the row takes; a ring of them is refused.
    TRY(follow_primary_articles(code, article));
    const RecordId id = db::value_or_reported(db::find(article, document_warehouse(state), ArticleKey::by_code, code));
    if (id < 1)
        return msg::code_not_found;
    document_row(archive, row).shown.rica = article.code;
    const bool lots_active = document_lots_active(state, document_date(state));

    if (article.type.get() == ArticleType::Kit) {
        // The kit becomes its components once the user has said how many kits: the row waits for the dialog.
        state.current_row = page_row;
        state.dialog_row = row;
        show_document_row(state, row);
        (void)open_sub_dialog(archive, SubDialog::Kit);
        FMSetFieldReply(call.view, 0);
        return ok;
    }
    if (offer_row_alternatives(archive, state.alternatives, typed, article.code)) {
        FMSetFieldReply(call.view, 0);
        show_document_row(state, row);
        return ok;
    }
    const int earlier = quick_entry() ? find_same_article_row(state, row, article.code) : -1;
    if (earlier >= 0) {
        add_to_earlier_row(state, call, row, earlier, article, id, lots_active);
    } else {
        state.current_row = page_row;
        new_article_row(state, call, row, article, id, lots_active);
    }
    redraw_doc_rows(state);
    if (current_store_row(state) == row)
        refresh_row_figures(state, row);
    return ok;
}

/// What follows any change of a row's figures: the row, its commissions and stock figures, the document's totals.
void row_figures_changed(DocumentWindowState& state, int row) {
    compute_row_commissions(state, document_row(*state.archive, row), nullptr);
    refresh_row_figures(state, row);
}

ErrorCode discount_typed(DocumentWindowState& state, int row) {
    DocumentRowEntry& entry = document_row(*state.archive, row);
    Amount value;
    DiscountText looked_up;
    const ErrorCode parsed = parse_discount_expression(entry.shown.risc.view(), value, &looked_up);
    if (parsed.failed())
        return parsed;
    if (parsed.value() == discount_kind::percentage_from_table.value())
        entry.shown.risc = Text<12>(looked_up.view());
    TRY(row_totals_with_global_discount(state, entry));
    row_figures_changed(state, row);
    refresh_doc_totals_and_payment(state);
    return ok;
}

void price_typed(DocumentWindowState& state, int row) {
    DocumentRowEntry& entry = document_row(*state.archive, row);
    if ((program_prefs().sales_document_options.get() & document_option::prices_include_vat) != 0 &&
        entry.vat_rate.is_positive()) {
        // The price was typed with its VAT: the row keeps it without.
        const AmountPair vat{
            calc_included_percent(entry.vat_rate, entry.shown.ripu.first, AccountCurrency::Lire, Precision::Prices),
            calc_included_percent(entry.vat_rate, entry.shown.ripu.second, AccountCurrency::Euro, Precision::Prices)};
        subtract_price_pair(vat, entry.shown.ripu);
    }
}

/// With its option, a price typed for a customer with a class becomes the class's price of the article.
void remember_class_price(DocumentWindowState& state, const DocumentRowEntry& entry) {
    if ((program_prefs().feature_flags.get() & document_option::typed_price_is_class_price) != 0 &&
        state.discount_class != 0 && entry.is_article())
        (void)set_class_article_price(entry.shown.rica, entry.shown.ripu, shown_head(state).customer);
}

void vat_code_typed(DocumentWindowState& state, int row) {
    DocumentRowEntry& entry = document_row(*state.archive, row);
    if (entry.shown.rici.is_blank()) {
        entry.vat_rate = Percent{};
        entry.flags = entry.flags.get() & ~DocumentRowFlags::HasVatCode;
    } else {
        entry.vat_rate = get_vat_rate(entry.shown.rici);
        entry.flags = entry.flags.get() | DocumentRowFlags::HasVatCode;
    }
}

void quantity_typed(DocumentWindowState& state, int row) {
    DocumentRowEntry& entry = document_row(*state.archive, row);
    if (!entry.shown.riqt.is_zero())
        check_min_sale_quantity(state, row);
    if (document_row(*state.archive, row).lot_flag.get() == document_article_uses_lots)
        update_row_lot_mark(state, row, document_lots_active(state, document_date(state)));
}

/// Quantity, price and VAT code: the row's amounts again, then what depends on them.
ErrorCode figure_typed(DocumentWindowState& state, FourCharCode field, int row) {
    const DocumentRowEntry before = document_row(*state.archive, row);
    switch (field) {
        case "RIPU"_cc: price_typed(state, row); break;
        case "RICI"_cc: vat_code_typed(state, row); break;
        case "RIQT"_cc: quantity_typed(state, row); break;
        default: break;
    }
    DocumentRowEntry& entry = document_row(*state.archive, row);
    if (const ErrorCode amounts = row_totals_with_global_discount(state, entry); amounts.failed()) {
        // A refused figure changes nothing else of the row: the field keeps what was typed, to be corrected.
        const DocumentRowsRow typed = entry.shown;
        entry = before;
        entry.shown = typed;
        return amounts;
    }
    if (field == "RIPU"_cc)
        remember_class_price(state, entry);
    row_figures_changed(state, row);
    if (field == "RIQT"_cc)
        refresh_parcel_totals(state, true);
    if (field == "RIQT"_cc || field == "RIPU"_cc)
        recompute_transport_charges(state);
    refresh_doc_totals_and_payment(state);
    return ok;
}

/// A line of the page focused: when it is another row, it becomes the current one, with its figures and number.
void focus_doc_row(DocumentWindowState& state, int page_row) {
    if (page_row == state.current_row)
        return;
    state.current_row = page_row;
    const int row = store_row_of(state, page_row);
    refresh_row_figures(state, row);
    if (FormView* detail = document_detail_form(state))
        show(*detail, "RIGA"_cc, Int32(row + 1));
}

/// The caret entered a line: the row focused, and the lots button for it.
void row_entered(DocumentWindowState& state, int field) {
    focus_doc_row(state, std::max(field - 1, 0) / document_row_fields);
    refresh_lot_button(state);
}

ErrorCode rows_proc(DocumentWindowState& state, FieldCall& call) {
    if (!state.archive)
        return ok;
    switch (call.n) {
        case field_event::entered: row_entered(state, call.selection[0]); return ok;
        case field_event::reformatted:
            if (FormView* detail = document_detail_form(state))
                show(*detail, "RIGA"_cc, Int32(1));
            return ok;
        case field_event::leaving:
        case field_event::selection: return check_document_before_save(state);
        default: break;
    }
    DocumentRowsForm* form = call.form<DocumentRowsForm>();
    const int page_row = (call.n - 1) / document_row_fields;
    if (call.n < 0 || !form || page_row >= document_page_rows)
        return ok;
    const int row = store_row_of(state, page_row);
    if (!ensure_document_rows(state, row + 1))
        return ER_NO_MEMORY;
    // What was typed goes into the row's entry, which the rest works on and gives back to the page.
    document_row(*state.archive, row).shown = form->rows[page_row];
    ErrorCode answer = ok;
    switch (call.code) {
        case "RICA"_cc:
            answer = article_typed(state, call, page_row);
            if (state.lot_dialog)
                state.lot_dialog->working.clear();
            refresh_parcel_totals(state, true);
            recompute_transport_charges(state);
            refresh_doc_totals_and_payment(state);
            break;
        case "RISC"_cc: answer = discount_typed(state, row); break;
        case "RIPU"_cc:
        case "RICI"_cc:
        case "RIQT"_cc: answer = figure_typed(state, call.code, row); break;
        default: break;
    }
    if (answer.failed()) {
        // A refused field keeps its text; the row keeps its last good figures.
        document_row(*state.archive, row).shown = form->rows[page_row];
        return answer;
    }
    if (row < document_row_count(*state.archive))
        form->rows[page_row] = document_row(*state.archive, row).shown;
    return answer;
}

std::vector<DBRIRow> rows_of_goods(DocumentWindowState& state) {
    std::vector<DBRIRow> rows;
    const int count = document_row_count(*state.archive);
    for (int n = 0; n < count; ++n)
        if (const DocumentRowEntry& entry = document_row(*state.archive, n); entry.is_article()) {
            DBRIRow row{};
            row.article = entry.shown.rica;
            rows.push_back(row);
        }
    return rows;
}

void note(DocumentProblems& problems, ErrorCode found) {
    if (found.value() == 0)
        return;
    if (is_warning(found))
        problems.warnings.push_back(found);
    else if (problems.error.value() == 0)
        problems.error = found;
}

} // namespace

FieldProc doc_rows_field_proc(DocumentWindowState& state) {
    DocumentWindowState* shared = &state;
    return [shared](FieldCall& call) { return rows_proc(*shared, call); };
}

DocumentProblems find_document_problems(DocumentWindowState& state) {
    DocumentProblems problems;
    if (!state.archive)
        return problems;
    ArchiveDesc& archive = *state.archive;
    const DocumentKind kind = state.kind();

    // A definitive invoice's summary stays as it was printed.
    const bool summary_fixed = kind == DocumentKind::Invoice || kind == DocumentKind::CreditNote ||
                               kind == DocumentKind::DebitNote || kind == DocumentKind::InvoiceReceipt;
    if (!state.is_new() && summary_fixed && has(state.flags, DocumentFlags::Definitive) &&
        (program_prefs().client_flags.get() & document_option::definitive_summary_changes) == 0 &&
        std::memcmp(state.summary.lines.data(), state.loaded_summary.data(), sizeof(state.loaded_summary)) != 0)
        note(problems, msg::definitive_summary_changed);

    DBDFRecord head = shown_head(state);
    const bool agent_required =
        (program_prefs().feature_flags.get() & document_option::agent_required) != 0 || is_customer_edition();
    if (agent_required && head.agent.is_blank())
        note(problems, msg::document_agent_required);

    // Lots are asked for only where the document makes a stock movement of its own.
    head.kind = kind;
    const DayNumber date = document_date(state);
    if (document_lots_active(state, date) && has_stock_movement(head, rows_of_goods(state)))
        note(problems, check_row_lots_complete(state));

    if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
        std::vector<ErrorCode> warnings;
        const ErrorCode checked = save_archive_form(open.window, *open.dialog, archive.code, &warnings);
        for (const ErrorCode warning : warnings)
            note(problems, warning);
        // Figures that the collect refused have been shown already; the save stops without a second box.
        if (checked == ER_CANCELLED)
            note(problems, ErrorCode(field_answer::refused));
        else if (!is_warning(checked))
            note(problems, checked);
    }

    bool any_row = false;
    bool without_quantity = false;
    bool without_price = false;
    const int count = document_row_count(archive);
    for (int n = 0; n < count; ++n) {
        const DocumentRowEntry& entry = document_row(archive, n);
        if (entry.is_blank())
            continue;
        any_row = true;
        if (!entry.is_article())
            continue;
        without_quantity = without_quantity || entry.shown.riqt.is_zero();
        without_price = without_price || (kind != DocumentKind::DeliveryNote && price_is_zero(entry.shown.ripu));
    }
    if (without_quantity)
        note(problems, msg::row_without_quantity);
    if (without_price)
        note(problems, msg::row_without_price);
    if (!any_row)
        note(problems, msg::document_without_rows);

    note(problems, check_date_in_fiscal_year(date));
    return problems;
}

ErrorCode check_document_before_save(DocumentWindowState& state) {
    // Figures that cannot be computed refuse the save; their message has been shown already.
    if (refresh_doc_totals(state).failed())
        return field_answer::refused;
    const DocumentProblems problems = find_document_problems(state);
    if (problems.error.value() != 0)
        return problems.error;
    if (problems.warnings.size() > 1)
        return show_warnings(problems.warnings) == 1 ? ErrorCode(field_answer::refused) : ok;
    if (problems.warnings.size() == 1)
        return show_message_by_code(problems.warnings.front()) > 0 ? ErrorCode(field_answer::refused) : ok;
    return ok;
}

void refresh_doc_totals_and_payment(DocumentWindowState& state) {
    // A failure keeps the last good figures, and the due dates that go with them.
    if (refresh_doc_totals(state).failed())
        return;
    apply_payment_terms(state, shown_head(state).payment_term);
    show_doc_due_dates(state);
}

void recompute_all_row_totals(DocumentWindowState& state) {
    if (!state.archive)
        return;
    const int count = document_row_count(*state.archive);
    for (int n = 0; n < count; ++n)
        if (DocumentRowEntry& entry = document_row(*state.archive, n); entry.is_article())
            (void)row_totals_with_global_discount(state, entry);
}

void open_row_order(DocumentWindowState& state) {
    if (!state.archive)
        return;
    const int row = current_store_row(state);
    if (row >= document_row_count(*state.archive) || document_row(*state.archive, row).shown.rino.get() == 0) {
        SHBeep();
        return;
    }
    const Int32 order = document_row(*state.archive, row).shown.rino;
    (void)open_archive_record_by_key(DBORRecord::archive_code, CustomerOrderKey::by_number.number, bytes_of(order));
}
