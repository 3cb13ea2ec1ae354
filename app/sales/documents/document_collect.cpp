// A fiscal document out of its window before a write: the head as the forms show it with what they do not show, its
// kind, state and figures, the stored rows from the entries and the lots that go with them; and the two dialogs of
// the window that rest on the same figures, "Scadenze" and "Descrizione".
#include "app/archives/amounts.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/sub_dialogs.h"
#include "app/ledger/open_items/preset_due_dates.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/document_records.h"
#include "records/rules/fiscal_documents.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool works_on_previous_year() { return session().fiscal_year == FiscalYear::Previous; }

/// The rows as a save would store them, with their codes alone: what says whether the document moves stock.
std::vector<DBRIRow> coded_rows(const DocumentWindowState& state) {
    std::vector<DBRIRow> rows;
    ArchiveDesc& archive = *state.archive;
    for (int n = 0; n < document_row_count(archive); ++n)
        if (const DocumentRowEntry& entry = document_row(archive, n); !entry.is_blank()) {
            DBRIRow row{};
            row.article = entry.shown.rica;
            rows.push_back(row);
        }
    return rows;
}

} // namespace

void keep_unshown_head_bytes(DBDFRecord& head, const DBDFRecord& loaded, FieldTable shown) {
    std::array<bool, sizeof(DBDFRecord)> covered{};
    for (const FormField& field : DBDFRecord::layout().fields) {
        if (FVFindField(shown, field.id.get()).failed())
            continue;
        const std::size_t offset = field.offset.get();
        const std::size_t end = std::min(offset + std::size_t{field.size.get()} * field.count.get(), covered.size());
        for (std::size_t at = offset; at < end; ++at)
            covered[at] = true;
    }
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&head);
    const std::uint8_t* before = reinterpret_cast<const std::uint8_t*>(&loaded);
    // The record's common head is the program's own.
    for (std::size_t at = sizeof head.head; at < covered.size(); ++at)
        if (!covered[at])
            bytes[at] = before[at];
}

ErrorOr<DBRIRow> stored_document_row(const CompanyRules& rules, const DocumentRowEntry& entry,
                                     std::string_view global_discount) {
    const ErrorOr<DocumentRowFigures> figures = compute_document_row(rules, row_input(entry), global_discount);
    if (figures.failed())
        return figures.error();
    DBRIRow row{};
    row.article_number = entry.article_id;
    row.article = entry.shown.rica;
    row.description = entry.shown.ride;
    row.unit = entry.shown.rium;
    row.quantity = entry.shown.riqt;
    row.unit_price = entry.shown.ripu;
    row.discount = entry.shown.risc;
    row.vat_code = entry.shown.rici;
    row.counter_account = entry.counter_account;
    row.order_mark = entry.order_mark;
    row.order = entry.shown.rino;
    row.order_row = entry.shown.riro;
    row.order_document_number = entry.order_document_number;
    row.agent = entry.agent;
    row.fixed_commission = entry.fixed_commission;
    row.variable_commission = entry.variable_commission;
    row.category = entry.category;
    row.reference = entry.reference;
    row.product_type = entry.product_type;
    row.increase = entry.markup;
    row.vat_rate = entry.vat_rate;
    row.order_document_row = entry.order_document_row;
    row.order_document_quantity = entry.order_document_quantity;
    row.print_mask = entry.print_mask;
    row.purchase_price = entry.purchase_price;
    row.sale_price = entry.sale_price;
    row.agreement = entry.agreement;
    row.reference_cost = entry.reference_cost;
    store_row_figures(figures.value(), row);
    return row;
}

ErrorCode collect_document_for_save(DocumentWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const OpenRecordWindow open = open_record_window(archive);
    // The rows as typed: a check on leaving a form comes before the window keeps its page.
    if (open.dialog)
        store_rows_page(archive, *open.dialog);
    DBDFRecord& head = archive.record_of<DBDFRecord>();
    if (open.dialog)
        keep_unshown_head_bytes(head, state.loaded_head, page_image(*open.dialog, "FM01"_cc).fields);
    else
        keep_unshown_head_bytes(head, state.loaded_head, {});
    take_detail_head_fields(state, head);

    // The number is given by the definitive print: until then a document keeps the one it was loaded with.
    head.number = state.loaded_head.number;
    if (state.type) {
        head.type = state.type->code;
        head.kind = state.type->kind;
    }
    // Goods brought in from till receipts moved at the till: a document that takes them, new or stored, moves none of
    // its goods again, whatever causal it is given later.
    DocumentFlags flags =
        state.is_new() ? (works_on_previous_year() ? DocumentFlags::PreviousYear : DocumentFlags::None) : state.flags;
    if (state.from_receipts)
        flags = flags | DocumentFlags::Deferred | DocumentFlags::FromReceipts;
    head.flags = flags;
    head.transport_by = state.transport_by;
    head.zone = state.customer_zone;
    head.customer_group = state.customer_group;

    const CompanyRules rules = company_rules();
    std::vector<DBRIRow> rows;
    std::vector<ArticleUnits> units;
    for (int n = 0; n < document_row_count(archive); ++n) {
        const DocumentRowEntry& entry = document_row(archive, n);
        if (entry.is_blank())
            continue;
        const ErrorOr<DBRIRow> row = stored_document_row(rules, entry, state.global_discount.view());
        if (row.failed())
            return refuse_document_figures(row.error());
        rows.push_back(row.value());
        units.push_back({.fiscal = entry.article_unit, .second = entry.second_unit, .factor = entry.conversion_factor});
    }

    // What is stored is what the rules give for these rows and this head, whatever was last shown.
    const TBPGRecord* term = state.payment_term ? &*state.payment_term : nullptr;
    const ErrorOr<DocumentFigures> figures =
        compute_stored_document_figures(rules, document_summary_settings(), head, rows, term, state.only_vat,
                                        rules.currency_of(session().fiscal_year), units);
    if (figures.failed())
        return refuse_document_figures(figures.error());
    const DocumentTotals& totals = figures.value().totals;
    (void)refresh_due_dates(rules, state.due_dates, head.date, term, totals.instalment_taxable(rules), totals.vat);
    store_document_figures(figures.value(), state.due_dates, head);

    const bool moves = has_stock_movement(head, rows);
    set_window_rows(archive, rows);
    if (moves && document_lots_active(state, head.date))
        archive.window.request_extra = db::movement_lots(document_lots_of(state)).extra;
    else
        archive.window.request_extra.clear();
    return ok;
}

bool document_makes_movement(const DocumentWindowState& state) {
    DBDFRecord head = shown_head(state);
    if (state.type)
        head.kind = state.type->kind;
    // The document takes its flags at the save, as the collect gives them: with receipts brought in, it moves nothing.
    if (!state.is_new())
        head.flags = state.flags;
    if (state.from_receipts)
        head.flags = head.flags.get() | DocumentFlags::Deferred | DocumentFlags::FromReceipts;
    return has_stock_movement(head, coded_rows(state));
}

void open_preset_instalments(DocumentWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const CompanyRules rules = company_rules();
    const TBPGRecord* term = state.payment_term ? &*state.payment_term : nullptr;
    const AmountPair taxable = state.totals.instalment_taxable(rules);
    (void)refresh_due_dates(rules, state.due_dates, document_date(state), term, taxable, state.totals.vat);
    if (!state.preset_due_dates)
        state.preset_due_dates = archive.window.states.share<PresetDueDates>();
    PresetDueDates& shown = *state.preset_due_dates;
    shown = PresetDueDates{};
    shown.taxable = taxable;
    shown.vat = state.totals.vat;
    shown.instalments = state.due_dates.table;
    for (const InstalmentEntry& instalment : state.due_dates.table)
        add_amount_pair(instalment.amount, shown.total);
    if (shown.total.first.is_zero() && shown.total.second.is_zero()) {
        shown.total = taxable;
        add_amount_pair(state.totals.vat, shown.total);
    }
    (void)open_preset_due_dates(state.preset_due_dates, archive);
}

void take_preset_instalments(DocumentWindowState& state) {
    if (!state.preset_due_dates)
        return;
    state.due_dates.table = state.preset_due_dates->instalments;
    show_doc_due_dates(state);
}

void open_descriptive_rows(DocumentWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog)
        store_rows_page(archive, *open.dialog);
    const bool several = has(WMGetModifiers(), ModifierKeys::Control);
    SubDialogState& shared = sub_dialogs(archive);
    shared.rows.fill(Text<description_width>());
    shared.row_flags.fill(static_cast<PrintOn>(print_everywhere));
    const int first = current_store_row(state);
    const int count = document_row_count(archive);
    // What the dialog gives back goes into as many rows as it was opened on.
    state.description_rows_opened = 1;
    if (first < count) {
        const DocumentRowEntry& current = document_row(archive, first);
        shared.rows[0] = current.shown.ride;
        shared.row_flags[0] = static_cast<PrintOn>(current.print_mask.get());
        // With Ctrl the text rows that follow come too, up to twelve lines in all.
        constexpr int most_lines = 12;
        for (int line = 1; several && line < most_lines && first + line < count; ++line) {
            const DocumentRowEntry& next = document_row(archive, first + line);
            if (!next.is_text())
                break;
            shared.rows[static_cast<std::size_t>(line)] = next.shown.ride;
            state.description_rows_opened = line + 1;
        }
    }
    (void)open_sub_dialog(archive, several ? SubDialog::DescriptionText : SubDialog::DescriptionRows);
}
