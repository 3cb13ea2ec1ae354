// What the journal's head shows beside the fields typed, in the program on its empty books: the name and balance of
// the account a row names, and the deferred VAT that a collection settles.
#include "app/ledger/journal/journal_head_fields.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbai.h"
#include "resources/ledger/journal_window.h"
#include "tests/app/support/first_start.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

/// The head form of a general movement, shown nowhere, with a journal state of its own.
class JournalHead : public EmptyArchiveProgram {
protected:
    void SetUp() override {
        driver.call([&] {
            const FormDef* form = FMLoadForm(2521);
            ASSERT_NE(form, nullptr);
            head = FMNewFormView(WindowId::None, *form, {});
        });
    }
    void TearDown() override {
        driver.call([&] { FMDisposeFormView(head); });
    }

    std::string text(FourCharCode field) {
        std::string shown;
        driver.call([&] { shown = std::string(field_value<Text<40>>(*head, field).trimmed()); });
        return shown;
    }
    Amount amount(FourCharCode field) {
        Amount shown;
        driver.call([&] { shown = field_value<Amount>(*head, field); });
        return shown;
    }

    JournalEditState state;
    std::shared_ptr<FormView> head;
};

TEST_F(JournalHead, SummaryOfEachKindOfCode) {
    driver.call([&] {
        DBCFRecord party;
        party.code = Text<6>("C00001");
        party.name = Text<40>("Ferramenta Alfa Srl");
        party.totals[0].latest.balance = 1220.00_dec;
        party.totals[1].latest.balance = 15.00_dec; // the previous year's, which the current one does not show
        ASSERT_OK(db::append(party));
        DBSKRecord card;
        card.code = Text<10>("30.01.001");
        card.description = Text<40>("Vendite");
        card.level = AccountLevel::SubAccount;
        card.totals[0].latest.balance = -1000.00_dec;
        ASSERT_OK(db::append(card));
    });
    const struct {
        const char* code;
        int side;
        const char* name;
        Amount balance;
    } cases[] = {
        {"C00001", 0, "Ferramenta Alfa Srl", 1220.00_dec},
        {"30.01.001", 1, "Vendite", -1000.00_dec},
        {"#", 0, "Diversi", 0.00_dec},
        {"C00099", 1, "", 0.00_dec}, // a customer that does not exist
        {"30", 0, "", 0.00_dec},     // a group takes no postings
        {"", 1, "", 0.00_dec},
    };
    for (const auto& c : cases) {
        // What a code before it showed must go.
        driver.call([&] {
            set_field_value(*head, c.side == 0 ? "MOKD"_cc : "MOKA"_cc, Text<40>("stale"));
            set_field_value(*head, c.side == 0 ? "MSLD"_cc : "MSLA"_cc, Amount(9.99_dec));
            show_account_summary(state, *head, Text<10>(c.code), c.side);
        });
        EXPECT_EQ(text(c.side == 0 ? "MOKD"_cc : "MOKA"_cc), c.name) << "'" << c.code << "'";
        EXPECT_EQ(amount(c.side == 0 ? "MSLD"_cc : "MSLA"_cc), c.balance) << "'" << c.code << "'";
    }
}

TEST_F(JournalHead, PreviousYearLeftOnTheBalanceSheetAndOnCustomers) {
    driver.call([&] {
        const auto card = [](const char* code, AccountLevel level, AccountNature nature) {
            DBSKRecord record;
            record.code = Text<10>(code);
            record.level = level;
            record.nature = nature;
            record.totals[0].latest.balance = 50.00_dec;
            record.totals[1].latest.debit = 300.00_dec;
            record.totals[1].latest.credit = 100.00_dec;
            return record;
        };
        ASSERT_OK(db::append(card("01", AccountLevel::Group, AccountNature::Assets)));
        ASSERT_OK(db::append(card("01.01.001", AccountLevel::SubAccount, AccountNature::Assets)));
        ASSERT_OK(db::append(card("30", AccountLevel::Group, AccountNature::Revenues)));
        ASSERT_OK(db::append(card("30.01.001", AccountLevel::SubAccount, AccountNature::Revenues)));
        DBCFRecord party;
        party.code = Text<6>("F00001");
        party.totals[0].latest.balance = -500.00_dec;
        party.totals[1].latest.credit = 80.00_dec;
        ASSERT_OK(db::append(party));
    });
    const auto balance = [&](const char* code, bool two_years, int adds_previous) {
        Amount shown;
        driver.call([&] {
            SystemStatus& status = session().status;
            status.flags = two_years ? status.flags.get() | StatusFlags::TwoYearsOpen
                                     : status.flags.get() & ~StatusFlags::TwoYearsOpen;
            status.adds_previous_balance = static_cast<std::int16_t>(adds_previous);
            show_account_summary(state, *head, Text<10>(code), 0);
            shown = field_value<Amount>(*head, "MSLD"_cc);
        });
        return shown;
    };
    EXPECT_EQ(balance("01.01.001", true, 1), 250.00_dec); // an asset carries its balance over
    EXPECT_EQ(balance("30.01.001", true, 1), 50.00_dec);  // a revenue starts afresh
    EXPECT_EQ(balance("F00001", true, 1), -580.00_dec);
    EXPECT_EQ(balance("01.01.001", true, 0), 50.00_dec);  // the company does not ask for it
    EXPECT_EQ(balance("01.01.001", false, 1), 50.00_dec); // the previous year is closed
}

TEST_F(JournalHead, CollectionTakesTheDeferredVatOfItsOpenItem) {
    RecordId deferred = 0;
    driver.call([&] {
        DBFDRecord item;
        item.party = Text<6>("C00001");
        item.year = Text<2>("26");
        item.document_number = Text<10>("15");
        item.vat = {{}, 220.00_dec};
        item.balance = {{}, 120.00_dec};
        deferred = db::append(item).value();
    });
    ASSERT_GT(deferred, 0);
    const std::string key = "C0000126" + std::string(Text<10>("15").view());
    const auto link = [&](VatHandling handling, bool number_only) {
        driver.call([&] {
            TBCCRecord causal;
            causal.vat_handling = handling;
            state.causal = causal;
            set_field_value(*head, "MOFD"_cc, Int32(0));
            set_field_value(*head, "MOTV"_cc, Amount{});
            link_deferred_vat_item(state, *head, bytes_of(key), number_only);
        });
    };
    const auto linked = [&] {
        std::int32_t number = 0;
        driver.call([&] { number = field_value<Int32>(*head, "MOFD"_cc).get(); });
        return number;
    };

    link(VatHandling::DeferredSettlement, false);
    EXPECT_EQ(linked(), deferred);
    EXPECT_EQ(amount("MOTV"_cc), 120.00_dec); // what is still due, not the invoice's VAT

    link(VatHandling::CashBasisSettlement, true);
    EXPECT_EQ(linked(), deferred);
    EXPECT_EQ(amount("MOTV"_cc), 0.00_dec);

    // A collection that settles no deferred VAT links none.
    link(VatHandling::Immediate, false);
    EXPECT_EQ(linked(), 0);
    EXPECT_EQ(amount("MOTV"_cc), 0.00_dec);

    // Typing the link is open only to a collection that settles deferred VAT.
    bool open_for_settlement = false, open_otherwise = true;
    driver.call([&] {
        const int mofd = head->field_index("MOFD"_cc);
        state.causal->vat_handling = VatHandling::DeferredSettlement;
        set_deferred_vat_access(state, *head, true);
        open_for_settlement = !head->is_protected(mofd);
        state.causal->vat_handling = VatHandling::Immediate;
        set_deferred_vat_access(state, *head, true);
        open_otherwise = !head->is_protected(mofd) || !head->is_protected(head->field_index("MOTV"_cc));
    });
    EXPECT_TRUE(open_for_settlement);
    EXPECT_FALSE(open_otherwise);
}

/// A partial reverse charge's instalments leave out the VAT of the rows that the integration entry takes over, on
/// whichever page of rows they stand.
TEST_F(JournalHead, InstalmentsOfAPartialReverseChargeLeaveOutTheIntegratedVat) {
    ArchiveDesc archive;
    std::shared_ptr<FormView> rows;
    driver.call([&] {
        for (const auto& [code, reverse] : {std::pair{"22", YesNo::No}, std::pair{"RC22", YesNo::Yes}}) {
            TBAIRecord vat_code;
            vat_code.code = Text<4>(code);
            vat_code.rate = 22.00_dec;
            vat_code.needs_reverse_charge = reverse;
            ASSERT_OK(db::append(vat_code));
        }
        FMDisposeFormView(head);
        head = FMNewFormView(WindowId::None, *FMLoadForm(2523), {});
        rows = FMNewFormView(WindowId::None, *FMLoadForm(2524), {});
        set_field_value(*head, "MOCF"_cc, Text<10>("F00001"));
        set_field_value(*head, "MOTM"_cc, Amount(300.00_dec));
        set_field_value(*head, "MOTV"_cc, Amount(66.00_dec));
        // The page shown: a row at the ordinary rate and one whose code asks for the reverse charge.
        set_row_value(*rows, "RNCP"_cc, 0, Text<10>("04.05.001"));
        set_row_value(*rows, "RNCI"_cc, 0, Text<4>("22"));
        set_row_value(*rows, "RNIV"_cc, 0, Amount(22.00_dec));
        set_row_value(*rows, "RNCP"_cc, 1, Text<10>("04.05.002"));
        set_row_value(*rows, "RNCI"_cc, 1, Text<4>("RC22"));
        set_row_value(*rows, "RNIV"_cc, 1, Amount(22.00_dec));
        // The second page, in the window's store: another reverse-charge row, and a row with no counter-account.
        archive.window.page_count = 2;
        archive.page_row_width = sizeof(VatRowsRow);
        archive.page_row_stride = sizeof(VatRowsRow);
        archive.window.page_rows_allocated = 2 * journal_form_rows;
        archive.window.page_rows.assign(archive.window.page_rows_allocated * sizeof(VatRowsRow), 0);
        VatRowsRow kept{};
        kept.rncp = Text<10>("04.05.003");
        kept.rnci = Text<4>("RC22");
        kept.rniv = 22.00_dec;
        VatRowsRow empty{};
        empty.rnci = Text<4>("RC22");
        empty.rniv = 100.00_dec;
        std::memcpy(archive.window.page_rows.data() + journal_form_rows * sizeof(VatRowsRow), &kept, sizeof kept);
        std::memcpy(archive.window.page_rows.data() + (journal_form_rows + 1) * sizeof(VatRowsRow), &empty,
                    sizeof empty);
        state.archive = &archive;
    });
    const auto vat_for = [&](VatHandling handling) {
        Amount vat;
        driver.call([&] {
            set_number(*head, "MOGI"_cc, static_cast<int>(handling));
            const InstalmentTotals totals = instalment_totals(state, EntryType::VatDocument, *head, rows.get());
            EXPECT_EQ(totals.taxable.second, 300.00_dec);
            vat = totals.vat.second;
        });
        return vat;
    };
    EXPECT_EQ(vat_for(VatHandling::PartialReverseCharge), 22.00_dec);
    EXPECT_EQ(vat_for(VatHandling::Immediate), 66.00_dec);
    EXPECT_EQ(vat_for(VatHandling::ReverseCharge), 0.00_dec);
    driver.call([&] {
        state.archive = nullptr;
        FMDisposeFormView(rows);
    });
}

} // namespace
