// A printer's cable for the tests: COM1 is the printer's end of a pair of pseudo-terminals, COM2 the paper's, which
// reads what the printer was sent.
#pragma once

#include "framework/comm/ports/simple_port.h"
#include "tests/framework/comm/background_program.h"

#include <algorithm>
#include <thread>

class PrinterCable {
public:
    PrinterCable() {
        write_file("home/moxal/ports.conf", "COM1=printer\nCOM2=paper\n");
        EXPECT_OK(AsynSetPortParams(paper.get(), false, {.port_code = 'B'}));
        EXPECT_OK(AsynOpenPort(paper.get()));
    }

    /// All that has come, once nothing more has come for half a second.
    std::string received() {
        std::string text;
        ByteVector block(4096);
        for (int quiet = 0; quiet < 50;) {
            const int count = AsynGetBytes(paper.get(), block).value();
            text.append(block.begin(), block.begin() + std::max(count, 0));
            quiet = count > 0 ? 0 : quiet + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    /// Holds the printer's output, as a printer that is off line does.
    void hold_printer() {
        constexpr std::uint8_t xoff = 19;
        ASSERT_EQ(AsynPutByte(paper.get(), xoff), xoff);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::optional<BackgroundProgram> cable{
        std::in_place, std::vector<std::string>{"socat", "pty,rawer,link=printer", "pty,rawer,link=paper"}, "paper"};
    std::unique_ptr<PortRecord> paper = AsynNewPort();
};
