/*
 * Keeps singly linked queues threaded through the elements themselves, changing head, tail and
 * count together under the global lock. Head and tail are both null or both set, and the last link
 * is null, which ends every walk. An element must be in no queue when it is added, since its link
 * is overwritten. The lock is recursive, so a caller can hold it across several calls, as a walk
 * with `next` needs while other threads change the queue.
 */
#include "framework/runtime/tasks/locked_queue.h"

#include "framework/runtime/tasks/locks.h"

#include <utility>

namespace locked_queue {

void clear(QueueHeader& queue) {
    const GlobalLock lock;
    queue = {};
}

void append(QueueHeader& queue, QueueElement& element) {
    const GlobalLock lock;
    element.link = nullptr;
    (queue.tail ? queue.tail->link : queue.head) = &element;
    queue.tail = &element;
    ++queue.count;
}

void prepend(QueueHeader& queue, QueueElement& element) {
    const GlobalLock lock;
    element.link = std::exchange(queue.head, &element);
    if (!queue.tail)
        queue.tail = &element;
    ++queue.count;
}

ErrorCode remove(QueueHeader& queue, const QueueElement& element) {
    const GlobalLock lock;
    QueueElement* previous = nullptr;
    // The exchange moves `current` on and leaves the element just passed in `previous`, which
    // stays null at the head.
    for (QueueElement* current = queue.head; current; previous = std::exchange(current, current->link)) {
        if (current != &element)
            continue;
        (previous ? previous->link : queue.head) = current->link;
        if (queue.tail == current)
            queue.tail = previous;
        --queue.count;
        return ok;
    }
    return ER_NOT_FOUND;
}

QueueElement* pop(QueueHeader& queue) {
    const GlobalLock lock;
    QueueElement* const first = queue.head;
    if (!first)
        return nullptr;
    queue.head = first->link;
    if (!queue.head)
        queue.tail = nullptr;
    --queue.count;
    return first;
}

QueueElement* take_all(QueueHeader& destination, QueueHeader& source) {
    const GlobalLock lock;
    // Elements that the destination held are dropped from it with their links unchanged.
    destination = std::exchange(source, {});
    return destination.head;
}

QueueElement* next(const QueueHeader& queue, const QueueElement* element) {
    const GlobalLock lock;
    return element ? element->link : queue.head;
}

} // namespace locked_queue
