/*
 * Turns what the movement window currently shows into a key for another archive and opens the
 * record found there. Each of the three jumps reads its number from the window state or from the
 * forms, beeps if it has none to go by where it checks for that, and otherwise hands the raw bytes
 * of the key to one shared helper. Nothing here changes the movement.
 */
#include "app/warehouse/movements/movement_jumps.h"

#include "app/archives/archive_windows.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/warehouse/lots/lot_lists.h"
#include "app/warehouse/movements/movement_row_work.h"
#include "app/warehouse/movements/movement_state.h"
#include "framework/runtime/stored.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/shell/event_loop.h"

namespace {

/// The fiscal documents' key 3: the day and the number of the document.
#pragma pack(push, 1)
struct DocumentDayKey {
    DayNumber day;
    Int32 number;
};
#pragma pack(pop)
// The key is passed on as raw bytes, so padding between the day and the number would shift the
// number.
static_assert(sizeof(DocumentDayKey) == 6);

/// Opens the record, or beeps when the archive has no window or no such record.
void open_or_beep(FourCharCode archive, int index, ByteView key) {
    // A result of -1 is the one that stays silent; any other value beeps.
    if (open_archive_record_by_key(archive, index, key) != -1)
        SHBeep();
}

} // namespace

void open_movement_document(MovementWindowState& state) {
    constexpr FourCharCode documents = "DBDF"_cc;
    if (has(state.flags, MovementFlags::Generated)) {
        const Int32 number(state.document);
        open_or_beep(documents, 1, bytes_of(number));
        return;
    }
    FormView* head = movement_head_form(state);
    if (!head) {
        SHBeep();
        return;
    }
    // A movement entered by hand names its document by its delivery note, or else by its invoice.
    Text<10> number = shown<Text<10>>(*head, "MVNB"_cc);
    DayNumber day = shown<DayNumber>(*head, "MVDB"_cc);
    // Number and day switch together, so an invoice number is never paired with the delivery
    // note's day.
    if (number.is_blank()) {
        number = shown<Text<10>>(*head, "MVNF"_cc);
        day = shown<DayNumber>(*head, "MVDF"_cc);
    }
    const DocumentDayKey key{day, Int32(TXParseInteger(number.trimmed()))};
    open_or_beep(documents, 3, bytes_of(key));
}

void open_movement_row_order(MovementWindowState& state) {
    FormView* rows = movement_rows_form(state);
    if (!rows) {
        SHBeep();
        return;
    }
    // Fields count from 1: the first movement_row_fields of them give row 0, the next one row 1. A
    // current field of 0 or less also gives row 0.
    const int row = std::max(FMCurrentField(*rows) - 1, 0) / movement_row_fields;
    MovementRowsRow shown_row{};
    // Without a form, or with the field past the page's rows, the array is not read.
    if (const MovementRowsForm* form = rows->form<MovementRowsForm>(); form && row < movement_page_rows)
        shown_row = form->rows[static_cast<std::size_t>(row)];
    const Int32 order = shown_row.rmno;
    if (order.get() == 0) {
        SHBeep();
        return;
    }
    open_or_beep(state.type() == MovementType::Load ? "DBAQ"_cc : "DBOR"_cc, 1, bytes_of(order));
}

void open_movement_lots(MovementWindowState& state) {
    FormView* head = movement_head_form(state);
    const std::int32_t movement = head ? shown<Int32>(*head, "MVNR"_cc).get() : 0;
    const ErrorOr<std::uint32_t> tied = movement > 0 ? find_lot_movement_of(movement) : ErrorOr<std::uint32_t>(0u);
    // A failed search beeps just as an absent lot movement does; failure is tested before the
    // value is read.
    if (tied.failed() || tied.value() == 0) {
        SHBeep();
        return;
    }
    const Int32 number(static_cast<std::int32_t>(tied.value()));
    open_or_beep("DBML"_cc, 1, bytes_of(number));
}
