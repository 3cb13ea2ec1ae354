// Cuts the text of an expression into tokens.
#pragma once

#include "tools/expression/expression_compiler.h"

namespace expression {

struct Token {
    enum class Kind { Number, Name, QuotedName, Code, Text, Symbol, End };

    Kind kind;
    std::string text; ///< Windows-1252, without quotes.
    std::size_t column;
};

/// The last token is End. Throws ExpressionError, which stays within this library.
std::vector<Token> tokenize(std::string_view utf8);

} // namespace expression
