// The maintenance of the open items against the journal: unlinking items and rows from the entries that made them,
// listing the entries whose automatic items or rows are missing, and rebuilding the customers' exposure.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ProgressBox;

// Unlinking ("Scollegamento Partite Aperte")

/// Asks whether to unlink; false for an empty or reversed period, or when the user says no.
bool confirm_unlink_open_items(DayNumber from, DayNumber to);
/// Clears the journal link of every item whose document date, and of every item row whose own date, lies in the
/// period; a failed write is logged and the others go on. The number of items and rows unlinked.
ErrorCode unlink_open_items(DayNumber from, DayNumber to, ProgressBox* progress = nullptr);

// "Verifica Partite Aperte Automatiche"

/// Tells a line for each entry after the open items' take-over day whose causal makes or moves an item that is not
/// there; false from `line` stops, and so does false from `step`, which is told of each entry read. The number of
/// lines.
ErrorCode find_missing_automatic_open_items(const std::function<bool(std::string_view line)>& line,
                                            const std::function<bool()>& step = {});
/// The report of those lines on the layout of the activity journal.
void check_automatic_open_items();

// "Verifica Esposizione CF"

/// Rebuilds each customer's and supplier's exposure from its open items, bills and documents, writes a log line for
/// each amount that differs and writes back a customer that differs. A customer held by another workstation is
/// left as it is. The number of customers rewritten.
ErrorCode rebuild_cf_exposure(std::string& log, ProgressBox* progress = nullptr, int* held_elsewhere = nullptr);
/// Runs it under a progress box and keeps the log in "_ver_espCF" of the program folder.
void verify_cf_exposure();

/// The commands CKPA and VREC.
void register_open_item_checks();
/// The command UPAP, a print window.
void register_unlink_open_items();
