// A user's rights on commands and archives: the table in the user's record, and how a refusal is shown.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "records/core/tbpu.h"

/// The bits of a right, as the rights table stores them.
enum class Right : int { Run = 1, View = 2, Modify = 4, Delete = 8, OpenList = 15 };

inline constexpr int not_restricted = -1;

/// The user's mask for the code ANDed with `wanted`, or not_restricted when the table does not list the code. The first
/// entry of a code counts; the table ends at the first empty code, or after 256.
int get_command_right(const TBPURecord& user, FourCharCode code, int wanted);
/// For the user of the session.
int get_command_right(FourCharCode code, Right wanted);

/// As get_command_right; a refusal (0) is shown first.
int require_command_right(FourCharCode code, Right wanted);

/// The archive whose right stands for an archive member or its form member (MXCF and FMCF for DBCF); any other code is
/// given back as it is.
FourCharCode member_archive_code(FourCharCode member);

/// As require_command_right, for the archive behind a member.
int require_window_right(FourCharCode member, Right wanted);

/// How many workstations are connected to the database, this one included.
int client_count();

/// 0 while no other workstation is connected; otherwise the user is told, and the refusal is given.
ErrorCode require_sole_client();
/// How many records the catalogue counts for the archive; -1 when it is not there.
int get_catalog_record_count(FourCharCode archive);
