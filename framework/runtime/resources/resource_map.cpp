/*
 * Finds the entries of a resource file's map through an ordered index of key and slot, which every
 * change to the entries must keep in step.
 */
#include "framework/runtime/resources/resource_map.h"

namespace resources {
namespace {

/// A free slot is looked for by its size.
std::uint64_t key_of(const MapEntry& entry) {
    return resource_key(entry.type, entry.type == deleted_resource_type ? entry.size : entry.id);
}

} // namespace

std::optional<int> ResourceMap::first_slot(std::uint64_t key) const {
    // Pairs sort by key, then by slot, so this lands on the lowest slot of a duplicated key.
    const auto found = slots_by_key_.lower_bound({key, 0});
    return found != slots_by_key_.end() && found->first == key ? std::optional(found->second) : std::nullopt;
}

std::optional<int> ResourceMap::find_exact(FourCharCode type, ResourceId id) const {
    return first_slot(resource_key(type, id));
}

std::optional<int> ResourceMap::find(FourCharCode type, ResourceId id) const {
    if (type != any_type && type != deleted_resource_type && id != any_id)
        return find_exact(type, id);
    // Wildcards need a scan, and so do deleted entries, which the index holds by size and not by
    // id.
    for (int slot = 0; slot < std::ssize(entries_); ++slot)
        if (matches_resource(entries_[slot].type, entries_[slot].id, type, id))
            return slot;
    return std::nullopt;
}

std::optional<int> ResourceMap::find_free(int size) const {
    return first_slot(resource_key(deleted_resource_type, size));
}

void ResourceMap::append(const MapEntry& entry) {
    slots_by_key_.emplace(key_of(entry), entries_.size());
    entries_.push_back(entry);
}

void ResourceMap::replace(int slot, const MapEntry& entry) {
    // The old key is computed from the entry, so it must go before the entry is overwritten.
    slots_by_key_.erase({key_of(entries_[slot]), slot});
    slots_by_key_.emplace(key_of(entry), slot);
    entries_[slot] = entry;
}

} // namespace resources
