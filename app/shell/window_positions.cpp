#include "app/shell/window_positions.h"

#include "app/shell/program_prefs.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/ui/windows/windows.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr FourCharCode positions_type = "PRCT"_cc;
constexpr int positions_id = 1;

/// The band at the top of the desk where a window's title bar could not be reached, and how far in from a window's
/// corner the point lies that must be on the desk.
constexpr int top_band = 40;
constexpr int corner_margin = 4;

/// The head, in the place of the first entry.
struct WindowPosHead {
    UInt32 count;
    UInt32 reserved_4;
    UInt32 version;
    std::array<std::uint8_t, 8> reserved_12{};
};
static_assert(sizeof(WindowPosHead) == sizeof(WindowPosEntry));

/// Windows whose layout changed: where they were left no longer fits them.
constexpr int relaid_since_first_table[] = {138, 141, 142, 153, 165, 176, 179, 245};
constexpr int relaid_since_older_tables[] = {154, 155};

void forget(std::vector<WindowPosEntry>& entries, std::size_t count, std::span<const int> windows) {
    for (std::size_t i = 1; i <= count && i < entries.size(); ++i)
        if (std::ranges::find(windows, entries[i].window.get()) != windows.end())
            entries[i].window = -1;
}

} // namespace

WindowPositions::WindowPositions() : entries_(growth) {}

WindowPositions WindowPositions::from_bytes(ByteView stored) {
    WindowPositions table;
    const std::size_t size = stored.size() / sizeof(WindowPosEntry);
    if (size == 0)
        return table;
    table.entries_.assign(size, WindowPosEntry{});
    std::memcpy(table.entries_.data(), stored.data(), size * sizeof(WindowPosEntry));
    WindowPosHead head;
    std::memcpy(static_cast<void*>(&head), table.entries_.data(), sizeof head);
    table.count_ = head.count.get();
    // A count that the table cannot hold is no count at all: every position is forgotten.
    if (table.count_ + 1 > size)
        table.count_ = 0;
    if (head.version.get() != current_version) {
        if (head.version.get() == 0)
            forget(table.entries_, table.count_, relaid_since_first_table);
        forget(table.entries_, table.count_, relaid_since_older_tables);
    }
    return table;
}

ByteVector WindowPositions::bytes() const {
    std::vector<WindowPosEntry> entries = entries_;
    WindowPosHead head;
    head.count = static_cast<std::uint32_t>(count_);
    head.version = current_version;
    std::memcpy(static_cast<void*>(entries.data()), &head, sizeof head);
    const auto* first = reinterpret_cast<const std::uint8_t*>(entries.data());
    return ByteVector(first, first + entries.size() * sizeof(WindowPosEntry));
}

std::optional<Rect> WindowPositions::find(int window) const {
    for (std::size_t i = 1; i <= count_; ++i)
        if (const WindowPosEntry& entry = entries_[i]; entry.window.get() == window)
            return Rect{entry.left.get(), entry.top.get(), entry.right.get(), entry.bottom.get()};
    return std::nullopt;
}

void WindowPositions::store(int window, const Rect& rect) {
    const WindowPosEntry entry{window, rect.left, rect.top, rect.right, rect.bottom};
    for (std::size_t i = 1; i <= count_; ++i)
        if (entries_[i].window.get() == window) {
            entries_[i] = entry;
            return;
        }
    if (count_ + 2 > entries_.size())
        entries_.resize(entries_.size() + growth);
    entries_[++count_] = entry;
}

WindowPositions& window_positions() {
    static WindowPositions table;
    return table;
}

ErrorCode load_window_positions(ResFile& prefs) {
    ByteVector stored;
    const ErrorCode read = RFLoadIntoBuffer(prefs, positions_type, positions_id, stored);
    if (read == ER_NOT_FOUND || read == ER_NO_RESOURCE) {
        window_positions() = WindowPositions();
        return save_window_positions(prefs);
    }
    TRY(read);
    window_positions() = WindowPositions::from_bytes(stored);
    return ok;
}

ErrorCode save_window_positions(ResFile& prefs) {
    return RFPutResource(prefs, positions_type, positions_id, window_positions().bytes());
}

std::optional<Rect> find_saved_window_rect(int window_number) {
    if ((program_prefs().window_options.get() & window_positions_not_kept) != 0)
        return std::nullopt;
    return window_positions().find(window_number);
}

bool check_window_pos_visible(const Rect& rect, const Rect& area) {
    const Rect reachable{area.left, area.top + top_band, area.right, area.bottom};
    return reachable.contains(Point{rect.left + corner_margin, rect.top + corner_margin});
}

void save_window_rect(int window_number, WindowId window) {
    // A window opens its client area where it is asked, less the height of the menu bar; what is kept makes up for
    // it, so that the window opens again where it was.
    const int menu_bar = WMGetDeskRect(DeskFlags::WithMenuBar).bottom - WMGetDeskRect(DeskFlags::ClientOnly).bottom;
    Rect rect = WMGetClientRectInParent(window);
    rect.top += menu_bar;
    rect.bottom += menu_bar;
    window_positions().store(window_number, rect);
}
