// What the company's status block holds on the server, and a counter advanced as a posting advances it.
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/international.h"
#include "tests/driver/scenario.h"

namespace {

SystemStatus stored_status(Driver& driver) {
    SystemStatus status{};
    ErrorCode read = ok;
    driver.call([&] { read = QRMUpdate_Local_Systatus(status); });
    if (read.failed())
        driver.fail("the status block cannot be read");
    return status;
}

/// The journal's counter takes the next numbers, as posting entries at this workstation does.
const Verb post_entries("post journal entries", "COUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const int count = number_in(words[0]);
    ErrorCode done = ok;
    driver.call([&] {
        SystemStatus& status = session().status;
        for (int entry = 0; entry < count && done.succeeded(); ++entry) {
            done = QRMUpdate_Local_Systatus(status);
            if (done.succeeded()) {
                status.last_journal_entry += 1;
                done = QRMWrite_Systatus(status);
            }
        }
    });
    if (done.failed())
        driver.fail("the journal's number cannot be advanced");
});

const Verb expect_journal_number("expect journal number", "NUMBER", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    expect_equal(driver, "the last journal number", std::to_string(stored_status(driver).last_journal_entry.get()),
                 words[0]);
});

/// Stored, and in force for the amounts shown and printed at this workstation.
const Verb expect_quantity_decimals("expect quantity decimals", "NUMBER", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    expect_equal(driver, "the stored quantity decimals", std::to_string(stored_status(driver).quantity_decimals.get()),
                 words[0]);
    int shown = -1;
    driver.call([&] { (void)TXIntlGet("pcl2"_cc, shown); });
    expect_equal(driver, "the quantity decimals in force", std::to_string(shown), words[0]);
});

const Verb expect_labels_per_row("expect labels per row", "NUMBER", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    expect_equal(driver, "the labels per row", std::to_string(stored_status(driver).labels_per_row.get()), words[0]);
});

} // namespace
