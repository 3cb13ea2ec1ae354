// The prints of the activity journal and of the administrator journal. Kept apart from the windows' headers, as the
// print engine's are.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <cstdint>

/// For the administrator only. Control held as the print starts lists the newest entry first.
ErrorCode print_activity_journal();
/// For the administrator only; once printed whole, the entries printed may be cleared.
ErrorCode print_admin_journal();
/// Asks the question of `context`; on yes clears the first `printed` entries, and not those recorded since.
void ask_clear_admin_journal(FourCharCode context, std::int32_t printed);
