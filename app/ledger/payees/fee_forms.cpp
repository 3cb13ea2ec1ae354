// The calculation of a fee's forms: the split of the gross fee by its causal, the tax withheld by its rate, the INPS
// and INAIL contributions and the totals. The fees' own form and the form of the fee that a journal entry makes share
// it; what sets them apart is in their FeeFormRules.
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/payees/fees.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/rules/fee_calculation.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbqa.h"
#include "records/tables/tbqc.h"
#include "resources/ledger/fees.h"

#include <array>
#include <optional>
#include <utility>

namespace {

/// What the fees' own form does that the form of the dialog does not, and the other way round.
struct FeeFormRules {
    /// A new fee takes its number and defaults, the split is checked on leaving, the record is saved as its window's.
    bool registration = false;
    /// Showing a fee works its contributions out again, not only their sums.
    bool contributions_when_shown = false;
    /// QCPI and QCPP are locked with the INPS amounts, and typed when INPS is managed.
    bool locks_inps_shares = false;
    /// The INAIL figures count only when INAIL is managed.
    bool inail_only_when_managed = false;
};

constexpr FeeFormRules registration_form{.registration = true};
constexpr FeeFormRules entry_form{
    .contributions_when_shown = true, .locks_inps_shares = true, .inail_only_when_managed = true};

constexpr FourCharCode fees = "DBPM"_cc;
constexpr std::int16_t yes = static_cast<std::int16_t>(YesNo::Yes);
constexpr std::int16_t no = static_cast<std::int16_t>(YesNo::No);

/// The form's fields that the calculation reads and writes.
constexpr std::array<std::pair<FourCharCode, AmountPair FeeFigures::*>, 16> amount_fields = {{
    {"PMCO"_cc, &FeeFigures::fee},
    {"PMSP"_cc, &FeeFigures::expenses},
    {"PMIM"_cc, &FeeFigures::taxable},
    {"PMNI"_cc, &FeeFigures::non_taxable},
    {"PMRI"_cc, &FeeFigures::withholding},
    {"PMEN"_cc, &FeeFigures::enasarco},
    {"PMII"_cc, &FeeFigures::inps_taxable},
    {"PMIS"_cc, &FeeFigures::inps_contribution},
    {"PMCC"_cc, &FeeFigures::inps_payee},
    {"PMCS"_cc, &FeeFigures::inps_company},
    {"PMIX"_cc, &FeeFigures::inail_taxable},
    {"PMCN"_cc, &FeeFigures::inail_contribution},
    {"PMIC"_cc, &FeeFigures::inail_payee},
    {"PMSI"_cc, &FeeFigures::inail_company},
    {"PMTO"_cc, &FeeFigures::gross_total},
    {"PMTP"_cc, &FeeFigures::to_pay},
}};
constexpr std::array<std::pair<FourCharCode, Percent FeeFigures::*>, 5> percent_fields = {{
    {"QCPI"_cc, &FeeFigures::inps_taxable_share},
    {"QCPP"_cc, &FeeFigures::inps_rate},
    {"PMPS"_cc, &FeeFigures::inail_taxable_share},
    {"PMCI"_cc, &FeeFigures::inail_rate},
    {"PMPP"_cc, &FeeFigures::inail_payee_share},
}};

constexpr std::array<FourCharCode, 3> inps_amount_fields = {"PMII"_cc, "PMCC"_cc, "PMCS"_cc};
constexpr std::array<FourCharCode, 2> inps_share_fields = {"QCPI"_cc, "QCPP"_cc};
constexpr std::array<FourCharCode, 6> inail_fields = {"PMPS"_cc, "PMIX"_cc, "PMCI"_cc, "PMPP"_cc, "PMIC"_cc, "PMSI"_cc};

/// The value as the form will hold it once the change under way is taken.
template <class Value>
Value current(const FieldCall& call, FourCharCode field) {
    const Value shown_now = shown<Value>(call.view, field);
    return call.code == field ? committed(call, shown_now) : shown_now;
}

bool is_managed(const FieldCall& call, FourCharCode field) { return current<Int16>(call, field).get() == yes; }

FeeFigures read_figures(const FieldCall& call) {
    FeeFigures figures;
    for (const auto& [field, member] : amount_fields)
        figures.*member = current<AmountPair>(call, field);
    for (const auto& [field, member] : percent_fields)
        figures.*member = current<Percent>(call, field);
    figures.inps_managed = is_managed(call, "PMIN"_cc);
    figures.inail_managed = is_managed(call, "PMIL"_cc);
    return figures;
}

/// What the calculation changed into the form; the field being committed takes its own value.
void show_figures(FieldCall& call, const FeeFigures& before, const FeeFigures& after) {
    for (const auto& [field, member] : amount_fields)
        if (field != call.code && !(after.*member == before.*member))
            show(call.view, field, after.*member);
    for (const auto& [field, member] : percent_fields)
        if (field != call.code && !(after.*member == before.*member))
            show(call.view, field, after.*member);
}

void set_options(FormView& view, FourCharCode field, SlotFlags options, bool on) {
    (void)view.set_field_options(field, options, on);
    (void)view.update_field(field);
}

/// INPS not managed: its amounts are closed and dimmed, and so are the causal's percentages.
void lock_inps_fields(FormView& view, const FeeFormRules& rules, bool managed) {
    for (const FourCharCode field : inps_amount_fields)
        set_options(view, field, SlotFlags::Protected | SlotFlags::Dimmed, !managed);
    for (const FourCharCode field : inps_share_fields)
        set_options(view, field, rules.locks_inps_shares ? SlotFlags::Protected | SlotFlags::Dimmed : SlotFlags::Dimmed,
                    !managed);
    set_options(view, "PMIS"_cc, SlotFlags::Dimmed, !managed);
}

void lock_inail_fields(FormView& view, bool managed) {
    for (const FourCharCode field : inail_fields)
        set_options(view, field, SlotFlags::Protected | SlotFlags::Dimmed, !managed);
    set_options(view, "PMCN"_cc, SlotFlags::Dimmed, !managed);
}

/// One fee form's calculation on the figures that the form shows.
class FeeForm {
public:
    FeeForm(FieldCall& call, const FeeFormRules& rules)
        : call_(call), rules_(rules), company_(company_rules()), before_(read_figures(call)), figures_(before_) {}

    ErrorCode run() {
        if (call_.n == field_event::reformatted) {
            shown();
            finish();
            return ok;
        }
        if (call_.n < 0)
            return rules_.registration ? validated() : ok;
        committed_field();
        finish();
        return ok;
    }

private:
    std::optional<TBQCRecord> causal() const { return find_causal(current<Text<4>>(call_, "PMCA"_cc)); }
    std::optional<Percent> rate() const { return find_rate(current<Text<4>>(call_, "PMAL"_cc)); }

    void split() { split_fee(company_, terms_of(causal()), figures_); }
    void withhold() { compute_withholding(company_, rate(), figures_); }
    /// The INPS taxable amount and, from it, the contributions.
    void inps() {
        compute_inps_taxable(company_, figures_);
        inps_contributions();
    }
    void inps_contributions() { compute_inps_contributions(company_, terms_of(causal()), figures_); }
    /// The INAIL taxable amount and, from it, the contributions.
    void inail() {
        if (rules_.inail_only_when_managed && !figures_.inail_managed) {
            clear_inail(figures_);
            return;
        }
        compute_inail_taxable(company_, figures_);
        inail_contributions();
    }
    void inail_contributions() {
        if (rules_.inail_only_when_managed && !figures_.inail_managed) {
            figures_.inail_contribution = figures_.inail_payee = figures_.inail_company = {};
            return;
        }
        compute_inail_contributions(company_, figures_);
    }
    void lock_inps() { lock_inps_fields(call_.view, rules_, figures_.inps_managed); }
    void lock_inail() { lock_inail_fields(call_.view, figures_.inail_managed); }

    void shown() {
        if (rules_.registration) {
            const int state = get_record_state(fees);
            if (state == record_state::new_record || state == record_state::duplicate)
                show(call_.view, "PMNR"_cc, Int32(next_fee_number()));
            if (state == record_state::new_record) {
                for (const FourCharCode field : {"PMTI"_cc, "PMIN"_cc, "PMIL"_cc})
                    show(call_.view, field, Int16(no));
                for (const FourCharCode field : {"PMRA"_cc, "PMRT"_cc})
                    show(call_.view, field, Int16(1));
                figures_.inps_managed = figures_.inail_managed = false;
            }
        }
        lock_inps();
        lock_inail();
        if (rules_.contributions_when_shown) {
            inps_contributions();
            inail_contributions();
        } else {
            // The contributions are not stored: their shares, which are, make them up.
            add_up_inps_shares(company_, figures_);
            add_up_inail_shares(company_, figures_);
        }
    }

    /// Taxable and non-taxable that do not make the gross fee are a warning; then the window's own check and save.
    ErrorCode validated() {
        if (call_.n == field_event::entered)
            return ok;
        if (!fee_split_adds_up(figures_) && show_message_by_code(msg::fee_split_differs) > 0)
            return ErrorCode(field_answer::refused);
        return record_page_event(call_, fees).value_or(ok);
    }

    void causal_committed() {
        if (const std::optional<TBQCRecord> found = causal()) {
            show(call_.view, "PMCP"_cc, Int16(found->fee_class.get()));
            show(call_.view, "PMAL"_cc, found->rate_code);
            show(call_.view, "PMCT"_cc, found->tax_code);
            show(call_.view, "PMIN"_cc, Int16(static_cast<std::int16_t>(found->has_contributions.get())));
            figures_.inps_managed = found->has_contributions.get() == YesNo::Yes;
            lock_inps();
            figures_.inps_taxable_share = found->contribution_base;
            figures_.inps_rate = found->contribution_rate;
        } else {
            show(call_.view, "PMIN"_cc, Int16(no));
            figures_.inps_managed = false;
            clear_inps(figures_);
            lock_inps();
        }
        withhold();
        inps();
    }

    void inps_management_committed() {
        if (!figures_.inps_managed) {
            clear_inps(figures_);
        } else if (const std::optional<TBQCRecord> found = causal()) {
            lock_inps();
            figures_.inps_taxable_share = found->contribution_base;
            figures_.inps_rate = found->contribution_rate;
            inps();
        }
        lock_inps();
    }

    void inail_management_committed() {
        if (!figures_.inail_managed)
            clear_inail(figures_);
        else
            inail();
        lock_inail();
    }

    void payment_term_committed() {
        TBPGRecord term{};
        const Text<8> code = current<Text<8>>(call_, "PMPA"_cc);
        if (!code.is_blank() && db::value_or_reported(db::find(term, PaymentTermKey::by_code, code)) != 0)
            show(call_.view, "PMRT"_cc, Int16(term.instalment_count.get()));
    }

    void year_of(FourCharCode date_field, FourCharCode year_field) {
        const DayNumber day = current<DayNumber>(call_, date_field);
        show(call_.view, year_field, Int16(static_cast<std::int16_t>(day.is_set() ? calendar_date(day).year : 0)));
    }

    /// What a committed field changes. Every change ends with the totals, which follow every figure that they hold.
    void committed_field() {
        switch (call_.code) {
            case "PMCA"_cc: causal_committed(); return;
            case "PMDD"_cc: year_of("PMDD"_cc, "PMAR"_cc); return;
            case "PMDP"_cc: year_of("PMDP"_cc, "PMAC"_cc); return;
            case "PMPA"_cc: payment_term_committed(); return;
            case "PMCO"_cc:
                split();
                withhold();
                inps();
                inail();
                return;
            case "PMIM"_cc:
                withhold();
                inps();
                inail();
                return;
            case "PMAL"_cc: withhold(); return;
            case "PMIN"_cc: inps_management_committed(); return;
            case "QCPI"_cc: inps(); return;
            case "QCPP"_cc:
            case "PMII"_cc: inps_contributions(); return;
            case "PMCC"_cc:
            case "PMCS"_cc: add_up_inps_shares(company_, figures_); return;
            case "PMIL"_cc: inail_management_committed(); return;
            case "PMPS"_cc:
            case "PMCI"_cc: inail(); return;
            case "PMIX"_cc:
            case "PMPP"_cc: inail_contributions(); return;
            case "PMIC"_cc:
            case "PMSI"_cc: add_up_inail_shares(company_, figures_); return;
            default: return;
        }
    }

    void finish() {
        compute_fee_totals(company_, figures_);
        show_figures(call_, before_, figures_);
    }

    FieldCall& call_;
    const FeeFormRules& rules_;
    const CompanyRules company_;
    const FeeFigures before_;
    FeeFigures figures_;
};

} // namespace

std::optional<TBQCRecord> find_causal(const Text<4>& code) {
    TBQCRecord causal{};
    if (code.is_blank() || db::value_or_reported(db::find(causal, WithholdingCausalKey::by_code, code)) == 0)
        return std::nullopt;
    return causal;
}

std::optional<FeeCausalTerms> terms_of(const std::optional<TBQCRecord>& causal) {
    if (!causal)
        return std::nullopt;
    return FeeCausalTerms{.taxable_share = causal->taxable_share,
                          .inps_taxable_share = causal->contribution_base,
                          .inps_rate = causal->contribution_rate,
                          .inps_payee_share = causal->payee_contribution};
}

std::optional<Percent> find_rate(const Text<4>& code) {
    TBQARecord rate{};
    if (code.is_blank() || db::value_or_reported(db::find(rate, WithholdingRateKey::by_code, code)) == 0)
        return std::nullopt;
    return rate.rate;
}

ErrorCode fee_field_proc(FieldCall& call) { return FeeForm(call, registration_form).run(); }

ErrorCode gen_fee_field_proc(FieldCall& call) { return FeeForm(call, entry_form).run(); }

std::int32_t next_fee_number() { return next_status_number(&SystemStatus::last_fee); }

void show_causal_inps_shares(FormView& view, const Text<4>& code) {
    if (const std::optional<TBQCRecord> causal = find_causal(code)) {
        show(view, "QCPI"_cc, causal->contribution_base);
        show(view, "QCPP"_cc, causal->contribution_rate);
    }
}
