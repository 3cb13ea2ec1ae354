// What the fiscal documents' window stores of what it holds: a row from its entry, the head with what no form shows
// carried over, and a copy cleared of what belongs to the document copied.
#include "app/sales/documents/document_state.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Nearly every value here is different, so a figure stored in the wrong field fails a comparison.
// The entry has no flags, no unit and no second unit, so whatever a test finds there comes from
// the function under test or from the test's own changes.
DocumentRowEntry screws() {
    DocumentRowEntry entry;
    entry.shown.rica = "VITE";
    entry.shown.ride = "Vite a testa piatta";
    entry.shown.riqt = 3.00_dec;
    entry.shown.ripu = AmountPair{{}, 100.00_dec};
    entry.shown.risc = "10+5";
    entry.shown.rici = "22";
    entry.shown.rino = 41;
    entry.shown.riro = 2;
    entry.vat_rate = 22.00_dec;
    entry.article_id = 17;
    entry.article_unit = "PZ";
    entry.agent = "AG01";
    entry.reference = "Rif. 9";
    entry.print_mask = 6;
    entry.order_mark = 5;
    entry.order_document_number = 1234;
    entry.order_document_row = 3;
    entry.order_document_quantity = 7.00_dec;
    return entry;
}

TEST(StoredDocumentRows, AnEntryIsStoredWithItsFiguresAndTheOrderRowsBytes) {
    // The third argument is the discount on the whole document, applied after the row's own; the
    // other tests pass an empty one, which leaves the row's net figures alone.
    const DBRIRow row = stored_document_row(euro_rules(), screws(), "2").value();
    EXPECT_EQ(row.article, Text<16>("VITE"));
    EXPECT_EQ(row.description, Text<40>("Vite a testa piatta"));
    EXPECT_EQ(row.article_number.get(), 17);
    EXPECT_EQ(row.quantity, 3.00_dec);
    // Amounts travel in pairs. Under the euro rules the tests fill and read only the second one
    // and leave the first at its default.
    EXPECT_EQ(row.unit_price.second, 100.00_dec);
    EXPECT_EQ(row.discount, Text<12>("10+5"));
    EXPECT_EQ(row.vat_code, Text<4>("22"));
    EXPECT_EQ(row.vat_rate, 22.00_dec);
    EXPECT_EQ(row.order.get(), 41);
    EXPECT_EQ(row.order_row.get(), 2);
    EXPECT_EQ(row.agent, Text<4>("AG01"));
    EXPECT_EQ(row.reference, Text<30>("Rif. 9"));
    EXPECT_EQ(row.print_mask.get(), 6);
    // 100 less 10+5 is 85,50, less the global 2 is 83,79 a unit; in the article's unit the same.
    EXPECT_EQ(row.net_unit_value.second, 83.79_dec);
    // The entry names no unit, so nothing is converted: the fiscal quantity stays at 3,00 and the
    // fiscal value equals the net one.
    EXPECT_EQ(row.fiscal_quantity, 3.00_dec);
    EXPECT_EQ(row.fiscal_unit_value.second, 83.79_dec);
    // 83,79 with 22 per cent added is 102,2238, stored rounded to 102,22.
    EXPECT_EQ(row.unit_value_with_vat.second, 102.22_dec);
    // What the order row handed on, and no form shows, goes back as it came.
    EXPECT_EQ(row.order_mark.get(), 5);
    EXPECT_EQ(row.order_document_number.get(), 1234);
    EXPECT_EQ(row.order_document_row.get(), 3);
    EXPECT_EQ(row.order_document_quantity, 7.00_dec);
}

TEST(StoredDocumentRows, ARowBroughtFromAnOrderKeepsItsOrdersNumbersInTheirPlaces) {
    DBORRecord order{};
    order.head.number = 41;
    DBRORow row{};
    // The order's number stands both in the order's head and in the row's master, and the two must
    // agree for the row to belong to that order.
    row.head.master = 41;
    row.head.number = 2;
    row.article = "VITE";
    row.quantity = 3.00_dec;
    row.document_mark = 5;
    row.progressive = 1234;
    // The row carries two numbers of its own, 2 in its head and 77 here. They differ so that a
    // swap between order_row and order_document_row shows.
    row.document_number = 77;
    row.document_quantity = 7.00_dec;
    DocumentRowEntry entry;
    // The last argument is the quantity to bring over, and it wins over the row's own: 2,00 of the
    // 3,00 ordered. The order's document quantity of 7,00 passes through untouched.
    take_order_row(entry, order, row, 2.00_dec);
    const DBRIRow stored = stored_document_row(euro_rules(), entry, "").value();
    EXPECT_EQ(stored.order.get(), 41);
    EXPECT_EQ(stored.order_row.get(), 2);
    EXPECT_EQ(stored.quantity, 2.00_dec);
    EXPECT_EQ(stored.order_mark.get(), 5);
    // The order's progressive number at 126, the row's own number at 242, as the movements made from it have them.
    EXPECT_EQ(stored.order_document_number.get(), 1234);
    EXPECT_EQ(stored.order_document_row.get(), 77);
    EXPECT_EQ(stored.order_document_quantity, 7.00_dec);
}

TEST(StoredDocumentRows, OnlyTheSecondUnitConvertsTheFiscalQuantityAndValue) {
    struct Case {
        const char* unit;
        Quantity quantity;
        Amount unit_value;
    };
    // Cartons of 12 pieces: 3 cartons are 36 pieces at a twelfth of the carton's value; any other unit is neither.
    for (const Case& each : {Case{"CT", 36.00_dec, 8.33_dec}, Case{"PZ", 3.00_dec, 100.00_dec},
                             Case{"KG", 3.00_dec, 100.00_dec}, Case{"", 3.00_dec, 100.00_dec}}) {
        DocumentRowEntry entry = screws();
        // Without the discount the unit value starts from a round 100,00, so the only thing that
        // can change it is the conversion.
        entry.shown.risc = DiscountText();
        entry.shown.rium = each.unit;
        // The conversion depends on the typed unit being equal to this one, not on a factor being
        // present: the factor is 12 in all four cases. For CT, 3 times 12 gives 36, and 100,00
        // divided by 12 gives 8,33 after rounding.
        entry.second_unit = "CT";
        entry.conversion_factor = 12.00_dec;
        const DBRIRow row = stored_document_row(euro_rules(), entry, "").value();
        EXPECT_EQ(row.fiscal_quantity, each.quantity) << each.unit;
        EXPECT_EQ(row.fiscal_unit_value.second, each.unit_value) << each.unit;
    }
}

// Quantity and price each fit their own field, but their product is close to 10 to the 18th and
// the 10+5 discount barely lowers it. The caller must get a failure, not a row with a cut or
// wrapped amount, so the result has to be tested before its value is taken.
TEST(StoredDocumentRows, ARowTooLargeForItsAmountsIsNotStored) {
    DocumentRowEntry entry = screws();
    entry.shown.riqt = 999999999.00_dec;
    entry.shown.ripu = AmountPair{{}, 999999999.00_dec};
    EXPECT_TRUE(stored_document_row(euro_rules(), entry, "").failed());
}

TEST(StoredDocumentRows, AStoredRowComesBackIntoItsEntry) {
    // Both stores use the same empty document discount. A different one on the second pass would
    // change the net values and break the comparison of bytes below.
    const DBRIRow row = stored_document_row(euro_rules(), screws(), "").value();
    DocumentRowEntry entry;
    load_document_row_entry(entry, row);
    const DBRIRow again = stored_document_row(euro_rules(), entry, "").value();
    // The article number is the article read now, which the load finds afterwards.
    DBRIRow expected = row;
    // The load leaves -1, no article, in place of the stored 17, so this is the one field in which
    // the two rows may differ.
    expected.article_number = -1;
    // Comparing all the bytes also covers what no expectation names, so a field that the load or
    // the store forgets fails here, provided that screws() gives it a value other than its
    // default.
    EXPECT_EQ(std::memcmp(&again, &expected, sizeof row), 0);
    EXPECT_TRUE(entry.in_use());
    // screws() sets no flags, so both bits were set by the load. The equality also proves that it
    // set no others.
    EXPECT_EQ(entry.flags.get(), DocumentRowFlags::InUse | DocumentRowFlags::HasVatCode);
}

TEST(StoredDocumentRows, ARowLoadsOnlyThePrintsTheWindowOffers) {
    DBRIRow row = stored_document_row(euro_rules(), screws(), "").value();
    // 0x35 has bits 0, 2, 4 and 5 set. The load keeps 0 and 2, which make 0x5, and drops the 0x30,
    // so storing the row again does not bring those bits back.
    row.print_mask = 0x35;
    DocumentRowEntry entry;
    load_document_row_entry(entry, row);
    EXPECT_EQ(entry.print_mask.get(), 0x5);
    EXPECT_EQ(stored_document_row(euro_rules(), entry, "").value().print_mask.get(), 0x5);
}

// Picks the fields out of the record's layout, so they come in layout order and not in the order
// asked for. A code that the layout lacks is passed over in silence, and the list is then shorter
// than expected.
std::vector<FormField> fields_named(std::initializer_list<FourCharCode> codes) {
    std::vector<FormField> fields;
    for (const FormField& field : DBDFRecord::layout().fields)
        if (std::ranges::find(codes, field.id.get()) != codes.end())
            fields.push_back(field);
    return fields;
}

TEST(DocumentHead, WhatNoFormShowsIsCarriedOverAndWhatItShowsIsAsTyped) {
    DBDFRecord loaded{};
    loaded.head.number = 12;
    loaded.customer = "C00001";
    loaded.name = "Ferramenta Alfa Srl";
    loaded.interest = AmountPair{{}, 4.50_dec};
    loaded.invoice_suffix = "B";
    loaded.journal_value = 3;
    loaded.sending_number = 88;
    loaded.carriage = "Franco";
    // Bytes that no field names, which another package may have written.
    reinterpret_cast<std::uint8_t*>(&loaded)[890] = 0x5a;
    reinterpret_cast<std::uint8_t*>(&loaded)[1540] = 0x33;

    // The form shows the customer and the name, and the user emptied the name.
    DBDFRecord typed{};
    typed.head.number = 99;
    typed.customer = "C00002";
    const std::vector<FormField> shown = fields_named({"DFCC"_cc, "DFDY"_cc});
    // The first record is changed in place and the second is only the source. The list decides
    // what counts as typed, whatever the field contains.
    keep_unshown_head_bytes(typed, loaded, shown);

    EXPECT_EQ(typed.customer, Text<6>("C00002"));
    // An emptied field that is on the form stays empty. If blanks were taken to mean "not shown",
    // the old name would return and the user could never clear it.
    EXPECT_EQ(typed.name, Text<40>());
    EXPECT_EQ(typed.interest.second, 4.50_dec);
    EXPECT_EQ(typed.invoice_suffix, Text<2>("B"));
    EXPECT_EQ(typed.journal_value.get(), 3);
    EXPECT_EQ(typed.sending_number.get(), 88);
    EXPECT_EQ(typed.carriage, Text<30>("Franco"));
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&typed)[890], 0x5a);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&typed)[1540], 0x33);
    // The common head is the program's.
    EXPECT_EQ(typed.head.number.get(), 99);
}

TEST(DocumentHead, ACopyLosesItsStateNumbersAndOrderLinks) {
    DBDFRecord head{};
    head.customer = "C00001";
    head.date = DTDayFromYMD(2025, 3, 14);
    head.flags = DocumentFlags::Definitive | DocumentFlags::Deferred;
    head.number = 7;
    head.suffix = "A";
    head.invoice_number = 31;
    head.invoice_suffix = "B";
    head.sending_number = 88;
    // Two rows, so that clearing just the first would not pass.
    std::vector<DBRIRow> rows(2);
    for (DBRIRow& row : rows) {
        row.article = "VITE";
        row.quantity = 2.00_dec;
        row.order = 41;
        row.order_row = 3;
        row.order_mark = 5;
        row.order_document_number = 1234;
        row.order_document_row = 3;
        row.order_document_quantity = 7.00_dec;
    }
    for (const bool previous_year : {false, true}) {
        // Each pass starts from fresh copies; otherwise the second would find everything already
        // cleared by the first and prove nothing.
        DBDFRecord copy = head;
        std::vector<DBRIRow> copied = rows;
        clear_duplicated_document(copy, copied, previous_year);
        // The flags are replaced, not added to: Definitive and Deferred go in both passes, and
        // PreviousYear is set only when asked for.
        EXPECT_EQ(copy.flags.get(), previous_year ? DocumentFlags::PreviousYear : DocumentFlags::None);
        EXPECT_EQ(copy.number.get(), 0);
        EXPECT_EQ(copy.invoice_number.get(), 0);
        EXPECT_EQ(copy.invoice_suffix, Text<2>());
        EXPECT_EQ(copy.sending_number.get(), 0);
        // The suffix is the type's, and the customer and date are the copy's to keep.
        EXPECT_EQ(copy.suffix, Text<2>("A"));
        EXPECT_EQ(copy.customer, Text<6>("C00001"));
        EXPECT_EQ(copy.date, head.date);
        // The goods remain and the six links to the order go. If they stayed, the copy would still
        // point at row 3 of order 41, which belongs to the document copied.
        for (const DBRIRow& row : copied) {
            EXPECT_EQ(row.article, Text<16>("VITE"));
            EXPECT_EQ(row.quantity, 2.00_dec);
            EXPECT_EQ(row.order.get(), 0);
            EXPECT_EQ(row.order_row.get(), 0);
            EXPECT_EQ(row.order_mark.get(), 0);
            EXPECT_EQ(row.order_document_number.get(), 0);
            EXPECT_EQ(row.order_document_row.get(), 0);
            EXPECT_TRUE(row.order_document_quantity.is_zero());
        }
    }
}

} // namespace
