// Small services on single-byte text: classes and case, numbers, fitting, codes, line ends, the older character set.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"

#include <string>

/// The classes and the case tables are our own, whatever the locale. They leave out some accented letters.
bool TXIsAlnum(char character);
bool TXIsAlpha(char character);
bool TXIsControl(char character);
bool TXIsDigit(char character);
bool TXIsGraphic(char character);
bool TXIsLower(char character);
bool TXIsPrintable(char character);
bool TXIsPunct(char character);
bool TXIsSpace(char character);
bool TXIsUpper(char character);
bool TXIsHexDigit(char character);

char TXToLower(char character);
char TXToUpper(char character);
/// What is not a byte value, such as -1 for no key, comes back unchanged.
int TXToLower(int character);
int TXToUpper(int character);
[[nodiscard]] std::string TXToLower(std::string_view text);
[[nodiscard]] std::string TXToUpper(std::string_view text);

/// The text up to its first zero byte.
constexpr std::string_view before_terminator(std::string_view text) { return text.substr(0, text.find('\0')); }

/// Only blanks count, not tabs or zero bytes.
int TXLeadingSpaces(std::string_view text);
int TXTrimmedLength(std::string_view text);

/// How the unchecked parsers read a character: a blank is a zero.
constexpr int unchecked_digit(char character) { return character & 0x0F; }

/// Takes a leading minus sign off the text.
constexpr bool take_minus(std::string_view& text) {
    const bool negative = text.starts_with('-');
    text.remove_prefix(negative ? 1 : 0);
    return negative;
}

/// Does not validate: after a leading minus, every character counts as the digit of its low four bits.
std::int32_t TXDigitsToLong(std::string_view text);

enum class IntegerSyntax {
    Decimal = 0,
    Binary = 1,
    Octal = 2,
    Hexadecimal = 8,
    SkipBlanksAroundSign = 16,
    SkipOtherCharacters = 32,
    SkipLeadingBlanks = 64
};
FLAG_ENUM(IntegerSyntax);

/// Reads up to the first character that is no digit; `used` gets the number of those before it.
std::int32_t TXParseInteger(std::string_view text, int* used = nullptr, IntegerSyntax syntax = IntegerSyntax::Decimal);

/// The least number of characters, the sign included.
enum class NumberWidth { One = 1, Two = 2, Four = 4, Eight = 8 };

/// In a base from 2 to 16, with small letters, filled with zeros. Only a negative base takes the value as signed.
std::string TXNumberToBase(std::int32_t value, int base, NumberWidth width = NumberWidth::One);

/// The last two digits.
std::string TXPutTwoDigits(unsigned number);

enum class Fit {
    Plain = 0,
    PointAtEnd = 1, ///< this and the next mark a text that was cut
    PointInMiddle = 2,
    Lower = 8,
    Upper = 16,
    Capitalised = 32,
    SwapCase = 64,
    FillWithZeros = 128,
    FillWithBlanks = 256 ///< leaves no terminator after a text that fits
};
FLAG_ENUM(Fit);

/// Copies a text with its terminator. Returns its length, or the destination's size when it was cut or filled.
int TXCopyFitted(std::span<char> destination, std::string_view text, Fit fit = Fit::Plain);

/// The fill of this thread's TXPadCopy, a blank at first.
void TXSetPadChar(char character);
/// Cuts or fills, with no terminator. The two may overlap.
void TXPadCopy(std::string_view source, std::span<char> destination, bool align_right = false);

/// For a number's text: copies it with a terminator, or fills the area with asterisks after any minus sign.
/// Returns the text's length, or -1 for an empty area.
int copy_number_or_asterisks(std::string_view number, std::span<char> area);

// Length-prefixed strings: a length byte and up to 255 characters. Whatever does not fit its span is cut.

/// Returns the length stored.
int TXPascalFromC(ByteSpan destination, std::string_view text);
/// Stops early at a zero byte.
std::string TXPascalToC(ByteView string);
void TXCToPascal(ByteSpan text);
void TXPascalToCInPlace(ByteSpan string);
void TXCopyPascal(ByteSpan destination, ByteView string);

enum class CodeText { EndAtZero = 0, ZeroAsBlank = 2, UnprintableAsPoint = 4 };
enum class CodePadding { Zeros = 0, Blanks = 2 };

std::string TXCodeToText(FourCharCode code, CodeText style = CodeText::EndAtZero);
FourCharCode TXTextToCode(std::string_view text, CodePadding padding = CodePadding::Zeros);

/// From Windows-1252 to the older character set of some stored texts, and back. 254 stands for no counterpart.
char TXConvertHighChar(char character);
void TXConvertHighChars(std::span<char> text);
char TXMacToWinChar(char character);
void TXMacToWinText(std::span<char> text);

enum class LineEndStyle { None = 0, Lf = 1, Cr = 2, CrLf = 4 };

struct LineEndConversion {
    LineEndStyle from;
    LineEndStyle to;
    /// A Cr text is in the older character set and a CrLf text is not: between the two, characters are converted too.
    bool keep_characters = false;
};

/// Line-end characters that are not of the source style are dropped. Empty when a style is None.
std::string TXConvertLineEnds(std::string_view text, LineEndConversion conversion);
