// The asset window: the card of a fixed asset with its category, values and rates, and its movements, from which the
// updated, depreciated, used, non-depreciable and residual values follow as they are typed.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/assets/asset_rows.h"
#include "app/ledger/assets/assets.h"
#include "app/ledger/linked_rows.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/rules/asset_figures.h"
#include "resources/declared_archives.h"

#include <memory>

namespace {

constexpr FourCharCode assets = "DBCE"_cc;

DBCERecord& asset_record(ArchiveDesc& archive) { return archive.record_of<DBCERecord>(); }

// What the window keeps between one selector or field event and the next. It is replaced by a
// fresh state when the window is created and when it is released, and its rows and share are
// emptied for a new record.
struct AssetWindow : RecordWindowPages {
    LinkedRows<DBRCRow> linked;
    Percent deductible_share; ///< of the category shown

    // Can be null, so callers test it before they touch the form.
    AssetHeadForm* head() const { return page_record<AssetHeadForm>("FM01"_cc); }
    // Without the rows page the span is empty, so that callers can loop over it without a null
    // test.
    std::span<AssetRowEntry> movements() const {
        AssetRowsForm* rows = page_record<AssetRowsForm>("FM02"_cc);
        return rows ? std::span<AssetRowEntry>(rows->rows) : std::span<AssetRowEntry>();
    }
};

AssetWindow& asset_window() { return window_state<AssetWindow>(described_archive(assets)); }

// Assign the form's fields before calling this, since it only redraws them. Without a head page it
// does nothing.
void redraw_head(std::initializer_list<FourCharCode> fields) {
    if (FormView* view = asset_window().page("FM01"_cc))
        for (const FourCharCode field : fields)
            (void)view->update_field(field);
}

/// The figures of the head from its value and the rows as they stand, the rows past the page included.
void compute_shown_totals() {
    AssetWindow& state = asset_window();
    AssetHeadForm* head = state.head();
    if (!head)
        return;
    // The loaded rows serve only for those past the page; the ones shown are read from the form,
    // where they may have been edited since.
    const std::vector<AssetMovementFigures> rows = asset_rows_for_figures(state.movements(), state.linked.rows);
    const AssetTotals totals =
        compute_asset_totals(company_rules(), head->cevm, head->cepe, session().fixed_data.minimum_depreciation, rows);
    // None of these five results is an input of compute_asset_totals, so recomputing after every
    // edit gives the same figures for the same value, rate and rows.
    head->ceag = totals.updated;
    head->ceam = totals.depreciated;
    head->ceut = totals.used;
    head->cena = totals.non_depreciable;
    head->cere = totals.residual;
    redraw_head({"CEAG"_cc, "CEAM"_cc, "CEUT"_cc, "CENA"_cc, "CERE"_cc});
}

// cept is derived from the three rates, so this has to follow whatever changes one of them.
void show_total_rate(AssetHeadForm& head) {
    head.cept = total_depreciation_rate(head.cepn, head.cepa, head.cepc);
    redraw_head({"CEPT"_cc});
}

// Overwrites the number in the head, so callers use it only for a card that is not stored yet or
// for a duplicate.
void propose_number(AssetHeadForm& head) {
    head.cenr = next_asset_number(head.ceda);
    redraw_head({"CENR"_cc});
}

// True for a new record and for every other state but stored. It decides whether a change of the
// acquisition date may still change the number.
bool is_unstored() { return get_record_state(assets) != record_state::stored; }

// Completes the head when its page is reformatted: a stored card only has the share of its
// category read again, while an unstored one gets a proposed number too.
void show_asset_head(AssetHeadForm& head) {
    AssetWindow& state = asset_window();
    const int shown = get_record_state(assets);
    if (shown == record_state::stored) {
        state.deductible_share = read_category_deductibility(head.cect);
    } else {
        propose_number(head);
        // Only a new record takes the active state and a first year. In the other unstored states
        // these fields keep what they already hold.
        if (shown == record_state::new_record) {
            head.cest = static_cast<std::int16_t>(AssetState::Active);
            const CompanyRules rules = company_rules();
            // The first year is the calendar year in which the selected year begins: one that
            // starts on 1 July 2023 gives 2023.
            head.cean = static_cast<std::int16_t>(calendar_date(rules.dates_of(rules.selected_year).first).year);
            redraw_head({"CEST"_cc, "CEAN"_cc});
        }
    }
    show_total_rate(head);
}

/// A known category gives its rates and its deductible share; a missing one only takes the share away.
void take_category(AssetHeadForm& head, const Text<2>& code) {
    AssetWindow& state = asset_window();
    const std::optional<TBCBRecord> category = find_asset_category(code);
    if (!category) {
        state.deductible_share = Percent();
        return;
    }
    state.deductible_share = category->deductible_share;
    // The category's normal rate fills two fields: cepe, the rate that the totals are computed
    // with, and cepn, which counts in the total rate.
    head.cepe = category->normal_rate;
    head.cepn = category->normal_rate;
    head.cepa = category->early_rate;
    head.cepc = category->accelerated_rate;
    redraw_head({"CEPE"_cc, "CEPN"_cc, "CEPA"_cc, "CEPC"_cc});
    show_total_rate(head);
}

// Answers the events of the head page. A committed field is written to the form first, then what
// depends on it follows: CEVA gives CEVM and CEVM gives the totals, CEPE gives the totals, and the
// three rates give the total rate.
ErrorCode dbce_field_proc(FieldCall& call) {
    if (call.n == field_event::entered || call.n == field_event::leaving || call.n == field_event::selection)
        return ok; // the asset is saved from its movements or the window's buttons
    AssetHeadForm* head = asset_window().head();
    if (!head)
        return ok;
    if (call.n == field_event::reformatted) {
        show_asset_head(*head);
        compute_shown_totals();
        return ok;
    }
    switch (call.code) {
        case "CECT"_cc: take_category(*head, committed(call, head->cect)); return ok;
        case "CEDA"_cc:
            // The date goes into the form before the number is proposed, because propose_number
            // takes the year from it. A stored asset keeps its number whatever its date becomes.
            head->ceda = committed(call, head->ceda);
            if (is_unstored())
                propose_number(*head);
            return ok;
        case "CEVA"_cc: {
            const Percent share = asset_window().deductible_share;
            // A zero share is also what a missing category leaves, so in that case cevm stays as
            // it is instead of being derived.
            if (share.is_zero())
                return ok;
            head->cevm = deductible_value(company_rules(), committed(call, head->ceva), share);
            redraw_head({"CEVM"_cc});
            compute_shown_totals();
            return ok;
        }
        case "CEVM"_cc:
            // A value typed here stands in place of the derived one until CEVA is committed again
            // with a share other than zero.
            head->cevm = committed(call, head->cevm);
            compute_shown_totals();
            return ok;
        case "CEPE"_cc:
            head->cepe = committed(call, head->cepe);
            compute_shown_totals();
            return ok;
        // The three rates leave the switch to reach the total rate below; the other cases return
        // on their own.
        case "CEPN"_cc: head->cepn = committed(call, head->cepn); break;
        case "CEPA"_cc: head->cepa = committed(call, head->cepa); break;
        case "CEPC"_cc: head->cepc = committed(call, head->cepc); break;
        default: return ok;
    }
    show_total_rate(*head);
    return ok;
}

// Answers the events of the movements page: typed dates, amounts and rates go into the row and the
// head's figures follow, while leaving the page saves the asset.
ErrorCode dbrc_rows_field_proc(FieldCall& call) {
    AssetWindow& state = asset_window();
    const std::span<AssetRowEntry> rows = state.movements();
    if (rows.empty())
        return ok;
    if (call.n == field_event::reformatted) {
        compute_shown_totals();
        return ok;
    }
    // The result of the save becomes the answer to the event, so a save that fails is passed on to
    // whoever sent the event.
    if (call.n == field_event::leaving || call.n == field_event::selection)
        return state.save();
    const std::optional<int> row =
        typed_row<AssetRowEntry>(call, asset_row_fields, rows, [](const AssetRowEntry&) { return false; });
    if (!row)
        return ok;
    AssetRowEntry& entry = rows[*row];
    // The typed value has to be in the row before the totals are computed, since they are read
    // from the form and not from the event.
    switch (call.code) {
        case "RCDT"_cc: entry.rcdt = committed(call, entry.rcdt); break;
        case "RCCA"_cc: entry.rcca = committed(call, entry.rcca.get()); break;
        case "RCIM"_cc: entry.rcim = committed(call, entry.rcim); break;
        case "RCPN"_cc:
        case "RCPA"_cc:
        case "RCPC"_cc: {
            if (call.code == "RCPN"_cc)
                entry.rcpn = committed(call, entry.rcpn);
            else if (call.code == "RCPA"_cc)
                entry.rcpa = committed(call, entry.rcpa);
            else
                entry.rcpc = committed(call, entry.rcpc);
            // A committed rate recalculates the amount from the head's updated value as last
            // shown, because the totals are refreshed only after the switch. An amount typed by
            // hand therefore stays until one of its row's rates is committed.
            if (const AssetHeadForm* head = state.head()) {
                entry.rcim = movement_amount_at_rates(company_rules(), movement_figures(entry), head->ceag);
                // Fields are numbered row after row, 9 to a row: for row index 2 the amount is
                // field 18 plus the offset of rcim.
                if (FormView* view = state.page("FM02"_cc))
                    (void)view->update_field(*row * asset_row_fields + asset_rows_fields::rcim);
            }
            break;
        }
        default: break;
    }
    compute_shown_totals();
    return ok;
}

// Fills the window from the record for both a load and a duplicate. The order matters: the rows
// are loaded, then shown, and the totals come last because they read the page.
void load_dbce_rows(ArchiveDesc& archive, bool duplicate) {
    AssetWindow& state = asset_window();
    DBCERecord& record = asset_record(archive);
    // The link is cleared before linked.load is given it, so that the copy does not pass for an
    // asset made by the original's journal entry.
    if (duplicate)
        record.journal_entry = 0;
    state.linked.load(archive, record.journal_entry.get(), duplicate);
    state.linked.show(state.movements(), [](const DBRCRow& row, bool clear) { return asset_row_entry_of(row, clear); });
    if (FormView* view = state.page("FM02"_cc))
        (void)view->update_field(0);
    if (AssetHeadForm* head = state.head()) {
        state.deductible_share = read_category_deductibility(head->cect);
        // The copy needs a number of its own, taken from the series of the acquisition date that
        // it inherited.
        if (duplicate)
            propose_number(*head);
        show_total_rate(*head);
    }
    compute_shown_totals();
}

// Puts back into the archive what the window holds outside the head form: the card's journal link
// and the merged rows.
ErrorCode store_dbce_rows(ArchiveDesc& archive) {
    AssetWindow& state = asset_window();
    DBCERecord& record = asset_record(archive);
    // The link has no field on the page, so it comes from the window's state.
    record.journal_entry = state.linked.link;
    const LinkedRows<DBRCRow>& linked = state.linked;
    // stored_now is asked for at the save and not at the load, which is what lets the merge find
    // rows that were added while the window was open.
    set_archive_rows<DBRCRow>(archive, asset_rows_to_store(state.movements(), linked.rows, linked.stored_now(archive),
                                                           record.head.number.get()));
    return ok;
}

// The selectors share the one AssetWindow state and hold nothing themselves. window_created has to
// come before the others, since it gives that state its archive.
class AssetArchive final : public LinkedRowsSelectors {
public:
    AssetArchive() : LinkedRowsSelectors("KOCE"_cc, "DBRC"_cc) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(LinkedRowsSelectors::describe(archive));
        // The first slot is the head and the second the movements, which the rest of the code
        // reaches as FM01 and FM02.
        archive.page_forms = {assets_layout::head_form, assets_layout::rows_form, 0, 0};
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan) override {
        // The reset comes first; done after the next line, it would wipe the archive pointer
        // again.
        asset_window() = AssetWindow{};
        asset_window().archive = &archive;
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        // The head's procedure is installed through the archive, while that of the movements is
        // set directly on the second page, which needs the dialog to be there.
        install_record_field_proc(archive, dbce_field_proc);
        if (DialogObject* dialog = asset_window().dialog())
            WMSetFormFieldProc(*dialog, "FM02"_cc, dbrc_rows_field_proc);
        (void)QRMUpdate_Local_CoFix(session().fixed_data);
        return ok;
    }

    ErrorCode new_record(ArchiveDesc&, ByteSpan) override {
        AssetWindow& state = asset_window();
        // Rows and share left by the record shown before must go before the totals are computed,
        // or they would count for the new one.
        state.linked = {};
        state.deductible_share = Percent();
        compute_shown_totals();
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        load_dbce_rows(archive, false);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_dbce_rows(archive, true);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override { return store_dbce_rows(archive); }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        const DBCERecord& record = asset_record(archive);
        fill_notes_title(buffer, std::to_string(record.head.number.get()), record.description.trimmed());
        return ok;
    }

    ErrorCode release(ArchiveDesc&) override {
        // Dropping the state also drops its pointer to the archive, so that it does not outlast
        // the window.
        asset_window() = AssetWindow{};
        return ok;
    }
};

/// The archive's handler: every selector of the asset window comes to it.
std::shared_ptr<ArchiveSelectors> dbce_archive_handler() { return std::make_shared<AssetArchive>(); }

} // namespace

std::int32_t next_asset_number(DayNumber acquired_on) {
    SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(status);
    const CompanyRules rules = company_rules();
    const int current_year = calendar_date(rules.current_year.first).year;
    // Without a date the number comes from the current year's series.
    const int year = acquired_on.is_set() ? calendar_date(acquired_on).year : current_year;
    // The status keeps two counters: last_asset_1 serves the calendar year in which the current
    // year begins, and last_asset_2 any other. If the current year begins in 2024, a date in 2024
    // reads the first and one in 2023 the second.
    const std::int32_t last = (year == current_year ? status.last_asset_1 : status.last_asset_2).get();
    // When no number can follow the last one, 0 is proposed.
    return asset_number_after(year, last).value_or(0);
}

std::optional<TBCBRecord> find_asset_category(const Text<2>& code) {
    if (code.is_blank())
        return std::nullopt;
    TBCBRecord category{};
    // Zero covers both an unknown code and a read that failed, so the caller gets no category in
    // either case.
    if (db::value_or_reported(db::find(category, AssetCategoryKey::by_code, code)) == 0)
        return std::nullopt;
    return category;
}

Percent read_category_deductibility(const Text<2>& code) {
    const std::optional<TBCBRecord> category = find_asset_category(code);
    // The caller cannot tell a missing category from one whose share is zero; both give 0.
    return category ? category->deductible_share : Percent();
}

/// Named by the archive's declaration in resources/ledger/assets.res, and called when the ledger registers.
void register_assets() {
    declare_archive_windows(archive_declaration(declared::archive("DBCE"_cc)), dbce_archive_handler());
}
