// Locks on the bytes of an empty side file. They belong to this object, and die with its process. The last object to
// close the file, in any process, removes it.
#pragma once

#include "framework/runtime/error.h"

#include <chrono>
#include <optional>
#include <string>

namespace db {

/// Opens a file beside a database, making it with the database's own permissions if it is missing.
/// Returns the descriptor.
ErrorCode open_side_file(const std::string& database_path, const std::string& side_path);

class LockFile {
public:
    struct Stretch {
        std::int64_t start;
        std::int64_t length = 1;
    };

    enum class Mode { Exclusive, Shared };

    // What the bytes stand for.
    static constexpr std::int64_t writer_byte = 0;
    static constexpr std::int64_t gate_byte = 1;
    /// Held shared by every object that has the file open.
    static constexpr std::int64_t open_byte = 2;
    static constexpr std::int64_t clients_start = 1 << 10;
    static constexpr std::int64_t queue_start = std::int64_t{1} << 60;
    static constexpr std::int64_t records_start = std::int64_t{1} << 61;

    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    ErrorCode open(const std::string& database_path);
    /// Whether an object of any process, this one's included, has the database's side file open.
    static bool is_open_anywhere(const std::string& database_path);

    /// 1 if it was free.
    ErrorCode try_lock(Stretch stretch, Mode mode = Mode::Exclusive);
    void unlock(Stretch stretch);
    /// Any one lock of someone else that touches the stretch.
    ErrorCode find_other(Stretch stretch, std::optional<Stretch>& found);

    /// Takes the writer's byte, after those who asked for it earlier.
    ErrorCode wait_for_turn(std::chrono::milliseconds patience);
    void end_turn() { unlock({writer_byte}); }

private:
    ErrorCode wait_behind(Stretch earlier_tickets, std::chrono::milliseconds patience);

    int descriptor_ = -1;
    std::string path_;
};

} // namespace db
