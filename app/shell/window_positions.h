// Where the user left each window, kept per workstation in the preferences file, so that a window opens there again.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/stored.h"

#include <optional>
#include <vector>

class ResFile;

/// One entry as stored; the first entry of the table is its head instead.
struct WindowPosEntry {
    Int32 window; ///< -1 for a forgotten window
    Int32 left, top, right, bottom;
};
static_assert(sizeof(WindowPosEntry) == 20);

/// The option of the workstation's window options that keeps every window where its creation data puts it.
inline constexpr std::int16_t window_positions_not_kept = 0x1;

class WindowPositions {
public:
    static constexpr std::uint32_t current_version = 378;
    static constexpr std::size_t growth = 100; ///< entries, head included

    WindowPositions();
    /// As stored, older versions brought up to date.
    static WindowPositions from_bytes(ByteView stored);
    ByteVector bytes() const;

    std::optional<Rect> find(int window) const;
    /// Replaces the window's entry, or adds one.
    void store(int window, const Rect& rect);

    std::size_t count() const { return count_; }
    /// Entries the table holds, head included; it grows by a hundred at a time.
    std::size_t capacity() const { return entries_.size(); }

private:
    std::vector<WindowPosEntry> entries_; ///< [0] is the head
    std::size_t count_ = 0;
};

/// The workstation's, from start to quit.
WindowPositions& window_positions();

/// Resource PRCT 1 of the preferences file, made empty when missing.
ErrorCode load_window_positions(ResFile& prefs);
ErrorCode save_window_positions(ResFile& prefs);

/// Where the window of that number was left; nothing when it never was, or when the workstation keeps no positions.
std::optional<Rect> find_saved_window_rect(int window_number);
/// Whether a window placed at `rect` can still be taken by its title bar: the point 4 in from its top-left corner lies
/// on `area` below the area's top 40 points. A saved place that fails it is given up for the window's usual one.
bool check_window_pos_visible(const Rect& rect, const Rect& area);
/// Remembers where that window is now, as the place to open it next time.
void save_window_rect(int window_number, WindowId window);
