// The fiscal documents' archive handler: the pages of the window and their procedures, the rows between the stored
// rows and the window's entries, the marks of the document's state, its buttons and keys, and the answers of the
// dialogs it opens.
#include "resources/sales/document_window.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/form_values.h"
#include "app/archives/list_rows.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/sub_dialogs.h"
#include "app/archives/utilities.h"
#include "app/sales/documents/document_hooks.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/field_options.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "app/warehouse/lots/lot_lists.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/warehouse/dbmv.h"
#include "resources/declared_archives.h"
#include "resources/sales/document_detail.h"
#include "resources/sales/document_head.h"
#include "resources/sales/document_rows.h"

#include <algorithm>
#include <cstddef>

namespace {

// The values are the numbers the "xbut" item reports when pressed, and the masks below are built
// from the same numbers: a button renumbered here needs its mask changed too.
enum class DocumentButton { ElectronicInvoice = 1, Description = 2, Print = 3 };
constexpr std::uint32_t electronic_invoice_button = mask_of(1);
constexpr std::uint32_t description_button = mask_of(2);
constexpr std::uint32_t print_button = mask_of(3);

/// The head's fields that a definitive document keeps; the kinds that are posted also keep their causal and open item.
constexpr std::array<FourCharCode, 4> definitive_fields = {"DFTX"_cc, "DFNR"_cc, "DFSU"_cc, "DFDT"_cc};
// Locked only when the caller asks for it, that is for the kinds that are posted. The callers that
// unlock always include them.
constexpr std::array<FourCharCode, 2> posted_fields = {"DFCN"_cc, "DFAD"_cc};
/// What the right VIMA shows of the row detail: margins and costs.
constexpr std::array<FourCharCode, 6> margin_fields = {"MARG"_cc, "RIPA"_cc, "RIPM"_cc,
                                                       "RIRT"_cc, "MART"_cc, "CRTO"_cc};
// Marks of the document's state, which reset() sets back to 0 before another record is shown.
constexpr std::array<FourCharCode, 4> state_marks = {"ALES"_cc, "DIFF"_cc, "STDF"_cc, "FATT"_cc};

// Null when the archive's window has no dialog, so each caller tests the result before using it.
DialogObject* dialog_of(const ArchiveDesc& archive) { return open_record_window(archive).dialog; }

void enable(const ArchiveDesc& archive, FourCharCode item, bool on) {
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, item).enable(on);
}

/// The document bar: "Descrizione" always, "Stampa" and "XML Fattura PA" where their packages are there.
void light_buttons(const ArchiveDesc& archive, std::uint32_t wanted) {
    const DocumentHooks& hooks = document_hooks();
    std::uint32_t mask = wanted;
    // Print stands for two services, so it goes dark only when both are absent: press_button calls
    // print on a plain press and customer_files with Ctrl. With either one installed the button
    // stays lit.
    if (!hooks.print && !hooks.customer_files)
        mask &= ~print_button;
    if (!hooks.electronic_invoice)
        mask &= ~electronic_invoice_button;
    if (DialogObject* dialog = dialog_of(archive))
        Item(*dialog, "xbut"_cc).enable_only(mask);
}

/// The buttons of the receipts and of the handheld terminal, for a document that may be typed in.
void light_entry_icons(const ArchiveDesc& archive) {
    const DocumentHooks& hooks = document_hooks();
    enable(archive, "FASC"_cc, true);
    // A hook converts to true only when one is installed, so the terminal's two icons follow their
    // services separately.
    enable(archive, "BHT1"_cc, static_cast<bool>(hooks.send_to_terminal));
    enable(archive, "BHT2"_cc, static_cast<bool>(hooks.receive_from_terminal));
}

// Protects or frees the number, type and date fields according to `locked`. `causal_fields_too`
// says whether the causal and open item are touched at all: when it is false they keep the
// protection they had, they are not unlocked. Code that frees the head therefore passes true, or a
// posted document's causal would stay protected for the next record.
void lock_header_fields(const DocumentWindowState& state, bool locked, bool causal_fields_too) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    for (const FourCharCode field : definitive_fields)
        set_field_options(*dialog, "FM01"_cc, field, SlotFlags::Protected, locked);
    if (causal_fields_too)
        for (const FourCharCode field : posted_fields)
            set_field_options(*dialog, "FM01"_cc, field, SlotFlags::Protected, locked);
}

// Gives each form of the window its field procedure. FM01 to FM04 follow the order of page_forms
// in describe(): head, rows, VAT summary, row detail. Changing one order without the other would
// attach a procedure to the wrong form.
void install_dbdf_form_pages(DocumentWindowState& state) {
    DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr;
    if (!dialog)
        return;
    WMSetFormFieldProc(*dialog, "FM01"_cc, dbdf_header_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM02"_cc, doc_rows_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM03"_cc, vat_page_field_proc(state));
    WMSetFormFieldProc(*dialog, "FM04"_cc, doc_row_detail_field_proc(state));
}

/// The rows list shows the page of ten rows that holds the store's row.
void scroll_to_row(DocumentWindowState& state, int row) {
    FormView* rows = document_rows_form(state);
    if (!rows)
        return;
    // C++ keeps the sign of a remainder, so a negative row is raised to 0 here. The division below
    // drops the remainder before multiplying, which gives the first row of a visible block. If a
    // page had 100 rows with 10 visible, row 123 would be 23 on its page, its block would start at
    // 20, and the target would be field 20 * document_row_fields.
    const int on_page = std::max(row % document_page_rows, 0);
    (void)FMGotoField(*rows, false, on_page / document_visible_rows * document_visible_rows * document_row_fields);
}

/// Ctrl+Up: the stock movement that the document made, read-only as every movement of a document is.
void open_document_movement(DocumentWindowState& state) {
    // Taken from the head as shown in the window. A number of 0 beeps without any lookup, since
    // the test stops there. Otherwise -1 is the one answer taken as success, and every other
    // result beeps.
    const DBDFRecord head = shown_head(state);
    const Int32 number = head.head.number;
    if (number.get() == 0 || open_archive_record_by_key(DBMVRecord::archive_code, 6, bytes_of(number)) != -1)
        SHBeep();
}

// Where the article code sits among a row's fields. Both answers of the alternatives dialog,
// confirmed and cancelled, write through it, so they reach the same column.
constexpr RowCodeField document_row_code{document_row_fields, document_rows_fields::rica};

// Runs the service behind a button of the bar. state.archive must be set, as it is used without a
// test. The hooks are tested again here, because a lit Print button promises only one of its two
// services.
void press_button(DocumentWindowState& state, DocumentButton button) {
    ArchiveDesc& archive = *state.archive;
    const DocumentHooks& hooks = document_hooks();
    // Ctrl is read at the moment of the press, not remembered from modifiers_changed, which only
    // changes the caption.
    const bool control = has(WMGetModifiers(), ModifierKeys::Control);
    switch (button) {
        case DocumentButton::ElectronicInvoice:
            if (hooks.electronic_invoice)
                hooks.electronic_invoice(archive);
            return;
        case DocumentButton::Description: open_descriptive_rows(state); return;
        // A combination whose hook is absent does nothing: plain Print does not fall back on
        // customer_files, nor Ctrl on print.
        case DocumentButton::Print:
            if (control && hooks.customer_files)
                hooks.customer_files(archive);
            else if (!control && hooks.print)
                hooks.print(archive);
            return;
    }
}

/// The rows changed by a dialog: shown again, with the totals and the term's instalments.
void after_rows_changed(DocumentWindowState& state, ErrorCode changed) {
    // After a failure the user gets a message, and neither the list nor the totals are recomputed
    // from the rows.
    if (changed.failed()) {
        (void)show_message_by_code(msg::rows_not_changed);
        return;
    }
    // The rows are drawn before the totals, which read the same entries. Dialogs that change rows
    // should end here so that totals and instalments follow.
    redraw_doc_rows(state);
    refresh_doc_totals_and_payment(state);
}

/// A record shown starts on the head's first page, the customer's.
void show_first_head_page(DocumentWindowState& state) {
    // The page selector and the page itself are set separately: this moves the "PAGE" item, and
    // show_head_page below brings the fields into line, as item() does when the user picks a page.
    if (DialogObject* dialog = state.archive ? dialog_of(*state.archive) : nullptr)
        Item(*dialog, "PAGE"_cc).set(1u);
    show_head_page(state, 1);
}

/// A definitive document is shown with its number, type and date fixed; a posted kind also its causal.
void show_definitive(DocumentWindowState& state) {
    // Reads the flags and kind from the state, so the document must already be loaded. It only
    // locks and never unlocks: reset(), duplicated() and Ctrl+* free the fields.
    const bool definitive = has(state.flags, DocumentFlags::Definitive);
    const bool posted = is_posted_kind(state.kind());
    if (definitive)
        lock_header_fields(state, true, posted);
    // The electronic invoice is offered only for a definitive document of a posted kind.
    // light_buttons may still take away the buttons whose services are absent.
    std::uint32_t mask = description_button | print_button;
    if (definitive && posted)
        mask = electronic_invoice_button | print_button | description_button;
    light_buttons(*state.archive, mask);
}

// Answers the archive's events for the fiscal documents. The class has no data members: what must
// last from one event to the next is kept in the DocumentWindowState that document_state() finds
// for the archive, so a single handler object can be registered. Selectors with nothing to do
// return ok.
class FiscalDocumentWindows final : public ArchiveSelectors {
public:
    ErrorCode describe(ArchiveDesc& archive) override {
        // The general description comes first, since the lines below replace parts of it. If it
        // fails, nothing here is set.
        TRY(ArchiveSelectors::describe(archive));
        archive.key_length = 0;
        archive.detail_archive = DBRIRow::archive_code;
        // The width is that of the row as the form holds it, the stride that of a whole entry in
        // the window's store. init_row divides by the stride to find a row's number, so it must
        // stay the size of DocumentRowEntry.
        archive.page_row_width = sizeof(DocumentRowsRow);
        archive.page_row_stride = sizeof(DocumentRowEntry);
        archive.page_forms = {forms::document_head, forms::document_rows, forms::document_vat_summary,
                              forms::document_row_detail};
        // The document is read from the database by its id, not taken from the window. Only a
        // definitive one returns the special question; one that cannot be read returns ok, like a
        // document that is not definitive.
        archive.delete_question = [](const ArchiveDesc&, RecordId id) -> ErrorCode {
            DBDFRecord document{};
            if (db::read(document, id).failed() || !has(document.flags.get(), DocumentFlags::Definitive))
                return ok;
            return msg::delete_definitive_document;
        };
        return ok;
    }

    ErrorCode window_created(ArchiveDesc& archive, ByteSpan data_record) override {
        // The head starts on its first page, the customer's.
        if (offsetof(DocumentWindowData, page) < data_record.size())
            data_record[offsetof(DocumentWindowData, page)] = 1;
        DocumentWindowState& state = document_state(archive);
        // Everything left in the state is dropped first, so the archive, window and dialog must be
        // assigned after this line. The helpers below reach them through the state.
        state = DocumentWindowState{};
        state.archive = &archive;
        const OpenRecordWindow open = open_record_window(archive);
        state.window = open.window;
        state.dialog = open.dialog;
        load_deposit_titles(state.titles);
        // The company's fixed data and the status, as the server has them now: the rows, the lots and the dates
        // read both.
        (void)QRMUpdate_Local_CoFix(session().fixed_data);
        (void)QRMUpdate_Local_Systatus(session().status);
        load_document_window_texts();
        state.default_date = DTToday();
        state.weight_mark = false;
        // One lot list for each row of the store, starting from row 0. rows_grown adds the further
        // ones when the store grows.
        init_row_lot_lists(state, 0, document_row_count(archive));
        if ((program_prefs().feature_flags.get() & document_option::shows_last_sale_price) != 0)
            reset_last_price_cache(state);
        return ok;
    }

    ErrorCode type_changed(ArchiveDesc& archive, int type) override {
        archive.record_type = type;
        return ok;
    }

    ErrorCode new_record(ArchiveDesc& archive, ByteSpan) override {
        DocumentWindowState& state = document_state(archive);
        // No term and no instalments, and the head's due dates and "Scadenze" drawn so.
        clear_doc_payment_terms(state);
        // A blank head empties the fields of the document's head that the row detail repeats.
        show_detail_head_fields(state, DBDFRecord{});
        state.preset_due_dates.reset();
        SubDialogState& shared = sub_dialogs(archive);
        shared.rows.fill(Text<description_width>());
        state.transport_by = TransportBy::None;
        // Nothing of the document shown before prices, taxes or moves the new one's rows.
        state.global_discount = DiscountText();
        state.causal.reset();
        // Both the current movement and the loaded one are cleared, as is the loaded head further
        // down, so no comparison with a stored document can find the previous one.
        state.movement = DocumentMovement::None;
        state.loaded_movement = DocumentMovement::None;
        state.only_vat = false;
        state.customer_zone = Text<2>();
        state.customer_group = Text<4>();
        state.customer_vat_code.reset();
        state.customer_edition_code = Text<10>();
        state.customer.reset();
        state.flags = DocumentFlags::None;
        state.loaded_head = DBDFRecord{};
        state.movement_number = 0;
        state.from_receipts = false;
        state.current_row = 0;
        state.discount_class = 0;
        state.previous_discount_class = 0;
        // Assigning replaces every list, where a resize would keep the lots of the rows already
        // there. The lower limit of 0 matters because a negative count cast to size_t would become
        // an enormous size.
        state.lots.assign(static_cast<std::size_t>(std::max(0, document_row_count(archive))), LotList{});
        show_first_head_page(state);
        // A new document may be typed in at once, so the icons that reset() put out are lit here
        // as they are in edit_started().
        light_entry_icons(archive);
        light_buttons(archive, description_button | print_button);
        show_lot_column(state);
        return ok;
    }

    ErrorCode load(ArchiveDesc& archive) override {
        DocumentWindowState& state = document_state(archive);
        // The parcel labels are offered only for a stored document and only with their hook
        // installed; reset() puts the icon out.
        enable(archive, "SSOP"_cc, static_cast<bool>(document_hooks().parcel_labels));
        // Must come before show_definitive, which decides on locks and buttons from the flags and
        // kind in the state.
        load_dbdf_into_window(state, false);
        show_definitive(state);
        show_lot_column(state);
        show_first_head_page(state);
        return ok;
    }

    ErrorCode duplicated(ArchiveDesc& archive) override {
        DocumentWindowState& state = document_state(archive);
        load_dbdf_into_window(state, true);
        // The source document may have left its number, type and date protected. They are freed
        // first, and show_definitive then locks them again only if the state is still definitive
        // after the copy.
        lock_header_fields(state, false, true);
        show_definitive(state);
        show_lot_column(state);
        return ok;
    }

    // The result goes back unchanged, so a refusal while collecting, such as figures that cannot
    // be computed, reaches the caller.
    ErrorCode collect(ArchiveDesc& archive) override { return collect_document_for_save(document_state(archive)); }

    ErrorCode saved(ArchiveDesc& archive, bool) override {
        // What the customer bought last changed with this save.
        reset_last_price_cache(document_state(archive));
        return ok;
    }

    ErrorCode key(ArchiveDesc& archive, std::uint32_t key) override {
        DocumentWindowState& state = document_state(archive);
        // Ctrl+* frees the head's fixed fields by hand. Only their protection changes: state.flags
        // is untouched, so the document stays definitive, and the next show_definitive locks them
        // again.
        if (is_ctrl_key(key, '*')) {
            lock_header_fields(state, false, true);
            return ok;
        }
        const std::optional<char> arrow = get_ctrl_updown_key(key);
        // Keys other than the two arrows, and arrows without Ctrl, are left alone with ok. Past
        // this test the arrow is either down, for the order of the rows, or up, for the stock
        // movement.
        if (!arrow || (key & key_word::ctrl) == 0)
            return ok;
        if (*arrow == key_word::down)
            open_row_order(state);
        else
            open_document_movement(state);
        return ok;
    }

    ErrorCode set_pages(ArchiveDesc& archive) override {
        install_dbdf_form_pages(document_state(archive));
        return ok;
    }

    // Brings the window back to the state with no document being edited. The state is cleared
    // before the dialog is looked for, so that part holds even without one; the marks, access and
    // protections need the dialog.
    ErrorCode reset(ArchiveDesc& archive) override {
        DocumentWindowState& state = document_state(archive);
        state.current_row = 0;
        state.from_receipts = false;
        state.last_referenced_order = 0;
        state.alternatives.put = false;
        state.agreement_group = Text<4>();
        state.flags = DocumentFlags::None;
        state.movement_number = 0;
        // Only Print is asked for here. new_record, show_definitive and edit_started widen the set
        // again.
        light_buttons(archive, print_button);
        for (const FourCharCode icon : {"FASC"_cc, "SCAD"_cc, "LOTT"_cc, "BHT1"_cc, "BHT2"_cc, "SSOP"_cc})
            enable(archive, icon, false);
        const OpenRecordWindow open = open_record_window(archive);
        if (!open.dialog)
            return ok;
        for (const FourCharCode mark : state_marks)
            Item(*open.dialog, mark).set(0u);
        set_record_fields_access(open.window, *open.dialog, archive, 0);
        lock_header_fields(state, false, true);
        // Asked at each reset, and the Hidden option is set or cleared accordingly, so the margin
        // and cost fields also reappear if the right is there at a later reset.
        const bool margins = get_command_right("VIMA"_cc, Right::Run) != 0;
        for (const FourCharCode field : margin_fields)
            set_field_options(*open.dialog, "FM04"_cc, field, SlotFlags::Hidden, !margins);
        return ok;
    }

    // Sends a click to its action. `value` matters for two items only: for "PAGE" it is the page
    // to show, for "xbut" the number of the button.
    ErrorCode item(ArchiveDesc& archive, int value, FourCharCode item) override {
        DocumentWindowState& state = document_state(archive);
        const DocumentHooks& hooks = document_hooks();
        switch (item) {
            case "PAGE"_cc: show_head_page(state, value); return ok;
            case "COAL"_cc: reoffer_row_alternatives(archive, state.alternatives); return ok;
            case "SAMU"_cc: open_dimensions_dialog(state); return ok;
            case "FASC"_cc: open_receipts_dialog(state); return ok;
            case "HMKT"_cc: open_kit_dialog(state); return ok;
            case "SSOP"_cc:
                if (hooks.parcel_labels)
                    hooks.parcel_labels(archive);
                return ok;
            case "SCAD"_cc: open_preset_instalments(state); return ok;
            case "LOTT"_cc: open_row_lot_dialog(state); return ok;
            case "DESC"_cc: open_descriptive_rows(state); return ok;
            case "BHT1"_cc:
                if (hooks.send_to_terminal)
                    hooks.send_to_terminal(archive);
                return ok;
            case "BHT2"_cc:
                if (hooks.receive_from_terminal)
                    hooks.receive_from_terminal(archive);
                return ok;
            case "xbut"_cc:
                // Checked before the cast, because only 1 to 3 name a button: a 0 or a 4 is
                // ignored.
                if (value >= 1 && value <= 3)
                    press_button(state, static_cast<DocumentButton>(value));
                return ok;
            default: return ok;
        }
    }

    // Releases what the state holds for the rows: their lot lists, the copy used by the lot dialog
    // and the cache of last prices.
    ErrorCode window_closing(ArchiveDesc& archive) override {
        DocumentWindowState& state = document_state(archive);
        free_doc_row_lot_lists(state);
        free_row_lot_copy(state);
        free_last_price_cache(state);
        return ok;
    }

    ErrorCode notes_title(ArchiveDesc& archive, ByteSpan title) override {
        // Without a current record the title is left as it came.
        if (const DBDFRecord* head = archive.record_as<DBDFRecord>())
            fill_dated_notes_title(title, head->head.number.get(), head->date);
        return ok;
    }

    ErrorCode edit_started(ArchiveDesc& archive) override {
        DocumentWindowState& state = document_state(archive);
        // "Scadenze" is lit only when the document's payment term takes its due dates from preset
        // ones; with no term it stays dark.
        enable_due_dates_button(state);
        light_buttons(archive, description_button | print_button);
        light_entry_icons(archive);
        refresh_lot_button(state);
        return ok;
    }

    ErrorCode sub_dialog_confirmed(ArchiveDesc& archive, FourCharCode dialog) override {
        DocumentWindowState& state = document_state(archive);
        switch (dialog) {
            case "COAL"_cc:
                put_chosen_alternative(state.alternatives, document_rows_form(state), document_row_code);
                return ok;
            case "FASC"_cc: {
                // The result is kept while the rows are redrawn, so the list shows the entries as
                // they now stand even after a failed import, and the failure still reaches the
                // caller.
                const ErrorCode imported = import_receipt_into_document(state);
                redraw_doc_rows(state);
                return imported;
            }
            case "SCAD"_cc: take_preset_instalments(state); return ok;
            case "DESC"_cc: {
                // A failure ends here: after_rows_changed has told the user, and ok is returned.
                // Scrolling and the row's figures follow only a success, after the redraw.
                const ErrorCode applied = apply_description_lines(state);
                after_rows_changed(state, applied);
                if (applied.succeeded()) {
                    scroll_to_row(state, current_store_row(state));
                    refresh_row_figures(state, current_store_row(state));
                }
                return ok;
            }
            // The expansion runs first, as the argument; its result then decides between the
            // message and the redraw with new totals.
            case "HMKT"_cc: after_rows_changed(state, expand_kit_into_rows(state)); return ok;
            case "SAMU"_cc: apply_dimensions(state); return ok;
            case "LOMA"_cc: take_row_lots(state); return ok;
            default: return ok;
        }
    }

    ErrorCode sub_dialog_cancelled(ArchiveDesc& archive, FourCharCode dialog) override {
        DocumentWindowState& state = document_state(archive);
        switch (dialog) {
            case "HMKT"_cc:
                // Cancelling also acts on the kit's row, so the list must be drawn again
                // afterwards.
                cancel_kit_row(state);
                redraw_doc_rows(state);
                return ok;
            // The dialog works on a copy of the row's lots. Cancelling drops the copy, while
            // confirming goes through take_row_lots.
            case "LOMA"_cc: free_row_lot_copy(state); return ok;
            case "COAL"_cc:
                // Cancelling does not leave the row without an answer: the article found first is
                // put in, instead of a chosen alternative.
                put_found_article(state.alternatives, document_rows_form(state), document_row_code);
                return ok;
            default: return ok;
        }
    }

    ErrorCode before_delete(ArchiveDesc& archive, RecordId id) override {
        DocumentWindowState& state = document_state(archive);
        // 0 means that no lot movement is to be deleted. It is set first so that every early
        // return below leaves it so, and an id from an earlier deletion cannot be used for this
        // one.
        state.lot_movement_to_delete = 0;
        DBDFRecord document{};
        if (db::read(document, id).failed())
            return ok;
        DBMVRecord movement{};
        // The stock movement is found by the document's number. A result of 0 or less covers both
        // none found and a failed search, and neither stops the deletion.
        if (db::value_or_reported(db::find(movement, StockMovementKey::by_document, document.head.number)) <= 0)
            return ok;
        // The lot movement is looked up now, while the document can still be read and lead to it.
        // It is deleted only in deleted(), once the document has gone.
        const ErrorOr<std::uint32_t> tied = find_lot_movement_of(movement.head.number.get());
        if (tied.succeeded())
            state.lot_movement_to_delete = tied.value();
        return ok;
    }

    ErrorCode deleted(ArchiveDesc& archive) override {
        DocumentWindowState& state = document_state(archive);
        // The id is taken and set to 0 in one step, so a second call cannot delete the same
        // movement again. The outcome of that deletion does not change the answer, which is ok.
        if (const std::uint32_t tied = std::exchange(state.lot_movement_to_delete, 0u); tied != 0)
            (void)delete_lot_movement(tied);
        reset_last_price_cache(state);
        return ok;
    }

    ErrorCode init_row(ArchiveDesc& archive, ByteSpan row) override {
        DocumentRowEntry* entry = record_at<DocumentRowEntry>(row);
        if (!entry)
            return ok;
        *entry = DocumentRowEntry{};
        // The row's number comes from its distance in bytes from the start of the store. With a
        // stride of 200, a row 600 bytes in is row 3. The test below avoids dividing by a stride
        // of 0 and skips a row that lies before the store.
        const std::ptrdiff_t offset = row.data() - archive.window.page_rows.data();
        if (archive.page_row_stride > 0 && offset >= 0)
            reset_row_lot_list(document_state(archive), static_cast<int>(offset / archive.page_row_stride));
        return ok;
    }

    // Keeps at least one lot list per row. The larger of the two counts is used, and only the
    // missing lists are made: with 100 lists and 150 rows wanted, 50 are added from row 100. The
    // existing lists keep their lots, and a smaller count removes none.
    ErrorCode rows_grown(ArchiveDesc& archive, int, int new_count) override {
        DocumentWindowState& state = document_state(archive);
        const int have = static_cast<int>(state.lots.size());
        const int wanted = std::max(new_count, document_row_count(archive));
        if (wanted > have)
            init_row_lot_lists(state, have, wanted - have);
        return ok;
    }

    // Changes the caption of the Description button while Ctrl is held and puts it back on
    // release. An empty text leaves the caption as it is.
    ErrorCode modifiers_changed(ArchiveDesc& archive, std::uint32_t mask) override {
        DialogObject* dialog = dialog_of(archive);
        if (!dialog)
            return ok;
        const bool control = has(static_cast<ModifierKeys>(mask), ModifierKeys::Control);
        const DocumentWindowTexts& texts = document_window_texts();
        const std::string& caption = control ? texts.list_caption : texts.description_caption;
        if (!caption.empty())
            Item(*dialog, "xbut"_cc).set_caption(to_underlying(DocumentButton::Description), caption);
        return ok;
    }

    ErrorCode page_changed(ArchiveDesc& archive, int, int) override {
        DocumentWindowState& state = document_state(archive);
        // Rows are counted from 0 in the store and from 1 on the page, so store row 0 is shown as
        // 1.
        if (FormView* detail = document_detail_form(state))
            show(*detail, "RIGA"_cc, Int32(current_store_row(state) + 1));
        return ok;
    }
};

/// The archive's handler: every selector of the window comes to it.
std::shared_ptr<ArchiveSelectors> dbdf_archive_handler() { return std::make_shared<FiscalDocumentWindows>(); }

} // namespace

/// Named by the archive's declaration in resources/sales/document_window.res, and called when the sales register.
void register_fiscal_documents() {
    // One handler object is made and shared by the windows of this archive, which is possible
    // because it keeps no state of its own.
    declare_archive_windows(archive_declaration(declared::archive(DBDFRecord::archive_code)), dbdf_archive_handler());
    // Passes the function itself, not a result, so the pending use of lots is worked out when it
    // is called.
    set_document_pending_lot_use(pending_document_lot_use);
}
