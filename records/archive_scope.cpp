#include "records/archive_scope.h"

#include <algorithm>
#include <utility>

namespace {

// Every shared or group archive, also those whose records the schema does not describe yet.
constexpr std::pair<FourCharCode, ArchiveScope> shared_archives[] = {
    {"CMMN"_cc, ArchiveScope::Common},         {"DBBA"_cc, ArchiveScope::Common},
    {"DBNO"_cc, ArchiveScope::Common},         {"IERR"_cc, ArchiveScope::Common},
    {"LGLG"_cc, ArchiveScope::Common},         {"SYST"_cc, ArchiveScope::Common},
    {"TBAI"_cc, ArchiveScope::Common},         {"TBGS"_cc, ArchiveScope::Common},
    {"TBNC"_cc, ArchiveScope::Common},         {"TBPG"_cc, ArchiveScope::Common},
    {"TBPU"_cc, ArchiveScope::Common},         {"TBQA"_cc, ArchiveScope::Common},
    {"TBQC"_cc, ArchiveScope::Common},         {"TBSC"_cc, ArchiveScope::Common},
    {"TBTC"_cc, ArchiveScope::Common},         {"TBUT"_cc, ArchiveScope::Common},
    {"TBVA"_cc, ArchiveScope::Common},         {"TBVE"_cc, ArchiveScope::Common},
    {"TBXF"_cc, ArchiveScope::Common},         {"DBAG"_cc, ArchiveScope::CustomersGroup},
    {"DBCF"_cc, ArchiveScope::CustomersGroup}, {"DBLI"_cc, ArchiveScope::CustomersGroup},
    {"DBPE"_cc, ArchiveScope::CustomersGroup}, {"TBRG"_cc, ArchiveScope::CustomersGroup},
    {"TBZO"_cc, ArchiveScope::CustomersGroup}, {"DBLP"_cc, ArchiveScope::ArticlesGroup},
    {"DBMG"_cc, ArchiveScope::ArticlesGroup},  {"DBMX"_cc, ArchiveScope::ArticlesGroup},
    {"LGAT"_cc, ArchiveScope::ArticlesGroup},  {"TBCM"_cc, ArchiveScope::ArticlesGroup},
    {"TBCP"_cc, ArchiveScope::ArticlesGroup},  {"TBCT"_cc, ArchiveScope::ArticlesGroup},
    {"TBDE"_cc, ArchiveScope::ArticlesGroup},  {"TBMF"_cc, ArchiveScope::ArticlesGroup},
    {"TBOL"_cc, ArchiveScope::ArticlesGroup},  {"TBTP"_cc, ArchiveScope::ArticlesGroup},
    {"DBSK"_cc, ArchiveScope::AccountsGroup},  {"TBCB"_cc, ArchiveScope::AccountsGroup},
    {"TBCC"_cc, ArchiveScope::AccountsGroup},  {"TBCO"_cc, ArchiveScope::AccountsGroup},
    {"TBXE"_cc, ArchiveScope::AccountsGroup},
};

const std::pair<FourCharCode, ArchiveScope>* find_shared(FourCharCode archive) {
    return std::ranges::find(shared_archives, archive, &std::pair<FourCharCode, ArchiveScope>::first);
}

} // namespace

bool is_archive_per_company(FourCharCode archive, std::uint32_t separation_flags) {
    ArchiveScope scope = ArchiveScope::Company;
    if (const auto* shared = find_shared(archive); shared != std::end(shared_archives))
        scope = shared->second;
    else if (const ArchiveSchema* schema = program_schema().find(archive))
        scope = schema->scope;
    return is_scope_per_company(scope, separation_flags);
}

// What companies or a group share is kept once, whatever the year.
bool is_archive_yearless(FourCharCode archive) { return find_shared(archive) != std::end(shared_archives); }
