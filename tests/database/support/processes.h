// What the tests of the database share beyond one process: the engines' names in test names, and child processes
// that work on the same books.
#pragma once

#include "tests/database/support/test_database.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>

inline void PrintTo(EngineKind engine, std::ostream* out) {
    *out << (engine == EngineKind::Sqlite ? "Sqlite" : "Postgres");
}

/// A forked process. It cannot use its parent's login, nor open an SQLite file that its parent has open.
class Child {
public:
    /// The work may throw to fail.
    explicit Child(const std::function<void(Child&)>& work);
    ~Child();

    void report(std::int32_t value);
    /// Waits for the next; none when the child has ended.
    std::optional<std::int32_t> next_report();

    void kill();
    /// Waits for its end.
    bool succeeded();

private:
    int process_ = 0;
    int channel_ = -1;
};
