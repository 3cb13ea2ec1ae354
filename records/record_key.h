// The typed keys of the generated records: `OpenItemKey::by_account(account, year)` gives the bytes to look for.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/text.h"

#include <algorithm>
#include <array>
#include <cstring>

inline constexpr std::size_t max_key_size = 100;

/// A whole key or its first segments, each laid out as in the record.
class KeyBytes {
public:
    ByteView view() const { return {bytes_.data(), size_}; }
    operator ByteView() const { return view(); }
    void copy_to(ByteSpan key) const { std::memcpy(key.data(), bytes_.data(), std::min(size_, key.size())); }

    template <class Segment>
    void append(const Segment& segment) {
        std::memcpy(bytes_.data() + size_, &segment, sizeof segment);
        size_ += sizeof segment;
    }

private:
    std::array<std::uint8_t, max_key_size> bytes_{};
    std::size_t size_ = 0;
};

namespace record_key {

template <class Segment, class Value>
Segment segment_from(const Value& value) {
    if constexpr (std::is_constructible_v<Segment, const Value&>)
        return Segment(value);
    else if constexpr (requires { value.trimmed(); }) // a text of another width
        return Segment(value.trimmed());
    else // a stored integer of another width
        return Segment(value.get());
}

template <class Segment, class... Segments, class Value, class... Values>
void append(KeyBytes& key, const Value& value, const Values&... values) {
    key.append(segment_from<Segment>(value));
    if constexpr (sizeof...(Values) > 0)
        append<Segments...>(key, values...);
}

} // namespace record_key

/// Key `number` of the archive of `Record`, whose segments have the types `Segments`.
///
/// A generated record has `archive_code` and `Key`, the struct of its keys; a master also has `Row`, a row `Master`.
template <class Record, class... Segments>
struct RecordKey {
    static_assert((sizeof(Segments) + ...) <= max_key_size);

    int number;

    /// The key whose first segments have these values; the rest is left out.
    template <class... Values>
    requires(sizeof...(Values) <= sizeof...(Segments)) KeyBytes operator()(const Values&... values) const {
        KeyBytes key;
        if constexpr (sizeof...(Values) > 0)
            record_key::append<Segments...>(key, values...);
        return key;
    }
};
