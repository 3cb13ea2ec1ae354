// The stock movements' record window: what its head refuses and proposes as it is typed, the customer's agent that
// reaches the rows, the type that a stored movement keeps, a copy that starts editable, the rows asked about before a
// save, and a print that waits for its save.
#include "app/archives/archive_windows.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_state.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/ledger/journal.h"
#include "resources/warehouse/movements.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

using testing::HasSubstr;

std::string text_of(DayNumber day) { return DTDateToText(day, DateText::Separators | DateText::FullYear); }

class MovementWindow : public EmptyArchiveProgram {
protected:
    MovementWindow() {
        driver.call([] {
            add_causal("CAR", CausalGoods::Own, StockCausalType::Purchase, "01", "01", "01", "01");
            add_causal("SCA", CausalGoods::Own, StockCausalType::Sale, "01", "01", "01", "01");
            add_causal("INT", CausalGoods::ThirdParty, StockCausalType::DepositTransfer, "01", "01", "52", "51");
        });
        today = DTToday();
    }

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
        head.enter(field, text);
        driver.key("Tab");
        if (!driver.alert())
            return {};
        std::string alert = driver.alert()->text;
        driver.answer("Correggi");
        return alert;
    }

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

    int stored_movements() {
        int count = 0;
        driver.call([&] { count = get_catalog_record_count("DBMV"_cc); });
        return count;
    }

    DayNumber today;
};

TEST_F(MovementWindow, TheHeadRefusesDatesOutOfOrderAndCausalsOrTitlesThatDoNotFitTheType) {
    change_status([&](SystemStatus& status) { status.last_closed_stock_day = today - 20; });
    DialogDriver window = open();
    FormDriver head(driver, window);
    EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
    EXPECT_EQ(head.text("MVME"), "01") << "the causal proposes the entry warehouse of a load";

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
    EXPECT_EQ(head.text("MVDC"), text_of(today - 19)) << "the first movement date became the accounting date";

    // Without a delivery note any invoice date goes.
    EXPECT_EQ(type_into(head, "MVDB", ""), "");
    EXPECT_EQ(type_into(head, "MVDF", text_of(today - 300)), "");

    EXPECT_THAT(type_into(head, "MVCS", "SCA"), HasSubstr("causale di magazzino non è adatta"));
    EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
    EXPECT_THAT(type_into(head, "MVDE", "51"), HasSubstr("titoli da 50 a 59 sono solo per la merce di terzi"));
    EXPECT_EQ(type_into(head, "MVDE", "02"), "");
    EXPECT_EQ(type_into(head, "MVDE", ""), "") << "a blank title is completed when the movement is stored";
}

TEST_F(MovementWindow, ADayBothClosedAndInTheFutureIsRefusedAsClosed) {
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
    EXPECT_THAT(type_into(head, "MVCS", "CAR"), HasSubstr("causale di magazzino non è adatta"));
    EXPECT_EQ(type_into(head, "MVCS", "INT"), "");
    EXPECT_EQ(head.text("MVMA"), "01");
    EXPECT_EQ(head.text("MVDU"), "52");
    EXPECT_EQ(head.text("MVDE"), "51");
}

TEST_F(MovementWindow, TheCustomersAgentReachesTheRowsWithAnArticleAndNoAgentOfTheirOwn) {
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
    driver.call([] {
        ArchiveDesc& archive = *find_archive_desc("DBMV"_cc);
        row_entry(archive, 0).shown.rmca = Text<16>("VITE");
        row_entry(archive, 1).shown.rmca = Text<16>("DADO");
        row_entry(archive, 1).agent = Text<4>("B2");
    });
    FormDriver head(driver, window);
    EXPECT_EQ(type_into(head, "MVCF", "C00001"), "");
    driver.call([] {
        ArchiveDesc& archive = *find_archive_desc("DBMV"_cc);
        EXPECT_EQ(row_entry(archive, 0).agent, "A1");
        EXPECT_EQ(row_entry(archive, 1).agent, "B2") << "a row keeps its own agent";
        EXPECT_EQ(row_entry(archive, 2).agent, "") << "a row without an article gets none";
        EXPECT_EQ(movement_state(archive).customer_agent, "A1");
    });
    EXPECT_EQ(head.text("MVKD"), "C00001") << "the destination is the customer while none is written";
    EXPECT_EQ(head.text("MVMT"), "Destinatario");
    EXPECT_EQ(head.text("MVIC"), "No");

    // No customer: the agent to give is forgotten, and the rows keep what they have.
    EXPECT_EQ(type_into(head, "MVCF", ""), "");
    driver.call([] {
        ArchiveDesc& archive = *find_archive_desc("DBMV"_cc);
        EXPECT_EQ(movement_state(archive).customer_agent, "");
        EXPECT_EQ(row_entry(archive, 0).agent, "A1");
    });
}

TEST_F(MovementWindow, AStoredMovementKeepsItsTypeWhileANewOneTakesTheOneChosenWithCtrl) {
    const RecordId id = store_unload(today - 3);
    DialogDriver shown = open(RecordCommand::ShowRecord, id);
    EXPECT_EQ(shown.value("TIPO"), 2);
    EXPECT_FALSE(shown.is_enabled("TIPO"));
    shown.press("Modifica");
    FormDriver(driver, shown).click("MVDT");
    driver.key("Ctrl+3");
    EXPECT_EQ(shown.value("TIPO"), 2) << "a stored movement keeps its type";
    EXPECT_EQ(FormDriver(driver, shown).text("MVMU"), "01") << "and its head";
}

TEST_F(MovementWindow, ACopyOfAMovementThatCannotBeChangedStartsEditableWithItsMarksCleared) {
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
    int days_back = 3;
    for (const auto& c : cases) {
        const DayNumber day = today - days_back++;
        const RecordId id = store_unload(day, c.flags);
        change_status([&](SystemStatus& status) { status.last_closed_stock_day = c.closed ? day : DayNumber(); });
        DialogDriver shown = open(RecordCommand::ShowRecord, id);
        const auto access = [&] {
            int code = 0;
            driver.call([&] { code = find_archive_desc("DBMV"_cc)->window.access_code; });
            return code;
        };
        EXPECT_EQ(shown.value(c.mark), 1) << c.mark;
        EXPECT_EQ(access(), c.reason.value()) << c.mark;

        driver.call([&] { (void)WMCallDialogProc(shown.dialog(), WDuplicate); });
        EXPECT_EQ(shown.value(c.mark), 0) << c.mark;
        EXPECT_EQ(access(), 0) << c.mark;
        EXPECT_FALSE(FormDriver(driver, shown).is_protected("MVDT")) << c.mark;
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
    FormDriver rows(driver, window, "FM02");
    const FormDriver detail(driver, window, "FM03");
    rows.enter("RMCA", "VITE", 1);
    driver.key("Tab");
    EXPECT_EQ(rows.text("RMQT", 1), "1,00");
    EXPECT_EQ(detail.text("MVQF"), "1,00") << "the detail shows the row as it starts";
    rows.enter("RMCA", "VITE", 2);
    driver.key("Tab");
    EXPECT_EQ(rows.text("RMCA", 2), "");
    EXPECT_EQ(rows.text("RMQT", 1), "2,00");
}

TEST_F(MovementWindow, ARowWithoutAnArticleIsAskedAboutBeforeTheMovementIsStored) {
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
        EXPECT_EQ(type_into(head, "MVDT", text_of(today - 1)), "");
        EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
        FormDriver rows(driver, window, "FM02");
        rows.enter(c.field, c.text, 1);
        driver.key("Tab");
        window.press("Accetta");
        ASSERT_TRUE(driver.alert()) << c.field;
        EXPECT_THAT(driver.alert()->text, HasSubstr(c.warning));
        driver.answer("Correggi");
        EXPECT_EQ(stored_movements(), 0) << c.field;
        driver.close(window.window());
        if (driver.alert())
            driver.answer("Continua");
    }
}

TEST_F(MovementWindow, PrintingAChangedMovementWhoseSaveFailsPrintsNothing) {
    DialogDriver window = open();
    FormDriver head(driver, window);
    EXPECT_EQ(type_into(head, "MVDT", text_of(today - 5)), "");
    EXPECT_EQ(type_into(head, "MVCS", "CAR"), "");
    // Meanwhile another workstation closes the day of the movement.
    change_status([&](SystemStatus& status) { status.last_closed_stock_day = today; });
    window.press("Stampa");
    ASSERT_TRUE(driver.alert()) << "the save is refused";
    EXPECT_THAT(driver.alert()->text, HasSubstr("ultima registrazione definitiva"));
    driver.answer("Correggi");
    EXPECT_EQ(driver.active_window(), window.window()) << "no print dialog opened";
    EXPECT_EQ(stored_movements(), 0);
    EXPECT_EQ(head.text("MVCS"), "CAR") << "what was typed stays";
}

} // namespace
