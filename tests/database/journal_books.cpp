/*
 * Supplies the books that journal tests start from, builds entries to post on them, and reads back
 * what posting left behind. Builders fill the header first and then derive the rows from it, and
 * the functions that alter a sale rebuild all its rows the same way. Dates hang on the VAT year
 * stored in the company's status, so changing that year moves every later call of day(). For
 * checking, stored_sums() reads the totals kept on cards and open items while sums_of_rows() works
 * them out again from the stored rows; both use the same keys and text layout, so the two maps can
 * be compared directly.
 */
#include "tests/database/journal_books.h"

#include "database/company_templates.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/ledger/dbfd.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "records/rules/rounding.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "tests/database/support/test_database.h"

#include <cstdio>

namespace journal_books {

namespace {

// Text in the template's format, appended to the preset company. The summary_account values matter
// to sums_of_rows(): 1 to 5 pick a customer summary account and higher values a supplier one, so
// F00001 with 6 uses the first supplier account.
constexpr std::string_view extra_books = R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=C00002 name="Colori Beta Snc" summary_account=2
DBCF code=C00003 name="Edilizia Gamma Spa" summary_account=1
DBCF code=F00001 name="Grossisti Delta Srl" summary_account=6
DBCF code=C99001 name="Integrazione IVA intracomunitaria" summary_account=1
TBXF customer_accounts[2]=03.01.002 eu_customer=C99001
TBCC code=FVD description="Fattura a esigibilità differita" type=4 open_item_handling=2 adds_to_vat_lists=2
     vat_handling=3 vat_register=V1
TBCC code=IND description="Incasso fattura a esigibilità differita" type=1 open_item_handling=4
     adds_to_vat_lists=1 vat_handling=4
TBPG code=PRE description="Rate preimpostate" kind=5 instalment_count=2 due_day_kind=2 fixed_day_kind=1 split=1
     intervals[1]=30 intervals[2]=60
TBCC code=APA description="Apertura partite" type=1 open_item_handling=2 adds_to_vat_lists=1 vat_handling=1
)";

constexpr EntryRowFlags sale_flags = EntryRowFlags::VatDocument | EntryRowFlags::SalesSide;

Amount sum(const Amount& a, const Amount& b) {
    // DNAdd accumulates into its last argument, so working on a copy leaves a unchanged and lets
    // callers write total = sum(total, value).
    Amount total = a;
    must(DNAdd(ScaleRule::Larger, Rounding::Cut, b, total));
    return total;
}

// Gives equal amounts equal text whatever their scale or decimal sign, since the maps of figures
// are compared as strings: "1000" becomes "1000.00" and "12,5" becomes "12.50".
std::string text_of(const Amount& value) {
    std::string text = DNToText(rounded(2, value));
    const std::size_t point = text.find_first_of(".,");
    if (point == std::string::npos)
        return text + ".00";
    text[point] = '.';
    // Keeps the point and two digits after it, padding with zeros when there are fewer.
    text.resize(point + 3, '0');
    return text;
}

std::string text_of(const AmountPair& pair) { return text_of(pair.first) + "/" + text_of(pair.second); }

// Serves purchases as well as sales. A side given as "#" has no account of its own, and
// sums_of_rows() skips it.
DBRNRow sale_row(std::string_view debit, std::string_view credit, EntryRowFlags flags) {
    DBRNRow row;
    row.debit = Text<10>(debit);
    row.credit = Text<10>(credit);
    row.flags = flags;
    return row;
}

/// The customer's row, the VAT row and the VAT account's row, from the taxable and the VAT.
void fill_sale_rows(Entry& entry, const Text<6>& customer, const Amount& taxable, const Amount& vat) {
    // With 1000.00 and 220.00 the customer is debited 1220.00, against credits of 1000.00 and
    // 220.00 on the other two rows.
    const Amount total = sum(taxable, vat);
    const Text<10> vat_account = entry.record.vat_handling.get() == VatHandling::Deferred ? "13.01.003" : "13.01.001";
    const EntryRowFlags year =
        has(entry.record.flags.get(), EntryFlags::PreviousYear) ? EntryRowFlags::PreviousYear : EntryRowFlags{};
    // Replaces every row, so changes made by hand to the old rows are lost. Only the second row
    // carries VatRow, and the third is marked SkipsVatTotals; the VAT therefore enters the VAT
    // lists once, although the first row holds the same taxable and VAT amounts.
    entry.rows = {sale_row(customer.trimmed(), "#", sale_flags | year),
                  sale_row("#", "30.01.001", sale_flags | year | EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow),
                  sale_row("#", vat_account.trimmed(), sale_flags | year | EntryRowFlags::SkipsVatTotals)};
    entry.rows[0].debit_amount = total;
    entry.rows[0].taxable = taxable;
    entry.rows[0].vat = vat;
    entry.rows[1].credit_amount = taxable;
    entry.rows[1].taxable = taxable;
    entry.rows[1].vat = vat;
    entry.rows[1].vat_code = "22";
    entry.rows[2].credit_amount = vat;
    for (DBRNRow& row : entry.rows) {
        row.date = entry.record.date;
        row.party = customer;
        // Must agree with the PreviousYear flag: sums_of_rows() chooses the year's column by this
        // mark and not by the flag.
        row.year_mark = static_cast<std::int16_t>(has(year, EntryRowFlags::PreviousYear) ? 1 : 0);
    }
    entry.record.taxable = taxable;
    entry.record.vat = vat;
}

// Needs an entry that already has rows. The party is returned by value because fill_sale_rows()
// replaces the rows while it still uses the customer.
Text<6> customer_of(const Entry& entry) { return entry.rows.front().party; }

// Returns a reference into the card, so the card has to outlive its use.
template <class Card>
const ProgressiveTotals& current_slot(const Card& card) {
    return card.totals[0].latest;
}

const ProgressiveTotals& slot_of(std::string_view code) {
    // The cards are static so that the returned reference stays valid after the call. The next
    // lookup of the same kind overwrites the card, which is why debit_of(), credit_of() and
    // balance_of() copy the amount out at once.
    static thread_local DBCFRecord found_party;
    static thread_local DBSKRecord found_account;
    if (classify_account_code(code) == AccountCodeKind::SubAccount)
        return current_slot(found_account = account(code));
    return current_slot(found_party = party(code));
}

std::string text_of_slots(const std::array<YearTotals, 2>& totals) {
    std::string text;
    for (const YearTotals& year : totals)
        for (const ProgressiveTotals* slot : {&year.latest, &year.carried_forward})
            text += text_of(slot->debit) + " " + text_of(slot->credit) + " " + text_of(slot->balance) + "; ";
    return text;
}

// Writes both years and both columns, with the document count beside the amounts, so a document
// counted twice shows even when the amounts agree.
std::string text_of_vat_lists(const DBCFRecord& card) {
    std::string text;
    for (const VatListYear& year : card.vat_lists)
        for (int column = 0; column < 2; ++column)
            text += text_of(year.latest.taxable[column]) + " " + text_of(year.latest.exempt[column]) + " " +
                    text_of(year.latest.non_taxable[column]) + " " + text_of(year.latest.vat[column]) + " " +
                    std::to_string(year.latest.documents[column]) + "; ";
    return text;
}

// Index 0 takes rows whose year_mark is not 1 and index 1 those marked 1, matching the order of
// totals on the cards.
struct Sums {
    std::array<Amount, 2> debit, credit, opening;
};

// What the rows add up to, gathered by card code. Reading a code that no row touched creates an
// empty element, so cards without movements need no special case.
struct RecomputedBooks {
    std::map<Text<10>, Sums> cards;
    std::map<Text<6>, std::array<VatListYear, 2>> vat_lists;
    std::map<Text<6>, AmountPair> exposure;
};

CompanyRules company_rules() {
    SystemStatus status;
    must(db::read(status, db::current_company()));
    CompanyRules rules;
    rules.current_year_currency = rules.previous_year_currency = AccountCurrency::Euro;
    rules.first.amounts = 0;
    rules.second.amounts = 2;
    // Taken from the stored status, so the recomputation follows a company whose VAT year has been
    // moved back.
    rules.vat_year = status.vat_year;
    return rules;
}

} // namespace

std::string books_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(extra_books);
}

// The year is the company's VAT year, so with 2025 stored day(5, 3) is 5 March 2025. The day and
// month must form a real date in that year.
DayNumber day(int day_of_month, int month) {
    SystemStatus status;
    must(db::read(status, db::current_company()));
    return *day_from_calendar({status.vat_year.get(), month, day_of_month});
}

// With a VAT year of 2025, the previous year becomes 1 January to 31 December 2024 and the VAT
// year steps back to 2024. From then on day() gives dates in 2024, so a test that needs a 2025
// date has to take it before this call.
void open_year_before_vat_is_settled() {
    SystemStatus status;
    must(db::read(status, db::current_company()));
    // Both changes are reckoned from this one value, read before the status is altered.
    const int year = status.vat_year.get();
    must(db::modify<TBUTRecord>(db::current_company(), [year](TBUTRecord& company) {
        company.previous_year_start = *day_from_calendar({year - 1, 1, 1});
        company.previous_year_end = *day_from_calendar({year - 1, 12, 31});
    }));
    must(db::modify<SystemStatus>(db::current_company(), [year](SystemStatus& status) {
        status.vat_year = static_cast<std::int16_t>(year - 1);
    }));
}

Amount amount(std::string_view text) { return entry_amount(text); }

// Two digits with a leading zero: 2025 gives "25" and 2005 gives "05". This is the year part of an
// open item's key.
Text<2> short_year_of(DayNumber day) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", calendar_date(day).year % 100);
    return Text<2>(std::string_view(digits, 2));
}

Entry sale(std::string_view customer, std::string_view taxable, std::string_view vat, std::string_view document,
           DayNumber date, std::string_view causal, VatHandling handling) {
    Entry entry;
    entry.record.type = EntryType::VatDocument;
    entry.record.date = date;
    entry.record.document_date = date;
    entry.record.document_number = Text<10>(document);
    entry.record.causal = Text<4>(causal);
    entry.record.vat_register = "V1";
    entry.record.vat_handling = handling;
    entry.record.flags = EntryFlags::VatDocument | EntryFlags::SalesSide;
    // Comes last because the rows take their date, VAT account and year marks from the header
    // fields set above.
    fill_sale_rows(entry, Text<6>(customer), amount(taxable), amount(vat));
    return entry;
}

Entry purchase(std::string_view supplier, std::string_view taxable, std::string_view vat, std::string_view document,
               DayNumber date) {
    Entry entry;
    entry.record.type = EntryType::VatDocument;
    entry.record.date = date;
    entry.record.document_date = date;
    entry.record.document_number = Text<10>(document);
    entry.record.causal = "FA";
    entry.record.vat_register = "A1";
    entry.record.vat_handling = VatHandling::Immediate;
    entry.record.flags = EntryFlags::VatDocument;
    entry.record.taxable = amount(taxable);
    entry.record.vat = amount(vat);
    constexpr EntryRowFlags flags = EntryRowFlags::VatDocument;
    // The mirror of a sale: the supplier is credited with the total, while cost and VAT are
    // debited. For 1000.00 and 220.00 that is 1220.00 against 1000.00 plus 220.00. The order of
    // the rows is part of the contract, since callers change them by index.
    entry.rows = {sale_row("#", supplier, flags),
                  sale_row("20.01.001", "#", flags | EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow),
                  sale_row("04.01.001", "#", flags | EntryRowFlags::SkipsVatTotals)};
    entry.rows[0].credit_amount = sum(amount(taxable), amount(vat));
    entry.rows[0].taxable = amount(taxable);
    entry.rows[0].vat = amount(vat);
    entry.rows[1].debit_amount = entry.rows[1].taxable = amount(taxable);
    entry.rows[1].vat = amount(vat);
    entry.rows[1].vat_code = "22";
    entry.rows[2].debit_amount = amount(vat);
    for (DBRNRow& row : entry.rows) {
        row.date = date;
        row.party = Text<6>(supplier);
    }
    return entry;
}

// Keeps the customer and header but rebuilds the rows, so any edit to single rows has to come
// after this call.
void set_sale_amounts(Entry& entry, std::string_view taxable, std::string_view vat) {
    fill_sale_rows(entry, customer_of(entry), amount(taxable), amount(vat));
}

// Recomputes the VAT at 22 per cent of the header's taxable amount, to two decimals: 1000.00 gives
// 220.00. The VAT held before is overwritten.
void fill_vat(Entry& entry) {
    const Amount taxable = entry.record.taxable;
    fill_sale_rows(entry, customer_of(entry), taxable, rounded_product(2, taxable, amount("0.22")));
}

void set_sale_party(Entry& entry, std::string_view customer) {
    fill_sale_rows(entry, Text<6>(customer), entry.record.taxable, entry.record.vat);
}

// Moves a sale back one calendar year, keeping day and month, so the starting date must not be 29
// February. It rebuilds rows in the sale layout and so does not suit purchases or general entries.
void to_previous_year(Entry& entry) {
    CalendarDate date = calendar_date(entry.record.date);
    --date.year;
    entry.record.date = *day_from_calendar(date);
    // An entry without a document date stays without one; otherwise the document date becomes
    // equal to the registration date, even if the two differed.
    if (entry.record.document_date.is_set())
        entry.record.document_date = entry.record.date;
    entry.record.flags |= EntryFlags::PreviousYear;
    entry.record.year = EntryYear::Previous;
    // Runs after the date and flag are changed, because the rows copy the date and derive their
    // own year marks from the flag.
    fill_sale_rows(entry, customer_of(entry), entry.record.taxable, entry.record.vat);
}

Entry receipt(std::string_view customer, std::string_view paid, std::string_view document, DayNumber date,
              std::string_view causal, Text<2> year) {
    // The first argument may also be a supplier. Then the supplier is debited and 05.02.001
    // credited; for a customer, 05.01.001 is debited and the customer credited.
    const bool pays = classify_account_code(customer) == AccountCodeKind::Supplier;
    Entry entry = general(causal, date, {{pays ? customer : "05.01.001", paid, pays ? "05.02.001" : customer, paid}});
    entry.record.document_number = Text<10>(document);
    // The key joins the two-digit year and the document number: "E1" paid in 2025 gives "25E1".
    // Pass the year explicitly when the item belongs to a year other than that of the payment.
    const std::string item = std::string((year.is_blank() ? short_year_of(date) : year).view()) + std::string(document);
    entry.rows[0].open_item = Text<12>(item);
    return entry;
}

Entry general(std::string_view causal, DayNumber date, const std::vector<GeneralRow>& rows) {
    return general_entry(causal, date, rows);
}

// Multiplies both sides of every row by the same factor, so an entry that balanced still balances.
void scale_general(Entry& entry, int factor) {
    Amount times;
    must(DNFromLong(0, factor, times));
    for (DBRNRow& row : entry.rows) {
        must(DNMultiply(ScaleRule::Larger, Rounding::Cut, times, row.debit_amount));
        must(DNMultiply(ScaleRule::Larger, Rounding::Cut, times, row.credit_amount));
    }
}

DBCFRecord party(std::string_view code) {
    DBCFRecord card;
    must(db::required(db::find(card, PartyKey::by_code, Text<6>(code))));
    return card;
}

DBSKRecord account(std::string_view code) {
    DBSKRecord card;
    must(db::required(db::find(card, AccountKey::by_code, Text<10>(code))));
    return card;
}

// These three read the first year's latest totals, for a party or an account alike. The balance is
// debit less credit, so a supplier owed 1000.00 shows -1000.00.
Amount debit_of(std::string_view code) { return slot_of(code).debit; }
Amount credit_of(std::string_view code) { return slot_of(code).credit; }
Amount balance_of(std::string_view code) { return slot_of(code).balance; }

// Clears the item's link to its entry by writing the record directly, without going through the
// journal.
void unlink_open_item(RecordId id) {
    DBPARecord item;
    must(db::read(item, id));
    item.journal_entry = 0;
    must(db::put(item, id));
}

// Looks only among items of the company's VAT year, whose two digits come from its 1 January.
// After the VAT year is moved, the same document number is sought under the new year.
std::pair<RecordId, db::WithRows<DBPARecord>> open_item(std::string_view party, std::string_view document) {
    DBPARecord found;
    const RecordId id = must(db::required(
        db::find(found, OpenItemKey::by_document, Text<6>(party), short_year_of(day(1, 1)), Text<10>(document))));
    db::Request<DBPARecord> item;
    must(item.load(id));
    return {id, item};
}

Amount deferral_balance(RecordId id) {
    DBFDRecord deferral;
    must(db::read(deferral, id));
    return deferral.balance.second;
}

// Takes a pointer to the member to set, and reads the record first so that its other fields are
// written back unchanged.
void set_fixed_code(Text<10> CompanyFixedData::*field, std::string_view code) {
    CompanyFixedData fixed;
    must(db::read(fixed, db::current_company()));
    fixed.*field = Text<10>(code);
    must(db::put(fixed, db::current_company()));
}

// A snapshot of all party and account cards, carried-forward slots and openings included. Two
// snapshots taken around an operation are equal only if none of these figures moved.
std::map<std::string, std::string> figures() {
    std::map<std::string, std::string> found;
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    for (const DBCFRecord& card : parties)
        found[std::string(card.code.trimmed())] = text_of_slots(card.totals) + text_of(card.openings[0].opening) + " " +
                                                  text_of(card.openings[1].opening) + " " + text_of_vat_lists(card) +
                                                  text_of(card.open_items_balance);
    // Checked after the loop, so that a scan ended by an error is not taken for a complete one.
    must(parties.status());
    db::Scan<DBSKRecord> accounts(AccountKey::by_code);
    for (const DBSKRecord& card : accounts)
        found[std::string(card.code.trimmed())] =
            text_of_slots(card.totals) + text_of(card.openings[0].opening) + " " + text_of(card.openings[1].opening);
    must(accounts.status());
    return found;
}

// The text after each code is a contract with sums_of_rows(): a change of key, order or spacing
// here has to be made there too, or every comparison fails.
std::map<std::string, std::string> stored_sums() {
    std::map<std::string, std::string> sums;
    const auto slots = [](const std::array<YearTotals, 2>& totals) {
        return text_of(totals[0].latest.debit) + " " + text_of(totals[0].latest.credit) + " " +
               text_of(totals[0].latest.balance) + " " + text_of(totals[1].latest.debit) + " " +
               text_of(totals[1].latest.credit) + " " + text_of(totals[1].latest.balance);
    };
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    for (const DBCFRecord& card : parties) {
        const std::string code(card.code.trimmed());
        sums[code] = slots(card.totals);
        sums[code + " IVA"] = text_of_vat_lists(card);
        // Only the second amount of the pair is used, as it is the only one the recomputation adds
        // up.
        sums[code + " esposizione"] = text_of(card.open_items_balance.second);
    }
    must(parties.status());
    db::Scan<DBSKRecord> accounts(AccountKey::by_code);
    // Accounts of other levels are left out on both sides, because rows are added up on
    // sub-accounts only.
    for (const DBSKRecord& card : accounts)
        if (card.level == AccountLevel::SubAccount)
            sums[std::string(card.code.trimmed())] = slots(card.totals);
    must(accounts.status());
    db::Scan<DBPARecord> items(OpenItemKey::by_number);
    for (const DBPARecord& item : items)
        sums["partita " + std::to_string(item.head.number.get())] = text_of(item.balance.second);
    must(items.status());
    return sums;
}

// Works from journal rows and open item rows. The cards supply only their codes, levels and
// summary account positions, never their totals, so an error in posting cannot hide itself here.
std::map<std::string, std::string> sums_of_rows() {
    const CompanyRules rules = company_rules();
    CompanyFixedData fixed;
    must(db::read(fixed, db::current_company()));
    RecomputedBooks books;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        std::vector<DBRNRow> rows;
        must(db::read_rows(rows, entries.id()));
        TBCCRecord causal;
        // A causal that is not found does not stop the recomputation; the default type is used for
        // it below.
        const bool has_causal = db::required(db::find(causal, AccountingCausalKey::by_code, entry.causal)).succeeded();
        for (const DBRNRow& row : rows) {
            const int year = row.year_mark.get() == 1 ? 1 : 0;
            // One row may post on both sides, such as cost in debit and supplier in credit, so
            // each side is treated separately.
            for (const bool is_debit : {true, false}) {
                Text<10> code = is_debit ? row.debit : row.credit;
                if (code.is_blank() || code.view().front() == '#')
                    continue;
                const Amount& value = is_debit ? row.debit_amount : row.credit_amount;
                // An amount on a party counts twice: on the party's card and on the summary
                // account it belongs to.
                std::vector<Text<10>> cards = {code};
                if (classify_account_code(code.view()) != AccountCodeKind::SubAccount) {
                    const int position = party(code.trimmed()).summary_account.get();
                    // Positions start at 1 and run on from customers to suppliers: 2 reads
                    // customer_accounts[1], and 6 reads supplier_accounts[0].
                    cards.push_back(position <= 5 ? fixed.customer_accounts[position - 1]
                                                  : fixed.supplier_accounts[position - 6]);
                }
                for (const Text<10>& card : cards) {
                    Amount& total = is_debit ? books.cards[card].debit[year] : books.cards[card].credit[year];
                    total = sum(total, value);
                }
            }
            // Admits the VAT row alone, so the taxable and VAT amounts repeated on the party's row
            // are not added again.
            if (has(row.flags.get(), EntryRowFlags::VatRow) && !has(row.flags.get(), EntryRowFlags::SkipsVatTotals) &&
                !row.party.is_blank()) {
                // The year of registration chooses the list, not the document date. With a VAT
                // year of 2025, entries of 2025 go to index 0 and those of 2026 to index 1; others
                // are left out, as the array has two places.
                const int registered = calendar_date(entry.date).year;
                if (registered != rules.vat_year && registered != rules.vat_year + 1)
                    continue;
                TBAIRecord vat_code;
                const bool has_code = db::required(db::find(vat_code, VatCodeKey::by_code, row.vat_code)).succeeded();
                // The row's flags are passed with their bits unchanged, so both flag types must
                // give the same bits the same meaning.
                accumulate_period_balances(
                    rules, row.taxable, row.vat, entry.document_date.is_set() ? entry.document_date : entry.date,
                    has_causal ? causal.type.get() : CausalType{},
                    static_cast<VatListCausalFlags>(static_cast<std::uint32_t>(row.flags.get())),
                    has_code ? vat_code.list_kind.get() : VatListKind{},
                    books.vat_lists[row.party][registered - rules.vat_year].latest, 1, registered);
            }
        }
    }
    must(entries.status());
    db::Scan<DBPARecord> items(OpenItemKey::by_number);
    std::map<std::string, std::string> sums;
    for (const DBPARecord& item : items) {
        std::vector<DBRPRow> rows;
        must(db::read_rows(rows, items.id()));
        // Starts from the full value and applies each row: 1000.00 plus 220.00 gives 1220.00, and
        // a decreasing row of 500.00 leaves 720.00.
        Amount balance = sum(item.taxable.second, item.vat.second);
        for (const DBRPRow& row : rows)
            balance = has(row.flags.get(), OpenItemRowFlags::Decreases) ? sum(balance, -row.amount.second)
                                                                        : sum(balance, row.amount.second);
        sums["partita " + std::to_string(item.head.number.get())] = text_of(balance);
        // A party's exposure is the sum of the balances of all its items.
        books.exposure[item.party].second = sum(books.exposure[item.party].second, balance);
    }
    must(items.status());

    // The balance is derived here from debit and credit, so a stored balance that has drifted from
    // its own totals shows up as a difference.
    const auto slots = [&](const Text<10>& code) {
        const Sums& found = books.cards[code];
        std::string text;
        for (int year = 0; year < 2; ++year)
            text += (year ? " " : "") + text_of(found.debit[year]) + " " + text_of(found.credit[year]) + " " +
                    text_of(sum(found.debit[year], -found.credit[year]));
        return text;
    };
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    for (const DBCFRecord& card : parties) {
        const std::string code(card.code.trimmed());
        sums[code] = slots(Text<10>(code));
        // A blank card that only carries the recomputed lists, so that text_of_vat_lists() formats
        // both sides of the comparison.
        DBCFRecord recomputed;
        for (int year = 0; year < 2; ++year)
            recomputed.vat_lists[year] = books.vat_lists[card.code][year];
        sums[code + " IVA"] = text_of_vat_lists(recomputed);
        sums[code + " esposizione"] = text_of(books.exposure[card.code].second);
    }
    must(parties.status());
    db::Scan<DBSKRecord> accounts(AccountKey::by_code);
    for (const DBSKRecord& card : accounts)
        if (card.level == AccountLevel::SubAccount)
            sums[std::string(card.code.trimmed())] = slots(card.code);
    must(accounts.status());
    return sums;
}

} // namespace journal_books
