// The fees archive's handler: the kind of record, chosen for a new one, with its forms; the rows of a payment, as many
// as it names, in pages of 100; and the payment's buttons.
#include "app/ledger/payees/fees.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_steps.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/archives/utilities.h"
#include "app/ledger/payees/withholding_payments.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_def.h"
#include "framework/ui/graphics/port.h"
#include "records/ledger/dbpm.h"
#include "resources/declared_archives.h"
#include "resources/ledger/fees.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr FourCharCode fees = "DBPM"_cc;
constexpr std::size_t type_choice_offset = offsetof(FeeWindowData, tipo);

/// The forms of each kind of record; a payment's are the withholding payments'.
constexpr int registration_form = forms::fee_registration;
constexpr int registration_second_form = forms::fee_registration_more;
constexpr int payment_head_form = 2565;
constexpr int payment_rows_form = 2566;
/// What a kind shows of the window's items beyond its forms.
constexpr int kind_controls = 2561;

namespace payment_button {
inline constexpr int propose = 1;
inline constexpr int print = 2;
} // namespace payment_button

FeeRecordType type_of(int value) {
    return value == static_cast<int>(FeeRecordType::Payment) ? FeeRecordType::Payment : FeeRecordType::Registration;
}

/// What the window keeps of the payment shown.
struct FeeWindowState {
    FeePaymentFlags printed = FeePaymentFlags::None;
};

FeeWindowState& window_state_of(ArchiveDesc& archive) { return window_state<FeeWindowState>(archive); }

DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }

FormView* page_view(const ArchiveDesc& archive, FourCharCode page) {
    DialogObject* dialog = dialog_of(archive);
    return dialog ? WMGetFormView(*dialog, page) : nullptr;
}

void show_type_choice(const ArchiveDesc& archive, FeeRecordType type) {
    if (DialogObject* dialog = dialog_of(archive))
        WMItemOp(*dialog, "TIPO"_cc, WSet, {}, static_cast<std::int32_t>(type));
}

void enable_type_choice(const ArchiveDesc& archive, bool enabled) {
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, "TIPO"_cc).enable(enabled);
}

/// The fields of a payment's row, as its form lays them out; none while the form is missing.
FieldTable payment_row_fields() {
    const FormDef* rows = FMGetFormDef(payment_rows_form);
    return rows ? rows->fields : FieldTable();
}

int payment_row_width() {
    const FormDef* rows = FMGetFormDef(payment_rows_form);
    return rows && rows->row_size > 0 ? rows->row_size : static_cast<int>(sizeof(DBRERow));
}

/// The second page of a fee's instalment holds nothing to check.
ErrorCode accepts_everything(FieldCall&) { return ok; }

/// Each stored row of a payment into the next row of the pages, however many there are.
void load_payment_rows(ArchiveDesc& archive) {
    const FieldTable fields = payment_row_fields();
    const std::vector<DBRERow> stored = window_rows<DBRERow>(archive);
    const int pages = std::max(1, static_cast<int>((stored.size() + rows_per_page - 1) / rows_per_page));
    if (pages > archive.window.page_count || archive.window.page_rows_allocated < pages * rows_per_page) {
        if (!prepare_page_rows(archive, pages))
            return;
        archive.window.page_count = pages;
    }
    for (int n = 0; n < archive.window.page_rows_allocated; ++n) {
        const ByteSpan bytes = page_row(archive, n);
        std::ranges::fill(bytes, 0);
        if (static_cast<std::size_t>(n) < stored.size())
            FVCopyMatchingFields(ConstRecordDescriptor(stored[static_cast<std::size_t>(n)]),
                                 RecordDescriptor(fields, bytes));
    }
}

/// Every row of the pages that names a fee or a tax code becomes a row of the payment, in order: a fee whose causal
/// gives no tax code is still paid by it.
void collect_payment_rows(ArchiveDesc& archive) {
    if (DialogObject* dialog = dialog_of(archive))
        store_rows_page(archive, *dialog);
    const FieldTable fields = payment_row_fields();
    const DBPMRecord& head = archive.record_of<DBPMRecord>();
    std::vector<DBRERow> rows;
    for (int n = 0; n < archive.window.page_rows_allocated; ++n) {
        const ByteSpan bytes = page_row(archive, n);
        if (bytes.empty())
            break;
        DBRERow row{};
        FVCopyMatchingFields(ConstRecordDescriptor(fields, bytes), RecordDescriptor(row));
        if (row.tax_code.is_blank() && row.fee_number.get() == 0)
            continue;
        row.head.master = head.head.number;
        row.head.number = static_cast<std::int16_t>(rows.size() + 1);
        rows.push_back(row);
    }
    set_window_rows(archive, rows);
}

/// A fee's instalment has no rows: the buttons of their pages go with them.
void show_row_pages(const ArchiveDesc& archive, bool shown) {
    if (DialogObject* dialog = dialog_of(archive))
        for (const FourCharCode item : {"SCBT"_cc, "PAGS"_cc})
            Item(*dialog, item).show(shown);
}

void load_dbpm_record(ArchiveDesc& archive) {
    const DBPMRecord& record = archive.record_of<DBPMRecord>();
    if (type_of(static_cast<int>(record.record_type.get())) == FeeRecordType::Registration) {
        show_row_pages(archive, false);
        if (FormView* head = page_view(archive, "FM01"_cc)) {
            show_causal_inps_shares(*head, record.causal);
            // The totals and the contributions are not stored: the form works them out again from the fee read.
            const PortScope port(open_record_window(archive).window);
            head->redraw_all();
        }
        return;
    }
    window_state_of(archive).printed = record.payment_flags.get();
    load_payment_rows(archive);
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog) {
        load_rows_page(archive, open.window, *open.dialog, true);
        show_rows_page_label(archive, open.window, *open.dialog);
        show_stored_payment_summary();
        Item(*open.dialog, "STPT"_cc).set(has(record.payment_flags.get(), FeePaymentFlags::Printed) ? 1u : 0u);
    }
}

void collect_dbpm_record(ArchiveDesc& archive) {
    DBPMRecord& record = archive.record_of<DBPMRecord>();
    const FeeRecordType type = type_of(archive.record_type);
    record.record_type = type;
    if (type == FeeRecordType::Registration) {
        set_window_rows(archive, std::vector<DBRERow>());
        return;
    }
    // The printed mark is set by the print alone: a new payment has none.
    record.payment_flags = archive.window.record_id != 0 ? window_state_of(archive).printed : FeePaymentFlags::None;
    collect_payment_rows(archive);
}

void set_dbpm_pages(ArchiveDesc& archive) {
    const FeeRecordType type = type_of(archive.record_type);
    const bool payment = type == FeeRecordType::Payment;
    archive.page_forms = {payment ? payment_head_form : registration_form,
                          payment ? payment_rows_form : registration_second_form, 0, 0};
    archive.page_row_width = archive.page_row_stride = payment_row_width();
    DialogObject* dialog = dialog_of(archive);
    if (!dialog)
        return;
    WMSetFormFieldProc(*dialog, "FM01"_cc, payment ? FieldProc(payment_head_field_proc) : FieldProc(fee_field_proc));
    WMSetFormFieldProc(*dialog, "FM02"_cc,
                       payment ? FieldProc(payment_rows_field_proc) : FieldProc(accepts_everything));
    // Without rows the head is followed by the buttons, with no empty band where the rows were.
    for (const FourCharCode item : {"FM02"_cc, "VSFM"_cc, "TCB1"_cc})
        (void)WMSetItemLaidOut(*dialog, item, payment);
    WMApplyControlList(*dialog, kind_controls, static_cast<int>(type));
    show_row_pages(archive, payment);
}

/// "Stampa" prints what is stored: a changed payment is saved first, as "Accetta" does, and found again after.
void print_payment(ArchiveDesc& archive) {
    const OpenRecordWindow open = open_record_window(archive);
    FormView* head = page_view(archive, "FM01"_cc);
    FormView* rows = page_view(archive, "FM02"_cc);
    if (!open.dialog || !head || !rows)
        return;
    const ArchiveFlags flags = archive.flags;
    archive.flags = archive.flags | ArchiveFlags::FindAfterSave;
    bool printable = archive.window.record_id != 0;
    if (is_record_modified(*open.dialog, archive))
        printable =
            record_steps::save_record(open.window, *open.dialog, archive).succeeded() && archive.window.record_id != 0;
    archive.flags = (archive.flags & ~ArchiveFlags::FindAfterSave) | (flags & ArchiveFlags::FindAfterSave);
    if (printable)
        (void)print_withholding_payment(archive, *head, *rows);
}

class FeeWindows final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        TRY(ArchiveSelectors::describe(archive));
        archive.copy_window = "KOPM"_cc;
        archive.key_length = 0;
        archive.detail_archive = DBRERow::archive_code;
        archive.page_forms = {registration_form, registration_second_form, 0, 0};
        archive.page_row_width = archive.page_row_stride = payment_row_width();
        archive.record_type = static_cast<int>(FeeRecordType::Registration);
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        window_state_of(archive) = FeeWindowState{};
        archive.record_type = static_cast<int>(FeeRecordType::Registration);
        if (type_choice_offset < data_record.size())
            data_record[type_choice_offset] = static_cast<std::uint8_t>(FeeRecordType::Registration);
        return ok;
    }

    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        archive.record_type = static_cast<int>(type_of(type));
        show_type_choice(archive, type_of(type));
        return ok;
    }

    ErrorOr<int> record_type(ArchiveDesc& archive, bool from_record, ByteView data_record) override {
        if (from_record)
            return static_cast<int>(type_of(static_cast<int>(archive.record_of<DBPMRecord>().record_type.get())));
        if (type_choice_offset < data_record.size())
            return static_cast<int>(type_of(data_record[type_choice_offset]));
        return archive.record_type;
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        window_state_of(archive) = FeeWindowState{};
        enable_type_choice(archive, true);
        show_type_choice(archive, type_of(archive.record_type));
        show_row_pages(archive, type_of(archive.record_type) == FeeRecordType::Payment);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        load_dbpm_record(archive);
        enable_type_choice(archive, false);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        load_dbpm_record(archive);
        return ok;
    }

    ErrorCode collect(ArchiveDesc& archive) override {
        collect_dbpm_record(archive);
        return ok;
    }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        // Ctrl with 1 or 2 chooses the kind of a new record.
        const std::optional<int> digit = get_ctrl_digit_key(key);
        if (digit && *digit >= 1 && *digit <= 2 && archive.window.record_id == 0)
            choose_record_type(archive, *digit);
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        set_dbpm_pages(archive);
        return ok;
    }

    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        if (item != "xbut"_cc || type_of(archive.record_type) != FeeRecordType::Payment)
            return ok;
        if (value == payment_button::propose) {
            FormView* head = page_view(archive, "FM01"_cc);
            FormView* rows = page_view(archive, "FM02"_cc);
            if (head && rows)
                return propose_fees_for_payment(archive, *head, *rows);
        } else if (value == payment_button::print) {
            print_payment(archive);
        }
        return ok;
    }

    ErrorCode init_row(ArchiveDesc&, ByteSpan row) override {
        std::ranges::fill(row, 0);
        return ok;
    }
};

/// The archive's handler: every selector of the fees' window, for both kinds of record, comes to it.
std::shared_ptr<ArchiveSelectors> dbpm_archive_handler() { return std::make_shared<FeeWindows>(); }

} // namespace

/// Named by the archive's declaration in resources/ledger/fees.res, and called when the ledger registers.
void register_fees() { declare_archive_windows(archive_declaration(declared::archive(fees)), dbpm_archive_handler()); }
