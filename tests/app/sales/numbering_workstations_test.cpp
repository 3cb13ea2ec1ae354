// Two workstations that make invoices of one type definitive at the same time: each number is used once, none is
// skipped, on either engine.
#include "app/sales/documents/definitive.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/rules/document_records.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/processes.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

constexpr std::string_view additions = R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1 vat_number=01234567897
DBMG code=ART description="Articolo" unit=PZ vat_code=22
)";

std::string books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

/// An invoice of one row of 100,00 at 22 %, paid at once, stored as its window stores it: without a number.
db::WithRows<DBDFRecord> invoice() {
    db::WithRows<DBDFRecord> made;
    made.record.type = "FT";
    made.record.kind = DocumentKind::Invoice;
    made.record.date = DTDayFromYMD(2026, 3, 15);
    made.record.customer = "C00001";
    made.record.accounting_causal = "FV";
    made.record.is_intra_eu = YesNo::No;
    DBRIRow& row = made.rows.emplace_back();
    row.article = "ART";
    row.unit = "PZ";
    row.quantity = Quantity::from_units(1, 0);
    row.unit_price = {{}, Amount::from_units(100, 0)};
    row.vat_code = "22";
    row.vat_rate = Percent::from_units(22, 0);
    row.counter_account = "30.01.001";
    const DocumentFigures figures = must(compute_stored_document_figures(
        company_rules(), document_summary_settings(), made.record, made.rows, nullptr, false, AccountCurrency::Euro));
    store_row_figures(figures.rows[0], made.rows[0]);
    DueDateCache none;
    store_document_figures(figures, none, made.record);
    return made;
}

class NumberingWorkstations : public testing::TestWithParam<EngineKind> {
protected:
    NumberingWorkstations() {
        company.change(
            [](SystemStatus& status) { status.flags = status.flags.get() | StatusFlags::IntegratedAccounting; });
    }

    TestCompany company{books(), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, NumberingWorkstations, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(NumberingWorkstations, FiftyInvoicesEachUseTheNumbersOneToAHundredOnce) {
    constexpr int each = 50;
    QRMLogout();
    const auto confirm_invoices = [&](Child& self) {
        company.database.log_in();
        TBTDRecord type{};
        must(db::find(type, DocumentTypeKey::by_code, Text<2>("FT")));
        int waits = 0;
        // A workstation without a window waits a moment between tries, as the box would.
        const NumberingWait wait = [&waits] {
            ++waits;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        };
        for (int n = 0; n < each; ++n) {
            db::Request<DBDFRecord> stored;
            static_cast<db::WithRows<DBDFRecord>&>(stored) = invoice();
            const RecordId id = must(stored.insert());
            DefinitiveDocument document{.id = id, .head = stored.record, .rows = stored.rows};
            NumberingLock numbering;
            if (must(lock_document_numbering(type, numbering, wait)) <= 0)
                throw std::runtime_error("no lock");
            const DefinitiveOutcome outcome = store_definitive_document(document, numbering);
            unlock_tbtd_numbering(numbering, outcome.number_used(), document.head.date);
            must(outcome.result);
            self.report(outcome.number);
        }
        self.report(-waits);
    };
    Child workstations[] = {Child(confirm_invoices), Child(confirm_invoices)};

    std::multiset<int> numbers;
    int waits = 0;
    for (Child& workstation : workstations) {
        while (const auto number = workstation.next_report())
            if (*number > 0)
                numbers.insert(*number);
            else
                waits -= *number;
        ASSERT_TRUE(workstation.succeeded());
    }
    EXPECT_GT(waits, 0) << "the two met at the type's lock";
    ASSERT_EQ(numbers.size(), 2u * each);
    for (int number = 1; number <= 2 * each; ++number)
        EXPECT_EQ(numbers.count(number), 1u) << number;
    company.database.log_in();
    TBTDRecord type{};
    must(db::find(type, DocumentTypeKey::by_code, Text<2>("FT")));
    EXPECT_EQ(type.last_number.get(), 2 * each);
    std::set<int> stored;
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_document_number);
    for (const DBDFRecord& document : documents)
        stored.insert(document.number.get());
    ASSERT_OK(documents.status());
    EXPECT_EQ(stored.size(), 2u * each) << "each document has a number of its own";
}

} // namespace
