// The head page of the movement window, one procedure for the four types: a new movement's number and date, the dates
// checked against each other and against the last definitive day, the warehouses and deposit titles that the causal
// proposes, the defaults and the agent of the customer or supplier, and the fill from an order.
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/shell/session_area.h"
#include "app/warehouse/lots/lot_dialog.h"
#include "app/warehouse/movements/movement_row_work.h"
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/movements/order_fill.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/ledger/dbcf.h"
#include "records/rules/causals.h"
#include "records/tables/tbde.h"
#include "resources/archives/rules.h"
#include "resources/warehouse/messages.h"
#include "resources/warehouse/movement_window.h"
#include "resources/warehouse/movements.h"

namespace {

constexpr FourCharCode movements = "DBMV"_cc;

/// The value that the call commits for its own field, or what the form shows for another.
template <class Value>
Value value_of(const FieldCall& call, FourCharCode field) {
    const Value value = shown<Value>(call.view, field);
    if (call.code != field || call.value.size() < sizeof(Value))
        return value;
    Value typed;
    std::memcpy(&typed, call.value.data(), sizeof typed);
    return typed;
}

SystemStatus& refreshed_status() {
    SystemStatus& status = session().status;
    (void)QRMUpdate_Local_Systatus(status);
    return status;
}

std::optional<DBCFRecord> find_party(const Text<6>& code) {
    if (code.is_blank())
        return std::nullopt;
    DBCFRecord party;
    if (db::value_or_reported(db::find(party, PartyKey::by_code, code)) == 0)
        return std::nullopt;
    return party;
}

/// A new or copied movement shows the number it will most likely get; a stored or copied one knows its party's agent.
void show_record(MovementWindowState& state, FieldCall& call) {
    const int record = get_record_state(movements);
    if (record == record_state::new_record || record == record_state::duplicate)
        show(call.view, "MVNR"_cc, Int32(get_next_systatus_number()));
    if (record == record_state::new_record)
        show(call.view, "MVDT"_cc, state.proposed_date);
    if (record == record_state::stored || record == record_state::duplicate)
        if (const std::optional<DBCFRecord> party = find_party(shown<Text<6>>(call.view, "MVCF"_cc)))
            state.customer_agent = party->agent;
    update_lot_column(state);
}

/// The day of the movement: not after today nor on a day that the definitive registration has closed; the rows' lot
/// marks follow it, and so does the accounting date while it is blank.
ErrorCode check_movement_date(MovementWindowState& state, FieldCall& call) {
    const DayNumber day = value_of<DayNumber>(call, "MVDT"_cc);
    if (day.is_set()) {
        // A closed day says more than a future one: it is the answer when both fail.
        if (day <= refreshed_status().last_closed_stock_day)
            return msg::movement_day_closed;
        if (compare_with_today(day) > 0)
            return msg::day_after_today;
        refresh_lot_button(state, false);
    }
    const bool active = lots_active(state, day);
    for (int row = 0; row < row_entry_count(*state.archive); ++row)
        if (!row_entry(*state.archive, row).shown.rmca.is_blank())
            update_lot_mark(state, row, active);
    if (!shown<DayNumber>(call.view, "MVDC"_cc).is_set())
        show(call.view, "MVDC"_cc, day);
    return ok;
}

ErrorCode check_delivery_note_date(const FieldCall& call) {
    const DayNumber movement = shown<DayNumber>(call.view, "MVDT"_cc);
    const DayNumber note = value_of<DayNumber>(call, "MVDB"_cc);
    return movement.is_set() && note > movement ? msg::delivery_note_after_movement : ok;
}

ErrorCode check_invoice_date(const FieldCall& call) {
    const DayNumber note = shown<DayNumber>(call.view, "MVDB"_cc);
    const DayNumber invoice = value_of<DayNumber>(call, "MVDF"_cc);
    return note.is_set() && invoice.is_set() && invoice < note ? msg::invoice_before_delivery_note : ok;
}

/// The causal of the type; it proposes the warehouses and the deposit titles that the type moves.
ErrorCode take_causal(MovementWindowState& state, FieldCall& call) {
    TRY(check_causal_class(state, value_of<Text<4>>(call, "MVCS"_cc), state.type()));
    if (!state.causal)
        return ok;
    const TBCMRecord& causal = *state.causal;
    switch (state.type()) {
        case MovementType::Load:
            show(call.view, "MVME"_cc, causal.entry_warehouse);
            show(call.view, "MVDE"_cc, causal.entry_deposit);
            break;
        case MovementType::Unload:
            show(call.view, "MVMU"_cc, causal.exit_warehouse);
            show(call.view, "MVDU"_cc, causal.exit_deposit);
            break;
        case MovementType::DepositTransfer:
            show(call.view, "MVMA"_cc, causal.entry_warehouse);
            show(call.view, "MVDE"_cc, causal.entry_deposit);
            show(call.view, "MVDU"_cc, causal.exit_deposit);
            break;
        case MovementType::WarehouseTransfer:
            show(call.view, "MVME"_cc, causal.entry_warehouse);
            show(call.view, "MVDE"_cc, causal.entry_deposit);
            show(call.view, "MVMU"_cc, causal.exit_warehouse);
            show(call.view, "MVDU"_cc, causal.exit_deposit);
            break;
        default: break;
    }
    return ok;
}

/// Titles 50 to 59 are for third parties' goods, and only those. A blank title is the database's to complete, by the
/// causal's goods, so it is never refused.
ErrorCode check_entry_deposit(const FieldCall& call) {
    const Text<2> title = value_of<Text<2>>(call, "MVDE"_cc);
    const Text<4> code = shown<Text<4>>(call.view, "MVCS"_cc);
    if (title.is_blank() || code.is_blank())
        return ok;
    TBCMRecord causal;
    if (get_tbcm_kind(code, &causal) == 0)
        return ok;
    return check_causal_deposit_group(title, causal);
}

/// The customer or supplier gives its agent to the rows that have none, and its terms to the head.
ErrorCode take_party(MovementWindowState& state, FieldCall& call) {
    const SystemStatus& status = refreshed_status();
    const Text<6> code = value_of<Text<6>>(call, "MVCF"_cc);
    const std::optional<DBCFRecord> party = find_party(code);
    if (status.agent_link.get() == AgentLink::Customer) {
        state.customer_agent = party ? party->agent : Text<4>();
        if (party)
            propagate_customer_agent(state, party->agent);
    }
    if (shown<Text<6>>(call.view, "MVKD"_cc).is_blank())
        show(call.view, "MVKD"_cc, code);
    if (!party)
        return ok;
    show(call.view, "MVMT"_cc, party->transport_mode);
    show(call.view, "MVTC"_cc, party->delivery_term);
    // Italy, or no country at all, is not a trade within the Union.
    const auto country = to_underlying(party->iso_country.get());
    show(call.view, "MVIC"_cc, Int16(country == 0 || country == to_underlying(IsoCountry::IT) ? 1 : 2));
    show(call.view, "MVPG"_cc, party->payment_term);
    return ok;
}

ErrorCode head_field(MovementWindowState& state, FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, movements))
        return *common;
    if (call.n == field_event::reformatted) {
        show_record(state, call);
        return ok;
    }
    switch (call.code) {
        case "MVDT"_cc: return check_movement_date(state, call);
        case "MVDB"_cc: return check_delivery_note_date(call);
        case "MVDF"_cc: return check_invoice_date(call);
        case "MVCS"_cc: return take_causal(state, call);
        case "MVDE"_cc: return check_entry_deposit(call);
        case "MVCF"_cc: return take_party(state, call);
        case "MVNO"_cc:
            if (const std::int32_t order = value_of<Int32>(call, "MVNO"_cc).get(); order != 0)
                return fill_movement_from_order(state, order);
            return ok;
        default: return ok;
    }
}

} // namespace

FieldProc movement_head_field_proc(MovementWindowState& state) {
    ArchiveDesc* archive = state.archive;
    return [archive](FieldCall& call) -> ErrorCode {
        if (!archive)
            return ok;
        return head_field(movement_state(*archive), call);
    };
}

void propagate_customer_agent(MovementWindowState& state, const Text<4>& agent) {
    if (!state.archive)
        return;
    ArchiveDesc& archive = *state.archive;
    for (int row = 0; row < row_entry_count(archive); ++row) {
        MovementRowEntry& entry = row_entry(archive, row);
        if (!entry.shown.rmca.is_blank() && entry.agent.is_blank())
            entry.agent = agent;
    }
    DialogObject* dialog = open_record_window(archive).dialog;
    // The detail shows the agent of the row it shows; it may be hidden behind the rows, and shows it when shown again.
    const int shown_row = archive.window.current_page * movement_page_rows + std::max(state.detail_row, 0);
    if (dialog && shown_row < row_entry_count(archive))
        (void)WMItemOp(*dialog, "FM03"_cc, WMFORM_MSG_SET_FIELD, "MVAG"_cc,
                       ByteView(bytes_of(row_entry(archive, shown_row).agent)));
}

int get_title_class(MovementWindowState& state, FourCharCode field) {
    FormView* head = movement_head_form(state);
    if (!head)
        return 0;
    const Text<2> code = shown<Text<2>>(*head, field);
    TBDERecord title;
    if (code.is_blank() || db::value_or_reported(db::find(title, DepositTitleKey::by_code, code)) == 0)
        return 0;
    return to_underlying(title.state.get());
}

ErrorCode check_causal_class(MovementWindowState& state, const Text<4>& causal, MovementType type) {
    TBCMRecord record;
    const int kind = get_tbcm_kind(causal, &record);
    if (kind == 0) {
        state.causal.reset();
        return msg::causal_does_not_fit_document;
    }
    state.causal = record;
    return static_cast<int>(classify_movement_kind(kind)) == to_underlying(type) ? ok
                                                                                 : msg::causal_does_not_fit_document;
}
