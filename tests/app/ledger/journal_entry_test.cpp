// An entry shown in the journal's record window and gathered again: every row, past the first page too, the head's
// fields in the type's layout, the instalments a document carries, and the lock of an entry made by a procedure.
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/ledger/journal/journal_state.h"
#include "app/ledger/journal/journal_window.h"
#include "framework/ui/dialogs/dialog.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/journal_window.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

class JournalWindow : public EmptyArchiveProgram {
protected:
    JournalWindow() {
        window = std::make_unique<DialogDriver>(open_table("DBPN"_cc, RecordCommand::New));
        driver.call([&] { archive = find_archive_desc("DBPN"_cc); });
    }

    /// The entry as the database gives it back, shown as the record window shows a stored record.
    template <class Entry, class Row>
    void show(const Entry& entry, const std::vector<Row>& rows) {
        driver.call([&] {
            choose_record_type(*archive, Entry::record_kind);
            archive->window.record.assign(archive->largest_record, 0);
            std::memcpy(archive->window.record.data(), &entry, sizeof entry);
            archive->window.rows.assign(rows.size() * sizeof(Row), 0);
            std::memcpy(archive->window.rows.data(), rows.data(), rows.size() * sizeof(Row));
            archive->window.rows_in_use = static_cast<int>(rows.size());
            archive->window.page_count = (archive->window.rows_in_use - 1) / rows_per_page + 1;
            ASSERT_TRUE(prepare_page_rows(*archive, archive->window.page_count));
            ASSERT_OK(load_entry_into_forms(journal_state(*archive), *archive, false));
            const OpenRecordWindow open = open_record_window(*archive);
            load_rows_page(*archive, open.window, *open.dialog, true);
            WMItemOp(*open.dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
        });
    }

    /// What the window would send once "Accetta" is pressed.
    template <class Entry, class Row>
    void gather(Entry& entry, std::vector<Row>& rows) {
        driver.call([&] {
            const OpenRecordWindow open = open_record_window(*archive);
            store_rows_page(*archive, *open.dialog);
            ASSERT_OK(collect_entry_from_forms(journal_state(*archive), *archive));
            std::memcpy(&entry, archive->window.record.data(), sizeof entry);
            rows.resize(archive->window.rows_in_use);
            std::memcpy(rows.data(), archive->window.rows.data(), rows.size() * sizeof(Row));
        });
    }

    std::unique_ptr<DialogDriver> window;
    ArchiveDesc* archive = nullptr;
};

TEST_F(JournalWindow, AnEuDocumentGoesBackWithEveryRowAndItsInstalments) {
    EuEntry entry{};
    entry.type = EntryType::EuDocument;
    entry.date = DayNumber(45000);
    entry.causal = Text<4>("FA");
    entry.party = Text<10>("F00001");
    entry.currency = Text<2>("US");
    entry.document_ref = Text<16>("DOC-7");
    entry.instalments[0] = {DayNumber(45030), {Amount::from_units(61000, 2), Amount::from_units(61000, 2)}};
    entry.instalments[1] = {DayNumber(45060), {Amount::from_units(61000, 2), Amount::from_units(61000, 2)}};
    std::vector<EuEntryRow> rows(130);
    for (int n = 0; n < 130; ++n) {
        rows[n].counter_account = Text<10>(n % 2 == 0 ? "20.01.001" : "20.01.002");
        rows[n].taxable = Amount::from_units(100 * (n + 1), 2);
        rows[n].vat_code = Text<4>("22");
    }
    show(entry, rows);

    FormDriver head(driver, *window);
    EXPECT_EQ(head.text("MOCF"), "F00001");
    driver.call([&] {
        EXPECT_EQ(archive->window.page_count, 2);
        // The stored instalments are the table that the window starts from.
        EXPECT_TRUE(journal_state(*archive).instalments.built);
        EXPECT_EQ(journal_state(*archive).instalments.table[1].due, DayNumber(45060));
    });

    EuEntry sent{};
    std::vector<EuEntryRow> sent_rows;
    gather(sent, sent_rows);
    ASSERT_EQ(sent_rows.size(), 130u);
    EXPECT_EQ(sent_rows[129].counter_account.trimmed(), "20.01.002");
    EXPECT_EQ(sent_rows[129].taxable, Amount::from_units(13000, 2));
    EXPECT_EQ(sent_rows[100].taxable, Amount::from_units(10100, 2));
    EXPECT_EQ(sent.type.get(), EntryType::EuDocument);
    EXPECT_EQ(sent.party.trimmed(), "F00001");
    EXPECT_EQ(sent.currency.trimmed(), "US");
    // Without a payment term the table goes back as it came; what no form shows goes back too.
    EXPECT_EQ(sent.instalments[1].due, DayNumber(45060));
    EXPECT_EQ(sent.instalments[1].amount.first, Amount::from_units(61000, 2));
}

TEST_F(JournalWindow, AGeneralRowWithOneAccountKeepsItAndAnEntryOfAProcedureIsLocked) {
    GeneralEntry entry{};
    entry.type = EntryType::General;
    entry.date = DayNumber(45000);
    entry.flags = EntryFlags::ByProcedure;
    std::vector<GeneralEntryRow> rows(2);
    rows[0].credit = Text<10>("10.01.001");
    rows[0].credit_amount = Amount::from_units(5000, 2);
    rows[1].debit = Text<10>("05.01.001");
    rows[1].debit_amount = Amount::from_units(5000, 2);
    show(entry, rows);

    driver.call([&] {
        EXPECT_EQ(journal_state(*archive).lock_reason, msg::entry_made_by_procedure);
        EXPECT_EQ(archive->window.access_code, msg::entry_made_by_procedure.value());
        DialogObject& dialog = *open_record_window(*archive).dialog;
        WMItemOp(dialog, "AUTO"_cc, WGet);
        EXPECT_EQ(dialog.data<JournalWindowData>().auto_.get(), 1u);
        WMItemOp(dialog, "BOLL"_cc, WGet);
        EXPECT_EQ(dialog.data<JournalWindowData>().boll.get(), 0u);
    });

    GeneralEntry sent{};
    std::vector<GeneralEntryRow> sent_rows;
    gather(sent, sent_rows);
    ASSERT_EQ(sent_rows.size(), 2u);
    EXPECT_EQ(sent_rows[0].debit.trimmed(), "#");
    EXPECT_EQ(sent_rows[0].credit.trimmed(), "10.01.001");
    EXPECT_EQ(sent_rows[1].credit.trimmed(), "#");
    EXPECT_EQ(sent_rows[1].debit_amount, Amount::from_units(5000, 2));
}

TEST_F(JournalWindow, ARowTakesTheWildcardAndCodesThatItsProcedureJudges) {
    // "#" is the side that a row does not use: no archive holds it, and the form takes it all the same.
    FormDriver rows(driver, *window, "FM02");
    rows.enter("C/Dare", "#", 1);
    rows.enter("C/Avere", "C00042", 1);
    driver.key("Tab");
    EXPECT_EQ(rows.text("C/Dare", 1), "#");
    EXPECT_EQ(rows.text("C/Avere", 1), "C00042");
}

} // namespace
