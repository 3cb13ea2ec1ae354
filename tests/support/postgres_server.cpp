/*
 * Runs a PostgreSQL server by way of scripts/throwaway_postgres, which is spawned with one end of
 * a socket pair as its standard input and output. Orders go to the script as single lines, and
 * each waits for a one-line answer before the next can be sent. The script's first answer is the
 * server's folder, from which the connection strings are built. SQL does not take this channel: it
 * goes through psql, started afresh for each call.
 */
#include "tests/support/postgres_server.h"

#include "tests/support/sandbox.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

std::string installed_postgres_servers() {
    std::vector<std::string> servers;
    std::error_code none;
    // Without that folder the iterator is at its end from the start, and the result is an empty
    // text.
    for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", none)) {
        const std::filesystem::path server = version.path() / "bin/postgres";
        std::error_code missing;
        const auto size = std::filesystem::file_size(server, missing);
        const auto changed = std::filesystem::last_write_time(server, missing);
        if (!missing)
            servers.push_back(server.string() + ' ' + std::to_string(size) + ' ' +
                              std::to_string(changed.time_since_epoch().count()));
    }
    // A folder is listed in no particular order, so only sorted lines give the same text for the
    // same servers.
    std::ranges::sort(servers);
    std::string text;
    for (const std::string& server : servers)
        text += server + '\n';
    return text;
}

PostgresServer::PostgresServer(const std::string& cluster) {
    int ends[2];
    // Both ends close when a program is started, but the copies that adddup2 makes do not: the
    // script keeps the channel, and programs started later do not inherit it.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("no channel to the PostgreSQL server");
    channel_ = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::string script = source_path("scripts/throwaway_postgres");
    std::string build_folder = build_path("");
    std::string from = cluster;
    // With no cluster, the first nullptr ends the arguments early, and the script gets the build
    // folder alone.
    char* const arguments[] = {script.data(), build_folder.data(), from.empty() ? nullptr : from.data(), nullptr};
    posix_spawn(&keeper_, script.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy still open, a script that dies, or never started, would not end the channel,
    // and read_answer() would wait forever instead of throwing.
    close(ends[1]);
    folder_ = read_answer();
}

PostgresServer::~PostgresServer() {
    // Unlike closing, this ends the script's input even while a forked process still has the channel.
    shutdown(channel_, SHUT_WR);
    waitpid(keeper_, nullptr, 0);
    close(channel_);
}

std::string PostgresServer::connection_to(const std::string& database) const {
    return "host=" + folder_ + " port=5432 user=moxal dbname=" + database;
}

std::string PostgresServer::add_database(const std::string& name, const std::string& template_database) {
    // Sent to the database postgres, since the new one does not exist yet. PostgreSQL refuses to
    // copy a template that others are connected to.
    run_sql("CREATE DATABASE " + name + (template_database.empty() ? "" : " TEMPLATE " + template_database) +
                " STRATEGY file_copy",
            "postgres");
    return connection_to(name);
}

std::string PostgresServer::run_sql(const std::string& statements, const std::string& database) {
    // Without ON_ERROR_STOP, psql goes on after a failed statement and still exits with 0. -X
    // keeps the user's psqlrc out.
    ProgramResult result = run_program({"psql", "-XqAt", "-v", "ON_ERROR_STOP=1", connection_to(database)}, statements);
    if (result.exit_code != 0)
        throw std::runtime_error(result.errors);
    if (result.output.ends_with('\n'))
        result.output.pop_back();
    return result.output;
}

void PostgresServer::crash() { order("crash"); }

void PostgresServer::start() { order("start"); }

void PostgresServer::save_cluster(const std::string& file) { order("save " + file); }

void PostgresServer::order(const std::string& command) {
    const std::string line = command + '\n';
    // If the script is gone, MSG_NOSIGNAL makes this fail rather than end the process by SIGPIPE,
    // and read_answer() then throws.
    send(channel_, line.data(), line.size(), MSG_NOSIGNAL);
    read_answer();
}

std::string PostgresServer::read_answer() {
    std::string line;
    // Reads one character at a time, so nothing beyond the line end is taken from the next answer.
    // A channel that ends within a line throws too.
    for (char character = 0; read(channel_, &character, 1) == 1; line += character)
        if (character == '\n')
            return line;
    throw std::runtime_error("the PostgreSQL server did not start");
}
