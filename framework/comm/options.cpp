#include "framework/comm/options.h"

#include "framework/runtime/files/file.h"
#include "framework/runtime/text_tools.h"

namespace {

using Kind = OptionToken::Kind;

constexpr char quote = '"';

class Tokenizer {
public:
    Tokenizer(OptionParser& parser, std::string_view text)
        : syntax_(parser.syntax), tokens_(parser.tokens), rest_(text) {}

    ErrorCode run() {
        while (!rest_.empty() && rest_.front() != syntax_.comment) {
            const char first = take();
            if (TXIsSpace(first))
                continue;
            if (first == syntax_.assignment)
                tokens_.push_back({Kind::Assignment});
            else if (first == quote)
                TRY(read_quoted(tokens_.emplace_back(OptionToken{Kind::Word}).word));
            else if (first == syntax_.separator)
                end_item();
            else
                TRY(read_word(tokens_.emplace_back(OptionToken{Kind::Word, {first}}).word));
        }
        end_item();
        return ok;
    }

private:
    char take() {
        const char character = rest_.front();
        rest_.remove_prefix(1);
        return character;
    }

    void end_item() {
        if (!tokens_.empty() && tokens_.back().kind != Kind::ItemEnd)
            tokens_.push_back({Kind::ItemEnd});
    }

    bool ends_word(char character) const {
        return TXIsSpace(character) || character == syntax_.assignment || character == syntax_.comment ||
               character == syntax_.separator;
    }

    ErrorCode store(char character, std::string& word) {
        if (character == syntax_.escape && rest_.empty())
            return ER_OPTION_TEXT_CUT;
        word += character == syntax_.escape ? take() : character;
        return ok;
    }

    ErrorCode read_word(std::string& word) {
        while (!rest_.empty() && !ends_word(rest_.front())) {
            const char character = take();
            TRY(character == quote ? read_quoted(word) : store(character, word));
        }
        return ok;
    }

    ErrorCode read_quoted(std::string& word) {
        while (!rest_.empty()) {
            const char character = take();
            if (character == quote)
                return ok;
            TRY(store(character, word));
        }
        return ER_OPTION_TEXT_CUT;
    }

    const OptionSyntax& syntax_;
    std::vector<OptionToken>& tokens_;
    std::string_view rest_;
};

OptionToken next_token(OptionParser& parser) {
    return parser.next_token < parser.tokens.size() ? parser.tokens[parser.next_token++] : OptionToken{Kind::ItemEnd};
}

ErrorCode read_item(OptionItem& item, OptionToken name) {
    if (name.kind != Kind::Word)
        return ER_OPTION_NO_NAME;
    item.name = std::move(name.word);
    if (const Kind after = next_token(*item.parser).kind; after != Kind::Assignment)
        return after == Kind::ItemEnd ? ok : ER_OPTION_AFTER_NAME;
    OptionToken value = next_token(*item.parser);
    if (value.kind != Kind::Word || next_token(*item.parser).kind != Kind::ItemEnd)
        return ER_OPTION_BAD_VALUE;
    item.value = std::move(value.word);
    return ok;
}

ErrorCode parse_line(std::string_view text, int line, const OptionProc& procedure) {
    OptionParser parser;
    OptionItem item;
    TXOptFirstItem(parser, item);
    item.line = line;
    TRY(procedure(OptionPhase::Prepare, parser, item));
    TRY(TXOptTokenize(parser, text));
    (void)procedure(OptionPhase::Begin, parser, item);
    ErrorCode result;
    while (result == ok && TXOptNextItem(item))
        result = item.error.failed() ? item.error : procedure(OptionPhase::Item, parser, item);
    const ErrorCode closing = procedure(OptionPhase::End, parser, item);
    return result != ok ? result : closing;
}

/// The fields of a port's text, in their order: `S,A,9600,8,N,1`.
enum class PortSpecField { Kind, PortLetter, BaudRate, DataBits, Parity, StopBits, Count };

/// False when the text breaks the field's rule.
bool parse_port_field(PortSpec& spec, int field, std::string_view text) {
    const char first = TXToUpper(text.front());
    const auto accept = [first](std::string_view allowed, int& target, int value) {
        const bool valid = allowed.find(first) != allowed.npos;
        if (valid)
            target = value;
        return valid;
    };
    switch (static_cast<PortSpecField>(field)) {
        case PortSpecField::Kind: return accept("USP", spec.kind, first);
        case PortSpecField::PortLetter: return accept("ABCDEFGHIJKLMNOPQRSTUVWXYZ", spec.port_letter, first);
        case PortSpecField::BaudRate: spec.baud_rate = TXDigitsToLong(text); return true;
        case PortSpecField::DataBits: return accept("5678", spec.data_bits, first - '0');
        case PortSpecField::Parity: return accept("NOP", spec.parity, first);
        default: return accept("123", spec.stop_bits_tenths, first == '3' ? 15 : (first - '0') * 10);
    }
}

} // namespace

void TXOptInit(OptionParser& parser, const OptionSyntax& syntax) { parser = {syntax}; }

void TXOptDispose(OptionParser& parser) { parser = {parser.syntax}; }

ErrorCode TXOptTokenize(OptionParser& parser, std::string_view text) {
    TXOptDispose(parser);
    const ErrorCode result = Tokenizer(parser, text).run();
    if (result.failed())
        TXOptDispose(parser);
    return result;
}

void TXOptRewind(OptionParser& parser) { parser.next_token = 0; }

void TXOptFirstItem(OptionParser& parser, OptionItem& item) {
    TXOptRewind(parser);
    item = {.counter = 1, .parser = &parser};
}

int TXOptNextItem(OptionItem& item) {
    if (item.counter == 0)
        return 0;
    item = {.line = item.line, .counter = item.counter + 1, .parser = item.parser};
    OptionToken first = next_token(*item.parser);
    if (first.kind == Kind::ItemEnd)
        TXOptEndItems(item);
    else
        item.error = read_item(item, std::move(first));
    return item.counter;
}

void TXOptEndItems(OptionItem& item) { item.counter = 0; }

ErrorCode TXOptForEach(OptionParser& parser, const std::function<ErrorCode(const OptionItem&)>& visit) {
    OptionItem item;
    TXOptFirstItem(parser, item);
    while (TXOptNextItem(item)) {
        const ErrorCode answer = visit(item);
        if (item.error.failed())
            break;
        if (answer != ok)
            return answer;
    }
    return ok;
}

ErrorCode TXOptParseText(std::string_view text, const OptionProc& procedure) { return parse_line(text, 0, procedure); }

ErrorCode TXOptParseFile(const FileSpec& spec, const OptionProc& procedure) {
    FileHandle file;
    TRY(FAOpenFileInPlace(file, spec, FileMode::Read));
    std::string text;
    for (int line = 1;; ++line) {
        if (const ErrorCode read = FAReadLine(file, text); read.failed())
            return read == ER_END_OF_FILE ? ok : read;
        if (!text.empty())
            TRY(parse_line(text, line, procedure));
    }
}

int TXMatchKeyword(std::string_view text, std::string_view* rest, KeywordSyntax syntax,
                   std::initializer_list<std::string_view> keywords) {
    const std::size_t separator = syntax.separator ? text.find(syntax.separator) : text.npos;
    if (rest)
        *rest = separator == text.npos ? text : text.substr(separator + 1);
    const auto folded = [&](std::string_view word) { return syntax.ignore_case ? TXToUpper(word) : std::string(word); };
    const std::string part = folded(text.substr(0, separator));
    if (part.empty())
        return -1;
    int position = 0;
    for (const std::string_view keyword : keywords) {
        ++position;
        if (folded(keyword).starts_with(part))
            return position;
    }
    return 0;
}

ErrorCode TXParsePortSpec(std::string_view text, PortSpec& spec, const PortFieldErrorProc& on_error) {
    constexpr int field_count = to_underlying(PortSpecField::Count);
    spec = {};
    for (int field = 0; field < field_count && !text.empty(); ++field) {
        const std::string_view value = text.substr(0, text.find(','));
        text.remove_prefix(std::min(value.size() + 1, text.size()));
        if (value.empty() || parse_port_field(spec, field, value))
            continue;
        const ErrorCode answer = on_error ? on_error(spec, field, value) : ER_PORT_SPEC_FIELD.value() - field;
        if (answer != ok)
            return answer;
    }
    return ok;
}
