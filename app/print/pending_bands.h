// Band records of the note and import layouts, until the layouts' own header is built.
#pragma once

#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/stored.h"
#include "framework/runtime/text.h"

namespace bands::lino {
// Offsets in the table are running sums of the lengths: 30, then 30 + 16 = 46, and 46 + 40 = 86 is
// the record's size. A changed length moves each later offset and the total.
struct Hdno {
    Text<30> noar;
    Text<16> noco;
    Text<40> node;
    static RecordLayout layout() {
        // Static storage keeps the table alive after the return, for a layout that only refers to
        // it.
        static constexpr FormField fields[] = {{"NOAR"_cc, FieldType::Text, 30, 0, 1},
                                               {"NOCO"_cc, FieldType::Text, 16, 30, 1},
                                               {"NODE"_cc, FieldType::Text, 40, 46, 1}};
        return {fields, 86};
    }
};
struct Rono {
    Text<80> rono;
    static RecordLayout layout() {
        static constexpr FormField fields[] = {{"RONO"_cc, FieldType::Text, 80, 0, 1}};
        return {fields, 80};
    }
};
} // namespace bands::lino

namespace bands::repo {
// Six counters of 4 bytes take the first 24, so the title starts at 24 and the record ends at 24 +
// 48 = 72.
struct Hdrp {
    Int32 imported, rejected, modified, not_modified, deleted, not_deleted;
    Text<48> title;
    static RecordLayout layout() {
        static constexpr FormField fields[] = {
            {"RPIM"_cc, FieldType::Integer, 4, 0, 1},  {"RPRE"_cc, FieldType::Integer, 4, 4, 1},
            {"RPMO"_cc, FieldType::Integer, 4, 8, 1},  {"RPNM"_cc, FieldType::Integer, 4, 12, 1},
            {"RPCA"_cc, FieldType::Integer, 4, 16, 1}, {"RPNC"_cc, FieldType::Integer, 4, 20, 1},
            {"RPTI"_cc, FieldType::Text, 48, 24, 1}};
        return {fields, 72};
    }
};
struct Row {
    Text<14> outcome;
    Text<40> archive_name;
    Text<16> key;
    Text<20> text;
    Text<20> previous_text;
    Text<16> more;
    // The texts before it add up to 126, no multiple of 4: the offset holds only while this type
    // needs no alignment, since an integer aligned to 4 would move to 128.
    Int32 number;
    static RecordLayout layout() {
        static constexpr FormField fields[] = {
            {"RPES"_cc, FieldType::Text, 14, 0, 1},    {"RPAR"_cc, FieldType::Text, 40, 14, 1},
            {"RPCO"_cc, FieldType::Text, 16, 54, 1},   {"RPDE"_cc, FieldType::Text, 20, 70, 1},
            {"RPDP"_cc, FieldType::Text, 20, 90, 1},   {"RPAL"_cc, FieldType::Text, 16, 110, 1},
            {"RPNU"_cc, FieldType::Integer, 4, 126, 1}};
        return {fields, 130};
    }
};
} // namespace bands::repo
