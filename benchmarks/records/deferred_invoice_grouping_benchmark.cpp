// The figures of the month's deferred invoices: a firm with ten times the notes and the customers may wait at most
// twelve times as long for its notes to be grouped and its invoices built, because the notes are grouped by their key,
// not each compared with every later one, and each invoice is built from its own notes only. The run with the
// database is sales.month_invoicing.
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "framework/runtime/dates.h"
#include "records/rules/deferred_invoices.h"
#include "tests/records/euro_company.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int rows_per_note = 10;

AmountPair in_euro(int cents) { return {{}, Amount::from_units(cents, 2)}; }

struct Month {
    std::vector<DBDFRecord> notes;
    std::vector<std::vector<DBRIRow>> rows;
    std::vector<DeferredInvoiceEntry> entries;
};

/// The notes of the month, each customer's spread over it, each with ten rows at two rates.
Month month_of(int notes, int customers) {
    Month month;
    for (int n = 0; n < notes; ++n) {
        DBDFRecord note{};
        note.head.number = n + 1;
        note.kind = DocumentKind::DeliveryNote;
        note.number = n + 1;
        note.date = DTDayFromYMD(2026, 3, 1 + n % 28);
        note.customer = Text<6>("C" + std::to_string(10000 + n % customers));
        note.payment_term = Text<8>("RB");
        note.customer_bank = Text<6>("B" + std::to_string(n % customers));
        note.groups_delivery_notes = YesNo::Yes;
        note.to_invoice = YesNo::Yes;
        note.charges_expenses = YesNo::Yes;
        note.transport_charges = in_euro(500);
        std::vector<DBRIRow> rows;
        for (int r = 0; r < rows_per_note; ++r) {
            DBRIRow row{};
            row.article = Text<16>("ART" + std::to_string(r));
            row.quantity = Quantity::from_units(1 + r % 4, 0);
            row.unit_price = in_euro(1000 + 37 * r + n % 11);
            row.discount = Text<12>(r % 3 == 0 ? "10+5" : "");
            row.vat_code = Text<4>(r % 2 ? "22" : "10");
            row.vat_rate = Percent::from_units(r % 2 ? 22 : 10, 0);
            rows.push_back(row);
        }
        month.entries.push_back(deferred_invoice_entry(note, PaymentKind::BankReceipt, false));
        month.notes.push_back(note);
        month.rows.push_back(std::move(rows));
    }
    return month;
}

TBPGRecord bank_receipts() {
    TBPGRecord term{};
    term.code = Text<8>("RB");
    term.kind = PaymentKind::BankReceipt;
    term.instalment_count = 2;
    term.split = InstalmentSplit::Equal;
    term.due_day_kind = DueDayKind::Regular;
    term.intervals[0] = 30;
    term.intervals[1] = 30;
    return term;
}

/// Groups the month's notes and builds every invoice with its rows, totals and instalments.
double invoice_month(int notes, int customers) {
    const Month month = month_of(notes, customers);
    CompanyRules rules = euro_rules();
    rules.stamp_brackets[0] = {in_euro(1000000), in_euro(200)};
    rules.bank_receipt_charge = in_euro(150);
    TBTDRecord type{};
    type.code = Text<2>("02");
    type.kind = DocumentKind::Invoice;
    const TBPGRecord term = bank_receipts();
    const NoteReferenceTexts texts{"DdT nr. ", " del "};

    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::vector<std::size_t>> groups = group_delivery_notes(month.entries);
    std::int32_t number = 0;
    for (const std::vector<std::size_t>& group : groups) {
        DeferredInvoice invoice;
        invoice.head = start_deferred_invoice(month.notes[group.front()],
                                              {.type = &type, .number = ++number, .date = DTDayFromYMD(2026, 3, 31)});
        for (const std::size_t note : group) {
            if (note != group.front())
                add_note_charges(rules, month.notes[note], invoice.head);
            invoice.rows.push_back(note_reference_row(texts, month.notes[note]));
            invoice.rows.insert(invoice.rows.end(), month.rows[note].begin(), month.rows[note].end());
        }
        if (complete_deferred_invoice(rules, {.term = &term}, invoice) != ok)
            return -1;
        benchmark::DoNotOptimize(invoice);
    }
    const double seconds = seconds_since(start);
    if (number != customers)
        return -1; // every customer's notes make one invoice, or the grouping is not what is measured
    std::printf("rules.deferred_invoice_grouping %d notes of %d customers: %.4f s\n", notes, customers, seconds);
    return seconds;
}

const Comparison
    month_invoicing("rules.deferred_invoice_grouping", 12.0,
                    measured_once("rules.deferred_invoice_grouping", "2,000 notes of 10 rows for 200 customers",
                                  [] { return fastest_of(3, [] { return invoice_month(2000, 200); }); }),
                    measured_once("rules.deferred_invoice_grouping", "200 notes of 10 rows for 20 customers",
                                  [] { return fastest_of(3, [] { return invoice_month(200, 20); }); }));

} // namespace
