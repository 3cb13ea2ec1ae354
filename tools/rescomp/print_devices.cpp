/*
 * Turns a `device` block into one PrintDevice record and adds its bytes to the dictionary under
 * the device's number. The heading gives the name and the line settings; `style` and `translate`
 * lines fill two fixed areas through SequenceArea and TranslationArea. Both helpers write into the
 * same record and remember how far they have got, so each device needs its own pair, and the
 * record is stored only after the whole block is read.
 */
#include "tools/rescomp/print_devices.h"

#include "framework/runtime/resources/print_device.h"
#include "framework/runtime/text_tools.h"
#include "framework/runtime/windows_1252.h"
#include "tools/rescomp/dictionary.h"

#include <algorithm>
#include <limits>
#include <set>

namespace rescomp {

namespace {

/// What TXConvertHighChar gives for a character that the printer's set lacks.
constexpr std::uint8_t no_counterpart = 254;
constexpr int highest_style = 15;

/// Letters written in UTF-8 become Windows-1252; any other byte, such as an escape `\x1b` or a `\x85` of the
/// printer's own set, stays as it is.
std::string to_device_bytes(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        std::string_view rest = text;
        const bool high = static_cast<std::uint8_t>(text.front()) >= 0x80;
        // Decoding works on a copy, so `text` moves on only when a letter was found; otherwise one
        // byte is copied and skipped, and the loop still advances. The two UTF-8 bytes C3 A9
        // become the single byte E9, while a lone 85 is kept.
        if (const std::optional<char> letter = high ? windows_1252::take_utf8_character(rest) : std::nullopt) {
            bytes += *letter;
            text = rest;
        } else {
            bytes += text.front();
            text.remove_prefix(1);
        }
    }
    return bytes;
}

// Settings left out give 9600 baud, 8 data bits, 1 stop bit, no parity, and the handshake that a
// new PrintDevice has.
void read_settings(source::LineReader& line, PrintDevice& device) {
    device.baud = static_cast<std::uint32_t>(line.number_option("baud", {50, 921600}).value_or(9600));
    device.data_bits = static_cast<std::int16_t>(line.number_option("bits", {5, 8}).value_or(8));
    device.stop_bits = static_cast<std::int16_t>(line.number_option("stop", {1, 2}).value_or(1));

    const std::string parity = line.option("parity").value_or("N");
    if (parity != "N" && parity != "O" && parity != "E")
        line.fail("the parity is N, O or E, not " + parity);
    // Stored as the letter's character code, so N is 78. The test above guarantees that there is a
    // first letter.
    device.parity = static_cast<std::int16_t>(parity[0]);

    const std::string handshake = line.option("handshake").value_or("none");
    if (handshake == "software")
        device.handshake = DeviceHandshake::Software;
    else if (handshake == "hardware")
        device.handshake = DeviceHandshake::Hardware;
    else if (handshake != "none")
        line.fail("the handshake is none, software or hardware, not " + handshake);

    DeviceFlag flags = DeviceFlag::None;
    set_bits(flags, DeviceFlag::FormFeed, line.flag("formfeed"));
    set_bits(flags, DeviceFlag::NoLineFeed, line.flag("nolinefeed"));
    set_bits(flags, DeviceFlag::BlankHighCharacters, line.flag("blankhigh"));
    device.flags = flags;
}

/// The sequences follow one another from byte 1 of their area: offset 0 means that a style has none.
class SequenceArea {
public:
    explicit SequenceArea(PrintDevice& device) : device_(device) {}

    void add(source::LineReader& line) {
        const int style = line.number("the style's number", {1, highest_style});
        const std::string bytes = to_device_bytes(line.text("the style's control sequence"));
        line.finish();
        // Offsets start at 1, so a nonzero entry can only come from an earlier line for the same
        // style.
        if (device_.style_at[static_cast<std::size_t>(style)] != 0)
            line.fail("style " + std::to_string(style) + " is given twice");
        // The printer is sent a sequence only when it lies wholly within the area.
        if (bytes.empty())
            line.fail("a control sequence has at least one byte");
        // The length byte and the sequence must end within the array: next_ + 1 + the number of
        // bytes may equal its size but not exceed it.
        if (next_ > device_.sequences.size() - 2 || bytes.size() >= device_.sequences.size() - next_)
            line.fail("the control sequences do not fit in 94 bytes");
        // A first sequence of 3 bytes puts its length at offset 1 and its bytes at 2 to 4; next_
        // becomes 5, which is the offset that the next style gets. Styles may come in any order,
        // since each has its own offset.
        device_.style_at[static_cast<std::size_t>(style)] = static_cast<std::uint8_t>(next_);
        device_.sequences[next_] = static_cast<std::uint8_t>(bytes.size());
        std::ranges::copy(bytes, device_.sequences.begin() + static_cast<std::ptrdiff_t>(next_ + 1));
        next_ += 1 + bytes.size();
    }

private:
    PrintDevice& device_;
    std::size_t next_ = 1;
};

/// Entries {length L, character, L - 1 bytes}, keyed by the character as the printer's set has it: the print driver
/// maps a character into that set before it looks it up.
class TranslationArea {
public:
    explicit TranslationArea(PrintDevice& device) : device_(device) {}

    void add(source::LineReader& line) {
        const std::uint8_t character = read_character(line);
        const std::string replacement = to_device_bytes(line.text("what the printer is sent in its place"));
        line.finish();
        // Compared after mapping, so a letter and its number in the printer's set count as the
        // same character.
        if (!characters_.insert(character).second)
            line.fail("the character is translated twice");
        // The length covers the character and its replacement but not the length byte itself: 2
        // bytes of replacement give length 3 and take up 4 bytes. That is why next_ moves by one
        // more than the length, and why the sum below must stay under the size.
        const std::size_t length = 1 + replacement.size();
        if (next_ + length >= device_.translations.size())
            line.fail("the translations do not fit in 96 bytes");
        device_.translations[next_] = static_cast<std::uint8_t>(length);
        device_.translations[next_ + 1] = character;
        std::ranges::copy(replacement, device_.translations.begin() + static_cast<std::ptrdiff_t>(next_ + 2));
        next_ += length + 1;
    }

private:
    static std::uint8_t read_character(source::LineReader& line) {
        // A number is already a place in the printer's set and is used unmapped; only a written
        // character goes through TXConvertHighChar.
        if (const std::optional<int> number = line.optional_number({1, 255}))
            return static_cast<std::uint8_t>(*number);
        const std::string text = to_device_bytes(line.text("the character to translate"));
        // Counted after conversion: an accented letter takes two bytes in the source but one here.
        if (text.size() != 1)
            line.fail("a translation is for one character");
        const auto mapped = static_cast<std::uint8_t>(TXConvertHighChar(text[0]));
        // 254 is also a character code in its own right, so this result means a missing character
        // only when something else was asked for.
        if (mapped == no_counterpart && static_cast<std::uint8_t>(text[0]) != no_counterpart)
            line.fail("the printer's character set has no place for that character: give its number in the set");
        return mapped;
    }

    PrintDevice& device_;
    std::size_t next_ = 0;
    std::set<std::uint8_t> characters_;
};

} // namespace

void PrintDevices::read(const source::Node& node, Compilation& compilation) {
    source::LineReader heading(node);
    heading.accept("device");
    const int id = heading.number("the device's number", {1, std::numeric_limits<std::int32_t>::max()});
    const std::string name = to_device_bytes(heading.text("the device's name"));
    PrintDevice device;
    device.id = static_cast<std::uint32_t>(id);
    // Measured in converted bytes, so a letter outside ASCII counts once. The name must be shorter
    // than its array, which leaves at least one element after it.
    if (name.empty() || name.size() >= device.name.size())
        heading.fail("the device's name has 1 to 31 characters");
    std::ranges::copy(name, device.name.begin());
    read_settings(heading, device);

    SequenceArea sequences(device);
    TranslationArea translations(device);
    // The two kinds of line may be mixed freely, as each area keeps its own position.
    for (const source::Node& child : heading.finish_block()) {
        source::LineReader line(child);
        if (line.accept("style"))
            sequences.add(line);
        else if (line.accept("translate"))
            translations.add(line);
        else
            line.fail("expected `style` or `translate`");
    }
    compilation.claim("print device " + std::to_string(id), node.where);
    // The record is copied here as it stands, so whatever is to be stored must be set in `device`
    // before this call.
    compilation.dictionary().add(print_device_type, id, ByteVector(bytes_of(device).begin(), bytes_of(device).end()),
                                 node.where);
}

} // namespace rescomp
