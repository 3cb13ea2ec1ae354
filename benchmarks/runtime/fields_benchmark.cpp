/*
 * Times FVCopyMatchingFields against a plain list of memcpy moves over the same 150 fields. Both
 * sides build their own TwoLayouts before timing starts. The first passes the two descriptors on
 * every call, while the second pairs the fields once, outside the timed loop, and then only moves
 * bytes. The first may take at most ten times as long.
 */
#include "benchmarks/harness/comparison.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <cstring>

namespace {

constexpr std::size_t field_count = 150;
constexpr int copies = 100'000;

/// An archive record and a report's band with the same fields in opposite orders. In the band one in five is wider.
struct TwoLayouts {
    TwoLayouts() : from(field_count), to(field_count) {
        constexpr std::pair<FieldType, std::uint16_t> kinds[] = {{FieldType::Text, 30}, {FieldType::Integer, 2},
                                                                 {FieldType::Date, 2},  {FieldType::Decimal, 6},
                                                                 {FieldType::Text, 6},  {FieldType::Decimal, 8}};
        for (std::uint32_t i = 0; i < field_count; ++i) {
            const auto [type, size] = kinds[i % std::size(kinds)];
            const FourCharCode code{code_value("F000"_cc) + i};
            const bool wider = i % 5 == 0 && type != FieldType::Date;
            const auto wide_size = static_cast<std::uint16_t>(wider ? size + 2 : size);
            // The buffer's size before it grows is the field's offset, so the entry must be stored
            // before the resize: field 0 gets 0, field 1 gets 30.
            from[i] = {code, type, size, static_cast<std::uint16_t>(source.size())};
            // Only the descriptors run backwards. The bytes still follow i: field 1 has its entry
            // at index 148 but starts at byte 32, after field 0 widened from 30.
            to[field_count - 1 - i] = {code, type, wide_size, static_cast<std::uint16_t>(destination.size())};
            source.resize(source.size() + size, type == FieldType::Text ? 'A' : 2);
            destination.resize(destination.size() + wide_size);
        }
    }

    std::vector<FormField> from;
    std::vector<FormField> to;
    ByteVector source;
    ByteVector destination;
};

void copy_matching_fields(benchmark::State& state) {
    TwoLayouts records;
    for (auto _ : state) {
        for (int i = 0; i < copies; ++i) {
            FVCopyMatchingFields({records.from, records.source}, {records.to, records.destination});
            // Makes the compiler assume that the copied bytes are read, so it cannot drop or merge
            // identical copies.
            benchmark::ClobberMemory();
        }
    }
}

void copy_by_precomputed_list(benchmark::State& state) {
    struct Move {
        std::size_t from;
        std::size_t to;
        std::size_t size;
    };
    TwoLayouts records;
    std::vector<Move> moves;
    // The source's size is used, so field 0 fills 30 of its 32 bytes.
    for (std::size_t i = 0; i < field_count; ++i)
        moves.push_back({records.from[i].offset, records.to[field_count - 1 - i].offset, records.from[i].size});

    for (auto _ : state) {
        for (int i = 0; i < copies; ++i) {
            for (const Move& move : moves)
                std::memcpy(records.destination.data() + move.to, records.source.data() + move.from, move.size);
            benchmark::ClobberMemory();
        }
    }
}

const Comparison copy_fields("values.copy_matching_fields", 10, copy_matching_fields, copy_by_precomputed_list);

} // namespace
