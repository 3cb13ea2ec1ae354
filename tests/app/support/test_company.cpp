/*
 * Keeps the global session in step with a test database. Edits are stored first, and
 * refresh_session then reads the session's copies back, so a test sees what the database holds.
 * Both constructors empty the session once the database is built, and their set_year makes the
 * first refresh.
 */
#include "tests/app/support/test_company.h"

#include "app/archives/amounts.h"
#include "database/posting/company.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/international.h"
#include "records/core/tbva.h"

namespace {

void refresh_session() {
    SessionArea& area = session();
    must(QRMUpdate_Local_CmmnData(area.common));
    must(QRMUpdate_Local_Systatus(area.status));
    must(QRMUpdate_Local_CoFix(area.fixed_data));
    must(db::read(area.company, area.company_number()));
    must(db::read(area.user, 1));
    // Without a euro rate in the database the session falls back on the fixed lire_per_euro.
    area.exchange_rate = db::find_euro_rate().value_or(lire_per_euro);
    set_print_precisions();
}

// The record type comes from the edit's parameter, so the three change overloads share this; each
// record is found under the session's company number.
template <class Record>
void change_stored(const std::function<void(Record&)>& edit) {
    must(db::modify<Record>(session().company_number(), edit));
    refresh_session();
}

} // namespace

TestCompany::TestCompany(std::string_view template_text, EngineKind engine) : database(template_text, engine) {
    session() = {};
    set_year(2026);
}

TestCompany::TestCompany(std::string_view template_text, const db::Definition& definition)
    : database(template_text, EngineKind::Sqlite, definition) {
    session() = {};
    set_year(2026);
}

TestCompany::~TestCompany() {
    session() = {};
    TXIntlInit();
}

void TestCompany::change(const std::function<void(SystemStatus&)>& edit) { change_stored(edit); }

void TestCompany::change(const std::function<void(TBUTRecord&)>& edit) { change_stored(edit); }

void TestCompany::change(const std::function<void(CompanyFixedData&)>& edit) { change_stored(edit); }

// For 2026 the previous year runs from 1 January to 31 December 2025. Each change refreshes the
// session, so between the two the VAT year is already new while the company's dates are still old.
void TestCompany::set_year(int year) {
    change([year](SystemStatus& status) { status.vat_year = static_cast<std::int16_t>(year); });
    change([year](TBUTRecord& company) {
        company.previous_year_start = DTDayFromYMD(year - 1, 1, 1);
        company.previous_year_end = DTDayFromYMD(year - 1, 12, 31);
        company.current_year_start = DTDayFromYMD(year, 1, 1);
        company.current_year_end = DTDayFromYMD(year, 12, 31);
    });
}

// The choice lives in the session alone and nothing is stored, so the print precisions are set
// here without a refresh.
void TestCompany::select_year(FiscalYear year) {
    session().fiscal_year = year;
    set_print_precisions();
}

// The currency "EU" must already be stored: its record is read whole and put back under the same
// id, so the other fields keep their values.
void TestCompany::set_exchange_rate(const Amount& rate) {
    TBVARecord euro;
    const RecordId id = must(db::required(db::find(euro, CurrencyKey::by_code, "EU")));
    euro.lire_per_unit = rate;
    must(db::put(euro, id));
    refresh_session();
}
