// Storing a fiscal document stores the stock movement that it makes, with the movement's own posting, in the same
// transaction while the user waits: a document of 100 rows may take at most twice as long as storing the same
// movement alone, so that the document's own rules (its rows, its movement's rows, the customer's exposure) add no
// more than the movement costs.
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/warehouse/filled_articles.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/test_database.h"

#include <chrono>
#include <cstdio>
#include <type_traits>

namespace {

constexpr int runs = 5;
constexpr int rows_per_document = 100;

const Text<6> customer_code("C00001");

Quantity pieces(int count) { return Quantity::from_units(count, 0); }
AmountPair in_euro(int cents) { return {{}, Amount::from_units(cents, 2)}; }
DayNumber day_of_year(int day) { return *day_from_calendar({2025, 1, 1}) + day; }

ArticleDatabases hundred_articles("document-store");

/// The articles, a sales causal, an invoice type with it and one customer.
db::Location store_books() {
    const db::Location location = hundred_articles.with(rows_per_document);
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    if (must(db::find_id(StockCausalKey::by_code, Text<4>("SC"))) != 0)
        return location;
    db::Transaction transaction;
    TBCMRecord causal{};
    causal.code = "SC";
    causal.description = "Scarico a cliente";
    causal.goods = CausalGoods::Own;
    causal.type = StockCausalType::Sale;
    must(db::append(causal));
    TBTDRecord type{};
    type.code = "FT";
    type.description = "Fattura";
    type.kind = DocumentKind::Invoice;
    type.stock_causal = "SC";
    must(db::append(type));
    DBCFRecord customer{};
    customer.code = customer_code;
    customer.name = "Cliente Alfa";
    must(db::append(customer));
    must(transaction.commit());
    return location;
}

DBRIRow document_row(int number) {
    DBRIRow row{};
    row.article = article_code(number);
    row.quantity = row.fiscal_quantity = pieces(1 + number % 5);
    row.unit_price = row.net_unit_value = row.fiscal_unit_value = in_euro(1000 + number);
    row.vat_code = "22";
    row.vat_rate = Percent::from_units(22, 0);
    return row;
}

db::Request<DBDFRecord> invoice_of_every_article(int day) {
    db::Request<DBDFRecord> request;
    request.record.type = "FT";
    request.record.kind = DocumentKind::Invoice;
    request.record.date = day_of_year(day);
    request.record.customer = customer_code;
    request.record.causal = "SC";
    request.record.exit_warehouse = "01";
    request.record.exit_deposit = "01";
    for (int number = 0; number < rows_per_document; ++number)
        request.rows.push_back(document_row(number));
    return request;
}

/// The movement that the invoice makes, as its rules would make it.
db::Request<DBMVRecord> sale_of_every_article(int day) {
    db::Request<DBMVRecord> request;
    request.record.causal = "SC";
    request.record.type = MovementType::Unload;
    request.record.date = day_of_year(day);
    request.record.exit_warehouse = request.record.entry_warehouse = "01";
    request.record.exit_deposit = request.record.entry_deposit = "01";
    request.record.party = customer_code;
    for (int number = 0; number < rows_per_document; ++number) {
        const DBRIRow source = document_row(number);
        DBRMRow row{};
        row.article = source.article;
        row.quantity = row.fiscal_quantity = source.quantity;
        row.unit_value = row.fiscal_unit_value = source.net_unit_value;
        row.vat_code = source.vat_code;
        row.vat_rate = source.vat_rate;
        request.rows.push_back(row);
    }
    return request;
}

template <class Record>
double fastest_insert(const char* what, db::Request<Record> (*make)(int)) {
    db::Connection connection(db::program_definition());
    must(connection.open(store_books()));
    int day = 0;
    std::uint64_t waits = 0;
    const double fastest = fastest_of(runs, [&] {
        db::Request<Record> request = make(++day);
        const std::uint64_t before = connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        must(request.insert());
        const double seconds = seconds_since(start);
        waits = connection.server_waits() - before;
        // An invoice that made no movement would be measured doing less than it must.
        if constexpr (std::is_same_v<Record, DBDFRecord>)
            must(db::required(db::find_id(StockMovementKey::by_document, Int32(request.record.head.number.get()))));
        return seconds;
    });
    std::printf("sales.document_store the insert of %s of %d rows waits %llu times for the server\n", what,
                rows_per_document, static_cast<unsigned long long>(waits));
    return fastest;
}

const Comparison document_store("sales.document_store", 2.0,
                                measured_once("sales.document_store", "an invoice of 100 rows with its movement",
                                              [] { return fastest_insert("an invoice", &invoice_of_every_article); }),
                                measured_once("sales.document_store", "the same movement alone",
                                              [] { return fastest_insert("the movement", &sale_of_every_article); }));

} // namespace
