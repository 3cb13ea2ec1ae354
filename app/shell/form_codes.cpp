/*
 * Links forms to the codes they hold: one function looks up a delivery term and writes its
 * descriptions into a form's fields, the other takes a customer or supplier code out of a form's
 * record. The record is read as raw bytes at fixed offsets, so those must follow the record's
 * layout.
 */
#include "app/shell/form_codes.h"

#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/forms/form_view.h"
#include "records/rules/account_codes.h"
#include "records/tables/tbtc.h"

#include <cstring>

namespace {

/// A journal row of the entry form: debit account, credit account, then its reference, amounts and description.
constexpr std::size_t entry_row_size = 74;
constexpr std::size_t credit_account_offset = 10;
constexpr std::size_t account_length = 10;

bool names_party(const Text<10>& account) {
    const AccountCodeKind kind = classify_account_code(account.view());
    return kind == AccountCodeKind::Customer || kind == AccountCodeKind::Supplier;
}

// Gives a blank account instead of reading past the end of a short record.
Text<10> account_at(ByteView record, std::size_t offset) {
    Text<10> account;
    if (offset + account_length <= record.size())
        account = std::string_view(reinterpret_cast<const char*>(record.data() + offset), account_length);
    return account;
}

} // namespace

ErrorCode show_delivery_terms(const Text<4>& code, DialogObject& dialog, ItemRef item, FourCharCode first_field,
                              FourCharCode second_field) {
    TBTCRecord term;
    // A blank code is not looked up, and the fields are then emptied. A failed lookup returns
    // before either field is written.
    if (!code.is_blank() && TRY_VALUE(db::find(term, DeliveryTermKey::by_code, code)) == 0)
        return ER_NO_KEY;
    const Text<30> first = code.is_blank() ? Text<30>() : term.description;
    const Text<30> second = code.is_blank() ? Text<30>() : Text<30>(term.long_description.view());
    (void)WMItemOp(dialog, item, WMFORM_MSG_SET_FIELD | WSync, first_field, first);
    if (second_field != FourCharCode::None)
        (void)WMItemOp(dialog, item, WMFORM_MSG_SET_FIELD | WSync, second_field, second);
    return ok;
}

ErrorCode get_form_cf_code(FormView& view, PartyPlace place, Text<6>& code) {
    const ByteView record = view.record();
    if (place == PartyPlace::EntryRow) {
        const int row = view.current_row();
        // A negative row means that there is no current one, and must not become an offset.
        if (row < 0)
            return -1;
        const std::size_t start = static_cast<std::size_t>(row) * entry_row_size;
        // The debit account is tried first and wins when both name a party. For row 2 the accounts
        // begin at 148 and 158.
        for (const std::size_t offset : {start, start + credit_account_offset})
            if (const Text<10> account = account_at(record, offset); names_party(account)) {
                // The first six of the account's ten characters are the code.
                code = std::string_view(account.view().substr(0, 6));
                return ok;
            }
        return -1;
    }
    // At these places the six characters are copied as they are, without the test of kind that
    // journal rows get, so the code may come back blank.
    const std::size_t offset = place == PartyPlace::At28 ? 28 : place == PartyPlace::At18 ? 18 : 14;
    if (offset + 6 > record.size())
        return -1;
    code = std::string_view(reinterpret_cast<const char*>(record.data() + offset), 6);
    return ok;
}
