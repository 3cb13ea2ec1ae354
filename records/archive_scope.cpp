#include "records/archive_scope.h"

#include <algorithm>
#include <array>

bool is_archive_per_company(FourCharCode archive, std::uint32_t separation_flags) {
    const ArchiveSchema* schema = program_schema().find(archive);
    return !schema || is_archive_per_company(*schema, separation_flags);
}

bool is_archive_yearless(FourCharCode archive) {
    static constexpr std::array yearless = {
        "CMMN"_cc, "DBAG"_cc, "DBBA"_cc, "DBCF"_cc, "DBLI"_cc, "DBLP"_cc, "DBMG"_cc, "DBMX"_cc, "DBNO"_cc,
        "DBPE"_cc, "DBSK"_cc, "IERR"_cc, "LGAT"_cc, "LGLG"_cc, "SYST"_cc, "TBAI"_cc, "TBCB"_cc, "TBCC"_cc,
        "TBCM"_cc, "TBCO"_cc, "TBCP"_cc, "TBCT"_cc, "TBDE"_cc, "TBGS"_cc, "TBMF"_cc, "TBNC"_cc, "TBOL"_cc,
        "TBPG"_cc, "TBPU"_cc, "TBQA"_cc, "TBQC"_cc, "TBRG"_cc, "TBSC"_cc, "TBTC"_cc, "TBTP"_cc, "TBUT"_cc,
        "TBVA"_cc, "TBVE"_cc, "TBXE"_cc, "TBXF"_cc, "TBZO"_cc,
    };
    return std::ranges::find(yearless, archive) != yearless.end();
}
