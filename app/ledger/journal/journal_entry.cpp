// An entry between its record, in the layout of its type, and the head and row forms of the journal window: what is
// read with it, why a stored entry is shown read-only, and what the window gathers before it is stored.
#include "app/archives/amounts.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/ledger/journal/journal_head_fields.h"
#include "app/ledger/journal/journal_row_costs.h"
#include "app/ledger/journal/journal_state.h"
#include "app/ledger/journal/journal_window.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/ledger/dbcf.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"
#include "records/tables/tbai.h"

#include <algorithm>

namespace {

// These are the only bits that collect_entry_from_forms takes over from gathered_flags; a bit
// gathered outside this mask does not reach the stored record.
constexpr EntryFlags gathered_from_rows =
    EntryFlags::FixedAssets | EntryFlags::WithholdingDebit | EntryFlags::WithholdingCredit;

bool has_register(EntryType type) { return type != EntryType::General; }
bool has_instalments(EntryType type) { return type == EntryType::VatDocument || type == EntryType::EuDocument; }

// The pointer returned points into the record's own bytes, so writing through it changes the
// record, and it lasts only as long as they do. Types without instalments give null, which
// store_instalments takes as nothing to do.
std::array<InstalmentEntry, 12>* instalments_of(ByteSpan record, EntryType type) {
    if (type == EntryType::VatDocument)
        if (VatEntry* entry = record_at<VatEntry>(record))
            return &entry->instalments;
    if (type == EntryType::EuDocument)
        if (EuEntry* entry = record_at<EuEntry>(record))
            return &entry->instalments;
    return nullptr;
}

// Null when the state has no archive yet, the window has no dialog or the dialog lacks the page;
// callers then skip the form and work on the record alone.
FormView* page_view(const JournalEditState& state, FourCharCode page) {
    DialogObject* dialog = state.archive ? open_record_window(*state.archive).dialog : nullptr;
    return dialog ? WMGetFormView(*dialog, page) : nullptr;
}

/// Without cost centres no side of a row takes part, which its mark says.
void mark_rows_outside_cost_centres(ArchiveDesc& archive, EntryType type, int rows) {
    // A general row has two account fields, RNDA and RNAV, and gets a dash for each; the rows of
    // the other types get one.
    const Text<2> mark(type == EntryType::General ? "--" : "-");
    const std::optional<RowCollection> collection = row_collection_of(type);
    if (!collection)
        return;
    for (int row = 0; row < rows; ++row)
        if (const ByteSpan bytes = page_row(archive, row); !bytes.empty())
            set_field_value(RecordDescriptor(collection->typed, bytes.first(collection->typed.record_size)), "RNCR"_cc,
                            mark);
}

// One marked supplier in either column is enough for that column's flag, and both flags can come
// from different rows: one in RNDA on row 0 and one in RNAV on row 3 set both. The scan ends at
// the first row that the page store cannot give.
EntryFlags supplier_flags_of_rows(ArchiveDesc& archive, int rows) {
    EntryFlags flags = EntryFlags::None;
    const std::optional<RowCollection> collection = row_collection_of(EntryType::General);
    for (int row = 0; collection && row < rows; ++row) {
        const ByteSpan bytes = page_row(archive, row);
        if (bytes.empty())
            break;
        const ConstRecordDescriptor typed(collection->typed, bytes.first(collection->typed.record_size));
        if (is_marked_supplier(field_value<Text<10>>(typed, "RNDA"_cc)))
            flags = flags | EntryFlags::WithholdingDebit;
        if (is_marked_supplier(field_value<Text<10>>(typed, "RNAV"_cc)))
            flags = flags | EntryFlags::WithholdingCredit;
    }
    return flags;
}

// Relies on the type, loaded flags and register already being in the state, so it runs at the end
// of loading. The session's status is brought up to date first, because the closing and settlement
// dates compared here come from it.
void decide_entry_lock(JournalEditState& state, ArchiveDesc& archive, ConstRecordDescriptor head) {
    (void)QRMUpdate_Local_Systatus(session().status);
    const SystemStatus& status = session().status;
    EntryLockFacts facts;
    facts.made_by_procedure = has(state.loaded_flags, EntryFlags::ByProcedure);
    facts.entry_date = field_value<DayNumber>(head, "MODT"_cc);
    // The register's dates count only when the type has a register and its record was found;
    // otherwise the facts keep their initial values for them.
    if (has_register(state.type) && state.register_) {
        facts.has_vat_register = true;
        facts.register_printed = state.register_->last_printed_date;
        facts.last_settlement = status.last_settlement_date;
    }
    facts.journal_printed = status.last_closed_day;
    facts.entry_of_previous_year = has(state.loaded_flags, EntryFlags::PreviousYear);
    facts.session_on_previous_year = state.on_previous_year();
    state.lock_reason = decide_lock_reason(facts);
    // The lock reaches the window as a number, and its mark is only ever lit here: the handler's
    // reset puts the code back to 0 and turns the marks off before another entry is shown.
    archive.window.access_code = state.lock_reason.value();
    if (DialogObject* dialog = open_record_window(archive).dialog)
        if (const FourCharCode mark = lock_reason_mark(state.lock_reason); mark != FourCharCode::None)
            Item(*dialog, mark).set(1u);
}

/// A VAT document with a payment term carries the due dates of its amounts: built again when the totals changed.
void store_instalments(JournalEditState& state, RecordDescriptor head) {
    std::array<InstalmentEntry, 12>* table = instalments_of(head.record, state.type);
    if (!table)
        return;
    // Without a payment term nothing is computed, and the table held in the state is stored as it
    // stands.
    if (state.payment_term) {
        const Amount taxable = field_value<Amount>(head, "MOTM"_cc);
        Amount vat = field_value<Amount>(head, "MOTV"_cc);
        // The due dates share out what the party really pays, so the VAT that is not charged comes
        // off before the totals are compared and the table built.
        subtract_amount_cur(uncharged_vat(state, field_value<Int16>(head, "MOGI"_cc).get(),
                                          field_value<Text<10>>(head, "MOCF"_cc), vat),
                            vat);
        InstalmentBlock& block = state.instalments;
        // The table is kept while both totals match those it was built for. With 1000 and 220
        // remembered, an entry still at 1000 and 220 keeps its instalments, typed ones included;
        // if the VAT becomes 100 the table is built again.
        if (!block.built || selected_half(block.taxable) != taxable || selected_half(block.vat) != vat) {
            // Due dates run from the document's date, or from the registration date when the
            // document has none.
            DayNumber start = field_value<DayNumber>(head, "MODD"_cc);
            if (!start.is_set())
                start = field_value<DayNumber>(head, "MODT"_cc);
            block.taxable = fill_amount_pair_from_cur(taxable);
            block.vat = fill_amount_pair_from_cur(vat);
            block.table = build_due_date_table(company_rules(), start, block.taxable, block.vat, *state.payment_term);
            block.built = true;
        }
    }
    *table = state.instalments.table;
}

/// A stored table stands for the totals its instalments add up to, so that it is built again only when the entry's
/// amounts no longer come to them: instalments typed in the due-dates window come back as they were stored.
void take_stored_instalment_totals(JournalEditState& state, ConstRecordDescriptor head) {
    const Amount taxable = field_value<Amount>(head, "MOTM"_cc);
    state.instalments.taxable = fill_amount_pair_from_cur(taxable);
    // The VAT is worked back from the instalments, so load_instalment_table must have summed them
    // first. Two instalments of 610 on a taxable 1000 give 1220 - 1000 = 220, and
    // store_instalments finds its totals unchanged if the entry still charges 220.
    state.instalments.vat = fill_amount_pair_from_cur(diff_amounts(selected_half(state.instalments.sum), taxable));
}

/// Row 1's customer or supplier lends its agent to a general movement.
void take_agent_of_first_row(RecordDescriptor head, ByteView rows, const RecordLayout& row) {
    if (rows.size() < row.record_size)
        return;
    const ConstRecordDescriptor first(row, rows.first(row.record_size));
    // RNDA is tried first and RNAV only when RNDA holds no known party. If neither does, the head
    // keeps the agent it already had.
    std::optional<DBCFRecord> party = find_party(field_value<Text<10>>(first, "RNDA"_cc));
    if (!party)
        party = find_party(field_value<Text<10>>(first, "RNAV"_cc));
    if (party)
        set_field_value(head, "PAAG"_cc, party->agent);
}

} // namespace

int next_entry_number() { return next_status_number(&SystemStatus::last_journal_entry); }

void remember_entry_causal(JournalEditState& state, const Text<4>& causal) {
    const std::optional<TBCCRecord> record = find_tbcc(causal);
    // An empty class means that the causal has gone, and check_causal_class_kept then accepts any
    // other; it differs from Without, which is a class the entry must keep.
    state.loaded_open_item_class =
        record ? std::optional(open_item_kind_class(to_underlying(record->open_item_handling.get()))) : std::nullopt;
    state.loaded_vat_handling = record ? to_underlying(record->vat_handling.get()) : -1;
}

void load_instalment_table(JournalEditState& state, const std::array<InstalmentEntry, 12>& table) {
    InstalmentBlock& block = state.instalments;
    block.table = table;
    // The sum starts again from zero, so that loading a second entry does not add to the first
    // one's total. Marking the block as built lets the stored table stand until the totals differ.
    block.sum = AmountPair{};
    block.spare = AmountPair{};
    for (const InstalmentEntry& entry : table)
        add_amount_pair(entry.amount, block.sum);
    block.built = true;
}

// Serves both a stored entry and a copy of one. The order matters: flags and date are settled in
// the record first, then the causal, register and payment term are looked up, then the forms and
// rows are filled, and the lock is decided last from all of these.
ErrorCode load_entry_into_forms(JournalEditState& state, ArchiveDesc& archive, bool duplicate) {
    state.type = entry_type_of(archive.record_type);
    const EntryTypeLayout& layout = entry_type_layout(state.type);
    const RecordDescriptor head = entry_head(archive, state.type);
    EntryFlags flags = field_value<Stored<EntryFlags>>(head, "MOFL"_cc).get();
    if (duplicate) {
        // A copy is the user's own entry of the year worked on, dated as a new one would be.
        flags = flags & ~(EntryFlags::PreviousYear | EntryFlags::ByProcedure);
        if (state.on_previous_year())
            flags = flags | EntryFlags::PreviousYear;
        set_field_value(head, "MOFL"_cc, Stored<EntryFlags>(flags));
        set_field_value(head, "MODT"_cc, state.working_date);
    }
    state.loaded_flags = flags;
    // Kept after a copy's flags and date have been set, so these bytes agree with loaded_flags.
    // For a stored entry, collect_entry_from_forms starts from them.
    state.loaded_record.assign(head.record.begin(), head.record.end());

    state.causal = find_tbcc(field_value<Text<4>>(head, "MOCA"_cc));
    remember_entry_causal(state, field_value<Text<4>>(head, "MOCA"_cc));
    state.register_ =
        has_register(state.type) ? read_vat_register(field_value<Text<2>>(head, "MORI"_cc)) : std::nullopt;
    state.payment_term.reset();
    if (has_instalments(state.type)) {
        state.payment_term = find_payment_term(field_value<Text<8>>(head, "MOCP"_cc));
        if (const std::array<InstalmentEntry, 12>* table = instalments_of(head.record, state.type))
            load_instalment_table(state, *table);
    }

    if (FormView* view = page_view(state, "FM01"_cc)) {
        // The form is emptied first, because only matching fields are copied: a field that the
        // record lacks would otherwise go on showing the previous entry's value.
        FVClearRecord(view->descriptor());
        FVCopyMatchingFields(ConstRecordDescriptor(head), view->descriptor());
        // A stored entry shows its own number, which no type layout holds; a copy shows the next one.
        set_number(*view, "MOPN"_cc, duplicate ? next_entry_number() : archive.window.head.number.get());
    }
    if (const std::optional<RowCollection> collection = row_collection_of(state.type);
        collection && state.type != EntryType::DailyTakings) {
        RowCollection store = *collection;
        // The step between rows is the larger of the archive's two sizes, worked out the same way
        // when the rows are collected and when init_row finds a row's index. If one of them
        // changed alone, rows would be read at the wrong offsets.
        store.stride = std::max<std::size_t>(archive.page_row_stride, archive.page_row_width);
        const std::size_t row_size = layout.row.record_size;
        // The count is held to the whole rows that the buffer really contains: 12 rows declared
        // over 800 bytes of 100-byte rows give 8. The floor of 1 avoids a division by zero.
        const int rows = std::min(archive.window.rows_in_use,
                                  static_cast<int>(archive.window.rows.size() / std::max<std::size_t>(row_size, 1)));
        spread_sent_rows(store, archive.window.rows, rows, archive.window.page_rows);
        // With cost centres kept, the handler reads each row's lists back and marks the rows by them.
        if (!cost_centres_on())
            mark_rows_outside_cost_centres(archive, state.type, rows);
        if (state.type == EntryType::General)
            state.gathered_flags = state.gathered_flags | supplier_flags_of_rows(archive, rows);
    }
    // Must follow load_instalment_table, whose sum it uses. It is needed only with a payment term,
    // since store_instalments compares totals only then.
    if (has_instalments(state.type) && state.payment_term)
        take_stored_instalment_totals(state, head);
    decide_entry_lock(state, archive, head);
    return ok;
}

// Builds the record in a buffer of its own and hands it to the window at the end. Later layers win
// over earlier ones: the bytes read or an empty record, the form's fields, the window's head, then
// type, flags, agent and instalments.
ErrorCode collect_entry_from_forms(JournalEditState& state, ArchiveDesc& archive) {
    state.type = entry_type_of(archive.record_type);
    const EntryTypeLayout& layout = entry_type_layout(state.type);
    archive.window.record_kind = to_underlying(state.type);

    // What the forms do not show stays as it was read.
    ByteVector record(layout.head.record_size, 0);
    const RecordDescriptor head(layout.head, record);
    // The sizes must agree, so that bytes kept from a layout of another length are not laid under
    // this one; in that case, as for a new entry, the record starts empty.
    if (!state.is_new() && state.loaded_record.size() == record.size())
        std::ranges::copy(state.loaded_record, record.begin());
    else
        FVClearRecord(head);
    if (FormView* view = page_view(state, "FM01"_cc))
        FVCopyMatchingFields(ConstRecordDescriptor(view->descriptor()), head);
    // The window's head goes over the start of the record after the form's fields, and the type
    // and flags are set after it so that it cannot overwrite them. The smaller size bounds the
    // copy.
    std::memcpy(record.data(), &archive.window.head, std::min(sizeof archive.window.head, record.size()));
    set_field_value(head, "MOTI"_cc, Stored<EntryType>(state.type));
    // A new entry starts with only its year's flag, a stored one with the flags it was read with.
    // A new entry of the previous year whose rows touched fixed assets is stored with PreviousYear
    // and FixedAssets.
    EntryFlags flags =
        state.is_new() ? (state.on_previous_year() ? EntryFlags::PreviousYear : EntryFlags::None) : state.loaded_flags;
    flags = flags | (state.gathered_flags & gathered_from_rows);
    set_field_value(head, "MOFL"_cc, Stored<EntryFlags>(flags));

    // Zeroed before the type is tested, so a day's takings leave with no rows even if the window
    // held some.
    archive.window.rows_in_use = 0;
    if (state.type != EntryType::DailyTakings) {
        // A check on leaving a form comes before the window keeps the page's rows: the rows are taken as typed.
        if (DialogObject* dialog = open_record_window(archive).dialog)
            store_rows_page(archive, *dialog);
        if (const std::optional<RowCollection> collection = row_collection_of(state.type)) {
            RowCollection store = *collection;
            store.stride = std::max<std::size_t>(archive.page_row_stride, archive.page_row_width);
            ByteVector rows;
            archive.window.rows_in_use =
                collect_typed_rows(store, archive.window.page_rows, archive.window.page_rows_allocated, rows);
            // The buffer never falls below the room already allocated: 10 rows of at most 120
            // bytes keep 1200 bytes even when 300 are typed, while 1500 typed bytes enlarge it.
            // Filling it with zeros first leaves nothing of earlier rows after the new ones.
            const std::size_t keep =
                std::max<std::size_t>(rows.size(), static_cast<std::size_t>(archive.window.rows_allocated) *
                                                       std::max(archive.largest_row, 1));
            archive.window.rows.assign(keep, 0);
            std::ranges::copy(rows, archive.window.rows.begin());
            archive.window.rows_allocated = std::max(archive.window.rows_allocated, archive.window.rows_in_use);
            if (state.type == EntryType::General)
                take_agent_of_first_row(head, rows, layout.row);
        }
    }
    // Comes after the form's fields are in the record, because it reads the totals, dates and
    // party from there, and before the copy below, which carries its table to the window.
    store_instalments(state, head);

    // The window's record grows when needed but is never shortened. Clearing it whole before the
    // copy keeps the tail of a longer earlier record from staying behind this one.
    if (archive.window.record.size() < record.size())
        archive.window.record.resize(record.size());
    std::ranges::fill(archive.window.record, 0);
    std::ranges::copy(record, archive.window.record.begin());
    return ok;
}
