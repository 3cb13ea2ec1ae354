// The two languages of the label printers on a port, EZ-4 and Compact: the text of a label, built in or from a
// template that the user keeps in the program folder, and the port that takes it.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/text.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class LabelLanguage { Ez4, Compact };

/// The most that a printer takes for one label; a longer text is refused whole.
inline constexpr std::size_t label_command_limit = 512;

/// What the built-in label prints.
struct BuiltInLabel {
    int size = 1;         ///< 1 small (the bar code), 2 medium (and description and price), 3 large (and VAT code)
    bool code39 = false;  ///< else EAN-13
    std::string code;     ///< the 16 characters printed
    Text<40> description; ///< printed in two halves of 20
    std::string price;    ///< the price with VAT, 15 characters
    Text<4> vat_code;
    int count = 1; ///< the printer repeats the label this many times
};

/// The command text, each line ending in CR. Control characters of the values become blanks, and on Compact a double
/// quote becomes a single one, so that no value can close its quotes or give the printer a command.
std::string built_in_label(LabelLanguage language, const BuiltInLabel& label);

/// The records that a template's references reach. A record that the label has not (no movement, no order) keeps its
/// fields and has no bytes: its references are checked, and give nothing.
struct TemplateRecords {
    ConstRecordDescriptor article;
    ConstRecordDescriptor movement;
    ConstRecordDescriptor order;
    std::optional<Quantity> quantity; ///< `_CON`
    /// The format that the dictionary gives the field of that archive; none when it describes none.
    std::function<std::optional<FieldFormat>(FourCharCode archive, const FieldPath& path)> format_of;
};

enum class TemplateFault { None, UnknownField, UnclosedReference, BangAtEnd };

struct TemplateText {
    std::string text;
    TemplateFault fault = TemplateFault::None;
    int line = 0;     ///< of the fault, from 1
    std::string name; ///< the field that is not there
};

/// Expands a template: a character is copied as it is, line ends included; ';' skips the rest of its line, "!!" is
/// one '!', and '!' with options and a name between '<' and '>' is the field's value. A fault leaves no text.
TemplateText expand_label_template(LabelLanguage language, std::string_view source, const TemplateRecords& records);

/// A valid EAN-13: thirteen digits, the last the check digit of the first twelve.
bool is_ean13(std::string_view code);

/// Where the label printer is: the port of the preferences, 1 the first serial port, 2 the second, 3 the first
/// parallel one. None for any other value.
std::optional<char> label_port_letter(int port_setting);

/// "COM1", "COM2", "LPT1": as the user knows the port.
std::string label_port_name(char letter);

/// The port of a label printer, open from `open` to its destruction: 9600 baud, 8 bits, no parity, one stop bit.
class LabelPort {
public:
    /// How long the printer may take nothing before the user is asked to wait again or give up.
    explicit LabelPort(std::chrono::milliseconds timeout, std::function<bool()> ask_retry);
    ~LabelPort();
    LabelPort(const LabelPort&) = delete;
    LabelPort& operator=(const LabelPort&) = delete;

    /// Compact printers hold the line with hardware handshake.
    ErrorCode open(char letter, bool hardware_handshake);
    /// Returns once the printer has taken every byte: ER_CANCELLED when the user gave up waiting, else the port's
    /// failure.
    ErrorCode send(std::string_view text);

private:
    struct State;
    std::unique_ptr<State> state_;
};
