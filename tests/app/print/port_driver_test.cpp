/*
 * Runs whole print jobs through the port driver and judges them by the bytes that come out at the
 * far end of a pseudo-terminal pair. The fixture loads the print devices from the data dictionary,
 * and its helper takes a two-band layout from the choice of port to the end of the job, then
 * returns what was received. The tests of failing jobs go through the same steps themselves, so
 * that they can break the connection or hold the output midway and see which error the job ends
 * with.
 */
#include "app/print/port_printer.h"
#include "app/shell/dictionary.h"
#include "framework/runtime/system_error.h"
#include "tests/app/print/port_cable.h"
#include "tests/app/print/print_support.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// A plain line, then a bold total below it.
LayoutHandle two_lines(LayoutFlag flags) {
    BandBuilder row("RIGA"_cc, BandFlag::Floating, {0, 0, 0, 1}, 0, 1);
    // The accented letter is a single Windows-1252 byte here, so a job that prints this band also
    // exercises the device's character translation.
    row.image(image_text(std::string("Riga ") + std::string("à"_w) + "\r"));
    BandBuilder total("TOTA"_cc, BandFlag::Floating | BandFlag::Bold, {0, 0, 0, 1}, 0, 1);
    total.image(image_text("Totale\r"));
    LayoutBuilder layout("PROV"_cc, 1, "Prova");
    layout.flags(flags).add(std::move(row)).add(std::move(total));
    return layout_from(layout);
}

// The dictionary must be open before the devices are loaded from it, and the destructor undoes the
// two steps in reverse. The cable is a base class, so both of its ends exist before a test starts
// a job.
class PortDriver : public PrintTest, public PrinterCable {
protected:
    PortDriver() {
        EXPECT_OK(open_data_dictionary());
        load_print_devices();
    }
    ~PortDriver() override {
        free_print_devices();
        close_data_dictionary();
    }

    // Prints one page on port A, the printer's end, and returns what arrives at the paper's end.
    // The driver's callback is its question after a time-out: here it reports a failure and
    // answers false, which cancels, so a stalled port cannot go unnoticed.
    std::string print(const PrintDevice& device, LayoutFlag flags = LayoutFlag::None, int columns = 80) {
        PMPortDeviceDriver driver(1s, [] {
            ADD_FAILURE() << "the printer takes everything";
            return false;
        });
        PrintContext job;
        PMInitJob(job, "Prova");
        PMSetTextPageSize(job, columns, 66);
        EXPECT_OK(PMSetPortLetter(job, driver, 'A'));
        EXPECT_OK(PMSetDeviceRecord(job, driver, device));
        EXPECT_OK(PMStartJob(job, driver, true));
        LayoutHandle layout = two_lines(flags);
        EXPECT_OK(PMAttachLayout(job, *layout));
        EXPECT_OK(PMNewPage(job));
        EXPECT_OK(PMPrintBand(job, "RIGA"_cc));
        EXPECT_OK(PMPrintBand(job, "TOTA"_cc));
        EXPECT_OK(PMEndPage(job));
        EXPECT_OK(PMEndJob(job));
        EXPECT_OK(PMGetLastError(job, false));
        return received();
    }

    // Refers into the loaded device table, so it holds only until the devices are freed; a test
    // that changes the flags takes a copy.
    const PrintDevice& escp() const { return print_devices()[1]; }
};

TEST_F(PortDriver, APrinterGetsItsResetWidthAndBoldAroundABoldBand) {
    const std::string sent = print(escp());
    EXPECT_THAT(sent, StartsWith("\x1b@\x1bt\x01\x12\x1bP")) << "reset, then the normal width";
    // The letter leaves as 0x85, its translation in this device's definition, and the carriage
    // return that ends the image is followed by a line feed.
    EXPECT_THAT(sent, HasSubstr("Riga \x85\r\n"));
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape \x1b.
    const std::size_t bold = sent.find("\x1b"
                                       "E");
    ASSERT_NE(bold, std::string::npos);
    EXPECT_LT(bold, sent.find("Totale"));
    EXPECT_GT(sent.find("\x1b"
                        "F"),
              sent.find("Totale"));
    EXPECT_THAT(sent, EndsWith("\x0c"));
    // One line feed for each of the two bands: the form feed ends the page, so the other 64 lines
    // are not sent.
    EXPECT_EQ(std::ranges::count(sent, '\n'), 2);

    const struct {
        LayoutFlag flags;
        int columns;
        std::string width;
    } widths[] = {// Condensed pica, 17 characters an inch, takes the 132 columns of a condensed layout on 80
                  // columns; elite, at 12, would take 96.
                  {LayoutFlag::Condensed, 80, "\x1bP\x0f"},
                  {LayoutFlag::Condensed | LayoutFlag::MoreCondensed, 80, "\x1bM\x0f"},
                  {LayoutFlag::MoreCondensed, 132, "\x12\x1bP"}};
    for (const auto& [flags, columns, width] : widths)
        EXPECT_THAT(print(escp(), flags, columns), StartsWith("\x1b@\x1bt\x01" + width)) << columns;
}

TEST_F(PortDriver, WithoutFormFeedsThePageIsFilledWithLines) {
    PrintDevice device = escp();
    device.flags = DeviceFlag::None;
    const std::string fed = print(device);
    EXPECT_THAT(fed, Not(HasSubstr("\x0c")));
    // The page is 66 lines long: the two printed ones and 64 more to reach its end.
    EXPECT_EQ(std::ranges::count(fed, '\n'), 66);
    EXPECT_EQ(std::ranges::count(fed, '\r'), 66);

    device.flags = DeviceFlag::NoLineFeed;
    const std::string returned = print(device);
    EXPECT_EQ(std::ranges::count(returned, '\n'), 0);
    EXPECT_EQ(std::ranges::count(returned, '\r'), 66);
}

TEST_F(PortDriver, APrintThatDidNotReachThePaperFailsTheJob) {
    enum class Trouble { CablePulled, PrinterOffLineAndCancelled };
    for (const Trouble trouble : {Trouble::CablePulled, Trouble::PrinterOffLineAndCancelled}) {
        // The first round leaves the cable empty. The second needs a new pair of pseudo-terminals,
        // and the paper's port has to be opened again on it.
        if (!cable) {
            cable.emplace(std::vector<std::string>{"socat", "pty,rawer,link=printer", "pty,rawer,link=paper"}, "paper");
            ASSERT_OK(AsynOpenPort(paper.get()));
        }
        int questions = 0;
        // Answers true to the first question, which retries, and false to the second, which
        // cancels.
        PMPortDeviceDriver driver(200ms, [&] { return ++questions < 2; });
        PrintContext job;
        PMInitJob(job, "Prova");
        ASSERT_OK(PMSetPortLetter(job, driver, 'A'));
        // This device uses the software handshake, which is what lets the XOFF from the paper's
        // end hold the output.
        ASSERT_OK(PMSetDeviceRecord(job, driver, print_devices()[0]));
        ASSERT_OK(PMStartJob(job, driver, true));
        LayoutHandle layout = two_lines(LayoutFlag::None);
        ASSERT_OK(PMAttachLayout(job, *layout));
        ASSERT_OK(PMNewPage(job));
        ASSERT_OK(PMPrintBand(job, "RIGA"_cc)) << "the line waits in the driver";
        if (trouble == Trouble::CablePulled)
            cable.reset();
        else
            hold_printer();
        (void)PMEndPage(job);
        // The result of ending the page is ignored, since the failure may show there or only here.
        // Either way the end of the job must return it, and it must stay as the job's last error.
        const ErrorCode ended = PMEndJob(job);
        EXPECT_TRUE(ended.failed());
        EXPECT_EQ(PMGetLastError(job, false), ended);
        if (trouble == Trouble::CablePulled) {
            EXPECT_NE(ended, ER_CANCELLED);
            EXPECT_EQ(questions, 0);
        } else {
            EXPECT_EQ(ended, ER_CANCELLED);
            EXPECT_EQ(questions, 2) << "retried once, then cancelled";
        }
    }
}

TEST_F(PortDriver, APortThatCannotBeOpenedFailsTheJob) {
    // Replaces the port table, so that C, the third port, leads to a name that does not exist.
    // Choosing the letter still succeeds, because the port is opened only when the job starts.
    write_file("home/moxal/ports.conf", "COM3=absent\n");
    PMPortDeviceDriver driver;
    PrintContext job;
    PMInitJob(job, "Prova");
    ASSERT_OK(PMSetPortLetter(job, driver, 'C'));
    EXPECT_EQ(PMStartJob(job, driver, true), ER_FILE_NOT_FOUND);
    EXPECT_FALSE(job.is_open());
}

} // namespace
