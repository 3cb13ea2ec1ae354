// The payment term of the open document and the charges that follow from it and from the rows: the instalments, the
// collection charges and the automatic transport charges.
#include "app/archives/form_values.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/amounts.h"
#include "records/rules/company_rules.h"
#include "records/rules/instalments.h"

// Each charge of the open document sits in its own field of the head form, and the total in DFTS
// is summed afresh from those fields, not adjusted by differences. The collection and transport
// functions write their own field, DFSN and DFST, and then have the total summed. Applying a
// payment term stores its record in the state, where the collection charges read it, and rebuilds
// the due dates; it does not recompute the collection charges itself.
void sum_document_charges(DocumentWindowState& state, bool redraw) {
    FormView* head = document_head_form(state);
    if (!head)
        return;
    const CompanyRules rules = company_rules();
    AmountPair sum;
    for (const FourCharCode charge : {"DFSI"_cc, "DFST"_cc, "DFSN"_cc, "DFSV"_cc})
        add_amount_pair(rules, shown<AmountPair>(*head, charge), sum);
    if (redraw)
        show(*head, "DFTS"_cc, sum);
    else
        (void)head->set_field("DFTS"_cc, ByteView(bytes_of(sum)));
}

void recompute_collection_charges(DocumentWindowState& state) {
    FormView* head = document_head_form(state);
    if (!head)
        return;
    AmountPair charges;
    // Without a term, or when the calculation gives no result, the pair is shown as it started, so
    // the charges of an earlier term do not stay in DFSN.
    if (state.payment_term) {
        const TBPGRecord& term = *state.payment_term;
        if (const std::optional<AmountPair> computed =
                calc_collection_charges(company_rules(), term.kind.get(), term.instalment_count.get(),
                                        shown<Stored<YesNo>>(*head, "DFAS"_cc).get()))
            charges = *computed;
    }
    show(*head, "DFSN"_cc, charges);
    // DFSN must be written first, because the sum reads the form and not this variable.
    sum_document_charges(state, true);
}

void recompute_transport_charges(DocumentWindowState& state) {
    FormView* head = document_head_form(state);
    if (!head || !state.archive)
        return;
    const TransportChargeMode mode = session().status.transport_charge_mode.get();
    // In any other mode DFST keeps what it holds.
    if (mode != TransportChargeMode::PerArticle && mode != TransportChargeMode::ByBrackets)
        return;
    const CompanyRules rules = company_rules();
    AmountPair sum;
    const int rows = end_of_used_rows(*state.archive);
    for (int row = 0; row < rows; ++row) {
        const DocumentRowEntry& entry = document_row(*state.archive, row);
        if (!entry.in_use() || !entry.is_article() || entry.shown.riqt.is_zero())
            continue;
        // Per article, the sum is the charge itself: a cost of 2.00 on a quantity of 5 adds 10.00.
        // By brackets it gathers the net amounts, from which the charge is looked up after the
        // loop.
        if (mode == TransportChargeMode::PerArticle)
            add_amount_pair(rules, calc_pair_times_quantity(rules, entry.shown.riqt, entry.transport_cost), sum);
        else
            add_amount_pair(rules, entry.net, sum);
    }
    if (mode == TransportChargeMode::ByBrackets) {
        const std::optional<AmountPair> charge = calc_bracket_charges(rules, sum);
        sum = charge.value_or(AmountPair{});
    }
    show(*head, "DFST"_cc, sum);
    sum_document_charges(state, true);
}

void apply_payment_terms(DocumentWindowState& state, const Text<8>& code) {
    if (code.is_blank()) {
        state.payment_term.reset();
        state.due_dates.term = code;
        state.due_dates.table = {};
        return;
    }
    TBPGRecord term;
    if (db::value_or_reported(db::find(term, PaymentTermKey::by_code, code)) == 0) {
        state.payment_term.reset();
        return;
    }
    state.payment_term = term;
    FormView* head = document_head_form(state);
    // The term's discount only fills a blank field; one already there is kept.
    if (head && !term.discount.is_blank() && shown<DiscountText>(*head, "DFSC"_cc).is_blank()) {
        show(*head, "DFSC"_cc, term.discount);
        remember_global_discount(state, term.discount);
        // The rows and the totals take the discount before the instalments are built on them.
        recompute_all_row_totals(state);
        (void)refresh_doc_totals(state);
    }
    const CompanyRules rules = company_rules();
    (void)refresh_due_dates(rules, state.due_dates, document_date(state), &term, state.totals.instalment_taxable(rules),
                            state.totals.vat);
}
