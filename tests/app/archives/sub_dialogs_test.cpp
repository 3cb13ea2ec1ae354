// The sub-dialogs through which a handler asks for description rows, a kit quantity, base times height or the date of
// an invoice from a receipt; the handler lives here, as no archive uses them yet.
#include "app/archives/sub_dialogs.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/sales/dbsn.h"
#include "resources/resources.h"
#include "tests/app/support/sub_dialog_test.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

// The resources are registered before the procedure table is returned, so a single call can
// initialise the fixture's driver with both in place.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

/// For looking at: build/screenshots/NAME.png.
void shoot(Driver& driver, const DialogDriver& window, const std::string& name) {
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
}

// Rows count from 0 here, while the form's RIGA counts from 1. The padding is trimmed so that a
// row can be compared with plain text.
std::string row_text(const SubDialogState& state, int row) { return std::string(state.rows[row].trimmed()); }

TEST(DescriptionText, FlowsIntoRowsOf40MovingAWordThatARowsEndWouldCut) {
    int used = 0;
    // 45 characters; "consegna" runs over the 40th.
    const std::string text = "Merce resa franco magazzino, salvo consegna entro";
    const auto rows = flow_description_text(text, &used);
    ASSERT_TRUE(rows);
    EXPECT_EQ(used, 2);
    EXPECT_EQ((*rows)[0].trimmed(), "Merce resa franco magazzino, salvo");
    EXPECT_EQ((*rows)[1].trimmed(), "consegna entro");
    EXPECT_TRUE((*rows)[2].is_blank());

    // A word of 40 letters has nowhere to go and is cut.
    const auto long_word = flow_description_text(std::string(45, 'x'), &used);
    ASSERT_TRUE(long_word);
    // 40 of the 45 letters fill the first row and the other 5 go on in the second.
    EXPECT_EQ((*long_word)[1].trimmed(), "xxxxx");

    // 15 rows of 40 hold exactly 600 characters.
    EXPECT_TRUE(flow_description_text(std::string(600, 'a')));
    EXPECT_FALSE(flow_description_text(std::string(601, 'a'))); // 16 rows do not fit
    // The length alone does not decide. The first word fills 14 rows and 20 places of the
    // fifteenth; the 30 letters after the space do not fit in the 19 that remain and would need a
    // sixteenth row.
    EXPECT_FALSE(flow_description_text(std::string(14 * 40 + 20, 'a') + " " + std::string(30, 'b')));
}

// The opposite of the flow: the rows are joined at their full width of 40, so that a short row
// keeps its place, and the first blank row ends the text.
TEST(DescriptionText, IsTheRowsUpToTheFirstBlankOneAllFifteenOfThem) {
    SubDialogState state;
    for (auto& row : state.rows)
        row = std::string(40, 'r');
    // With no blank row to stop at, the text must end after the fifteenth row: 15 * 40 = 600.
    EXPECT_EQ(description_text_of_rows(state).size(), 600u);
    state.rows[3] = "";
    state.rows[1] = "seconda";
    // "seconda" is padded with 33 spaces to 40 because another row follows it. Row 3 is blank, so
    // the filled rows after it are left out.
    EXPECT_EQ(description_text_of_rows(state),
              std::string(40, 'r') + "seconda" + std::string(33, ' ') + std::string(40, 'r'));
}

// Opens a sub-dialog on an archive that the test owns and records in heard which events its
// handler receives. Tests set up the state given by sub_dialogs(archive), work the dialog, then
// check both that state and heard.
class SubDialogs : public SubDialogTest {
protected:
    SubDialogs() : SubDialogTest("DBDF"_cc) {
        // The members are built before this body runs, so the driver is ready to make the call.
        // The dictionary is closed in the destructor's body, while the driver still exists.
        driver.call([] { must(open_data_dictionary()); });
    }
    ~SubDialogs() override { close_data_dictionary(); }

    DialogDriver open(SubDialog kind) {
        // The result is dropped on purpose: a test learns how the dialog ended from heard and from
        // the shared state.
        driver.call([&] { (void)open_sub_dialog(archive, kind); });
        return DialogDriver(driver);
    }

    ArchiveDesc& archive = owner;
    Driver driver{dialog_main_proc(registered_procedures())};
};

TEST_F(SubDialogs, DescriptionRowsComeBackWithTheirFlagsAndAColumnButtonTurnsItsFlagOver) {
    SubDialogState& shared = sub_dialogs(archive);
    shared.rows[0] = "Prima riga";
    shared.row_flags[0] = PrintOn::Orders | PrintOn::Invoices;
    DialogDriver rows = open(SubDialog::DescriptionRows);
    FormDriver form(driver, rows);
    EXPECT_EQ(form.text("RIGA", 1), "Prima riga");
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/description-rows.png").string(), rows.window()); // for looking at
    // Nothing has been changed yet, so there is nothing to accept.
    EXPECT_FALSE(rows.is_enabled("Accetta"));

    // A column button turns its flag over in the rows as a whole, the empty second row included.
    // Row 0 starts with orders and invoices, loses and regains invoices, and gains lists; row 1
    // starts with none and ends with lists alone.
    rows.press("FT");
    rows.press("FT"); // twice: as it was
    rows.press("LI");
    form.enter("RIGA", "Seconda riga", 2);
    rows.press("Accetta");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "DESC"_cc}}));
    EXPECT_TRUE(has(archive.flags, ArchiveFlags::ChangedBySubDialog));
    EXPECT_EQ(row_text(shared, 1), "Seconda riga");
    EXPECT_EQ(shared.row_flags[0], PrintOn::Orders | PrintOn::Invoices | PrintOn::Lists);
    EXPECT_EQ(shared.row_flags[1], PrintOn::Lists);
}

// The dialog works on its own copy: neither the typed row nor the flag turned over by PROR may
// reach the shared state, and the archive is not marked as changed. The handler is still told, so
// that it can go on.
TEST_F(SubDialogs, AnnullaTellsTheHandlerAndChangesNothing) {
    SubDialogState& shared = sub_dialogs(archive);
    shared.rows[0] = "Resta";
    DialogDriver rows = open(SubDialog::DescriptionRows);
    FormDriver(driver, rows).enter("RIGA", "Cambiata", 1);
    rows.press("PROR");
    rows.press("Annulla");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogCancelled, "DESC"_cc}}));
    EXPECT_EQ(row_text(shared, 0), "Resta");
    EXPECT_EQ(shared.row_flags[0], PrintOn::None);
    EXPECT_FALSE(has(archive.flags, ArchiveFlags::ChangedBySubDialog));

    shared.result_quantity = Quantity::from_units(7, 0);
    DialogDriver kit = open(SubDialog::Kit);
    kit.press("Annulla");
    // Only the last event is compared, as the one from the first dialog is still in the list.
    EXPECT_EQ(heard.back(), (Heard{ArchiveEvent::SubDialogCancelled, "HMKT"_cc}));
}

TEST_F(SubDialogs, ASupplierOrdersRowsPrintOnlyOnOrdersAndLists) {
    // The code must be set before the dialog opens, since it decides which column buttons are
    // enabled.
    archive.code = "DBAQ"_cc;
    sub_dialogs(archive).row_flags[0] = PrintOn::Orders;
    DialogDriver rows = open(SubDialog::DescriptionRows);
    EXPECT_FALSE(rows.is_enabled("DT"));
    EXPECT_FALSE(rows.is_enabled("FT"));
    rows.press("LI");
    rows.press("Accetta");
    EXPECT_EQ(sub_dialogs(archive).row_flags[0], PrintOn::Orders | PrintOn::Lists);
}

TEST_F(SubDialogs, ADescriptionTooLongForFifteenRowsIsRefusedWithTheDialogOpen) {
    SubDialogState& shared = sub_dialogs(archive);
    for (auto& row : shared.rows)
        row = std::string(40, 'k');
    shared.row_flags[0] = PrintOn::Invoices;
    DialogDriver text = open(SubDialog::DescriptionText);
    EXPECT_EQ(text.text("DATA").size(), 600u); // all fifteen rows

    // Six more characters make 606, which cannot fit in 600. The refusal must leave the dialog
    // open and tell the handler nothing; the later Annulla is the first event it hears.
    text.enter("DATA", std::string(600, 'k') + " oltre");
    text.press("Accetta");
    ASSERT_TRUE(driver.alert());
    driver.answer("Correggi");
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(driver.find_window("Righe descrittive"));
    text.press("Annulla");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogCancelled, "DESC"_cc}}));
    EXPECT_EQ(row_text(shared, 14), std::string(40, 'k'));

    heard.clear();
    // Only the rows are emptied. The first row keeps its invoices flag, which the dialog starts
    // from.
    shared.rows = {};
    DialogDriver again = open(SubDialog::DescriptionText);
    again.enter("DATA", "Consegna al piano, citofonare a nome Rossi Mario");
    again.press("OR");
    shoot(driver, again, "description-text");
    again.press("Accetta");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "DESC"_cc}}));
    // "nome" ends at character 36 and the next word would end at 42, so the text breaks there.
    EXPECT_EQ(row_text(shared, 0), "Consegna al piano, citofonare a nome");
    EXPECT_EQ(row_text(shared, 1), "Rossi Mario");
    EXPECT_TRUE(shared.rows[2].is_blank());
    EXPECT_EQ(shared.row_flags[0], PrintOn::Orders | PrintOn::Invoices);
    // The text has one set of flags for the rows it fills: invoices from before and orders from
    // the button are given to the second row too, which had none.
    EXPECT_EQ(shared.row_flags[1], PrintOn::Orders | PrintOn::Invoices);
}

TEST_F(SubDialogs, BaseTimesHeightFollowsTheTypingAndGivesTheProduct) {
    DialogDriver dialog = open(SubDialog::BaseHeight);
    FormDriver form(driver, dialog);
    EXPECT_EQ(form.text("BASE"), "1,00");
    form.enter("BASE", "2,50");
    form.enter("ALTE", "4");
    // The click takes the caret out of ALTE, so that its value is in when the product is read:
    // 2.50 * 4 = 10.
    form.click("BASE");
    EXPECT_EQ(form.text("PROD"), "10,00");
    shoot(driver, dialog, "base-height");
    // The base is already in the shared state before Accetta; the result quantity is checked after
    // it.
    EXPECT_EQ(DNToText(sub_dialogs(archive).base), "2,50");
    dialog.press("Accetta");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "SAMU"_cc}}));
    EXPECT_EQ(DNCompare(sub_dialogs(archive).result_quantity, Quantity::from_units(10, 0)), 0);
}

TEST_F(SubDialogs, TheKitQuantityStartsAtOneAndTheReceiptInvoiceAtToday) {
    DialogDriver kit = open(SubDialog::Kit);
    FormDriver form(driver, kit);
    EXPECT_EQ(form.text("QUAN"), "1,00");
    shoot(driver, kit, "kit");
    form.enter("QUAN", "3");
    kit.press("Accetta");
    EXPECT_EQ(DNCompare(sub_dialogs(archive).result_quantity, Quantity::from_units(3, 0)), 0);

    // The clock is set before the dialog opens, because that is when it takes today's date.
    driver.set_clock(2025, 3, 14);
    DialogDriver invoice = open(SubDialog::ReceiptInvoice);
    EXPECT_EQ(FormDriver(driver, invoice).text("DTFA"), "14032025"); // as it is typed, with the caret in it
    shoot(driver, invoice, "receipt-invoice");
    invoice.press("Annulla");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "HMKT"_cc},
                                         {ArchiveEvent::SubDialogCancelled, "FASC"_cc}}));
}

// The day's receipts of every cash register are listed with what they took; the one chosen goes to the handler as its
// number, day and register, and another day lists its own.
TEST_F(SubDialogs, TheReceiptsOfTheDayAreListedAndTheChosenOneIsHandedOver) {
    const DayNumber day = day_from_calendar({2026, 3, 15}).value();
    // Stores a receipt and its single row in the program's own thread of control. The row's head
    // carries the id that append gave the receipt, so the receipt must be stored first; the amount
    // sits on the row, and the list has to get it from there.
    const auto add_receipt = [&](int number, int till, DayNumber on, std::string_view amount) {
        driver.call([&] {
            DBSNRecord receipt{};
            receipt.receipt_number = static_cast<std::int16_t>(number);
            receipt.till = static_cast<std::int16_t>(till);
            receipt.date = on;
            const ErrorCode id = db::append(receipt);
            ASSERT_OK(id);
            DBRSRow row{};
            row.head = {.master = id.value(), .number = 1};
            row.operation = TillOperation::Sale;
            row.article = Text<16>("PANE");
            row.quantity = Quantity::from_units(1, 0);
            must(DNFromText(2, Rounding::Cut, amount, row.amount_with_vat.second));
            ASSERT_OK(db::append(row));
        });
    };
    // Two registers share receipt number 12 on the same day, so the number alone cannot tell which
    // was chosen. The third receipt belongs to the next day and must stay out of the first list.
    add_receipt(12, 1, day, "1.22");
    add_receipt(12, 2, day, "36.60");
    add_receipt(3, 1, DTDayFromYMD(2026, 3, 16), "5.00");
    driver.set_clock(2026, 3, 15);
    DialogDriver receipts = open(SubDialog::ReceiptInvoice);
    ASSERT_EQ(receipts.maximum("LIST"), 2);
    const std::vector<std::string> second = receipts.row("LIST", 2);
    ASSERT_FALSE(second.empty());
    // Number, register and amount, with any padding between them; the amount is shown with a
    // decimal comma.
    EXPECT_THAT(second.front(), testing::MatchesRegex(" *12 +2 +36,60"));
    shoot(driver, receipts, "receipt-invoice-list");
    receipts.select_row("LIST", 2);
    receipts.press("Accetta");
    EXPECT_EQ(heard, (std::vector<Heard>{{ArchiveEvent::SubDialogConfirmed, "FASC"_cc}}));
    const std::optional<ChosenReceipt>& chosen = sub_dialogs(archive).receipt;
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->number, 12);
    EXPECT_EQ(chosen->till, 2);
    EXPECT_EQ(chosen->date, day);

    DialogDriver next_day = open(SubDialog::ReceiptInvoice);
    FormDriver(driver, next_day).enter("DTFA", "16032026");
    // Leaving the date field fills the list again for the day typed: one receipt on the 16th, none
    // on the 17th.
    driver.key("Tab");
    EXPECT_EQ(next_day.maximum("LIST"), 1);
    FormDriver(driver, next_day).enter("DTFA", "17032026");
    driver.key("Tab");
    EXPECT_EQ(next_day.maximum("LIST"), 0);
    EXPECT_FALSE(next_day.is_enabled("Accetta")) << "a day without receipts offers none";
    next_day.press("Annulla");
}

// Once the descriptors are released there is no handler left to tell, so Accetta must end the
// dialog without an event.
TEST_F(SubDialogs, ADialogLeftOpenWhenTheDescriptorsGoTellsNobody) {
    DialogDriver kit = open(SubDialog::Kit);
    // A lost connection releases the descriptors while the dialog is open.
    driver.call([this] {
        // The session's list and the fixture's own hold are both given up, as either could keep
        // the descriptor alive.
        session().archives.clear();
        held.reset();
    });
    kit.press("Accetta");
    EXPECT_TRUE(heard.empty());
}

TEST_F(SubDialogs, TheDocumentWindowsTakeTheirTwoCaptionsFromTheTexts) {
    // The texts are loaded first, and the captions are read from them afterwards.
    driver.call([] { load_document_window_texts(); });
    EXPECT_EQ(document_window_texts().description_caption, "Descrizione");
    EXPECT_FALSE(document_window_texts().list_caption.empty());
}

} // namespace
