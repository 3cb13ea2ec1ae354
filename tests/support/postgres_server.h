// A private PostgreSQL server for a test, a scenario or a benchmark. Needs no test framework.
#pragma once

#include <sys/types.h>

#include <string>

/// The servers installed, as text that changes with each of them: a cluster that one saved is for that one only.
std::string installed_postgres_servers();

/// It listens only on a socket in a temporary folder, and is removed when this object
/// or its process ends. Whatever goes wrong throws.
class PostgresServer {
public:
    /// An empty cluster, or the one that save_cluster() wrote to that file.
    explicit PostgresServer(const std::string& cluster = {});
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    /// Makes an empty database, or a copy of the template database, and returns its connection string.
    std::string add_database(const std::string& name = "moxal", const std::string& template_database = {});

    /// Returns what the statements print, without headings or the last line end.
    std::string run_sql(const std::string& statements, const std::string& database = "moxal");

    /// Stops it as abruptly as a power cut.
    void crash();
    void start();
    /// Writes the whole cluster to the file, stopped cleanly, and goes on.
    void save_cluster(const std::string& file);

    std::string data_folder() const { return folder_ + "/data"; }

private:
    std::string connection_to(const std::string& database) const;
    std::string read_answer();
    void order(const std::string& command);

    pid_t keeper_ = 0;
    int channel_ = -1;
    std::string folder_;
};
