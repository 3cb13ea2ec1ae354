/*
 * Makes a synthetic book of open items and delivers it twice, so that two databases can be timed
 * on equal data. generate draws the items in memory, store appends them over the current
 * connection and sqlite_script writes them as text. Both number the items from 1 in the set's
 * order and take year and causal from item_record, so a row agrees on either side. What changes in
 * one of them has to change in the other.
 */
#include "benchmarks/ledger/due_schedule_data.h"

#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/transaction.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "tests/database/support/data_text.h"

#include <cstdio>
#include <random>

namespace schedule_data {
namespace {

constexpr Cents lire_per_euro_cents = 193'627; ///< lire per 100 euro

constexpr const char* groups[] = {"", "NORD", "SUD", "EST"};
constexpr const char* agents[] = {"", "A1", "A2", "A3"};

/// Both halves of the pair: lire without decimals, euro with two.
AmountPair pair_of(Cents cents) {
    // The rate is per 10,000 cents, and half of that is added with the amount's sign because
    // division truncates towards zero: 1,000 cents give 19,362.7, stored as 19,363 lire, and
    // -1,000 give -19,363.
    const Cents lire = (cents * lire_per_euro_cents + (cents < 0 ? -5'000 : 5'000)) / 10'000;
    return {Amount::from_units(lire, 0), Amount::from_units(cents, 2)};
}

DBPARecord item_record(const Item& item, int number) {
    DBPARecord record{};
    record.head.number = number;
    record.party = Text<6>(customer_code(item.customer));
    record.year = db::short_year(item.date);
    record.document_number = Text<10>(std::to_string(item.document));
    record.document_date = item.date;
    record.causal = Text<4>(item.total < 0 ? "NC" : "FV");
    // Group and agent both follow from the customer, so all items of one customer share them, and
    // store gives the card the same agent. Customers 0, 4, 8 and so on have neither.
    record.group = Text<4>(groups[item.customer % 4]);
    record.agent = Text<4>(agents[item.customer % 4]);
    record.payment_term = Text<8>(term_codes[item.term]);
    record.taxable = pair_of(item.total);
    record.total = pair_of(item.total);
    record.balance = pair_of(item.total - item.paid);
    record.due_date_source = DueDateSource::Computed;
    record.payment_state = PaymentState::Normal;
    return record;
}

} // namespace

std::string customer_code(int customer) {
    char text[16];
    // Customer 0 becomes "C00001". The zeros make text order follow number order, and the code
    // fills its six characters up to 99,999 customers.
    std::snprintf(text, sizeof text, "C%05d", customer + 1);
    return text;
}

DataSet generate(int items, int customers, DayNumber today) {
    // The seed is fixed and pick takes a plain remainder, since the standard distributions may
    // draw differently from one library to another.
    std::mt19937 random(20'260'314);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    DataSet set{customers, {}};
    set.items.reserve(static_cast<std::size_t>(items));
    for (int i = 0; i < items; ++i) {
        // Braces evaluate from left to right, so the draws keep their order. Totals run from 10.00
        // to 20,009.99 euro.
        Item item{pick(customers), i + 1, today - pick(240), pick(3), 1'000 + pick(2'000'000), 0};
        const int kind = pick(100);
        if (kind < 8) {
            item.total = -item.total / 4; // a credit note, not yet set against anything
        } else if (kind < 10) {
            item.paid = item.total + 100 + pick(10'000); // collected beyond its total
        } else if (kind < 40) {
            // One to eight tenths, never the whole: a total of 1,000 with three tenths leaves 700
            // open. No kind ends with a zero balance, so sorted_items_query keeps every item.
            item.paid = item.total * (1 + pick(8)) / 10;
        }
        set.items.push_back(item);
    }
    return set;
}

ErrorCode store(const DataSet& set) {
    db::Transaction transaction;
    for (int customer = 0; customer < set.customers; ++customer) {
        DBCFRecord card{};
        card.code = Text<6>(customer_code(customer));
        card.name = Text<40>("Cliente " + std::to_string(customer + 1) + " Srl");
        card.town = Text<40>(customer % 2 == 0 ? "Forli" : "Cesena");
        card.agent = Text<4>(agents[customer % 4]);
        card.summary_account = 1;
        TRY(db::append(card));
    }
    int number = 0;
    for (const Item& item : set.items) {
        // On success the result carries the new record's id, which ties the collection row below
        // to its item.
        const ErrorCode id = db::append(item_record(item, ++number));
        TRY(id);
        if (item.paid == 0)
            continue;
        DBRPRow row{};
        row.head.master = id.value();
        row.head.number = 1;
        row.date = item.date + 20;
        row.document_number = Text<10>(std::to_string(item.document));
        row.causal = "INC";
        row.amount = pair_of(item.paid);
        row.flags = OpenItemRowFlags::Decreases;
        TRY(db::append(row));
    }
    return transaction.commit();
}

std::string sqlite_script(const DataSet& set) {
    // BEGIN here and COMMIT at the end spare sqlite3 a commit for each INSERT.
    std::string sql = "CREATE TABLE customers (code TEXT PRIMARY KEY, name TEXT, town TEXT, agent TEXT);\n"
                      "CREATE TABLE items (number INTEGER PRIMARY KEY, party TEXT, year TEXT, document TEXT, date TEXT,"
                      " causal TEXT, grouping TEXT, term TEXT, total NUMERIC, balance NUMERIC);\n"
                      "CREATE INDEX items_by_document ON items (party, year, document);\nBEGIN;\n";
    for (int customer = 0; customer < set.customers; ++customer)
        sql += "INSERT INTO customers VALUES ('" + customer_code(customer) + "', 'Cliente " +
               std::to_string(customer + 1) + " Srl', '" + (customer % 2 == 0 ? "Forli" : "Cesena") + "', '" +
               agents[customer % 4] + "');\n";
    int number = 0;
    for (const Item& item : set.items) {
        const DBPARecord record = item_record(item, ++number);
        sql += "INSERT INTO items VALUES (" + std::to_string(number) + ", '" + customer_code(item.customer) + "', '" +
               std::string(record.year.view()) + "', '" + std::to_string(item.document) + "', '" + iso_date(item.date) +
               "', '" + std::string(record.causal.trimmed()) + "', '" + groups[item.customer % 4] + "', '" +
               term_codes[item.term] + "', " + cents_text(item.total) + ", " + cents_text(item.total - item.paid) +
               ");\n";
    }
    return sql + "COMMIT;\n";
}

} // namespace schedule_data
