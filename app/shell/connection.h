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

/// What the connected-workstations window leaves for the idle steps to do once the other workstations have left.
enum class PendingExit { None = 0, KeepOpen = 1, CloseDatabase = 2, Quit = 3 };

/// Every workstation, this one too, is removed from the database once that many tenths of a second have passed; the
/// idle step beeps, and the connected-workstations window (SessionStep::SelfDisconnected) shows the list again.
void request_delayed_disconnect(int tenths);
void cancel_delayed_disconnect();
bool delayed_disconnect_pending();

/// Closes the database or quits at the first idle step at which no other workstation is connected; the other values
/// leave the database open.
void request_exit_when_alone(PendingExit exit);
PendingExit pending_exit();

/// The database's notices while it works on its own: progress, failures.
std::int32_t client_library_callback(ClientNotice notice, int sub_code, std::int32_t a, std::int32_t b, std::int32_t c);

/// The seconds between two polls when the workstation's options give none.
inline constexpr int default_polling_seconds = 4;
