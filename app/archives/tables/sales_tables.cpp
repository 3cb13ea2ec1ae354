#include "app/archives/tables/sales_tables.h"

#include "app/archives/archive_decl.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/shell/session_area.h"
#include "resources/tables/sales_tables.h"

namespace {

template <class Form>
const Form& form_of(const FieldCall& call) {
    return *reinterpret_cast<const Form*>(call.record.data());
}

// Currencies

ErrorCode currency_field(FieldCall& call) {
    if (call.code != "VAEI"_cc)
        return ok;
    const std::optional<Amount> lire = lire_per_unit(form_of<CurrencyForm>(call).vaei);
    if (lire)
        TRY(FMSetFieldAndUpdate(call.view, "VALI"_cc, *lire));
    return ok;
}

const TableFormRules currencies{.table = "TBVA"_cc, .key_length = 2, .field = currency_field};

} // namespace

std::optional<Amount> lire_per_unit(const Amount& units_per_euro) {
    if (units_per_euro.is_zero())
        return std::nullopt;
    Amount lire = session().exchange_rate;
    if (DNDivide(4, Rounding::HalfUp, units_per_euro, lire).failed())
        return std::nullopt;
    return lire;
}

ErrorCode currencies_field_proc(FieldCall& call) { return table_family_proc(currencies, call); }

void register_sales_tables() {
    register_table_field_proc("TBVA"_cc, 0, currencies_field_proc);
    declare_archive(table_declaration("TBVA"_cc, {"VACD"_cc, "VADE"_cc, "VAAB"_cc, "VAEI"_cc}));
}
