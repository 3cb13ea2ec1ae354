/*
 * Checks how journal rows become VAT summary figures in two steps. First add_row_to_vat_summary
 * adds one row to the totals of its VAT code, splitting it by handling, causal and deductible
 * share. Then add_to_vat_summary_record moves those totals into one half of a summary record. Both
 * steps add to what is already there, so a test that needs clean figures starts from a new object.
 */
#include "records/rules/vat_rate_totals.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

// The codes that the rules compare with an entry's causal. The other causals used here, VEND and
// ACQU, match none of them and so bring in no causal part.
const VatEntryCausals causals{
    .eu_integrative = Text<4>("VCEE"), .reverse_charge = Text<4>("RCHG"), .self_invoice = Text<4>("AUTF")};

// The foreign supplier is blank unless given, and that alone separates the last two cases of the
// first test.
DBPNRecord head(std::string_view causal, std::string_view foreign_supplier = {}) {
    DBPNRecord entry;
    entry.causal = Text<4>(causal);
    entry.foreign_supplier = Text<6>(foreign_supplier);
    return entry;
}

/// A purchase's cost row: its debit is the taxable with the VAT that cannot be deducted.
DBRNRow purchase_row(const Amount& taxable, const Amount& vat, const Amount& debit, EntryRowFlags extra = {}) {
    // The share that cannot be deducted is not passed on its own but follows from the amounts: a
    // debit of 1110 on a taxable of 1000 leaves 110 of the VAT as cost.
    DBRNRow row;
    row.taxable = taxable;
    row.vat = vat;
    row.debit_amount = debit;
    row.flags = EntryRowFlags::VatRow | extra;
    return row;
}

// The credit is the taxable alone, and the SalesSide flag marks the row as a sale, so its whole
// VAT counts and no part of it is taken as not deductible.
DBRNRow sale_row(const Amount& taxable, const Amount& vat) {
    DBRNRow row;
    row.taxable = taxable;
    row.vat = vat;
    row.credit_amount = taxable;
    row.flags = EntryRowFlags::VatRow | EntryRowFlags::SalesSide;
    return row;
}

// Most parts are counted on top of the plain totals: a reverse charge of 100 and 22 shows in
// taxable and vat and again in its own pair. Two cases take an amount away instead. Split payment
// leaves vat at zero and keeps the 220 apart, and an EU self-invoice moves its 100 out of taxable.
TEST(VatRateTotals, EachChargeabilityFillsItsOwnParts) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* name;
        DBPNRecord head;
        DBRNRow row;
        VatHandling handling;
        // Whether the rate itself asks for reverse charge. It matters for PartialReverseCharge,
        // where the same row fills the reverse charge pair with true and not with false; full
        // ReverseCharge fills it even with false.
        bool reverse_charge;
        // Parts that a case does not name stay at zero, and they are compared too, so an amount
        // added to a wrong part fails the case.
        VatRateTotals expected;
    };
    const Case cases[] = {
        {"immediate sale",
         head("VEND"),
         sale_row(1000_dec, 220_dec),
         VatHandling::Immediate,
         false,
         {.taxable = 1000_dec, .vat = 220_dec}},
        {"purchase half deductible",
         head("ACQU"),
         purchase_row(1000_dec, 220_dec, 1110_dec),
         VatHandling::Immediate,
         false,
         {.taxable = 1000_dec, .vat = 110_dec, .non_deductible = 110_dec}},
        {"deferred",
         head("VEND"),
         sale_row(500_dec, 110_dec),
         VatHandling::Deferred,
         false,
         {.taxable = 500_dec, .vat = 110_dec, .deferred_vat = 110_dec}},
        {"cash basis",
         head("VEND"),
         sale_row(500_dec, 110_dec),
         VatHandling::CashBasis,
         false,
         {.taxable = 500_dec, .vat = 110_dec, .cash_basis_vat = 110_dec}},
        {"split payment keeps its VAT apart",
         head("VEND"),
         sale_row(1000_dec, 220_dec),
         VatHandling::SplitPayment,
         false,
         {.taxable = 1000_dec, .split_payment_taxable = 1000_dec, .split_payment_vat = 220_dec}},
        {"reverse charge",
         head("ACQU"),
         purchase_row(100_dec, 22_dec, 100_dec),
         VatHandling::ReverseCharge,
         false,
         {.taxable = 100_dec, .vat = 22_dec, .reverse_charge_taxable = 100_dec, .reverse_charge_vat = 22_dec}},
        {"partial reverse charge only at a rate that asks for it",
         head("ACQU"),
         purchase_row(100_dec, 22_dec, 100_dec),
         VatHandling::PartialReverseCharge,
         false,
         {.taxable = 100_dec, .vat = 22_dec}},
        {"partial reverse charge at such a rate",
         head("ACQU"),
         purchase_row(100_dec, 22_dec, 100_dec),
         VatHandling::PartialReverseCharge,
         true,
         {.taxable = 100_dec, .vat = 22_dec, .reverse_charge_taxable = 100_dec, .reverse_charge_vat = 22_dec}},
        {"self invoice",
         head("ACQU"),
         purchase_row(100_dec, 22_dec, 100_dec),
         VatHandling::SelfInvoice,
         false,
         {.taxable = 100_dec, .vat = 22_dec, .self_invoice_taxable = 100_dec, .self_invoice_vat = 22_dec}},
        {"the causals count apart from the handling",
         head("RCHG"),
         purchase_row(100_dec, 22_dec, 100_dec),
         VatHandling::Immediate,
         false,
         {.taxable = 100_dec,
          .vat = 22_dec,
          .reverse_charge_causal_taxable = 100_dec,
          .reverse_charge_causal_vat = 22_dec}},
        {"self-invoice causal",
         head("AUTF"),
         purchase_row(100_dec, 22_dec, 100_dec),
         VatHandling::Immediate,
         false,
         {.taxable = 100_dec,
          .vat = 22_dec,
          .self_invoice_causal_taxable = 100_dec,
          .self_invoice_causal_vat = 22_dec}},
        {"EU self-invoice moves its taxable",
         head("VCEE", "F00001"),
         purchase_row(100_dec, 22_dec, 100_dec, EntryRowFlags::EuDocument),
         VatHandling::Immediate,
         false,
         {.taxable = 0_dec, .vat = 22_dec, .eu_self_invoiced_taxable = 100_dec}},
        {"EU row without a foreign supplier stays",
         head("VCEE"),
         purchase_row(100_dec, 22_dec, 100_dec, EntryRowFlags::EuDocument),
         VatHandling::Immediate,
         false,
         {.taxable = 100_dec, .vat = 22_dec}},
    };
    for (const Case& c : cases) {
        // Totals start empty for each case, because the call adds to them.
        VatRateTotals totals;
        add_row_to_vat_summary(rules, c.head, c.row, totals, c.handling, c.reverse_charge, causals);
        const VatRateTotals& e = c.expected;
        EXPECT_EQ(totals.taxable, e.taxable) << c.name;
        EXPECT_EQ(totals.vat, e.vat) << c.name;
        // In the half deductible purchase the debit of 1110 less the taxable of 1000 gives 110
        // here, and the 220 of VAT less that 110 leaves 110 in vat.
        EXPECT_EQ(totals.non_deductible, e.non_deductible) << c.name;
        // The move needs the foreign supplier: with the same causal and the same EU flag but a
        // blank supplier, the 100 stays in taxable.
        EXPECT_EQ(totals.eu_self_invoiced_taxable, e.eu_self_invoiced_taxable) << c.name;
        EXPECT_EQ(totals.deferred_vat, e.deferred_vat) << c.name;
        EXPECT_EQ(totals.cash_basis_vat, e.cash_basis_vat) << c.name;
        EXPECT_EQ(totals.split_payment_taxable, e.split_payment_taxable) << c.name;
        EXPECT_EQ(totals.split_payment_vat, e.split_payment_vat) << c.name;
        EXPECT_EQ(totals.reverse_charge_taxable, e.reverse_charge_taxable) << c.name;
        EXPECT_EQ(totals.reverse_charge_vat, e.reverse_charge_vat) << c.name;
        // The causal pairs are filled from the entry's causal even when the handling is Immediate,
        // and then the handling's own pairs stay at zero. A change to one group must not feed the
        // other.
        EXPECT_EQ(totals.reverse_charge_causal_taxable, e.reverse_charge_causal_taxable) << c.name;
        EXPECT_EQ(totals.reverse_charge_causal_vat, e.reverse_charge_causal_vat) << c.name;
        EXPECT_EQ(totals.self_invoice_taxable, e.self_invoice_taxable) << c.name;
        EXPECT_EQ(totals.self_invoice_vat, e.self_invoice_vat) << c.name;
        EXPECT_EQ(totals.self_invoice_causal_taxable, e.self_invoice_causal_taxable) << c.name;
        EXPECT_EQ(totals.self_invoice_causal_vat, e.self_invoice_causal_vat) << c.name;
    }
}

// The deductible split is worked out on each row before adding. The first row's debit equals its
// taxable, so its 220 is all deductible. The second has 555.55 less 500.50, or 55.05, not
// deductible, and 110.11 less 55.05 leaves 55.06. The VAT is then 220 and 55.06, or 275.06.
TEST(VatRateTotals, RowsOfOneCodeAddUp) {
    const CompanyRules rules = euro_rules();
    VatRateTotals totals;
    add_row_to_vat_summary(rules, head("ACQU"), purchase_row(1000_dec, 220_dec, 1000_dec), totals,
                           VatHandling::Immediate, false, causals);
    add_row_to_vat_summary(rules, head("ACQU"), purchase_row(500.50_dec, 110.11_dec, 555.55_dec), totals,
                           VatHandling::Immediate, false, causals);
    EXPECT_EQ(totals.taxable, 1500.50_dec);
    EXPECT_EQ(totals.non_deductible, 55.05_dec);
    EXPECT_EQ(totals.vat, 275.06_dec);
}

// The same totals are added twice, to a record of an ordinary code and to one of an EU code
// outside the lists, to show what the two flags change.
TEST(VatRateTotals, ASummaryRecordTakesThePeriodsPartsInTheYearsHalf) {
    const CompanyRules rules = euro_rules();
    // The parts that are set have different amounts, so a figure copied from the wrong part shows
    // as a wrong number.
    VatRateTotals totals{.taxable = 1000_dec,
                         .vat = 200_dec,
                         .non_deductible = 20_dec,
                         .eu_self_invoiced_taxable = 300_dec,
                         .deferred_vat = 50_dec,
                         .reverse_charge_taxable = 70_dec,
                         .reverse_charge_causal_taxable = 80_dec,
                         .cash_basis_vat = 60_dec,
                         .split_payment_taxable = 90_dec,
                         .split_payment_vat = 9_dec};
    TBPIRecord ordinary;
    // A figure already in the record, to show that the 1000 is added to it and does not replace
    // it.
    ordinary.period_taxable.second = 1.50_dec;
    add_to_vat_summary_record(rules, AccountCurrency::Euro, totals, false, false, ordinary);
    EXPECT_EQ(ordinary.period_taxable.second, 1001.50_dec) << "the running figures go on";
    EXPECT_TRUE(ordinary.period_taxable.first.is_zero()) << "the other half stays";
    EXPECT_EQ(ordinary.period_vat.second, 200_dec);
    EXPECT_EQ(ordinary.period_non_deductible.second, 20_dec);
    EXPECT_EQ(ordinary.deferred_vat.second, 50_dec);
    EXPECT_EQ(ordinary.cash_basis_vat.second, 60_dec);
    EXPECT_EQ(ordinary.reverse_charge_taxable.second, 70_dec);
    // This field takes the 80 counted by causal, while the one above takes the 70 counted by
    // handling.
    EXPECT_EQ(ordinary.reverse_charge_self_invoiced.second, 80_dec);
    EXPECT_EQ(ordinary.split_payment_taxable.second, 90_dec);
    EXPECT_EQ(ordinary.split_payment_vat.second, 9_dec);
    // For an ordinary code the 300 of EU self-invoices in the totals goes neither here nor into
    // the taxable, which stayed at 1001.50.
    EXPECT_TRUE(ordinary.period_eu_taxable.second.is_zero());
    EXPECT_TRUE(ordinary.period_out_of_scope.second.is_zero());

    // An EU code outside the lists: its self-invoices join the taxable, and all of it is out of scope.
    TBPIRecord eu;
    add_to_vat_summary_record(rules, AccountCurrency::Euro, totals, true, true, eu);
    // The 1000 of taxable and the 300 that the rows had moved out are joined again here, while the
    // two fields below keep them apart.
    EXPECT_EQ(eu.period_taxable.second, 1300_dec);
    EXPECT_EQ(eu.period_eu_taxable.second, 1000_dec);
    EXPECT_EQ(eu.period_eu_self_invoiced.second, 300_dec);
    EXPECT_EQ(eu.period_out_of_scope.second, 1300_dec);
    EXPECT_EQ(eu.period_vat.second, 200_dec);
    // The totals hold a deferred VAT of 50, which is dropped for an EU code.
    EXPECT_TRUE(eu.deferred_vat.second.is_zero()) << "EU entries keep no chargeability parts";
}

} // namespace
