// What the journal window decides without a window or the database: which causals fit which form of entry, why a
// stored entry may not be changed, and which typed rows an entry keeps when it is stored.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/four_char_code.h"
#include "records/tables/tbcc.h"

#include <optional>

/// The kinds of form: 1 a general movement, 2 a VAT or EU document, 3 takings.
namespace journal_form_kind {
inline constexpr int general = 1;
inline constexpr int document = 2;
inline constexpr int takings = 3;
} // namespace journal_form_kind

/// Whether a causal of that type may be used in a form of that kind.
bool causal_type_fits_form(CausalType type, int form_kind);

/// What decides whether a stored entry may be changed. Dates that are not set are empty days.
struct EntryLockFacts {
    bool made_by_procedure = false;
    bool has_vat_register = false; ///< types 2 to 5 whose register exists
    DayNumber register_printed;    ///< the register's last printed date
    DayNumber last_settlement;     ///< of the last definitive VAT settlement
    DayNumber journal_printed;     ///< the journal's last definitive print
    DayNumber entry_date;
    bool entry_of_previous_year = false; ///< the entry's own flag
    bool session_on_previous_year = false;
};
/// The reason shown when the user tries to change the entry, ok when it may be changed. The checks run from the
/// entry made by a procedure to the entry of the other year, and the last that applies wins.
ErrorCode decide_lock_reason(const EntryLockFacts& facts);
/// The window's mark of a lock reason (`AUTO`, `RIVA`, `BOLL`, `ALTR`); none for ok.
FourCharCode lock_reason_mark(ErrorCode reason);

/// How the typed rows of an entry become the rows that are sent: a row is kept when its first account is filled (or,
/// with `either_account`, either account), rows close up in order, and a blank account of a kept row is sent as "#".
struct RowCollection {
    RecordLayout typed;     ///< one row of the row form
    std::size_t stride = 0; ///< from one typed row to the next
    RecordLayout sent;      ///< one row of the entry's type layout
    FourCharCode first_account = FourCharCode::None;
    FourCharCode second_account = FourCharCode::None; ///< None for the types with one account a row
};
/// The rows kept, in `out` one after the other; their count.
int collect_typed_rows(const RowCollection& collection, ByteView typed_rows, int count, ByteVector& out);
/// The opposite way: `count` sent rows into the typed rows, which are cleared first.
void spread_sent_rows(const RowCollection& collection, ByteView sent_rows, int count, ByteSpan typed_rows);
