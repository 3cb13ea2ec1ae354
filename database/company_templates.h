// The templates of a new company that come with the program, as create_database and add_company take them.
#pragma once

#include "framework/runtime/error.h"

#include <optional>
#include <string>
#include <string_view>

namespace db {

enum class CompanyTemplate {
    Empty,  ///< "Vuoto": the seed rows, deposit titles and delivery terms
    Preset, ///< "Preimpostato": also a chart of accounts, VAT codes, registers, causals, terms and fixed codes
};

/// "Vuoto" or "Preimpostato", in any case.
std::optional<CompanyTemplate> template_named(std::string_view name);

/// The UTF-8 text of a template, read from the shared files. "Preimpostato" is read after "Vuoto", whose rows it
/// keeps. ER_NOT_FOUND, with the file's name in last_error_text(), if one is missing.
ErrorCode read_company_template(CompanyTemplate kind, std::string& text);

} // namespace db
