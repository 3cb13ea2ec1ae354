// The dictionary resources that are one block of bytes each: `explanation`, `pict` and `data`.
#pragma once

#include "framework/runtime/bytes.h"
#include "tools/rescomp/compilation.h"

namespace rescomp {

/// A `pict` block from the bytes of an uncompressed BMP file.
ByteVector bmp_picture_block(std::string_view file, const source::Location& where);

class DataBlocks : public Kind {
public:
    void read(const source::Node& node, Compilation& compilation) override;
};

} // namespace rescomp
