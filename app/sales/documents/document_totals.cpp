// The figures of the open fiscal document as its window shows them: the VAT summary page, the totals below the row
// detail, the stamp duty, what falls due and what is to pay at once, and the first instalments in the head. The
// figures themselves come from the rules of document totals; a failure keeps the last good ones on the pages.
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "framework/ui/dialogs/item.h"
#include "records/rules/document_records.h"
#include "records/rules/instalments.h"
#include "resources/sales/document_detail.h"

#include <vector>

VatSummarySettings document_summary_settings() {
    const SystemStatus& status = session().status;
    const Percent fixed_rate = status.charges_vat_code.is_blank() ? Percent{} : get_vat_rate(status.charges_vat_code);
    VatSummarySettings settings = vat_summary_settings(status, fixed_rate);
    const ProgramPrefs& prefs = program_prefs();
    settings.charges_on_old_rate_before_2011 = (prefs.feature_flags.get() & document_option::charges_on_old_rate) != 0;
    settings.only_vat_keeps_amounts =
        (prefs.sales_document_options.get() & document_option::only_vat_keeps_amounts) != 0;
    return settings;
}

ErrorCode refuse_document_figures(ErrorCode failure) {
    // Not a warning to go on from: figures that cannot be computed are not stored.
    (void)show_message_box(message_text(document_figures_message(failure)), 1, ButtonSet::Error);
    return ER_CANCELLED;
}

namespace {

const TBPGRecord* window_term(const DocumentWindowState& state) {
    return state.payment_term ? &*state.payment_term : nullptr;
}

void show_summary_page(DocumentWindowState& state) {
    FormView* page = document_summary_form(state);
    DocumentVatSummaryForm* form = page ? page->form<DocumentVatSummaryForm>() : nullptr;
    if (!form)
        return;
    for (int n = 0; n < vat_summary_line_count; ++n) {
        const VatSummaryLine& line = state.summary.lines[n];
        form->rows[n] = {.riai = line.code,
                         .rilm = line.gross,
                         .rils = line.discounted,
                         .risc = line.discount,
                         .rini = line.taxable,
                         .riiv = line.vat};
    }
    (void)page->update_field(0);
}

void show_totals(DocumentWindowState& state) {
    const DocumentTotals& totals = state.totals;
    if (FormView* detail = document_detail_form(state)) {
        show(*detail, "RITI"_cc, totals.taxable);
        show(*detail, "RITV"_cc, totals.vat);
        show(*detail, "DFSB"_cc, totals.stamp.amount);
        show(*detail, "RITF"_cc, totals.total);
        show(*detail, "DFA1"_cc, totals.advances);
        show(*detail, "DFE1"_cc, totals.overdue);
        show(*detail, "RIIS"_cc, totals.due);
        show(*detail, "RIDP"_cc, totals.to_pay);
        show(*detail, "MART"_cc, totals.margin);
        show(*detail, "CRTO"_cc, totals.cost);
    }
    // The head stores the stamp duty, and shows the totals where its form has them.
    if (FormView* head = document_head_form(state)) {
        show(*head, "DFSB"_cc, totals.stamp.amount);
        show(*head, "DFIM"_cc, totals.taxable);
        show(*head, "DFIV"_cc, totals.vat);
        show(*head, "DFTO"_cc, totals.total);
    }
}

} // namespace

ErrorOr<DocumentFigures> compute_doc_vat_summary(const DocumentWindowState& state, const CompanyRules& rules,
                                                 const DBDFRecord& head) {
    const TBPGRecord* term = window_term(state);
    std::vector<DocumentRowInput> rows;
    const int used = end_of_used_rows(*state.archive);
    rows.reserve(static_cast<std::size_t>(used));
    for (int n = 0; n < used; ++n)
        if (const DocumentRowEntry& entry = document_row(*state.archive, n); entry.in_use() && !entry.is_blank())
            rows.push_back(row_input(entry));

    VatSummaryHead summary_head = vat_summary_head(rules, head, state.only_vat);
    summary_head.global_discount = state.global_discount;
    DocumentTotalsHead totals_head = document_totals_head(rules, head, term, session().status.reference_currency.get());
    // A stamp that the window computed last is still the computed one, to be cleared when the term no longer calls
    // for it; one typed in the head is kept.
    if (state.totals.stamp.computed && state.totals.stamp.amount == head.stamp_duty)
        totals_head.stamp.computed = true;

    return compute_document_figures(rules, document_summary_settings(), rows, summary_head, totals_head, term);
}

ErrorCode refresh_doc_totals(DocumentWindowState& state) {
    if (!state.archive)
        return ok;
    const CompanyRules rules = company_rules();
    const DBDFRecord head = shown_head(state);
    const TBPGRecord* term = window_term(state);
    const ErrorOr<DocumentFigures> figures = compute_doc_vat_summary(state, rules, head);
    if (figures.failed())
        return refuse_document_figures(figures.error());
    state.summary = figures.value().summary;
    state.totals = figures.value().totals;
    show_summary_page(state);
    show_totals(state);

    (void)refresh_due_dates(rules, state.due_dates, head.date, term, state.totals.instalment_taxable(rules),
                            state.totals.vat);
    show_doc_due_dates(state);
    return ok;
}

void set_doc_due_dates(DocumentWindowState& state, const DBDFRecord& head) {
    state.due_dates = stored_due_dates(company_rules(), head);
}

void show_doc_due_dates(DocumentWindowState& state) {
    FormView* head = document_head_form(state);
    if (!head)
        return;
    constexpr FourCharCode dates[] = {"DFS1"_cc, "DFS2"_cc, "DFS3"_cc};
    constexpr FourCharCode amounts[] = {"DFI1"_cc, "DFI2"_cc, "DFI3"_cc};
    for (int n = 0; n < 3; ++n) {
        const InstalmentEntry& instalment = state.due_dates.table[static_cast<std::size_t>(n)];
        show(*head, dates[n], instalment.due);
        show(*head, amounts[n], instalment.amount);
    }
}

void enable_due_dates_button(DocumentWindowState& state) {
    DialogObject* dialog = state.archive ? RecordWindowPages{state.archive}.dialog() : nullptr;
    if (!dialog)
        return;
    const TBPGRecord* term = window_term(state);
    Item(*dialog, "SCAD"_cc).enable(term != nullptr && due_date_source_of(*term) == DueDateSource::Preset);
}

void clear_doc_payment_terms(DocumentWindowState& state) {
    state.payment_term.reset();
    state.due_dates = DueDateCache{};
    show_doc_due_dates(state);
    enable_due_dates_button(state);
}

FieldProc vat_page_field_proc(DocumentWindowState&) {
    // Every line is computed: the page only shows them.
    return [](FieldCall&) -> ErrorCode { return ok; };
}
