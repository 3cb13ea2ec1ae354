// Logging in to the chosen database and filling the session: user, company, catalogue, shared records and year.
#pragma once

#include "framework/runtime/error.h"

#include <optional>

/// 0, or a failure already shown to the user; -7009 when the user cancelled.
ErrorCode login_and_open_session();

/// With `server_closed` the server has already let the client go, and is not told.
void logout_session(bool server_closed = false);

/// After a change of company: the catalogue, the warehouse and the company's records again. Without `keep_year` the
/// fiscal year is asked again.
ErrorCode refresh_archive_catalog(bool keep_year);

/// The reference number of the warehouse in that position of the warehouses' key, from 1; nothing when there is none.
std::optional<int> find_warehouse_ref(int position);

/// How many warehouses the company has.
int warehouse_count();

/// The session's euro rate, from the currency EU of the table of currencies; the usual rate while it has none.
void load_euro_rate();

/// Makes the company of that number, from 1, the current one. A window that refuses to close leaves it as it was.
ErrorCode switch_company(int company);
ErrorCode switch_warehouse(int position);

/// The CAMB command: the other of the two open fiscal years.
void switch_fiscal_year();
bool has_two_fiscal_years();

inline constexpr ErrorCode user_cancelled = -7009;
inline constexpr ErrorCode window_refused_to_close = -54321;

/// Reads the cash register of that number into the session, or the one of the workstation's options with 0. Without
/// its record, register 1 takes the counter customer and causals of the company's fixed codes.
void load_fiscal_register(int number);
/// The number of the cash register loaded, which the fiscal printer is told.
int get_fiscal_register_number();
