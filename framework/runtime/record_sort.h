// Sorting and searching arrays of records. A comparison answers as memcmp or <=> does.
#pragma once

#include "framework/runtime/bytes.h"

#include <functional>
#include <ranges>
#include <utility>

/// Reports show equal keys in the order that this very shell sort leaves them in: no other sort may replace it.
void shell_sort(std::size_t count, auto is_greater, auto exchange) {
    for (std::size_t gap = count / 2; gap > 0; gap /= 2)
        for (std::size_t next = gap; next < count; ++next)
            for (std::size_t i = next; i >= gap && is_greater(i - gap, i); i -= gap)
                exchange(i - gap, i);
}

template <std::ranges::random_access_range Records, class Compare>
void TXSortRecords(Records&& records, Compare compare) {
    shell_sort(
        std::size(records), [&](std::size_t a, std::size_t b) { return compare(records[a], records[b]) > 0; },
        [&](std::size_t a, std::size_t b) { std::swap(records[a], records[b]); });
}

enum class SearchMode {
    Any = 0,   ///< one of the equal records, else 0
    First = 1, ///< the first record that is not smaller, else count + 1
    Last = 2   ///< the last record that is not greater, else 0
};

/// Positions count from 1. `compare_at` compares the record at an index, from 0, with the key.
int binary_search_position(int count, SearchMode mode, const std::function<int(int)>& compare_at);

/// `compare` takes a record and the key.
template <std::ranges::random_access_range Records, class Key, class Compare>
int TXBinarySearch(const Records& records, const Key& key, SearchMode mode, Compare compare) {
    return binary_search_position(static_cast<int>(std::size(records)), mode, [&](int index) {
        const auto order = compare(records[index], key);
        return (order > 0) - (order < 0);
    });
}

/// For records that are only bytes, by their first bytes.
void TXSortRecords(ByteSpan records, std::size_t record_size, std::size_t key_length);
int TXBinarySearch(ByteView records, ByteView key, std::size_t record_size, SearchMode mode);
