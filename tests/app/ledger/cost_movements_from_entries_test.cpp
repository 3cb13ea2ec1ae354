// The amounts that a journal entry's sides bring to their cost centres when a procedure or an import stores the entry:
// the same that the journal window marks its rows against, so that an entry's movement agrees with its marks.
#include "app/ledger/cost_centres/movements_from_entries.h"
#include "records/ledger/dbpn.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::string_view books = R"(TBAI code=22 description="Aliquota 22%" rate=22
TBAI code=22I description="22% indetraibile a metà" rate=22 non_deductible=50
TBCC code=ACQ description="Fattura di acquisto" type=2
TBCC code=VEN description="Fattura di vendita" type=4
TBCC code=COR description="Corrispettivi" type=6
)";

Amount euro(std::string_view text) {
    Amount value{};
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, value));
    return value;
}

template <class Head, class Row>
ArchiveDesc entry(EntryType type, std::string_view causal, const std::vector<Row>& rows) {
    Head head{};
    head.type = type;
    head.causal = Text<4>(causal);
    ArchiveDesc journal;
    journal.code = DBPNRecord::archive_code;
    journal.window.record_kind = static_cast<int>(type);
    journal.window.record.assign(sizeof head, 0);
    std::memcpy(journal.window.record.data(), &head, sizeof head);
    journal.window.rows.assign(rows.size() * sizeof(Row), 0);
    std::memcpy(journal.window.rows.data(), rows.data(), rows.size() * sizeof(Row));
    journal.window.rows_in_use = journal.window.rows_allocated = static_cast<int>(rows.size());
    return journal;
}

VatEntryRow vat_row(std::string_view taxable, std::string_view vat, std::string_view code) {
    VatEntryRow row{};
    row.counter_account = "21.01.001";
    row.taxable = euro(taxable);
    row.vat = euro(vat);
    row.vat_code = Text<4>(code);
    return row;
}

std::vector<std::string> shown(const std::vector<EntrySide>& sides) {
    std::vector<std::string> texts;
    for (const EntrySide& side : sides)
        texts.push_back(std::string(side.account.trimmed()) + " " + std::to_string(side.side) + " " +
                        DNToText(side.amount));
    return texts;
}

TEST(CostMovementsFromEntries, ASideBringsTheAmountThatTheWindowMarks) {
    TestCompany company(books);

    GeneralEntryRow transfer{};
    transfer.debit = "21.01.001";
    transfer.credit = "30.01.001";
    transfer.debit_amount = transfer.credit_amount = euro("50");
    TakingsEntryRow takings{};
    takings.counter_account = "30.01.001";
    takings.gross = euro("122");
    takings.vat_code = "22";

    const struct {
        const char* what;
        ArchiveDesc journal;
        std::vector<std::string> sides;
    } cases[] = {
        {"a general row has both sides",
         entry<GeneralEntry, GeneralEntryRow>(EntryType::General, "GIR", {transfer}),
         {"21.01.001 1 50,00", "30.01.001 2 50,00"}},
        {"a purchase bears the VAT that cannot be deducted",
         entry<VatEntry, VatEntryRow>(EntryType::VatDocument, "ACQ",
                                      {vat_row("100", "22", "22I"), vat_row("100", "22", "22")}),
         {"21.01.001 1 111,00", "21.01.001 1 100,00"}},
        {"a sale's revenue bears no VAT",
         entry<VatEntry, VatEntryRow>(EntryType::VatDocument, "VEN", {vat_row("100", "22", "22I")}),
         {"21.01.001 1 100,00"}},
        {"takings lose the VAT they include",
         entry<TakingsEntry, TakingsEntryRow>(EntryType::Takings, "COR", {takings}),
         {"30.01.001 1 100,00"}},
    };
    for (const auto& tried : cases)
        EXPECT_EQ(shown(entry_cost_sides(tried.journal)), tried.sides) << tried.what;
}

} // namespace
