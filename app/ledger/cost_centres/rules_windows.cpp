// The record windows of the allocation rules, which divide an amount among cost centres by shares that make 100%, and
// of the aggregations, which group cost centres and other aggregations under one code. Rows past the hundred that a
// page shows, which only an import makes, are kept as they were read.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/cost_centres/aggregations.h"
#include "app/ledger/cost_centres/allocation.h"
#include "app/ledger/linked_rows.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/graphics/port.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbdr.h"
#include "records/ledger/dbsk.h"
#include "records/stored_types.h"
#include "records/tables/tbcr.h"
#include "resources/archives/lookups.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/ledger/cost_centres.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr FourCharCode rules_archive = "DBDR"_cc;
constexpr FourCharCode aggregations_archive = "DBCA"_cc;
constexpr Percent whole_share = 100_dec;

// A blank code is answered without a read. No description means no such aggregation:
// take_aggregation refuses the code, while loading a record shows the row with an empty
// description.
std::optional<std::string> aggregation_description(const Text<10>& code) {
    DBCARecord aggregation;
    if (code.is_blank() || db::value_or_reported(db::find(aggregation, CostAggregationKey::by_code, code)) == 0)
        return std::nullopt;
    return std::string(aggregation.description.view());
}

// Copies the window's bytes into typed rows. The count is the smaller of the rows in use and the
// whole rows in the buffer, and a negative one becomes 0; with no rows the copy is skipped, as
// memcpy may not be given a null pointer.
template <class Row>
std::vector<Row> rows_read(const ArchiveDesc& archive) {
    const int count = std::min(archive.window.rows_in_use, static_cast<int>(archive.window.rows.size() / sizeof(Row)));
    std::vector<Row> rows(static_cast<std::size_t>(std::max(count, 0)));
    if (!rows.empty())
        std::memcpy(rows.data(), archive.window.rows.data(), rows.size() * sizeof(Row));
    return rows;
}

/// The rows typed, then those read past the page; numbered from 1 under the record's number.
template <class Row>
void store_rows(ArchiveDesc& archive, std::vector<Row> rows, const std::vector<Row>& loaded, std::size_t page_size,
                std::int32_t master) {
    // The rows of `loaded` up to the page size are those the page itself showed, so only the rest
    // is added: 130 rows read with a page of 100 and 4 rows typed make 34 rows. A page size of 0
    // keeps all the rows read.
    for (std::size_t i = page_size; i < loaded.size(); ++i)
        rows.push_back(loaded[i]);
    // Numbering comes last, over both parts, so that the numbers run without gaps even when rows
    // were cleared; `master` ties the rows of a duplicate to their new record.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].head = {.master = master, .number = static_cast<std::int16_t>(i + 1)};
    set_archive_rows<Row>(archive, rows);
}

// `line` counts from 0 and FMRowField from 1. When no field index is found, nothing is drawn.
void update_row_field(FormView& view, FourCharCode field, int line) {
    if (const ErrorCode index = FMRowField(view, field, line + 1); index.succeeded())
        (void)view.update_field(index.value());
}

// ---- Allocation rules ----

struct AllocationRuleWindow : RecordWindowPages {
    // The record's rows as read, not as typed: after loading, only those past the page are used,
    // for the total and for storing.
    std::vector<DBRHRow> loaded;

    AllocationRuleHeadForm* head() const { return page_record<AllocationRuleHeadForm>("FM01"_cc); }
    AllocationRuleRowsForm* rows() const { return page_record<AllocationRuleRowsForm>("FM02"_cc); }
    AllocationRuleTotalForm* total() const { return page_record<AllocationRuleTotalForm>("FM03"_cc); }
};

AllocationRuleWindow& rule_window() { return window_state<AllocationRuleWindow>(described_archive(rules_archive)); }

/// The shares of the rows that name a centre, past the page included.
void show_rule_total() {
    // Rows without a centre are left out, as collect leaves them out: shares of 60 and 30 with a
    // centre and 10 without make 90.
    AllocationRuleWindow& state = rule_window();
    AllocationRuleRowsForm* rows = state.rows();
    AllocationRuleTotalForm* total = state.total();
    if (!rows || !total)
        return;
    Percent sum{};
    for (const AllocationRuleRowsRow& row : rows->rows)
        if (!row.rhcc.is_blank())
            (void)DNAdd(ScaleRule::Larger, Rounding::Cut, row.rhpc, sum);
    // Begins where the page ends, since the first rows read are already counted from the page as
    // it is now typed.
    for (std::size_t i = rows->rows.size(); i < state.loaded.size(); ++i)
        if (!state.loaded[i].cost_centre.is_blank())
            (void)DNAdd(ScaleRule::Larger, Rounding::Cut, state.loaded[i].share, sum);
    total->drtp = sum;
    if (FormView* view = state.page("FM03"_cc))
        (void)view->update_field("DRTP"_cc);
}

// The code goes into the form before the checks, so a refused one stays there. A blank code passes
// here. A clash with another rule is settled before the account is looked up for a name, so a
// refused code brings no description.
ErrorCode take_rule_code(FieldCall& call, AllocationRuleHeadForm& head) {
    head.drcd = committed(call, head.drcd);
    if (head.drcd.is_blank())
        return ok;
    DBDRRecord other;
    const RecordId found = TRY_VALUE(db::find(other, CostCentreSplitKey::by_code, head.drcd));
    // A stored rule finds itself under its own code, which is no clash: only a different record id
    // is.
    if (found != 0 && found != described_archive(rules_archive).window.record_id)
        return msg::code_exists;
    // A rule filed under an account's code is that account's: it takes the account's name until it has one.
    DBSKRecord account;
    // The blank test comes first, so a typed description is never replaced and costs no read. Only
    // a subaccount lends its name.
    if (head.drde.is_blank() && db::value_or_reported(db::find(account, AccountKey::by_code, head.drcd)) != 0 &&
        account.level.get() == AccountLevel::SubAccount) {
        head.drde = account.description;
        (void)call.view.update_field("DRDE"_cc);
    }
    return ok;
}

// The events common to record pages are settled first, and a value from record_page_event ends the
// call. What remains here is the number shown on a rule that is not stored yet, proposed anew at
// each reformatting, and the check of its code.
ErrorCode rule_head_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, rules_archive))
        return *common;
    AllocationRuleHeadForm* head = call.form<AllocationRuleHeadForm>();
    if (!head)
        return ok;
    if (call.n == field_event::reformatted) {
        if (get_record_state(rules_archive) != record_state::stored) {
            head->drnr = next_status_number(&SystemStatus::last_cost_centre_split);
            (void)call.view.update_field("DRNR"_cc);
        }
        return ok;
    }
    return call.code == "DRCD"_cc ? take_rule_code(call, *head) : ok;
}

ErrorCode rule_rows_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, rules_archive))
        return *common;
    AllocationRuleRowsForm* form = call.form<AllocationRuleRowsForm>();
    if (!form || call.n <= 0)
        return ok;
    const int line = (call.n - 1) / 3;
    if (line >= static_cast<int>(form->rows.size()))
        return ok;
    AllocationRuleRowsRow& row = form->rows[line];
    if (call.code == "RHCC"_cc) {
        row.rhcc = committed(call, row.rhcc);
        // Clearing the centre clears the whole row, its share too, so all three fields are drawn
        // again.
        if (row.rhcc.is_blank()) {
            row = AllocationRuleRowsRow{};
            for (const FourCharCode field : {"RHCC"_cc, "RHDE"_cc, "RHPC"_cc})
                update_row_field(call.view, field, line);
        } else {
            const std::optional<Text<40>> description = cost_centre_description(row.rhcc);
            if (!description) {
                // What was typed stays and counts in the total, as the rule's check will count it.
                show_rule_total();
                return msg::code_not_found;
            }
            row.rhde = *description;
            update_row_field(call.view, "RHDE"_cc, line);
        }
    } else if (call.code == "RHPC"_cc) {
        row.rhpc = committed(call, row.rhpc);
    } else {
        return ok;
    }
    show_rule_total();
    return ok;
}

// Fills the window from the archive's rows, for a stored rule or for a copy. `loaded` is set
// first, because the page and the total at the end both read it; a copy keeps the rows past the
// page too, and store_rows puts them under its new number.
void load_rule(ArchiveDesc& archive, bool duplicate) {
    AllocationRuleWindow& state = rule_window();
    state.loaded = rows_read<DBRHRow>(archive);
    if (AllocationRuleRowsForm* rows = state.rows()) {
        // The page is emptied first, or a rule of 3 rows shown after one of 5 would keep the last
        // 2.
        std::ranges::fill(rows->rows, AllocationRuleRowsRow{});
        for (std::size_t i = 0; i < rows->rows.size() && i < state.loaded.size(); ++i) {
            AllocationRuleRowsRow& row = rows->rows[i];
            row.rhcc = state.loaded[i].cost_centre;
            row.rhde = cost_centre_description(row.rhcc).value_or(Text<40>()).view();
            row.rhpc = state.loaded[i].share;
        }
        if (FormView* view = state.page("FM02"_cc))
            (void)view->update_field(0);
    }
    if (duplicate)
        if (AllocationRuleHeadForm* head = state.head()) {
            head->drnr = next_status_number(&SystemStatus::last_cost_centre_split);
            if (FormView* view = state.page("FM01"_cc))
                (void)view->update_field("DRNR"_cc);
        }
    // A stored rule keeps its code: accounts and journal rows name it.
    set_record_field_editable(archive, "DRCD"_cc, duplicate);
    show_rule_total();
}

// Joins the rule's record window to the archive. The handler adds no data of its own: the rows and
// pages are reached through rule_window(), which window_created starts afresh, load and duplicated
// fill, collect reads and release empties.
class AllocationRuleWindows final : public LinkedRowsSelectors {
public:
    AllocationRuleWindows() : LinkedRowsSelectors("KODR"_cc, DBRHRow::archive_code) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(LinkedRowsSelectors::describe(archive));
        // The pages stand in the order in which the accessors name them: FM01 head, FM02 rows,
        // FM03 total. The fourth place is left at 0.
        archive.page_forms = {forms::allocation_rule_head, forms::allocation_rule_rows, forms::allocation_rule_total,
                              0};
        return ok;
    }
    ErrorCode window_created(ArchiveDesc& archive, ByteSpan) override {
        // The reset has to come before the archive is set, since it replaces the whole state and
        // would lose the pointer.
        rule_window() = AllocationRuleWindow{};
        rule_window().archive = &archive;
        return ok;
    }
    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_record_field_proc(archive, rule_head_proc);
        if (DialogObject* dialog = rule_window().dialog())
            WMSetFormFieldProc(*dialog, "FM02"_cc, rule_rows_proc);
        return ok;
    }
    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        // Asked from the list as well: what is drawn goes to the record window.
        const PortScope port(open_record_window(archive).window);
        // Without this, the rows past the page of the rule shown before would count in the new
        // rule's total and be stored with it.
        rule_window().loaded.clear();
        set_record_field_editable(archive, "DRCD"_cc, true);
        show_rule_total();
        return ok;
    }
    ErrorCode load(ArchiveDesc& archive) override {
        load_rule(archive, false);
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_rule(archive, true);
        return ok;
    }
    ErrorCode collect(ArchiveDesc& archive) override {
        AllocationRuleWindow& state = rule_window();
        std::vector<DBRHRow> rows;
        if (const AllocationRuleRowsForm* form = state.rows())
            for (const AllocationRuleRowsRow& typed : form->rows) {
                if (typed.rhcc.is_blank())
                    continue;
                DBRHRow& row = rows.emplace_back();
                row.cost_centre = typed.rhcc;
                row.share = typed.rhpc;
            }
        // When the page is missing, nothing was collected from it; the page size of 0 then makes
        // store_rows keep each row that was read.
        store_rows(archive, std::move(rows), state.loaded, state.rows() ? state.rows()->rows.size() : 0,
                   archive.record_of<DBDRRecord>().head.number.get());
        return ok;
    }
    ErrorCode reset(ArchiveDesc& archive) override {
        const PortScope port(open_record_window(archive).window);
        set_record_field_editable(archive, "DRCD"_cc, true);
        return ok;
    }
    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        fill_notes_title(buffer, std::to_string(archive.record_of<DBDRRecord>().head.number.get()), "");
        return ok;
    }
    ErrorCode release(ArchiveDesc&) override {
        rule_window() = AllocationRuleWindow{};
        return ok;
    }
};

// ---- Aggregations ----

struct AggregationWindow : RecordWindowPages {
    Text<10> current; ///< the code of the aggregation shown, which none of its members may hold
    std::vector<DBRFRow> loaded;

    CostAggregationHeadForm* head() const { return page_record<CostAggregationHeadForm>("FM01"_cc); }
    CostAggregationMembersForm* members() const { return page_record<CostAggregationMembersForm>("FM02"_cc); }
};

AggregationWindow& aggregation_window() {
    return window_state<AggregationWindow>(described_archive(aggregations_archive));
}

ErrorCode aggregation_head_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, aggregations_archive))
        return *common;
    CostAggregationHeadForm* head = call.form<CostAggregationHeadForm>();
    if (!head)
        return ok;
    if (call.n == field_event::reformatted) {
        if (get_record_state(aggregations_archive) != record_state::stored) {
            head->cznr = next_status_number(&SystemStatus::last_cost_centre_aggregation);
            (void)call.view.update_field("CZNR"_cc);
        }
        return ok;
    }
    // `current` follows the code as it is typed, since the members are tested against it before
    // the record is stored.
    if (call.code == "CZCD"_cc)
        aggregation_window().current = committed(call, head->czcd);
    return ok;
}

// The kinds as the form's field holds them. 0 there means that the row is no member yet, or no
// longer, and collect leaves it out.
constexpr auto centre_kind = static_cast<std::int16_t>(AggregationMemberKind::CostCentre);
constexpr auto aggregation_kind = static_cast<std::int16_t>(AggregationMemberKind::Aggregation);

/// The row becomes a member of the centre it names: its kind and description follow the centre.
ErrorCode take_centre(CostAggregationMembersRow& row) {
    // The row changes only after the centre is found, so a refused code leaves kind and
    // description as they were.
    const std::optional<Text<40>> description = cost_centre_description(row.rfcc);
    if (!description)
        return msg::code_not_found;
    row.rfde = *description;
    row.rfti = centre_kind;
    return ok;
}

/// The same for the aggregation it names, which may not hold the one being typed.
ErrorCode take_aggregation(CostAggregationMembersRow& row) {
    // While A is typed, naming B is refused when B holds A, as A would then contain itself through
    // B. The test is made here as well as in take_member, which also reaches this function when a
    // centre is cleared.
    if (aggregation_contains(aggregation_window().current, row.rfca))
        return msg::aggregation_contains_itself;
    const std::optional<std::string> description = aggregation_description(row.rfca);
    if (!description)
        return msg::code_not_found;
    row.rfde = *description;
    row.rfti = aggregation_kind;
    return ok;
}

// Settles a row after one of its two codes changed. A code typed alone is looked up. A second code
// beside it is refused but stays in the row: with centre C1 taken, aggregation G1 is turned down;
// clearing C1 then has G1 taken. With both blank the row is no member. The default share and the
// drawing come only after success.
ErrorCode take_member(FieldCall& call, CostAggregationMembersRow& row, int line) {
    const bool centre_typed = call.code == "RFCC"_cc;
    if (centre_typed)
        row.rfcc = committed(call, row.rfcc);
    else
        row.rfca = committed(call, row.rfca);
    ErrorCode result = ok;
    if (!(centre_typed ? row.rfcc.is_blank() : row.rfca.is_blank())) {
        // Tested before the rule against two codes, so an aggregation that would hold itself gets
        // that message even beside a centre.
        if (!centre_typed && aggregation_contains(aggregation_window().current, row.rfca))
            return msg::aggregation_contains_itself;
        if (!(centre_typed ? row.rfca.is_blank() : row.rfcc.is_blank()))
            return centre_typed ? msg::member_centre_and_aggregation : msg::member_aggregation_and_centre;
        result = centre_typed ? take_centre(row) : take_aggregation(row);
    } else if (!row.rfca.is_blank() || !row.rfcc.is_blank()) {
        // The code that stays, refused while both were typed, is taken now.
        result = centre_typed ? take_aggregation(row) : take_centre(row);
    } else {
        row.rfde = Text<40>();
        row.rfti = 0;
    }
    if (result.failed())
        return result;
    // A member counts in full unless a share is typed: 0 becomes 100, while 40 stays 40.
    if (row.rfpc.is_zero()) {
        row.rfpc = whole_share;
        update_row_field(call.view, "RFPC"_cc, line);
    }
    for (const FourCharCode field : {"RFTI"_cc, "RFDE"_cc})
        update_row_field(call.view, field, line);
    return ok;
}

ErrorCode aggregation_members_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, aggregations_archive))
        return *common;
    CostAggregationMembersForm* form = call.form<CostAggregationMembersForm>();
    if (!form || call.n <= 0 || (call.code != "RFCC"_cc && call.code != "RFCA"_cc))
        return ok;
    const int line = (call.n - 1) / 5;
    if (line >= static_cast<int>(form->rows.size()))
        return ok;
    return take_member(call, form->rows[line], line);
}

// The counterpart of load_rule, without a total. `current` takes the record's code, which on a
// duplicate is the copied one until another is typed.
void load_aggregation_members(ArchiveDesc& archive, bool duplicate) {
    AggregationWindow& state = aggregation_window();
    const DBCARecord& record = archive.record_of<DBCARecord>();
    state.current = record.code;
    state.loaded = rows_read<DBRFRow>(archive);
    if (CostAggregationMembersForm* members = state.members()) {
        std::ranges::fill(members->rows, CostAggregationMembersRow{});
        for (std::size_t i = 0; i < members->rows.size() && i < state.loaded.size(); ++i) {
            const DBRFRow& member = state.loaded[i];
            CostAggregationMembersRow& row = members->rows[i];
            row.rfti = static_cast<std::int16_t>(member.kind.get());
            row.rfcc = member.cost_centre;
            row.rfca = member.aggregation;
            row.rfpc = member.share;
            // The kind decides which archive gives the description; any kind but CostCentre is
            // looked up as an aggregation.
            row.rfde = member.kind.get() == AggregationMemberKind::CostCentre
                           ? std::string(cost_centre_description(member.cost_centre).value_or(Text<40>()).view())
                           : aggregation_description(member.aggregation).value_or(std::string());
        }
        if (FormView* view = state.page("FM02"_cc))
            (void)view->update_field(0);
    }
    if (duplicate)
        if (CostAggregationHeadForm* head = state.head()) {
            head->cznr = next_status_number(&SystemStatus::last_cost_centre_aggregation);
            if (FormView* view = state.page("FM01"_cc))
                (void)view->update_field("CZNR"_cc);
        }
    // The code of a stored aggregation is what the members of others name.
    set_record_field_editable(archive, "CZCD"_cc, duplicate);
}

class AggregationWindows final : public LinkedRowsSelectors {
public:
    AggregationWindows() : LinkedRowsSelectors("KOCA"_cc, DBRFRow::archive_code) {}

    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(LinkedRowsSelectors::describe(archive));
        archive.page_forms = {forms::cost_aggregation_head, forms::cost_aggregation_members, 0, 0};
        return ok;
    }
    ErrorCode window_created(ArchiveDesc& archive, ByteSpan) override {
        aggregation_window() = AggregationWindow{};
        aggregation_window().archive = &archive;
        return ok;
    }
    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_record_field_proc(archive, aggregation_head_proc);
        if (DialogObject* dialog = aggregation_window().dialog())
            WMSetFormFieldProc(*dialog, "FM02"_cc, aggregation_members_proc);
        return ok;
    }
    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        // Asked from the list as well: what is drawn goes to the record window.
        const PortScope port(open_record_window(archive).window);
        // A new aggregation has no code to test members against until one is typed. The rows of
        // the record shown before must go as well, or those past the page would be stored with
        // this one.
        aggregation_window().current = Text<10>();
        aggregation_window().loaded.clear();
        set_record_field_editable(archive, "CZCD"_cc, true);
        return ok;
    }
    ErrorCode load(ArchiveDesc& archive) override {
        load_aggregation_members(archive, false);
        return ok;
    }
    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_aggregation_members(archive, true);
        return ok;
    }
    ErrorCode collect(ArchiveDesc& archive) override {
        AggregationWindow& state = aggregation_window();
        std::vector<DBRFRow> rows;
        if (const CostAggregationMembersForm* form = state.members())
            for (const CostAggregationMembersRow& typed : form->rows) {
                // Both tests are needed: a code that was never taken leaves the kind at 0, and the
                // second keeps out a kind that has no code beside it.
                if (typed.rfti.get() == 0 || (typed.rfcc.is_blank() && typed.rfca.is_blank()))
                    continue;
                // A member names one code, of its kind: the only one typed, or, of two, the one it was taken for.
                std::int16_t kind = typed.rfti.get();
                // The kind can lag behind the codes, because a refusal leaves it as it was. With
                // only an aggregation typed, a kind still set to centre is corrected; with both
                // typed, the kind decides.
                if (typed.rfca.is_blank())
                    kind = centre_kind;
                else if (typed.rfcc.is_blank())
                    kind = aggregation_kind;
                DBRFRow& row = rows.emplace_back();
                row.kind = static_cast<AggregationMemberKind>(kind);
                // Only the code of that kind is copied; the stored row's other code stays blank,
                // even if one was typed.
                if (kind == centre_kind)
                    row.cost_centre = typed.rfcc;
                else
                    row.aggregation = typed.rfca;
                row.share = typed.rfpc;
            }
        store_rows(archive, std::move(rows), state.loaded, state.members() ? state.members()->rows.size() : 0,
                   archive.record_of<DBCARecord>().head.number.get());
        return ok;
    }
    ErrorCode reset(ArchiveDesc& archive) override {
        const PortScope port(open_record_window(archive).window);
        set_record_field_editable(archive, "CZCD"_cc, true);
        return ok;
    }
    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        fill_notes_title(buffer, std::to_string(archive.record_of<DBCARecord>().head.number.get()), "");
        return ok;
    }
    // An imported aggregation is the stored one of its code.
    ErrorOr<RecordId> find_key(ArchiveDesc&, ByteView record) override {
        // A record too short for the layout is answered with id 0, the same as none found, before
        // its code is read.
        if (record.size() < sizeof(DBCARecord))
            return RecordId{0};
        return db::find_id(CostAggregationKey::by_code, record_in<DBCARecord>(record).code);
    }
    ErrorCode release(ArchiveDesc&) override {
        aggregation_window() = AggregationWindow{};
        return ok;
    }
};

} // namespace

/// The handlers of the rules' and the aggregations' list and record windows.
std::shared_ptr<ArchiveSelectors> allocation_rule_handler() { return std::make_shared<AllocationRuleWindows>(); }
// Each call makes a new handler, yet they would all work on the same window state, which is found
// by the archive and not kept in the handler.
std::shared_ptr<ArchiveSelectors> cost_aggregation_handler() { return std::make_shared<AggregationWindows>(); }

/// Named by the archives' declarations in resources/ledger/cost_centres.res, and called when the ledger registers.
void register_allocation_rules() {
    declare_archive_windows(archive_declaration(declared::archive(rules_archive)), allocation_rule_handler());
}

void register_cost_aggregations() {
    // Ties the handler to the archive's declaration, as register_allocation_rules does for the
    // rules.
    declare_archive_windows(archive_declaration(declared::archive(aggregations_archive)), cost_aggregation_handler());
}
