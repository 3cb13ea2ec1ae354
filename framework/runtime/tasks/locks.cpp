/*
 * Provides one process-wide recursive lock with a ready mark, and a yielding spin lock that is not
 * recursive: a thread that waits for one it already holds never gets it.
 */
#include "framework/runtime/tasks/locks.h"

#include <thread>

namespace {

constinit CriticalSection global_lock;
std::atomic<bool> global_lock_ready = false;

} // namespace

void SHInitGlobalLock() { global_lock_ready = true; }
void SHDeleteGlobalLock() { global_lock_ready = false; }
bool SHGlobalLockReady() { return global_lock_ready; }

void SHEnterGlobalLock() {
    global_lock.lock();
    // Entering sets the mark too, so it does not depend on SHInitGlobalLock.
    global_lock_ready.store(true, std::memory_order_relaxed);
}

void SHLeaveGlobalLock() { global_lock.unlock(); }

bool SHTryEnterLock(CriticalSection& section) { return section.try_lock(); }
// The temporary lock is released at once. A section that the calling thread holds counts as free,
// since the mutex is recursive.
bool SHTryLockFree(CriticalSection& section) { return std::unique_lock(section, std::try_to_lock).owns_lock(); }

void SHSpinLockInit(SpinLock& lock) { lock.taken = false; }
void SHSpinLockRelease(SpinLock& lock) { lock.taken = false; }

ErrorCode SHSpinLockAcquire(SpinLock& lock, bool wait) {
    while (lock.taken.exchange(true)) {
        if (!wait)
            return ER_WOULD_WAIT;
        std::this_thread::yield();
    }
    return 1;
}
