// A workstation of a scenario: a process of its own that carries out the steps it is sent.
#pragma once

#include "tests/driver/scenario.h"

#include <sys/types.h>

#include <span>

class PostgresServer;

struct StationSettings {
    std::string name;
    std::string database;
    std::string shared_folder;
    PostgresServer* server = nullptr; ///< the one of database(), in a run on PostgreSQL
};

/// The name under which the server lists the sessions of the workstation's programs: letters and digits only.
std::string station_application_name(const std::string& station);

/// What a step does besides its own work.
enum class StepRole { Plain, FirstStart, RepeatedStart };

/// Each call returns when the workstation has done it, and throws what went wrong there.
class StationProcess {
public:
    StationProcess(const StationSettings& settings, std::span<const Step> steps);
    /// Kills the process, as a power cut would.
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    void run(std::size_t step, StepRole role = StepRole::Plain);
    /// Closes the frame of a program that still runs, which must then end well.
    void quit();
    /// Checks for surprises, unwinds the program and lets the process end.
    void finish();

private:
    struct Order;
    void send(const Order& order);
    [[noreturn]] void serve(const StationSettings& settings, std::span<const Step> steps);

    pid_t process_ = 0;
    int socket_ = -1;
};
