#include "database/engine/lock_file.h"

#include "database/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace db {
namespace {

constexpr mode_t read_write_bits = 0666;

ErrorCode system_failure(const std::string& what) {
    return failure(ER_STORAGE_FAILED, what + ": " + std::strerror(errno));
}

flock description_of(LockFile::Stretch stretch, short type) {
    return {.l_type = type, .l_whence = SEEK_SET, .l_start = stretch.start, .l_len = stretch.length, .l_pid = 0};
}

} // namespace

ErrorCode open_side_file(const std::string& database_path, const std::string& side_path) {
    struct stat database {};
    if (stat(database_path.c_str(), &database) != 0)
        return system_failure(database_path);

    constexpr int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    int descriptor = ::open(side_path.c_str(), flags | O_CREAT | O_EXCL, database.st_mode & read_write_bits);
    if (descriptor >= 0) {
        // Whatever the umask, and even when root makes it, whoever may use the database must be able to use this file.
        fchmod(descriptor, database.st_mode & read_write_bits);
        [[maybe_unused]] const int allowed = fchown(descriptor, geteuid() == 0 ? database.st_uid : -1, database.st_gid);
    } else if (errno == EEXIST) {
        descriptor = ::open(side_path.c_str(), flags);
    }
    return descriptor >= 0 ? descriptor : system_failure(side_path);
}

LockFile::~LockFile() {
    if (descriptor_ < 0)
        return;
    // Whoever holds no lock of anyone else anywhere in the file is its last user, and takes it away. One who is opening
    // it meanwhile waits on the open byte, then finds the name gone or another file under it, and opens again.
    flock whole = description_of({0, 0}, F_WRLCK);
    if (fcntl(descriptor_, F_OFD_SETLK, &whole) == 0)
        unlink(path_.c_str());
    close(descriptor_);
}

bool LockFile::is_open_anywhere(const std::string& database_path) {
    const int descriptor = ::open((database_path + "-locks").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    // A side file left by a program that ended without closing it holds no locks.
    flock open = description_of({open_byte}, F_WRLCK);
    const bool held = fcntl(descriptor, F_OFD_GETLK, &open) == 0 && open.l_type != F_UNLCK;
    close(descriptor);
    return held;
}

ErrorCode LockFile::open(const std::string& database_path) {
    path_ = database_path + "-locks";
    for (;;) {
        const int descriptor = TRY_VALUE(open_side_file(database_path, path_));
        flock presence = description_of({open_byte}, F_RDLCK);
        int locked = 0;
        while ((locked = fcntl(descriptor, F_OFD_SETLKW, &presence)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const ErrorCode failed = system_failure("fcntl");
            close(descriptor);
            return failed;
        }
        struct stat opened {};
        struct stat named {};
        if (fstat(descriptor, &opened) == 0 && stat(path_.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            descriptor_ = descriptor;
            return ok;
        }
        // The last user took the file away between the opening and the lock.
        close(descriptor);
    }
}

ErrorCode LockFile::try_lock(Stretch stretch, Mode mode) {
    flock lock = description_of(stretch, mode == Mode::Shared ? F_RDLCK : F_WRLCK);
    if (fcntl(descriptor_, F_OFD_SETLK, &lock) == 0)
        return 1;
    return errno == EAGAIN || errno == EACCES ? 0 : system_failure("fcntl");
}

void LockFile::unlock(Stretch stretch) {
    flock lock = description_of(stretch, F_UNLCK);
    fcntl(descriptor_, F_OFD_SETLK, &lock);
}

ErrorCode LockFile::find_other(Stretch stretch, std::optional<Stretch>& found) {
    flock lock = description_of(stretch, F_WRLCK);
    if (fcntl(descriptor_, F_OFD_GETLK, &lock) != 0)
        return system_failure("fcntl");
    found = lock.l_type == F_UNLCK ? std::nullopt : std::optional(Stretch{lock.l_start, lock.l_len});
    return ok;
}

// A waiter's ticket is a lock on the byte of the microsecond in which it came. Tickets only decide the order: it is the
// writer's byte that keeps two writers apart.
ErrorCode LockFile::wait_for_turn(std::chrono::milliseconds patience) {
    const std::int64_t now = std::chrono::system_clock::now().time_since_epoch() / 1us;
    const Stretch ticket{queue_start + now};
    TRY(try_lock(ticket, Mode::Shared));
    const ErrorCode result = wait_behind({queue_start, now}, patience);
    unlock(ticket);
    return result;
}

ErrorCode LockFile::wait_behind(Stretch earlier_tickets, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (auto pause = 50us;; pause = std::min(pause * 2, 2000us)) {
        std::optional<Stretch> earlier;
        TRY(find_other(earlier_tickets, earlier));
        if (!earlier && TRY_VALUE(try_lock({writer_byte})) == 1)
            return ok;
        if (std::chrono::steady_clock::now() >= deadline)
            return failure(ER_DATABASE_BUSY, "un'altra postazione sta scrivendo");
        std::this_thread::sleep_for(pause);
    }
}

} // namespace db
