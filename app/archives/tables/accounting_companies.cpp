// The company's form: the fields that apply to a natural person and to several VAT activities, the fiscal years'
// length, the bank's data taken from its card, and the activities that the record keeps as arrays.
#include "app/archives/record_forms.h"
#include "app/archives/tables/accounting_tables.h"
#include "app/archives/tables/table_forms.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/tbut.h"
#include "records/ledger/dbcf.h"
#include "resources/tables/accounting.h"

#include <array>
#include <cstring>

namespace {

// Keeps the company's form consistent while it is edited: some fields open or close with the kind
// of person and with having several activities, fiscal year dates are checked in pairs, and a bank
// code fills in the bank's details. Field changes arrive through companies_field_proc and
// company_field, while a refresh sets the editable fields from the form's values. The four
// activities are separate fields in the form and arrays in the record, and are copied both ways
// through activity_fields.
constexpr std::array<FourCharCode, 6> person_fields = {"UTCG"_cc, "UTNM"_cc, "UTDN"_cc,
                                                       "UTSE"_cc, "UTCN"_cc, "UTPN"_cc};
// The first activity is not listed, so it stays as it is for a company with a single one.
constexpr std::array<FourCharCode, 6> later_activity_fields = {"UTC2"_cc, "UTA2"_cc, "UTC3"_cc,
                                                               "UTA3"_cc, "UTC4"_cc, "UTA4"_cc};

// Any value other than Yes locks the fields; their contents are not cleared here.
void enable_person_fields(FormView& view, int natural_person) {
    for (const FourCharCode field : person_fields)
        set_field_editable(view, field, natural_person == static_cast<int>(YesNo::Yes));
}

void enable_activity_rows(FormView& view, int several) {
    for (const FourCharCode field : later_activity_fields)
        set_field_editable(view, field, several == static_cast<int>(YesNo::Yes));
}

/// The months that a year touches, counted by the calendar: 1 January to 1 January of the next year is 13.
int calendar_months(DayNumber start, DayNumber end) {
    // Days do not count: 31 January to 1 February gives 2.
    const CalendarDate from = calendar_date(start);
    const CalendarDate to = calendar_date(end);
    return (to.year - from.year) * 12 + to.month - from.month + 1;
}

} // namespace

// A year with one date missing passes, so its two dates can be typed in either order.
ErrorCode check_fiscal_year_span(DayNumber start, DayNumber end) {
    if (!start.is_set() || !end.is_set())
        return ok;
    // Tested first because a reversed span would give a small or negative month count and pass the
    // length test below.
    if (end < start)
        return msg::fiscal_year_ends_before_start;
    // 1 January 2023 to 31 December 2024 gives 12 + 11 + 1 = 24 and passes; ending on 1 January
    // 2025 gives 25 and is refused.
    return calendar_months(start, end) > 24 ? msg::fiscal_year_too_long : ok;
}

namespace {

ErrorCode check_fiscal_year_dates(const FieldCall& call, const CompanyForm& form) {
    // The form may still hold the old value of the date being changed, so the checks run on copies
    // in which that one is replaced by the call's value. The last branch stands for UTFP, as
    // company_field calls this for the four date fields alone.
    DayNumber current_start = form.utic, current_end = form.utfc, previous_start = form.utip, previous_end = form.utfp;
    DayNumber* changed = call.code == "UTIC"_cc   ? &current_start
                         : call.code == "UTFC"_cc ? &current_end
                         : call.code == "UTIP"_cc ? &previous_start
                                                  : &previous_end;
    *changed = committed(call, *changed);
    // Both years are checked whichever date changed; an error in the current year is returned
    // first and hides one in the previous year.
    TRY(check_fiscal_year_span(current_start, current_end));
    return check_fiscal_year_span(previous_start, previous_end);
}

/// The bank's name and address come from its card; a blank code clears them, an unknown one leaves them.
void fill_bank_fields(FormView& view, const FieldCall& call) {
    Text<6> code;
    std::memcpy(code.data(), call.value.data(), std::min(call.value.size(), code.size()));
    DBCFRecord bank{};
    // A blank code skips the search and leaves bank empty, so the assignments below clear the
    // fields. A search result of 0 returns before them.
    if (!code.is_blank() && db::value_or_reported(db::find(bank, PartyKey::by_code, code)) == 0)
        return;
    (void)FMSetFieldAndUpdate(view, "UTD1"_cc, bank.name.view());
    (void)FMSetFieldAndUpdate(view, "UTD2"_cc, bank.name_2.view());
    (void)FMSetFieldAndUpdate(view, "UTID"_cc, bank.address.view());
    (void)FMSetFieldAndUpdate(view, "UTLD"_cc, bank.town.view());
    (void)FMSetFieldAndUpdate(view, "UTCD"_cc, bank.postcode.view());
    (void)FMSetFieldAndUpdate(view, "UTPD"_cc, bank.province.view());
}

ErrorCode company_field(FieldCall& call) {
    const CompanyForm* form = call.form<CompanyForm>();
    if (!form)
        return ok;
    switch (call.code) {
        // The value being entered decides, since the form may not have it yet.
        case "UTPF"_cc: enable_person_fields(call.view, committed(call, form->utpf.get())); return ok;
        case "UTAI"_cc: enable_activity_rows(call.view, committed(call, form->utai.get())); return ok;
        case "UTIC"_cc:
        case "UTFC"_cc:
        case "UTIP"_cc:
        case "UTFP"_cc: return check_fiscal_year_dates(call, *form);
        case "UTKD"_cc: fill_bank_fields(call.view, call); return ok;
        default: return ok;
    }
}

/// Which fields a company's form offers follows its kind of person and whether it has several activities.
void enable_company_fields(FormView& view) {
    if (const CompanyForm* form = view.form<CompanyForm>()) {
        enable_person_fields(view, form->utpf.get());
        enable_activity_rows(view, form->utai.get());
    }
}

const TableFormRules companies{.table = "TBUT"_cc, .refreshed = enable_company_fields, .field = company_field};

// A buffer shorter than the record is extended first, so that copying the activity arrays stays
// within it.
TBUTRecord* company_record(ArchiveDesc& archive) {
    if (archive.window.record.size() < sizeof(TBUTRecord))
        archive.window.record.resize(sizeof(TBUTRecord));
    return archive.record_as<TBUTRecord>();
}

CompanyForm* shown_company() {
    DialogObject* dialog = table_window_slot("TBUT"_cc).dialog;
    return dialog ? WMGetFormRecord<CompanyForm>(*dialog, "FM01"_cc) : nullptr;
}

struct ActivityFields {
    Text<10>* code;
    Text<30>* description;
    Percent* pro_rata;
};

std::array<ActivityFields, 4> activity_fields(CompanyForm& form) {
    return {{{&form.utc1, &form.uta1, &form.utr1},
             {&form.utc2, &form.uta2, &form.utr2},
             {&form.utc3, &form.uta3, &form.utr3},
             {&form.utc4, &form.uta4, &form.utr4}}};
}

// Without an open window there is no form: the function answers ok and leaves the record as it
// was.
ErrorCode collect_company(ArchiveDesc& archive) {
    CompanyForm* form = shown_company();
    TBUTRecord* stored = form ? company_record(archive) : nullptr;
    if (!stored)
        return ok;
    TBUTRecord& company = *stored;
    const auto fields = activity_fields(*form);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        company.activity_codes[i] = *fields[i].code;
        company.activity_descriptions[i] = *fields[i].description;
        company.activity_pro_rata[i] = *fields[i].pro_rata;
    }
    return ok;
}

// Uses the same pointer table as collect_company, so index 0 returns to utc1, uta1 and utr1, and
// index 3 to the fields ending in 4.
ErrorCode load_company(ArchiveDesc& archive, ArchiveEvent /*event*/) {
    CompanyForm* form = shown_company();
    const TBUTRecord* stored = form ? company_record(archive) : nullptr;
    if (!stored)
        return ok;
    const TBUTRecord& company = *stored;
    const auto fields = activity_fields(*form);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        *fields[i].code = company.activity_codes[i];
        *fields[i].description = company.activity_descriptions[i];
        *fields[i].pro_rata = company.activity_pro_rata[i];
    }
    return ok;
}

} // namespace

ErrorCode companies_field_proc(FieldCall& call) { return table_family_proc(companies, call); }

void register_companies() {
    register_table_field_proc("TBUT"_cc, 0, companies_field_proc);
    register_table_record_moves("TBUT"_cc, {.load = load_company, .collect = collect_company});
}
