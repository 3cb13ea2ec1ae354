// Which supplier instalments a run of payment orders pays, and the proposals that window 1630 shows of them.
#include "app/ledger/payments/payment_orders.h"
#include "app/shell/dictionary.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"

#include <array>

// Builds the list of supplier instalments that a payment run covers. A selection read from the
// options form drives a scan of the open items. The scan tests codes, term, state, kind and
// conditions and puts the items that pass into a DueList. The list is then sorted by date and
// walked once to make either the window's proposals or payment lines. Due dates are tested only on
// that second walk, because one item may have instalments inside and outside the range. Selecting
// must therefore come before collecting, with the same selection and DueList.
PaymentKind payment_kind_of_choice(int choice) {
    static constexpr std::array kinds = {PaymentKind::BankTransfer, PaymentKind::BankReceipt,
                                         PaymentKind::DirectDebit,  PaymentKind::DirectRemittance,
                                         PaymentKind::Draft,        PaymentKind::PromissoryNote};
    if (choice < 1 || choice > static_cast<int>(kinds.size()))
        return PaymentKind::Cash;
    return kinds[choice - 1];
}

// With neither flag set the state is not tested and the item passes; with just one set, only items
// in that state pass.
bool passes_payment_state(std::uint32_t flags, PaymentState state) {
    const bool normal = (flags & payment_state_flags::normal) != 0;
    const bool suspended = (flags & payment_state_flags::suspended) != 0;
    if (normal == suspended)
        return !normal;
    return normal ? state == PaymentState::Normal : state == PaymentState::Suspended;
}

bool PaymentSelection::passes_kind(PaymentKind term_kind) const {
    switch (mode) {
        case PaymentTypeMode::OnlyType: return term_kind == kind;
        case PaymentTypeMode::ExceptType: return term_kind != kind;
        case PaymentTypeMode::AllTypes: return true;
    }
    // Reached only by a mode outside the three named values, which then restricts nothing.
    return true;
}

PaymentSelection read_payment_selection(const PaymentOrdersData& data, const PaymentOrdersSelectionForm& block,
                                        ByteView conditions) {
    PaymentSelection selection;
    // The form's number is brought into range before the cast, so a 0 becomes 1 and a number that
    // is too high becomes AllTypes.
    selection.mode =
        static_cast<PaymentTypeMode>(std::clamp<int>(data.mode, 1, to_underlying(PaymentTypeMode::AllTypes)));
    // Clamped to 1..6, so the Cash fallback is not reached from here: 0 gives BankTransfer and 9
    // gives PromissoryNote.
    selection.kind = payment_kind_of_choice(std::clamp<int>(data.kind, 1, 6));
    selection.states = data.states.get();
    selection.cbi_file = data.cbi_file.get() != 0;
    selection.entries = data.entries.get() != 0;
    selection.form = data.form.get() == to_underlying(PaymentForm::Order) ? PaymentForm::Order : PaymentForm::List;
    selection.close_ends(block.ddat, block.adat, block.dcod, block.acod);
    selection.payment_term = block.caus;
    selection.company_bank = block.baas;
    selection.execution = block.dtes;
    selection.value_date = block.dtva;
    selection.entry_date = block.indt;
    selection.conditions = conditions;
    return selection;
}

namespace {

// A blank code fails as well, since it does not start with the letter.
bool is_supplier(const Text<6>& code) { return code.view().starts_with('F'); }

/// The tests that need only the item: a supplier's, still open, within the codes and of the term and state asked.
bool item_is_wanted(const CompanyRules& rules, const PaymentSelection& selection, const DBPARecord& item) {
    // A blank term in the selection leaves the item's term untested; otherwise the two must be
    // equal.
    return is_supplier(item.party) && !balance_half(rules, item.balance).is_zero() &&
           selection.within_codes(item.party) &&
           (selection.payment_term.is_blank() || item.payment_term == selection.payment_term) &&
           passes_payment_state(selection.states, item.payment_state.get());
}

/// Calls `take` with each instalment due within the dates, in date order, its item's id and the item read afresh.
template <class Take>
ErrorCode for_each_due_item(DueList& dues, const PaymentSelection& selection, Take take) {
    dues.sort_by_date();
    while (const DueRecord* due = dues.next()) {
        // Tested for each instalment: with a range ending on 31 January, an item due on 31 January
        // and 28 February yields only its first instalment.
        if (!selection.within_dates(due->due))
            continue;
        const RecordId id = dues.entry_of(*due).id;
        DBPARecord item;
        // An item with three instalments in range is read three times. A failed read ends the walk
        // with its error, and what was taken before it stays in the caller's list.
        TRY(db::read(item, id));
        take(*due, id, item);
    }
    return ok;
}

} // namespace

ErrorCode select_payment_items(const CompanyRules& rules, const PaymentSelection& selection, PaymentTerms& terms,
                               DueList& dues, const std::function<bool()>& step) {
    db::Scan<DBPARecord> items(OpenItemKey::by_number);
    for (const DBPARecord& item : items) {
        // Called for every item scanned, wanted or not, so that progress can be measured against
        // the count of the whole archive. A false answer ends the scan but keeps the items already
        // added.
        if (step && !step())
            break;
        if (!item_is_wanted(rules, selection, item))
            continue;
        const TBPGRecord* term = terms.find(item.payment_term);
        // An item without its term is of no payment type: only a run that excludes a type, or takes all, pays it.
        if (!selection.passes_kind(term ? term->kind.get() : PaymentKind{}))
            continue;
        DBCFRecord supplier;
        const RecordId found = TRY_VALUE(db::find(supplier, PartyKey::by_code, item.party));
        // A supplier without a card does not stop the run: the conditions and the due records get
        // a null pointer instead.
        const DBCFRecord* known = found == 0 ? nullptr : &supplier;
        if (!passes_item_conditions(selection.conditions, item, known))
            continue;
        // The record id is kept with the item's instalments, because for_each_due_item needs it to
        // read the item again.
        dues.add({.id = items.id(), .party = item.party, .group = item.group},
                 build_open_due_records(rules, item, term, known));
    }
    // The loop ends in the same way after the last item and on a read error; only the status tells
    // them apart.
    return items.status();
}

ErrorCode collect_payment_proposals(DueList& dues, const PaymentSelection& selection,
                                    std::vector<PaymentProposal>& proposals) {
    return for_each_due_item(dues, selection, [&](const DueRecord& due, RecordId id, const DBPARecord& item) {
        // The amount is what is still open of the instalment. State and chosen start equal, and a
        // later difference between them is what marks the item for writing.
        proposals.push_back({
            .item = id,
            .due = due.due,
            .supplier = item.party,
            .document = item.document_number,
            .document_date = item.document_date,
            .protocol = item.vat_protocol.get(),
            .causal = item.causal,
            .payment_term = item.payment_term,
            .instalment = due.instalment,
            .amount = due.open,
            .state = item.payment_state.get(),
            .chosen = item.payment_state.get(),
        });
    });
}

ErrorCode collect_payment_lines(DueList& dues, const PaymentSelection& selection, PaymentTerms& terms,
                                std::vector<PaymentDueLine>& lines) {
    return for_each_due_item(dues, selection, [&](const DueRecord& due, RecordId, const DBPARecord& item) {
        // The item is accepted without its term here too; the line then carries the empty kind, as
        // in the selection.
        const TBPGRecord* term = terms.find(item.payment_term);
        lines.push_back({
            .line =
                {
                    .amount = due.open,
                    .supplier = item.party,
                    .year = item.year,
                    .document = item.document_number,
                    .kind = term ? term->kind.get() : PaymentKind{},
                    .document_date = item.document_date,
                    .traceability = item.traceability,
                },
            .due = due.due,
            .instalment = due.instalment,
            .instalment_amount = due.amount,
            .payment_term = item.payment_term,
        });
    });
}

ErrorCode build_payment_proposals(const PaymentSelection& selection, std::vector<PaymentProposal>& proposals) {
    // At least 1, so that an empty archive or a failed count does not give the progress box a
    // total of zero or less.
    const std::int32_t total = std::max(1, db::count(DBPARecord::archive_code).value());
    ProgressBox progress(program_text("DPCR"_cc), total);
    const CompanyRules rules = company_rules();
    PaymentTerms terms;
    DueList dues;
    int read = 0;
    // The step only counts and always answers true, so this scan runs to its end unless an error
    // stops it.
    TRY(select_payment_items(rules, selection, terms, dues, [&] {
        progress.step(++read);
        return true;
    }));
    return collect_payment_proposals(dues, selection, proposals);
}
