// What the generated records are made of.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/record_head.h"
#include "records/record_key.h"

#include <cassert>
#include <cstddef>

/// The record that some bytes hold. It has alignment 1, so any address will do.
template <PlainBytes Record>
const Record& record_in(ByteView bytes) {
    static_assert(alignof(Record) == 1);
    assert(bytes.size() >= sizeof(Record));
    return *reinterpret_cast<const Record*>(bytes.data());
}

/// The same, to change in place; null when the bytes are fewer than the record.
template <PlainBytes Record>
Record* record_at(ByteSpan bytes) {
    static_assert(alignof(Record) == 1);
    return bytes.size() >= sizeof(Record) ? reinterpret_cast<Record*>(bytes.data()) : nullptr;
}
