#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t max_pascal_length = 255;

thread_local char pad_character = ' ';

std::int32_t with_sign(std::uint32_t magnitude, bool negative) {
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

unsigned base_of(IntegerSyntax syntax) {
    if (has(syntax, IntegerSyntax::Binary))
        return 2;
    if (has(syntax, IntegerSyntax::Octal))
        return 8;
    return has(syntax, IntegerSyntax::Hexadecimal) ? 16 : 10;
}

std::optional<unsigned> digit_value(char character, unsigned base) {
    if (!TXIsHexDigit(character))
        return std::nullopt;
    const unsigned value = TXIsDigit(character) ? character - '0' : TXToLower(character) - 'a' + 10;
    return value < base ? std::optional(value) : std::nullopt;
}

void skip_blanks_and_tabs(std::string_view& text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
}

char with_swapped_case(char character) {
    if (character >= 'a' && character <= 'z')
        return TXToUpper(character);
    return character >= 'A' && character <= 'Z' ? TXToLower(character) : character;
}

std::string with_case(std::string text, Fit fit) {
    if (has(fit, Fit::Lower))
        return TXToLower(text);
    if (has(fit, Fit::Upper))
        return TXToUpper(text);
    if (has(fit, Fit::Capitalised) && !text.empty())
        return TXToUpper(text.front()) + TXToLower(text.substr(1));
    if (has(fit, Fit::SwapCase))
        std::ranges::transform(text, text.begin(), with_swapped_case);
    return text;
}

std::string cut_to(std::string_view text, std::size_t length, Fit fit) {
    std::string cut(text.substr(0, length));
    if (has(fit, Fit::PointAtEnd))
        cut.back() = '.';
    else if (has(fit, Fit::PointInMiddle))
        cut.insert(length / 2, 1, '.');
    return cut.substr(0, length);
}

std::string_view pascal_text(ByteView string) {
    return string.empty() ? std::string_view() : text_of(string.subspan(1)).substr(0, string.front());
}

std::string_view line_end_text(LineEndStyle style) {
    return style == LineEndStyle::Lf ? "\n" : style == LineEndStyle::Cr ? "\r" : "\r\n";
}

} // namespace

// Plain loops, eight blanks at a time where they can: a number formatted into a wide room is mostly blanks.
int TXLeadingSpaces(std::string_view text) {
    static constexpr std::uint64_t blanks = 0x2020'2020'2020'2020;
    std::size_t count = 0;
    for (std::uint64_t word = 0; count + sizeof word <= text.size(); count += sizeof word) {
        std::memcpy(&word, text.data() + count, sizeof word);
        if (word != blanks)
            break;
    }
    while (count < text.size() && text[count] == ' ')
        ++count;
    return static_cast<int>(count);
}

int TXTrimmedLength(std::string_view text) {
    std::size_t length = text.size();
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return static_cast<int>(length);
}

std::int32_t TXDigitsToLong(std::string_view text) {
    const bool negative = take_minus(text);
    std::uint32_t magnitude = 0;
    for (const char character : text)
        magnitude = magnitude * 10 + unchecked_digit(character);
    return with_sign(magnitude, negative);
}

std::int32_t TXParseInteger(std::string_view text, int* used, IntegerSyntax syntax) {
    std::string_view rest = text;
    if (has(syntax, IntegerSyntax::SkipLeadingBlanks | IntegerSyntax::SkipBlanksAroundSign))
        skip_blanks_and_tabs(rest);
    const bool negative = take_minus(rest);
    if (has(syntax, IntegerSyntax::SkipBlanksAroundSign))
        skip_blanks_and_tabs(rest);

    const unsigned base = base_of(syntax);
    std::uint32_t magnitude = 0;
    for (; !rest.empty(); rest.remove_prefix(1)) {
        if (const auto digit = digit_value(rest.front(), base))
            magnitude = magnitude * base + *digit;
        else if (!has(syntax, IntegerSyntax::SkipOtherCharacters))
            break;
    }
    if (used)
        *used = static_cast<int>(text.size() - rest.size());
    return with_sign(magnitude, negative);
}

std::string TXNumberToBase(std::int32_t value, int base, NumberWidth width) {
    const bool negative = base < 0 && value < 0;
    const auto radix = static_cast<std::uint32_t>(std::clamp(std::abs(base), 2, 16));
    std::uint32_t rest = negative ? -static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    std::string text;
    for (; rest != 0 || text.empty() || std::ssize(text) + negative < to_underlying(width); rest /= radix)
        text.insert(text.begin(), "0123456789abcdef"[rest % radix]);
    return negative ? '-' + text : text;
}

std::string TXPutTwoDigits(unsigned number) {
    return {static_cast<char>('0' + number / 10 % 10), static_cast<char>('0' + number % 10)};
}

int TXCopyFitted(std::span<char> destination, std::string_view text, Fit fit) {
    const std::size_t size = destination.size();
    if (size <= 1) {
        std::ranges::fill(destination, '\0');
        return 0;
    }

    const bool fits = text.size() < size;
    std::string fitted = with_case(fits ? std::string(text) : cut_to(text, size - 1, fit), fit);
    const bool fills = fits && has(fit, Fit::FillWithZeros | Fit::FillWithBlanks);
    if (fills)
        fitted.resize(size, has(fit, Fit::FillWithZeros) ? '\0' : ' ');
    else
        fitted += '\0';
    std::ranges::copy(fitted, destination.begin());
    return static_cast<int>(fits && !fills ? text.size() : size);
}

void TXSetPadChar(char character) { pad_character = character; }

void TXPadCopy(std::string_view source, std::span<char> destination, bool align_right) {
    const std::size_t length = std::min(source.size(), destination.size());
    const std::size_t padding = destination.size() - length;
    if (length > 0)
        std::memmove(destination.data() + (align_right ? padding : 0), source.data(), length);
    std::ranges::fill(align_right ? destination.first(padding) : destination.last(padding), pad_character);
}

int copy_number_or_asterisks(std::string_view number, std::span<char> area) {
    if (area.empty())
        return -1;
    const bool negative = number.starts_with('-');
    if (negative && area.size() == 1) {
        area.front() = '*';
        return 1;
    }

    if (number.size() < area.size()) {
        area[number.copy(area.data(), number.size())] = '\0';
    } else {
        std::ranges::fill(area, '*');
        area.front() = negative ? '-' : '*';
        area.back() = '\0';
    }
    return static_cast<int>(number.size());
}

int TXPascalFromC(ByteSpan destination, std::string_view text) {
    if (destination.empty())
        return 0;
    const std::size_t length = std::min({text.size(), destination.size() - 1, max_pascal_length});
    if (length > 0)
        std::memmove(destination.data() + 1, text.data(), length);
    destination.front() = static_cast<std::uint8_t>(length);
    return static_cast<int>(length);
}

std::string TXPascalToC(ByteView string) { return std::string(before_terminator(pascal_text(string))); }

void TXCToPascal(ByteSpan text) { TXPascalFromC(text, before_terminator(text_of(text))); }

void TXPascalToCInPlace(ByteSpan string) {
    if (string.empty())
        return;
    const std::size_t length = pascal_text(string).size();
    std::memmove(string.data(), string.data() + 1, length);
    string[length] = 0;
}

void TXCopyPascal(ByteSpan destination, ByteView string) { TXPascalFromC(destination, pascal_text(string)); }

std::string TXCodeToText(FourCharCode code, CodeText style) {
    std::string text = code_to_text(code);
    if (style == CodeText::UnprintableAsPoint)
        std::ranges::replace_if(
            text, [](char character) { return !TXIsPrintable(character); }, '.');
    else if (style == CodeText::ZeroAsBlank)
        std::ranges::replace(text, '\0', ' ');
    return std::string(before_terminator(text));
}

FourCharCode TXTextToCode(std::string_view text, CodePadding padding) {
    std::string characters(text.substr(0, sizeof(FourCharCode)));
    characters.resize(sizeof(FourCharCode), padding == CodePadding::Blanks ? ' ' : '\0');
    return code_from_text(characters);
}

std::string TXConvertLineEnds(std::string_view text, LineEndConversion conversion) {
    const auto [from, to, keep_characters] = conversion;
    if (from == LineEndStyle::None || to == LineEndStyle::None)
        return {};
    if (from == to)
        return std::string(text);

    std::string converted;
    converted.reserve(text.size());
    while (!text.empty()) {
        if (text.starts_with(line_end_text(from))) {
            converted += line_end_text(to);
            text.remove_prefix(line_end_text(from).size());
            continue;
        }
        if (text.front() != '\r' && text.front() != '\n')
            converted += text.front();
        text.remove_prefix(1);
    }

    if (!keep_characters && from == LineEndStyle::Cr && to == LineEndStyle::CrLf)
        TXMacToWinText(converted);
    if (!keep_characters && from == LineEndStyle::CrLf && to == LineEndStyle::Cr)
        TXConvertHighChars(converted);
    return converted;
}
