#include "app/print/port_output.h"
#include "app/procedures.h"
#include "resources/resources.h"
#include "tests/app/print/port_cable.h"
#include "tests/driver/dialog_driver.h"

namespace {

ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

/// The program runs, so that the box can ask the user.
class PortRetry : public testing::Test, public PrinterCable {
protected:
    PortRetry() {
        EXPECT_OK(AsynSetPortParams(printer.get(), false, {.port_code = 'A'}));
        EXPECT_OK(AsynSetHandshake(printer.get(), Handshake::Software));
        EXPECT_OK(AsynOpenPort(printer.get()));
    }

    std::unique_ptr<PortRecord> printer = AsynNewPort();
    Driver driver{dialog_main_proc(registered_procedures())};
};

TEST_F(PortRetry, ABusyPrinterBringsTheBoxAgainUntilTheUserCancels) {
    hold_printer();
    PortOutput output(*printer, std::chrono::milliseconds(100), ask_printer_retry);
    ErrorCode flushed = ok;
    driver.call([&] {
        (void)output.send(bytes_of(std::string_view("Fattura")));
        flushed = output.flush();
    });
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->text, "La Stampante non risponde. Controllare se è 'ON LINE'");
    driver.answer("Riprova");
    ASSERT_TRUE(driver.alert()) << "asked again after another time-out";
    driver.answer("Annulla");
    EXPECT_FALSE(driver.alert());
    EXPECT_EQ(flushed, ER_CANCELLED);
}

} // namespace
