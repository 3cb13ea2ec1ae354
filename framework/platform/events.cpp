/*
 * Holds posted events in one first-in, first-out queue shared by these functions. Posting thins
 * out repeats, and the filter functions scan from the front, so what they leave behind keeps its
 * order.
 */
#include "framework/platform/events.h"

#include <algorithm>
#include <deque>

namespace platform {
namespace {

std::deque<Event> queue;

} // namespace

void post_event(const Event& event) {
    const auto is_alike = [&](const Event& other) { return other.kind == event.kind && other.window == event.window; };
    if ((event.kind == EventKind::Tick || event.kind == EventKind::Resized) && std::ranges::any_of(queue, is_alike))
        return;
    // Just the back is compared, so the moves on either side of a button event both survive.
    if (event.kind == EventKind::MouseMove && !queue.empty() && is_alike(queue.back()))
        queue.pop_back();
    queue.push_back(event);
}

std::optional<Event> take_event(const EventFilter& accepts) {
    const auto found = std::ranges::find_if(queue, std::cref(accepts));
    if (found == queue.end())
        return std::nullopt;
    // Copied first, since erase() destroys the element.
    const Event event = *found;
    queue.erase(found);
    return event;
}

bool has_event(const EventFilter& accepts) { return std::ranges::any_of(queue, std::cref(accepts)); }
std::size_t queued_event_count() { return queue.size(); }
void drop_events(const EventFilter& accepts) { std::erase_if(queue, std::cref(accepts)); }

} // namespace platform
