#include "tests/support/postgres_server.h"

#include "tests/support/sandbox.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

PostgresServer::PostgresServer() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("no channel to the PostgreSQL server");
    channel_ = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::string script = source_path("scripts/throwaway_postgres");
    std::string build_folder = build_path("");
    char* const arguments[] = {script.data(), build_folder.data(), nullptr};
    posix_spawn(&keeper_, script.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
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

std::string PostgresServer::add_database(const std::string& name) {
    run_sql("CREATE DATABASE " + name + " STRATEGY file_copy", "postgres");
    return connection_to(name);
}

std::string PostgresServer::run_sql(const std::string& statements, const std::string& database) {
    ProgramResult result = run_program({"psql", "-XqAt", "-v", "ON_ERROR_STOP=1", connection_to(database)}, statements);
    if (result.exit_code != 0)
        throw std::runtime_error(result.errors);
    if (result.output.ends_with('\n'))
        result.output.pop_back();
    return result.output;
}

void PostgresServer::crash() { order("crash"); }

void PostgresServer::start() { order("start"); }

void PostgresServer::order(const std::string& command) {
    const std::string line = command + '\n';
    send(channel_, line.data(), line.size(), MSG_NOSIGNAL);
    read_answer();
}

std::string PostgresServer::read_answer() {
    std::string line;
    for (char character = 0; read(channel_, &character, 1) == 1; line += character)
        if (character == '\n')
            return line;
    throw std::runtime_error("the PostgreSQL server did not start");
}
