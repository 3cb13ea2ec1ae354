#include "records/archive_scope.h"

#include "resources/declared_archives.h"

namespace {

// An archive's record declares its scope; an archive whose record is not declared yet has it from its `archive` line.
ArchiveScope scope_of(FourCharCode archive) {
    if (const DeclaredArchive* declared = find_declared_archive(declared::archives, archive))
        return declared->scope;
    if (const ArchiveSchema* schema = program_schema().find(archive))
        return schema->scope;
    return ArchiveScope::Company;
}

} // namespace

bool is_archive_per_company(FourCharCode archive, std::uint32_t separation_flags) {
    return is_scope_per_company(scope_of(archive), separation_flags);
}

// What companies or a group share is kept once, whatever the year.
bool is_archive_yearless(FourCharCode archive) { return scope_of(archive) != ArchiveScope::Company; }
