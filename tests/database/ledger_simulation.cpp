/*
 * Walks the ledger through random inserts, changes and deletions of journal entries, party cards
 * and bills, and holds the books against a plain model in memory. Three subjects share one model,
 * so a sale in the journal decides whether a card may still be deleted. Each step carries a text,
 * the action, a check that judges the answer and only then updates the model, and a probe that
 * finds out whether an action whose writer was killed reached the books. The journal's preparation
 * must run first, since it opens the year and lists the cards the others draw from. Comparisons
 * read the stored records again and report every disagreement they look for as text.
 */
#include "tests/database/ledger_simulation.h"

#include "database/posting/ledger/accounts.h"
#include "database/posting/ledger/entry_cost_movements.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbfd.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/rounding.h"
#include "resources/ledger/journal.h"
#include "tests/database/journal_books.h"
#include "tests/database/simulated_replies.h"

#include <map>
#include <set>

namespace simulator {
namespace {

using namespace journal_books;

/// What an entry moves on each card and year ("C00001 0"): debit less credit.
using Moves = std::map<std::string, Amount>;

// The kind decides which records must stand beside an entry: each kind but Receipt has one open
// item, and DeferredSale alone has a deferred VAT record as well.
enum class EntryKind { Sale, DeferredSale, Purchase, EuPurchase, Receipt };

/// A part of an entry's row given to a cost centre, as the journal window carries it with the entry.
struct ModelShare {
    int row; ///< the entry's, from 1
    std::string centre;
    Amount amount;

    // Compares row, centre and amount. Lists of shares are compared with it too, so the stored
    // rows must come back in the order in which they were carried.
    friend bool operator==(const ModelShare&, const ModelShare&) = default;
};

// One entry that the walk itself stored. Entries brought along by another are known to the model
// by number alone, so nothing here tells what they move.
struct ModelEntry {
    EntryKind kind;
    Entry entry;     ///< as it was last sent, and taken; a change names the entry's number
    int brought = 0; ///< the entries that its insert brought with it
    /// Its cost-centre movement's rows; none without a movement.
    std::vector<ModelShare> shares;
    /// The shares split the taxable of their row, as they did when they were carried: true until a change that
    /// carries none changes the amounts.
    bool shares_split_row = true;
};

// A paid bill stays in the model, because its record stays in the books; it only stops counting
// towards the customer's bills falling due.
struct ModelBill {
    std::string customer;
    Amount amount;
    bool is_paid = false;
};

/// What the books must hold, as plain as it can be kept.
struct LedgerModel {
    std::map<RecordId, ModelEntry> entries;
    std::set<RecordId> brought; ///< entries that others brought, which stay when those go
    int documents = 0;          ///< document numbers are never used twice
    /// Every card, and whether the journal or a bill has ever named it: such a card may refuse to go.
    std::map<std::string, bool> parties;
    // A card from the original books is absent here, so its refusal to be deleted is accepted even
    // when the model has never seen it named.
    std::set<std::string> own_parties; ///< made by the walk, and free to go while never named
    // Raised before use, so the first card made is number 10001. Customers and suppliers share the
    // counter, and a code is not given again after its card is deleted.
    int next_party = 10000;
    std::map<RecordId, ModelBill> bills;
    RecordId last_entry = 0, last_bill = 0; ///< the highest numbers ever given; counters do not give them again
    DayNumber first_day; ///< of the fiscal year in progress; the year before it is still the VAT year
};

std::string text_of(const Amount& amount) { return DNToText(amount); }

/// The answer of a lookup that must not fail.
bool must_be(const ErrorOr<bool>& found) {
    must(found.failed() ? found.error() : ok);
    return found.value();
}

// The total is taken by value and serves as the accumulator, so the caller's amount changes only
// if the result is assigned back to it.
Amount sum(Amount total, const Amount& more) {
    must(DNAdd(ScaleRule::Larger, Rounding::Cut, more, total));
    return total;
}

// The amount to take away goes first and the one it is taken from second: 100.00 and 22.00 give
// 78.00.
Amount difference(Amount total, const Amount& less) {
    must(DNSubtract(ScaleRule::Larger, Rounding::Cut, less, total));
    return total;
}

// Nets each card over all the rows of the entry: a debit of 122.00 and a credit of 22.00 on C00001
// leave "C00001 0" at 100.00. The year digit comes from the entry's flag and not from its date.
// Stored and expected entries both pass through here, so they may differ in other fields and still
// agree.
Moves moves_of(const Entry& entry) {
    const char year = has(entry.record.flags.get(), EntryFlags::PreviousYear) ? '1' : '0';
    Moves moves;
    for (const DBRNRow& row : entry.rows) {
        // A side that is blank or holds "#" names no single account, so its amount has no card to
        // go to and is left out.
        if (!row.debit.is_blank() && row.debit != "#") {
            Amount& moved = moves[std::string(row.debit.trimmed()) + " " + year];
            moved = sum(moved, row.debit_amount);
        }
        if (!row.credit.is_blank() && row.credit != "#") {
            Amount& moved = moves[std::string(row.credit.trimmed()) + " " + year];
            moved = difference(moved, row.credit_amount);
        }
    }
    // A card whose debits and credits cancel out must look the same as a card that was never
    // touched, or two equivalent entries would compare as different.
    std::erase_if(moves, [](const auto& move) { return move.second.is_zero(); });
    return moves;
}

// Every pair ends with a space, which is why the message of compare_entries goes on with "instead
// of" without one of its own.
std::string text_of(const Moves& moves) {
    std::string text;
    for (const auto& [card, amount] : moves)
        text += card + "=" + text_of(amount) + " ";
    return text;
}

bool is_vat_document(EntryKind kind) { return kind != EntryKind::Receipt; }

/// The row of the taxable, from 1: the one that the window lets a user share among cost centres.
int taxable_row(const Entry& entry) {
    // The result counts from 1 so that 0 can mean that no row carries the flag. Callers take one
    // away before indexing, and must therefore rule out 0 first.
    for (std::size_t i = 0; i < entry.rows.size(); ++i)
        if (has(entry.rows[i].flags.get(), EntryRowFlags::FirstVatRow))
            return static_cast<int>(i) + 1;
    return 0;
}

/// The account of an entry's row: the side that is not the party's.
Text<10> account_of(const DBRNRow& row) {
    // The debit is chosen unless it is blank, "#" or the row's own party. A row of party C00001
    // that debits C00001 gives its credit; one that debits a cost account and credits the party
    // gives its debit.
    return row.debit.is_blank() || row.debit == "#" || row.debit == Text<10>(row.party.view()) ? row.credit : row.debit;
}

/// What a request carries of the cost centres: none (the entry keeps its movement), no share (it loses it), or the
/// taxable of its row split among one to three centres in whole euros.
std::optional<std::vector<ModelShare>> random_shares(Random& random, const Entry& entry, int one_in) {
    // An entry without a taxable row never carries shares. With one_in at 3, about two requests in
    // three carry nothing, one in twelve carries an empty list and one in four carries real
    // shares.
    const int row = taxable_row(entry);
    if (row == 0 || !random.one_in(one_in))
        return std::nullopt;
    std::vector<ModelShare> shares;
    if (random.one_in(4))
        return shares;
    // The walk builds its taxables with ".00", so working in whole euros loses no cents and the
    // shares can add up to the row exactly.
    const std::int64_t taxable = DNToInteger(entry.rows[static_cast<std::size_t>(row - 1)].taxable);
    const int parts = 1 + random.below(3);
    static constexpr std::array<const char*, 3> centres{"SEDE", "FILIALE", "MAGAZZINO"};
    for (int part = 0; part < parts; ++part) {
        // The last part takes what the division leaves over. A taxable of 100 in three parts gives
        // 33, 33 and 100 - 2 * 33 = 34, so the total is still 100.
        const std::int64_t euros = part + 1 < parts ? taxable / parts : taxable - (parts - 1) * (taxable / parts);
        shares.push_back({row, centres[static_cast<std::size_t>(part)], Amount::from_units(euros, 0)});
    }
    return shares;
}

/// Carries the shares with the request as the journal window does.
void carry(Entry& entry, const std::vector<ModelShare>& shares) {
    // Needs an entry with a taxable row, as random_shares ensures before it returns any list. An
    // empty list still carries a movement without rows, which takes the entry's movement away; not
    // calling this at all leaves the movement as it is.
    db::WholeCostMovement movement;
    movement.record.causal = entry.record.causal;
    const DBRNRow& row = entry.rows[static_cast<std::size_t>(taxable_row(entry) - 1)];
    for (const ModelShare& share : shares) {
        DBRBRow made{};
        made.cost_centre = Text<16>(share.centre);
        // Account and side both come from the entry's row. The side is 1 when the account stands
        // in debit and 2 when it stands in credit, and compare_cost_movements later requires the
        // same account on the stored row.
        made.account = account_of(row);
        made.amount = share.amount;
        made.journal_row = static_cast<std::int16_t>(share.row);
        made.journal_side = static_cast<std::int16_t>(row.debit == made.account ? 1 : 2);
        movement.rows.push_back(made);
    }
    db::carry_entry_cost_movement(entry.options, movement);
}

/// The rows of the cost-centre movement of the entry, as shares.
std::vector<ModelShare> stored_shares(RecordId entry) {
    // An answer of 0 means that the entry has no movement, and gives an empty list, the same value
    // the model keeps for an entry without shares.
    db::WholeCostMovement movement;
    std::vector<ModelShare> shares;
    if (must(db::find_entry_cost_movement(static_cast<std::int32_t>(entry), &movement)) != 0)
        for (const DBRBRow& row : movement.rows)
            shares.push_back({row.journal_row.get(), std::string(row.cost_centre.trimmed()), row.amount});
    return shares;
}

// The result always holds a text, so a check can return it directly as its complaint. A failure
// with a known reason reads like "a change answered 12 (reason)"; without a reason the brackets
// are dropped.
std::optional<std::string> unexpected(const std::string& what, ErrorCode answer) {
    const std::string reason = last_error_text();
    return what + " answered " + std::to_string(answer.value()) + (reason.empty() ? "" : " (" + reason + ")");
}

/// The journal: sales (some deferred, some of the previous year), purchases, EU purchases that bring their
/// integration, collections of open items; changed and deleted; and requests that must be refused.
class JournalSubject : public Subject {
public:
    explicit JournalSubject(std::shared_ptr<LedgerModel> model) : model_(std::move(model)) {}

    std::string name() const override { return "journal"; }

    void prepare() override {
        model_->first_day = day(1, 1);
        open_year_before_vat_is_settled();
        // Every card already in the books starts as not yet named, and stays out of own_parties.
        // The other two subjects choose from this list and do not fill it themselves.
        db::Scan<DBCFRecord> cards(PartyKey::by_code);
        for (const DBCFRecord& card : cards)
            model_->parties[std::string(card.code.trimmed())] = false;
        // The status is asked after the loop, because a scan that stops early on an error would
        // otherwise pass for a complete list.
        must(cards.status());
    }

    Step next(Random& random) override {
        // Out of 100 picks, 28 make sales, 8 purchases, 5 EU purchases, 15 collections, 20
        // changes, 16 deletions and 8 changes of a missing entry. While the model has no entry
        // every pick becomes a sale, because the later branches draw from the existing entries.
        const int pick = random.below(100);
        if (pick < 28 || model_->entries.empty())
            return new_document(random, random.one_in(4) ? EntryKind::DeferredSale : EntryKind::Sale);
        if (pick < 36)
            return new_document(random, EntryKind::Purchase);
        if (pick < 41)
            return new_document(random, EntryKind::EuPurchase);
        if (pick < 56)
            return new_receipt(random);
        if (pick < 76)
            return change(random);
        if (pick < 92)
            return removal(random);
        return change_of_missing_entry(random);
    }

    void compare(std::vector<std::string>& differences) const override {
        compare_entries(differences);
        compare_cost_movements(differences);
        compare_protocols(differences);
        compare_items(differences);
        compare_party_balances(differences);
        // Both sides are maps from a figure's name to its text. Each stored figure is looked up
        // among those made from the rows, and one that no row supports is reported as making
        // "nothing".
        const auto stored = stored_sums(), summed = sums_of_rows();
        for (const auto& [figure, value] : stored)
            if (const auto found = summed.find(figure); found == summed.end() || found->second != value)
                differences.push_back(figure + " is " + value + " but its rows make " +
                                      (found == summed.end() ? std::string("nothing") : found->second));
    }

private:
    DayNumber random_day(Random& random) const {
        // The day stops at 28 so that it exists in every month, February included; the result can
        // then be dereferenced without a test.
        const CalendarDate first = calendar_date(model_->first_day);
        return *day_from_calendar({first.year, 1 + random.below(12), 1 + random.below(28)});
    }

    std::vector<std::string> codes_of(char initial) const {
        std::vector<std::string> codes;
        // Cards beginning with C99 are never drawn: C99001 is the customer of the EU integration,
        // and entries that the model does not hold in detail move its balance.
        for (const auto& [code, named] : model_->parties)
            if (code[0] == initial && !code.starts_with("C99"))
                codes.push_back(code);
        return codes;
    }

    Step new_document(Random& random, EntryKind kind) {
        const bool is_sale = kind == EntryKind::Sale || kind == EntryKind::DeferredSale;
        const std::vector<std::string> parties = codes_of(is_sale ? 'C' : 'F');
        // With no card of the wanted kind left, the document names C77777, which is not expected
        // to exist, and is counted as invalid further down.
        std::string party = parties.empty() ? "C77777" : random.among(parties);
        // The number is used up even when the document is refused. That keeps it unique in the
        // walk, and lets new_entry_after_kill recognise the entry by it.
        const std::string document = std::to_string(++model_->documents);
        const std::string taxable = std::to_string(100 + random.below(900)) + ".00";
        const DayNumber date = random_day(random);
        Entry entry;
        if (is_sale) {
            const bool deferred = kind == EntryKind::DeferredSale;
            entry = sale(party, taxable, "0.00", document, date, deferred ? "FVD" : "FV",
                         deferred ? VatHandling::Deferred : VatHandling::Immediate);
            fill_vat(entry);
            if (random.one_in(5))
                to_previous_year(entry);
        } else {
            // The VAT is 22% of the taxable rounded to two decimals: 101.00 gives 22.22.
            const Amount vat = rounded_product(2, amount(taxable), amount("0.22"));
            entry = purchase(party, taxable, DNToText(vat), document, date);
            if (kind == EntryKind::EuPurchase) {
                entry.record.type = EntryType::EuDocument;
                entry.record.flags = EntryFlags::VatDocument | EntryFlags::EuDocument;
                // The first row goes before the others are rewritten, so the indices below count
                // the rows that remain. The supplier is then credited with the taxable alone and
                // C99001 with the VAT: a taxable of 200.00 gives 200.00 to the supplier and 44.00
                // to C99001.
                entry.rows.erase(entry.rows.begin());
                entry.rows[0].credit = Text<10>(party);
                entry.rows[0].credit_amount = amount(taxable);
                entry.rows[1].debit = "04.01.002";
                entry.rows[1].credit = "C99001";
                entry.rows[1].credit_amount = vat;
                // This marking asks the insert to bring the integration entry along; the single
                // entry brought that is counted below depends on it.
                entry.options = db::integration_entry_marking();
            }
        }
        // One in eight is spoilt so that it must be refused.
        std::string what = "insert " + DNToText(entry.record.taxable) + " " + party + " " + document;
        // An EU purchase owes its VAT to the integration customer, which a user may have deleted.
        bool is_valid = !parties.empty() && (kind != EntryKind::EuPurchase || model_->parties.contains("C99001"));
        switch (random.one_in(8) ? random.below(3) : -1) {
            case 0:
                for (DBRNRow& row : entry.rows)
                    for (Text<10>* side : {&row.debit, &row.credit})
                        if (*side == Text<10>(party))
                            *side = "C77777";
                what += ", of a missing party";
                is_valid = false;
                break;
            case 1: {
                // The extra 1.00 goes on the side of the first row that really names an account,
                // turning for instance 122.00 into 123.00 while the other rows stay as they were.
                // Put on a blank or "#" side, it would not be sure to unbalance the entry.
                DBRNRow& first = entry.rows.front();
                Amount& side = first.debit == "#" || first.debit.is_blank() ? first.credit_amount : first.debit_amount;
                side = sum(side, amount("1.00"));
                what += ", unbalanced";
                is_valid = false;
                break;
            }
            case 2: {
                // Three years back lies before both the fiscal year in progress and the year
                // before it, which is still open for VAT.
                CalendarDate early = calendar_date(entry.record.date);
                early.year -= 3;
                entry.record.date = *day_from_calendar(early);
                what += ", three years back";
                is_valid = false;
                break;
            }
            default: break;
        }
        // Shares are drawn after any spoiling, so a document that must be refused may carry them
        // too. The refusal is then expected of the whole request.
        const std::optional<std::vector<ModelShare>> shares = random_shares(random, entry, 3);
        if (shares) {
            carry(entry, *shares);
            what += shares->empty() ? ", with no cost centre" : ", to " + std::to_string(shares->size()) + " centres";
        }
        // The action, the check and the probe run after this method has returned, so they own the
        // entry together. Being one object, whatever the insert writes into it is also what the
        // check copies into the model.
        auto sent = std::make_shared<Entry>(entry);
        const int brought = kind == EntryKind::EuPurchase ? 1 : 0;
        return {
            what,
            [sent] { return sent->insert(); },
            [this, sent, kind, is_valid, brought, party, shares](ErrorCode answer) -> std::optional<std::string> {
                // A refusal is right for a spoilt document and a difference for a valid one. In
                // neither case does the model change, since nothing should have been stored.
                if (answer.failed())
                    return is_valid ? unexpected("a valid document", answer) : std::nullopt;
                if (!is_valid)
                    return "an invalid document was stored as " + std::to_string(answer.value());
                // The entry must be in the model before its shares are set, because the lookup on
                // the next line throws for an unknown number. A new entry that carried no request
                // has no earlier movement to keep, so it ends with no shares.
                take_new(answer.value(), *sent, kind, brought, party);
                model_->entries.at(answer.value()).shares = shares.value_or(std::vector<ModelShare>{});
                return std::nullopt;
            },
            [this, sent]() -> std::optional<ErrorCode> { return new_entry_after_kill(*sent); },
        };
    }

    /// An entry stored by a writer that was killed before it said so took the next number of the journal.
    std::optional<ErrorCode> new_entry_after_kill(Entry& sent) const {
        // Looks at the three numbers after the highest one known: after 40 it tries 41, 42 and 43,
        // so one or two numbers passed over do not hide the entry. The document number must match
        // as well, which rules out an entry made by something else.
        const RecordId last = model_->last_entry;
        for (RecordId id = last + 1; id <= last + 3; ++id) {
            DBPNRecord stored;
            if (db::read(stored, id).succeeded() && stored.document_number == sent.record.document_number)
                return ErrorCode(id);
        }
        return std::nullopt;
    }

    void take_new(RecordId id, const Entry& entry, EntryKind kind, int brought, const std::string& party) {
        model_->entries[id] = {kind, entry, brought};
        // Entries brought along take the numbers straight after their own. If entry 50 brings one,
        // 51 goes among the brought and becomes the highest number, so the next probe starts at
        // 52.
        model_->last_entry = std::max(model_->last_entry, id + brought);
        for (int n = 1; n <= brought; ++n)
            model_->brought.insert(id + n);
        // From here on the card may refuse to be deleted. The mark is not taken back when the
        // entry goes.
        model_->parties[party] = true;
    }

    /// Of a sale that the model holds, on its open item.
    Step new_receipt(Random& random) {
        // Six random draws look for a sale; if none turns up, a new sale is made instead, so the
        // step is never empty. The model must hold at least one entry, which next has checked.
        const ModelEntry* invoice = nullptr;
        for (int tries = 0; tries < 6 && !invoice; ++tries) {
            const ModelEntry& known = model_->entries.at(random_entry(random));
            if (known.kind == EntryKind::Sale || known.kind == EntryKind::DeferredSale)
                invoice = &known;
        }
        if (!invoice)
            return new_document(random, EntryKind::Sale);
        const DBPNRecord& head = invoice->entry.record;
        const std::string party(invoice->entry.rows.front().party.trimmed());
        const std::string document(head.document_number.trimmed());
        // The customer, the invoice's document number and the short year of its date point at the
        // open item. The amount, from 1 to 300 euros, is drawn without looking at the invoice, so
        // it may exceed it and must still be accepted.
        auto sent = std::make_shared<Entry>(receipt(party, std::to_string(1 + random.below(300)) + ".00", document,
                                                    random_day(random), "INC", short_year_of(head.date)));
        // Replaced only after receipt has used the invoice's number to point at the item. The head
        // needs a number of its own, or the probe after a kill could not tell this collection from
        // another.
        sent->record.document_number = Text<10>(std::to_string(++model_->documents));
        return {
            "collection from " + party + " of item " + document,
            [sent] { return sent->insert(); },
            [this, sent, party](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a collection of an open item", answer);
                take_new(answer.value(), *sent, EntryKind::Receipt, 0, party);
                return std::nullopt;
            },
            [this, sent]() -> std::optional<ErrorCode> { return new_entry_after_kill(*sent); },
        };
    }

    RecordId random_entry(Random& random) const {
        // Needs at least one entry. The iterator walks from the start, since a map cannot jump to
        // a position.
        auto chosen = model_->entries.begin();
        std::advance(chosen, random.below(static_cast<int>(model_->entries.size())));
        return chosen->first;
    }

    /// A change of amounts, or of the customer, is refused while others' rows are on the entry's item.
    Step change(Random& random) {
        const RecordId id = random_entry(random);
        const ModelEntry& known = model_->entries.at(id);
        // The request starts from a copy of the entry as last taken, and the model keeps its own
        // until the answer is known; a refusal therefore needs nothing undone.
        auto sent = std::make_shared<Entry>(known.entry);
        std::string what = "change of " + std::to_string(id);
        switch (known.kind) {
            case EntryKind::Receipt:
                // A factor of 1 leaves the amounts as they are, so some changes send the entry
                // back unaltered and must be accepted too.
                scale_general(*sent, 1 + random.below(3));
                what += ", scaled";
                break;
            case EntryKind::Sale:
            case EntryKind::DeferredSale:
                if (random.one_in(2)) {
                    const std::vector<std::string> customers = codes_of('C');
                    set_sale_party(*sent, random.among(customers));
                    what += ", to " + std::string(sent->rows.front().party.trimmed());
                } else {
                    set_sale_amounts(*sent, std::to_string(50 + random.below(900)) + ".00", "0.00");
                    fill_vat(*sent);
                    what += ", to " + DNToText(sent->record.taxable);
                }
                break;
            default:
                // Purchases change only in a field that moves no card, which exercises the update
                // while the balances must stay exactly where they were.
                sent->record.document_date = sent->record.date;
                what += ", its document date";
                break;
        }
        // What the last request carried is not sent again.
        sent->options = known.kind == EntryKind::EuPurchase ? db::integration_entry_marking() : db::RequestOptions{};
        // Drawn once the new amounts are in place, so that the shares split the new taxable and
        // not the old one.
        const std::optional<std::vector<ModelShare>> shares = random_shares(random, *sent, 3);
        if (shares) {
            carry(*sent, *shares);
            what += shares->empty() ? ", with no cost centre" : ", to " + std::to_string(shares->size()) + " centres";
        }
        return {
            what,
            [sent, id] { return sent->update(id); },
            [this, sent, id, shares](ErrorCode answer) -> std::optional<std::string> {
                // This refusal is legitimate, because other rows lean on the entry's item. The
                // model does not predict when it comes; it only keeps the entry as it was.
                if (answer == msg::linked_record_has_other_rows)
                    return std::nullopt;
                if (answer.failed())
                    return unexpected("a change", answer);
                ModelEntry& known = model_->entries.at(id);
                // This must come before the model takes the new entry, as it compares the old
                // taxable with the new. Shares of 100, 100 and 100 on a taxable of 300.00 no
                // longer split it after a change to 450.00 that carries none, so their total is
                // not checked from then on.
                if (shares) {
                    known.shares = *shares;
                    known.shares_split_row = true;
                } else if (known.entry.record.taxable != sent->record.taxable) {
                    known.shares_split_row = false;
                }
                known.entry = *sent;
                // A sale moved to another customer names that card from now on. The previous
                // customer keeps its mark, since the journal has named it once.
                for (const DBRNRow& row : sent->rows)
                    if (!row.party.is_blank())
                        model_->parties[std::string(row.party.trimmed())] = true;
                return std::nullopt;
            },
            [this, sent, id, shares]() -> std::optional<ErrorCode> {
                Entry stored;
                if (stored.load(id).failed())
                    return std::nullopt;
                const ModelEntry& known = model_->entries.at(id);
                // The change is taken as done if the stored entry moves other amounts than the
                // model's, or if the movement now holds new shares that the request carried. One
                // that altered neither, such as a new document date, is taken as not done.
                const bool moved = moves_of(stored) != moves_of(known.entry);
                const bool shared = shares && *shares != known.shares && stored_shares(id) == *shares;
                if (!moved && !shared)
                    return std::nullopt;
                // The model takes what the books hold, and the shares it carried.
                const db::RequestOptions carried = sent->options;
                *sent = stored;
                // Taking over the stored entry replaces the options as well, so the ones saved
                // beforehand are put back for the check that stores the request in the model.
                sent->options = carried;
                return ErrorCode(id);
            },
        };
    }

    Step removal(Random& random) {
        const RecordId id = random_entry(random);
        return {
            "deletion of " + std::to_string(id),
            [id] { return db::remove<DBPNRecord>(id); },
            [this, id](ErrorCode answer) -> std::optional<std::string> {
                if (answer == msg::linked_record_has_other_rows)
                    return std::nullopt;
                if (answer.failed())
                    return unexpected("a deletion", answer);
                // Only the entry itself leaves the model. Numbers that it brought stay in the
                // brought set, and compare_entries goes on requiring them in the journal.
                model_->entries.erase(id);
                return std::nullopt;
            },
            [id]() -> std::optional<ErrorCode> {
                DBPNRecord stored;
                // Only the answer that the key is not there proves the deletion; any other outcome
                // of the read counts as not done.
                return db::read(stored, id) == ER_NO_KEY ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    Step change_of_missing_entry(Random& random) {
        auto sent = std::make_shared<Entry>(sale("C00001", "10.00", "2.20", "X", random_day(random)));
        // Numbers from 100000 to 100999 are meant to lie far beyond those that a walk reaches, so
        // the update has nothing to find. Only a success is reported, and the model does not
        // change either way.
        const RecordId id = 100'000 + random.below(1000);
        return {
            "change of the missing entry " + std::to_string(id),
            [sent, id] { return sent->update(id); },
            [](ErrorCode answer) -> std::optional<std::string> {
                return answer.failed() ? std::nullopt : unexpected("a change of a missing entry", answer);
            },
            []() -> std::optional<ErrorCode> { return std::nullopt; },
        };
    }

    void compare_entries(std::vector<std::string>& differences) const {
        std::set<RecordId> stored_ids;
        db::Scan<DBPNRecord> all(JournalEntryKey::by_number);
        for (const DBPNRecord& stored : all)
            stored_ids.insert(stored.head.number.get());
        must(all.status());
        // The numbers are checked both ways, and the brought entries are accounted for by number
        // only. For the walk's own entries the rows are then loaded and their net moves compared.
        for (const RecordId id : stored_ids)
            if (!model_->entries.contains(id) && !model_->brought.contains(id))
                differences.push_back("entry " + std::to_string(id) + " is in the journal and not in the model");
        for (const RecordId id : model_->brought)
            if (!stored_ids.contains(id))
                differences.push_back("the entry " + std::to_string(id) + " that another brought is missing");
        for (const auto& [id, known] : model_->entries) {
            Entry stored;
            if (stored.load(id).failed()) {
                differences.push_back("entry " + std::to_string(id) + " is missing");
                continue;
            }
            if (moves_of(stored) != moves_of(known.entry))
                differences.push_back("entry " + std::to_string(id) + " moves " + text_of(moves_of(stored)) +
                                      "instead of " + text_of(moves_of(known.entry)));
        }
    }

    /// Each entry's cost-centre movement: its shares, dated and numbered as the entry, each on a row of the entry's
    /// account, and splitting its taxable unless a later change moved the amounts without new shares.
    void compare_cost_movements(std::vector<std::string>& differences) const {
        int with_shares = 0;
        for (const auto& [id, known] : model_->entries) {
            const std::string name = "the cost-centre movement of entry " + std::to_string(id);
            db::WholeCostMovement movement;
            const bool found = must(db::find_entry_cost_movement(static_cast<std::int32_t>(id), &movement)) != 0;
            with_shares += known.shares.empty() ? 0 : 1;
            // A movement must exist exactly when the model holds shares for the entry. On a
            // mismatch the rest is skipped, as there is nothing sensible to compare it with.
            if (found != !known.shares.empty()) {
                differences.push_back(name + (found ? " should not be there" : " is missing"));
                continue;
            }
            if (!found)
                continue;
            if (stored_shares(id) != known.shares)
                differences.push_back(name + " has other shares");
            Entry entry;
            must(entry.load(id));
            if (movement.record.date != entry.record.date || movement.record.protocol != entry.record.protocol)
                differences.push_back(name + " has another date or protocol than its entry");
            // Adds up the euros given away from each row of the entry: shares of 33, 33 and 34 on
            // row 2 make 100, which must equal the taxable of that row.
            std::map<int, std::int64_t> shared;
            for (const DBRBRow& row : movement.rows) {
                const int number = row.journal_row.get();
                // The row number is tested against both ends before it is used as an index, so a
                // stray number is reported instead of reading past the rows. A row that fails is
                // left out of the totals.
                if (row.journal_entry.get() != static_cast<std::int32_t>(id) || row.date != movement.record.date ||
                    number < 1 || number > std::ssize(entry.rows) ||
                    account_of(entry.rows[static_cast<std::size_t>(number - 1)]) != row.account) {
                    differences.push_back(name + " has a row of another entry, day or account");
                    continue;
                }
                shared[number] += DNToInteger(row.amount);
            }
            if (known.shares_split_row)
                for (const auto& [number, euros] : shared)
                    if (DNToInteger(entry.rows[static_cast<std::size_t>(number - 1)].taxable) != euros)
                        differences.push_back(name + " shares " + std::to_string(euros) + " of row " +
                                              std::to_string(number) + ", not its taxable");
        }
        // The loop above visits only entries that the model still holds, so a movement left behind
        // by a deleted entry would escape it. This count over the whole archive finds it.
        // Movements with entry 0 belong to no journal entry and are not counted.
        int stored = 0;
        db::Scan<DBMCRecord> movements(CostMovementKey::by_number);
        for (const DBMCRecord& movement : movements)
            stored += movement.journal_entry.get() != 0 ? 1 : 0;
        must(movements.status());
        if (stored != with_shares)
            differences.push_back(std::to_string(stored) + " cost-centre movements of entries, not " +
                                  std::to_string(with_shares));
    }

    void compare_protocols(std::vector<std::string>& differences) const {
        std::set<std::string> protocols;
        db::Scan<DBPNRecord> all(JournalEntryKey::by_number);
        for (const DBPNRecord& stored : all) {
            // General entries take no protocol in a VAT register, so they are passed over. The
            // others are read from the journal itself, so entries brought along are checked as
            // well.
            if (stored.type.get() == EntryType::General)
                continue;
            const std::string protocol = std::string(stored.vat_register.view()) + " " +
                                         std::to_string(calendar_date(stored.date).year) + " " +
                                         std::to_string(stored.protocol.get());
            // A number may repeat in another register or another year, but not within the same
            // pair. A missing one, zero or less, is caught first and never enters the set.
            if (stored.protocol.get() <= 0 || !protocols.insert(protocol).second)
                differences.push_back("protocol " + protocol + " of entry " + std::to_string(stored.head.number.get()) +
                                      " is taken twice or missing");
        }
        must(all.status());
    }

    void compare_items(std::vector<std::string>& differences) const {
        int documents = 0, deferred = 0;
        for (const auto& [id, known] : model_->entries) {
            // The expected counts come from the model alone: one open item for each VAT document,
            // and one deferred VAT record for each deferred sale. Collections add to neither.
            documents += is_vat_document(known.kind) ? 1 : 0;
            deferred += known.kind == EntryKind::DeferredSale ? 1 : 0;
        }
        int items = 0;
        std::set<std::string> keys;
        db::Scan<DBPARecord> scan(OpenItemKey::by_number);
        for (const DBPARecord& item : scan) {
            ++items;
            const RecordId entry = item.journal_entry.get();
            const auto known = model_->entries.find(entry);
            if (known == model_->entries.end() || !is_vat_document(known->second.kind))
                differences.push_back("item " + std::to_string(item.head.number.get()) + " names entry " +
                                      std::to_string(entry) + ", which is no document of the model");
            if (!keys.insert(std::string(item.party.view()) + std::string(item.year.view()) +
                             std::string(item.document_number.view()))
                     .second)
                differences.push_back("two items of " + std::string(item.party.trimmed()) + " " +
                                      std::string(item.document_number.trimmed()));
        }
        must(scan.status());
        // The loop finds items that name a wrong entry or share a key; a document whose item is
        // missing shows only in this count.
        if (items != documents)
            differences.push_back(std::to_string(items) + " open items for " + std::to_string(documents) +
                                  " documents");
        int deferrals = 0;
        db::Scan<DBFDRecord> records(DeferredVatKey::by_number);
        for (const DBFDRecord& record : records) {
            ++deferrals;
            const auto known = model_->entries.find(record.journal_entry.get());
            // The order of the tests matters: the entry's VAT is read only once it is known to be
            // in the model and to be a deferred sale.
            if (known == model_->entries.end() || known->second.kind != EntryKind::DeferredSale)
                differences.push_back("deferred VAT " + std::to_string(record.head.number.get()) +
                                      " names no deferred sale");
            else if (record.vat.second != known->second.entry.record.vat)
                differences.push_back("deferred VAT " + std::to_string(record.head.number.get()) + " holds " +
                                      text_of(record.vat.second) + " of " + text_of(known->second.entry.record.vat));
        }
        must(records.status());
        if (deferrals != deferred)
            differences.push_back(std::to_string(deferrals) + " deferred VAT records for " + std::to_string(deferred) +
                                  " deferred sales");
    }

    /// Each customer's and supplier's balance in each year is what the model's entries move on it.
    void compare_party_balances(std::vector<std::string>& differences) const {
        // Adds up the moves of all entries by card and year. An entry of 122.00 and a collection
        // of 50.00 on C00001, both in the year in progress, make "C00001 0" equal to 72.00.
        Moves expected;
        for (const auto& [id, known] : model_->entries)
            for (const auto& [card, amount] : moves_of(known.entry))
                expected[card] = sum(expected[card], amount);
        for (const auto& [code, named] : model_->parties) {
            // C99 cards are left out because the entries brought along move them, and the model
            // has only the numbers of those entries. Cards never named are not looked at.
            if (!named || code.starts_with("C99"))
                continue;
            DBCFRecord card;
            // A card that cannot be found is not reported here; the comparison of customers and
            // suppliers does that.
            if (db::required(db::find(card, PartyKey::by_code, Text<6>(code))).failed())
                continue;
            // Index 0 is the year in progress and 1 the previous one, the same digits that
            // moves_of puts at the end of its keys. A card without moves must have a zero balance.
            for (const int year : {0, 1}) {
                const std::string key = code + " " + std::to_string(year);
                const Amount want = expected.contains(key) ? expected[key] : Amount();
                if (card.totals[year].latest.balance != want)
                    differences.push_back(key + " has the balance " + text_of(card.totals[year].latest.balance) +
                                          " and the journal of the model " + text_of(want));
            }
        }
    }

    std::shared_ptr<LedgerModel> model_;
};

/// Customers and suppliers: new cards, a name or a control account changed, and deletions, which a card that the
/// journal or a bill names may refuse.
class PartiesSubject : public Subject {
public:
    explicit PartiesSubject(std::shared_ptr<LedgerModel> model) : model_(std::move(model)) {}

    std::string name() const override { return "customers and suppliers"; }

    Step next(Random& random) override {
        // Out of 10 picks, 4 insert a card, 3 change one and 3 delete one. An empty list of cards
        // always leads to an insert.
        const int pick = random.below(10);
        if (pick < 4 || model_->parties.empty())
            return insert(random);
        if (pick < 7)
            return change(random);
        return removal(random);
    }

    void compare(std::vector<std::string>& differences) const override {
        std::set<std::string> stored;
        db::Scan<DBCFRecord> cards(PartyKey::by_code);
        for (const DBCFRecord& card : cards)
            stored.insert(std::string(card.code.trimmed()));
        must(cards.status());
        // Both directions are needed: the first finds cards that vanished, the second cards that
        // came back or were stored although the answer was a refusal.
        for (const auto& [code, named] : model_->parties)
            if (!stored.contains(code))
                differences.push_back("the card " + code + " is missing");
        for (const std::string& code : stored)
            if (!model_->parties.contains(code))
                differences.push_back("the card " + code + " is not in the model");
    }

private:
    std::string random_code(Random& random) const {
        auto chosen = model_->parties.begin();
        std::advance(chosen, random.below(static_cast<int>(model_->parties.size())));
        return chosen->first;
    }

    Step insert(Random& random) {
        const bool is_customer = random.below(3) != 0;
        // One in eight takes a code in use, which must be refused.
        const bool is_taken = random.one_in(8);
        // The counter moves only for a fresh code, so new cards run like C10001, F10002, C10003.
        const std::string code = is_taken ? random_code(random)
                                          : std::string(is_customer ? "C" : "F") + std::to_string(++model_->next_party);
        auto sent = std::make_shared<db::Request<DBCFRecord>>();
        sent->record.code = Text<6>(code);
        sent->record.name = Text<40>("Ditta " + code);
        // The control account follows the first letter of the code and not is_customer, since a
        // code already in use may be of the other kind. Customers get 1 or 2, suppliers 6.
        sent->record.summary_account = static_cast<std::int16_t>(code[0] == 'C' ? 1 + random.below(2) : 6);
        return {
            "insert " + code,
            [sent] { return sent->insert(); },
            [this, code, is_taken](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return is_taken ? std::nullopt : unexpected("a new card", answer);
                if (is_taken)
                    return "a card was stored twice";
                model_->parties[code] = false;
                model_->own_parties.insert(code);
                return std::nullopt;
            },
            [this, code]() -> std::optional<ErrorCode> {
                // The card proves the insert only if the model does not know the code yet. A code
                // in use was there before the step, so finding it says nothing.
                return !model_->parties.contains(code) && must_be(db::exists(PartyKey::by_code, Text<6>(code)))
                           ? std::optional<ErrorCode>(ok)
                           : std::nullopt;
            },
        };
    }

    /// Another control account moves the card's figures to it.
    Step change(Random& random) {
        const std::string code = random_code(random);
        auto sent = std::make_shared<db::Request<DBCFRecord>>();
        DBCFRecord card;
        // A card in the model must also be in the books, so failing to find it here is no ordinary
        // answer of the step.
        const RecordId id = must(db::required(db::find(card, PartyKey::by_code, Text<6>(code))));
        must(sent->load(id));
        // The random number in the name is the trace that the probe looks for after a kill; a
        // fixed name could already be there from an earlier change.
        const std::string name = "Nuova " + code + " " + std::to_string(random.below(1000));
        sent->record.name = Text<40>(name);
        // Suppliers and C99 cards keep their control account, and only their name changes.
        if (code[0] == 'C' && !code.starts_with("C99"))
            sent->record.summary_account = static_cast<std::int16_t>(1 + random.below(2));
        return {
            "change of " + code + " to control account " + std::to_string(sent->record.summary_account.get()),
            [sent] { return sent->update(); },
            [](ErrorCode answer) -> std::optional<std::string> {
                return answer.failed() ? unexpected("a change of a card", answer) : std::nullopt;
            },
            [id, name]() -> std::optional<ErrorCode> {
                DBCFRecord stored;
                return db::read(stored, id).succeeded() && stored.name == Text<40>(name) ? std::optional<ErrorCode>(ok)
                                                                                         : std::nullopt;
            },
        };
    }

    Step removal(Random& random) {
        const std::string code = random_code(random);
        // Only a card made by the walk and never named is bound to go. For any other, both a
        // refusal and a deletion are accepted, and the model follows the answer.
        const bool must_go = model_->own_parties.contains(code) && !model_->parties.at(code);
        return {
            "deletion of " + code,
            [code] {
                DBCFRecord card;
                // The record's number is looked up when the action runs, and a failed lookup is
                // handed back as the answer of the deletion.
                const ErrorCode id = db::required(db::find(card, PartyKey::by_code, Text<6>(code)));
                return id.failed() ? id : db::remove<DBCFRecord>(id.value());
            },
            [this, code, must_go](ErrorCode answer) -> std::optional<std::string> {
                // The answer that the record is in use is tested beside the failures, so that it
                // too leaves the card in the model.
                if (answer.failed() || answer == record_in_use)
                    return must_go ? unexpected("the deletion of a card never named", answer) : std::nullopt;
                // The code stays in own_parties, which does no harm: the counter never gives it
                // again, and removal draws only from the cards still listed.
                model_->parties.erase(code);
                return std::nullopt;
            },
            [code]() -> std::optional<ErrorCode> {
                return must_be(db::exists(PartyKey::by_code, Text<6>(code))) ? std::nullopt
                                                                             : std::optional<ErrorCode>(ok);
            },
        };
    }

    std::shared_ptr<LedgerModel> model_;
};

/// The bills portfolio: each customer's bills falling due follow every bill stored, paid or deleted.
class BillsSubject : public Subject {
public:
    explicit BillsSubject(std::shared_ptr<LedgerModel> model) : model_(std::move(model)) {}

    std::string name() const override { return "bills"; }

    Step next(Random& random) override {
        // Out of 10 picks, 5 insert a bill, 3 switch one between paid and unpaid and 2 delete one.
        // The last two need a bill to draw, so an empty portfolio leads to an insert.
        const int pick = random.below(10);
        if (pick < 5 || model_->bills.empty())
            return insert(random);
        if (pick < 8)
            return payment(random);
        return removal(random);
    }

    void compare(std::vector<std::string>& differences) const override {
        // Only unpaid bills count: one of 100.00 open and one of 40.00 paid leave 100.00 falling
        // due for the customer.
        std::map<std::string, Amount> falling_due;
        for (const auto& [id, bill] : model_->bills)
            if (!bill.is_paid)
                falling_due[bill.customer] = sum(falling_due[bill.customer], bill.amount);
        int count = 0;
        db::Scan<DBEFRecord> bills(BillKey::by_number);
        for (const DBEFRecord& bill : bills) {
            ++count;
            if (!model_->bills.contains(bill.head.number.get()))
                differences.push_back("bill " + std::to_string(bill.head.number.get()) + " is not in the model");
        }
        must(bills.status());
        // The scan reports bills that the model does not know; the count also shows when one that
        // it does know is gone.
        if (count != std::ssize(model_->bills))
            differences.push_back(std::to_string(count) + " bills instead of " + std::to_string(model_->bills.size()));
        for (const auto& [code, named] : model_->parties) {
            if (code[0] != 'C')
                continue;
            DBCFRecord card;
            if (db::required(db::find(card, PartyKey::by_code, Text<6>(code))).failed())
                continue;
            // A customer without open bills must show zero, so a figure left behind by a bill paid
            // or deleted is found here.
            const Amount want = falling_due.contains(code) ? falling_due[code] : Amount();
            if (card.bills_falling_due.second != want)
                differences.push_back(code + " has bills falling due of " + text_of(card.bills_falling_due.second) +
                                      " instead of " + text_of(want));
        }
    }

private:
    RecordId random_bill(Random& random) const {
        auto chosen = model_->bills.begin();
        std::advance(chosen, random.below(static_cast<int>(model_->bills.size())));
        return chosen->first;
    }

    Step insert(Random& random) {
        std::vector<std::string> customers;
        for (const auto& [code, named] : model_->parties)
            if (code[0] == 'C' && !code.starts_with("C99"))
                customers.push_back(code);
        // One in eight names a customer who is not there, and must be refused.
        const bool is_valid = !customers.empty() && !random.one_in(8);
        const std::string customer = is_valid ? random.among(customers) : "C77777";
        auto sent = std::make_shared<db::Request<DBEFRecord>>();
        sent->record.customer = Text<6>(customer);
        sent->record.kind = BillKind::BankReceipt;
        sent->record.due_date = day(1 + random.below(28), 1 + random.below(12));
        sent->record.amount.second = amount(std::to_string(10 + random.below(500)) + ".00");
        return {
            "bill of " + DNToText(sent->record.amount.second) + " for " + customer,
            [sent] { return sent->insert(); },
            [this, sent, customer, is_valid](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return is_valid ? unexpected("a valid bill", answer) : std::nullopt;
                if (!is_valid)
                    return "a bill for a missing customer was stored";
                model_->bills[answer.value()] = {customer, sent->record.amount.second, false};
                model_->last_bill = std::max(model_->last_bill, RecordId(answer.value()));
                // The customer is named from now on, so the walk no longer insists that its card
                // can be deleted, even once the bill is gone.
                model_->parties[customer] = true;
                return std::nullopt;
            },
            [this]() -> std::optional<ErrorCode> {
                // Bills take the next numbers of the company's counter.
                const RecordId last = model_->last_bill;
                // A bill has no document number to recognise it by, so the first one found above
                // the highest number known is taken for the one just sent. After 12 it tries 13,
                // 14 and 15.
                for (RecordId id = last + 1; id <= last + 3; ++id)
                    if (DBEFRecord stored; db::read(stored, id).succeeded())
                        return ErrorCode(id);
                return std::nullopt;
            },
        };
    }

    Step payment(Random& random) {
        const RecordId id = random_bill(random);
        // Every payment step turns the state round from what the model holds, so a paid bill
        // becomes unpaid and its amount must count as falling due again.
        const bool paid = !model_->bills.at(id).is_paid;
        return {
            std::string(paid ? "payment" : "unpayment") + " of bill " + std::to_string(id),
            [id, paid] {
                // The bill is loaded afresh when the action runs, so the update sends back its
                // stored fields with only the state altered. A failed load becomes the answer of
                // the step.
                db::Request<DBEFRecord> bill;
                TRY(bill.load(id));
                bill.record.state = paid ? BillState::Paid : BillState::None;
                return bill.update();
            },
            [this, id, paid](ErrorCode answer) -> std::optional<std::string> {
                if (answer.failed())
                    return unexpected("a payment of a bill", answer);
                model_->bills.at(id).is_paid = paid;
                return std::nullopt;
            },
            [id, paid]() -> std::optional<ErrorCode> {
                DBEFRecord stored;
                must(db::read(stored, id));
                // The target state is the opposite of the one before the step, so finding it in
                // the books proves that the update was stored.
                return has(stored.state.get(), BillState::Paid) == paid ? std::optional<ErrorCode>(ok) : std::nullopt;
            },
        };
    }

    Step removal(Random& random) {
        const RecordId id = random_bill(random);
        return replies::deletion<DBEFRecord>("bill " + std::to_string(id), id, model_->bills, id);
    }

    std::shared_ptr<LedgerModel> model_;
};

} // namespace

std::vector<std::unique_ptr<Subject>> ledger_subjects() {
    // One model for all three: the journal and the bills mark the cards they name, and the
    // deletions of cards read those marks. The journal comes first because it alone here prepares
    // the books and lists their cards.
    auto model = std::make_shared<LedgerModel>();
    std::vector<std::unique_ptr<Subject>> subjects;
    subjects.push_back(std::make_unique<JournalSubject>(model));
    subjects.push_back(std::make_unique<PartiesSubject>(model));
    subjects.push_back(std::make_unique<BillsSubject>(model));
    return subjects;
}

} // namespace simulator
