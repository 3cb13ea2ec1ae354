#include "app/shell/upgrades/company_rounds.h"

#include "app/archives/amounts.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "records/archive_scope.h"
#include "records/core/cmmn.h"

int company_count() {
    // Read again: a company that another workstation added since the login is one to visit too.
    CommonData& common = session().common;
    if (const ErrorCode read = QRMUpdate_Local_CmmnData(common); read.failed())
        report_error(read, "CMDA"_cc);
    return common.company_count.get();
}

CompanyRound::CompanyRound() : remembered_(session().company_index), year_(session().fiscal_year) {}

CompanyRound::~CompanyRound() {
    SessionArea& area = session();
    if (area.company_index == remembered_)
        return;
    if (const ErrorCode back = enter(remembered_); back.failed()) {
        report_error(back, "AZIE"_cc);
        return;
    }
    // Reading the company's records again starts from its current year; the user goes on in the one chosen.
    area.fiscal_year = year_;
    set_print_precisions();
}

ErrorCode CompanyRound::enter(int company) {
    SessionArea& area = session();
    if (area.company_index == company)
        return ok;
    TRY(QRMClientSetCurrentAzienda(company + 1));
    area.company_index = company;
    // The year stays the one chosen at login: nobody is asked anything while the companies are visited.
    return refresh_archive_catalog(true);
}

bool CompanyRound::takes_pass(FourCharCode archive, bool company_part) {
    if (company_part || is_archive_per_company(archive, static_cast<std::uint32_t>(session().status.separation.get())))
        return true;
    return shared_visited_.insert(archive).second;
}
