// Which archives each company has to itself.
#pragma once

#include "records/schema.h"

/// `separation_flags` are the company's own, from its SystemStatus.
constexpr bool is_scope_per_company(ArchiveScope scope, std::uint32_t separation_flags) {
    return scope == ArchiveScope::Company || (separation_flags & separation_flag(scope)) != 0;
}

constexpr bool is_archive_per_company(const ArchiveSchema& archive, std::uint32_t separation_flags) {
    return is_scope_per_company(archive.scope, separation_flags);
}

/// By code, also for archives that program_schema() does not describe yet but the resources declare; any other code
/// is per company.
bool is_archive_per_company(FourCharCode archive, std::uint32_t separation_flags);

/// Whether the archive is kept once for all fiscal years.
bool is_archive_yearless(FourCharCode archive);
