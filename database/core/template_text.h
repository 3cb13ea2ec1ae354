// Reads the text of a template. docs/database.md describes it.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <vector>

namespace db {

struct TemplateValue {
    std::string field;
    std::string text; ///< Windows-1252
};

struct TemplateRow {
    int line;
    FourCharCode archive;
    std::vector<TemplateValue> values;
};

ErrorCode parse_template(std::string_view utf8, std::vector<TemplateRow>& rows);

/// Names the line in last_error_text.
ErrorCode template_failure(ErrorCode code, int line, std::string_view reason);

} // namespace db
