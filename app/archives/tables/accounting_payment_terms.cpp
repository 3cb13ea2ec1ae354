// The payment terms' form: which fields apply to the kind of schedule and of calculation, and the instalment rows
// that the record keeps each in its place.
#include "app/archives/archive_windows.h"
#include "app/archives/discounts.h"
#include "app/archives/record_forms.h"
#include "app/archives/tables/accounting_tables.h"
#include "app/archives/tables/table_forms.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "resources/tables/accounting.h"

#include <array>

namespace {

constexpr int calculation_total = 1;
constexpr int calculation_split = 2;
constexpr int calculation_by_shares = 3;
// A value of CPIM, not of CPTC, though it equals calculation_by_shares: it counts only when the
// kind is calculation_split.
constexpr int taxable_by_shares = 3;

constexpr std::array<FourCharCode, 12> day_fields = {"CPI1"_cc, "CPI2"_cc, "CPI3"_cc, "CPI4"_cc, "CPI5"_cc, "CPI6"_cc,
                                                     "CPI7"_cc, "CPI8"_cc, "CPI9"_cc, "CPIA"_cc, "CPIB"_cc, "CPIC"_cc};
constexpr std::array<FourCharCode, 12> share_fields = {"CPQ1"_cc, "CPQ2"_cc, "CPQ3"_cc, "CPQ4"_cc,
                                                       "CPQ5"_cc, "CPQ6"_cc, "CPQ7"_cc, "CPQ8"_cc,
                                                       "CPQ9"_cc, "CPQA"_cc, "CPQB"_cc, "CPQC"_cc};

// Grows a short record to full size before it is viewed as a TBPGRecord, so that all twelve rows
// can be reached. Loading passes through here as well as collecting.
TBPGRecord* term_record(ArchiveDesc& archive) {
    if (archive.window.record.size() < sizeof(TBPGRecord))
        archive.window.record.resize(sizeof(TBPGRecord));
    return archive.record_as<TBPGRecord>();
}

// A regular schedule is described by CPIN and CPNG alone; any other kind opens the twelve day rows
// instead. Collecting and loading divide the kinds in the same way.
void enable_instalment_fields(FormView& view, int schedule) {
    const bool regular = schedule == static_cast<int>(DueDayKind::Regular);
    set_field_editable(view, "CPIN"_cc, regular);
    set_field_editable(view, "CPNG"_cc, regular);
    for (const FourCharCode field : day_fields)
        set_field_editable(view, field, !regular);
}

void enable_instalment_percents(FormView& view, bool editable) {
    for (const FourCharCode field : share_fields)
        set_field_editable(view, field, editable);
}

/// `reset` when the kind has just become 2: the VAT and the taxable start from their first choice.
void enable_calculation_fields(FormView& view, int kind, int taxable, bool reset) {
    const bool split = kind == calculation_split;
    if (split && reset) {
        (void)FMSetFieldAndUpdate(view, "CPIV"_cc, std::int16_t{1});
        (void)FMSetFieldAndUpdate(view, "CPIM"_cc, std::int16_t{1});
        // The argument still holds the choice from before the reset. Without this, an old 3 would
        // leave the percentages open while CPIM shows 1.
        taxable = 1;
    }
    set_field_editable(view, "CPIV"_cc, split);
    set_field_editable(view, "CPIM"_cc, split);
    // Kind 3 opens the percentages whatever CPIM holds; kind 2 opens them only with a taxable of
    // 3; kind 1 keeps them closed even if CPIM still holds 3.
    enable_instalment_percents(view, kind == calculation_by_shares || (split && taxable == taxable_by_shares));
}

void enable_fixed_day(FormView& view, int fixed_day_kind) {
    set_field_editable(view, "CPGF"_cc, fixed_day_kind == static_cast<int>(FixedDayKind::DayOfMonth));
}

// CPIV and CPIM are not set here: they get their first choice when the kind becomes 2.
void payment_term_defaults(FormView& view) {
    (void)FMSetFieldAndUpdate(view, "CPTG"_cc, static_cast<std::int16_t>(FixedDayKind::None));
    (void)FMSetFieldAndUpdate(view, "CPM1"_cc, static_cast<std::int16_t>(ExcludedMonth::None));
    (void)FMSetFieldAndUpdate(view, "CPM2"_cc, static_cast<std::int16_t>(ExcludedMonth::None));
    (void)FMSetFieldAndUpdate(view, "CPTI"_cc, static_cast<std::int16_t>(DueDayKind::Regular));
    (void)FMSetFieldAndUpdate(view, "CPTC"_cc, std::int16_t{calculation_total});
}

void derive_field_states(FormView& view) {
    const PaymentTermForm* form = view.form<PaymentTermForm>();
    if (!form)
        return;
    enable_instalment_fields(view, form->cpti.get());
    // No reset here, since the kind was not just chosen: resetting would overwrite the record's
    // own VAT and taxable choices with 1.
    enable_calculation_fields(view, form->cptc.get(), form->cpim.get(), false);
    enable_fixed_day(view, form->cptg.get());
}

/// A discount named by its code in the table of discounts is written out as the table has it.
ErrorCode check_discount(FieldCall& call) {
    std::string text(reinterpret_cast<const char*>(call.value.data()), call.value.size());
    // The string was built from the field's full width, so it is cut at the first NUL to drop what
    // follows the text.
    if (const auto end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    Amount value;
    DiscountText looked_up;
    const ErrorCode parsed = parse_discount_expression(text, value, &looked_up);
    // A negative result is an error and goes back as it is; the others tell the kind of discount.
    if (parsed < 0)
        return parsed;
    // Only a discount found in the table replaces what was typed; other accepted expressions stay
    // as entered.
    if (parsed == discount_kind::percentage_from_table)
        TRY(FMSetFieldAndUpdate(call.view, "CPSC"_cc, looked_up));
    return ok;
}

ErrorCode payment_term_field(FieldCall& call) {
    const PaymentTermForm* form = call.form<PaymentTermForm>();
    if (!form)
        return ok;
    switch (call.code) {
        case "CPTI"_cc: enable_instalment_fields(call.view, committed(call, form->cpti.get())); break;
        case "CPTC"_cc: {
            // A field is only heard when its value has changed, so a kind of 2 here is one that has just become so.
            const int kind = committed(call, form->cptc.get());
            enable_calculation_fields(call.view, kind, form->cpim.get(), true);
            break;
        }
        case "CPIM"_cc:
            // The kind is not tested because CPIM is open to editing only when the kind is 2.
            enable_instalment_percents(call.view, committed(call, form->cpim.get()) == taxable_by_shares);
            break;
        case "CPTG"_cc: enable_fixed_day(call.view, committed(call, form->cptg.get())); break;
        case "CPSC"_cc: return check_discount(call);
        default: break;
    }
    return ok;
}

const TableFormRules payment_terms{.table = "TBPG"_cc,
                                   .key_length = 8,
                                   .defaults = payment_term_defaults,
                                   .refreshed = derive_field_states,
                                   .field = payment_term_field};

PaymentTermForm* shown_term(DialogObject* dialog) {
    if (!dialog)
        return nullptr;
    return WMGetFormRecord<PaymentTermForm>(*dialog, "FM01"_cc);
}

/// Each row stays in its place, zeros included: an instalment at 0 days or at 0% is an instalment all the same.
ErrorCode collect_payment_term(ArchiveDesc& archive) {
    const PaymentTermForm* form = shown_term(table_window_slot("TBPG"_cc).dialog);
    // With no form shown the record is left alone, not even grown.
    TBPGRecord* stored = form ? term_record(archive) : nullptr;
    if (!stored)
        return ok;
    TBPGRecord& term = *stored;
    // Three form fields share one stored word; load_payment_term takes it apart again.
    term.split = pack_payment_calc_type({form->cptc.get(), form->cpiv.get(), form->cpim.get()});
    // A regular schedule writes only the first two places, so without this clearing the other ten
    // would keep the days of an earlier list.
    term.intervals = {};
    // A schedule of a kind that the list does not know keeps its days in the rows, as it was read.
    if (form->cpti.get() == static_cast<int>(DueDayKind::Regular)) {
        // These two places hold the days of rows 1 and 2 in a listed schedule. Only the due day
        // kind tells which reading applies, so collecting and loading must test it alike.
        term.intervals[0] = form->cpin.get();
        term.intervals[1] = form->cpng.get();
    } else {
        const std::array<const Int16*, 12> days = {&form->cpi1, &form->cpi2, &form->cpi3, &form->cpi4,
                                                   &form->cpi5, &form->cpi6, &form->cpi7, &form->cpi8,
                                                   &form->cpi9, &form->cpia, &form->cpib, &form->cpic};
        for (std::size_t i = 0; i < days.size(); ++i)
            term.intervals[i] = days[i]->get();
    }
    // The percentages are stored whatever the kind of calculation, even when their fields are
    // closed. The order must match the array in load_payment_term, as the position is the row.
    const std::array<const Percent*, 12> shares = {&form->cpq1, &form->cpq2, &form->cpq3, &form->cpq4,
                                                   &form->cpq5, &form->cpq6, &form->cpq7, &form->cpq8,
                                                   &form->cpq9, &form->cpqa, &form->cpqb, &form->cpqc};
    for (std::size_t i = 0; i < shares.size(); ++i)
        term.shares[i] = *shares[i];
    return ok;
}

ErrorCode load_payment_term(ArchiveDesc& archive, ArchiveEvent /*event*/) {
    DialogObject* dialog = table_window_slot("TBPG"_cc).dialog;
    PaymentTermForm* form = shown_term(dialog);
    const TBPGRecord* stored = form ? term_record(archive) : nullptr;
    if (!stored)
        return ok;
    const TBPGRecord& term = *stored;
    // For kinds 1 and 3 the VAT and taxable come back as 1, the defaults of PaymentCalculation, so
    // the form never receives a 0 for them.
    const PaymentCalculation calculation = unpack_payment_calc_type(term.split.get());
    form->cptc = static_cast<std::int16_t>(calculation.kind);
    form->cpiv = static_cast<std::int16_t>(calculation.vat);
    form->cpim = static_cast<std::int16_t>(calculation.taxable);
    // Both sets of schedule fields are zeroed before one is filled, so the set that does not apply
    // shows nothing from the record before.
    form->cpin = 0;
    form->cpng = 0;
    const std::array<Int16*, 12> days = {&form->cpi1, &form->cpi2, &form->cpi3, &form->cpi4, &form->cpi5, &form->cpi6,
                                         &form->cpi7, &form->cpi8, &form->cpi9, &form->cpia, &form->cpib, &form->cpic};
    for (Int16* day : days)
        *day = 0;
    if (term.due_day_kind.get() == DueDayKind::Regular) {
        form->cpin = term.intervals[0].get();
        form->cpng = term.intervals[1].get();
    } else {
        for (std::size_t i = 0; i < days.size(); ++i)
            *days[i] = term.intervals[i].get();
    }
    const std::array<Percent*, 12> shares = {&form->cpq1, &form->cpq2, &form->cpq3, &form->cpq4,
                                             &form->cpq5, &form->cpq6, &form->cpq7, &form->cpq8,
                                             &form->cpq9, &form->cpqa, &form->cpqb, &form->cpqc};
    for (std::size_t i = 0; i < shares.size(); ++i)
        *shares[i] = term.shares[i];
    // The form was refreshed before these rows were in it: its open fields follow them now.
    if (FormView* view = table_form_page(*dialog))
        derive_field_states(*view);
    return ok;
}

} // namespace

InstalmentSplit pack_payment_calc_type(const PaymentCalculation& calculation) {
    switch (calculation.kind) {
        case calculation_total: return InstalmentSplit::Equal;
        case calculation_split: {
            // An unset choice counts as the first. Left at 0, a VAT of 0 with a taxable of 1 would
            // give 0 − 1 + 2 = 1, which unpacks as kind 1.
            const int vat = calculation.vat == 0 ? 1 : calculation.vat;
            const int taxable = calculation.taxable == 0 ? 1 : calculation.taxable;
            // VAT 1 to 2 and taxable 1 to 3 fill the words 2 to 7 without overlap: VAT 1 with
            // taxable 1 gives 2, VAT 2 with taxable 3 gives 1 + 6 = 7.
            return static_cast<InstalmentSplit>(vat - 1 + 2 * taxable);
        }
        case calculation_by_shares: return InstalmentSplit::ByShares;
        // An unknown kind is stored as 0, which reads back as kind 1.
        default: return static_cast<InstalmentSplit>(0);
    }
}

PaymentCalculation unpack_payment_calc_type(InstalmentSplit split) {
    const int word = static_cast<int>(split);
    if (word == 0 || word == 1)
        return {};
    // Must come before the arithmetic below, which would take this word for a kind 2.
    if (split == InstalmentSplit::ByShares)
        return {.kind = calculation_by_shares};
    // Reverses the packing: 7 is odd, so VAT 2, and 7 / 2 = 3 is the taxable; 4 is even, so VAT 1,
    // with taxable 2.
    return {.kind = calculation_split, .vat = word % 2 == 1 ? 2 : 1, .taxable = word / 2};
}

ErrorCode payment_terms_field_proc(FieldCall& call) { return table_family_proc(payment_terms, call); }

void register_payment_terms() {
    register_table_field_proc("TBPG"_cc, 0, payment_terms_field_proc);
    register_table_record_moves("TBPG"_cc, {.load = load_payment_term, .collect = collect_payment_term});
}
