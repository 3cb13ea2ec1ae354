// A device's settings as a short text, such as `Comm:S,A,9600,7,P,1; Model="G 600" ! a remark`.
#pragma once

#include "framework/runtime/files/file_spec.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

inline constexpr ErrorCode ER_OPTION_TEXT_CUT = -1; ///< it ends inside quotes or after the escape character
inline constexpr ErrorCode ER_OPTION_NO_NAME = -100;
inline constexpr ErrorCode ER_OPTION_BAD_VALUE = -101;
inline constexpr ErrorCode ER_OPTION_AFTER_NAME = -102;
/// For the first field of a port description; the five others follow, down to -108.
inline constexpr ErrorCode ER_PORT_SPEC_FIELD = -103;

struct OptionSyntax {
    char separator = ';';
    char comment = '!';
    char assignment = '=';
    char escape = '\\';
};

struct OptionToken {
    enum class Kind { Word, Assignment, ItemEnd };
    Kind kind;
    std::string word;
};

struct OptionParser {
    OptionSyntax syntax;
    std::vector<OptionToken> tokens;
    std::size_t next_token = 0;
};

struct OptionItem {
    ErrorCode error;
    std::string name;
    std::optional<std::string> value;
    int line = 0;
    int counter = 0; ///< grows with each item read; 0 once there are no more
    OptionParser* parser = nullptr;
};

void TXOptInit(OptionParser& parser, const OptionSyntax& syntax = {});
void TXOptDispose(OptionParser& parser);
ErrorCode TXOptTokenize(OptionParser& parser, std::string_view text);
void TXOptRewind(OptionParser& parser);

/// Prepares `item` for TXOptNextItem, which fills it and gives its counter.
void TXOptFirstItem(OptionParser& parser, OptionItem& item);
int TXOptNextItem(OptionItem& item);
void TXOptEndItems(OptionItem& item);

/// An answer other than ok ends the walk and is its result. A malformed item is the last one shown, with its error.
ErrorCode TXOptForEach(OptionParser& parser, const std::function<ErrorCode(const OptionItem&)>& visit);

enum class OptionPhase {
    Prepare = 0, ///< the syntax may be changed; a failure stops the parse
    Begin = 1,
    Item = 2, ///< an answer other than ok ends the items
    End = 3,
};
using OptionProc = std::function<ErrorCode(OptionPhase, OptionParser&, const OptionItem&)>;

/// The result is the error of an item or the answer that ended the items, else the answer to End.
ErrorCode TXOptParseText(std::string_view text, const OptionProc& procedure);

/// The same for each line that is not empty, up to the first failure.
ErrorCode TXOptParseFile(const FileSpec& spec, const OptionProc& procedure);

struct KeywordSyntax {
    char separator = 0;
    bool ignore_case = false;
};

/// The position, from 1, of the first keyword that begins with the text before the separator; 0 when none does, -1
/// when that text is empty. `rest` gets what follows the separator, or the whole text when there is none.
int TXMatchKeyword(std::string_view text, std::string_view* rest, KeywordSyntax syntax,
                   std::initializer_list<std::string_view> keywords);

/// "S,A,9600,7,P,1". A field that was left empty is -1.
struct PortSpec {
    int kind = -1;        ///< 'U', 'S' or 'P'
    int port_letter = -1; ///< 'A' to 'Z'
    int baud_rate = -1;
    int data_bits = -1;
    int parity = -1;           ///< 'N', 'O' or 'P' (pari)
    int stop_bits_tenths = -1; ///< 10, 20 or 15

    friend bool operator==(const PortSpec&, const PortSpec&) = default;
};

/// Told of a bad field, counted from 0. It answers ok to go on with the next.
using PortFieldErrorProc = std::function<ErrorCode(PortSpec&, int field, std::string_view text)>;

ErrorCode TXParsePortSpec(std::string_view text, PortSpec& spec, const PortFieldErrorProc& on_error = {});
