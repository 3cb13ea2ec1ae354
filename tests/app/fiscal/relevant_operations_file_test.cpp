// The records of the relevant-operations file from arranged operations, with no window: the aggregated groups, a long
// non-resident name in Windows-1252, the subject of the frontispiece, and a value too wide for its field.
#include "app/fiscal/relevant_operations/file_records.h"
#include "app/fiscal/relevant_operations/receipt.h"
#include "framework/runtime/windows_1252.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds operations in memory, arranges them into lists and turns those lists into the fixed-width
// records of the file, which are then checked by character position. Arranging has to come before
// building, and both steps must be given the same format. The inputs come from small factories
// that each test alters where it needs to, and slots_of reads the code and value pairs back out of
// the records.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

// The party and the section decide the group an operation falls into; the remaining fields are
// fixed to a taxable, active operation of a company, so that tests vary as little as possible.
DBILRecord operation(std::int32_t number, OperationSection section, std::string_view code, std::string_view taxable) {
    DBILRecord record{};
    record.head.number = number;
    record.year = 2012;
    record.section = section;
    record.party = Text<6>(code);
    record.vat_number = "01234567890";
    record.is_private = YesNo::No;
    record.is_summary_document = YesNo::No;
    record.vat_not_shown = YesNo::No;
    record.is_rental = YesNo::No;
    record.side = OperationSide::Active;
    record.is_variation_note = YesNo::No;
    record.vat_list_reference = VatListKind::Taxable;
    record.taxable = money(taxable);
    return record;
}

RelevantOperationsFileInput aggregated_input() {
    RelevantOperationsFileInput input;
    input.form = {};
    input.form.anno = 2012;
    input.form.tipo = 1;
    input.form.forc = to_underlying(CommunicationFormat::Aggregated);
    // Sets one bit for each quadro, so all of them are asked for; with three of them it would be 8
    // - 1 = 7, binary 111.
    input.quadri = (1u << quadro_count) - 1;
    input.company = {};
    input.company.tax_code = "01234567890";
    input.company.vat_number = "01234567890";
    input.company.name = "Moxal Prove Srl";
    return input;
}

/// The slots of the detail and totals records, as "CODE VALUE" with the value trimmed.
std::vector<std::string> slots_of(const std::vector<std::string>& records) {
    std::vector<std::string> slots;
    for (const std::string& record : records) {
        if (record[0] != 'C' && record[0] != 'D' && record[0] != 'E')
            continue;
        // The slots start at offset 89 and are 24 characters wide, 8 of code and 16 of value. Slot
        // 1 starts at 113, and the 75 slots end at 1889, which leaves 11 characters of the 1900
        // for the record's end.
        for (std::size_t s = 0; s < 75; ++s) {
            const std::string slot = record.substr(89 + 24 * s, 24);
            if (slot == std::string(24, ' '))
                continue;
            std::string value = slot.substr(8);
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of(' ') + 1);
            slots.push_back(slot.substr(0, 8) + " " + value);
        }
    }
    return slots;
}

TEST(RelevantOperationsFile, ACustomersInvoicesMakeOneGroupAndALongForeignNameTakesThreeSlots) {
    DBILRecord abroad = operation(3, OperationSection::NonResidents, "F1", "1000.00");
    // The text converts to 39 characters, the accented letter being a single byte, and the next
    // line fills the fortieth. At most 16 characters fit a slot, so 40 need three.
    abroad.company_name = *from_utf8("Società Estera di Commercio Internazion");
    abroad.company_name[39] = 'e';
    RelevantOperationLists lists;
    ASSERT_OK(arrange_relevant_operations({operation(1, OperationSection::IssuedInvoices, "C1", "100.60"),
                                           operation(2, OperationSection::IssuedInvoices, "C1", "100.60"), abroad},
                                          aggregated_input().quadri, CommunicationFormat::Aggregated, lists));
    RelevantOperationsFile file;
    TelematicFault fault;
    ASSERT_OK(build_relevant_operations_file(lists, aggregated_input(), file, fault));
    std::string letters;
    for (const std::string& record : file.records) {
        EXPECT_EQ(record.size(), 1900u);
        EXPECT_TRUE(record.ends_with("A\r\n"));
        letters += record[0];
    }
    EXPECT_EQ(letters, "ABCEZ");
    const std::vector<std::string> slots = slots_of(file.records);
    // Asks for exactly one match, so a slot written twice fails as well as a missing one.
    const auto has = [&](const std::string& slot) { return std::ranges::count(slots, slot) == 1; };
    EXPECT_TRUE(has("FA001001 01234567890"));
    EXPECT_TRUE(has("FA001004 2")) << testing::PrintToString(slots);
    // The two invoices add up to 201.20 before the decimals are dropped; cutting each first would
    // give 200.
    EXPECT_TRUE(has("FA001007 201"));
    EXPECT_EQ(std::ranges::count_if(slots, [](const std::string& s) { return s.starts_with("BL001007"); }), 3);
    EXPECT_TRUE(has(*from_utf8("BL001007 Società Estera d")));
    EXPECT_TRUE(has("BL002003 1")) << "a non-resident's group";
    EXPECT_TRUE(has("TA001001 1"));
    EXPECT_TRUE(has("TA003002 1"));
    // The first and third flags are on for the two groups FA and BL. The last character is 1 even
    // in a file with no operations, as the frontispiece test shows.
    EXPECT_EQ(file.records[1].substr(117, 12), "101000000001");
}

TEST(RelevantOperationsFile, TheReceiptNamesTuBeforeSeThoughRecordBFlagsSeFirst) {
    RelevantOperationsFile file;
    // Only the flags are filled in, since the receipt's list of quadri needs no built records. The
    // last two are both on, so their order in the receipt cannot come from the test data.
    file.quadri_present = "00011000011";
    const CommunicationReceipt receipt = communication_receipt(aggregated_input(), file);
    EXPECT_EQ(receipt.frontispiece.quadri.trimmed(), "FE FR TU SE");
}

TEST(RelevantOperationsFile, TheSubjectFillsItsPlaceInTheFrontispieceOnlyWhenThereIsOne) {
    RelevantOperationLists lists;
    ASSERT_OK(arrange_relevant_operations({}, 0, CommunicationFormat::Analytic, lists));
    RelevantOperationsFileInput input = aggregated_input();
    input.form.forc = to_underlying(CommunicationFormat::Analytic);
    CommunicationSubject subject{};
    subject.stcf = "VRDLGI70B01F205X";
    subject.stcc = 5;
    subject.stpf = natural_person_subject;
    subject.stco = "Verdi";
    subject.stno = "Luigi";
    subject.stse = 2;
    // The input keeps a pointer and not a copy, so the subject must outlive the build.
    input.subject = &subject;
    RelevantOperationsFile file;
    TelematicFault fault;
    ASSERT_OK(build_relevant_operations_file(lists, input, file, fault));
    ASSERT_EQ(file.records.size(), 4u) << "A, B, E and Z, even with nothing to communicate";
    const std::string& b = file.records[1];
    EXPECT_EQ(b.substr(381, 16), "VRDLGI70B01F205X");
    // Numbers are padded with zeros on the left: 5 becomes "05".
    EXPECT_EQ(b.substr(397, 2), "05");
    EXPECT_EQ(b.substr(415, 5), "Verdi");
    EXPECT_EQ(b.substr(459, 1), "M");
    EXPECT_EQ(b.substr(117, 12), "000000000001");

    // The same file object is filled again, so this also shows that nothing of the earlier subject
    // stays in it. Without a subject, text fields are blank and numeric ones are zeros.
    input.subject = nullptr;
    ASSERT_OK(build_relevant_operations_file(lists, input, file, fault));
    EXPECT_EQ(file.records[1].substr(381, 16), std::string(16, ' '));
    EXPECT_EQ(file.records[1].substr(397, 18), std::string(18, '0'));
    EXPECT_EQ(file.records[1].substr(415, 45), std::string(45, ' '));
    EXPECT_EQ(file.records[1].substr(460, 8), "00000000");
    EXPECT_EQ(file.records[1].substr(468, 102), std::string(102, ' '));
    // Four numbers of nine digits, 1, 0, 0 and 1, which agree with one B record, no C or D, and
    // one E.
    EXPECT_EQ(file.records.back().substr(15, 36), "000000001000000000000000000000000001");

    // A year of five digits does not fit: the file stops and names where.
    input.form.anno = 12345;
    EXPECT_TRUE(build_relevant_operations_file(lists, input, file, fault).failed());
    EXPECT_EQ(fault.record, "B");
    EXPECT_EQ(fault.field, "year");
}

} // namespace
