// The bills' record window: each selector names the step; the buttons that mark a bill paid or unpaid, and the
// movement of the open items that a new promissory note offers.
#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/ledger/bills/bills_archive.h"
#include "app/ledger/bills/dbef_window.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "app/shell/shell_state.h"
#include "database/database.h"
#include "database/posting/ledger/bill_rules.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbpa.h"
#include "resources/declared_archives.h"

#include <memory>
#include <vector>

namespace {

namespace bill_button {
inline constexpr int paid = 1;
inline constexpr int unpaid = 2;
} // namespace bill_button

bool asks_yes(FourCharCode text) { return show_message_box(program_text(text), 1, ButtonSet::NoYes) == 0; }

/// "Pagato" while the bill is not paid, "Insoluto" while it is not unpaid.
void enable_buttons(BillState state) {
    std::uint32_t mask = 0;
    if (!has(state, BillState::Paid))
        mask |= mask_of(bill_button::paid);
    if (!has(state, BillState::Unpaid))
        mask |= mask_of(bill_button::unpaid);
    if (DialogObject* dialog = bill_window().dialog())
        Item(*dialog, "xbut"_cc).enable_only(mask);
}

/// The open items of the bill's invoices, each held against other workstations while the bill moves them. False,
/// with the item and its holder named, when another workstation has one: then nothing is changed.
bool hold_items(const DBEFRecord& bill, std::vector<RecordId>& items,
                std::vector<std::unique_ptr<db::RecordLock>>& locks) {
    if (const ErrorCode found = db::find_bill_items(bill, items); found.failed()) {
        show_save_failure(found, "FILE"_cc);
        return false;
    }
    for (const RecordId item : items) {
        auto lock = std::make_unique<db::RecordLock>(DBPARecord::archive_code, item);
        if (lock->status() == ER_RECORD_LOCKED) {
            const std::string holder = lock->holder_name().empty() ? program_text("NOWS"_cc) : lock->holder_name();
            (void)show_message_box(
                TXFormat(program_text("LKEF"_cc), static_cast<int>(item), std::string(bill.customer.trimmed()), holder),
                1, ButtonSet::Error);
            return false;
        }
        if (lock->status().failed()) {
            show_save_failure(lock->status(), "LOCK"_cc);
            return false;
        }
        locks.push_back(std::move(lock));
    }
    return true;
}

/// Where the program is adapted to one customer's way of working, it names the items that it moved.
void tell_items_moved(const DBEFRecord& bill, const std::vector<RecordId>& items) {
    if (!shell_state().customer_edition || items.empty())
        return;
    std::string text = program_text("APEF"_cc);
    for (const RecordId item : items)
        text += TXFormat("%d - %6.6s, ", static_cast<int>(item), std::string(bill.customer.view()));
    (void)show_message_box(text, 0, ButtonSet::Continue);
}

class BillsHandler final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOEF"_cc;
        archive.record_type = 1;
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan) override {
        BillWindow& state = bill_window();
        state = BillWindow{};
        state.archive = &archive;
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        archive.page_forms[0] = forms::bill_head;
        archive.page_forms[1] = forms::bill_invoices;
        install_record_field_proc(archive, dbef_head_field_proc);
        if (DialogObject* dialog = bill_window().dialog())
            WMSetFormFieldProc(*dialog, "FM02"_cc, dbef_rows_field_proc);
        return ok;
    }

    ErrorOr<int> record_type(ArchiveDesc&, bool, ByteView) override { return 1; }

    ErrorCode load(ArchiveDesc& archive) override {
        enable_buttons(bill_record(archive).state.get());
        load_dbef_record(archive, false);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        enable_buttons(BillState::None);
        load_dbef_record(archive, true);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override {
        TRY(collect_dbef_record(archive));
        archive.window.request_extra.clear();
        if (has(bill_window().marking, BillState::Unpaid))
            archive.window.request_extra = db::unpaid_bill_marking().extra;
        return ok;
    }

    ErrorCode reset(ArchiveDesc&) override {
        BillWindow& state = bill_window();
        state.pending = BillState::None;
        if (DialogObject* dialog = state.dialog()) {
            Item(*dialog, "STAT"_cc).set(0u);
            Item(*dialog, "xbut"_cc).enable_only(0);
        }
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        if (item != "xbut"_cc)
            return ok;
        // Both buttons change the bill, and "Insoluto" its invoices' open items too.
        if (require_window_right(archive.code, Right::Modify) == 0)
            return ok;
        switch (value) {
            case bill_button::paid: mark_paid(archive); return ok;
            case bill_button::unpaid: mark_unpaid(archive); return ok;
            default: return ok;
        }
    }

    ErrorCode saved(ArchiveDesc& archive, bool inserted) override {
        const DBEFRecord bill = bill_record(archive);
        if (inserted && bill.kind.get() == BillKind::PromissoryNote && shell_state().customer_edition)
            move_promissory_items(bill);
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan buffer) override {
        const DBEFRecord& bill = bill_record(archive);
        fill_notes_title(buffer, std::to_string(bill.head.number.get()), std::string(bill.customer.trimmed()));
        return ok;
    }

    ErrorCode release(ArchiveDesc&) override {
        bill_window() = BillWindow{};
        return ok;
    }

private:
    /// Saves the bill as "Accetta" does, with the state that the button adds; the state stays as it was when the
    /// save fails, which has told the user why.
    static bool save_marked(ArchiveDesc& archive, BillState marking) {
        const OpenRecordWindow shown = open_record_window(archive);
        if (!shown.dialog)
            return false;
        BillWindow& state = bill_window();
        state.marking = marking;
        const ErrorCode saved = archive_window_proc(DialogEvent{.window = shown.window,
                                                                .dialog = *shown.dialog,
                                                                .item = shown.dialog->find("buts"_cc),
                                                                .code = "buts"_cc,
                                                                .operation = WTextChanged,
                                                                .a = 0,
                                                                .b = 1});
        state.marking = BillState::None;
        archive.window.request_extra.clear();
        return saved == ok;
    }

    static void mark_paid(ArchiveDesc& archive) {
        if (asks_yes("PAEF"_cc))
            (void)save_marked(archive, BillState::Paid);
    }

    static void mark_unpaid(ArchiveDesc& archive) {
        CompanyFixedData fixed;
        if (const ErrorCode read = db::read(fixed, db::current_company()); read.failed() && read != ER_NO_KEY) {
            show_save_failure(read, "FILE"_cc);
            return;
        }
        if (fixed.unpaid_bill_causal.is_blank()) {
            (void)show_message_by_code(msg::no_unpaid_bill_causal);
            return;
        }
        if (!asks_yes("INEF"_cc))
            return;
        const DBEFRecord bill = shown_bill();
        std::vector<RecordId> items;
        std::vector<std::unique_ptr<db::RecordLock>> locks;
        if (!hold_items(bill, items, locks))
            return;
        // The save stores the state and the rows on the items in one request.
        if (!save_marked(archive, BillState::Unpaid))
            return;
        tell_items_moved(bill, items);
        if (DialogObject* dialog = bill_window().dialog())
            Item(*dialog, "xbut"_cc).enable_only(0);
    }

    static void move_promissory_items(const DBEFRecord& bill) {
        if (!asks_yes("MVPA"_cc))
            return;
        std::vector<RecordId> items;
        std::vector<std::unique_ptr<db::RecordLock>> locks;
        if (!hold_items(bill, items, locks))
            return;
        if (const ErrorCode moved = db::move_bill_items(bill, db::BillMovement::PromissoryNote); moved.failed())
            show_save_failure(moved, "SOME"_cc);
    }
};

} // namespace

/// Named by the archive's declaration in resources/ledger/bills.res, and called when the ledger registers.
void register_bills_archive() {
    declare_archive_windows(archive_declaration(declared::archive("DBEF"_cc)), std::make_shared<BillsHandler>());
}
