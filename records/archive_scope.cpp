#include "records/archive_scope.h"

bool is_archive_per_company(FourCharCode archive, std::uint32_t separation_flags) {
    const ArchiveSchema* schema = program_schema().find(archive);
    return !schema || is_archive_per_company(*schema, separation_flags);
}
