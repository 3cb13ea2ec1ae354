// Queues of records that their owners keep. Every operation holds the global lock, and none allocates.
#pragma once

#include "framework/runtime/error.h"

#include <concepts>

/// The base of whatever waits in a queue, which can be only one at a time.
struct QueueElement {
    QueueElement* link = nullptr;
};

struct QueueHeader {
    QueueElement* head = nullptr;
    QueueElement* tail = nullptr;
    int count = 0;
};

namespace locked_queue {

void clear(QueueHeader& queue);
void append(QueueHeader& queue, QueueElement& element);
void prepend(QueueHeader& queue, QueueElement& element);
ErrorCode remove(QueueHeader& queue, const QueueElement& element);
QueueElement* pop(QueueHeader& queue);
QueueElement* take_all(QueueHeader& destination, QueueHeader& source);
QueueElement* next(const QueueHeader& queue, const QueueElement* element);

} // namespace locked_queue

template <std::derived_from<QueueElement> T>
struct LockedQueue : QueueHeader {
    using Element = T;
};

/// Empties the queue.
inline void SHQueueInit(QueueHeader& queue) { locked_queue::clear(queue); }

template <class T>
void SHEnqueue(LockedQueue<T>& queue, typename LockedQueue<T>::Element& element) {
    locked_queue::append(queue, element);
}

template <class T>
void SHQueuePush(LockedQueue<T>& queue, typename LockedQueue<T>::Element& element) {
    locked_queue::prepend(queue, element);
}

/// Unlinks the element wherever it is; ER_NOT_FOUND when it is not in this queue.
inline ErrorCode SHDequeue(QueueHeader& queue, const QueueElement& element) {
    return locked_queue::remove(queue, element);
}

template <class T>
T* SHQueuePop(LockedQueue<T>& queue) {
    return static_cast<T*>(locked_queue::pop(queue));
}

/// Replaces the destination's elements with the source's, and gives the first.
template <class T>
T* SHQueueTakeAll(LockedQueue<T>& destination, LockedQueue<T>& source) {
    return static_cast<T*>(locked_queue::take_all(destination, source));
}

/// The head comes after none.
template <class T>
T* SHQueueNext(const LockedQueue<T>& queue, const QueueElement* element) {
    return static_cast<T*>(locked_queue::next(queue, element));
}

template <class T>
T* SHQueueHead(const LockedQueue<T>& queue) {
    return SHQueueNext(queue, nullptr);
}
