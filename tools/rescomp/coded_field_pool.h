// The dictionary's `pool`: what the application needs to show and parse the coded fields of forms, lists and reports.
#pragma once

#include "tools/recgen/declarations.h"
#include "tools/rescomp/compilation.h"

namespace rescomp {

/// Each call gives the offset for FieldFormat::with_pool_offset; equal descriptors share one. Call before `emit`.
class CodedFieldPool : public Kind {
public:
    explicit CodedFieldPool(const recgen::Declarations& records) : records_(records) {}

    /// 0 when none of the archives is declared yet.
    std::uint16_t add_lookup(std::span<const recgen::Lookup> lookups, const source::Location& where);
    std::uint16_t add_list(FourCharCode list, const source::Location& where);
    std::uint16_t add_pair(FieldFormat first, FieldFormat second, const source::Location& where);

    /// A record field's default format, with its pool offset if it is coded.
    FieldFormat format_of(const recgen::Field& field);

    void read(const source::Node&, Compilation&) override {}
    void emit(Compilation& compilation) override;

private:
    std::uint16_t add(const ByteVector& descriptor, const source::Location& where);

    const recgen::Declarations& records_;
    ByteVector pool_ = ByteVector(2); ///< offset 0 means no descriptor
    std::map<ByteVector, std::uint16_t> offsets_;
    std::map<FourCharCode, source::Location> lists_;
};

} // namespace rescomp
