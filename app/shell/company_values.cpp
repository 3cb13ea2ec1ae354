// What the company form shows of the status block, and what a save puts back: only the values the user changed.
#include "app/shell/company_config.h"

#include <cstring>

namespace {

/// Blanks in place of a length of the account code's levels: a code of two digits.
constexpr std::int32_t blank_length = 0x2020;

template <class T>
bool same_bytes(const T& one, const T& other) {
    return std::memcmp(&one, &other, sizeof(T)) == 0;
}

/// The entry of a pop-up that shows a number from 0: the number plus one.
std::uint8_t entry_of_count(std::int32_t count) { return static_cast<std::uint8_t>(count + 1); }
std::int16_t count_of_entry(std::uint8_t entry) { return static_cast<std::int16_t>(entry - 1); }

std::uint8_t level_length_entry(std::int32_t length) {
    return static_cast<std::uint8_t>(length == blank_length ? 2 : length);
}

/// A radio group or a pop-up whose stored 0 means its first choice.
template <class Value>
std::uint32_t or_first(Value value) {
    const auto number = static_cast<std::uint32_t>(value);
    return number == 0 ? 1 : number;
}

/// A pop-up of two entries for one flag: 2 when it is set.
template <class Flags>
std::uint8_t flag_entry(Flags set, Flags bit) {
    return has(set, bit) ? 2 : 1;
}

template <class Flags>
std::uint32_t flag_mask(Flags set, Flags bit) {
    return has(set, bit) ? 1 : 0;
}

template <class Flags>
void put_flag(Stored<Flags>& field, Flags bit, bool on) {
    field = on ? field.get() | bit : field.get() & ~bit;
}

/// A choice stored as 0, which the form shows as its default: a save stores the default it showed.
template <class Value>
bool is_unset(const Stored<Value>& field) {
    return static_cast<int>(field.get()) == 0;
}

template <class Flags>
Flags flags_of(std::uint32_t bits) {
    return static_cast<Flags>(bits);
}

/// Compares one member of two records of the same kind.
template <class Part>
class Changes {
public:
    Changes(const Part& edited, const Part& filled) : edited_(edited), filled_(filled) {}

    template <class Field>
    bool operator()(Field Part::*field) const {
        return !same_bytes(edited_.*field, filled_.*field);
    }

private:
    const Part& edited_;
    const Part& filled_;
};

constexpr std::uint16_t export_enabled_bits = 0x3;
constexpr int export_archives_shift = 2;
constexpr std::uint16_t export_archives_mask = 0x7FF;

using D = CompanyConfigData;
using S = SystemStatus;

/// The number a form field holds: its radio groups and switches are four bytes, its pop-ups one.
std::uint32_t number_of(const UInt32& field) { return field.get(); }
std::uint8_t number_of(std::uint8_t field) { return field; }

/// A choice that the form shows as the number the status block holds, and that a save puts back as it stands.
template <auto form_field, auto status_field>
struct PlainChoice {
    static void show(const SystemStatus& status, CompanyConfigData& c) {
        using Number = decltype(number_of(c.*form_field));
        c.*form_field = static_cast<Number>((status.*status_field).get());
    }
    static void store(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
        using Value = decltype((status.*status_field).get());
        if (changed(form_field))
            status.*status_field = static_cast<Value>(number_of(c.*form_field));
    }
};

/// A check box for one bit of a status field.
template <auto form_field, auto status_field, auto bit>
struct FlagSwitch {
    static void show(const SystemStatus& status, CompanyConfigData& c) {
        c.*form_field = flag_mask((status.*status_field).get(), bit);
    }
    static void store(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
        if (changed(form_field))
            put_flag(status.*status_field, bit, (c.*form_field & 1) != 0);
    }
};

/// A pop-up of two entries for one bit of a status field: the second sets it.
template <auto form_field, auto status_field, auto bit>
struct FlagChoice {
    static void show(const SystemStatus& status, CompanyConfigData& c) {
        c.*form_field = flag_entry((status.*status_field).get(), bit);
    }
    static void store(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
        if (changed(form_field))
            put_flag(status.*status_field, bit, c.*form_field == 2);
    }
};

template <class... Choice>
struct ChoiceList {
    static void show(const SystemStatus& status, CompanyConfigData& c) { (Choice::show(status, c), ...); }
    static void store(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
        (Choice::store(c, changed, status), ...);
    }
};

/// The choices that go between the form and the status block as they stand, page by page.
using DirectChoices = ChoiceList<
    // General
    PlainChoice<&D::cfau, &S::has_automatic_party_codes>,
    FlagChoice<&D::modc, &S::flags, StatusFlags::IntegratedAccounting>,
    FlagChoice<&D::cmsk, &S::separation, SeparationFlags::Accounts>,
    FlagChoice<&D::cmcf, &S::separation, SeparationFlags::Customers>,
    FlagChoice<&D::cmmg, &S::separation, SeparationFlags::Articles>, PlainChoice<&D::wheb, &S::batch_export>,
    // Accounting
    PlainChoice<&D::giro, &S::transfers_to_bill_portfolio>, PlainChoice<&D::gecr, &S::uses_cost_centres>,
    PlainChoice<&D::chaf, &S::closes_cash_invoices>, PlainChoice<&D::paco, &S::posting_mode>,
    PlainChoice<&D::usba, &S::uses_bank_account>, PlainChoice<&D::adsp, &S::adds_previous_balance>,
    PlainChoice<&D::wrcc, &S::warns_of_cost_centre>,
    // Warehouse
    PlainChoice<&D::barc, &S::scanner>, PlainChoice<&D::prda, &S::article_texts>,
    PlainChoice<&D::prri, &S::uses_real_markup>, PlainChoice<&D::agpa, &S::price_updates>,
    PlainChoice<&D::cacf, &S::alternative_code_is_suppliers>, PlainChoice<&D::arro, &S::price_rounding>,
    PlainChoice<&D::mxau, &S::auto_article_codes>,
    FlagSwitch<&D::agli, &S::stock_flags, StockFlags::AlwaysUpdatePriceLists>,
    // Sales and orders
    PlainChoice<&D::abba, &S::agent_link>, PlainChoice<&D::asac, &S::charges_vat_rate>,
    PlainChoice<&D::capo, &S::commission_mode>, PlainChoice<&D::ntma, &S::commission_excludes_surcharge>,
    PlainChoice<&D::kitd, &S::uses_kit_description>, PlainChoice<&D::cacp, &S::computes_parcels_and_weight>,
    PlainChoice<&D::pfak, &S::fixes_kit_prices>, PlainChoice<&D::csqt, &S::subtotals_quantities>,
    PlainChoice<&D::fido, &S::sales_checks>, PlainChoice<&D::whnr, &S::customer_order_recall>,
    PlainChoice<&D::cona, &S::confirms_customer_orders>, PlainChoice<&D::ctrg, &S::checks_stock_on_fulfilment>,
    PlainChoice<&D::prro, &S::proposes_all_order_rows>, PlainChoice<&D::cnsr, &S::merges_customer_order_rows>,
    PlainChoice<&D::rifo, &S::order_reference_row>, PlainChoice<&D::whna, &S::supplier_order_recall>,
    PlainChoice<&D::cnfa, &S::confirms_supplier_orders>, PlainChoice<&D::cnsa, &S::merges_supplier_order_rows>,
    PlainChoice<&D::ppnr, &S::proposed_purchase_price>,
    // Till and lots
    FlagSwitch<&D::norp, &S::till, TillFlags::NormaliseCodes>,
    FlagSwitch<&D::utde, &S::till, TillFlags::ExtendedDescription>,
    FlagSwitch<&D::utcb, &S::till, TillFlags::ScaleCodes>, FlagSwitch<&D::emns, &S::till, TillFlags::NoReceipts>,
    PlainChoice<&D::pcas, &S::till_price>, PlainChoice<&D::ccas, &S::till_code>,
    PlainChoice<&D::loco, &S::lot_required_fields>, PlainChoice<&D::gelo, &S::lot_managed_in>,
    PlainChoice<&D::losc, &S::lot_unload_checks>, PlainChoice<&D::lofd, &S::adds_lots_to_deferred_invoices>>;

void store_decimals_and_currencies(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed,
                                   SystemStatus& status) {
    if (changed(&D::ndvt))
        status.first_amount_decimals = count_of_entry(c.ndvt);
    if (changed(&D::ndvl))
        status.first_price_decimals = count_of_entry(c.ndvl);
    if (changed(&D::ndet))
        status.second_amount_decimals = count_of_entry(c.ndet);
    if (changed(&D::ndeu))
        status.second_price_decimals = count_of_entry(c.ndeu);
    if (changed(&D::ndqt))
        status.quantity_decimals = count_of_entry(c.ndqt);
    if (changed(&D::vcnt) || is_unset(status.current_year_currency))
        status.current_year_currency = static_cast<AccountCurrency>(c.vcnt.get());
    if (changed(&D::vcnp) || is_unset(status.previous_year_currency))
        status.previous_year_currency = static_cast<AccountCurrency>(c.vcnp.get());
    if (changed(&D::vrif) || is_unset(status.reference_currency))
        status.reference_currency = static_cast<AccountCurrency>(c.vrif.get());
}

void store_exports(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
    auto bits = static_cast<std::uint16_t>(status.auto_export.get());
    if (changed(&D::expo))
        bits = static_cast<std::uint16_t>((bits & ~export_enabled_bits) | (c.expo & export_enabled_bits));
    if (changed(&D::whdb))
        bits = static_cast<std::uint16_t>((bits & ~(export_archives_mask << export_archives_shift)) |
                                          ((c.whdb & export_archives_mask) << export_archives_shift));
    status.auto_export = flags_of<AutoExportFlags>(bits);
}

/// The choices that the form shows as their first entry while the block holds 0.
void store_defaulted_choices(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed,
                             SystemStatus& status) {
    if (changed(&D::tigc) || is_unset(status.cost_centre_mode))
        status.cost_centre_mode = static_cast<CostCentreMode>(c.tigc.get());
    if (changed(&D::astr) || is_unset(status.transport_charge_mode))
        status.transport_charge_mode = static_cast<TransportChargeMode>(c.astr.get());
    if (changed(&D::molo) || is_unset(status.lot_mode))
        status.lot_mode = static_cast<LotMode>(c.molo.get());
    if (changed(&D::lodf) || is_unset(status.lot_printing))
        status.lot_printing = static_cast<LotPrinting>(c.lodf.get());
}

void store_forms(const CompanyConfigValues& edited, const CompanyConfigValues& filled, SystemStatus& status,
                 const DocumentTypeCode& document_type_code) {
    if (!same_bytes(edited.postponement.gior, filled.postponement.gior))
        status.postponement_day = edited.postponement.gior;

    const Changes<CompanyArticleCodesForm> article(edited.article_codes, filled.article_codes);
    const CompanyArticleCodesForm& codes = edited.article_codes;
    if (article(&CompanyArticleCodesForm::lire))
        status.price_rounding_unit = codes.lire;
    if (article(&CompanyArticleCodesForm::mabc))
        status.barcode_mask = codes.mabc;
    if (article(&CompanyArticleCodesForm::prbc))
        status.barcode_progressive = codes.prbc;
    if (article(&CompanyArticleCodesForm::prol))
        status.distributor_progressive = codes.prol;

    const Changes<CompanyDocumentTypeForm> document(edited.document_type, filled.document_type);
    if (document(&CompanyDocumentTypeForm::tidf) && document_type_code) {
        const std::array<char, 2> code = document_type_code(edited.document_type.tidf);
        status.proposed_document_type = std::string_view(code.data(), code.size());
    }
    if (document(&CompanyDocumentTypeForm::coda))
        status.charges_vat_code = edited.document_type.coda;

    if (!same_bytes(edited.till.nuli, filled.till.nuli))
        status.till_price_list = edited.till.nuli;
}

} // namespace

CompanyCodeSettings current_code_settings() {
    return {
        .account_code_options = get_code_setting(CodeSetting::AccountCodeOptions),
        .account_group_length = get_code_setting(CodeSetting::AccountGroupLength),
        .account_length = get_code_setting(CodeSetting::AccountLength),
        .last_party_number = get_code_setting(CodeSetting::LastPartyNumber),
        .last_article_number = get_code_setting(CodeSetting::LastArticleNumber),
    };
}

CompanyConfigValues company_config_values(const SystemStatus& status, const CompanyCodeSettings& codes) {
    CompanyConfigValues values;
    CompanyConfigData& c = values.choices;
    c.tipo = 1;
    c.ndvt = entry_of_count(status.first_amount_decimals);
    c.ndvl = entry_of_count(status.first_price_decimals);
    c.ndet = entry_of_count(status.second_amount_decimals);
    c.ndeu = entry_of_count(status.second_price_decimals);
    c.ndqt = entry_of_count(status.quantity_decimals);
    c.vcnt = or_first(status.current_year_currency.get());
    c.vcnp = or_first(status.previous_year_currency.get());
    c.vrif = status.reference_currency.get() == AccountCurrency::Unset
                 ? static_cast<std::uint32_t>(AccountCurrency::Euro)
                 : static_cast<std::uint32_t>(status.reference_currency.get());
    const auto exports = static_cast<std::uint32_t>(status.auto_export.get());
    c.expo = exports & export_enabled_bits;
    c.whdb = (exports >> export_archives_shift) & export_archives_mask;
    c.tigc = or_first(status.cost_centre_mode.get());
    c.astr = or_first(status.transport_charge_mode.get());
    c.molo = or_first(status.lot_mode.get());
    c.lodf = or_first(status.lot_printing.get());
    c.seau = static_cast<std::uint32_t>(codes.account_code_options);
    c.nmas = level_length_entry(codes.account_group_length);
    c.ncon = level_length_entry(codes.account_length);
    DirectChoices::show(status, c);

    values.postponement.gior = status.postponement_day;
    values.article_codes.lire = status.price_rounding_unit;
    values.article_codes.mgnr = codes.last_article_number;
    values.article_codes.mabc = status.barcode_mask;
    values.article_codes.prbc = status.barcode_progressive;
    values.article_codes.prol = status.distributor_progressive;
    values.document_type.coda = status.charges_vat_code;
    values.till.nuli = status.till_price_list;
    values.party_codes.ulfo = codes.last_party_number;
    return values;
}

void store_changed_values(const CompanyConfigValues& edited, const CompanyConfigValues& filled, SystemStatus& status,
                          const DocumentTypeCode& document_type_code) {
    const Changes<CompanyConfigData> changed(edited.choices, filled.choices);
    store_decimals_and_currencies(edited.choices, changed, status);
    store_exports(edited.choices, changed, status);
    store_defaulted_choices(edited.choices, changed, status);
    DirectChoices::store(edited.choices, changed, status);
    store_forms(edited, filled, status, document_type_code);
}

std::vector<std::pair<CodeSetting, std::int32_t>> changed_code_settings(const CompanyConfigValues& edited,
                                                                        const CompanyConfigValues& filled) {
    std::vector<std::pair<CodeSetting, std::int32_t>> settings;
    const Changes<CompanyConfigData> changed(edited.choices, filled.choices);
    if (changed(&CompanyConfigData::seau))
        settings.emplace_back(CodeSetting::AccountCodeOptions, static_cast<std::int32_t>(edited.choices.seau.get()));
    if (changed(&CompanyConfigData::nmas))
        settings.emplace_back(CodeSetting::AccountGroupLength, edited.choices.nmas);
    if (changed(&CompanyConfigData::ncon))
        settings.emplace_back(CodeSetting::AccountLength, edited.choices.ncon);
    if (edited.article_codes.mgnr != filled.article_codes.mgnr)
        settings.emplace_back(CodeSetting::LastArticleNumber, edited.article_codes.mgnr.get());
    if (edited.party_codes.ulfo != filled.party_codes.ulfo)
        settings.emplace_back(CodeSetting::LastPartyNumber, edited.party_codes.ulfo.get());
    return settings;
}
