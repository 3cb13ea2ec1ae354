// The entries of directories, and the paths that lead through them.
#include "framework/runtime/resources/small_db_nodes.h"

#include <algorithm>

namespace small_db {
namespace {

constexpr std::uint8_t padded_entry_flag = 0x1;

// The size of a name includes its terminator: "abc" gives 10 + 4 + 0 = 14 bytes, "ab" gives 10 + 3
// + 1 = 14. Every entry therefore starts at an even offset.
constexpr int entry_size(int name_size) { return static_cast<int>(sizeof(EntryHeader)) + name_size + name_size % 2; }

/// Finds a directory and where its entries start.
ErrorCode open_directory(const SDTree& tree, int number, Node*& directory, std::vector<int>& offsets) {
    directory = node_at(tree, number);
    if (!directory)
        return ER_NO_SUCH_NODE;
    return directory->is(directory_kind) ? read_entry_offsets(directory->bytes(), offsets) : ER_NOT_A_DIRECTORY;
}

// The offset must come from read_entry_offsets, which has checked that header and name lie within
// the block. The name ends at its first NUL.
SDEntry entry_at(ByteSpan directory, int offset) {
    const EntryHeader& header = layout_at<EntryHeader>(directory, offset);
    const std::string_view name = text_of(directory.subspan(offset + sizeof header, header.name_size));
    return {static_cast<NodeKind>(header.flags & ~padded_entry_flag), header.type, header.id.get(),
            std::string(name.substr(0, name.find('\0')))};
}

// Positions count from 1, and one beyond the last entry means the end: with 2 entries, position 9
// gives index 2. No entry is touched until all checks and make_room have passed.
ErrorCode insert_entry(SDTree& tree, int number, int position, const SDEntry& entry) {
    Node* directory = nullptr;
    std::vector<int> offsets;
    TRY(open_directory(tree, number, directory, offsets));
    // The stored size is one byte and includes the terminator, so a name can have 254 characters
    // at most.
    if (position < at_directory_end || entry.name.size() >= UINT8_MAX)
        return ER_PARAM;
    // There is one offset more than there are entries, so this refuses the 65536th entry, which
    // would wrap the 16-bit count to 0.
    if (offsets.size() > UINT16_MAX)
        return ER_FULL;
    const auto name_size = static_cast<std::uint8_t>(entry.name.size() + 1);
    const int size = entry_size(name_size);
    TRY(make_room(*directory, size));

    // Taken only after make_room, so that it spans the block with its new room. The offsets are
    // distances from the start and still hold.
    const ByteSpan block = directory->bytes();
    DirectoryHeader& header = layout_at<DirectoryHeader>(block);
    const int count = header.count;
    const int index = position == at_directory_end ? count : std::clamp(position - 1, 0, count);
    // With entries at 62 and 76, 90 bytes used and a new entry of 14 for index 1, this is bytes 76
    // to 103: the second entry and the room behind it. The shift moves that entry to 90.
    const ByteSpan moved = block.subspan(offsets[index], header.node.used - offsets[index] + size);
    std::shift_right(moved.begin(), moved.end(), size);
    // The zeros supply the terminator and the pad byte, which the copy of the name does not write.
    std::ranges::fill(moved.first(size), 0);
    const auto flags = static_cast<std::uint8_t>(to_underlying(entry.kind) | (name_size % 2 ? padded_entry_flag : 0));
    layout_at<EntryHeader>(moved) = {flags, name_size, entry.type, entry.id.value()};
    std::ranges::copy(entry.name, &moved[sizeof(EntryHeader)]);
    header.node.used += size;
    ++header.count;
    return ok;
}

// Gives the number of the first match, counted from 1. Without a match it is ER_PARAM, which
// SDResolvePath relies on, and `entry` stays as it was.
ErrorCode find_entry(const SDTree& tree, int directory, const std::function<bool(const SDEntry&)>& is_wanted,
                     SDEntry& entry) {
    std::vector<SDEntry> entries;
    TRY(read_entries(tree, directory, entries));
    const auto found = std::ranges::find_if(entries, is_wanted);
    if (found == entries.end())
        return ER_PARAM;
    entry = *found;
    return static_cast<int>(found - entries.begin()) + 1;
}

// Number 0 stands before the first entry and count + 1 after the last. The offsets are read anew
// at each step, and the clamp keeps the number in range if the directory has changed since. At
// either end cursor.entry keeps its last value.
ErrorCode move_cursor(const SDTree& tree, SDEntryCursor& cursor, int step) {
    Node* directory = nullptr;
    std::vector<int> offsets;
    TRY(open_directory(tree, cursor.directory, directory, offsets));
    const int after_last = static_cast<int>(offsets.size());
    cursor.number = std::clamp(cursor.number + step, 0, after_last);
    if (cursor.number == 0)
        return ER_BEFORE_START;
    if (cursor.number == after_last)
        return ER_PAST_END;
    cursor.entry = entry_at(directory->bytes(), offsets[cursor.number - 1]);
    return cursor.number;
}

} // namespace

ErrorCode read_entry_offsets(ByteSpan directory, std::vector<int>& offsets) {
    if (directory.size() < sizeof(DirectoryHeader))
        return ER_RANGE;
    const DirectoryHeader& header = layout_at<DirectoryHeader>(directory);
    if (header.node.used > std::ssize(directory))
        return ER_RANGE;
    offsets = {sizeof header};
    for (int index = 0; index < header.count; ++index) {
        // An entry's header must lie within the used bytes before its name_size is read. A name
        // that runs past them is caught in the next round or by the final check.
        if (offsets.back() + entry_size(0) > header.node.used)
            return ER_RANGE;
        offsets.push_back(offsets.back() + entry_size(layout_at<EntryHeader>(directory, offsets.back()).name_size));
    }
    return offsets.back() <= header.node.used ? ok : ER_RANGE;
}

ErrorCode read_entries(const SDTree& tree, int directory, std::vector<SDEntry>& entries) {
    Node* node = nullptr;
    std::vector<int> offsets;
    TRY(open_directory(tree, directory, node, offsets));
    // The last offset is the end of the entries, not an entry. Results are appended to what
    // `entries` already holds.
    offsets.pop_back();
    for (const int offset : offsets)
        entries.push_back(entry_at(node->bytes(), offset));
    return ok;
}

ErrorCode enter_new_node(SDTree& tree, int directory, std::string_view name, int node) {
    const Node& added = *node_at(tree, node);
    const ErrorCode entered =
        insert_entry(tree, directory, at_directory_end, {added.kind, added.type, added.id, std::string(name)});
    if (entered.failed())
        tree.nodes->remove(node);
    return entered.failed() ? entered : node;
}

} // namespace small_db

using namespace small_db;

ErrorCode SDFindEntryByName(const SDTree& tree, int directory, std::string_view name, SDEntry& entry) {
    const auto has_name = [&](const SDEntry& candidate) { return candidate.name == name; };
    return find_entry(tree, directory, has_name, entry);
}

ErrorCode SDFindEntryById(const SDTree& tree, int directory, FourCharCode type, ResourceId id, SDEntry& entry) {
    const auto has_id = [&](const SDEntry& candidate) {
        return matches_resource(candidate.type, candidate.id, type, id);
    };
    return find_entry(tree, directory, has_id, entry);
}

ErrorCode SDAddEntry(SDTree& tree, int directory, int position, std::string_view name, FourCharCode type, ResourceId id,
                     NodeKind kind) {
    // Without the directory bit, SDResolvePath does not go on through an entry made here.
    return insert_entry(tree, directory, position, {kind & ~directory_kind, type, id, std::string(name)});
}

ErrorCode SDEntryCursorStart(SDTree& tree, SDEntryCursor& cursor, int directory, CursorStart start) {
    Node* node = nullptr;
    std::vector<int> offsets;
    TRY(open_directory(tree, directory, node, offsets));
    // Locked only once the directory has been read, so a failed start leaves nothing to undo. Each
    // successful start needs its SDEntryCursorEnd.
    ++node->lock_count;
    cursor = {.number = start == CursorStart::AfterLast ? static_cast<int>(offsets.size()) : 0, .directory = directory};
    return ok;
}

ErrorCode SDEntryNext(const SDTree& tree, SDEntryCursor& cursor) { return move_cursor(tree, cursor, 1); }
ErrorCode SDEntryPrevious(const SDTree& tree, SDEntryCursor& cursor) { return move_cursor(tree, cursor, -1); }

ErrorCode SDEntryCursorEnd(SDTree& tree, SDEntryCursor& cursor) {
    return SDUnlockNode(tree, std::exchange(cursor, {}).directory);
}

// Gives the number of the directory that holds the last name, and that name's entry. For "/a/b"
// the first round finds "a" in the root, the loop step turns its id into a node, and the second
// round finds "b" there. "/a/" equals "/a" when "a" is a directory; "/" is ER_PARAM, as is an
// empty name between two slashes.
ErrorCode SDResolvePath(const SDTree& tree, std::string_view path, SDEntry& entry) {
    if (!path.starts_with('/'))
        return ER_PARAM;
    path.remove_prefix(1);
    for (int directory = root_node;; directory = TRY_VALUE(SDFindNode(tree, directory_type, entry.id))) {
        const std::string_view name = path.substr(0, path.find('/'));
        if (name.empty() || name.size() > max_name_length)
            return ER_PARAM;
        // ER_PARAM from the search means no match; from this function it means a malformed path,
        // so the two are kept apart.
        if (const ErrorCode found = SDFindEntryByName(tree, directory, name, entry); found.failed())
            return found == ER_PARAM ? ER_NOT_FOUND : found;

        path.remove_prefix(name.size());
        if (path.empty())
            return directory;
        if (!has(entry.kind, NodeKind::Directory))
            return ER_PATH_GOES_ON;
        path.remove_prefix(1);
        if (path.empty())
            return directory;
    }
}
