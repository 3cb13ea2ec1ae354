/*
 * Checks what the compiler says of faulty print device definitions, matching a part of each
 * message, and that a definition close to the refused ones compiles without an error.
 */
#include "tests/tools/rescomp/compile_text.h"

namespace {

TEST(PrintDevices, RefusesFaultyDefinitions) {
    const std::string device = "device 3 \"Aghi\" ";
    expect_errors(
        compile_text,
        {{device + "parity=X", "a.res:1: the parity is N, O or E, not X"},
         {device + "handshake=both", "the handshake is none, software or hardware"},
         {device + "bits=9", "a.res:1:"},
         {"device 3 \"" + std::string(32, 'x') + "\"", "1 to 31 characters"},
         {device + "\n  style 16 \"\\x1b@\"", "a.res:2:"},
         {device + "\n  style 1 \"\\x1b@\"\n  style 1 \"\\x1bE\"", "a.res:3: style 1 is given twice"},
         {device + "\n  style 1 \"\"", "at least one byte"},
         {device + "\n  style 1 \"" + std::string(90, 'x') + "\"\n  style 2 \"xxxx\"",
          "a.res:3: the control sequences do not fit"},
         {device + "\n  translate \"à\" \"a'\"\n  translate \"à\" \"a\"", "a.res:3: the character is translated twice"},
         {device + "\n  translate \"ab\" \"a\"", "one character"},
         {device + "\n  translate \"‚\" \",\"", "no place for that character"},
         {device + "\n  translate 0x80 \"" + std::string(95, 'x') + "\"", "translations do not fit"},
         {device + "\n  feed 1", "expected `style` or `translate`"},
         {device + "\n" + device, "a.res:2: print device 3 is declared twice"}});
    // The accepted side of the limits: style 15 passes where 16 is refused above, and a character
    // may be given by its byte value.
    EXPECT_EQ(error_of([] { compile_text("device 3 \"Aghi\" formfeed\n  translate 0xDB \"E\"\n  style 15 \"x\""); }),
              "");
}

} // namespace
