// The global lock of the framework, and the small locks beside it.
#pragma once

#include "framework/runtime/error.h"

#include <atomic>
#include <mutex>

using CriticalSection = std::recursive_mutex;

/// The global lock exists for as long as the process; these three only keep its ready mark.
void SHInitGlobalLock();
void SHDeleteGlobalLock();
bool SHGlobalLockReady();

void SHEnterGlobalLock();
void SHLeaveGlobalLock();

class GlobalLock {
public:
    GlobalLock() { SHEnterGlobalLock(); }
    ~GlobalLock() { SHLeaveGlobalLock(); }
    GlobalLock(const GlobalLock&) = delete;
    GlobalLock& operator=(const GlobalLock&) = delete;
};

/// True when the section was entered.
bool SHTryEnterLock(CriticalSection& section);
/// True when no other thread holds it.
bool SHTryLockFree(CriticalSection& section);

struct SpinLock {
    std::atomic<bool> taken = false;
};

void SHSpinLockInit(SpinLock& lock);
void SHSpinLockRelease(SpinLock& lock);
/// 1, or ER_WOULD_WAIT when it is taken and the caller does not wait.
ErrorCode SHSpinLockAcquire(SpinLock& lock, bool wait);
