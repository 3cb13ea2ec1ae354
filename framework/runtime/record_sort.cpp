#include "framework/runtime/record_sort.h"

#include <algorithm>

int binary_search_position(int count, SearchMode mode, const std::function<int(int)>& compare_at) {
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int order = compare_at(middle);
        if (order == 0 && mode == SearchMode::Any)
            return middle + 1;
        if (order < 0 || (order == 0 && mode == SearchMode::Last))
            low = middle + 1;
        else
            high = middle - 1;
    }
    if (count <= 0 || mode == SearchMode::Any)
        return 0;
    return mode == SearchMode::First ? low + 1 : low;
}

void TXSortRecords(ByteSpan records, std::size_t record_size, std::size_t key_length) {
    if (record_size == 0)
        return;
    const auto record = [&](std::size_t index) { return records.subspan(index * record_size, record_size); };
    const auto key = [&](std::size_t index) { return text_of(record(index)).substr(0, key_length); };
    shell_sort(
        records.size() / record_size, [&](std::size_t a, std::size_t b) { return key(a) > key(b); },
        [&](std::size_t a, std::size_t b) { std::ranges::swap_ranges(record(a), record(b)); });
}

int TXBinarySearch(ByteView records, ByteView key, std::size_t record_size, SearchMode mode) {
    if (record_size == 0)
        return 0;
    return binary_search_position(static_cast<int>(records.size() / record_size), mode, [&](int index) {
        return text_of(records.subspan(index * record_size, record_size)).compare(0, key.size(), text_of(key));
    });
}
