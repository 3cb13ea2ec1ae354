// A private PostgreSQL server for a test, a scenario or a benchmark. Needs no test framework.
#pragma once

#include <sys/types.h>

#include <string>

/// It listens only on a socket in a temporary folder, and is removed when this object
/// or its process ends. Whatever goes wrong throws.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    /// Makes an empty database, and returns its connection string.
    std::string add_database(const std::string& name = "moxal");

    /// Returns what the statements print, without headings or the last line end.
    std::string run_sql(const std::string& statements, const std::string& database = "moxal");

    /// Stops it as abruptly as a power cut.
    void crash();
    void start();

    std::string data_folder() const { return folder_ + "/data"; }

private:
    std::string connection_to(const std::string& database) const;
    std::string read_answer();
    void order(const std::string& command);

    pid_t keeper_ = 0;
    int channel_ = -1;
    std::string folder_;
};
