// A company on a fresh database, with the session filled as a login would fill it.
#pragma once

#include "app/shell/session_area.h"
#include "tests/database/support/test_database.h"

/// Books in euro with 2 decimals for amounts, prices and quantities, lire with none; the fiscal and VAT year is 2026.
///
///     TestCompany company("TBAI code=22 rate=22");
///     company.change([](SystemStatus& status) { status.second_price_decimals = 4; });
///
/// When it ends, the session and the shell's services are empty again.
class TestCompany {
public:
    /// The text holds further records, as in a template.
    explicit TestCompany(std::string_view template_text = {}, EngineKind engine = EngineKind::Sqlite);
    /// On a database that runs these rules: the program's with one made to fail, say.
    TestCompany(std::string_view template_text, const db::Definition& definition);
    ~TestCompany();

    /// Each changes the stored record and the session's copy.
    void change(const std::function<void(SystemStatus&)>& edit);
    void change(const std::function<void(TBUTRecord&)>& edit);
    void change(const std::function<void(CompanyFixedData&)>& edit);

    /// Makes that calendar year the fiscal and VAT year, and the one before it the previous year.
    void set_year(int year);
    void select_year(FiscalYear year);
    /// The lire of one euro in the table of currencies, which the session takes as its exchange rate.
    void set_exchange_rate(const Amount& rate);

    TestDatabase database;
};
