// The chart of accounts of the generated books: the preset company's, with cost and revenue groups of generated
// sub-accounts.
#pragma once

#include <functional>
#include <string>

/// The preset company's template with the groups 40 (costs) and 41 (revenues), that many sub-accounts of those codes,
/// and an account above each hundred of them.
std::string preset_with_sub_accounts(int count, const std::function<std::string(int account)>& code_of);
