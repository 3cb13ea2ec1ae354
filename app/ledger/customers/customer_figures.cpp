// A customer's figures between its record and its form: the progressives of the selected year, the opening balance
// and the VAT-list totals, and the record that a save writes, which keeps every field that the form does not show.
#include "app/archives/record_forms.h"
#include "app/ledger/customers/customer_window.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/ledger/dbcf.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

/// A supplier's record holds its control account five places after a customer's.
constexpr int supplier_account_shift = 5;
/// The width of the caption `CFYD` that names the previous year's balance.
constexpr std::size_t previous_balance_caption = 14;

struct ProgressiveFields {
    FourCharCode debit, credit, date, balance;
};
constexpr ProgressiveFields latest_fields{"CFD0"_cc, "CFA0"_cc, "CFT0"_cc, "CFS0"_cc};
constexpr ProgressiveFields carried_fields{"CFD1"_cc, "CFA1"_cc, "CFT1"_cc, "CFS1"_cc};

/// The totals of each VAT-list year that the form shows, column by column.
struct VatListFields {
    std::array<FourCharCode, 2> taxable, exempt, non_taxable, vat, documents;
};
constexpr std::array<VatListFields, 2> vat_list_fields = {{
    {{"CFI1"_cc, "CFI2"_cc},
     {"CFE1"_cc, "CFE2"_cc},
     {"CFN1"_cc, "CFN2"_cc},
     {"CFV1"_cc, "CFV2"_cc},
     {"CFX1"_cc, "CFX2"_cc}},
    {{"CFI5"_cc, "CFI6"_cc},
     {"CFE5"_cc, "CFE6"_cc},
     {"CFN5"_cc, "CFN6"_cc},
     {"CFV5"_cc, "CFV6"_cc},
     {"CFX5"_cc, "CFX6"_cc}},
}};

/// What a copy must not take from the customer it was made from.
constexpr std::array<FourCharCode, 20> copied_figures = {
    "CFEC"_cc, "CFEE"_cc, "CFEB"_cc, "CFF1"_cc, "CFF2"_cc, "CFF3"_cc, "CFF4"_cc, "CFTO"_cc, "CFZ1"_cc, "CFZ2"_cc,
    "CFZ3"_cc, "CFZ4"_cc, "CFZ5"_cc, "CFZ6"_cc, "CFY1"_cc, "CFY2"_cc, "CFY3"_cc, "CFY4"_cc, "CFY5"_cc, "CFY6"_cc};
constexpr std::array<FourCharCode, 4> turnover_fields = {"CFF1"_cc, "CFF2"_cc, "CFF3"_cc, "CFF4"_cc};

bool is_supplier_code(const Text<6>& code) {
    return classify_account_code(code.trimmed()) == AccountCodeKind::Supplier;
}

/// 0 for the current year, 1 for the previous.
std::size_t selected_year() { return session().fiscal_year == FiscalYear::Previous ? 1 : 0; }

void show_totals(FormView& view, const ProgressiveFields& fields, const ProgressiveTotals& totals) {
    show(view, fields.debit, totals.debit);
    show(view, fields.credit, totals.credit);
    show(view, fields.date, totals.date);
    show(view, fields.balance, totals.balance);
}

/// The balance stored is always debit less credit; the previous year's that the form may add is only shown.
ProgressiveTotals typed_totals(const FormView& view, const ProgressiveFields& fields) {
    ProgressiveTotals totals{};
    totals.debit = shown<Amount>(view, fields.debit);
    totals.credit = shown<Amount>(view, fields.credit);
    totals.date = shown<DayNumber>(view, fields.date);
    totals.balance = diff_amounts(company_rules(), totals.debit, totals.credit);
    return totals;
}

void show_vat_list(FormView& view, const VatListFields& fields, const VatListTotals& totals) {
    for (std::size_t column = 0; column < 2; ++column) {
        show(view, fields.taxable[column], totals.taxable[column]);
        show(view, fields.exempt[column], totals.exempt[column]);
        show(view, fields.non_taxable[column], totals.non_taxable[column]);
        show(view, fields.vat[column], totals.vat[column]);
        show_number(view, fields.documents[column], totals.documents[column].get());
    }
}

void take_vat_list(const FormView& view, const VatListFields& fields, VatListTotals& totals) {
    for (std::size_t column = 0; column < 2; ++column) {
        totals.taxable[column] = shown<Amount>(view, fields.taxable[column]);
        totals.exempt[column] = shown<Amount>(view, fields.exempt[column]);
        totals.non_taxable[column] = shown<Amount>(view, fields.non_taxable[column]);
        totals.vat[column] = shown<Amount>(view, fields.vat[column]);
        totals.documents[column] = shown<std::int16_t>(view, fields.documents[column]);
    }
}

/// A copy starts with no figures of its own.
void clear_figures(DBCFRecord& record) {
    record.totals = {};
    record.openings = {};
    record.vat_lists = {};
    record.open_items_balance = {};
    record.bills_falling_due = {};
    record.to_be_invoiced = {};
    record.past_turnover = {};
    record.fidelity_points = {};
    record.fidelity_bonus = {};
    record.fidelity_used = {};
}

/// The previous year's balance, which the company may want shown beside the current year's.
void show_previous_year_balance(FormView& view, const DBCFRecord& record) {
    Amount previous{};
    const SessionArea& area = session();
    const CompanyRules rules = company_rules();
    const bool two_years_open = has(area.status.flags.get(), StatusFlags::TwoYearsOpen);
    if (two_years_open && area.fiscal_year == FiscalYear::Current && area.status.adds_previous_balance.get() != 0) {
        std::string caption = program_text("SKPR"_cc);
        caption.resize(std::min(caption.size(), previous_balance_caption));
        (void)FMSetFieldAndUpdate(view, "CFYD"_cc, caption);
        const ProgressiveTotals& totals = record.totals[1].latest;
        previous = diff_amounts(rules, totals.debit, totals.credit);
        if (is_currency_changeover(rules))
            previous = convert_amount_to_c2(rules, previous);
    }
    show(view, "CFEP"_cc, previous);
}

} // namespace

std::optional<DBCFRecord> customer_of(const ArchiveDesc& archive) {
    if (const DBCFRecord* record = archive.record_as<DBCFRecord>())
        return *record;
    return std::nullopt;
}

void load_dbcf_progressives(CustomerWindowState& state, FormView& view, bool duplicate) {
    if (!state.loaded)
        return;
    DBCFRecord* record = &*state.loaded;
    if (duplicate) {
        clear_figures(*record);
        for (const FourCharCode field : copied_figures)
            (void)FMSetFieldAndUpdate(view, field, nullptr);
    }
    if (is_supplier_code(record->code))
        show_number(view, "CFCR"_cc, record->summary_account.get() - supplier_account_shift);
    const std::size_t year = selected_year();
    show_totals(view, latest_fields, record->totals[year].latest);
    show_totals(view, carried_fields, record->totals[year].carried_forward);
    show(view, "CFSA"_cc, record->openings[year].opening);
    for (std::size_t block = 0; block < vat_list_fields.size(); ++block)
        show_vat_list(view, vat_list_fields[block], record->vat_lists[block].latest);
    for (std::size_t i = 0; i < turnover_fields.size(); ++i)
        show(view, turnover_fields[i], record->past_turnover[i]);
    show_previous_year_balance(view, *record);
    compute_dbcf_balance(view);
}

void store_dbcf_progressives(CustomerWindowState& state, ArchiveDesc& archive, FormView& view) {
    DialogObject* dialog = state.open_dialog();
    const DBCFRecord* collected = archive.record_as<DBCFRecord>();
    if (!dialog || !collected)
        return;
    // The record as it is stored now, with what the form shows laid over it: a field that the form does not show
    // keeps what another workstation may have put there meanwhile. A new record, a copy too, holds only what the
    // form shows.
    DBCFRecord record{};
    FVClearRecord(RecordDescriptor(record));
    if (archive.window.record_id != 0) {
        if (DBCFRecord stored; db::read(stored, archive.window.record_id).succeeded())
            record = stored;
        else if (state.loaded)
            record = *state.loaded;
    }
    const DBCFRecord base = record;
    FVCopyMatchingFields(page_image(*dialog, "FM01"_cc), RecordDescriptor(record));
    record.head = collected->head;

    const std::size_t year = selected_year();
    record.totals[year].latest = typed_totals(view, latest_fields);
    record.totals[year].carried_forward = typed_totals(view, carried_fields);
    record.openings = base.openings;
    record.openings[year].opening = shown<Amount>(view, "CFSA"_cc);
    for (std::size_t block = 0; block < vat_list_fields.size(); ++block)
        take_vat_list(view, vat_list_fields[block], record.vat_lists[block].latest);
    if (is_supplier_code(record.code))
        record.summary_account =
            static_cast<std::int16_t>(shown<std::int16_t>(view, "CFCR"_cc) + supplier_account_shift);
    std::memcpy(archive.window.record.data(), &record, sizeof record);
}
