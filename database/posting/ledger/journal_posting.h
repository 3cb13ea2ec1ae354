// What a stored journal entry moves in the other archives: the ground that every part reads once for a request, the
// facts of an entry that several parts read, and the parts themselves.
#pragma once

#include "database/posting/rules.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/rules/account_codes.h"
#include "records/rules/company_rules.h"

#include <optional>

namespace db {

using WholeEntry = WithRows<DBPNRecord>;
using WholeItem = WithRows<DBPARecord>;
using WholeDeferral = WithRows<DBFDRecord>;

/// What the postings read beside the entry: the company's rules, its fixed codes and its status block.
struct PostingGround {
    CompanyRules rules;
    CompanyFixedData fixed;
    SystemStatus status;
    /// A check, or a question before a deletion, works the postings out and writes nothing.
    bool only_checks = false;
    /// Of a check: the automatic collection that storing would take back first, whose rows therefore do not count.
    std::int32_t collection_taken_back = 0;

    /// The rules with the year of the entry selected, so that its amounts fill pairs in that year's currency.
    CompanyRules rules_of(const DBPNRecord& entry) const;
};
ErrorCode load_posting_ground(PostingGround& ground);

// The requests that these postings make on open items and deferred VAT carry this mark: the links are theirs to change.
RequestOptions journal_posting_options();
bool is_journal_posting(const RuleContext& context);

/// Writes a record with its rows that the postings worked out, under that mark: one under a negative id is new.
template <class Record>
ErrorCode store_posted(RecordId id, const WithRows<Record>& whole) {
    Request<Record> request;
    request.options = journal_posting_options();
    static_cast<WithRows<Record>&>(request) = whole;
    return id < 0 ? request.insert() : request.update(id);
}

/// A decimal overflow is the user's amount, and is said so.
ErrorCode add_checked(DecimalView amount, Amount& total);
ErrorCode subtract_checked(DecimalView amount, Amount& total);

// Facts of an entry

using ::is_party_code;
/// A side's code as a customer's or supplier's code.
Text<6> party_of(const Text<10>& side);
Text<10> side_of(const Text<6>& party);
/// The document date, or else the registration date: the date of the open items and of deferred VAT.
DayNumber document_day(const DBPNRecord& entry);
/// Two digits of the year, as open items and deferred VAT file a document.
Text<2> short_year(DayNumber day);
/// The entry's debits less its credits on one code.
ErrorCode net_debit(const WholeEntry& entry, const Text<10>& code, Amount& net);
/// What an open item of the party counts as owed: a customer's net debit, a supplier's net credit.
Amount owed_on(const Text<6>& party, const Amount& net_debit);
/// The customer or supplier of an entry of types 2 to 5, which its rows name; blank for none.
Text<6> entry_party(const WholeEntry& entry);
/// The open item that the rows naming the party refer to (year and document number); blank for none.
Text<12> entry_open_item(const WholeEntry& entry, const Text<6>& party);
/// The integration customers of the fixed codes, which an integration entry brings back to zero: they get no item.
bool is_integration_party(const CompanyFixedData& fixed, const Text<6>& party);
/// 1 when the customer, supplier or sub-account stored under `id` has journal rows (a party also open items) in a
/// company that sees it: it has movements that a change of its data reaches. 0 for a record of any other archive.
ErrorCode record_has_movements(FourCharCode archive, RecordId id);

/// A sales document's number as the checks look for it among the other entries of its register.
struct SalesNumber {
    Text<2> vat_register;
    DayNumber document_day;
    Text<10> document_number;
    Text<6> party;
    RecordId self = 0;
    /// Credit notes may have a sequence of their own.
    bool is_credit_note = false;
};
/// Another entry of the register whose document of the same kind (invoice or credit note) has that number in the same
/// year, for another customer or supplier.
ErrorCode find_sales_number_holder(const SalesNumber& wanted, std::optional<DBPNRecord>& holder);

/// The taxable of a VAT document, from its VAT rows.
ErrorCode entry_taxable(const WholeEntry& entry, Amount& taxable);
/// The VAT that the document's last row posts on the VAT account: Σ(V−N), negative for a credit note.
Amount entry_deductible_vat(const WholeEntry& entry);

// The parts, in the order in which they run. Each takes back what `old` moved and applies what `now` moves.

ErrorCode move_progressives(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now);
ErrorCode move_open_items(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now);
ErrorCode move_deferred_vat(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now);
/// msg::open_item_missing when a row that moves an open item names one that does not exist: the rows that the posting
/// would add.
ErrorCode check_named_items(const PostingGround& ground, const WholeEntry& entry);

/// The automatic collection of an entry is taken back, and removed, before its parent changes; it is made again after.
ErrorCode take_back_collection(const PostingGround& ground, const WholeEntry& parent);
ErrorCode make_collection(const PostingGround& ground, const WholeEntry& parent);
/// Everything that an entry moved or moves, without its automatic collection.
ErrorCode move_entry(const PostingGround& ground, const WholeEntry* old, const WholeEntry* now);
/// What storing would refuse on the entry's postings: it works them out on the entry as it will be stored, with what
/// its causal says rather than what the sender last knew, and writes none.
ErrorCode check_entry_postings(const PostingGround& loaded, const WholeEntry* old, const WholeEntry& sent);
/// The collection's number, when the entry has one.
std::int32_t collection_of(const DBPNRecord& entry);
/// What storing would refuse on the collection's part: its account.
ErrorCode check_collection(const PostingGround& ground, const WholeEntry& parent);

// Open items and deferred VAT as the database keeps them

/// Total = taxable + VAT; balance = total plus the "+" rows less the "-" rows.
void compute_item_balance(const CompanyRules& rules, WholeItem& item);
/// FDSA = FDIV less the VAT of the rows.
void compute_deferral_balance(const CompanyRules& rules, WholeDeferral& deferral);
/// Adds an amount to one of the exposure figures of a customer or supplier (`CFEC`, `CFEE`...), or takes it off. A
/// code without a card has no figure to keep.
ErrorCode move_party_figure(const Text<6>& party, AmountPair DBCFRecord::*figure, const AmountPair& amount, bool adds);
/// Adds a balance to the exposure of its customer or supplier, or takes it off.
inline ErrorCode move_exposure(const Text<6>& party, const AmountPair& balance, bool adds) {
    return move_party_figure(party, &DBCFRecord::open_items_balance, balance, adds);
}
/// Removes an item with its rows and takes its balance off the exposure; no rule runs.
ErrorCode remove_item(RecordId id, const WholeItem& item);

void add_open_item_rules(Rules& rules);
void add_card_deletion_rules(Rules& rules);

} // namespace db
