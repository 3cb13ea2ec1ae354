// What nearly every stored record begins with. The database fills it in, whatever a request sends.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/stored.h"

/// The other bits are each archive's own, and are named in its declaration.
enum class HeadFlags : std::uint16_t { None = 0, MarkedForDeletion = 0x4000, HasNotes = 0x8000 };
FLAG_ENUM(HeadFlags);

struct RecordHead {
    Int32 number; ///< also the record's id
    DayNumber created_on;
    UInt32 created_at; ///< milliseconds since midnight
    Stored<HeadFlags> flags;
    Int16 created_by;
    DayNumber changed_on;
    UInt32 changed_at;
    Int16 changed_by;
    Int32 row_count;
};
static_assert(sizeof(RecordHead) == 26);

struct RowHead {
    Int32 master;
    Int16 number; ///< from 1, without gaps
};
static_assert(sizeof(RowHead) == 6);
