// The stock movements' record window: what its head refuses and proposes as it is typed, the customer's agent that
// reaches the rows, the type that a stored movement keeps, a copy that starts editable, the rows asked about before a
// save, and a print that waits for its save.
#include "app/archives/archive_windows.h"
#include "app/archives/form_values.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_state.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/core/tbma.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/ledger/journal.h"
#include "resources/warehouse/movements.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

using testing::HasSubstr;

// The separators and the full year match the way a date field shows its value once the caret has
// left it.
std::string text_of(DayNumber day) { return DTDateToText(day, DateText::Separators | DateText::FullYear); }

AmountPair euros(std::string_view text) {
    AmountPair pair;
    must(DNFromText(2, Rounding::Cut, text, pair.second));
    return pair;
}

class MovementWindow : public EmptyArchiveProgram {
protected:
    // The three causals cover a load, an unload and a move between deposit titles. INT is the odd
    // one: it is for third parties' goods and goes from title 52 to title 51, which goods of one's
    // own may not use.
    MovementWindow() {
        driver.call([] {
            add_causal("CAR", CausalGoods::Own, StockCausalType::Purchase, "01", "01", "01", "01");
            add_causal("SCA", CausalGoods::Own, StockCausalType::Sale, "01", "01", "01", "01");
            add_causal("INT", CausalGoods::ThirdParty, StockCausalType::DepositTransfer, "01", "01", "52", "51");
        });
        // The day is read once, so all the dates of a test are counted from the same one. The
        // tests use distances from it because the window compares dates with the current day.
        today = DTToday();
    }

    // The exit comes before the entry, first for the warehouses and then for the deposit titles.
    // Swapping two arguments would still compile. This does not enter the program by itself, so
    // callers wrap it in driver.call. Being static, it can be used there without a capture.
    static void add_causal(std::string_view code, CausalGoods goods, StockCausalType type, std::string_view exit,
                           std::string_view entry, std::string_view exit_deposit, std::string_view entry_deposit) {
        TBCMRecord causal{};
        causal.code = Text<4>(code);
        causal.description = Text<40>("Causale");
        causal.goods = goods;
        causal.type = type;
        causal.exit_warehouse = Text<2>(exit);
        causal.entry_warehouse = Text<2>(entry);
        causal.exit_deposit = Text<2>(exit_deposit);
        causal.entry_deposit = Text<2>(entry_deposit);
        ASSERT_OK(db::append(causal));
    }

    /// Another workstation closes the stock movements up to that day, or changes how agents are found.
    void change_status(const std::function<void(SystemStatus&)>& change) {
        driver.call([&] {
            SystemStatus& status = session().status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            change(status);
            ASSERT_OK(QRMWrite_Systatus(status));
        });
    }

    DialogDriver open(RecordCommand command = RecordCommand::New, RecordId id = 0) {
        return open_table("DBMV"_cc, command, id);
    }

    /// Types into a head field and leaves it; the text of the alert that this raised, or nothing.
    std::string type_into(FormDriver& head, std::string_view field, std::string_view text) {
        // The field is checked when it is left, hence the Tab. The alert's text is copied before
        // the answer closes it, and "Correggi" brings the user back to the field, ready for
        // another value.
        head.enter(field, text);
        driver.key("Tab");
        if (!driver.alert())
            return {};
        std::string alert = driver.alert()->text;
        driver.answer("Correggi");
        return alert;
    }

    // The movement is appended as a bare record without rows. Its id is then found by date, so
    // each movement that a test stores in this way needs a day of its own.
    RecordId store_unload(DayNumber day, MovementFlags flags = MovementFlags::None) {
        RecordId id = 0;
        driver.call([&] {
            DBMVRecord movement{};
            movement.date = day;
            movement.flags = flags;
            movement.causal = Text<4>("SCA");
            movement.type = MovementType::Unload;
            movement.exit_warehouse = Text<2>("01");
            movement.exit_deposit = Text<2>("01");
            ASSERT_OK(db::append(movement));
            id = db::find_id(StockMovementKey::by_date, day).value();
        });
        return id;
    }

    /// Stored as any program stores it, completed by the database.
    RecordId store(const DBMVRecord& movement) {
        RecordId id = 0;
        driver.call([&] {
            // The movement goes in through a request, and the number found in the request's record
            // afterwards is used to look up its id. Unlike a search by date, this also works for
            // several movements of the same day.
            db::Request<DBMVRecord> request;
            request.record = movement;
            ASSERT_OK(request.insert());
            id = db::find_id(StockMovementKey::by_number, request.record.head.number).value();
        });
        return id;
    }

    // If the read fails, the test records it and receives a record of zeros.
    DBMVRecord read(RecordId id) {
        DBMVRecord movement{};
        driver.call([&] { ASSERT_OK(db::read(movement, id)); });
        return movement;
    }

    // This customer has no agent and no transport mode, so it brings nothing into a movement
    // beyond its code and name. The test about agents stores a fuller one of its own.
    void add_customer() {
        driver.call([] {
            DBCFRecord customer{};
            customer.code = Text<6>("C00001");
            customer.name = Text<40>("Cliente Alfa");
            ASSERT_OK(db::append(customer));
        });
    }

    // Counting the records shows that nothing at all was stored, whatever date or number a
    // movement might have received.
    int stored_movements() {
        int count = 0;
        driver.call([&] { count = get_catalog_record_count("DBMV"_cc); });
        return count;
    }

    DayNumber today;
};

TEST_F(MovementWindow, TheHeadRefusesDatesOutOfOrderAndCausalsOrTitlesThatDoNotFitTheType) {
    // The stock is closed up to and including this day, so the earliest date that a movement may
    // take is today - 19.
    change_status([&](SystemStatus& status) { status.last_closed_stock_day = today - 20; });
    DialogDriver window = open();
    FormDriver head(driver, window);
    EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
    EXPECT_EQ(head.text("MVME"), "01") << "the causal proposes the entry warehouse of a load";

    // The cases share one window and their order matters. The movement ends at today - 5, so a
    // delivery note of that day is accepted and one of today - 4 is not. With the note then at
    // today - 6, an invoice of today - 7 is too early and one of the same day is accepted. Each
    // refused case is followed by another for the same field, because the caret stays there until
    // a value is accepted.
    const struct {
        const char* field;
        DayNumber day;
        const char* refusal; // empty when accepted
    } dates[] = {
        {"MVDT", today + 1, "successiva a quella di oggi"},
        {"MVDT", today - 20, "ultima registrazione definitiva"},
        {"MVDT", today - 19, ""},
        {"MVDT", today - 5, ""},
        // The delivery note may bear the movement's day, not a later one.
        {"MVDB", today - 5, ""},
        {"MVDB", today - 4, "La data del DdT è successiva"},
        {"MVDB", today - 6, ""},
        {"MVDF", today - 7, "La data della fattura è anteriore"},
        {"MVDF", today - 6, ""},
    };
    for (const auto& typed : dates) {
        const std::string alert = type_into(head, typed.field, text_of(typed.day));
        if (*typed.refusal == '\0')
            EXPECT_EQ(alert, "") << typed.field << " " << text_of(typed.day);
        else
            EXPECT_THAT(alert, HasSubstr(typed.refusal)) << typed.field << " " << text_of(typed.day);
    }
    // The accounting date was filled by the first accepted movement date, today - 19. Changing the
    // movement to today - 5 afterwards must not overwrite it.
    EXPECT_EQ(head.text("MVDC"), text_of(today - 19)) << "the first movement date became the accounting date";

    // Without a delivery note any invoice date goes.
    EXPECT_EQ(type_into(head, "MVDB", ""), "");
    // The invoice is compared with the delivery note, not with the movement. Once the note is
    // blank, even a date of 300 days ago is accepted.
    EXPECT_EQ(type_into(head, "MVDF", text_of(today - 300)), "");

    // A causal between deposit titles of third parties' goods fits only the movements between titles.
    EXPECT_THAT(type_into(head, "MVCS", "INT"), HasSubstr("causale di magazzino non è adatta"));
    // A sale is refused as well, since the movement is still a load. The direction of the causal
    // matters, not only whose goods it is for.
    EXPECT_THAT(type_into(head, "MVCS", "SCA"), HasSubstr("causale di magazzino non è adatta"));
    // A causal of one's own goods is put back before the titles are tried, because the refusal of
    // title 51 depends on it.
    EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
    EXPECT_THAT(type_into(head, "MVDE", "51"), HasSubstr("titoli da 50 a 59 sono solo per la merce di terzi"));
    EXPECT_EQ(type_into(head, "MVDE", "02"), "");
    EXPECT_EQ(type_into(head, "MVDE", ""), "") << "a blank title is completed when the movement is stored";

    // The head was changed, so closing the window asks for confirmation. "Continua" gives up the
    // changes and lets the next window start as new.
    driver.close(window.window());
    driver.answer("Continua");
    // An unload (2) and a move between warehouses (4) must refuse INT too. Together with the load
    // above, this leaves type 3 as the one that accepts it.
    for (const auto& [type, chosen] : {std::pair{"Ctrl+2", 2}, std::pair{"Ctrl+4", 4}}) {
        DialogDriver fresh = open();
        // The click puts the caret in the head, so that the key is given to this form.
        FormDriver(driver, fresh).click("MVDT");
        driver.key(type);
        ASSERT_EQ(fresh.value("TIPO"), chosen);
        // The head shown depends on the type, so a new driver is made once the type has changed.
        FormDriver other(driver, fresh);
        EXPECT_THAT(type_into(other, "MVCS", "INT"), HasSubstr("causale di magazzino non è adatta")) << type;
        driver.close(fresh.window());
        driver.answer("Continua");
    }
}

TEST_F(MovementWindow, ADayBothClosedAndInTheFutureIsRefusedAsClosed) {
    // With the closing ten days ahead, the day typed, today + 5, breaks both rules at once. A day
    // that breaks just one of them could not show which is checked first.
    change_status([&](SystemStatus& status) { status.last_closed_stock_day = today + 10; });
    DialogDriver window = open();
    FormDriver head(driver, window);
    EXPECT_THAT(type_into(head, "MVDT", text_of(today + 5)), HasSubstr("ultima registrazione definitiva"));
}

TEST_F(MovementWindow, ACausalBetweenDepositTitlesProposesItsWarehouseAsTheOnlyOne) {
    DialogDriver window = open();
    FormDriver(driver, window).click("MVDT");
    driver.key("Ctrl+3");
    EXPECT_EQ(window.value("TIPO"), 3);
    FormDriver head(driver, window);
    // Now it is the load's causal that does not fit. Causal and type are matched both ways.
    EXPECT_THAT(type_into(head, "MVCS", "CAR"), HasSubstr("causale di magazzino non è adatta"));
    EXPECT_EQ(type_into(head, "MVCS", "INT"), "");
    // Goods that change title stay in one warehouse, so this head has a single field for it,
    // filled from the causal. The two titles follow, 52 on the way out and 51 on the way in.
    EXPECT_EQ(head.text("MVMA"), "01");
    EXPECT_EQ(head.text("MVDU"), "52");
    EXPECT_EQ(head.text("MVDE"), "51");
}

TEST_F(MovementWindow, TheCustomersAgentReachesTheRowsWithAnArticleAndNoAgentOfTheirOwn) {
    // This setting makes the movement's agent come from the customer's record. Without it, the
    // agent A1 stored below need not reach the rows.
    change_status([](SystemStatus& status) { status.agent_link = AgentLink::Customer; });
    driver.call([] {
        DBCFRecord customer{};
        customer.code = Text<6>("C00001");
        customer.name = Text<40>("Cliente Alfa");
        customer.agent = Text<4>("A1");
        customer.transport_mode = 2;
        ASSERT_OK(db::append(customer));
    });
    DialogDriver window = open();
    FormDriver(driver, window).click("MVDT");
    driver.key("Ctrl+2");
    // The three kinds of row are set up directly in the entries: an article without an agent, an
    // article with agent B2, and a third row left blank. Their articles need not exist, because
    // nothing is looked up by typing.
    driver.call([] {
        ArchiveDesc& archive = *find_archive_desc("DBMV"_cc);
        row_entry(archive, 0).shown.rmca = Text<16>("VITE");
        row_entry(archive, 1).shown.rmca = Text<16>("DADO");
        row_entry(archive, 1).agent = Text<4>("B2");
        // The detail shows the second row, and an article was just typed into another.
        movement_state(archive).detail_row = 1;
        // With no current row, the detail has nothing but detail_row to tell it which agent to
        // show. If it used the customer's agent or the row last typed in, it would not show B2.
        movement_state(archive).current_row = -1;
    });
    FormDriver head(driver, window);
    EXPECT_EQ(type_into(head, "MVCF", "C00001"), "");
    driver.call([&] {
        FormView* detail = WMGetFormView(window.dialog(), "FM03"_cc);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(shown<Text<4>>(*detail, "MVAG"_cc), "B2") << "the detail shows its own row's agent";
    });
    driver.call([] {
        ArchiveDesc& archive = *find_archive_desc("DBMV"_cc);
        EXPECT_EQ(row_entry(archive, 0).agent, "A1");
        EXPECT_EQ(row_entry(archive, 1).agent, "B2") << "a row keeps its own agent";
        EXPECT_EQ(row_entry(archive, 2).agent, "") << "a row without an article gets none";
        // The agent is also remembered in the state, apart from the rows that exist now, so that
        // it can be given to rows entered later.
        EXPECT_EQ(movement_state(archive).customer_agent, "A1");
    });
    EXPECT_EQ(head.text("MVKD"), "C00001") << "the destination is the customer while none is written";
    // The customer's transport mode of 2 is written into the head and shown as text.
    EXPECT_EQ(head.text("MVMT"), "Destinatario");
    EXPECT_EQ(head.text("MVIC"), "No");

    // No customer: the agent to give is forgotten, and the rows keep what they have.
    EXPECT_EQ(type_into(head, "MVCF", ""), "");
    driver.call([] {
        ArchiveDesc& archive = *find_archive_desc("DBMV"_cc);
        EXPECT_EQ(movement_state(archive).customer_agent, "");
        // Removing the customer clears what would be given to new rows but takes nothing back,
        // since a row does not record where its agent came from.
        EXPECT_EQ(row_entry(archive, 0).agent, "A1");
    });
}

TEST_F(MovementWindow, AStoredMovementKeepsItsTypeWhileANewOneTakesTheOneChosenWithCtrl) {
    const RecordId id = store_unload(today - 3);
    DialogDriver shown = open(RecordCommand::ShowRecord, id);
    EXPECT_EQ(shown.value("TIPO"), 2);
    // TIPO is disabled already while the movement is merely shown. The check after "Modifica" then
    // tries the keyboard, a second way to the same change.
    EXPECT_FALSE(shown.is_enabled("TIPO"));
    shown.press("Modifica");
    FormDriver(driver, shown).click("MVDT");
    driver.key("Ctrl+3");
    EXPECT_EQ(shown.value("TIPO"), 2) << "a stored movement keeps its type";
    // MVMU belongs to the head of an unload. If the key had exchanged the head for that of type 3,
    // this field would not show the exit warehouse.
    EXPECT_EQ(FormDriver(driver, shown).text("MVMU"), "01") << "and its head";
}

TEST_F(MovementWindow, ACopyOfAMovementThatCannotBeChangedStartsEditableWithItsMarksCleared) {
    // Each case has one reason that makes the movement read-only, the mark that shows it and the
    // code expected from the window. The first and last come from the movement's flags, the second
    // from the closing date of the stock.
    const struct {
        const char* mark;
        MovementFlags flags;
        bool closed;
        ErrorCode reason;
    } cases[] = {
        {"AUTO", MovementFlags::Generated, false, msg::movement_of_document},
        {"DEFI", MovementFlags::None, true, msg::movement_closed},
        {"ALTR", MovementFlags::PreviousYear, false, msg::entry_of_other_year},
    };
    // The day moves back by one for each case, so the search by date in store_unload finds the
    // movement just stored and not an earlier one.
    int days_back = 3;
    for (const auto& c : cases) {
        const DayNumber day = today - days_back++;
        const RecordId id = store_unload(day, c.flags);
        // The closing date is cleared again for the cases that are not about it. The last movement
        // is at today - 5, a day before the closing at today - 4 used by the second case, and
        // would otherwise be closed too.
        change_status([&](SystemStatus& status) { status.last_closed_stock_day = c.closed ? day : DayNumber(); });
        DialogDriver shown = open(RecordCommand::ShowRecord, id);
        // The code is read anew from the descriptor at each call, so the same lambda serves before
        // and after the copy is made. Zero means that the window may be edited.
        const auto access = [&] {
            int code = 0;
            driver.call([&] { code = find_archive_desc("DBMV"_cc)->window.access_code; });
            return code;
        };
        EXPECT_EQ(shown.value(c.mark), 1) << c.mark;
        EXPECT_EQ(access(), c.reason.value()) << c.mark;

        // The command goes straight to the dialog's procedure. The copy then takes the place of
        // the original in the same window, so the checks below look at the same fields again.
        driver.call([&] { (void)WMCallDialogProc(shown.dialog(), WDuplicate); });
        EXPECT_EQ(shown.value(c.mark), 0) << c.mark;
        EXPECT_EQ(access(), 0) << c.mark;
        EXPECT_FALSE(FormDriver(driver, shown).is_protected("MVDT")) << c.mark;
        // The copy has not been stored, so closing may ask about it. The answer is given only if
        // the question appears, since an answer without an alert would have nothing to go to.
        driver.close(shown.window());
        if (driver.alert())
            driver.answer("Continua");
    }
}

TEST_F(MovementWindow, WithTheScannerOnTheDetailShowsTheQuantityThatAnArticleTypedStartsAt) {
    change_status([](SystemStatus& status) { status.scanner = ScannerFlags::Enabled; });
    driver.call([] {
        DBMGRecord screw{};
        screw.code = Text<16>("VITE");
        screw.description = Text<40>("Vite");
        screw.unit = Text<4>("PZ");
        ASSERT_OK(db::append(screw));
    });
    DialogDriver window = open();
    FormDriver head(driver, window);
    EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
    // FM02 is the list of rows and FM03 the detail of one of them. They are separate forms in one
    // window, so a quantity written by the program has to be brought to both.
    FormDriver rows(driver, window, "FM02");
    const FormDriver detail(driver, window, "FM03");
    rows.enter("RMCA", "VITE", 1);
    driver.key("Tab");
    // The 1 was set by the program and not typed. Both forms must be refreshed from the entry, or
    // the detail would still show an empty quantity.
    EXPECT_EQ(rows.text("RMQT", 1), "1,00");
    EXPECT_EQ(detail.text("MVQF"), "1,00") << "the detail shows the row as it starts";
    // The same code in the second row is taken as another piece of the first, which goes to 2
    // while the second is emptied.
    rows.enter("RMCA", "VITE", 2);
    driver.key("Tab");
    EXPECT_EQ(rows.text("RMCA", 2), "");
    EXPECT_EQ(rows.text("RMQT", 1), "2,00");
}

TEST_F(MovementWindow, ARowWithoutAnArticleIsAskedAboutBeforeTheMovementIsStored) {
    // A quantity and a value are tried separately, as each has a warning of its own. A row without
    // an article is not stored, so accepting it silently would lose what was typed.
    const struct {
        const char* field;
        const char* text;
        const char* warning;
    } cases[] = {
        {"RMQT", "3", "Una riga senza codice articolo ha una quantità"},
        {"RMVA", "2,50", "Una riga senza codice articolo ha un valore"},
    };
    for (const auto& c : cases) {
        DialogDriver window = open();
        FormDriver head(driver, window);
        // Date and causal are valid, so the row is the one thing left to object to when the
        // movement is accepted.
        EXPECT_EQ(type_into(head, "MVDT", text_of(today - 1)), "");
        EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
        FormDriver rows(driver, window, "FM02");
        rows.enter(c.field, c.text, 1);
        driver.key("Tab");
        window.press("Accetta");
        ASSERT_TRUE(driver.alert()) << c.field;
        EXPECT_THAT(driver.alert()->text, HasSubstr(c.warning));
        driver.answer("Correggi");
        // The warning must come before anything is written. If the movement were stored first,
        // answering "Correggi" would leave a record behind.
        EXPECT_EQ(stored_movements(), 0) << c.field;
        driver.close(window.window());
        if (driver.alert())
            driver.answer("Continua");
    }
}

TEST_F(MovementWindow, PrintingAChangedMovementWhoseSaveFailsPrintsNothing) {
    DialogDriver window = open();
    FormDriver head(driver, window);
    // The date is valid when it is typed. The closing that follows makes it invalid, so the
    // refusal can come only from the check made again at the save.
    EXPECT_EQ(type_into(head, "MVDT", text_of(today - 5)), "");
    EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
    // Meanwhile another workstation closes the day of the movement.
    change_status([&](SystemStatus& status) { status.last_closed_stock_day = today; });
    // Printing a changed movement saves it first. Because that save is refused here, the print
    // must not go ahead with data that the database does not have.
    window.press("Stampa");
    ASSERT_TRUE(driver.alert()) << "the save is refused";
    EXPECT_THAT(driver.alert()->text, HasSubstr("ultima registrazione definitiva"));
    driver.answer("Correggi");
    EXPECT_EQ(driver.active_window(), window.window()) << "no print dialog opened";
    EXPECT_EQ(stored_movements(), 0);
    EXPECT_EQ(head.text("MVCS"), "CAR") << "what was typed stays";
}

TEST_F(MovementWindow, AnEditKeepsEveryHeadFieldThatTheHeadOfItsTypeDoesNotShow) {
    add_customer();
    driver.call([] {
        // The causal for warehouse transfers goes from 01 to 02. The second warehouse is added
        // with it, so that the movement names one that exists.
        add_causal("TRA", CausalGoods::Own, StockCausalType::WarehouseTransfer, "01", "02", "01", "01");
        TBMARecord second{};
        second.code = Text<2>("02");
        second.description = Text<40>("Deposito");
        ASSERT_OK(db::append(second));
    });
    // The warehouse transfer must stay last: its branch leaves the loop with the window still
    // open, and any type listed after it would not be tried.
    const struct {
        MovementType type;
        const char* causal;
    } types[] = {{MovementType::Load, "CAR"},
                 {MovementType::Unload, "SCA"},
                 {MovementType::DepositTransfer, "INT"},
                 {MovementType::WarehouseTransfer, "TRA"}};
    for (const auto& each : types) {
        SCOPED_TRACE(each.causal);
        // As an import or another package may store it, with every field of the head filled.
        DBMVRecord movement{};
        movement.date = today - 3;
        movement.causal = Text<4>(each.causal);
        movement.type = each.type;
        movement.exit_warehouse = Text<2>("01");
        // Only the transfer changes warehouse, and only the move between titles uses 52 and 51.
        // Each movement thus agrees with its causal, and the save is not refused for another
        // reason.
        movement.entry_warehouse = Text<2>(each.type == MovementType::WarehouseTransfer ? "02" : "01");
        movement.exit_deposit = Text<2>(each.type == MovementType::DepositTransfer ? "52" : "01");
        movement.entry_deposit = Text<2>(each.type == MovementType::DepositTransfer ? "51" : "01");
        movement.party = Text<6>("C00001");
        movement.zone = Text<2>("NO");
        movement.agent = Text<4>("A1");
        movement.agreement = Text<16>("AQ-9");
        movement.accounting_date = today - 4;
        movement.transport_charges = euros("12");
        movement.destination = Text<6>("C00001");
        // Any number but zero will do here, as for the other fields: a field wiped by the edit
        // must differ from what was stored.
        movement.journal_entry = 4711;
        movement.is_intra_eu = YesNo::Yes;
        movement.transport_mode = 3;
        movement.payment_term = Text<8>("RB30");
        movement.delivery_term = Text<4>("FOB");
        const RecordId id = store(movement);
        ASSERT_GT(id, 0);
        // The record is read back instead of comparing with the one built above, because the
        // database completes a movement when it stores it. Those additions are not changes made by
        // the edit.
        const DBMVRecord before = read(id);

        DialogDriver shown = open(RecordCommand::ShowRecord, id);
        shown.press("Modifica");
        FormDriver head(driver, shown);
        // One field is changed so that there is something to save. The delivery note is used for
        // all the types.
        EXPECT_EQ(type_into(head, "MVNB", "DDT7"), "");
        shown.press("Accetta");
        DBMVRecord after = read(id);
        if (each.type == MovementType::WarehouseTransfer) {
            // Warehouse transfers are shown, not stored, in this version: the movement stays as it was.
            ASSERT_TRUE(driver.alert());
            EXPECT_THAT(driver.alert()->text, HasSubstr("non disponibile"));
            driver.answer(driver.alert()->buttons.front());
            // The whole record is compared here, head included, because a refused save must not
            // have touched even the data that storing maintains.
            EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
            break;
        }
        ASSERT_FALSE(driver.alert()) << driver.alert()->text;
        EXPECT_EQ(after.delivery_note, "DDT7");
        // The one intended change is undone in the copy before comparing, so that the loop needs
        // no exception for this field.
        after.delivery_note = before.delivery_note;
        const ByteView was = bytes_of(before);
        const ByteView is = bytes_of(after);
        // The fields are taken from the record's layout and not from a list written here, so a
        // field added to the record later is checked as well.
        for (const FormField& field : DBMVRecord::layout().fields) {
            // Fields that lie within the record's head are skipped, since storing the record may
            // change them. The others must match byte for byte.
            const std::size_t offset = field.offset.get();
            if (offset < sizeof before.head)
                continue;
            // A field may repeat, so its length is the size of one element times their count.
            // Comparing a single element would miss the rest.
            const std::size_t size = std::size_t{field.size.get()} * field.count.get();
            EXPECT_TRUE(std::equal(was.begin() + offset, was.begin() + offset + size, is.begin() + offset))
                << "the field at " << offset;
        }
        driver.close(shown.window());
    }
}

TEST_F(MovementWindow, ANewMovementIsProposedTheDateOfTheLastOneStoredAndNotOfOneRefused) {
    change_status([&](SystemStatus& status) { status.last_closed_stock_day = today - 20; });
    DialogDriver window = open();
    FormDriver head(driver, window);
    EXPECT_EQ(type_into(head, "MVDT", text_of(today - 5)), "");
    EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
    // Another workstation closes the day of the movement before it is stored.
    change_status([&](SystemStatus& status) { status.last_closed_stock_day = today - 5; });
    window.press("Accetta");
    ASSERT_TRUE(driver.alert()) << "the store is refused";
    driver.answer("Correggi");
    // The proposed date must be set after a successful store, not when saving begins. Otherwise
    // the refused date, today - 5, would be offered to the next movement although that day is
    // closed.
    driver.call([] { EXPECT_EQ(movement_state(*find_archive_desc("DBMV"_cc)).proposed_date, DayNumber{}); });

    // The new date lies after the closing at today - 5, so the same window can now store the
    // movement.
    EXPECT_EQ(type_into(head, "MVDT", text_of(today - 2)), "");
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    driver.call([&] { EXPECT_GT(db::find_id(StockMovementKey::by_date, today - 2).value(), 0); });
    DialogDriver next = open();
    std::string proposed = text_of(today - 2);
    // The field with the caret shows a date without separators, so 10/03/2025 reads 10032025. They
    // are removed from the expected text to match.
    std::erase(proposed, '/');
    EXPECT_EQ(FormDriver(driver, next).text("MVDT"), proposed) << "the caret is in the date, shown as typed";
}

TEST_F(MovementWindow, TheJumpsBeepWhereThereIsNothingToOpenAndTheLotsJumpOpensTheLotMovement) {
    // Two movements on different days: one with no links at all, and one to which a lot movement
    // is tied below. The different days also let store_unload find each by its date.
    const RecordId plain = store_unload(today - 3);
    const RecordId with_lots = store_unload(today - 2);
    const std::int32_t number = read(with_lots).head.number.get();
    driver.call([&] {
        DBMGRecord article{};
        article.code = Text<16>("VITE");
        article.description = Text<40>("Vite");
        ASSERT_OK(db::append(article));
        DBLORecord lot{};
        lot.article = Text<16>("VITE");
        lot.identifier = Text<30>("L1");
        // The lot is read back after it is appended, because its number is in the stored record
        // and the row below needs it.
        ASSERT_OK(db::read(lot, db::append(lot).value()));
        db::Request<DBMLRecord> lots;
        lots.record.direction = LotDirection::Out;
        lots.record.date = today - 2;
        DBRTRow row{};
        row.lot = lot.head.number;
        row.quantity = Quantity::from_units(1, 0);
        // The lot's row is tied to the stock movement by the movement's number, not by its record
        // id, and to the row by a number that starts at 1.
        row.movement = number;
        row.movement_row = 1;
        lots.rows = {row};
        ASSERT_OK(lots.insert());
    });

    // The plain movement gives each jump nothing to go to, and the last case proves that the third
    // key does work when lots exist. Without it, a key that always beeped would pass.
    const struct {
        RecordId movement;
        const char* key;
        bool opens;
        const char* what;
    } jumps[] = {
        {plain, "Ctrl+Up", false, "no delivery note nor invoice names a document"},
        {plain, "Ctrl+Down", false, "the row fulfils no order"},
        {plain, "Ctrl+Shift+Up", false, "no lots moved with it"},
        {with_lots, "Ctrl+Shift+Up", true, "the lot movement tied to it"},
    };
    for (const auto& jump : jumps) {
        DialogDriver shown = open(RecordCommand::ShowRecord, jump.movement);
        FormDriver(driver, shown).click("MVDT");
        (void)driver.take_beeps();
        driver.key(jump.key);
        // Exactly one beep is expected for a jump that leads nowhere, and none for one that opens
        // a window. The count was cleared just before the key, so noise from opening the movement
        // is not included.
        EXPECT_EQ(driver.take_beeps(), jump.opens ? 0 : 1) << jump.key << ": " << jump.what;
        // The two sides are compared as truth values: another window must be active when the jump
        // opens one, and the movement's own window when it does not.
        EXPECT_EQ(driver.active_window() != shown.window(), jump.opens) << jump.key << ": " << jump.what;
        if (jump.opens)
            driver.close(driver.active_window());
    }
}

TEST_F(MovementWindow, CtrlAtAndDollarTakeOnlyTheValuesThatTheArticleHasAndCounterpartPrintsOnlyLoadsAndUnloads) {
    driver.call([] {
        DBMGRecord screw{};
        screw.code = Text<16>("VITE");
        screw.description = Text<40>("Vite");
        // The screw has a supplier's price and no last cost, while the nut has a last cost and no
        // supplier's price. Each key therefore finds its value for one article and not for the
        // other.
        screw.suppliers[0].price = euros("3");
        ASSERT_OK(db::append(screw));
        DBMGRecord nut{};
        nut.code = Text<16>("DADO");
        nut.description = Text<40>("Dado");
        // The last cost is in the second stock block, so it must be found even though the first
        // block has none.
        nut.stock[1].latest.last_cost = euros("7");
        ASSERT_OK(db::append(nut));
    });
    DialogDriver window = open();
    FormDriver rows(driver, window, "FM02");
    for (const int row : {1, 2}) {
        rows.enter("RMCA", row == 1 ? "VITE" : "DADO", row);
        driver.key("Tab");
        rows.enter("RMVA", "5", row);
        driver.key("Tab");
    }
    // The expected texts are made from the 5 as the window shows it, by replacing its first digit.
    // The decimals and the separator then follow the field's own format.
    const std::string five = rows.text("RMVA", 1);
    const std::string three = "3" + five.substr(1);
    const std::string seven = "7" + five.substr(1);
    ASSERT_EQ(rows.text("RMVA", 2), five);

    // The keys are pressed one after the other on the same rows. The nut's 7 in the second case is
    // what Ctrl+@ left there, and Ctrl+$ must not put it back to 5 or empty it.
    const struct {
        const char* key;
        const char* screw;
        const char* nut;
    } keys[] = {
        // The screw has no last cost and the nut no supplier's price: each keeps its value then.
        {"Ctrl+@", five.c_str(), seven.c_str()},
        {"Ctrl+$", three.c_str(), seven.c_str()},
    };
    for (const auto& key : keys) {
        // One key press acts on all the rows, not just on the one with the caret, so both are
        // checked after it.
        driver.key(key.key);
        EXPECT_EQ(rows.text("RMVA", 1), key.screw) << key.key;
        EXPECT_EQ(rows.text("RMVA", 2), key.nut) << key.key;
    }
    driver.close(window.window());
    driver.answer("Continua");

    // The counterpart is printed of loads and unloads alone.
    driver.call(
        [] { add_causal("TRA", CausalGoods::Own, StockCausalType::WarehouseTransfer, "01", "01", "01", "02"); });
    // Both kinds of transfer are stored and shown. TRA stays in warehouse 01 and changes the title
    // from 01 to 02, while INT goes from 52 to 51.
    for (const auto& [type, causal] :
         {std::pair{MovementType::DepositTransfer, "INT"}, std::pair{MovementType::WarehouseTransfer, "TRA"}}) {
        DBMVRecord movement{};
        movement.date = today - 3;
        movement.causal = Text<4>(causal);
        movement.type = type;
        movement.exit_warehouse = movement.entry_warehouse = Text<2>("01");
        movement.exit_deposit = Text<2>(type == MovementType::DepositTransfer ? "52" : "01");
        movement.entry_deposit = Text<2>(type == MovementType::DepositTransfer ? "51" : "02");
        DialogDriver shown = open(RecordCommand::ShowRecord, store(movement));
        // The button must be enabled, or pressing it would prove nothing. The refusal is made when
        // the command runs, without an alert and without opening another window.
        ASSERT_TRUE(shown.is_enabled("C/Part")) << causal;
        shown.press("C/Part");
        EXPECT_FALSE(driver.alert()) << causal;
        EXPECT_EQ(driver.active_window(), shown.window()) << causal << ": no print opened";
    }
}

} // namespace
