// The VAT-relevant operations: the record that a source document becomes, and how the communication lists, sorts and
// adds up the records of a year.
#include "records/rules/relevant_operations.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

// Reads a decimal point, while shown writes a decimal comma: "100.00" comes back as "100,00". A
// text that cannot be read marks the test as failed but does not stop it.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

std::string shown(const Amount& amount) { return DNToText(amount); }

// VAT number and tax code are both filled, whoever the party is, so a test can see which of the
// two an operation picks. Section 0 means that the party sets none of its own.
DBCFRecord party(std::string_view code, std::int16_t section = 0, bool is_private = false) {
    DBCFRecord record{};
    record.code = Text<6>(code);
    record.name = "Rossi Forniture";
    record.name_2 = "Srl";
    record.vat_number = "01234567890";
    record.tax_code = "RSSMRA80A01H501U";
    record.is_private = is_private ? YesNo::Yes : YesNo::No;
    record.operations_section = section;
    return record;
}

// The party's section is looked at first: section 2 gives NonResidents even on a receipt. With
// section 0 a receipt gives WithoutInvoice, and otherwise the causal decides. Sections 3 and 5
// lead to the same result, and 7 gives IssuedInvoices even for a supplier's invoice.
TEST(RelevantOperations, TheSectionIsTheCounterpartsOwnOrElseTheReceiptsOrTheCausals) {
    const struct {
        std::int16_t party_section;
        bool receipt;
        CausalType causal;
        OperationSection expected;
    } cases[] = {
        {0, false, CausalType::CustomerInvoice, OperationSection::IssuedInvoices},
        {1, false, CausalType::SupplierInvoice, OperationSection::ReceivedInvoices},
        {0, false, CausalType::SupplierCreditNote, OperationSection::ReceivedNotes},
        {0, false, CausalType::CustomerCreditNote, OperationSection::IssuedNotes},
        {0, true, CausalType::CustomerInvoice, OperationSection::WithoutInvoice},
        {2, true, CausalType::CustomerInvoice, OperationSection::NonResidents},
        {3, false, CausalType::SupplierInvoice, OperationSection::ServicesFromAbroad},
        {4, false, CausalType::SupplierInvoice, OperationSection::BlackList},
        {5, false, CausalType::SupplierInvoice, OperationSection::ServicesFromAbroad},
        {6, false, CausalType::CustomerInvoice, OperationSection::Tourism},
        {7, false, CausalType::SupplierInvoice, OperationSection::IssuedInvoices},
    };
    for (const auto& c : cases) {
        RelevantOperationSource source;
        source.receipt = c.receipt;
        source.causal_type = c.causal;
        EXPECT_EQ(relevant_operation_section(party("C1", c.party_section), source), c.expected)
            << c.party_section << " " << c.receipt << " " << static_cast<int>(c.causal);
    }
}

// A credit note turns the side of its invoice round: a supplier's invoice is passive and a
// supplier's note active, a customer's the reverse. Full and partial reverse charge set the same
// mark.
TEST(RelevantOperations, AnOperationTakesItsSideAndMarksFromTheCausalAndItsPartyFromTheSection) {
    const struct {
        CausalType causal;
        VatHandling handling;
        OperationSide side;
        YesNo note;
        YesNo self_invoice;
        YesNo reverse_charge;
    } cases[] = {
        {CausalType::SupplierInvoice, VatHandling::ReverseCharge, OperationSide::Passive, YesNo::No, YesNo::No,
         YesNo::Yes},
        {CausalType::SupplierCreditNote, VatHandling::PartialReverseCharge, OperationSide::Active, YesNo::Yes,
         YesNo::No, YesNo::Yes},
        {CausalType::CustomerInvoice, VatHandling::SelfInvoice, OperationSide::Active, YesNo::No, YesNo::Yes,
         YesNo::No},
        {CausalType::CustomerCreditNote, VatHandling::Immediate, OperationSide::Passive, YesNo::Yes, YesNo::No,
         YesNo::No},
    };
    RelevantOperationsRun run{.communication_kind = 2, .year = 2012, .period = "12"};
    for (const auto& c : cases) {
        RelevantOperationSource source;
        source.causal_type = c.causal;
        source.vat_handling = c.handling;
        source.taxable = money("100.00");
        // The empty optional stands for a VAT code that was not found.
        const DBILRecord record = make_relevant_operation(run, source, party("C1"), std::nullopt);
        EXPECT_EQ(record.side.get(), c.side);
        EXPECT_EQ(record.is_variation_note.get(), c.note);
        EXPECT_EQ(record.is_self_invoice.get(), c.self_invoice);
        EXPECT_EQ(record.is_reverse_charge.get(), c.reverse_charge);
        // A company is known by its VAT number alone, and an unknown VAT code counts as taxable.
        EXPECT_TRUE(record.tax_code.is_blank());
        EXPECT_EQ(record.vat_number, "01234567890");
        EXPECT_EQ(record.vat_list_reference.get(), VatListKind::Taxable);
        EXPECT_EQ(shown(record.taxable_copy), "100,00");
    }

    // The causal type keeps its default here, and the party has no section, so the operation lands
    // among the issued invoices. The self-invoice mark comes from the causal's own flag this time,
    // not from the VAT handling.
    RelevantOperationSource source;
    source.self_invoice_causal = true;
    const DBILRecord shown_off = make_relevant_operation(run, source, party("C1"), VatListKind::VatNotShown);
    EXPECT_EQ(shown_off.vat_not_shown.get(), YesNo::Yes);
    EXPECT_EQ(shown_off.is_self_invoice.get(), YesNo::Yes);
    EXPECT_TRUE(shown_off.company_name.is_blank()) << "an issued invoice names no seat";

    // Section 2 makes the party a non-resident, and only then is the company name filled: the
    // first name is padded with blanks before the second is joined to it.
    const DBILRecord abroad = make_relevant_operation(run, source, party("C2", 2), std::nullopt);
    EXPECT_EQ(abroad.company_name, "Rossi Forniture                         Srl");
    // For a private person the choice is reversed, even abroad: the tax code is kept, and VAT
    // number and company name stay blank.
    const DBILRecord person = make_relevant_operation(run, source, party("C3", 2, true), std::nullopt);
    EXPECT_EQ(person.tax_code, "RSSMRA80A01H501U");
    EXPECT_TRUE(person.vat_number.is_blank());
    EXPECT_TRUE(person.company_name.is_blank());
}

/// A stored operation, numbered, of that section and counterpart.
DBILRecord operation(std::int32_t number, OperationSection section, std::string_view code, std::string_view vat_number,
                     std::string_view taxable, std::string_view vat = "0", int day = 1) {
    // The marks are set to the plain case, an active taxable document that is neither private nor
    // a note, so a test changes only the fields it is about. A section of notes does not set
    // is_variation_note by itself.
    DBILRecord record{};
    record.head.number = number;
    record.section = section;
    record.party = Text<6>(code);
    record.vat_number = Text<12>(vat_number);
    record.is_private = YesNo::No;
    record.is_summary_document = YesNo::No;
    record.vat_not_shown = YesNo::No;
    record.is_rental = YesNo::No;
    record.side = OperationSide::Active;
    record.is_variation_note = YesNo::No;
    record.vat_list_reference = VatListKind::Taxable;
    // Days count from 40000, so a higher day argument means a later registration. The sum is an
    // int and has to be narrowed for DayNumber.
    record.registered_on = DayNumber(static_cast<std::uint16_t>(40000 + day));
    record.taxable = money(taxable);
    record.vat = money(vat);
    return record;
}

// One bit for each quadro, counted from bit 0: three quadri would give binary 111. The shift is
// defined only while quadro_count is below the 32 bits of the unsigned value.
constexpr std::uint32_t all_quadri = (1u << quadro_count) - 1;

// The three invoices of C1 give 100.60 + 100.60 + 0.50 = 201.70 taxable and 22.13 + 22.13 + 0.11 =
// 44.37 VAT.
TEST(RelevantOperations, TheAggregatedFormatAddsUpEachCounterpartsInvoicesAndNotes) {
    RelevantOperationLists lists;
    ASSERT_OK(arrange_relevant_operations(
        {
            operation(1, OperationSection::IssuedInvoices, "C1", "01234567890", "100.60", "22.13"),
            operation(2, OperationSection::IssuedInvoices, "C1", "01234567890", "100.60", "22.13"),
            // Too small for the analytic list, still counted in the group.
            operation(3, OperationSection::IssuedInvoices, "C1", "01234567890", "0.50", "0.11"),
            // A negative issued note lowers what was bought: a passive document with positive amounts.
            operation(4, OperationSection::IssuedNotes, "C1", "01234567890", "-10.00", "-2.20"),
            operation(5, OperationSection::ReceivedInvoices, "F1", "09876543210", "50.00", "11.00"),
        },
        all_quadri, CommunicationFormat::Aggregated, lists));
    // The list is filled in the aggregated format too. It holds operations 1 and 2; the invoice of
    // 0.50 is left out, and the received invoice belongs elsewhere.
    EXPECT_EQ(lists.list(Quadro::FE).size(), 2u);
    // Stops the test when the size is wrong, because the lines below index both groups.
    ASSERT_EQ(lists.fa.size(), 2u);
    const FAGroup& customer = lists.fa[0];
    EXPECT_EQ(customer.party, "C1");
    EXPECT_EQ(customer.active, 3);
    EXPECT_EQ(customer.passive, 1);
    EXPECT_EQ(shown(customer.amounts[0]), "201,70");
    EXPECT_EQ(shown(customer.amounts[1]), "44,37");
    // The note of -10.00 appears with its sign turned, in figures of its own, instead of being
    // taken off the 201.70.
    EXPECT_EQ(shown(customer.amounts[8]), "10,00");
    EXPECT_EQ(shown(customer.amounts[9]), "2,20");
    EXPECT_EQ(lists.fa[1].passive, 1);
    EXPECT_EQ(shown(lists.fa[1].amounts[5]), "50,00");

    // In the analytic format nothing is added up, and notes stay in their own lists.
    ASSERT_OK(arrange_relevant_operations({operation(4, OperationSection::IssuedNotes, "C1", "1", "-10.00")},
                                          all_quadri, CommunicationFormat::Analytic, lists));
    // The same lists object was filled by the call before, so an empty fa also proves that
    // arranging starts by discarding earlier results.
    EXPECT_TRUE(lists.fa.empty());
    EXPECT_EQ(lists.list(Quadro::NE).size(), 1u);
}

// The input is out of order on purpose. The two blank operations, which are also the earliest,
// come first; then 10 and 12, both on day 40005, by number; then 9 on day 40020.
TEST(RelevantOperations, EqualKeysFollowTheDateAndTheNumberAndABlankFiscalCodeIsCountedApart) {
    DBILRecord late = operation(9, OperationSection::WithoutInvoice, "C1", "", "5000.00", "0", 20);
    late.tax_code = "RSSMRA80A01H501U";
    DBILRecord early = late;
    // The higher number has the earlier date, so a sort by number alone would put 9 before 12 and
    // fail.
    early.head.number = 12;
    early.registered_on = DayNumber(static_cast<std::uint16_t>(40005));
    DBILRecord same_day = early;
    same_day.head.number = 10;
    const DBILRecord anonymous = operation(11, OperationSection::WithoutInvoice, "C2", "", "4000.00");
    RelevantOperationLists lists;
    ASSERT_OK(arrange_relevant_operations({late, early, anonymous, same_day, anonymous}, all_quadri,
                                          CommunicationFormat::Aggregated, lists));
    std::vector<std::int32_t> order;
    for (const ListedOperation& listed : lists.list(Quadro::DF))
        order.push_back(lists.record_of(listed).head.number.get());
    EXPECT_EQ(order, (std::vector<std::int32_t>{11, 11, 10, 12, 9}));
    // Only the three operations with the fiscal code are grouped: 3 times 5000.00 gives 15000.00,
    // and the two of 4000.00 are merely counted in without_tax_code.
    ASSERT_EQ(lists.sa.size(), 1u) << "two operations without a fiscal code never make one group";
    EXPECT_EQ(lists.sa[0].count, 3);
    EXPECT_EQ(shown(lists.sa[0].total), "15000,00");
    EXPECT_EQ(lists.without_tax_code, 2);
}

// F1 appears in both sections, and its two black list operations have one of F2 between them. They
// must still meet in one group, so a group cannot be closed just because the next record has
// another party.
TEST(RelevantOperations, ACounterpartOfTheBlackListAndNonResidentMakesOneGroupInEachPass) {
    DBILRecord black = operation(1, OperationSection::BlackList, "F1", "CH123", "100.00", "0", 1);
    DBILRecord other = operation(2, OperationSection::BlackList, "F2", "CH999", "1.00", "0", 2);
    DBILRecord black_again = operation(3, OperationSection::BlackList, "F1", "CH123", "30.00", "0", 3);
    // Another VAT reference and the service mark move the 30.00 to a different figure of the same
    // group, not to a new group.
    black_again.vat_list_reference = VatListKind::NotListed;
    black_again.is_service = YesNo::Yes;
    DBILRecord resident_abroad = operation(4, OperationSection::NonResidents, "F1", "CH123", "7.00", "0", 4);
    resident_abroad.side = OperationSide::Passive;
    RelevantOperationLists lists;
    ASSERT_OK(arrange_relevant_operations({black, other, black_again, resident_abroad}, all_quadri,
                                          CommunicationFormat::Aggregated, lists));
    // Black list groups F1 and F2 come first, then F1 once more as a non-resident. The two kinds
    // are never merged, even for one party and VAT number.
    ASSERT_EQ(lists.bl.size(), 3u);
    EXPECT_EQ(lists.bl[0].party, "F1");
    EXPECT_EQ(shown(lists.bl[0].amounts[0]), "100,00");
    EXPECT_EQ(shown(lists.bl[0].amounts[3]), "30,00") << "reference 1 services";
    EXPECT_EQ(lists.bl[2].kind, BLGroup::Kind::NonResident);
    // The passive 7.00 has its own place among the figures, apart from those of the active
    // operations.
    EXPECT_EQ(shown(lists.bl[2].amounts[6]), "7,00");
    EXPECT_EQ(lists.bl_groups(BLGroup::Kind::BlackList), 2);
}

} // namespace
