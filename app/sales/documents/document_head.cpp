// The head page of the fiscal document window: a new document's type, number preview, date and defaults; the customer
// and destination with all that they bring; the payment term, the charges and the global discount with the totals
// that follow; the causals, the currency, the carriers and who carries the goods; the deductions, the open items
// referred to, the framework agreement, and an order brought in by its number.
#include "resources/sales/document_head.h"

#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/sales/documents/document_head_parts.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/shell/form_codes.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/tbva.h"
#include "records/ledger/dbpa.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "records/rules/discounts.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbsc.h"
#include "records/tables/tbve.h"
#include "records/warehouse/dbcs.h"
#include "resources/archives/lookups.h"
#include "resources/ledger/journal.h"
#include "resources/tables/sales_tables.h"

namespace {

constexpr FourCharCode documents = "DBDF"_cc;

// Brings the session's status up to date and returns that same object, so a later `status_checks`
// sees the refreshed settings as well. The result of the update is dropped: the caller goes on
// with whatever the session then holds.
SystemStatus& refreshed_status() {
    SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(status);
    return status;
}

bool status_checks(SalesCheckFlags flag) { return has(session().status.sales_checks.get(), flag); }

// Serves the customer and the destination alike, since a destination is the code of another record
// of the same archive.
std::optional<DBCFRecord> find_party(const Text<6>& code) {
    return db::find_coded<DBCFRecord>(PartyKey::by_code, code);
}

/// The currency's two exchange values; zero when the currency is not in the table.
AmountPair exchange_values(const Text<2>& currency, bool& found) {
    const std::optional<TBVARecord> record = db::find_coded<TBVARecord>(CurrencyKey::by_code, currency);
    found = record.has_value();
    if (!record)
        return {};
    // The order of the pair matters to whoever reads it: lire for one unit first, units for one
    // euro second.
    return {record->lire_per_unit, record->units_per_euro};
}

AmountPair pair_sum(const CompanyRules& rules, const AmountPair& a, const AmountPair& b) {
    AmountPair sum = a;
    add_amount_pair(rules, b, sum);
    return sum;
}

// A field is redrawn only if it took the blank value; one that refuses it is passed over and the
// rest are still blanked.
void blank_fields(FormView& head, std::initializer_list<FourCharCode> fields) {
    for (const FourCharCode field : fields)
        if (head.set_field(field, {}).succeeded())
            (void)head.update_field(field);
}

constexpr std::initializer_list<FourCharCode> customer_fields = {"DFDY"_cc, "DFDS"_cc, "DFIN"_cc, "DFLO"_cc,
                                                                 "DFCP"_cc, "DFPR"_cc, "DFPI"_cc};
constexpr std::initializer_list<FourCharCode> destination_fields = {"DFKD"_cc, "DFDD"_cc, "DFDX"_cc, "DFDI"_cc,
                                                                    "DFDL"_cc, "DFCD"_cc, "DFPD"_cc};

/// The destination's fields from a customer: its delivery address when it has one, else its main address.
void show_destination(FormView& head, const DBCFRecord& party) {
    // The delivery name alone decides for all six fields, so the two addresses are never mixed. A
    // customer with a delivery town but no delivery name shows its main address throughout.
    const bool delivery = !party.destination_name.is_blank();
    show(head, "DFDD"_cc, delivery ? party.destination_name : party.name);
    show(head, "DFDX"_cc, delivery ? party.destination_name_2 : party.name_2);
    show(head, "DFDI"_cc, delivery ? party.destination_address : party.address);
    show(head, "DFDL"_cc, delivery ? party.destination_town : party.town);
    show(head, "DFCD"_cc, delivery ? party.destination_postcode : party.postcode);
    show(head, "DFPD"_cc, delivery ? party.destination_province : party.province);
}

/// The totals, then the term's instalments on them, shown.
void refresh_totals_and_instalments(DocumentWindowState& state, FormView& head) {
    (void)refresh_doc_totals(state);
    // The term is read back from the form, so a caller that changes it must show it in DFPG before
    // calling this, as `customer_chosen` does.
    apply_payment_terms(state, shown<Text<8>>(head, "DFPG"_cc));
    show_doc_due_dates(state);
}

/// The rows' lot marks again when the causal's class changed: lots may now be due where none were, or no longer.
void refresh_lot_marks_after(DocumentWindowState& state, DocumentMovement before) {
    // `before` is the movement the state had before the causal was taken; with the same movement
    // the marks still hold and nothing is redone.
    if (state.movement == before)
        return;
    // The rows of a deferred invoice keep the marks they have; only the button is refreshed for
    // them.
    const bool deferred_invoice = state.kind() == DocumentKind::Invoice && has(state.flags, DocumentFlags::Deferred);
    if (!deferred_invoice)
        refresh_row_lot_marks(state);
    refresh_lot_button(state);
}

// Event 0: the form filled for a record.

void fill_new_document(DocumentWindowState& state, FormView& head) {
    // The type comes from the first source that has one: the form, then the type the window last
    // held, then the one proposed in the status. With the form blank and a former type "02", the
    // new document starts as "02" whatever the status proposes.
    Text<2> type = shown<Text<2>>(head, "DFTX"_cc);
    if (type.is_blank() && state.type)
        type = state.type->code;
    if (type.is_blank())
        type = session().status.proposed_document_type;
    // Dropped before the preview, so that `state.type` afterwards tells whether this code was
    // accepted. A type left from the former document would otherwise pass for the new one.
    state.type.reset();
    (void)preview_document_number(state, type);
    show(head, "DFTX"_cc, state.type ? type : Text<2>());
    if (!state.type)
        show(head, "DFNR"_cc, Int32(0));
    const DayNumber today = DTToday();
    // The document's date can be a default held by the window, while DFDA takes today's date in
    // every new document.
    show(head, "DFDT"_cc, state.default_date.is_set() ? state.default_date : today);
    show(head, "DFDA"_cc, today);
    show(head, "DFOR"_cc, DTNow().time);
    // These choices start at 1. DFSF among them is read back by `recompute_credit_state` as the
    // current credit state, so this value is the starting point of that computation.
    for (const FourCharCode choice : {"DFSF"_cc, "DFIC"_cc, "DFVP"_cc, "DFSD"_cc})
        show(head, choice, Int16(1));
}

/// The user's setting of the type names it by the code it has in the lists.
constexpr std::array<SharedFieldSetting, 1> type_setting = {{{"DFTI"_cc, {"DFTX"_cc, "DFTX"_cc}}}};

// Fills what the record itself does not give, according to its state. A new record gets its
// defaults and stops there; a duplicate gets an internal number and a fresh credit state and then
// goes on like a stored one, whose type, kind fields and accounting causal are taken from the
// form.
void fill_form(DocumentWindowState& state, FormView& head) {
    if (state.archive && state.dialog)
        apply_shared_field_settings(*state.archive, *state.dialog, type_setting);
    const int record = get_record_state(documents);
    // A duplicate needs an internal number of its own just as a new record does, in place of the
    // one copied from its source.
    if (record == record_state::new_record || record == record_state::duplicate)
        show(head, "DFNI"_cc, Int32(next_status_number(&SystemStatus::last_fiscal_document)));
    if (record == record_state::new_record) {
        fill_new_document(state, head);
        return;
    }
    // The copied credit state belongs to the source document, so it is worked out again; a stored
    // document is shown with the state it was saved with.
    if (record == record_state::duplicate)
        recompute_credit_state(state);
    if (record == record_state::stored || record == record_state::duplicate) {
        const Text<2> type = shown<Text<2>>(head, "DFTX"_cc);
        // The type is read from the archive only when the window holds none or another one, so
        // moving between documents of one type costs no lookup.
        if (!state.type || state.type->code != type)
            state.type = db::find_coded<TBTDRecord>(DocumentTypeKey::by_code, type);
        show_kind_fields(state, state.kind());
        (void)take_accounting_causal(state, shown<Text<4>>(head, "DFCN"_cc));
    }
    show_deduction_totals(state);
}

// The committed fields.

ErrorCode date_committed(DocumentWindowState& state, FormView& head) {
    // The date is checked before anything is refigured, so a refused date leaves instalments and
    // lot marks as they were. Without a type there is nothing to check it against, and it is taken
    // as it is.
    const DayNumber date = shown<DayNumber>(head, "DFDT"_cc);
    if (state.type)
        TRY(check_document_date(*state.type, date, session().fiscal_year));
    // The instalments fall due from the document's date.
    refresh_totals_and_instalments(state, head);
    // Whether lots are active is asked with the document's date, so a new date can change both the
    // button and the marks of the rows.
    refresh_lot_button(state);
    const bool deferred_invoice = state.kind() == DocumentKind::Invoice && has(state.flags, DocumentFlags::Deferred);
    if (!deferred_invoice)
        refresh_row_lot_marks(state);
    return ok;
}

// Three cases: a blank code clears all that the former customer brought, an unknown code changes
// nothing here, and a known one is copied to the state and the form. The copy comes before the
// computations, because the instalments read the term from the form and the credit state reads the
// customer's code from it.
ErrorCode customer_chosen(DocumentWindowState& state, FormView& head) {
    const Text<6> code = shown<Text<6>>(head, "DFCC"_cc);
    if (code.is_blank()) {
        blank_fields(head, customer_fields);
        // The destination goes with the customer. Left filled, it would stop the next customer
        // from bringing its own, which is proposed only when DFKD is blank.
        blank_fields(head, destination_fields);
        state.customer.reset();
        state.customer_zone = Text<2>();
        state.customer_group = Text<4>();
        // Nor the former customer's own VAT code for the rows typed from now on.
        state.customer_vat_code.reset();
        state.customer_edition_code = Text<10>();
        // No customer, no class: the rows priced by the old one are offered their prices again.
        apply_customer_discount_class(state, DBCFRecord{});
        // With DFCC blank this works out the state for no customer, so an over-credit mark of the
        // former one does not stay by itself.
        recompute_credit_state(state);
        return ok;
    }
    const std::optional<DBCFRecord> found = find_party(code);
    if (!found)
        return ok;
    const DBCFRecord& party = *found;
    // Refreshed before the settings are read: `status_checks` looks at the same session status, so
    // the agent rule on the next line and the charge mode further down follow the refreshed
    // values.
    const SystemStatus& status = refreshed_status();
    const bool agent_of_destination = status_checks(SalesCheckFlags::AgentOfDestination);
    take_customer(state, party);
    show(head, "DFDY"_cc, party.name);
    show(head, "DFDS"_cc, party.name_2);
    show(head, "DFIN"_cc, party.address);
    show(head, "DFLO"_cc, party.town);
    show(head, "DFCP"_cc, party.postcode);
    show(head, "DFPR"_cc, party.province);
    show(head, "DFPI"_cc, party.vat_number);
    // When the agent follows the destination, the customer's agent is not written here. It comes
    // with the destination instead, either below when DFKD is blank or from `destination_chosen`.
    if (!agent_of_destination)
        show(head, "DFAG"_cc, party.agent);

    show(head, "DFPG"_cc, party.payment_term);
    show(head, "DFCB"_cc, party.bank);
    show(head, "DFBA"_cc, party.company_bank);
    show(head, "DFVA"_cc, party.currency);
    show(head, "DFCU"_cc, party.invoice_office);
    bool currency_found = false;
    // Whether the currency was found is not looked at here: a customer with an unknown or blank
    // currency shows zero values in place of the former customer's.
    show(head, "DFUC"_cc, exchange_values(party.currency, currency_found));

    const std::optional<TBSCRecord> discount = db::find_coded<TBSCRecord>(DiscountKey::by_code, party.discount);
    // A customer without a discount, or with a code missing from the table, gives an empty
    // expression. It is shown and remembered all the same, so that the former customer's discount
    // does not go on applying.
    const DiscountText global = discount ? discount->expression : DiscountText();
    show(head, "DFSC"_cc, global);
    // The state must hold the discount too, since the rows are figured at the save from the
    // state's copy and not from the field.
    remember_global_discount(state, global);

    show(head, "DFAS"_cc, party.pays_charges);
    show(head, "DFRG"_cc, party.groups_delivery_notes);
    const TransportChargeMode mode = status.transport_charge_mode.get();
    // The customer's own transport charges are proposed when no mode is set (0) or when the mode
    // is per customer; in the other modes DFST keeps what it has.
    if (to_underlying(mode) == 0 || mode == TransportChargeMode::PerCustomer)
        show(head, "DFST"_cc, party.transport_charges);

    show(head, "DFTC"_cc, party.delivery_term);
    if (state.dialog)
        (void)show_delivery_terms(party.delivery_term, *state.dialog, "FM01"_cc, "DFPT"_cc);
    // A customer without a usual carrier leaves the carrier fields and the mark as they are. One
    // that has a carrier sets the mark directly, without the refusal that a typed carrier can meet
    // in `take_transport_mark`.
    if (!party.carrier.is_blank()) {
        show(head, "DFVE"_cc, party.carrier);
        if (const std::optional<TBVERecord> carrier = db::find_coded<TBVERecord>(CarrierKey::by_code, party.carrier))
            show(head, "DFVT"_cc, carrier->description);
        state.transport_by = TransportBy::Carrier;
    }
    show(head, "DFLS"_cc, party.price_list);

    // A destination already entered is kept. If customer A filled DFKD and the code is then
    // changed to B, the goods still go to A's destination until DFKD is changed or blanked.
    if (shown<Text<6>>(head, "DFKD"_cc).is_blank()) {
        show(head, "DFKD"_cc, party.code);
        show_destination(head, party);
        if (agent_of_destination)
            show(head, "DFAG"_cc, party.agent);
    }

    // The term is applied ahead of the collection charges and once more by the refresh below,
    // after the totals have been computed with those charges. The instalments of the first pass
    // are not the final ones.
    apply_payment_terms(state, party.payment_term);
    recompute_collection_charges(state);
    refresh_totals_and_instalments(state, head);
    enable_due_dates_button(state);
    apply_customer_discount_class(state, party);
    // Comes after the totals, because the credit state is computed from `state.totals.total`;
    // earlier it would weigh the total of the former terms and charges.
    recompute_credit_state(state);
    show(head, "DFMT"_cc, party.transport_mode);
    // The tax codes are checked last, so whatever this answers, the customer's data are already in
    // the form and the state.
    if (status_checks(SalesCheckFlags::TaxCodes))
        return check_cf_tax_codes(party);
    return ok;
}

// Works on the form alone: the state keeps no copy of the destination, so the fields shown here
// are what the head will hold.
ErrorCode destination_chosen(DocumentWindowState&, FormView& head) {
    const Text<6> code = shown<Text<6>>(head, "DFKD"_cc);
    if (code.is_blank()) {
        blank_fields(head, destination_fields);
        return ok;
    }
    // A code that no customer has fills nothing, as the lookup of a customer does.
    const std::optional<DBCFRecord> party = find_party(code);
    if (!party)
        return ok;
    show_destination(head, *party);
    // Under this setting the agent changes with the destination. The rows are not touched here;
    // `agent_committed` is what passes an agent on to them.
    if (status_checks(SalesCheckFlags::AgentOfDestination))
        show(head, "DFAG"_cc, party->agent);
    return ok;
}

// Gives the head's agent to the article rows that have none yet. A row that has an agent keeps it:
// if "0001" is typed and then "0002", the rows filled the first time stay with "0001".
ErrorCode agent_committed(DocumentWindowState& state, FormView& head) {
    if (!state.archive)
        return ok;
    const Text<4> agent = shown<Text<4>>(head, "DFAG"_cc);
    const CommissionMode mode = session().status.commission_mode.get();
    // Only in these two modes are the rows' commissions computed again with the new agent; in the
    // others the row takes the agent's code and keeps its commission figures.
    const bool recompute = mode == CommissionMode::PerAgent || mode == CommissionMode::PerAgentWithCategory;
    const int rows = end_of_used_rows(*state.archive);
    for (int row = 0; row < rows; ++row) {
        DocumentRowEntry& entry = document_row(*state.archive, row);
        if (!entry.is_article() || !entry.in_use() || !entry.agent.is_blank())
            continue;
        entry.agent = agent;
        if (recompute)
            compute_row_commissions(state, entry, nullptr);
    }
    refresh_row_figures(state, current_store_row(state));
    return ok;
}

// The term is checked against the customer shown before anything changes, so a refusal leaves the
// former term, charges and instalments in force.
ErrorCode payment_committed(DocumentWindowState& state, FormView& head) {
    const Text<8> term = shown<Text<8>>(head, "DFPG"_cc);
    TRY(check_tbpg_for_dbcf(term, shown<Text<6>>(head, "DFCC"_cc)));
    apply_payment_terms(state, term);
    recompute_collection_charges(state);
    (void)refresh_doc_totals(state);
    // Applied a second time because the collection charges have just changed the totals. With the
    // first pass alone, the instalments would still be those of the totals before the charges.
    apply_payment_terms(state, term);
    enable_due_dates_button(state);
    show_doc_due_dates(state);
    return ok;
}

// A discount that cannot be normalised is refused before it is remembered, so the rows keep the
// former one. An accepted one goes to the state first, then to the row totals, and only then to
// the document totals that add the rows up.
ErrorCode discount_committed(DocumentWindowState& state, FormView& head) {
    DiscountText taken;
    bool rewritten = false;
    TRY(normalise_global_discount(company_rules(), shown<DiscountText>(head, "DFSC"_cc), taken, rewritten));
    if (rewritten)
        show(head, "DFSC"_cc, taken);
    remember_global_discount(state, taken);
    recompute_all_row_totals(state);
    refresh_totals_and_instalments(state, head);
    // When the normalised text differs from what was typed, the answer asks for the field to be
    // drawn again; otherwise the user would go on seeing the typed form.
    return rewritten ? ErrorCode(field_answer::rerender) : ok;
}

ErrorCode currency_committed(FormView& head) {
    bool found = false;
    const AmountPair values = exchange_values(shown<Text<2>>(head, "DFVA"_cc), found);
    // An unknown currency leaves the exchange values already shown, so values on the form are not
    // wiped by a mistyped code.
    if (found)
        show(head, "DFUC"_cc, values);
    return ok;
}

/// The marks and the carriers' texts: all blank, nobody carries the goods. `field` counts as `field_blank` says, for
/// a text about to be written.
bool transport_area_blank(const FormView& head, FourCharCode field, bool field_blank) {
    // The field being changed is judged by the caller's answer and the other three by the form.
    // When a carrier's code is about to write a name into a blank DFVT, `field_blank` is false and
    // the area already counts as filled.
    const auto blank = [&](FourCharCode code, bool shown_blank) { return code == field ? field_blank : shown_blank; };
    return blank("DFMI"_cc, shown<Text<2>>(head, "DFMI"_cc).is_blank()) &&
           blank("DFDN"_cc, shown<Text<2>>(head, "DFDN"_cc).is_blank()) &&
           blank("DFVT"_cc, shown<Text<50>>(head, "DFVT"_cc).is_blank()) &&
           blank("DFV2"_cc, shown<Text<50>>(head, "DFV2"_cc).is_blank());
}

/// Who carries the goods once `field` holds a text blank or not; refused while another carries them.
ErrorCode take_transport_mark(DocumentWindowState& state, const FormView& head, FourCharCode field, TransportBy mark,
                              bool blank) {
    // The answer depends on who carries now, on the mark being set or cleared, and on whether the
    // whole area would then be blank. The state changes only on success, so callers can write
    // their fields after this without having to undo anything.
    const TransportAnswer answer =
        transport_after_mark(state.transport_by, mark, blank, transport_area_blank(head, field, blank));
    if (answer.answer.failed())
        return answer.answer;
    state.transport_by = answer.by;
    return ok;
}

ErrorCode mark_committed(DocumentWindowState& state, FormView& head, FourCharCode field, TransportBy mark) {
    // The field is read at its own width: a carrier's text has fifty characters, the sender's and
    // recipient's marks have two.
    const bool typed_blank =
        mark == TransportBy::Carrier ? shown<Text<50>>(head, field).is_blank() : shown<Text<2>>(head, field).is_blank();
    return take_transport_mark(state, head, field, mark, typed_blank);
}

/// "=" and a carrier's code in a carrier's text: its name in the text, its code in the code field. Both are written
/// only once the carrier may take the transport, so that a refusal leaves either as it was.
ErrorCode carrier_text_committed(DocumentWindowState& state, FormView& head, FourCharCode text, FourCharCode code) {
    const Text<50> typed = shown<Text<50>>(head, text);
    if (typed[0] == '=') {
        // The two characters after the sign are the code, so "=07" looks for carrier "07". If
        // there is no such carrier, the text is treated like any other typed name and goes through
        // the ordinary mark below.
        const Text<2> carrier(typed.view().substr(1, 2));
        if (const std::optional<TBVERecord> found = db::find_coded<TBVERecord>(CarrierKey::by_code, carrier)) {
            TRY(take_transport_mark(state, head, text, TransportBy::Carrier, found->description.is_blank()));
            show(head, text, found->description);
            show(head, code, found->code);
            // The name has replaced the text in the very field being committed, so the field has
            // to be drawn again.
            return field_answer::rerender;
        }
    }
    return mark_committed(state, head, text, TransportBy::Carrier);
}

/// A carrier's code: its name into the carrier's text, once the carrier may take the transport.
ErrorCode carrier_code_committed(DocumentWindowState& state, FormView& head, FourCharCode code, FourCharCode text) {
    const Text<2> carrier = shown<Text<2>>(head, code);
    // Three cases are kept apart. A blank code gives a blank name, which clears the text; a known
    // code gives the carrier's name; an unknown code gives no name, so the text stays and its own
    // blankness decides the mark.
    std::optional<Text<50>> name;
    if (carrier.is_blank())
        name = Text<50>();
    else if (const std::optional<TBVERecord> found = db::find_coded<TBVERecord>(CarrierKey::by_code, carrier))
        name = found->description;
    const bool blank = name ? name->is_blank() : shown<Text<50>>(head, text).is_blank();
    TRY(take_transport_mark(state, head, text, TransportBy::Carrier, blank));
    if (name)
        show(head, text, *name);
    return ok;
}

// The field codes of one deduction, so that both deductions of the head go through the same
// handler and differ only in this table.
struct DeductionFields {
    FourCharCode document, number, suffix, date, taxable, vat_code, vat;
};
constexpr DeductionFields first_deduction{"DFN1"_cc, "DFF1"_cc, "DFU1"_cc, "DFD1"_cc, "DFM1"_cc, "DFC1"_cc, "DFX1"_cc};
constexpr DeductionFields second_deduction{"DFN2"_cc, "DFF2"_cc, "DFU2"_cc, "DFD2"_cc, "DFM2"_cc, "DFC2"_cc, "DFX2"_cc};

// An internal number brings in the earlier document's figures; 0 brings nothing and leaves the
// fields as typed. An unknown number is refused before any field is written or any total
// refreshed.
ErrorCode deduction_committed(DocumentWindowState& state, FormView& head, const DeductionFields& fields) {
    const Int32 internal = shown<Int32>(head, fields.document);
    if (internal.get() != 0) {
        DBDFRecord earlier;
        if (db::value_or_reported(db::find(earlier, FiscalDocumentKey::by_number, internal)) == 0)
            return msg::code_not_found;
        show(head, fields.number, earlier.number);
        show(head, fields.suffix, earlier.suffix);
        show(head, fields.date, earlier.date);
        // Only the first VAT entry of the earlier document is taken. If that document has a second
        // one, its taxable amount and VAT are not part of what is brought in.
        show(head, fields.taxable, earlier.first_vat_taxable);
        show(head, fields.vat_code, earlier.first_vat_code);
        show(head, fields.vat, earlier.first_vat);
    }
    show_deduction_totals(state);
    (void)refresh_doc_totals(state);
    return ok;
}

// The reference is two key parts written together: the first two characters and the ten that
// follow. "010000000123" is looked up as "01" and "0000000123", and always under the given
// customer, so the same reference of another customer is not found.
std::optional<DBPARecord> find_open_item(const Text<6>& customer, const Text<12>& reference) {
    DBPARecord item;
    const std::string_view text = reference.view();
    if (db::value_or_reported(db::find(item, OpenItemKey::by_document, customer, Text<2>(text.substr(0, 2)),
                                       Text<10>(text.substr(2, 10)))) == 0)
        return std::nullopt;
    return item;
}

// Serves both overdue items of the head. A reference found fills the document number, its date and
// the balance; a blank one leaves those fields alone, and one not found is refused before they are
// touched. The totals are refreshed in the two accepted cases.
ErrorCode overdue_committed(DocumentWindowState& state, FormView& head, FourCharCode reference, FourCharCode text,
                            FourCharCode date, FourCharCode amount) {
    const Text<12> typed = shown<Text<12>>(head, reference);
    if (!typed.is_blank()) {
        const std::optional<DBPARecord> item = find_open_item(shown<Text<6>>(head, "DFCC"_cc), typed);
        if (!item)
            return msg::open_item_missing;
        show(head, text, item->document_number);
        show(head, date, item->document_date);
        show(head, amount, item->balance);
    }
    (void)refresh_doc_totals(state);
    return ok;
}

// Only checks that the item exists for the customer now shown; nothing is copied from it. A blank
// reference is accepted.
ErrorCode open_item_committed(FormView& head) {
    const Text<12> reference = shown<Text<12>>(head, "DFAD"_cc);
    if (reference.is_blank())
        return ok;
    return find_open_item(shown<Text<6>>(head, "DFCC"_cc), reference) ? ok : msg::open_item_missing;
}

ErrorCode agreement_committed(DocumentWindowState& state, FormView& head) {
    const AgreementCheck check = check_dbac_limits(shown<Text<16>>(head, "DFGS"_cc), shown<DayNumber>(head, "DFDT"_cc),
                                                   shown<Text<6>>(head, "DFCC"_cc), AgreementParty::Customer);
    // The commission category is kept only from an agreement that passed its limits; after a
    // refusal the state still holds the earlier one.
    if (check.answer.succeeded())
        state.agreement_group = check.commission_category;
    return check.answer;
}

ErrorCode order_committed(DocumentWindowState& state, FormView& head) {
    const std::int32_t number = shown<Int32>(head, "BOND"_cc).get();
    if (number == 0)
        return ok;
    // Three conditions must hold together for the refusal: the document is stored, definitive and
    // of a kind that is posted. A new document, or a definitive one of a kind that is not posted,
    // still takes the order.
    if (!state.is_new() && has(state.flags, DocumentFlags::Definitive) && is_posted_kind(state.kind()))
        return msg::order_into_definitive_document;
    return bring_order_by_number(state, number);
}

// The single entry for the events of the head page. The page events common to all records are
// answered first and end the call when they apply; a reformatted page is filled; what remains is
// taken as the commit of the field in `call.code`, and a failed answer there refuses the field.
ErrorCode head_field(DocumentWindowState& state, FieldCall& call) {
    FormView& head = call.view;
    // Done before the common handling, which may end the call: the credit state is then current
    // when the page is left or the selection moves.
    if (call.n == field_event::leaving || call.n == field_event::selection)
        recompute_credit_state(state);
    if (const std::optional<ErrorCode> common = record_page_event(call, documents))
        return *common;
    if (call.n == field_event::reformatted) {
        fill_form(state, head);
        return ok;
    }
    switch (call.code) {
        case "DFTX"_cc: return preview_document_number(state, shown<Text<2>>(head, "DFTX"_cc));
        case "DFDT"_cc: return date_committed(state, head);
        case "DFCC"_cc: return customer_chosen(state, head);
        case "DFKD"_cc: return destination_chosen(state, head);
        case "DFAG"_cc: return agent_committed(state, head);
        case "DFPG"_cc: return payment_committed(state, head);
        case "DFSI"_cc:
        case "DFST"_cc:
        case "DFSN"_cc:
        case "DFSV"_cc:
            // The four charges are summed before the refresh, so that the totals and then the
            // instalments rest on the new sum.
            sum_document_charges(state, true);
            refresh_totals_and_instalments(state, head);
            return ok;
        case "DFAS"_cc:
            recompute_collection_charges(state);
            (void)refresh_doc_totals(state);
            return ok;
        case "DFSC"_cc: return discount_committed(state, head);
        case "DFSD"_cc: (void)refresh_doc_totals(state); return ok;
        case "DFCA"_cc: return take_stock_causal(state, shown<Text<4>>(head, "DFCA"_cc));
        case "DFCN"_cc: return take_accounting_causal(state, shown<Text<4>>(head, "DFCN"_cc));
        case "DFTC"_cc:
            if (state.dialog)
                (void)show_delivery_terms(shown<Text<4>>(head, "DFTC"_cc), *state.dialog, "FM01"_cc, "DFPT"_cc);
            return ok;
        case "DFVA"_cc: return currency_committed(head);
        case "DFVE"_cc: return carrier_code_committed(state, head, "DFVE"_cc, "DFVT"_cc);
        case "DFVV"_cc: return carrier_code_committed(state, head, "DFVV"_cc, "DFV2"_cc);
        case "DFVT"_cc: return carrier_text_committed(state, head, "DFVT"_cc, "DFVE"_cc);
        case "DFV2"_cc: return carrier_text_committed(state, head, "DFV2"_cc, "DFVV"_cc);
        case "DFMI"_cc: return mark_committed(state, head, "DFMI"_cc, TransportBy::Sender);
        case "DFDN"_cc: return mark_committed(state, head, "DFDN"_cc, TransportBy::Recipient);
        case "DFN1"_cc: return deduction_committed(state, head, first_deduction);
        case "DFN2"_cc: return deduction_committed(state, head, second_deduction);
        // Amounts of a deduction changed by hand: its total and the document's follow, but the
        // earlier document is not read again, so the typed amounts stay.
        case "DFM1"_cc:
        case "DFM2"_cc:
        case "DFX1"_cc:
        case "DFX2"_cc:
            show_deduction_totals(state);
            (void)refresh_doc_totals(state);
            return ok;
        case "AD03"_cc: return overdue_committed(state, head, "AD03"_cc, "DFE3"_cc, "DFD3"_cc, "DFT3"_cc);
        case "AD04"_cc: return overdue_committed(state, head, "AD04"_cc, "DFE4"_cc, "DFD4"_cc, "DFT4"_cc);
        case "DFAD"_cc: return open_item_committed(head);
        case "DFGS"_cc: return agreement_committed(state, head);
        // The whole eight characters are compared, trailing blanks included. Any other content
        // sets the mark to false, so clearing the field clears the mark too.
        case "DFPS"_cc: state.weight_mark = shown<Text<8>>(head, "DFPS"_cc) == Text<8>("CFPZR   "); return ok;
        case "BOND"_cc: return order_committed(state, head);
        default: return ok;
    }
}

} // namespace

// The procedure keeps the archive's pointer and asks for the state at each call, rather than
// holding a reference to the state it was made from. The archive must therefore outlive the form
// that uses the procedure.
FieldProc dbdf_header_field_proc(DocumentWindowState& state) {
    ArchiveDesc* archive = state.archive;
    return [archive](FieldCall& call) -> ErrorCode {
        if (!archive)
            return ok;
        return head_field(document_state(*archive), call);
    };
}

// Pages count from 1; a number outside the form's pages, or a window without its head form, is
// ignored.
void show_head_page(DocumentWindowState& state, int page) {
    if (FormView* head = document_head_form(state); head && page >= 1 && page <= head->page_count())
        (void)head->set_page(page);
}

// Checks either causal without changing the window. A blank code or one not found in its table
// passes, since only a causal that exists can be wrong for the document; a caller can leave out
// one of the checks by passing a blank text, as `take_stock_causal` does.
ErrorCode check_document_causals(DocumentKind kind, const Text<4>& stock, const Text<4>& accounting) {
    TBCMRecord causal;
    if (!stock.is_blank() && get_tbcm_kind(stock, &causal) != 0)
        TRY(check_causal_for_doc_type(kind, causal, false));
    if (const std::optional<CausalType> type = accounting.is_blank() ? std::nullopt : get_tbcc(accounting))
        if (*type != CausalType::CustomerInvoice && *type != CausalType::CustomerCreditNote)
            return msg::causal_not_for_sales;
    return ok;
}

ErrorCode take_stock_causal(DocumentWindowState& state, const Text<4>& code) {
    // A causal refused keeps the one taken before, as the field keeps its text.
    TRY(check_document_causals(state.kind(), code, Text<4>()));
    // The former movement is saved before the reset, because `refresh_lot_marks_after` needs it to
    // tell whether anything changed.
    const DocumentMovement before = state.movement;
    // Everything that rests on the causal is reset first, so a blank or unknown code leaves no
    // causal, no movement and VAT charged in the normal way, rather than the effects of the former
    // one.
    state.causal.reset();
    state.only_vat = false;
    state.movement = DocumentMovement::None;
    TBCMRecord causal;
    const int kind = code.is_blank() ? 0 : get_tbcm_kind(code, &causal);
    if (kind == 0) {
        refresh_lot_marks_after(state, before);
        return ok;
    }
    state.causal = causal;
    state.only_vat = charges_vat_alone(causal);
    state.movement = document_movement_of(causal);
    // The causal's reason, warehouses, deposits and invoicing choice replace what the form shows,
    // even where the user had typed something else. Taking the same causal again writes them
    // again.
    if (FormView* head = document_head_form(state)) {
        show(*head, "DFCT"_cc, causal.transport_reason);
        show(*head, "DFMU"_cc, causal.exit_warehouse);
        show(*head, "DFME"_cc, causal.entry_warehouse);
        show(*head, "DFDU"_cc, causal.exit_deposit);
        show(*head, "DFDE"_cc, causal.entry_deposit);
        show(*head, "DFBF"_cc, causal.is_to_invoice);
    }
    show_lot_column(state);
    refresh_lot_marks_after(state, before);
    return ok;
}

// Runs both when the field is committed and when a stored or duplicated document is filled. An
// unsuitable causal is refused before the form changes; a blank or unknown one blanks the
// description and leaves the protection of DFAD as it was.
ErrorCode take_accounting_causal(DocumentWindowState& state, const Text<4>& code) {
    TBCCRecord causal;
    const std::optional<CausalType> type = code.is_blank() ? std::nullopt : get_tbcc(code, &causal);
    if (type && *type != CausalType::CustomerInvoice && *type != CausalType::CustomerCreditNote)
        return msg::causal_not_for_sales;
    FormView* head = document_head_form(state);
    if (head)
        show(*head, "DFCX"_cc, type ? causal.description : Text<40>());
    if (!type)
        return ok;
    // DFAD can be typed in only when the causal's open item handling is 3 or more: with 2 the
    // field is protected and hatched, with 3 it is open.
    const bool open_items = to_underlying(causal.open_item_handling.get()) >= 3;
    if (head) {
        (void)head->set_field_options("DFAD"_cc, SlotFlags::Protected | SlotFlags::Hatched, !open_items);
        (void)head->update_field("DFAD"_cc);
    }
    return ok;
}

// Each deduction's total is its taxable amount plus its VAT: 100.00 and 22.00 show 122.00. The
// sums are only displayed; the document's own totals need their own refresh, which callers request
// after changing an amount.
void show_deduction_totals(DocumentWindowState& state) {
    FormView* head = document_head_form(state);
    if (!head)
        return;
    const CompanyRules rules = company_rules();
    show(*head, "DFT1"_cc, pair_sum(rules, shown<AmountPair>(*head, "DFM1"_cc), shown<AmountPair>(*head, "DFX1"_cc)));
    show(*head, "DFT2"_cc, pair_sum(rules, shown<AmountPair>(*head, "DFM2"_cc), shown<AmountPair>(*head, "DFX2"_cc)));
}

void recompute_credit_state(DocumentWindowState& state) {
    FormView* head = document_head_form(state);
    if (!head)
        return;
    const Text<6> code = shown<Text<6>>(*head, "DFCC"_cc);
    // The customer is read from the archive only when the code on the form is not the one held,
    // since this runs at every leaving of a field. A code that is not found leaves the state
    // without a customer.
    if (!code.is_blank() && (!state.customer || state.customer->code != code))
        state.customer = find_party(code);
    // A blank code counts as no customer even if the state still holds one, so the form decides
    // and not the kept record.
    const DBCFRecord* customer = code.is_blank() || !state.customer ? nullptr : &*state.customer;
    // The state now shown is itself an input of the computation, so DFSF must be read before it is
    // overwritten below.
    const auto current = static_cast<OrderCreditState>(shown<Int16>(*head, "DFSF"_cc).get());
    const bool second_currency = session().status.reference_currency.get() != AccountCurrency::Lire;
    const OrderCreditState computed =
        compute_credit_state(company_rules(), current, customer, state.totals.total, second_currency);
    show(*head, "DFSF"_cc, Int16(static_cast<std::int16_t>(computed)));
}

// No exemption is stored as no value rather than as a blank code, so that rows can tell a customer
// without a VAT code of its own from one that has it.
void take_customer_codes(DocumentWindowState& state, const DBCFRecord& customer) {
    state.customer_vat_code =
        customer.vat_exemption.is_blank() ? std::nullopt : std::optional<Text<4>>(customer.vat_exemption);
}

// Copies to the state what the document needs from the customer beyond the form's fields. It
// writes nothing on the form and recomputes nothing, so the caller has to follow it with the
// discount class, the totals and the credit state.
void take_customer(DocumentWindowState& state, const DBCFRecord& customer) {
    state.customer = customer;
    state.customer_zone = customer.zone;
    state.customer_group = customer.group;
    take_customer_codes(state, customer);
    if (is_customer_edition())
        state.customer_edition_code = customer.counterpart_account;
    // Saved before the new class is written at the end, so that the two can be compared. Calling
    // this twice for one customer makes them equal, and the change of class can no longer be seen.
    state.previous_discount_class = state.discount_class;
    DBCSRecord discount_class;
    // A class made for the customer itself wins over that of its group, which is looked up only
    // when the first search gives 0. If neither exists the id stays 0, meaning no class.
    RecordId id = db::value_or_reported(db::find(discount_class, DiscountClassKey::by_party, customer.code));
    if (id == 0 && get_dbcs_by_code(customer.group, discount_class).succeeded())
        id = discount_class.head.number.get();
    state.discount_class = id;
}
