// The cost-centre movements' record window. A movement that a journal entry made keeps that entry's number and is
// changed only from the entry; one typed here names its centres, accounts and amounts row by row, in pages of 100.
#include "app/ledger/cost_centres/cost_movements_window.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/utilities.h"
#include "app/ledger/cost_centres/allocation.h"
#include "app/ledger/linked_rows.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/graphics/port.h"
#include "framework/ui/shell/event_loop.h"
#include "records/core/types.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/stored_types.h"
#include "records/tables/tbcr.h"
#include "resources/archives/lookups.h"
#include "resources/archives/rules.h"
#include "resources/declared_archives.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <cstring>

namespace {

// Shows, edits and gathers for saving one cost-centre movement, on three pages over a single set
// of working rows. Loading turns the stored rows into working rows and looks up their
// descriptions; the rows page shows the first part of each, and the detail page edits the
// remaining fields of the row that detail_row names. What is typed is written through to the
// working rows, and collecting stores the shown page once more before it turns them back into
// stored rows. The selectors and the field procedures share one state, set afresh by
// window_created, whose link decides the access to the fields.
constexpr FourCharCode movements = "DBMC"_cc;
// Must equal the number of fields in a row of the rows form, since movement_rows_proc divides the
// field number by it to find the line.
constexpr int row_fields = 5;
// As a 16-bit number, because the working row keeps its flags so, while the stored row has them as
// YesNo.
constexpr auto yes = static_cast<std::int16_t>(YesNo::Yes);

// The page getters can give null, and callers test for it before they touch a form.
struct CostMovementWindow : RecordWindowPages {
    std::int32_t link = 0; ///< the journal entry that made the movement shown; 0 for one typed here
    int detail_row = 0;    ///< the row, from 0 over all pages, whose detail the third page shows

    CostMovementHeadForm* head() const { return page_record<CostMovementHeadForm>("FM01"_cc); }
    CostMovementRowsForm* rows() const { return page_record<CostMovementRowsForm>("FM02"_cc); }
    CostMovementDetailForm* detail() const { return page_record<CostMovementDetailForm>("FM03"_cc); }
};

// Found through the archive's code, so that field procedures, which receive only the call, reach
// the same state as the selectors.
CostMovementWindow& movement_window() { return window_state<CostMovementWindow>(described_archive(movements)); }

// The pointer leads into the window's own row, so a write through it is kept at once. Null means
// that the place holds no whole working row, and callers use that as their range check.
CostMovementWorkRow* work_row(ArchiveDesc& archive, int row) {
    const ByteSpan bytes = page_row(archive, row);
    return bytes.size() < sizeof(CostMovementWorkRow) ? nullptr : record_at<CostMovementWorkRow>(bytes);
}

/// Every row that the window keeps, those of pages not shown included, with what the rows page shows now.
std::vector<CostMovementWorkRow> all_work_rows(ArchiveDesc& archive) {
    // The loop below reads only the working rows, so the shown page has to be written into them
    // first. For the same reason a load must fill the rows page before it asks for the total, or
    // the form's earlier rows would overwrite those just loaded.
    if (DialogObject* dialog = open_record_window(archive).dialog)
        store_rows_page(archive, *dialog);
    std::vector<CostMovementWorkRow> rows;
    for (int i = 0; i < archive.window.page_rows_allocated; ++i)
        if (const CostMovementWorkRow* row = work_row(archive, i))
            rows.push_back(*row);
    // These are copies: changing them does not change the window.
    return rows;
}

// Gives no value both for a blank code, which is not looked up, and for an account not found. A
// load then leaves the description blank, while take_account refuses the code.
std::optional<std::string> account_description(const Text<10>& code) {
    DBSKRecord account;
    if (code.is_blank() || db::value_or_reported(db::find(account, AccountKey::by_code, code)) == 0)
        return std::nullopt;
    return std::string(account.description.view());
}

// ---- The total and the detail ----

void show_movement_total(ArchiveDesc& archive) {
    CostMovementWindow& state = movement_window();
    CostMovementHeadForm* head = state.head();
    if (!head)
        return;
    Amount total{};
    // The sum is made anew over all pages rather than adjusted by the amount typed, so an emptied
    // or retyped row needs no subtraction of its old amount.
    for (const CostMovementWorkRow& row : all_work_rows(archive))
        (void)DNAdd(ScaleRule::Larger, Rounding::Cut, row.shown.rbim, total);
    head->tota = total;
    if (FormView* view = state.page("FM01"_cc))
        (void)view->update_field("TOTA"_cc);
}

void show_detail(ArchiveDesc& archive, int row) {
    CostMovementWindow& state = movement_window();
    // Set before the checks, so the chosen row is remembered even when there is no detail form to
    // fill. The detail's field procedure and take_centre rely on it.
    state.detail_row = row;
    CostMovementDetailForm* detail = state.detail();
    const CostMovementWorkRow* work = work_row(archive, row);
    if (!detail || !work)
        return;
    // Each field copied here has its counterpart in movement_detail_proc, which writes it back; a
    // new detail field has to be added to both.
    detail->rbde = work->description;
    detail->rbdi = work->period_start;
    detail->rbdf = work->period_end;
    detail->rbfb = work->out_of_budget;
    detail->rbri = work->repeatable;
    detail->rbna = work->shares;
    detail->rbmm = work->job;
    detail->rbco = work->contract;
    detail->rbgr = work->grouping;
    detail->rbpr = work->project;
    if (FormView* view = state.page("FM03"_cc))
        (void)view->update_field(0);
}

/// The form row into the working row of the same place, so that the detail and the other pages keep it.
void keep_form_row(ArchiveDesc& archive, int line, const CostMovementRowsRow& shown) {
    if (CostMovementWorkRow* work = work_row(archive, archive.window.current_page * rows_per_page + line))
        work->shown = shown;
}

// ---- The head ----

ErrorCode movement_head_proc(FieldCall& call) {
    // The handling common to record pages comes first, and when it gives an answer that answer is
    // final.
    if (const std::optional<ErrorCode> common = record_page_event(call, movements))
        return *common;
    if (call.n != field_event::reformatted)
        return ok;
    // A new movement shows the number it will most likely get; the store gives the next one free.
    if (get_record_state(movements) != record_state::stored)
        if (CostMovementHeadForm* head = movement_window().head()) {
            head->mcnr = next_status_number(&SystemStatus::last_cost_centre_movement);
            (void)call.view.update_field("MCNR"_cc);
        }
    return ok;
}

// ---- The rows ----

void update_row_field(FieldCall& call, FourCharCode field, int line) {
    // Lines count from 0 here but from 1 in FMRowField, hence the added one. A field that is not
    // found is simply not redrawn.
    if (const ErrorCode index = FMRowField(call.view, field, line + 1); index.succeeded())
        (void)call.view.update_field(index.value());
}

// A blank centre empties the row, an unknown one is refused before this procedure copies it to the
// working row, and a known one brings its description. Only the first case can change an amount,
// so only there is the total made again.
ErrorCode take_centre(FieldCall& call, ArchiveDesc& archive, CostMovementRowsRow& row, int line) {
    row.rbcr = committed(call, row.rbcr);
    if (row.rbcr.is_blank()) {
        // An emptied centre empties its row, the detail included.
        const int at = archive.window.current_page * rows_per_page + line;
        // The working row is reset first and the form row then copied from it, so both hold the
        // same defaults. The plain empty row assigned in between serves when there is no working
        // row to copy.
        if (CostMovementWorkRow* work = work_row(archive, at))
            init_cost_movement_row(*work);
        row = CostMovementRowsRow{};
        if (const CostMovementWorkRow* work = work_row(archive, at))
            row = work->shown;
        for (const FourCharCode field : {"RBCR"_cc, "CRDE"_cc, "RBSK"_cc, "RBDS"_cc, "RBIM"_cc})
            update_row_field(call, field, line);
        // Only if the detail shows this very row; otherwise the call would switch the detail to
        // another row than the one chosen.
        if (at == movement_window().detail_row)
            show_detail(archive, at);
        show_movement_total(archive);
        return ok;
    }
    const std::optional<Text<40>> description = cost_centre_description(row.rbcr);
    if (!description)
        return msg::code_not_found;
    row.crde = *description;
    // Kept only after the description is in place, so that the working row receives code and
    // description together.
    keep_form_row(archive, line, row);
    update_row_field(call, "CRDE"_cc, line);
    return ok;
}

// A blank account is allowed and clears its description. Any other must be a subaccount, of costs
// or revenues, and have a card; each refusal returns before keep_form_row, so this procedure does
// not pass the refused code to the working row.
ErrorCode take_account(FieldCall& call, ArchiveDesc& archive, CostMovementRowsRow& row, int line) {
    row.rbsk = committed(call, row.rbsk);
    if (row.rbsk.is_blank()) {
        row.rbds = Text<20>();
    } else {
        if (classify_account_code(row.rbsk.view()) != AccountCodeKind::SubAccount)
            return msg::not_a_subaccount;
        const std::optional<AccountNature> nature = get_dbsk_field78(row.rbsk);
        // With no nature both comparisons are true, so such a code is refused here and the
        // description is not looked up.
        if (nature != AccountNature::Costs && nature != AccountNature::Revenues)
            return msg::not_cost_or_revenue_account;
        const std::optional<std::string> description = account_description(row.rbsk);
        if (!description)
            return msg::code_not_found;
        row.rbds = *description;
    }
    keep_form_row(archive, line, row);
    update_row_field(call, "RBDS"_cc, line);
    return ok;
}

ErrorCode movement_rows_proc(FieldCall& call) {
    ArchiveDesc& archive = described_archive(movements);
    // Handled before the common events and ended here: entering a row only moves the detail to it
    // and changes no value.
    if (call.n == field_event::entered) {
        track_dbmc_row(archive, call.view, call.n);
        return ok;
    }
    if (const std::optional<ErrorCode> common = record_page_event(call, movements))
        return *common;
    CostMovementRowsForm* form = call.form<CostMovementRowsForm>();
    // The number can also carry an event; only a positive one is taken as a field.
    if (!form || call.n <= 0)
        return ok;
    const int line = (call.n - 1) / row_fields;
    if (line >= static_cast<int>(form->rows.size()))
        return ok;
    CostMovementRowsRow& row = form->rows[line];
    switch (call.code) {
        case "RBCR"_cc: return take_centre(call, archive, row, line);
        case "RBSK"_cc: return take_account(call, archive, row, line);
        case "RBIM"_cc:
            row.rbim = committed(call, row.rbim);
            keep_form_row(archive, line, row);
            show_movement_total(archive);
            return ok;
        // The two descriptions come here too, as they follow from the codes and are not taken from
        // typing.
        default: return ok;
    }
}

ErrorCode movement_detail_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, movements))
        return *common;
    ArchiveDesc& archive = described_archive(movements);
    CostMovementDetailForm* detail = call.form<CostMovementDetailForm>();
    // The row comes from detail_row and not from the page shown, so the detail goes on editing its
    // own row after the rows page has turned.
    CostMovementWorkRow* work = work_row(archive, movement_window().detail_row);
    if (!detail || !work || call.n <= 0)
        return ok;
    // Values go straight into the working row without a check, and the total is left alone because
    // the detail holds no amount.
    switch (call.code) {
        case "RBDE"_cc: work->description = committed(call, detail->rbde); break;
        case "RBDI"_cc: work->period_start = committed(call, detail->rbdi); break;
        case "RBDF"_cc: work->period_end = committed(call, detail->rbdf); break;
        case "RBFB"_cc: work->out_of_budget = committed(call, detail->rbfb); break;
        case "RBRI"_cc: work->repeatable = committed(call, detail->rbri); break;
        case "RBNA"_cc: work->shares = committed(call, detail->rbna); break;
        case "RBMM"_cc: work->job = committed(call, detail->rbmm); break;
        case "RBCO"_cc: work->contract = committed(call, detail->rbco); break;
        case "RBGR"_cc: work->grouping = committed(call, detail->rbgr); break;
        case "RBPR"_cc: work->project = committed(call, detail->rbpr); break;
        default: break;
    }
    return ok;
}

// ---- Load and collect ----

void load_cost_movement(ArchiveDesc& archive, bool duplicate) {
    // Serves a stored movement and a copy alike. The order matters: the link is settled first,
    // then the working rows are filled, then the pages are shown, and the detail and total come
    // last because they read the rows.
    CostMovementWindow& state = movement_window();
    DBMCRecord& record = archive.record_of<DBMCRecord>();
    // A copy is a movement typed here, its rows included.
    if (duplicate)
        record.journal_entry = 0;
    // Read after a copy has had its entry cleared, so a copy gets 0 and its fields are not held
    // back as a journal movement's are.
    state.link = record.journal_entry.get();
    // The smaller of the count declared and the count that the bytes can hold, so the subspan
    // below stays within them: 3 rows declared over bytes for 2 give 2.
    const int stored =
        std::min(archive.window.rows_in_use, static_cast<int>(archive.window.rows.size() / sizeof(DBRBRow)));
    if (duplicate) {
        // Rounds up to whole pages: 100 rows give 99 / 100 + 1 = 1 page and 101 give 2. No rows
        // still give one page, since -1 / 100 is 0 in whole numbers.
        const int pages = std::max((stored - 1) / rows_per_page + 1, 1);
        (void)prepare_page_rows(archive, pages);
        archive.window.page_count = pages;
    }
    // Runs over all allocated rows and not just the stored ones, so that places past the last
    // stored row are reset and show nothing of the record shown before.
    for (int i = 0; i < archive.window.page_rows_allocated; ++i) {
        CostMovementWorkRow* work = work_row(archive, i);
        if (!work)
            break;
        init_cost_movement_row(*work);
        if (i >= stored)
            continue;
        *work = work_row_of(record_in<DBRBRow>(ByteView(archive.window.rows).subspan(i * sizeof(DBRBRow))));
        // The copy's rows were made by no journal row.
        if (duplicate) {
            // All three go together, as stored_row_of would otherwise save the copy's rows with
            // the numbers of another movement's journal row.
            work->journal_entry = 0;
            work->journal_row = 0;
            work->journal_side = 0;
        }
        // Stored rows carry codes only, so both descriptions are looked up at each load; one that
        // is not found stays blank.
        if (const std::optional<Text<40>> description = cost_centre_description(work->shown.rbcr))
            work->shown.crde = *description;
        if (const std::optional<std::string> description = account_description(work->shown.rbsk))
            work->shown.rbds = *description;
    }
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
        show_journal_link(*open.dialog, state.link);
        // A movement made by the journal passes the message that explains why its fields are
        // closed; one typed here passes 0, as reset does.
        set_record_fields_access(open.window, *open.dialog, archive,
                                 state.link != 0 ? msg::record_made_by_journal.value() : 0);
        // The rows page shows them before anything reads it back, the total included.
        archive.window.current_page = 0;
        load_rows_page(archive, open.window, *open.dialog, true);
        show_rows_page_label(archive, open.window, *open.dialog);
    }
    if (duplicate)
        if (CostMovementHeadForm* head = state.head()) {
            // Done after the copy's rows are shown; the number is a forecast, as for a new
            // movement.
            head->mcpn = 0;
            head->mcnr = next_status_number(&SystemStatus::last_cost_centre_movement);
            if (FormView* view = state.page("FM01"_cc))
                (void)view->update_field(0);
        }
    show_detail(archive, 0);
    show_movement_total(archive);
}

ErrorCode collect_cost_movement(ArchiveDesc& archive) {
    DBMCRecord& record = archive.record_of<DBMCRecord>();
    // The link comes from the window's state, so a new movement or a copy is saved with 0 and one
    // made by the journal keeps its entry.
    record.journal_entry = movement_window().link;
    // Fetching the rows also stores the shown page, so typing on it is saved without turning the
    // page first.
    const std::vector<CostMovementWorkRow> rows = all_work_rows(archive);
    set_archive_rows<DBRBRow>(archive, collect_cost_movement_rows(rows, record.head.number.get()));
    return ok;
}

// Answers the archive's calls for this window, adding the three pages and the working rows to what
// the base class does for records with linked rows.
class CostMovementWindows final : public LinkedRowsSelectors {
public:
    CostMovementWindows() : LinkedRowsSelectors("KOMC"_cc, DBRBRow::archive_code) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        // The base describes the archive first, and the settings below are then added to it; if it
        // fails, nothing is added.
        TRY(LinkedRowsSelectors::describe(archive));
        archive.page_forms = {forms::cost_movement_head, forms::cost_movement_rows, forms::cost_movement_detail, 0};
        // The width is the part that the form shows and the stride the whole working row of 170
        // bytes, so the shown part has to remain the first member of CostMovementWorkRow.
        archive.page_row_width = static_cast<int>(sizeof(CostMovementRowsRow));
        archive.page_row_stride = static_cast<int>(sizeof(CostMovementWorkRow));
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan) override {
        movement_window() = CostMovementWindow{};
        // Set after the reset, which would otherwise wipe the pointer.
        movement_window().archive = &archive;
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_record_field_proc(archive, movement_head_proc);
        if (DialogObject* dialog = movement_window().dialog()) {
            WMSetFormFieldProc(*dialog, "FM02"_cc, movement_rows_proc);
            WMSetFormFieldProc(*dialog, "FM03"_cc, movement_detail_proc);
        }
        return ok;
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        // Asked from the list as well: what is drawn goes to the record window.
        const PortScope port(open_record_window(archive).window);
        // Without this, the link of the movement shown before would be saved into the new one by
        // collect_cost_movement.
        movement_window().link = 0;
        show_detail(archive, 0);
        show_movement_total(archive);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        load_cost_movement(archive, false);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_cost_movement(archive, true);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override { return collect_cost_movement(archive); }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        // Ctrl+Up opens the journal entry that made the movement.
        if ((key & key_word::ctrl) == 0 || get_ctrl_updown_key(key) != std::optional<char>(key_word::up))
            return ok;
        // Held as Int32, the stored form of the number, because the search takes the key as bytes.
        const Int32 entry(archive.record_of<DBMCRecord>().journal_entry.get());
        // With no entry the test ends at once and nothing is opened. Otherwise any answer but -1
        // beeps.
        if (entry.get() == 0 || open_archive_record_by_key(DBPNRecord::archive_code, 1, bytes_of(entry)) != -1)
            SHBeep();
        return ok;
    }

    ErrorCode reset(ArchiveDesc& archive) override {
        const PortScope port(open_record_window(archive).window);
        CostMovementWindow& state = movement_window();
        // The fields are cleared one by one, since replacing the whole state would lose the
        // archive pointer that only window_created sets.
        state.link = 0;
        state.detail_row = 0;
        archive.window.current_page = 0;
        if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
            show_journal_link(*open.dialog, 0);
            set_record_fields_access(open.window, *open.dialog, archive, 0);
        }
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        fill_notes_title(buffer, std::to_string(archive.record_of<DBMCRecord>().head.number.get()), "");
        return ok;
    }

    ErrorCode init_row(ArchiveDesc&, ByteSpan row) override {
        // A span too short for a working row is left untouched.
        if (row.size() >= sizeof(CostMovementWorkRow))
            init_cost_movement_row(*record_at<CostMovementWorkRow>(row));
        return ok;
    }

    ErrorCode release(ArchiveDesc&) override {
        // Leaves no pointer to the archive behind in the state.
        movement_window() = CostMovementWindow{};
        return ok;
    }
};

} // namespace

void init_cost_movement_row(CostMovementWorkRow& row) {
    // Clears everything, the journal numbers included, so the two flags must be set after it.
    row = CostMovementWorkRow{};
    row.out_of_budget = yes;
    row.repeatable = yes;
}

CostMovementWorkRow work_row_of(const DBRBRow& stored) {
    // Started from a new row, so that the descriptions, which the stored row does not have, are
    // blank.
    CostMovementWorkRow row;
    init_cost_movement_row(row);
    row.shown.rbcr = stored.cost_centre;
    row.shown.rbsk = stored.account;
    row.shown.rbim = stored.amount;
    row.journal_entry = stored.journal_entry;
    row.journal_row = stored.journal_row;
    row.journal_side = stored.journal_side;
    row.description = stored.description;
    row.period_start = stored.period_start;
    row.period_end = stored.period_end;
    row.out_of_budget = static_cast<std::int16_t>(stored.out_of_budget.get());
    row.repeatable = static_cast<std::int16_t>(stored.repeatable.get());
    row.job = stored.job;
    row.contract = stored.contract;
    row.grouping = stored.grouping;
    row.project = stored.project;
    row.shares = stored.shares;
    return row;
}

// The reverse of work_row_of, field by field. A field added to one has to be added to the other,
// or it is lost between load and save. The head is left empty for collect_cost_movement_rows to
// fill.
DBRBRow stored_row_of(const CostMovementWorkRow& row) {
    DBRBRow stored{};
    stored.cost_centre = row.shown.rbcr;
    stored.account = row.shown.rbsk;
    stored.amount = row.shown.rbim;
    stored.journal_entry = row.journal_entry;
    stored.journal_row = row.journal_row;
    stored.journal_side = row.journal_side;
    stored.description = row.description;
    stored.period_start = row.period_start;
    stored.period_end = row.period_end;
    stored.out_of_budget = static_cast<YesNo>(row.out_of_budget.get());
    stored.repeatable = static_cast<YesNo>(row.repeatable.get());
    stored.job = row.job;
    stored.contract = row.contract;
    stored.grouping = row.grouping;
    stored.project = row.project;
    stored.shares = row.shares;
    return stored;
}

std::vector<DBRBRow> collect_cost_movement_rows(std::span<const CostMovementWorkRow> rows, std::int32_t master) {
    std::vector<DBRBRow> stored;
    for (const CostMovementWorkRow& row : rows) {
        // A row without a centre divides nothing, whatever its amount.
        if (row.shown.rbcr.is_blank())
            continue;
        // The size is read after the row is added, so numbers start from 1 and have no gaps: with
        // centres in rows 0 and 2 and none in row 1, the two kept are numbered 1 and 2. The
        // reference is used only before the next addition, which may move the rows.
        DBRBRow& kept = stored.emplace_back(stored_row_of(row));
        kept.head = {.master = master, .number = static_cast<std::int16_t>(stored.size())};
    }
    return stored;
}

void track_dbmc_row(ArchiveDesc& archive, FormView& rows, int event) {
    if (event != field_event::entered)
        return;
    const int line = rows.current_row();
    // A negative line means that no row is current, and the detail stays as it is.
    if (line < 0)
        return;
    const int row = archive.window.current_page * rows_per_page + line;
    // Moving between fields of the same row does not fill and redraw the detail again.
    if (row != movement_window().detail_row)
        show_detail(archive, row);
}

/// The handler of the movements' list and record windows.
std::shared_ptr<ArchiveSelectors> cost_movement_handler() { return std::make_shared<CostMovementWindows>(); }

/// Named by the archive's declaration in resources/ledger/cost_centres.res, and called when the ledger registers.
void register_cost_movements() {
    // Joins the declared archive to a new handler; the windows' calls reach the code above through
    // it.
    declare_archive_windows(archive_declaration(declared::archive(movements)), cost_movement_handler());
}
