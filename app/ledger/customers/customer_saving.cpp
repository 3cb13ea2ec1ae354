// What a customer's save checks first, what follows once the record is stored (the automatic code's notice and the
// payee of a supplier), and the bank that an IBAN names.
#include "app/archives/archive_windows.h"
#include "app/ledger/customers/customer_rules.h"
#include "app/ledger/customers/customer_window.h"
#include "app/ledger/customers/customers.h"
#include "app/ledger/payees/payees.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "database/database.h"
#include "database/request.h"
#include "database/transaction.h"
#include "framework/runtime/windows_1252.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpe.h"
#include "records/rules/addresses.h"
#include "records/rules/codes.h"
#include "resources/ledger/accounts.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The precision in each %.6s bounds what snprintf reads, so the two codes need no terminating
// null.
constexpr std::string_view code_changed_notice = "Il codice Cliente-Fornitore è stato modificato da %.6s a %.6s."_w;

template <std::size_t N, std::size_t M>
Text<N> part(const Text<M>& text, std::size_t from) {
    // Places count from 0, so part<5>(iban, 5) takes places 5 to 9. `from` must not lie past the
    // end of the text, or substr throws.
    return Text<N>(text.view().substr(from, N));
}

bool bank_coordinates_pass(const FormView& view) {
    // The check needs the ABI and CAB of the branch's record; a bank code that finds no branch
    // passes without a warning.
    const std::optional<DBBARecord> bank = find_bank(shown<Text<6>>(view, "CFCB"_cc));
    if (!bank)
        return true;
    const Text<1> cin = shown<Text<1>>(view, "CFII"_cc);
    return check_bban(national_bank_code(cin.view().front(), bank->abi.view().substr(0, 5),
                                         bank->cab.view().substr(0, 5), shown<Text<20>>(view, "CFCC"_cc).view()));
}

/// A destination or a correspondence address needs the name it goes to.
bool address_has_name(const FormView& view, FourCharCode name, std::array<FourCharCode, 5> rest) {
    if (!shown<Text<40>>(view, name).is_blank())
        return true;
    // Without a name the address passes only when its five other fields are blank too, so an
    // address that is not used raises no warning.
    return std::ranges::all_of(rest, [&](FourCharCode field) { return shown<Text<40>>(view, field).is_blank(); });
}

/// The post's form of an address in Italy: a CAP of five digits and a province's two letters.
bool is_in_italy(const FormView& view) { return shown<std::int16_t>(view, "CFNA"_cc) == home_nation; }
bool postcode_passes(const FormView& view) {
    // The nation is tested first: a customer of another nation passes whatever its postcode holds,
    // and the province below follows the same rule.
    return !is_in_italy(view) || is_italian_postcode(shown<Text<6>>(view, "CFCP"_cc).view());
}
bool province_passes(const FormView& view) {
    return !is_in_italy(view) || is_italian_province(shown<Text<2>>(view, "CFPR"_cc).view());
}

void tell_code_changed(const Text<6>& proposed, const Text<6>& stored) {
    char text[160];
    // The notice is a string_view, so it is copied into a string to give snprintf a terminated
    // format.
    std::snprintf(text, sizeof text, std::string(code_changed_notice).c_str(), proposed.view().data(),
                  stored.view().data());
    (void)show_message_box(text, 1, ButtonSet::Continue);
}

/// The payee of a supplier whose fees bear withholding tax, made from the supplier as stored, which then names it.
void offer_payee(RecordId id) {
    db::Request<DBCFRecord> supplier;
    if (supplier.load(id).failed())
        return;
    // A supplier that already names a payee is left alone, so once the payee has been stored a
    // later save does not ask again.
    if (supplier.record.has_withholding.get() != YesNo::Yes || !supplier.record.payee.is_blank())
        return;
    // Only the answer 0 goes on to create the payee.
    if (show_message_box(program_text("GNRP"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    // The payee and the supplier that names it are stored together, or neither is.
    ErrorCode result = ok;
    {
        // The transaction lives in this inner block so that it has ended before the error message
        // below waits for the user. A failure in either step skips the commit.
        db::Transaction transaction;
        Text<6> code;
        result = create_payee_from_dbcf(supplier.record, code);
        if (result.succeeded()) {
            // The code is used only after a success, because create_payee_from_dbcf fills it in
            // even when it then finds the payee already there.
            supplier.record.payee = code;
            result = supplier.update();
        }
        if (result.succeeded())
            result = transaction.commit();
    }
    if (result.failed())
        (void)show_message_by_code(result);
}

} // namespace

// The checks run in a fixed order, and && shows a message only for a check that failed. With a
// wrong postcode and a wrong province, going on from the first message brings up the second;
// correcting at the first returns at once, and the later checks are not made.
ErrorCode check_customer_before_save(FormView& view) {
    // Each is a warning: "Correggi" returns to the form, "Prosegui" goes on with the next check.
    if (!bank_coordinates_pass(view) && show_message_by_code(msg::bank_coordinates_wrong) > 0)
        return field_answer::refused;
    if (!postcode_passes(view) && show_message_by_code(msg::postcode_not_italian) > 0)
        return field_answer::refused;
    if (!province_passes(view) && show_message_by_code(msg::province_not_italian) > 0)
        return field_answer::refused;
    if (!is_plausible_email(shown<Text<60>>(view, "CFEM"_cc).view()) &&
        show_message_by_code(msg::email_not_plausible) > 0)
        return field_answer::refused;
    // One message covers both addresses, so two missing names still ask only once.
    if ((!address_has_name(view, "CFDD"_cc, {"CFXD"_cc, "CFID"_cc, "CFLD"_cc, "CFKD"_cc, "CFPD"_cc}) ||
         !address_has_name(view, "CFDS"_cc, {"CFXS"_cc, "CFIS"_cc, "CFLS"_cc, "CFCS"_cc, "CFQS"_cc})) &&
        show_message_by_code(msg::destination_without_name) > 0)
        return field_answer::refused;
    return ok;
}

void customer_saved(CustomerWindowState& state, ArchiveDesc& archive, bool inserted) {
    // A record just inserted takes its number from the head of the window's record, an updated one
    // from the window's record_id.
    const RecordId id = inserted ? archive.window.head.number.get() : archive.window.record_id;
    DBCFRecord stored;
    if (id <= 0 || db::read(stored, id).failed())
        return;
    // The stored code is compared with the one collected before the save: if "C00042" was proposed
    // and "C00043" stored, the form is corrected and the user told. Equal codes pass silently.
    if (inserted && automatic_codes_on() && !state.proposed_code.is_blank() && stored.code != state.proposed_code) {
        if (FormView* view = state.form())
            show(*view, "CFCD"_cc, stored.code);
        tell_code_changed(state.proposed_code, stored.code);
    }
    // The proposal serves one save only; left in place, it would be compared again after a later
    // insert.
    state.proposed_code = Text<6>();
    offer_payee(id);
}

ErrorCode create_payee_from_dbcf(const DBCFRecord& supplier, Text<6>& code) {
    db::Request<DBPERecord> payee;
    payee.record = payee_for_supplier(supplier);
    code = payee.record.code;
    // An existing code stops here, before the insert; a lookup that fails returns its own error
    // through TRY_VALUE.
    if (TRY_VALUE(db::exists(PayeeKey::by_code, payee.record.code)))
        return msg::payee_exists;
    return payee.insert();
}

// Reads the IBAN by fixed places, counted from 0: country 0-1, check digits 2-3, CIN 4, ABI 5-9,
// CAB 10-14 and account 15-26. Another layout would put wrong parts into the fields.
void iban_accepted(CustomerWindowState& state, FormView& view) {
    const IbanDialogRecord& typed = *state.iban;
    DBBARecord bank;
    if (!find_bank_of_iban(typed.iban.view(), bank)) {
        db::Request<DBBARecord> branch;
        // The record is cleared before its values are set, so the fields not named below are
        // stored as cleared.
        FVClearRecord(RecordDescriptor(branch.record));
        branch.record.code = typed.bank_code;
        branch.record.description = typed.description;
        branch.record.abi = Text<6>(typed.iban.view().substr(5, 5));
        branch.record.cab = Text<6>(typed.iban.view().substr(10, 5));
        branch.record.iban_country = part<2>(typed.iban, 0);
        // A branch that cannot be stored is not named by the customer either.
        if (const ErrorCode stored = branch.insert(); stored.failed()) {
            (void)show_message_by_code(stored);
            return;
        }
        // From here on `bank` holds the branch whether it was found or just created, and the form
        // is filled the same way.
        bank = branch.record;
    }
    show(view, "CFCB"_cc, bank.code);
    show(view, "CFIC"_cc, part<2>(typed.iban, 2));
    show(view, "CFII"_cc, part<1>(typed.iban, 4));
    show(view, "CFCC"_cc, Text<20>(typed.iban.view().substr(15, 12)));
    // These fields take the IBAN's parts as typed, ABI and CAB included, and not from the branch's
    // record.
    show(view, "XXIP"_cc, part<2>(typed.iban, 0));
    show(view, "XXIC"_cc, part<2>(typed.iban, 2));
    show(view, "XXII"_cc, part<1>(typed.iban, 4));
    show(view, "XXAB"_cc, part<5>(typed.iban, 5));
    show(view, "XXCA"_cc, part<5>(typed.iban, 10));
    show(view, "XXCC"_cc, part<12>(typed.iban, 15));
}

void prn_fill_dbcf_fields(std::string_view code, RecordDescriptor band) {
    if (!find_archive_desc("DBCF"_cc))
        return;
    DBCFRecord party;
    // The copy below runs only after a result other than 0, so the band is never filled from the
    // empty `party`.
    if (db::value_or_reported(db::find(party, PartyKey::by_code, Text<6>(code))) == 0)
        return;
    FVCopyMatchingFields(ConstRecordDescriptor(party), band);
}
