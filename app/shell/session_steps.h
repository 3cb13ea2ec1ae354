// The steps of login, logout and idle time that other subsystems carry out: each registers its own, and a step that
// nobody registered is skipped.
#pragma once

#include "framework/runtime/error.h"

#include <functional>

enum class SessionStep {
    ExchangeSettings,    ///< at start: the settings of the exchange between sites, made with their defaults if missing
    DataUpgrades,        ///< at login, after the company's records are read; a failure logs out
    BalanceGroupings,    ///< at login, once per database
    PresetGroupings,     ///< once the wizard has opened the database that it made from the preset template
    CompanyImport,       ///< at login: the automatic import of the company's incoming folder
    CashRegister,        ///< at login, after the year is chosen: the fiscal printer of this workstation
    BatchExport,         ///< at a normal logout: the records stored since the last export
    CashRegisterRelease, ///< at logout
    IdleJob,             ///< at every idle step while a database is open
    SelfDisconnected,    ///< after this workstation has left the database on its own: the workstations list again
};

using SessionStepProc = std::function<ErrorCode()>;

/// Several may register one step; they run in the order of registration, and the first failure stops the rest.
void register_session_step(SessionStep step, SessionStepProc procedure);
ErrorCode run_session_step(SessionStep step);
