/*
 * Dumps the stock of the books as plain text, mostly one record to a line, with a first word that
 * tells the kind of line and blanks between the values. The one public function opens a
 * transaction, writes the decimals, then has a writer for each section add to the same stream in a
 * fixed order. The writers walk an archive in key order, and where a record has rows of its own
 * they first finish the walk over the heads and then read the rows head by head. Nothing is
 * stored, so two dumps of the same books can be compared as text.
 */
#include "tests/app/stock/stock_figures.h"

#include "database/database.h"
#include "database/posting/company.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "tests/database/support/test_database.h"

#include <fstream>

namespace {

/// A code as one word: blanks stand for a blank code.
template <std::size_t N>
std::string word(const Text<N>& code) {
    // A blank code must still take up a word: left empty, it would put two separators side by side
    // and shift every later value for a reader that splits on blanks.
    const std::string trimmed(code.trimmed());
    return trimmed.empty() ? "-" : trimmed;
}

/// With a point, whatever the decimal point of the day.
std::string number(DecimalView value) {
    std::string text = DNToText(value);
    // So 12,5 comes out as 12.5, and a text that already has a point stays as it is.
    std::ranges::replace(text, ',', '.');
    return text;
}

// Adds to a line already begun: a blank comes before each word and no line end follows. For the
// name sales the words are sales.quantity=, sales.first= and sales.second=, each with its number.
void write_total(std::ostream& out, std::string_view name, const StockTotal& total) {
    out << ' ' << name << ".quantity=" << number(total.quantity) << ' ' << name
        << ".first=" << number(total.value.first) << ' ' << name << ".second=" << number(total.value.second);
}

// Writes one block as name=value words on the line the caller began, and leaves the line open for
// the caller to end. Dates go out as their day numbers.
void write_block(std::ostream& out, const ProgressiveBlock& block) {
    write_total(out, "opening_stock", block.opening_stock);
    write_total(out, "purchases", block.purchases);
    write_total(out, "other_loads", block.other_loads);
    write_total(out, "sales", block.sales);
    write_total(out, "other_unloads", block.other_unloads);
    out << " transferred_in=" << number(block.transferred_in) << " transferred_out=" << number(block.transferred_out)
        << " previous_cost.first=" << number(block.previous_cost.first)
        << " previous_cost.second=" << number(block.previous_cost.second)
        << " last_cost.first=" << number(block.last_cost.first)
        << " last_cost.second=" << number(block.last_cost.second)
        << " previous_purchase_date=" << block.previous_purchase_date.value()
        << " last_purchase_date=" << block.last_purchase_date.value()
        << " last_unload_date=" << block.last_unload_date.value();
    // Each slot is written, zero or not, under its index in the array, so the first is deposit.0
    // and a block has the same words whatever it holds.
    for (std::size_t slot = 0; slot < block.in_deposit.size(); ++slot)
        out << " deposit." << slot << '=' << number(block.in_deposit[slot]);
    for (std::size_t slot = 0; slot < block.counted_in_deposit.size(); ++slot)
        out << " counted." << slot << '=' << number(block.counted_in_deposit[slot]);
    out << " own_goods=" << number(block.own_goods) << " third_party_goods=" << number(block.third_party_goods);
}

// The goods and the type go out as the numbers of their enumerations, so renumbering either one
// changes the text its reader has to understand.
void write_causals(std::ostream& out) {
    db::Scan<TBCMRecord> causals(StockCausalKey::by_code);
    for (const TBCMRecord& causal : causals)
        out << "causal " << word(causal.code) << ' ' << static_cast<int>(causal.goods.get()) << ' '
            << static_cast<int>(causal.type.get()) << '\n';
    // Asked after the loop, so that a walk cut short by an error is not taken for the full list.
    must(causals.status());
}

void write_movements(std::ostream& out) {
    std::vector<DBMVRecord> heads;
    db::Scan<DBMVRecord> movements(StockMovementKey::by_number);
    // The heads are copied so that the walk is over before the first rows are read.
    for (const DBMVRecord& head : movements)
        heads.push_back(head);
    must(movements.status());
    for (const DBMVRecord& head : heads) {
        out << "movement " << head.head.number.get() << ' ' << head.date.value() << ' ' << word(head.causal) << ' '
            << static_cast<int>(head.type.get()) << ' ' << word(head.exit_warehouse) << ' '
            << word(head.entry_warehouse) << ' ' << word(head.exit_deposit) << ' ' << word(head.entry_deposit) << ' '
            << static_cast<std::uint32_t>(head.flags.get()) << ' ' << word(head.delivery_note) << ' '
            << word(head.party) << '\n';
        // A new list for each head, so that no rows of the movement before can stay in it.
        std::vector<DBRMRow> rows;
        must(db::read_rows(rows, head.head.number.get()));
        // A row line repeats the number of its movement, and so can be understood without the line
        // above it.
        for (const DBRMRow& row : rows)
            out << "row " << head.head.number.get() << ' ' << row.head.number.get() << ' ' << word(row.article) << ' '
                << number(row.fiscal_quantity) << ' ' << number(row.fiscal_unit_value.first) << ' '
                << number(row.fiscal_unit_value.second) << ' ' << word(row.agreement) << ' ' << row.date.value() << ' '
                << row.article_number.get() << ' ' << static_cast<std::uint32_t>(row.flags.get()) << ' '
                << static_cast<int>(row.year.get()) << ' ' << row.order.get() << ' ' << row.order_row.get() << ' '
                << number(row.quantity) << '\n';
    }
}

// Two passes: the first writes a line for each article and keeps the codes, the second reads each
// article again for each warehouse to get at the blocks. All article lines therefore come before
// the first block line.
void write_articles(std::ostream& out) {
    std::vector<Text<16>> codes;
    db::Scan<DBMGRecord> articles(ArticleKey::by_code);
    for (const DBMGRecord& article : articles) {
        codes.push_back(article.code);
        out << "article " << word(article.code) << ' ' << static_cast<int>(article.type.get()) << ' '
            << article.head.number.get() << ' ' << number(article.ordered_by_customers) << ' '
            << number(article.ordered_from_suppliers) << '\n';
    }
    must(articles.status());
    for (const Text<16>& code : codes)
        for (const std::string_view warehouse : {"01", "02"}) {
            DBMGRecord article;
            // A record number of zero means that nothing was found for this warehouse, and the
            // pair then leaves no lines at all rather than lines of zeros.
            if (must(db::find(article, warehouse_from_code(warehouse), ArticleKey::by_code, code)) == 0)
                continue;
            // Index 0 is the current fiscal year and 1 the previous one, the same order the
            // rebuild in the stock test counts on.
            for (int year = 0; year < 2; ++year) {
                // Article A1 in warehouse 01 for the current year gives the place "A1 01 0", which
                // opens all three lines of that year.
                const std::string place = word(code) + ' ' + std::string(warehouse) + ' ' + std::to_string(year);
                out << "block " << place << " latest";
                write_block(out, article.stock[year].latest);
                // The line end comes first here because write_block leaves its line open.
                out << "\nblock " << place << " taken_over";
                write_block(out, article.stock[year].taken_over);
                out << "\nextra " << place;
                // This total is kept with the recalculation figures and not in either block, hence
                // a line of its own.
                write_total(out, "purchases_without_agreement",
                            article.recalculation[year].purchases_without_agreement);
                out << '\n';
            }
        }
}

void write_lots(std::ostream& out) {
    db::Scan<DBLORecord> lots(LotKey::by_number);
    for (const DBLORecord& lot : lots)
        out << "lot " << lot.head.number.get() << ' ' << word(lot.article) << ' ' << word(lot.identifier) << ' '
            << number(lot.loaded) << ' ' << number(lot.unloaded) << ' ' << number(lot.stock) << ' '
            << word(lot.stock_mark) << '\n';
    must(lots.status());
    std::vector<DBMLRecord> heads;
    db::Scan<DBMLRecord> movements(LotMovementKey::by_number);
    for (const DBMLRecord& head : movements)
        heads.push_back(head);
    must(movements.status());
    for (const DBMLRecord& head : heads) {
        out << "lot_movement " << head.head.number.get() << ' ' << static_cast<int>(head.direction.get()) << ' '
            << head.date.value() << ' ' << word(head.delivery_note) << ' ' << word(head.party) << '\n';
        std::vector<DBRTRow> rows;
        must(db::read_rows(rows, head.head.number.get()));
        // A lot row names both its lot and the stock movement row it refers to, so a reader can
        // join the lots with the movements written earlier.
        for (const DBRTRow& row : rows)
            out << "lot_row " << head.head.number.get() << ' ' << row.lot.get() << ' ' << number(row.quantity) << ' '
                << row.movement.get() << ' ' << row.movement_row.get() << '\n';
    }
}

// One body serves both kinds of order, since the two heads and the two row types share the member
// names used here. The side is the second word of each line and keeps a customer order apart from
// a supplier order with the same number.
template <class Head, class Row>
void write_orders(std::ostream& out, std::string_view side) {
    std::vector<Head> heads;
    db::Scan<Head> orders(Head::Key::by_number);
    for (const Head& head : orders)
        heads.push_back(head);
    must(orders.status());
    for (const Head& head : heads) {
        out << "order " << side << ' ' << head.head.number.get() << ' ' << static_cast<std::uint32_t>(head.state.get())
            << ' ' << static_cast<int>(head.status.get()) << '\n';
        std::vector<Row> rows;
        must(db::read_rows(rows, head.head.number.get()));
        for (const Row& row : rows)
            out << "order_row " << side << ' ' << head.head.number.get() << ' ' << row.head.number.get() << ' '
                << word(row.article) << ' ' << number(row.quantity) << ' ' << number(row.delivered) << ' '
                << number(row.not_deliverable) << ' ' << number(row.delivered_elsewhere) << ' '
                << static_cast<std::uint32_t>(row.flags.get()) << '\n';
    }
}

} // namespace

void write_stock_figures(const std::filesystem::path& path) {
    // Held until the function returns, so that all sections show the same state of the books even
    // while others write.
    const db::Transaction reading;
    must(reading.status());
    CompanyRules rules;
    must(db::load_company_rules(rules));
    std::ofstream out(path);
    // The decimals come first, so a reader knows them before it meets any quantity or amount.
    out << "decimals " << rules.quantity_decimals << ' ' << rules.first.amounts << ' ' << rules.second.amounts << '\n';
    write_causals(out);
    write_movements(out);
    write_articles(out);
    write_lots(out);
    write_orders<DBORRecord, DBRORow>(out, "customer");
    write_orders<DBAQRecord, DBRARow>(out, "supplier");
    // A stream does not throw by default but remembers a failure, so this one test covers a file
    // that did not open, an earlier write that failed and the last buffered text.
    if (!out.flush())
        throw std::runtime_error("the stock figures cannot be written");
}
