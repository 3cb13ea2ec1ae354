// The classes, the cases and the two character sets of text_tools.h.
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <array>

namespace {

enum CharacterClass : std::uint8_t {
    Control = 1,
    Space = 2,
    Blank = 4,
    Punctuation = 8,
    Digit = 16,
    HexDigit = 32,
    Lower = 64,
    Upper = 128
};

using ByteTable = std::array<std::uint8_t, 256>;

constexpr ByteTable classes = [] {
    struct Run {
        int first;
        int last = first;
    };
    ByteTable table;
    table.fill(Control);
    const auto assign = [&](int bits, std::initializer_list<Run> runs) {
        for (const Run& run : runs)
            for (int code = run.first; code <= run.last; ++code)
                table[code] = static_cast<std::uint8_t>(bits);
    };
    assign(Control | Space, {{'\t', '\r'}});
    assign(Blank, {{' '}});
    assign(Punctuation, {{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}, {145, 148}, {164}, {171}, {176}, {187}});
    assign(Digit | HexDigit, {{'0', '9'}});
    assign(Lower | HexDigit, {{'a', 'f'}});
    assign(Upper | HexDigit, {{'A', 'F'}});
    assign(Lower, {{'g', 'z'}, {200}, {224, 229}, {231, 239}, {241, 246}, {249, 252}});
    assign(Upper, {{'G', 'Z'}, {128}, {133}, {192, 193}, {196, 197}, {199}, {201}, {204, 205}, {209, 211}});
    assign(Upper, {{217, 218}, {220}});
    return table;
}();

constexpr int case_distance = 'a' - 'A';

/// Moves the 26 letters from `first`, and the accented ones listed, by `distance`.
constexpr ByteTable case_table(char first, std::initializer_list<int> accented, int distance) {
    ByteTable table;
    for (int code = 0; code < 256; ++code) {
        const bool moves = (code >= first && code < first + 26) || std::ranges::count(accented, code) > 0;
        table[code] = static_cast<std::uint8_t>(moves ? code + distance : code);
    }
    return table;
}

constexpr ByteTable lower_case =
    case_table('A', {192, 193, 196, 197, 199, 200, 201, 204, 205, 209, 210, 211, 214, 217, 218, 220}, case_distance);
constexpr ByteTable upper_case = case_table('a', {224, 225, 227, 228, 229, 231, 232, 233, 234, 235, 236, 237,
                                                  238, 239, 241, 242, 243, 244, 245, 249, 250, 251, 252},
                                            -case_distance);

/// What the bytes from 128 on become.
using HighTable = std::array<std::uint8_t, 128>;

// clang-format off
constexpr HighTable to_older_set = {
    219, 254, 254, 254, 254, 201, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
    254, 213, 212, 211, 210, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
    254, 254, 254, 254, 165, 254, 254, 254, 254, 254, 254, 199, 254, 254, 254, 254,
    188, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 200, 254, 254, 254, 254,
    203, 231, 254, 254, 128, 129, 254, 130, 233, 131, 254, 254, 237, 234, 254, 254,
    254, 132, 241, 238, 254, 254, 254, 254, 254, 244, 242, 254, 134, 254, 254, 254,
    136, 135, 137, 139, 138, 140, 254, 141, 143, 142, 144, 145, 147, 146, 148, 149,
    254, 150, 152, 151, 153, 155, 154, 254, 254, 157, 156, 158, 159, 254, 254, 254};

constexpr HighTable from_older_set = {
    196, 197, 199, 201, 209, 214, 220, 225, 224, 226, 228, 227, 229, 231, 233, 232,
    234, 235, 237, 236, 238, 239, 241, 243, 242, 244, 246, 245, 250, 249, 251, 252,
    254, 254, 254, 254, 254, 164, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
    254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 176, 254, 254, 254,
    254, 254, 254, 254, 254, 254, 254, 171, 187, 133, 254, 254, 254, 254, 254, 254,
    254, 254, 148, 147, 146, 145, 254, 254, 254, 254, 254, 128, 254, 254, 254, 254,
    254, 254, 254, 254, 254, 254, 254, 254, 254, 200, 254, 254, 254, 254, 254, 254,
    254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254};
// clang-format on

bool is_in(char character, int bits) { return classes[static_cast<std::uint8_t>(character)] & bits; }

char mapped(const ByteTable& table, char character) {
    return static_cast<char>(table[static_cast<std::uint8_t>(character)]);
}

int mapped(const ByteTable& table, int character) {
    return character >= 0 && character < std::ssize(table) ? table[character] : character;
}

char mapped(const HighTable& table, char character) {
    const auto byte = static_cast<std::uint8_t>(character);
    return byte < 128 ? character : static_cast<char>(table[byte - 128]);
}

void map_text(const auto& table, std::span<char> text) {
    for (char& character : text)
        character = mapped(table, character);
}

std::string mapped(const ByteTable& table, std::string_view text) {
    std::string result(text);
    map_text(table, result);
    return result;
}

} // namespace

bool TXIsAlnum(char character) { return is_in(character, Lower | Upper | Digit); }
bool TXIsAlpha(char character) { return is_in(character, Lower | Upper); }
bool TXIsControl(char character) { return is_in(character, Control); }
bool TXIsDigit(char character) { return is_in(character, Digit); }
bool TXIsGraphic(char character) { return is_in(character, Lower | Upper | Digit | Punctuation); }
bool TXIsLower(char character) { return is_in(character, Lower); }
bool TXIsPrintable(char character) { return is_in(character, Lower | Upper | Digit | Punctuation | Blank); }
bool TXIsPunct(char character) { return is_in(character, Punctuation); }
bool TXIsSpace(char character) { return is_in(character, Space | Blank); }
bool TXIsUpper(char character) { return is_in(character, Upper); }
bool TXIsHexDigit(char character) { return is_in(character, HexDigit); }

char TXToLower(char character) { return mapped(lower_case, character); }
char TXToUpper(char character) { return mapped(upper_case, character); }
int TXToLower(int character) { return mapped(lower_case, character); }
int TXToUpper(int character) { return mapped(upper_case, character); }
std::string TXToLower(std::string_view text) { return mapped(lower_case, text); }
std::string TXToUpper(std::string_view text) { return mapped(upper_case, text); }

char TXConvertHighChar(char character) { return mapped(to_older_set, character); }
void TXConvertHighChars(std::span<char> text) { map_text(to_older_set, text); }
char TXMacToWinChar(char character) { return mapped(from_older_set, character); }
void TXMacToWinText(std::span<char> text) { map_text(from_older_set, text); }
