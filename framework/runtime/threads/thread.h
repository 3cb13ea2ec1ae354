// Worker threads for the device drivers. Everything else runs on the main thread.
#pragma once

#include "framework/runtime/error.h"

#include <functional>
#include <thread>

inline constexpr ErrorCode ER_THREAD_NO_RESOURCES = package_error(ErrorPackage::Thread, 1);
inline constexpr ErrorCode ER_THREAD_BAD_ARGUMENT = package_error(ErrorPackage::Thread, 2);

/// A thread cannot be killed: it is asked to stop, through the token, and joined when its record is destroyed.
using ThreadRecord = std::jthread;
using ThreadProc = std::function<void(std::stop_token)>;

ErrorCode SHThreadCreate(ThreadRecord& thread, ThreadProc procedure);
