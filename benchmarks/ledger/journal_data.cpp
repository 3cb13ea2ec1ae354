/*
 * Generates a repeatable year of invoices, payments and transfers and renders it for three kinds
 * of consumer. The typed overloads turn an entry into the layout sent by request, while
 * stored_rows expands it into the rows that both the SQL script and the text journal are built
 * from, so those two post the same amounts. The schema script has to run before the entries
 * script, which only updates cards and counters that already exist. Entries must keep their
 * generated order, since a payment refers to an invoice that comes before it.
 */
#include "benchmarks/ledger/journal_data.h"

#include "benchmarks/ledger/generated_chart.h"
#include "framework/runtime/dates.h"
#include "tests/database/support/data_text.h"
#include "tests/database/support/test_database.h"

#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace ledger_data {
namespace {

constexpr int revenue_accounts = account_count / 2; ///< the others are costs
constexpr std::string_view cash = "05.01.001";
constexpr std::string_view sales_vat = "13.01.001";
constexpr std::string_view customers_account = "03.01.001";
// Stands on the side that a row does not post to. The script and the text journal compare with it
// to pass that side over, so it must never be the code of a card.
constexpr std::string_view unused = "#";

// In stored_rows the taxable rows carry the first flag, the earliest of them the second as well,
// and the row that posts the tax only the third.
constexpr std::uint32_t vat_row = 0x40, first_vat_row = 0x1000, skips_vat_totals = 0x200;

/// The entries' day 0 is the first of the year.
DayNumber date_of(int year, int day) { return DTDayFromYMD(year, 1, 1) + day; }

Amount amount(Cents cents) { return Amount::from_units(cents, 2); }

/// Half up, as the window proposes it.
Cents vat_on(Cents taxable, int rate) { return (taxable * rate + 50) / 100; }

// The year always takes two digits, so the document number starts at the third character: document
// 17 of 2026 gives 2617.
std::string open_item_of(int year, int document) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%d", year % 100, document);
    return text;
}

template <std::size_t N>
Text<N> text(std::string_view value) {
    return Text<N>(value);
}

// The head's totals are summed from the rows, so they agree to the cent whatever the rounding of
// each row. A single row of 1,000 cents at 22 gives a taxable of 1,000, a VAT of 220 and a total
// of 1,220, which is also the control total.
TypedVat typed(const DataSet& set, const Entry& entry, const Sale& sale) {
    TypedVat typed;
    VatEntry& head = typed.head;
    head.type = EntryType::VatDocument;
    head.date = head.document_date = date_of(set.year, entry.day);
    head.causal = "FV";
    head.document_number = text<10>(std::to_string(sale.document));
    head.vat_register = "V1";
    head.payment_term = "RD";
    head.party = text<10>(customer_code(sale.customer));
    Cents taxable = 0, vat = 0;
    for (const SaleRow& row : sale.rows) {
        VatEntryRow& typed_row = typed.rows.emplace_back();
        typed_row.counter_account = text<10>(account_code(row.account));
        typed_row.taxable = amount(row.taxable);
        typed_row.vat_code = text<4>(std::to_string(row.rate));
        typed_row.vat = amount(row.vat);
        typed_row.description = "Merce";
        taxable += row.taxable;
        vat += row.vat;
    }
    head.taxable = amount(taxable);
    head.vat = amount(vat);
    head.document_total = head.control_total = amount(taxable + vat);
    return typed;
}

// Two one-sided rows of the same amount, cash in debit and the customer in credit. Only the
// customer's row names the open item, built from the invoice's year and number, which ties the
// payment to its invoice.
TypedGeneral typed(const DataSet& set, const Entry& entry, const Collection& collection) {
    TypedGeneral typed;
    GeneralEntry& head = typed.head;
    head.type = EntryType::General;
    head.date = head.document_date = date_of(set.year, entry.day);
    head.causal = "INC";
    head.document_number = text<10>(std::to_string(collection.document));
    GeneralEntryRow into_cash;
    into_cash.debit = text<10>(cash);
    into_cash.credit = text<10>(unused);
    into_cash.debit_amount = amount(collection.amount);
    GeneralEntryRow from_customer;
    from_customer.debit = text<10>(unused);
    from_customer.credit = text<10>(customer_code(collection.customer));
    from_customer.credit_amount = amount(collection.amount);
    from_customer.open_item = text<12>(open_item_of(collection.invoice_year, collection.document));
    typed.rows = {into_cash, from_customer};
    return typed;
}

TypedGeneral typed(const DataSet& set, const Entry& entry, const Transfer& transfer) {
    TypedGeneral typed;
    typed.head.type = EntryType::General;
    typed.head.date = date_of(set.year, entry.day);
    typed.head.causal = "GIR";
    for (const GeneralRow& row : transfer.rows) {
        GeneralEntryRow& typed_row = typed.rows.emplace_back();
        // A negative index means no account on that side. The amount then goes to the opposite
        // side, so a row must have exactly one index below zero, as generate makes them.
        typed_row.debit = text<10>(row.debit < 0 ? std::string(unused) : account_code(row.debit));
        typed_row.credit = text<10>(row.credit < 0 ? std::string(unused) : account_code(row.credit));
        (row.debit < 0 ? typed_row.credit_amount : typed_row.debit_amount) = amount(row.amount);
        typed_row.description = "Giroconto";
    }
    return typed;
}

// Escapes nothing, so the value must hold no apostrophe. The generated codes, numbers and fixed
// words passed to it hold none.
std::string quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

/// What the script knows of a side's card: a customer also moves its control account.
struct Movement {
    Cents debit = 0, credit = 0;
};

} // namespace

// Account 1234 is a revenue: within its group it is 234, which gives 41.03.035. The valid range is
// 0 to account_count - 1. Codes start with a digit, which is how they are told from customers.
std::string account_code(int account) {
    // Costs under group 40, revenues under group 41, each in ten accounts of a hundred sub-accounts.
    const int group = account < revenue_accounts ? 40 : 41;
    const int within = account % revenue_accounts;
    char code[16];
    std::snprintf(code, sizeof code, "%02d.%02d.%03d", group, within / 100 + 1, within % 100 + 1);
    return code;
}

// Customer 0 is C00001. The remainder keeps five digits, so codes would repeat from customer
// 100,000 on. The leading C matters: the script and the text journal recognise a customer by it.
std::string customer_code(int customer) {
    char code[16];
    std::snprintf(code, sizeof code, "C%05d", customer % 100'000 + 1);
    return code;
}

DataSet generate(int count, int year) {
    // The fixed seed makes the set repeatable. Each draw advances the same sequence, so adding,
    // removing or reordering a pick changes everything generated after it.
    std::mt19937_64 random(20'260'101);
    // Gives 0 to n - 1, and n must be above zero. A plain remainder is used because the standard
    // fixes the engine's output but not the results of its distributions, which may differ between
    // libraries.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
    struct Unpaid {
        int customer, document;
        Cents left;
    };
    // Invoices with something left to pay. Payments are drawn from here alone, so none can precede
    // its invoice or exceed what is left of it.
    std::vector<Unpaid> unpaid;
    DataSet set{year, {}};
    set.entries.reserve(static_cast<std::size_t>(count));
    int documents = 0;
    for (int i = 0; i < count; ++i) {
        Entry& entry = set.entries.emplace_back();
        // Spreads the entries evenly over days 0 to 359 without ever going back: of 1,000 entries,
        // number 500 falls on day 180 and the last, 999, on day 359. The product is taken in 64
        // bits so that a large count cannot overflow it.
        entry.day = static_cast<int>(std::int64_t{i} * 360 / count);
        // The kinds rotate: sale, collection, transfer. A collection needs an unpaid invoice, and
        // the test for one also keeps pick from dividing by zero; the sale just before it has
        // always added one.
        const int third = i % 3;
        if (third == 1 && !unpaid.empty()) {
            const std::size_t index = static_cast<std::size_t>(pick(static_cast<int>(unpaid.size())));
            Unpaid& invoice = unpaid[index];
            // Half of the draws pay everything and the others half, rounded down: of 12,345 cents
            // left, 6,172 are paid and 6,173 remain. Below 200 cents the rest is paid whole, which
            // ends the halving before it reaches payments of nothing.
            const Cents paid = pick(2) == 0 || invoice.left < 200 ? invoice.left : invoice.left / 2;
            entry.what = Collection{invoice.customer, invoice.document, year, paid};
            invoice.left -= paid;
            if (invoice.left == 0) {
                // Removes by moving the last invoice into the gap, since the order of the list
                // does not matter. The reference may not be used after pop_back, so the entry is
                // filled in before this.
                invoice = unpaid.back();
                unpaid.pop_back();
            }
        } else if (third == 2) {
            Transfer transfer;
            // Two to six rows, the last of which is the single credit. A draw of 4 rows gives
            // three debits and one credit of their sum, so the transfer balances.
            const int rows = 2 + pick(5);
            Cents total = 0;
            for (int row = 1; row < rows; ++row) {
                const Cents each = 100 + pick(1'000'000);
                transfer.rows.push_back({pick(account_count), -1, each});
                total += each;
            }
            // The credited account may be one of those debited, so a single card can move on both
            // sides in one entry.
            transfer.rows.push_back({-1, pick(account_count), total});
            entry.what = std::move(transfer);
        } else {
            // Numbers run from 1 over the sales alone and never repeat, so customer and document
            // together identify an invoice.
            Sale sale{pick(customer_count), ++documents, {}};
            Cents gross = 0;
            for (int row = 0, rows = 1 + pick(4); row < rows; ++row) {
                const Cents taxable = 1'000 + pick(500'000);
                const int rate = std::array{22, 10, 4}[static_cast<std::size_t>(pick(3))];
                // Adding revenue_accounts moves the draw into the upper half, the codes of group
                // 41. VAT is rounded row by row, not on the document: 1,005 cents at 10 give 101.
                sale.rows.push_back({revenue_accounts + pick(revenue_accounts), taxable, rate, vat_on(taxable, rate)});
                gross += taxable + sale.rows.back().vat;
            }
            // The customer owes the taxable plus the VAT, the same figure that stored_rows debits
            // to the customer.
            unpaid.push_back({sale.customer, sale.document, gross});
            entry.what = std::move(sale);
        }
    }
    return set;
}

std::string company_template() {
    // Passing account_code itself keeps the chart's codes the same as those that the entries post
    // to.
    std::string lines = preset_with_sub_accounts(account_count, account_code);
    for (int customer = 0; customer < customer_count; ++customer)
        lines += "DBCF code=" + customer_code(customer) + " name=\"Cliente " + std::to_string(customer + 1) +
                 " Srl\" summary_account=1\n";
    return lines;
}

ErrorCode insert_entry(const DataSet& set, const Entry& entry) {
    // The alternative held by the entry selects the overload of typed, so a new kind of entry does
    // not compile until it has one.
    return std::visit([&](const auto& what) { return send_entry(RequestCode::Insert, typed(set, entry, what)); },
                      entry.what);
}

ErrorCode save_entry(const DataSet& set, const Entry& entry) {
    return std::visit(
        [&](const auto& what) -> ErrorCode {
            // Built once, so that the check and the insert receive the same entry.
            const auto typed_entry = typed(set, entry, what);
            // A warning from the check does not stop the save, whereas every other result goes
            // through TRY before the insert.
            if (const ErrorCode checked = send_entry(RequestCode::CheckInsert, typed_entry); !is_warning(checked))
                TRY(checked);
            return send_entry(RequestCode::Insert, typed_entry);
        },
        entry.what);
}

// A sale of n typed rows becomes n + 2: the customer, the taxable rows and the tax. One row of
// 1,000 cents at 22 debits the customer 1,220 and credits 1,000 to the revenue and 220 to the VAT
// account. The other kinds keep their rows one for one.
std::vector<StoredRow> stored_rows(const Entry& entry) {
    std::vector<StoredRow> rows;
    if (const auto* sale = std::get_if<Sale>(&entry.what)) {
        const std::string party = customer_code(sale->customer);
        // Goes in first without amounts, which are known only after the loop. They are then set
        // through front(), because a reference kept from here could dangle once the vector grows.
        rows.push_back({.debit = party, .credit = std::string(unused), .party = party});
        Cents taxable = 0, vat = 0;
        for (const SaleRow& typed_row : sale->rows) {
            // While the customer's row is the only one stored, the size is 1, so the first taxable
            // row gets flags 0x1040 and those after it 0x40.
            rows.push_back({.debit = std::string(unused),
                            .credit = account_code(typed_row.account),
                            .credit_amount = typed_row.taxable,
                            .vat_code = std::to_string(typed_row.rate),
                            .taxable = typed_row.taxable,
                            .vat = typed_row.vat,
                            .party = party,
                            .flags = vat_row | (rows.size() == 1 ? first_vat_row : 0)});
            taxable += typed_row.taxable;
            vat += typed_row.vat;
        }
        // The first row carries the document's taxable, and as VAT the rest of its amount.
        rows.front().debit_amount = taxable + vat;
        rows.front().taxable = taxable;
        rows.front().vat = vat;
        // Credits the tax of the whole document in one row, which makes the credits equal the
        // customer's debit. It has no vat_row flag, because the taxable rows already carry the
        // same VAT.
        rows.push_back({.debit = std::string(unused),
                        .credit = std::string(sales_vat),
                        .credit_amount = vat,
                        .party = party,
                        .flags = skips_vat_totals});
    } else if (const auto* collection = std::get_if<Collection>(&entry.what)) {
        rows.push_back({.debit = std::string(cash), .credit = std::string(unused), .debit_amount = collection->amount});
        rows.push_back({.debit = std::string(unused),
                        .credit = customer_code(collection->customer),
                        .credit_amount = collection->amount,
                        .open_item = open_item_of(collection->invoice_year, collection->document)});
    } else {
        // Only a transfer is left here; for any other alternative std::get would throw.
        for (const GeneralRow& row : std::get<Transfer>(entry.what).rows)
            rows.push_back({.debit = row.debit < 0 ? std::string(unused) : account_code(row.debit),
                            .credit = row.credit < 0 ? std::string(unused) : account_code(row.credit),
                            .debit_amount = row.debit < 0 ? 0 : row.amount,
                            .credit_amount = row.credit < 0 ? 0 : row.amount});
    }
    return rows;
}

std::string script_schema() {
    // The journal mode is set ahead of BEGIN because SQLite cannot switch to WAL inside a
    // transaction. The inserts here and in script_entries name no columns, so a column added or
    // moved in a table must be matched in each of its inserts.
    std::string sql = R"(PRAGMA journal_mode = WAL;
CREATE TABLE status (company INTEGER PRIMARY KEY, last_entry, last_date, last_open_item, data BLOB);
CREATE TABLE registers (code TEXT PRIMARY KEY, last_protocol, last_date, data BLOB);
CREATE TABLE cards (code TEXT PRIMARY KEY, control TEXT, debit, credit, balance, date, exposure, list_taxable,
    list_vat, list_count, data BLOB);
CREATE TABLE entries (number INTEGER PRIMARY KEY, type, date, causal, document, document_date, protocol, register,
    flags, taxable, vat, data BLOB);
CREATE INDEX entries_by_date ON entries (date, number);
CREATE INDEX entries_by_protocol ON entries (protocol);
CREATE INDEX entries_by_type ON entries (type);
CREATE INDEX entries_by_register ON entries (register, date, protocol);
CREATE TABLE rows (entry, row, date, debit, credit, debit_amount, credit_amount, vat_code, open_item, taxable, vat,
    flags, party, year, data BLOB, PRIMARY KEY (entry, row));
CREATE INDEX rows_by_debit ON rows (debit, year, date, entry, row);
CREATE INDEX rows_by_credit ON rows (credit, year, date, entry, row);
CREATE INDEX rows_by_date ON rows (date);
CREATE TABLE items (number INTEGER PRIMARY KEY, party, year, document, date, causal, term, taxable, vat, total,
    balance, entry, protocol, data BLOB);
CREATE UNIQUE INDEX items_by_document ON items (party, year, document);
CREATE INDEX items_by_balance ON items (balance);
CREATE INDEX items_by_entry ON items (entry);
CREATE TABLE item_rows (item, row, entry, date, document, causal, amount, data BLOB, PRIMARY KEY (item, row));
CREATE INDEX item_rows_by_entry ON item_rows (entry);
CREATE TABLE requests (number INTEGER PRIMARY KEY, archive, record, day);
BEGIN;
INSERT INTO status VALUES (1, 0, 0, 0, zeroblob(1000));
INSERT INTO registers VALUES ('V1', 0, 0, zeroblob(80));
)";
    // Each code that the entries can move needs a card here: script_entries only updates cards,
    // and an UPDATE that finds no row changes nothing and reports no error.
    const auto card = [&](std::string_view code, std::string_view control, int size) {
        sql += "INSERT INTO cards VALUES (" + quoted(code) + ", " + quoted(control) + ", 0, 0, 0, 0, 0, 0, 0, 0, " +
               "zeroblob(" + std::to_string(size) + "));\n";
    };
    // These three lie outside groups 40 and 41, so the loop over the generated accounts does not
    // create them.
    for (const std::string_view code : {cash, sales_vat, customers_account})
        card(code, "", 200);
    for (int account = 0; account < account_count; ++account)
        card(account_code(account), "", 200);
    for (int customer = 0; customer < customer_count; ++customer)
        card(customer_code(customer), customers_account, 2'100);
    // Closes the transaction opened before the status row, so that the thousands of cards are
    // committed at once.
    return sql + "COMMIT;\n";
}

// Expects the database as script_schema leaves it, with counters and balances at zero, because the
// numbering starts from 1 and the updates add to what is there.
std::string script_entries(const DataSet& set) {
    // The database's own durability, which holds for the connection that runs the script.
    std::string sql = "PRAGMA synchronous = FULL;\n";
    std::map<std::pair<int, int>, std::pair<int, int>> items; ///< by customer and document: number, rows
    int protocol = 0;
    for (std::size_t index = 0; index < set.entries.size(); ++index) {
        const Entry& entry = set.entries[index];
        const std::string number = std::to_string(index + 1);
        const std::string date = std::to_string(date_of(set.year, entry.day).value());
        const std::vector<StoredRow> rows = stored_rows(entry);
        const auto* sale = std::get_if<Sale>(&entry.what);
        const auto* collection = std::get_if<Collection>(&entry.what);
        const std::string type = sale ? "2" : "1";
        // Only sales take a protocol number, in the order of the entries; the others store 0.
        const std::string entry_protocol = sale ? std::to_string(++protocol) : "0";

        // Each entry commits by itself, and with synchronous FULL each commit is synced to disk.
        // Joining entries in one transaction would change the cost of the script. IMMEDIATE takes
        // the write lock at the start rather than at the first insert.
        sql += "BEGIN IMMEDIATE;\nINSERT INTO entries VALUES (" + number + ", " + type + ", " + date + ", " +
               quoted(sale         ? "FV"
                      : collection ? "INC"
                                   : "GIR") +
               ", " + quoted(sale ? std::to_string(sale->document) : "") + ", " + date + ", " + entry_protocol + ", " +
               quoted(sale ? "V1" : "") + ", 0, 0, 0, zeroblob(300));\n";
        // Sums the rows by card, so a card that several rows touch gets one update per entry. The
        // ordered map also keeps the text of the script repeatable.
        std::map<std::string, Movement> moved;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const StoredRow& row = rows[r];
            sql += "INSERT INTO rows VALUES (" + number + ", " + std::to_string(r + 1) + ", " + date + ", " +
                   quoted(row.debit) + ", " + quoted(row.credit) + ", " + std::to_string(row.debit_amount) + ", " +
                   std::to_string(row.credit_amount) + ", " + quoted(row.vat_code) + ", " + quoted(row.open_item) +
                   ", " + std::to_string(row.taxable) + ", " + std::to_string(row.vat) + ", " +
                   std::to_string(row.flags) + ", " + quoted(row.party) + ", 0, zeroblob(80));\n";
            if (row.debit != unused)
                moved[row.debit].debit += row.debit_amount;
            if (row.credit != unused)
                moved[row.credit].credit += row.credit_amount;
            // Adds each taxable row to the customer's list figures. The customer's own row and the
            // tax row are left out, as they repeat the same VAT and would count it twice.
            if ((row.flags & vat_row) && !(row.flags & skips_vat_totals))
                sql += "UPDATE cards SET list_taxable = list_taxable + " + std::to_string(row.taxable) +
                       ", list_vat = list_vat + " + std::to_string(row.vat) +
                       ", list_count = list_count + 1 WHERE code = " + quoted(row.party) + ";\n";
        }
        // A customer moves its control account as well.
        std::map<std::string, Movement> control;
        // Collected in a map of its own, so that moved does not change while it is being read. A
        // sale of 1,220 cents debits both C00001 and 03.01.001 by 1,220.
        for (const auto& [code, movement] : moved)
            if (code.starts_with('C')) {
                control[std::string(customers_account)].debit += movement.debit;
                control[std::string(customers_account)].credit += movement.credit;
            }
        for (const auto& [code, movement] : control) {
            moved[code].debit += movement.debit;
            moved[code].credit += movement.credit;
        }
        // The balance is debit less credit, so a payment lowers the customer's. max keeps the
        // later date, whatever the card held before.
        for (const auto& [code, movement] : moved)
            sql += "UPDATE cards SET debit = debit + " + std::to_string(movement.debit) + ", credit = credit + " +
                   std::to_string(movement.credit) + ", balance = balance + " +
                   std::to_string(movement.debit - movement.credit) + ", date = max(date, " + date +
                   ") WHERE code = " + quoted(code) + ";\n";

        if (sale) {
            // The customer's row, which holds the totals of the document: taxable, VAT, and their
            // sum as the debit.
            const StoredRow& first = rows.front();
            // Read before the map gains the new key, otherwise the number would depend on when the
            // insertion happens. Nothing is ever removed, so items count 1, 2, 3 without gaps.
            const int item = static_cast<int>(items.size()) + 1;
            items[{sale->customer, sale->document}] = {item, 0};
            // The open item starts with its balance equal to its total, and the customer's
            // exposure rises by the same amount. Payments later lower both.
            sql += "INSERT INTO items VALUES (" + std::to_string(item) + ", " + quoted(first.party) + ", " +
                   quoted(std::to_string(set.year % 100)) + ", " + quoted(std::to_string(sale->document)) + ", " +
                   date + ", 'FV', 'RD', " + std::to_string(first.taxable) + ", " + std::to_string(first.vat) + ", " +
                   std::to_string(first.debit_amount) + ", " + std::to_string(first.debit_amount) + ", " + number +
                   ", " + entry_protocol + ", zeroblob(330));\n" + "UPDATE cards SET exposure = exposure + " +
                   std::to_string(first.debit_amount) + " WHERE code = " + quoted(first.party) + ";\n" +
                   "UPDATE status SET last_open_item = " + std::to_string(item) + " WHERE company = 1;\n" +
                   "UPDATE registers SET last_protocol = " + entry_protocol + ", last_date = " + date +
                   " WHERE code = 'V1';\n";
        } else if (collection) {
            // at() throws if the invoice has not been written yet, so the set must hold each sale
            // before its collections. The binding refers into the map, so the row count carries
            // over: a second payment of the same invoice becomes row 2.
            auto& [item, item_rows] = items.at({collection->customer, collection->document});
            const std::string paid = std::to_string(collection->amount);
            sql += "INSERT INTO item_rows VALUES (" + std::to_string(item) + ", " + std::to_string(++item_rows) + ", " +
                   number + ", " + date + ", " + quoted(std::to_string(collection->document)) + ", 'INC', " + paid +
                   ", zeroblob(40));\n" + "UPDATE items SET balance = balance - " + paid +
                   " WHERE number = " + std::to_string(item) + ";\n" + "UPDATE cards SET exposure = exposure - " +
                   paid + " WHERE code = " + quoted(customer_code(collection->customer)) + ";\n";
        }
        // The NULL lets SQLite assign the next request number. The counters change in the same
        // transaction as the entry, so they cannot disagree with it after an interruption.
        sql += "UPDATE status SET last_entry = " + number + ", last_date = max(last_date, " + date +
               ") WHERE company = 1;\nINSERT INTO requests VALUES (NULL, 'DBPN', " + number + ", " + date +
               ");\nCOMMIT;\n";
    }
    return sql;
}

std::string text_journal(const DataSet& set) {
    std::string journal;
    // The colon makes the customer a child account: C00001 is written as 03.01.001:C00001, and the
    // programs can add it up under 03.01.001. That is why no separate posting to the control
    // account is needed here.
    const auto account_name = [](const std::string& code) {
        return code.starts_with('C') ? std::string(customers_account) + ":" + code : code;
    };
    for (const Entry& entry : set.entries) {
        journal += iso_date(date_of(set.year, entry.day));
        journal += std::holds_alternative<Sale>(entry.what)         ? " Fattura\n"
                   : std::holds_alternative<Collection>(entry.what) ? " Incasso\n"
                                                                    : " Giroconto\n";
        for (const StoredRow& row : stored_rows(entry)) {
            // The account and the amount need at least two spaces between them, or the programs
            // would read the amount as part of the account's name.
            if (row.debit != unused)
                journal += "    " + account_name(row.debit) + "  " + cents_text(row.debit_amount) + "\n";
            // Credits are written as negative amounts, so that the postings of each entry sum to
            // zero, as the programs require.
            if (row.credit != unused)
                journal += "    " + account_name(row.credit) + "  " + cents_text(-row.credit_amount) + "\n";
        }
        // The blank line ends the transaction.
        journal += "\n";
    }
    return journal;
}

} // namespace ledger_data
