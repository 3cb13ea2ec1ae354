// What keeps the connection alive while the program runs: the polling of the server, what it asks for, and the
// database's own notices.
#pragma once

#include "database/qrm.h"

/// Polls the server every few seconds while a database is open, and refreshes the catalogue with its reply.
void start_server_polling();
void stop_server_polling();

/// Selector 6: what the replies and the timers have asked for.
void run_idle_jobs();

/// A new login obeys the server's next request to disconnect, whatever happened before.
void clear_disconnect_request();

/// The database's notices while it works on its own: progress, failures.
std::int32_t client_library_callback(ClientNotice notice, int sub_code, std::int32_t a, std::int32_t b, std::int32_t c);

/// The seconds between two polls when the workstation's options give none.
inline constexpr int default_polling_seconds = 4;
