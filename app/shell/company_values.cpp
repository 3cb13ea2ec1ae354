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

void store_general(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
    using D = CompanyConfigData;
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
    if (changed(&D::cfau))
        status.has_automatic_party_codes = static_cast<std::int16_t>(c.cfau.get());
    if (changed(&D::modc))
        put_flag(status.flags, StatusFlags::IntegratedAccounting, c.modc == 2);
    if (changed(&D::cmsk))
        put_flag(status.separation, SeparationFlags::Accounts, c.cmsk == 2);
    if (changed(&D::cmcf))
        put_flag(status.separation, SeparationFlags::Customers, c.cmcf == 2);
    if (changed(&D::cmmg))
        put_flag(status.separation, SeparationFlags::Articles, c.cmmg == 2);
}

void store_exports(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
    using D = CompanyConfigData;
    auto bits = static_cast<std::uint16_t>(status.auto_export.get());
    if (changed(&D::expo))
        bits = static_cast<std::uint16_t>((bits & ~export_enabled_bits) | (c.expo & export_enabled_bits));
    if (changed(&D::whdb))
        bits = static_cast<std::uint16_t>((bits & ~(export_archives_mask << export_archives_shift)) |
                                          ((c.whdb & export_archives_mask) << export_archives_shift));
    status.auto_export = flags_of<AutoExportFlags>(bits);
    if (changed(&D::wheb))
        status.batch_export = flags_of<BatchExportFlags>(c.wheb);
}

void store_accounting(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
    using D = CompanyConfigData;
    if (changed(&D::giro))
        status.transfers_to_bill_portfolio = static_cast<std::int16_t>(c.giro.get());
    if (changed(&D::gecr))
        status.uses_cost_centres = static_cast<std::int16_t>(c.gecr.get());
    if (changed(&D::chaf))
        status.closes_cash_invoices = static_cast<std::int16_t>(c.chaf.get());
    if (changed(&D::paco))
        status.posting_mode = static_cast<PostingMode>(c.paco.get());
    if (changed(&D::tigc) || is_unset(status.cost_centre_mode))
        status.cost_centre_mode = static_cast<CostCentreMode>(c.tigc.get());
    if (changed(&D::usba))
        status.uses_bank_account = static_cast<std::int16_t>(c.usba.get());
    if (changed(&D::adsp))
        status.adds_previous_balance = static_cast<std::int16_t>(c.adsp.get());
    if (changed(&D::wrcc))
        status.warns_of_cost_centre = static_cast<std::int16_t>(c.wrcc.get());
}

void store_warehouse(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
    using D = CompanyConfigData;
    if (changed(&D::barc))
        status.scanner = flags_of<ScannerFlags>(c.barc);
    if (changed(&D::prda))
        status.article_texts = flags_of<ArticleTextFlags>(c.prda);
    if (changed(&D::prri))
        status.uses_real_markup = static_cast<std::int16_t>(c.prri.get());
    if (changed(&D::agpa))
        status.price_updates = flags_of<PriceUpdateFlags>(c.agpa);
    if (changed(&D::cacf))
        status.alternative_code_is_suppliers = static_cast<std::int16_t>(c.cacf.get());
    if (changed(&D::arro))
        status.price_rounding = flags_of<PriceRoundingFlags>(c.arro);
    if (changed(&D::mxau))
        status.auto_article_codes = flags_of<AutoArticleCodeFlags>(c.mxau);
    if (changed(&D::agli))
        put_flag(status.stock_flags, StockFlags::AlwaysUpdatePriceLists, (c.agli & 1) != 0);
}

void store_sales_and_orders(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed,
                            SystemStatus& status) {
    using D = CompanyConfigData;
    if (changed(&D::abba))
        status.agent_link = static_cast<AgentLink>(c.abba.get());
    if (changed(&D::asac))
        status.charges_vat_rate = static_cast<ChargesVatRate>(c.asac.get());
    if (changed(&D::astr) || is_unset(status.transport_charge_mode))
        status.transport_charge_mode = static_cast<TransportChargeMode>(c.astr.get());
    if (changed(&D::capo))
        status.commission_mode = static_cast<CommissionMode>(c.capo);
    if (changed(&D::ntma))
        status.commission_excludes_surcharge = static_cast<std::int16_t>(c.ntma.get());
    if (changed(&D::kitd))
        status.uses_kit_description = static_cast<std::int16_t>(c.kitd.get());
    if (changed(&D::cacp))
        status.computes_parcels_and_weight = static_cast<std::int16_t>(c.cacp.get());
    if (changed(&D::pfak))
        status.fixes_kit_prices = static_cast<std::int16_t>(c.pfak.get());
    if (changed(&D::csqt))
        status.subtotals_quantities = static_cast<std::int16_t>(c.csqt.get());
    if (changed(&D::fido))
        status.sales_checks = flags_of<SalesCheckFlags>(c.fido);
    if (changed(&D::whnr))
        status.customer_order_recall = static_cast<OrderRecall>(c.whnr);
    if (changed(&D::cona))
        status.confirms_customer_orders = static_cast<std::int16_t>(c.cona.get());
    if (changed(&D::ctrg))
        status.checks_stock_on_fulfilment = static_cast<std::int16_t>(c.ctrg.get());
    if (changed(&D::prro))
        status.proposes_all_order_rows = static_cast<std::int16_t>(c.prro.get());
    if (changed(&D::cnsr))
        status.merges_customer_order_rows = static_cast<std::int16_t>(c.cnsr.get());
    if (changed(&D::rifo))
        status.order_reference_row = flags_of<OrderReferenceFlags>(c.rifo);
    if (changed(&D::whna))
        status.supplier_order_recall = static_cast<OrderRecall>(c.whna);
    if (changed(&D::cnfa))
        status.confirms_supplier_orders = static_cast<std::int16_t>(c.cnfa.get());
    if (changed(&D::cnsa))
        status.merges_supplier_order_rows = static_cast<std::int16_t>(c.cnsa.get());
    if (changed(&D::ppnr))
        status.proposed_purchase_price = static_cast<ProposedPurchasePrice>(c.ppnr);
}

void store_till_and_lots(const CompanyConfigData& c, const Changes<CompanyConfigData>& changed, SystemStatus& status) {
    using D = CompanyConfigData;
    if (changed(&D::norp))
        put_flag(status.till, TillFlags::NormaliseCodes, (c.norp & 1) != 0);
    if (changed(&D::utde))
        put_flag(status.till, TillFlags::ExtendedDescription, (c.utde & 1) != 0);
    if (changed(&D::utcb))
        put_flag(status.till, TillFlags::ScaleCodes, (c.utcb & 1) != 0);
    if (changed(&D::emns))
        put_flag(status.till, TillFlags::NoReceipts, (c.emns & 1) != 0);
    if (changed(&D::pcas))
        status.till_price = static_cast<TillPrice>(c.pcas);
    if (changed(&D::ccas))
        status.till_code = static_cast<ArticleCodeKind>(c.ccas);
    if (changed(&D::molo) || is_unset(status.lot_mode))
        status.lot_mode = static_cast<LotMode>(c.molo.get());
    if (changed(&D::lodf) || is_unset(status.lot_printing))
        status.lot_printing = static_cast<LotPrinting>(c.lodf.get());
    if (changed(&D::loco))
        status.lot_required_fields = flags_of<LotRequiredFlags>(c.loco);
    if (changed(&D::gelo))
        status.lot_managed_in = flags_of<LotMovementFlags>(c.gelo);
    if (changed(&D::losc))
        status.lot_unload_checks = flags_of<LotCheckFlags>(c.losc);
    if (changed(&D::lofd))
        status.adds_lots_to_deferred_invoices = static_cast<std::int16_t>(c.lofd.get());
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
    c.cfau = static_cast<std::uint32_t>(status.has_automatic_party_codes.get());
    c.modc = flag_entry(status.flags.get(), StatusFlags::IntegratedAccounting);
    c.cmsk = flag_entry(status.separation.get(), SeparationFlags::Accounts);
    c.cmcf = flag_entry(status.separation.get(), SeparationFlags::Customers);
    c.cmmg = flag_entry(status.separation.get(), SeparationFlags::Articles);

    const auto exports = static_cast<std::uint32_t>(status.auto_export.get());
    c.expo = exports & export_enabled_bits;
    c.whdb = (exports >> export_archives_shift) & export_archives_mask;
    c.wheb = static_cast<std::uint32_t>(status.batch_export.get());

    c.giro = static_cast<std::uint32_t>(status.transfers_to_bill_portfolio.get());
    c.gecr = static_cast<std::uint32_t>(status.uses_cost_centres.get());
    c.chaf = static_cast<std::uint32_t>(status.closes_cash_invoices.get());
    c.usba = static_cast<std::uint32_t>(status.uses_bank_account.get());
    c.tigc = or_first(status.cost_centre_mode.get());
    c.paco = static_cast<std::uint32_t>(status.posting_mode.get());
    c.adsp = static_cast<std::uint32_t>(status.adds_previous_balance.get());
    c.wrcc = static_cast<std::uint32_t>(status.warns_of_cost_centre.get());
    c.seau = static_cast<std::uint32_t>(codes.account_code_options);
    c.nmas = level_length_entry(codes.account_group_length);
    c.ncon = level_length_entry(codes.account_length);

    c.barc = static_cast<std::uint32_t>(status.scanner.get());
    c.prda = static_cast<std::uint32_t>(status.article_texts.get());
    c.prri = static_cast<std::uint32_t>(status.uses_real_markup.get());
    c.agli = flag_mask(status.stock_flags.get(), StockFlags::AlwaysUpdatePriceLists);
    c.agpa = static_cast<std::uint32_t>(status.price_updates.get());
    c.mxau = static_cast<std::uint32_t>(status.auto_article_codes.get());
    c.cacf = static_cast<std::uint32_t>(status.alternative_code_is_suppliers.get());
    c.arro = static_cast<std::uint32_t>(status.price_rounding.get());

    c.abba = static_cast<std::uint32_t>(status.agent_link.get());
    c.asac = static_cast<std::uint32_t>(status.charges_vat_rate.get());
    c.astr = or_first(status.transport_charge_mode.get());
    c.capo = static_cast<std::uint8_t>(status.commission_mode.get());
    c.ntma = static_cast<std::uint32_t>(status.commission_excludes_surcharge.get());
    c.kitd = static_cast<std::uint32_t>(status.uses_kit_description.get());
    c.cacp = static_cast<std::uint32_t>(status.computes_parcels_and_weight.get());
    c.pfak = static_cast<std::uint32_t>(status.fixes_kit_prices.get());
    c.csqt = static_cast<std::uint32_t>(status.subtotals_quantities.get());
    c.fido = static_cast<std::uint32_t>(status.sales_checks.get());

    c.whnr = static_cast<std::uint8_t>(status.customer_order_recall.get());
    c.cona = static_cast<std::uint32_t>(status.confirms_customer_orders.get());
    c.ctrg = static_cast<std::uint32_t>(status.checks_stock_on_fulfilment.get());
    c.cnsr = static_cast<std::uint32_t>(status.merges_customer_order_rows.get());
    c.prro = static_cast<std::uint32_t>(status.proposes_all_order_rows.get());
    c.rifo = static_cast<std::uint32_t>(status.order_reference_row.get());
    c.whna = static_cast<std::uint8_t>(status.supplier_order_recall.get());
    c.cnfa = static_cast<std::uint32_t>(status.confirms_supplier_orders.get());
    c.cnsa = static_cast<std::uint32_t>(status.merges_supplier_order_rows.get());
    c.ppnr = static_cast<std::uint8_t>(status.proposed_purchase_price.get());

    c.norp = flag_mask(status.till.get(), TillFlags::NormaliseCodes);
    c.utde = flag_mask(status.till.get(), TillFlags::ExtendedDescription);
    c.utcb = flag_mask(status.till.get(), TillFlags::ScaleCodes);
    c.emns = flag_mask(status.till.get(), TillFlags::NoReceipts);
    c.pcas = static_cast<std::uint8_t>(status.till_price.get());
    c.ccas = static_cast<std::uint8_t>(status.till_code.get());

    c.molo = or_first(status.lot_mode.get());
    c.gelo = static_cast<std::uint32_t>(status.lot_managed_in.get());
    c.loco = static_cast<std::uint32_t>(status.lot_required_fields.get());
    c.losc = static_cast<std::uint32_t>(status.lot_unload_checks.get());
    c.lodf = or_first(status.lot_printing.get());
    c.lofd = static_cast<std::uint32_t>(status.adds_lots_to_deferred_invoices.get());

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
    store_general(edited.choices, changed, status);
    store_exports(edited.choices, changed, status);
    store_accounting(edited.choices, changed, status);
    store_warehouse(edited.choices, changed, status);
    store_sales_and_orders(edited.choices, changed, status);
    store_till_and_lots(edited.choices, changed, status);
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
