// The deferred-VAT record window: an invoice whose VAT falls due only when it is collected or paid, and its
// collections. A record or a row made by a journal entry is changed only from there.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/ledger/deferred_vat/deferred_vat.h"
#include "app/ledger/deferred_vat/deferred_vat_figures.h"
#include "app/ledger/linked_rows.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/qrm.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/rules/amounts.h"
#include "records/tables/tbrv.h"
#include "resources/declared_archives.h"
#include "resources/ledger/journal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The six fields of a DeferredVatRowEntry, rdau to rdiv; typed_row takes this count to tell which
// row a field call belongs to, so it must follow the form.
constexpr int row_fields = 6;

DBFDRecord& deferred_record(ArchiveDesc& archive) { return archive.record_of<DBFDRecord>(); }

// What the window keeps between calls. window_created and release replace it whole and new_record
// clears both members, so nothing of one record passes to the next.
struct DeferredVatWindow : RecordWindowPages {
    DBFDRecord loaded{}; ///< as read: what no form shows is written back from it
    // The rows as read, with the number of the journal entry that made the record; a link other
    // than 0 locks the record.
    LinkedRows<DBRDRow> linked;

    // Null when the page is not there, so every caller tests it before use.
    DeferredVatHeadForm* head() const { return page_record<DeferredVatHeadForm>("FM01"_cc); }
    // A view of the form's own rows, not a copy: what dbfd_rows_proc writes through it is what a
    // save collects. Empty when the page is not there.
    std::span<DeferredVatRowEntry> movements() const {
        DeferredVatRowsForm* rows = page_record<DeferredVatRowsForm>("FM02"_cc);
        return rows ? std::span<DeferredVatRowEntry>(rows->rows) : std::span<DeferredVatRowEntry>();
    }
};

DeferredVatWindow& deferred_window() { return window_state<DeferredVatWindow>(described_archive("DBFD"_cc)); }

// Works from the form, not from the stored record, so a typed value must be in the form before
// this is called. Rows read past the page's last one count too.
void update_dbfd_balance() {
    DeferredVatWindow& state = deferred_window();
    DeferredVatHeadForm* head = state.head();
    if (!head)
        return;
    head->fdsa =
        compute_dbfd_balance(company_rules(), head->fdiv, rows_for_balance(state.movements(), state.linked.rows));
    if (FormView* view = state.page("FM01"_cc))
        (void)view->update_field("FDSA"_cc);
}

// Any value but CashBasis, 0 included, counts as Deferred.
DeferralKind kind_of(std::int16_t shown) {
    return shown == static_cast<std::int16_t>(DeferralKind::CashBasis) ? DeferralKind::CashBasis
                                                                       : DeferralKind::Deferred;
}

// The events common to all record windows come first and may settle the call. Only then does this
// look at the refreshed page or at the field left.
ErrorCode dbfd_head_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBFD"_cc))
        return *common;
    DeferredVatHeadForm* head = deferred_window().head();
    if (!head)
        return ok;
    if (call.n == field_event::reformatted) {
        // A stored record keeps its own number and kind. Any other shows the next number, and a
        // kind of 0 becomes Deferred.
        if (get_record_state("DBFD"_cc) != record_state::stored) {
            head->fdnr = next_dbfd_number();
            if (head->fdte.get() == 0)
                head->fdte = static_cast<std::int16_t>(DeferralKind::Deferred);
            (void)call.view.update_field("FDNR"_cc);
            (void)call.view.update_field("FDTE"_cc);
        }
        update_dbfd_balance();
        return ok;
    }
    switch (call.code) {
        // Judged against the kind that the form holds at this moment; the result goes back as the
        // answer for the field.
        case "FDCA"_cc: return check_dbfd_causal(committed(call, head->fdca), kind_of(head->fdte.get()));
        case "FDDD"_cc:
            head->fddd = committed(call, head->fddd);
            // The year follows the date: clearing the date clears the year as well.
            head->fdan = head->fddd.is_set() ? db::short_year(head->fddd) : Text<2>();
            (void)call.view.update_field("FDAN"_cc);
            return ok;
        case "FDIV"_cc:
            // Stored in the form first, because update_dbfd_balance reads the VAT from there.
            head->fdiv = committed(call, head->fdiv);
            update_dbfd_balance();
            return ok;
        default: return ok;
    }
}

ErrorCode dbfd_rows_proc(FieldCall& call) {
    const std::span<DeferredVatRowEntry> rows = deferred_window().movements();
    if (rows.empty())
        return ok;
    if (call.n == field_event::leaving || call.n == field_event::selection)
        return deferred_window().save(); // leaving the rows stores the record at once
    // A row with an entry number in rdau was made by a journal entry; the predicate tells
    // typed_row which rows those are.
    const std::optional<int> row = typed_row<DeferredVatRowEntry>(
        call, row_fields, rows, [](const DeferredVatRowEntry& entry) { return entry.rdau.get() != 0; });
    if (!row)
        return ok;
    DeferredVatRowEntry& entry = rows[*row];
    // Only these two fields move the balance: the date decides whether the row counts, the VAT how
    // much it takes off.
    if (call.code == "RDDE"_cc) {
        entry.rdde = committed(call, entry.rdde);
        update_dbfd_balance();
    } else if (call.code == "RDIV"_cc) {
        entry.rdiv = committed(call, entry.rdiv);
        update_dbfd_balance();
    }
    return ok;
}

// Shared by load and duplicated. The steps build on each other: the link decides the access, then
// the rows are shown, and the balance comes last because it needs both the head and the rows.
void load_dbfd_record(ArchiveDesc& archive, bool duplicate) {
    DeferredVatWindow& state = deferred_window();
    DBFDRecord& record = deferred_record(archive);
    // Cleared before linked.load receives the number, so that a copy is not tied to the entry that
    // made the original.
    if (duplicate)
        record.journal_entry = 0;
    state.linked.load(archive, record.journal_entry.get(), duplicate);
    state.loaded = record;
    if (DialogObject* dialog = state.dialog()) {
        // A record that a journal entry made refuses every change, its rows included.
        show_journal_link(*dialog, state.linked.link);
        // A message code refuses changes with that message; 0 leaves the fields open.
        set_record_fields_access(open_record_window(archive).window, *dialog, archive,
                                 state.linked.link != 0 ? msg::record_made_by_journal.value() : 0);
    }
    // With the clear flag set, row_entry_of leaves rdau at 0, so a row shown that way no longer
    // counts as made by an entry.
    state.linked.show(state.movements(), [](const DBRDRow& row, bool clear) { return row_entry_of(row, clear); });
    if (duplicate) {
        // A copy is a new record, numbered as one.
        if (DeferredVatHeadForm* head = state.head()) {
            head->fdnr = next_dbfd_number();
            if (FormView* view = state.page("FM01"_cc))
                (void)view->update_field("FDNR"_cc);
        }
    }
    if (FormView* view = state.page("FM02"_cc))
        (void)view->update_field(0);
    update_dbfd_balance();
}

// Completes the record before it is stored with what the forms do not show, then hands over its
// rows.
ErrorCode collect_dbfd_record(ArchiveDesc& archive) {
    DeferredVatWindow& state = deferred_window();
    DBFDRecord& record = deferred_record(archive);
    record.journal_entry = state.linked.link;
    // The values as read come first, as a fallback: they stay when the causal no longer exists.
    // When it does, its register replaces the one read.
    record.vat_register = state.loaded.vat_register;
    record.register_type = state.loaded.register_type;
    if (const std::optional<TBCCRecord> causal = find_tbcc(record.causal)) {
        record.vat_register = causal->vat_register;
        TBRVRecord vat_register;
        // The type changes only when the register is found; a blank code is not looked up.
        if (!causal->vat_register.is_blank() &&
            db::value_or_reported(db::find(vat_register, VatRegisterKey::by_code, causal->vat_register)) != 0)
            record.register_type = vat_register.type;
    }
    const LinkedRows<DBRDRow>& linked = state.linked;
    // The rows are merged with those stored at this moment, not only with those read when the
    // window was filled, so that postings made in between are not lost.
    set_archive_rows<DBRDRow>(
        archive, rows_to_store(state.movements(), linked.rows, linked.stored_now(archive), record.head.number.get()));
    return ok;
}

// Ties the window's events to the functions above. It has no fields of its own: the state is in
// deferred_window(), which window_created must set up before the other calls use it.
class DeferredVatArchive final : public LinkedRowsSelectors {
public:
    DeferredVatArchive() : LinkedRowsSelectors("KOFD"_cc, "DBRD"_cc) {}

    // The base describes the archive first and a failure there ends the call; then the head and
    // the rows take the first two of the four page places.
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(LinkedRowsSelectors::describe(archive));
        archive.page_forms = {deferred_vat_layout::head_form, deferred_vat_layout::rows_form, 0, 0};
        return ok;
    }

    // Starts from an empty state. The archive pointer is borrowed, and release drops it with the
    // rest.
    ErrorCode window_created(ArchiveDesc& archive, ByteSpan) override {
        deferred_window() = DeferredVatWindow{};
        deferred_window().archive = &archive;
        return ok;
    }

    // The head's handler goes in through the shared record function, the rows' handler straight
    // onto page FM02 once there is a dialog.
    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_record_field_proc(archive, dbfd_head_proc);
        if (DialogObject* dialog = deferred_window().dialog())
            WMSetFormFieldProc(*dialog, "FM02"_cc, dbfd_rows_proc);
        return ok;
    }

    ErrorCode new_record(ArchiveDesc&, ByteSpan) override {
        DeferredVatWindow& state = deferred_window();
        // Without this, collect would fall back on the register of the record shown before.
        state.loaded = DBFDRecord{};
        state.linked = {};
        // The head was filled while the rows still held the record shown before.
        update_dbfd_balance();
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        load_dbfd_record(archive, false);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_dbfd_record(archive, true);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override { return collect_dbfd_record(archive); }

    // Lifts the lock that a record made by a journal entry may have left on the window, and clears
    // the link shown.
    ErrorCode reset(ArchiveDesc& archive) override {
        if (DialogObject* dialog = deferred_window().dialog()) {
            show_journal_link(*dialog, 0);
            set_record_fields_access(open_record_window(archive).window, *dialog, archive, 0);
        }
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        const DBFDRecord& record = deferred_record(archive);
        fill_notes_title(buffer, std::to_string(record.head.number.get()), "");
        return ok;
    }

    // Assigning an empty state frees the rows read and leaves no pointer to an archive that may be
    // going away.
    ErrorCode release(ArchiveDesc&) override {
        deferred_window() = DeferredVatWindow{};
        return ok;
    }
};

} // namespace

std::int32_t next_dbfd_number() { return next_status_number(&SystemStatus::last_deferred_vat); }

// A causal that is not found is passed on as null, so that judge_dbfd_causal alone decides what is
// refused.
ErrorCode check_dbfd_causal(const Text<4>& causal, DeferralKind kind) {
    const std::optional<TBCCRecord> found = find_tbcc(causal);
    return judge_dbfd_causal(found ? &*found : nullptr, kind);
}

/// Named by the archive's declaration in resources/ledger/deferred_vat.res, and called when the ledger registers.
void register_deferred_vat() {
    declare_archive_windows(archive_declaration(declared::archive("DBFD"_cc)), std::make_shared<DeferredVatArchive>());
}
