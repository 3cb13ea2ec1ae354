/*
 * Makes the command text of a label and sends text to a printer on a port, as two separate halves:
 * neither built_in_label nor expand_label_template touches the port. The built-in labels are laid
 * out here line by line. A template is expanded in one forward pass, in which read copies
 * characters, reference parses what follows a '!' and field_text turns the named field into text;
 * the first fault ends the pass. On both ways the fields' text goes through printable before it
 * stands in a command. LabelPort must be opened with success before it can send.
 */
#include "app/warehouse/prints/label_printers.h"

#include "app/print/port_output.h"
#include "framework/comm/ports/simple_port.h"
#include "framework/runtime/fields/field_value.h"
#include "records/rules/codes.h"

#include <algorithm>

namespace {

constexpr char line_end = '\r';
constexpr std::size_t ean_digits = 13;
constexpr std::size_t description_half = 20;

/// A value goes into a command as text: a control character would end a line or start a command of its own, and on
/// Compact a double quote would close the value's quotes.
std::string printable(LabelLanguage language, std::string_view value) {
    std::string text(value);
    for (char& c : text) {
        // Unsigned, because a plain char may be signed: an accented letter above 0x7F would then
        // be negative, pass the test below 0x20 and print as a blank.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
        else if (c == '"' && language == LabelLanguage::Compact)
            c = '\'';
    }
    return text;
}

// Half 0 is characters 0 to 19 and half 1 is 20 to 39. substr throws when its start lies past the
// end, so half 1 needs a view of at least 20 characters.
std::string half_of(const Text<40>& description, std::size_t half) {
    return std::string(description.view().substr(half * description_half, description_half));
}

std::string printed_code(const BuiltInLabel& label) {
    std::string code = label.code;
    // Pads or cuts to exactly 16, so both kinds start from one length: a 13-digit code gains three
    // blanks, which Code 39 keeps and EAN-13 drops again.
    code.resize(16, ' ');
    return label.code39 ? code : code.substr(0, ean_digits);
}

// The size only adds lines: 1 stops after the bar code, 2 adds the description's halves and the
// price, 3 the VAT code. The count travels inside the text, so the text is sent once however many
// labels are wanted.
std::string ez4_label(const BuiltInLabel& label) {
    const auto printable_value = [](std::string_view value) { return printable(LabelLanguage::Ez4, value); };
    std::string text;
    const auto line = [&](std::string_view command, std::string_view value = {}) {
        text += command;
        text += value;
        text += line_end;
    };
    line(label.size == 3 ? "^Q50,2" : "^Q25,2");
    line("^W50");
    line("^H10");
    line("^S2");
    line("^P1");
    line("^C", std::to_string(label.count));
    line("^O0");
    line("^L");
    line(label.code39 ? "BA,5,5,2,5,60,0,1," : "BE,5,5,2,5,65,0,1,", printable_value(printed_code(label)));
    if (label.size >= 2) {
        line("AB,15,95,1,1,1,0,", printable_value(half_of(label.description, 0)));
        line("AB,15,120,1,1,1,0,", printable_value(half_of(label.description, 1)));
        line("AC,15,150,1,1,1,0,", printable_value(label.price));
    }
    if (label.size == 3)
        line("AC,15,180,1,1,1,0,", printable_value(label.vat_code.view()));
    line("E");
    return text;
}

std::string compact_label(const BuiltInLabel& label) {
    std::string text;
    // Only the value is cleaned. Cleaning the finished line would turn its own quotes into single
    // ones and its CR into a blank.
    const auto quoted = [&](std::string_view command, std::string_view value) {
        text += command;
        text += '"';
        text += printable(LabelLanguage::Compact, value);
        text += '"';
        text += line_end;
    };
    text += "N";
    text += line_end;
    quoted(label.code39 ? "B250,50,0,3,3,3,80,B," : "B250,50,0,E30,3,3,80,B,", printed_code(label));
    if (label.size >= 2) {
        quoted("A250,80,0,3,1,1,N,", half_of(label.description, 0));
        quoted("A250,110,0,3,1,1,N,", half_of(label.description, 1));
        quoted("A250,140,0,3,1,1,N,", label.price);
    }
    if (label.size == 3)
        quoted("A250,180,0,3,1,1,N,", label.vat_code.view());
    text += "P" + std::to_string(label.count);
    text += line_end;
    return text;
}

// ---- Templates ----

/// The format options of a reference.
constexpr std::uint32_t separators_option = 0x400;
// In a format word the low byte is the width and the top six of 16 bits are the options; the two
// bits between, 0x0300, are left as the dictionary gives them.
constexpr std::uint32_t option_bits = 0xFC00;
constexpr std::uint32_t width_bits = 0xFF;

/// The width of a field that the dictionary describes without one: as wide as its value can be.
std::size_t natural_width(const FormField& entry) {
    // The result is or-ed into the low byte of a format word, so it must stay within 255 to leave
    // the other bits alone.
    switch (entry.type.get()) {
        case FieldType::Text: return entry.size.get();
        case FieldType::Date: return 8;
        case FieldType::Time: return 5;
        default: return 15;
    }
}

/// A name of four characters is a field; of seven, a field and the element that its sixth character counts, as in
/// "MGPV[2]".
std::optional<FieldPath> path_of(std::string_view name) {
    if (name.size() == 4)
        return FieldPath{code_from_text(name)};
    // The length is tested first, so name[5] exists. One digit is read, which limits elements to 0
    // to 9: "MGPV[2]" gives element 2.
    if (name.size() == 7 && name[5] >= '0' && name[5] <= '9')
        return FieldPath{code_from_text(name.substr(0, 4)), name[5] - '0'};
    return std::nullopt;
}

// Holds a view of the source and a reference to the records, so both must outlive it. It serves
// for one read, which moves the text out.
class TemplateReader {
public:
    TemplateReader(LabelLanguage language, std::string_view source, const TemplateRecords& records)
        : language_(language), source_(source), records_(records) {}

    TemplateText read();

private:
    bool at_end() const { return at_ >= source_.size(); }
    char next() { return source_[at_++]; }
    // Expects that next has already passed c, so source_[at_] is the character after it: in CR LF
    // the CR does not count and the LF does.
    void count_line(char c) {
        // CR LF, LF and CR alone each end one line.
        if (c == '\n' || (c == '\r' && (at_end() || source_[at_] != '\n')))
            ++line_;
    }
    void skip_comment();
    bool reference();
    std::string field_text(std::string_view name, std::uint32_t set, std::uint32_t cleared,
                           std::optional<std::size_t> width);
    TemplateText fault(TemplateFault kind, std::string name = {}) {
        return {.fault = kind, .line = line_, .name = std::move(name)};
    }

    LabelLanguage language_;
    std::string_view source_;
    const TemplateRecords& records_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::string text_;
    std::optional<TemplateText> fault_;
};

// Because the line end is skipped too, a line that is all comment leaves no empty line in the
// output, while a comment behind a command joins the next line to it: "N;x", CR LF, "P1" gives
// "NP1".
void TemplateReader::skip_comment() {
    constexpr std::size_t longest_comment = 256;
    for (std::size_t skipped = 0; !at_end() && skipped < longest_comment; ++skipped) {
        const char c = source_[at_];
        if (c == '\r' || c == '\n')
            break;
        ++at_;
    }
    // Its line end goes with it.
    if (!at_end() && source_[at_] == '\r')
        ++at_;
    if (!at_end() && source_[at_] == '\n')
        ++at_;
    // Counted here, since the skipped characters never reach count_line.
    ++line_;
}

// Starts just behind the '!'. Options may come in any order and repeat; on false, fault_ is set
// and read returns it.
bool TemplateReader::reference() {
    std::uint32_t set = 0;
    std::uint32_t cleared = 0;
    std::optional<std::size_t> width;
    while (!at_end()) {
        const char c = source_[at_];
        if (c == '*') {
            // set and cleared never share a bit, so the later option wins: "-*" clears every
            // option but the separators, and "*-" clears them all.
            set |= separators_option;
            cleared &= ~separators_option;
            ++at_;
        } else if (c == '-') {
            cleared |= option_bits;
            set &= ~option_bits;
            ++at_;
        } else if (c == '/' || c == '%') {
            ++at_;
            // Exactly three digits must follow, as in "/012"; the length is tested first so that
            // the iterators stay inside the source. A number after '%' is checked and passed over,
            // without effect.
            if (source_.size() - at_ < 3 || !std::all_of(source_.begin() + at_, source_.begin() + at_ + 3,
                                                         [](char d) { return d >= '0' && d <= '9'; })) {
                fault_ = fault(TemplateFault::UnclosedReference);
                return false;
            }
            const std::size_t number = std::stoul(std::string(source_.substr(at_, 3)));
            at_ += 3;
            if (c == '/')
                width = number & width_bits;
        } else {
            break;
        }
    }
    if (at_end() || source_[at_] != '<') {
        fault_ = fault(TemplateFault::UnclosedReference);
        return false;
    }
    const std::size_t close = source_.find('>', at_);
    // A reference must close on its own line; otherwise a forgotten '>' would swallow the text up
    // to the next one, lines further down.
    const std::size_t line_break = source_.find_first_of("\r\n", at_);
    if (close == std::string_view::npos || (line_break != std::string_view::npos && line_break < close)) {
        fault_ = fault(TemplateFault::UnclosedReference);
        return false;
    }
    const std::string_view name = source_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    // No line is counted for a reference, since it cannot contain a line break. When field_text
    // faults it returns empty text and sets fault_, hence the test below.
    text_ += field_text(name, set, cleared, width);
    return !fault_;
}

std::string TemplateReader::field_text(std::string_view name, std::uint32_t set, std::uint32_t cleared,
                                       std::optional<std::size_t> width) {
    // The quantity skips the format steps, so options and width do not affect it. On Compact,
    // "_CON" and names in "OR" are looked up among the article's fields like any other name.
    if (language_ == LabelLanguage::Ez4 && name == "_CON")
        return records_.quantity ? DNToText(*records_.quantity) : std::string();
    ConstRecordDescriptor record = records_.article;
    FourCharCode archive = "DBMG"_cc;
    if (name.starts_with("MV")) {
        record = records_.movement;
        archive = "DBMV"_cc;
    } else if (language_ == LabelLanguage::Ez4 && name.starts_with("OR")) {
        record = records_.order;
        archive = "DBOR"_cc;
    }
    const std::optional<FieldPath> path = path_of(name);
    FormField entry;
    // The lookup comes before the test for empty bytes, so a misspelt name is a fault even on a
    // label without that movement or order.
    if (!path || FVFindFieldPath(record.fields, *path, entry).failed()) {
        fault_ = fault(TemplateFault::UnknownField, std::string(name));
        return {};
    }
    ConstFieldRef value = entry.in(record.record);
    if (value.bytes.empty())
        return {};
    // A code that names a record of a table (a VAT code, a causal) prints as it is stored.
    if (value.type == FieldType::CodedText)
        value.type = FieldType::Text;
    std::optional<FieldFormat> format = records_.format_of ? records_.format_of(archive, *path) : std::nullopt;
    std::uint32_t word = format ? format->word() : 0;
    // A width of zero counts as none given, and the low byte is then free to take the natural one.
    if ((word & width_bits) == 0)
        word |= static_cast<std::uint32_t>(natural_width(entry));
    // The reference overrides the dictionary: with a word of 0x0408, "-/012" clears 0x0400,
    // leaving 0x0008, and then sets the width, giving 0x000C.
    word = (word & ~cleared) | set;
    if (width)
        word = (word & ~width_bits) | static_cast<std::uint32_t>(*width);
    std::string text = printable(language_, FVValueToText(value, FieldFormat::from_word(word)));
    // Removes the padding at the end. For a value all of blanks, find_last_not_of gives npos,
    // which plus one is 0, so the whole text goes. Compact keeps its padding.
    if (language_ == LabelLanguage::Ez4)
        text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TemplateText TemplateReader::read() {
    while (!at_end()) {
        const char c = next();
        // Tested before anything is copied, and with no escape: a template cannot print a ';' of
        // its own, only one inside a field's value.
        if (c == ';') {
            skip_comment();
            continue;
        }
        if (c != '!') {
            text_ += c;
            count_line(c);
            continue;
        }
        if (at_end())
            return fault(TemplateFault::BangAtEnd);
        if (source_[at_] == '!') {
            ++at_;
            text_ += '!';
            continue;
        }
        if (!reference())
            return *fault_;
    }
    return {.text = std::move(text_)};
}

} // namespace

std::string built_in_label(LabelLanguage language, const BuiltInLabel& label) {
    return language == LabelLanguage::Ez4 ? ez4_label(label) : compact_label(label);
}

TemplateText expand_label_template(LabelLanguage language, std::string_view source, const TemplateRecords& records) {
    return TemplateReader(language, source, records).read();
}

bool is_ean13(std::string_view code) {
    // Length and digits are settled first, so the check digit is computed from twelve digits only:
    // 123456789012 gives 8, and 1234567890128 is valid.
    if (code.size() != ean_digits || !std::ranges::all_of(code, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return ean13_check_char(code.substr(0, ean_digits - 1)) == code[ean_digits - 1];
}

std::optional<char> label_port_letter(int port_setting) {
    switch (port_setting) {
        case 1: return 'A';
        case 2: return 'B';
        case 3: return '1';
        default: return std::nullopt;
    }
}

std::string label_port_name(char letter) {
    const std::optional<PortName> name = PortName::from_code(letter);
    // A letter that names no port is shown as it is, so a message still has something to print.
    if (!name)
        return std::string(1, letter);
    return (name->parallel ? "LPT" : "COM") + std::to_string(name->number);
}

// ---- The port ----

struct LabelPort::State {
    std::chrono::milliseconds timeout;
    std::function<bool()> ask_retry;
    std::unique_ptr<PortRecord> port = AsynNewPort();
    // Empty until open has succeeded; send takes that as the sign that the port is usable.
    std::optional<PortOutput> output;
};

LabelPort::LabelPort(std::chrono::milliseconds timeout, std::function<bool()> ask_retry)
    : state_(std::make_unique<State>(State{.timeout = timeout, .ask_retry = std::move(ask_retry)})) {}

LabelPort::~LabelPort() {
    // The output was built on the port, so it goes before the port is closed and disposed of. This
    // runs after a failed open too.
    state_->output.reset();
    if (state_->port) {
        AsynClosePort(state_->port.get());
        AsynDisposePort(state_->port);
    }
}

ErrorCode LabelPort::open(char letter, bool hardware_handshake) {
    PortRecord* port = state_->port.get();
    if (port == nullptr)
        return ER_NO_MEMORY;
    // Parameters and handshake are set before the port opens, and the first failure returns with
    // output still empty.
    TRY(AsynSetPortParams(port, false,
                          {.port_code = letter, .baud_rate = 9600, .data_bits = 8, .parity = 'N', .stop_bits = 1}));
    TRY(AsynSetHandshake(port, hardware_handshake ? Handshake::Hardware : Handshake::None));
    TRY(AsynOpenPort(port));
    state_->output.emplace(*port, state_->timeout, state_->ask_retry);
    return ok;
}

ErrorCode LabelPort::send(std::string_view text) {
    if (!state_->output)
        return ER_BAD_OBJECT;
    TRY(state_->output->send(bytes_of(text)));
    // Flushed for each text, so that a failure is reported with the label that met it and not with
    // the next one.
    return state_->output->flush();
}
