// The map of a resource file in memory, with an index over it.
#pragma once

#include "framework/runtime/resources/resource_file.h"

#include <optional>
#include <set>

namespace resources {

struct MapEntry {
    FourCharCode type = FourCharCode::None;
    ResourceId id;
    std::int32_t position = 0; ///< of the resource's header
    std::int32_t size = 0;

    friend bool operator==(const MapEntry&, const MapEntry&) = default;
};

/// Whatever is looked for, the first slot that has it answers.
class ResourceMap {
public:
    const std::vector<MapEntry>& entries() const { return entries_; }

    std::optional<int> find_exact(FourCharCode type, ResourceId id) const;
    /// Takes any_type and any_id.
    std::optional<int> find(FourCharCode type, ResourceId id) const;
    std::optional<int> find_free(int size) const;

    void append(const MapEntry& entry);
    void replace(int slot, const MapEntry& entry);

private:
    std::optional<int> first_slot(std::uint64_t key) const;

    std::vector<MapEntry> entries_;
    std::set<std::pair<std::uint64_t, int>> slots_by_key_;
};

} // namespace resources
