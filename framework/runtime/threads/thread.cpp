/*
 * Starts a worker thread and turns the exception of a failed start into an ErrorCode.
 */
#include "framework/runtime/threads/thread.h"

#include "framework/runtime/system_error.h"

#include <system_error>

ErrorCode SHThreadCreate(ThreadRecord& thread, ThreadProc procedure) {
    if (!procedure)
        return ER_THREAD_BAD_ARGUMENT;
    try {
        // A thread still held by the record is asked to stop and joined here, so this can block.
        thread = ThreadRecord(std::move(procedure));
        return ok;
    } catch (const std::system_error& failure) {
        const int number = failure.code().value();
        return number == EAGAIN ? ER_THREAD_NO_RESOURCES : error_from_errno(number);
    }
}
