// The field procedures of the open items' record window: the head with its figures and due dates, the preset
// instalments and the movements.
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/open_items/open_item_window.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"
#include "records/tables/tbpg.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/open_items.h"

#include <algorithm>

namespace {

constexpr int row_fields = 7;

/// A term that cannot be read gives no instalments, as an empty one does.
TBPGRecord read_payment_term(const Text<8>& code) {
    TBPGRecord term{};
    if (code.is_blank() || db::value_or_reported(db::find(term, PaymentTermKey::by_code, code)) == 0)
        return TBPGRecord{};
    return term;
}

// ---- Figures ----

/// The first three due dates that the term gives, on the head of a computed item.
void show_instalment_preview() {
    OpenItemWindow& state = item_window();
    OpenItemHeadForm* head = state.computed_head();
    if (!head || !head->padd.is_set())
        return;
    InstalmentTable table{};
    if (!head->papa.is_blank())
        table =
            build_due_date_table(company_rules(), head->padd, head->paii, head->paiv, read_payment_term(head->papa));
    head->pas1 = table[0].due;
    head->pai1 = table[0].amount;
    head->pas2 = table[1].due;
    head->pai2 = table[1].amount;
    head->pas3 = table[2].due;
    head->pai3 = table[2].amount;
    redraw("FM01"_cc);
}

void clear_instalment_preview() {
    if (OpenItemHeadForm* head = item_window().computed_head()) {
        head->pas1 = head->pas2 = head->pas3 = DayNumber();
        head->pai1 = head->pai2 = head->pai3 = AmountPair{};
        redraw("FM01"_cc);
    }
}

/// A preset item's instalments from its term, once the head has a date.
void compute_preset_instalments() {
    OpenItemWindow& state = item_window();
    OpenItemHeadFields* head = state.head();
    PresetInstalmentsForm* instalments = state.instalments();
    if (!head || !instalments || !head->padd.is_set())
        return;
    const InstalmentTable table =
        build_due_date_table(company_rules(), head->padd, head->paii, head->paiv, read_payment_term(head->papa));
    for (std::size_t i = 0; i < table.size(); ++i)
        instalments->rows[i] = {.rpsc = table[i].due, .rpi1 = table[i].amount};
    redraw("FM02"_cc);
}

void amounts_changed() {
    OpenItemWindow& state = item_window();
    OpenItemHeadFields* head = state.head();
    if (!head)
        return;
    if (head->papa.is_blank()) {
        clear_instalment_preview();
    } else if (state.type == DueDateSource::Preset) {
        compute_preset_instalments();
    } else {
        show_instalment_preview();
    }
    update_balance();
}

// ---- The head ----

void head_shown(FormView& view) {
    OpenItemWindow& state = item_window();
    OpenItemHeadFields* head = state.head();
    if (!head)
        return;
    const int record = get_record_state("DBPA"_cc);
    if (record != record_state::stored) {
        head->panr = next_open_item_number();
        if (record == record_state::new_record)
            head->pasp = static_cast<std::int16_t>(PaymentState::Normal);
        (void)view.update_field("PANR"_cc);
        (void)view.update_field("PASP"_cc);
    }
    update_balance();
    show_instalment_preview();
}

/// The customer's agent, and its usual term when that term gives due dates of the window's kind.
void party_chosen(FormView& view, const Text<6>& code) {
    DBCFRecord party;
    if (code.is_blank() || db::value_or_reported(db::find(party, PartyKey::by_code, code)) == 0)
        return;
    (void)FMSetFieldAndUpdate(view, "PAAG"_cc, ByteView(bytes_of(party.agent)));
    const TBPGRecord term = read_payment_term(party.payment_term);
    if (!party.payment_term.is_blank() && to_underlying(term.due_day_kind.get()) == to_underlying(item_window().type))
        (void)FMSetFieldAndUpdate(view, "PAPA"_cc, ByteView(bytes_of(party.payment_term)));
}

// ---- The rows ----

/// The rows page refuses an undated row that still holds something, and an item that belongs to no customer or
/// supplier, which no card, statement or reconciliation could reach; otherwise the item is saved as it stands.
ErrorCode validate_rows() {
    if (first_undated_row_with_data(item_window().movements()))
        return msg::undated_row_with_data;
    if (const OpenItemHeadFields* head = item_window().head(); head && head->pacc.is_blank())
        return msg::open_item_without_party;
    return item_window().save();
}

} // namespace

void update_balance() {
    OpenItemWindow& state = item_window();
    OpenItemHeadFields* head = state.head();
    if (!head)
        return;
    const OpenItemFigures figures = compute_open_item_balance(company_rules(), head->paii, head->paiv,
                                                              rows_for_balance(state.movements(), state.linked.rows));
    head->paim = figures.total;
    head->pasa = figures.balance;
    if (const PresetInstalmentsForm* instalments = state.instalments())
        head->pasb = compute_preset_imbalance(company_rules(), head->paim, as_instalments(*instalments));
    if (FormView* view = state.page("FM01"_cc)) {
        (void)view->update_field("PAIM"_cc);
        (void)view->update_field("PASA"_cc);
        (void)view->update_field("PASB"_cc);
    }
}

DBPARecord& item_record(ArchiveDesc& archive) { return archive.record_of<DBPARecord>(); }

/// The number after the last that the company has given, read afresh from the database.
int next_open_item_number() { return next_status_number(&SystemStatus::last_open_item); }

OpenItemWindow& item_window() { return window_state<OpenItemWindow>(described_archive("DBPA"_cc)); }

std::array<InstalmentEntry, 12> as_instalments(const PresetInstalmentsForm& form) {
    std::array<InstalmentEntry, 12> instalments{};
    static_assert(std::tuple_size_v<decltype(form.rows)> == instalments.size());
    for (std::size_t n = 0; n < instalments.size(); ++n)
        instalments[n] = {.due = form.rows[n].rpsc, .amount = form.rows[n].rpi1};
    return instalments;
}

void redraw(FourCharCode page) {
    if (FormView* view = item_window().page(page))
        (void)view->update_field(0);
}

ErrorCode dbpa_head_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBPA"_cc))
        return *common;
    OpenItemHeadFields* head = item_window().head();
    if (!head)
        return ok;
    if (call.n == field_event::reformatted) {
        head_shown(call.view);
        return ok;
    }
    switch (call.code) {
        case "PACA"_cc: {
            const std::optional<TBCCRecord> causal = find_tbcc(committed(call, head->paca));
            return check_head_causal(causal ? &*causal : nullptr);
        }
        case "PACC"_cc: party_chosen(call.view, committed(call, head->pacc)); return ok;
        case "PADD"_cc:
            head->padd = committed(call, head->padd);
            head->paan = head->padd.is_set() ? db::short_year(head->padd) : Text<2>();
            (void)call.view.update_field("PAAN"_cc);
            show_instalment_preview();
            return ok;
        case "PAPA"_cc:
            head->papa = committed(call, head->papa);
            show_instalment_preview();
            return ok;
        case "PAII"_cc:
        case "PAIV"_cc: {
            AmountPair& changed = call.code == "PAII"_cc ? head->paii : head->paiv;
            changed = committed(call, changed);
            amounts_changed();
            return ok;
        }
        default: return ok;
    }
}

ErrorCode preset_instalments_field_proc(FieldCall& call) {
    // An item of preset due dates is kept only once they add up to its total.
    if (call.n == field_event::leaving || call.n == field_event::selection)
        if (const OpenItemHeadFields* head = item_window().head(); head && !adds_up(company_rules(), head->pasb))
            return msg::instalments_do_not_add_up;
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBPA"_cc))
        return *common;
    // The form takes the new value only after this call: it is laid in first, so that the sum sees it.
    PresetInstalmentsForm* form = item_window().instalments();
    const int row = (call.n - 1) / 2;
    if (!form || call.n <= 0 || row >= static_cast<int>(form->rows.size()))
        return ok;
    if (call.code == "RPSC"_cc)
        form->rows[row].rpsc = committed(call, form->rows[row].rpsc);
    else if (call.code == "RPI1"_cc)
        form->rows[row].rpi1 = committed(call, form->rows[row].rpi1);
    if (call.code == "RPSC"_cc || call.code == "RPI1"_cc)
        update_balance();
    return ok;
}

ErrorCode dbpa_rows_field_proc(FieldCall& call) {
    OpenItemWindow& state = item_window();
    const std::span<OpenItemRowEntry> rows = state.movements();
    if (rows.empty())
        return ok;
    if (call.n == field_event::leaving || call.n == field_event::selection)
        return validate_rows();
    const std::optional<int> row = typed_row<OpenItemRowEntry>(
        call, row_fields, rows, [](const OpenItemRowEntry& entry) { return entry.rpau.get() != 0; });
    if (!row)
        return ok;
    OpenItemRowEntry& entry = rows[*row];
    switch (call.code) {
        case "RPCA"_cc: {
            const Text<4> code = committed(call, entry.rpca);
            RowSign sign = RowSign::Increases; // a row without causal is stored as a "+" row
            if (!code.is_blank()) {
                const std::optional<TBCCRecord> causal = find_tbcc(code);
                const std::optional<RowSign> found = row_causal_sign(causal ? &*causal : nullptr);
                if (!found)
                    return msg::causal_not_for_open_items;
                sign = *found;
            }
            entry.rpca = code;
            entry.rpse = sign_text(sign);
            (void)call.view.update_field(FMRowField(call.view, "RPSE"_cc, *row + 1).value());
            update_balance();
            return ok;
        }
        case "RPDD"_cc:
            entry.rpdd = committed(call, entry.rpdd);
            // A dated row without causal is a "+" row, and says so.
            if (entry.rpdd.is_set() && row_sign(entry.rpse) == RowSign::Blank) {
                entry.rpse = sign_text(RowSign::Increases);
                (void)call.view.update_field(FMRowField(call.view, "RPSE"_cc, *row + 1).value());
            }
            update_balance();
            return ok;
        case "RPIM"_cc:
            entry.rpim = committed(call, entry.rpim);
            update_balance();
            return ok;
        default: return ok;
    }
}
