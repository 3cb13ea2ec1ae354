// Choosing the database, opening it with a login, and closing it.
#pragma once

#include "framework/runtime/error.h"

#include <optional>
#include <string>

/// Opens the file or server address given, or the database that the user chooses; with none known the new-company
/// wizard is offered. A database already open is closed first. Whatever fails is shown to the user.
void open_database(std::optional<std::string> path = std::nullopt);

/// 0 when the database is closed now; -1 when it stays open. When the server has let the client go already, or the
/// connection is lost, the session ends without telling the server.
int close_database(bool server_closed = false);
/// Asks every window to close first; the first that refuses keeps the database open, and its answer is given.
int close_database_with_windows();

bool is_database_open();

inline constexpr ErrorCode no_database_found = -2197;

class ProcedureTable;
void add_database_opening_procedures(ProcedureTable& procedures);
