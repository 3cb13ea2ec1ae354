// The code settings that a company keeps for itself, or shares with the others when the archives they number are
// shared: the account-code levels and the last automatic customer and article numbers.
#pragma once

#include "framework/runtime/error.h"

#include <cstdint>

enum class CodeSetting {
    AccountCodeOptions, ///< bit 0: the level separators are inserted as the code is typed
    AccountGroupLength, ///< digits of the first level
    AccountLength,      ///< digits of the second level
    LastPartyNumber,    ///< the last automatic customer or supplier number
    LastArticleNumber,  ///< the last automatic article number
};

/// The company's value when its archive of that group is its own, else the shared one.
std::int32_t get_code_setting(CodeSetting setting);
/// Writes the company's value, and the shared one too while the group is shared. -1 when the company keeps the group
/// to itself, 0 when it is shared, or the failure to write.
ErrorCode set_code_setting(CodeSetting setting, std::int32_t value);
