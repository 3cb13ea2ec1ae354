// Writes the C++ for record declarations: structs and typed keys in headers, the database's tables in sources.
#pragma once

#include "tools/recgen/declarations.h"
#include "tools/source/output.h"

namespace recgen {

struct Target {
    std::string folder;     ///< only the files in it are generated
    std::string name_space; ///< empty for the program's records; a test schema has one
    std::string generated;  ///< where the files go, each under the path of its source

    /// The text within the namespace, if there is one.
    source::CppFile enclose(const source::CppFile& file) const;
};

/// For each `x.rec`, `x.h` and `x.cpp`; for the folder, `schema.cpp`, and for a test schema `schema.h` too.
source::OutputFiles generate(const Declarations& declarations, const Target& target);

source::CppFile header_for(const Declarations& declarations, const std::string& path);
source::CppFile tables_for(const Declarations& declarations, const std::string& path);

/// The name of the ArchiveSchema that tables_for defines.
std::string table_name(const Record& record);

} // namespace recgen
