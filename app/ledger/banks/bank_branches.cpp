// The banks archive: its declaration, its record window's handler and form, and the branch lookups that the other
// ledger windows and the reports make.
#include "app/ledger/banks/bank_branches.h"

#include "app/archives/archive_registration.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window_access.h"
#include "app/ledger/banks/bank_windows.h"
#include "database/database.h"
#include "framework/ui/forms/form_view.h"
#include "resources/database/messages.h"
#include "resources/declared_archives.h"
#include "resources/ledger/banks.h"

#include <cstddef>

namespace {

constexpr std::size_t iban_length = 27;
/// Where ABI, CAB and the country stand in an IBAN.
constexpr std::size_t iban_abi = 5, iban_cab = 10, part_length = 5;

/// The last character that a code is raised to: digits run on through the punctuation signs to the capitals. A
/// character above it, an accented capital too, counts as having reached it.
constexpr char last_code_character = 'Z';

/// The copy window's code, the branch's code that only a new branch may type, and the field procedure.
class Banks : public CodedArchiveSelectors {
public:
    Banks()
        : CodedArchiveSelectors({.copy_window = "KOBA"_cc,
                                 .code_field = "BACD"_cc,
                                 .notes_key_length = sizeof(Text<6>),
                                 .field_proc = dbba_field_proc}) {}
};

/// Whether a branch has exactly that code.
bool bank_code_exists(const Text<6>& code) { return db::value_or_reported(db::exists(BankKey::by_code, code)); }

} // namespace

std::optional<DBBARecord> find_bank(const Text<6>& code) {
    DBBARecord branch;
    if (code.is_blank() || db::value_or_reported(db::find(branch, BankKey::by_code, code)) == 0)
        return std::nullopt;
    return branch;
}

bool find_bank_of_iban(std::string_view iban, DBBARecord& found) {
    const std::string_view text = without_padding(iban);
    if (text.size() != iban_length)
        return false;
    const std::string_view abi = text.substr(iban_abi, part_length);
    const std::string_view cab = text.substr(iban_cab, part_length);
    const std::string_view country = text.substr(0, 2);
    db::Scan<DBBARecord> branches(BankKey::by_abi);
    branches.from(bytes_of(abi));
    bool matched = false;
    for (const DBBARecord* branch = branches.next(); branch && branch->abi.view().substr(0, part_length) == abi;
         branch = branches.next()) {
        if (branch->cab.view().substr(0, part_length) == cab && branch->iban_country.view() == country) {
            found = *branch;
            matched = true;
            break;
        }
    }
    // A scan that failed half-way has found nothing it can vouch for.
    return branches.status().succeeded() && matched;
}

bool next_free_bank_code(Text<6>& code) {
    Text<6> tried = code;
    while (bank_code_exists(tried)) {
        // The last character that is still below "Z" is raised; the first character is never changed.
        std::size_t position = tried.size() - 1;
        while (position > 0 && static_cast<unsigned char>(tried[position]) >= last_code_character)
            --position;
        if (position == 0)
            return false;
        ++tried[position];
    }
    code = tried;
    return true;
}

void prn_fill_dbba_fields(const Text<6>& code, RecordDescriptor band) {
    // A blank code is a customer without a bank.
    if (const std::optional<DBBARecord> branch = find_bank(code))
        FVCopyMatchingFields(*branch, band);
}

ErrorCode dbba_field_proc(FieldCall& call) {
    if (const std::optional<ErrorCode> common = record_page_event(call, "DBBA"_cc))
        return *common;
    if (call.n == field_event::reformatted) {
        // A new branch is Italian until the user says otherwise; a copy keeps its own country.
        if (get_record_state("DBBA"_cc) == record_state::new_record) {
            BankBranchForm* form = call.form<BankBranchForm>();
            if (form && form->baip.is_blank()) {
                form->baip = "IT";
                (void)call.view.update_field("BAIP"_cc);
            }
        }
        return ok;
    }
    if (call.code != "BACD"_cc)
        return ok;
    const Text<6> code(text_of(call.value.empty() ? ByteView(call.record).first(sizeof(Text<6>)) : call.value));
    return !code.is_blank() && bank_code_exists(code) ? msg::code_exists : ok;
}

/// Named by the archive's declaration in resources/ledger/banks.res, and called when the ledger registers.
void register_banks() {
    declare_archive_windows(archive_declaration(declared::archive("DBBA"_cc)), std::make_shared<Banks>());
}

void add_banks_procedures(ProcedureTable& procedures) { add_iban_dialog_procedures(procedures); }
