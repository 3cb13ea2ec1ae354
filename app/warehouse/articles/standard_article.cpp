// The procedure of the standard article's form: the price chain from list price to net price, the stock figures and
// averages that follow the progressives, the checks of the codes and what a category or a supplier brings.
#include "app/warehouse/articles/standard_article.h"

#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/discounts.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/tables/table_forms.h"
#include "app/shell/coded_fields.h"
#include "app/shell/company_codes.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_window.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/article_codes.h"
#include "records/rules/article_prices.h"
#include "records/rules/codes.h"
#include "records/rules/discounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "records/rules/stock.h"
#include "records/tables/tbct.h"
#include "records/tables/tbsc.h"
#include "records/warehouse/dbmv.h"
#include "resources/archives/lookups.h"
#include "resources/database/messages.h"
#include "resources/tables/tables.h"
#include "resources/warehouse/articles.h"
#include "resources/warehouse/messages.h"
#include "resources/warehouse/stock_rules.h"

namespace {

/// The feature of the program that gives new articles a distributor's code.
constexpr std::uint32_t distributor_codes_feature = 0x10;
/// The edition of the program whose article codes begin with a prefix.
constexpr std::uint16_t prefixed_codes_flag = 0x1000;
/// Which prices this workstation types with VAT included ("Scorporo dell'IVA da:").
constexpr std::int16_t list_price_with_vat = 0x1;
constexpr std::int16_t sale_price_with_vat = 0x2;

// Each price is one bit of the preference, so a workstation may type both prices with VAT, one of
// them or neither.
bool types_with_vat(std::int16_t price) { return (program_prefs().vat_extraction.get() & price) != 0; }

Percent shown_vat_rate(const FormView& view) { return get_vat_rate(shown<Text<4>>(view, "MGCI"_cc)); }

// Reads the whole chain from the form, so that a recalculation can start at whichever price
// changed. A caller that changes a field must show it before it reprices.
ArticlePrices prices_of(const FormView& view) {
    ArticlePrices prices;
    prices.list_price = shown<AmountPair>(view, "MGLI"_cc);
    prices.supplier_discount = shown<DiscountText>(view, "MGSA"_cc);
    prices.purchase_price = shown<AmountPair>(view, "MGA1"_cc);
    prices.markup = shown<DiscountText>(view, "MGRI"_cc);
    prices.sale_price = shown<AmountPair>(view, "MGPR"_cc);
    prices.vat_rate = get_vat_rate(shown<Text<4>>(view, "MGCI"_cc));
    prices.price_with_vat = shown<AmountPair>(view, "MGPV"_cc);
    prices.promotional_discount = shown<DiscountText>(view, "MGSP"_cc);
    prices.net_price = shown<AmountPair>(view, "MGPN"_cc);
    return prices;
}

// Writes back the four prices that follow from others. The list price, the discounts, the markup
// and the VAT code are what the user typed and stay as they are.
void show_prices(FormView& view, const ArticlePrices& prices) {
    show(view, "MGA1"_cc, prices.purchase_price);
    show(view, "MGPR"_cc, prices.sale_price);
    show(view, "MGPV"_cc, prices.price_with_vat);
    show(view, "MGPN"_cc, prices.net_price);
}

// The form is both the source and the target: the prices are read from it, recomputed from `start`
// on and shown again.
void reprice(ArticleWindowState& state, FormView& view, PriceStart start) {
    ArticlePrices prices = prices_of(view);
    reprice_article(company_rules(), prices, start);
    show_prices(view, prices);
    // The copy keeps the active supplier's purchase price as the form now shows it.
    state.suppliers.suppliers[std::clamp(state.suppliers.active, std::int16_t{1}, std::int16_t{3}) - 1].price =
        prices.purchase_price;
}

// Suppliers are numbered from 1 and the number is held between 1 and 3, so 0 gives the first
// supplier and 7 the third: the index stays within 0 to 2. Callers write through the reference,
// straight into the window's state.
ArticleSupplier& active_supplier(ArticleWindowState& state) {
    return state.suppliers.suppliers[std::clamp(state.suppliers.active, std::int16_t{1}, std::int16_t{3}) - 1];
}

// A record state other than stored counts as new, a duplicate not yet saved included.
bool is_new_article() { return get_record_state(articles_archive) != record_state::stored; }

/// A code that the company completes as an EAN-13 must be made of digits; it is completed and shown again.
ErrorCode complete_code(FormView& view, FourCharCode field, bool completes) {
    // Where the company does not complete this code, it passes as typed, letters included.
    if (!completes)
        return ok;
    Text<16> code = shown<Text<16>>(view, field);
    if (code.is_blank())
        return ok;
    // The completion works on a local copy, so a code that is refused stays on the form as the
    // user typed it.
    if (!complete_ean13_if_numeric(code))
        return msg::code_not_numeric;
    show(view, field, code);
    return ok;
}

// The completion comes first because it may change the field: the code is read again afterwards,
// and the search for a duplicate then runs on the completed form, the one that would be stored.
ErrorCode check_article_code(FormView& view) {
    TRY(complete_code(view, "MGCD"_cc, has(session().status.scanner.get(), ScannerFlags::ArticleCode)));
    const Text<16> code = shown<Text<16>>(view, "MGCD"_cc);
    if (code.is_blank())
        return msg::code_missing;
    // A stored article would find itself in the archive, so the search is left to new ones.
    if (is_new_article() && TRY_VALUE(db::exists(ArticleKey::by_code, code)))
        return msg::code_exists;
    return ok;
}

// Proposes the first 12 characters of the description, as "Mineral wate" for "Mineral water 1.5".
// A till description already there is kept, even when the description changes later.
void fill_till_description(FormView& view) {
    if (shown<Text<12>>(view, "MGDN"_cc).is_blank())
        show(view, "MGDN"_cc, Text<12>(shown<Text<40>>(view, "MGDE"_cc).view().substr(0, 12)));
}

// A blank or unknown category changes nothing on the form, while one whose code is too short to
// file articles under gives its error before a field is touched.
ErrorCode apply_category(ArticleWindowState& state, FormView& view) {
    const std::optional<TBCTRecord> filed = TRY_VALUE(filing_category(shown<Text<6>>(view, "MGCT"_cc)));
    if (!filed)
        return ok;
    const TBCTRecord& category = *filed;
    show(view, "MGPC"_cc, category.commission);
    // The category proposes the keeping of lots to new articles; on a stored one the setting has
    // its own check and is left alone here.
    if (is_new_article() && category.has_lots.get() != YesNo{})
        show(view, "MGLO"_cc, category.has_lots);
    // The prices are recomputed when the category really brings another markup. With the same one
    // they stay as they are, which spares a sale price typed by hand.
    if (!category.markup.is_blank() && category.markup != shown<DiscountText>(view, "MGRI"_cc)) {
        show(view, "MGRI"_cc, category.markup);
        reprice(state, view, PriceStart::PurchasePrice);
    }
    // Both accounts are replaced as the category has them, so a blank one there blanks the field
    // here.
    if (keeps_counter_accounts()) {
        show(view, "MGCP"_cc, category.sales_account);
        show(view, "MGCO"_cc, category.purchases_account);
    }
    // The category is one of the ingredients of the article code, so a new article's proposal is
    // built again, with the same number.
    if (is_new_article())
        propose_code_alone(state, view);
    return ok;
}

/// The supplier's discount class gives its discount; a supplier without one leaves the discount as typed.
ErrorCode apply_supplier(ArticleWindowState& state, FormView& view) {
    const Text<6> code = shown<Text<6>>(view, "MGCF"_cc);
    // The copy is written before the blank test, so that clearing the field clears the supplier's
    // code in the state too.
    active_supplier(state).code = code;
    if (code.is_blank())
        return ok;
    DBCFRecord supplier{};
    if (TRY_VALUE(db::find(supplier, PartyKey::by_code, code)) == 0)
        return msg::code_not_found;
    TBSCRecord discount{};
    // A blank class is not searched for, and a class that is not found counts as no discount: the
    // prices then stay as they are.
    if (supplier.discount.is_blank() ||
        db::value_or_reported(db::find(discount, DiscountKey::by_code, supplier.discount)) == 0)
        return ok;
    // The discount must be on the form before `reprice`, which reads it from there and not from
    // the state.
    show(view, "MGSA"_cc, discount.expression);
    active_supplier(state).discount = discount.expression;
    reprice(state, view, PriceStart::ListPrice);
    return ok;
}

/// A discount or markup expression that does not read is refused; one that reads is written out as the table of
/// discounts has it, and reprices from `start`.
ErrorCode take_expression(ArticleWindowState& state, FieldCall& call, PriceStart start) {
    // The field is rewritten here, which is why the lines below read it from the form again: the
    // supplier's copy and the prices must use the normalised text.
    TRY(normalise_discount_field(call, call.code, shown<DiscountText>(call.view, call.code).view()));
    // The markup field comes through here as well, but it belongs to the article and not to a
    // supplier.
    if (call.code == "MGSA"_cc)
        active_supplier(state).discount = shown<DiscountText>(call.view, "MGSA"_cc);
    reprice(state, call.view, start);
    return ok;
}

/// A sale price typed with VAT is kept as the price with VAT, and the sale price is its net.
ErrorCode take_sale_price(FormView& view) {
    // With VAT at 22%, 122.00 typed with VAT gives a net of 100.00 before the company's rounding,
    // and 122.00 goes to the price with VAT. The typed figure is kept rather than worked back from
    // the rounded net, which could differ from it by some cents.
    const CompanyRules rules = company_rules();
    const bool with_vat = types_with_vat(sale_price_with_vat);
    const AmountPair typed = shown<AmountPair>(view, "MGPR"_cc);
    const Percent rate = shown_vat_rate(view);
    const AmountPair sale = round_sale_price(rules, with_vat ? price_without_vat(rules, typed, rate) : typed);
    show(view, "MGPR"_cc, sale);
    if (with_vat)
        show(view, "MGPV"_cc, typed);
    // A zero sale price gives nothing to derive from, so the net price keeps what it shows.
    if (is_amount_pair_nonzero(sale)) {
        if (!with_vat)
            show(view, "MGPV"_cc, price_with_vat(rules, sale, rate));
        // The promotional discount applies to the sale price without VAT: 100.00 less 10% shows
        // 90.00.
        show(view, "MGPN"_cc, price_less_discount(rules, sale, shown<DiscountText>(view, "MGSP"_cc).view()));
    }
    return ok;
}

/// A list price typed with VAT becomes its net before the prices follow from it.
void take_list_price(ArticleWindowState& state, FormView& view) {
    // The net must replace the typed figure on the form before `reprice` reads it. This runs once
    // for a price typed: a second run would take the VAT off a figure that is already net.
    if (types_with_vat(list_price_with_vat))
        show(view, "MGLI"_cc,
             price_without_vat(company_rules(), shown<AmountPair>(view, "MGLI"_cc), shown_vat_rate(view)));
    reprice(state, view, PriceStart::ListPrice);
}

/// Whether the article has stock movements dated on or after `since`, in either year.
ErrorOr<bool> has_movements_since(const Text<16>& code, DayNumber since) {
    using Key = StockMovementRowKey;
    // The year stands before the date in the key, so one range cannot span both years and each
    // gets a scan of its own.
    for (const FiscalYear year : {FiscalYear::Current, FiscalYear::Previous}) {
        const Stored<FiscalYear> kind = year;
        db::Scan<DBRMRow> rows(Key::by_article, db::KeyRange{Key::by_article(code, kind, since),
                                                             Key::by_article(code, kind, last_day_number)});
        // One row is enough to answer. A null row means either the end of the range or a failed
        // read, so the status is looked at before the absence of a row is believed.
        const bool found = rows.next() != nullptr;
        TRY(rows.status());
        if (found)
            return true;
    }
    return false;
}

/// Lots are kept from the company's reference dates on, for loads and for unloads as it chooses: a stored article
/// that has moved since then cannot start keeping them.
ErrorCode check_lots_switched_on(const ArticleWindowState& state, const FormView& view) {
    // Three cases need no search: a new article, one that kept lots already when it was loaded,
    // and an answer other than yes.
    if (is_new_article() || state.loaded_lots == YesNo::Yes ||
        shown<Stored<YesNo>>(view, "MGLO"_cc).get() != YesNo::Yes)
        return ok;
    const SystemStatus& status = session().status;
    const Text<16> code = shown<Text<16>>(view, "MGCD"_cc);
    const LotMovementFlags managed = status.lot_managed_in.get();
    // Loads and unloads have separate reference dates, and a kind that the company does not manage
    // by lots is skipped without a scan. If loads are managed from 1 March, a movement of 10 March
    // refuses the change and one of 20 February does not.
    for (const auto& [flag, since] : {std::pair{LotMovementFlags::Load, status.lot_loads_since},
                                      std::pair{LotMovementFlags::Unload, status.lot_unloads_since}})
        if (has(managed, flag) && TRY_VALUE(has_movements_since(code, since)))
            return msg::lots_after_movements;
    return ok;
}

/// The user's setting of the supplier's discount names it by a code of its own.
constexpr std::array<SharedFieldSetting, 1> discount_setting = {{{"MGS1"_cc, {"MGSA"_cc, "MGSA"_cc}}}};

// Needs both the archive and its dialog; while either is absent the settings are not applied.
void apply_discount_setting(const ArticleWindowState& state) {
    if (state.archive && state.dialog)
        apply_shared_field_settings(*state.archive, *state.dialog, discount_setting);
}

// Follows a change of the promotional discount, the last step of the chain, so the prices before
// it need no recalculation. With a zero sale price the field is left alone.
void show_net_price(FormView& view) {
    const AmountPair sale = shown<AmountPair>(view, "MGPR"_cc);
    if (is_amount_pair_nonzero(sale))
        show(view, "MGPN"_cc, price_less_discount(company_rules(), sale, shown<DiscountText>(view, "MGSP"_cc).view()));
}

// When the VAT code changes, the sale price holds and the price with VAT moves: 100.00 goes from
// 110.00 at 10% to 122.00 at 22%.
void show_price_with_vat(FormView& view) {
    const AmountPair sale = shown<AmountPair>(view, "MGPR"_cc);
    if (is_amount_pair_nonzero(sale))
        show(view, "MGPV"_cc, price_with_vat(company_rules(), sale, get_vat_rate(shown<Text<4>>(view, "MGCI"_cc))));
}

/// An article sized from its group head takes the share of the head's list price that its surface, or its volume
/// when both have a depth, is of the head's.
void size_from_group_head(FormView& view) {
    // A head of 2 by 1 at 50.00 and an article of 1 by 1 give sizes 2.0000 and 1.0000, a ratio of
    // 0.5000 and a list price of 25.00.
    const Text<16> code = shown<Text<16>>(view, "MGCG"_cc);
    DBMGRecord head{};
    // Without a head, or with a head that lacks height or width, there is no size to divide by,
    // and the list price stays as it is.
    if (code.is_blank() || db::value_or_reported(db::find(head, ArticleKey::by_code, code)) == 0 ||
        head.height.is_zero() || head.width.is_zero())
        return;
    constexpr int sizes = 4;
    Amount head_size = rounded_product(sizes, Amount(head.height), head.width);
    Amount own_size =
        rounded_product(sizes, Amount(shown<Quantity>(view, "MGDH"_cc)), shown<Quantity>(view, "MGDL"_cc));
    // The head's depth decides whether volumes are compared. Both sizes are then multiplied by
    // their depth, since a surface set against a volume would give a meaningless ratio.
    if (!head.depth.is_zero()) {
        head_size = rounded_product(sizes, head_size, head.depth);
        own_size = rounded_product(sizes, own_size, shown<Quantity>(view, "MGDP"_cc));
    }
    // The ratio is rounded to four decimals before it meets the price, which shows on large
    // figures: a third becomes 0.3333, and a head at 3000.00 gives 999.90.
    const Amount ratio = rounded_quotient(sizes, own_size, head_size);
    const CompanyRules rules = company_rules();
    // The same ratio is applied to the head's price in each currency, rounded to that currency's
    // own decimals, rather than converting one result into the other.
    show(view, "MGLI"_cc, in_both_currencies([&](AccountCurrency currency) {
             return rounded_product(rules.decimals(currency), ratio, half_of(head.list_price, currency));
         }));
}

// Recognises the deposit quantities by the shape of their code, "DQ" and two more characters. The
// third character tells the two groups apart: "DQ12" is own goods, "DQ50" is not. For other codes
// `own_goods` is left untouched.
bool is_deposit_quantity(FourCharCode code, bool& own_goods) {
    const std::string text = code_to_text(code);
    if (text.size() != 4 || text.substr(0, 2) != "DQ")
        return false;
    own_goods = text[2] < '5';
    return true;
}

void set_new_defaults(ArticleWindowState& state, FormView& view) {
    const auto yes = Stored<YesNo>(YesNo::Yes), no = Stored<YesNo>(YesNo::No);
    // The factor starts at 1 because this field refuses zero: a new article would otherwise open
    // with a value that its own check rejects.
    show(view, "MGCC"_cc, Quantity::from_units(1, 0));
    for (const FourCharCode field : {"MGPP"_cc, "MGIC"_cc, "MGLO"_cc})
        show(view, field, no);
    show(view, "MGOB"_cc, Int16(static_cast<std::int16_t>(YesNo::No)));
    show(view, "MGNC"_cc, Int16(1));
    for (const FourCharCode field : {"MGSE"_cc, "MGEF"_cc, "MGEM"_cc, "MGEL"_cc, "MGEW"_cc})
        show(view, field, yes);
    show(view, "MGMR"_cc, Quantity::from_units(1, 0));
    show(view, "MGMI"_cc, Quantity::from_units(1, 0));
    // The first supplier becomes the active one, so what is typed in the supplier's fields of a
    // new article goes to his copy.
    state.suppliers.active = 1;
    show_deposit_titles(state, view);
}

} // namespace

// Has three outcomes. A code that is blank or not in the table gives an empty optional and no
// error; one in the table but under three characters, such as "AB", gives an error; "ABC", if
// found, gives its record. Callers must test for the error first and then for the empty optional.
ErrorOr<std::optional<TBCTRecord>> filing_category(const Text<6>& code) {
    // A category code needs this many characters that are not blank.
    constexpr std::size_t shortest_category = 3;
    TBCTRecord category{};
    if (code.is_blank() || db::value_or_reported(db::find(category, ProductCategoryKey::by_code, code)) == 0)
        return std::optional<TBCTRecord>();
    if (code.trimmed().size() < shortest_category)
        return ErrorCode(msg::sublevel_code_too_short);
    return std::optional<TBCTRecord>(category);
}

bool keeps_counter_accounts() { return has(session().status.flags.get(), StatusFlags::IntegratedAccounting); }

// Article codes and barcodes are switched on by the company's settings, distributor codes by the
// program's features, so the three work independently and may be on in any combination.
bool numbers_article_codes() { return has(session().status.auto_article_codes.get(), AutoArticleCodeFlags::Code); }
bool numbers_barcodes() { return has(session().status.auto_article_codes.get(), AutoArticleCodeFlags::Barcode); }
bool numbers_distributor_codes() { return (program_prefs().feature_flags.get() & distributor_codes_feature) != 0; }

// The order decides: the customer edition is asked first and wins even when the flag for prefixed
// codes is set too.
ArticleCodeLayout article_code_layout() {
    const ProgramPrefs& prefs = program_prefs();
    if (is_customer_edition(prefs))
        return ArticleCodeLayout::CustomerEdition;
    if ((static_cast<std::uint16_t>(prefs.client_flags.get()) & prefixed_codes_flag) != 0)
        return ArticleCodeLayout::Prefixed;
    return ArticleCodeLayout::Plain;
}

// Looks up the numbers that the proposals will use, without writing the progressives back: with 41
// as the last number, the next is 42. It must run before codes are proposed, and a kind that is
// not numbered keeps the value of an empty numbering.
void prepare_numbering(ArticleWindowState& state) {
    const SystemStatus& status = session().status;
    // Starting from an empty numbering also clears `told_used_up`, so the user can be told again
    // that the numbers have run out.
    state.numbering = {};
    state.numbering.prefix = Text<4>("0000");
    if (numbers_article_codes()) {
        // While the articles are shared with other companies, their last number is the shared one.
        (void)QRMUpdate_Local_CmmnData(session().common);
        // Read after the refresh above, since the number known locally may be behind the one the
        // other companies have reached.
        state.numbering.next_article = get_code_setting(CodeSetting::LastArticleNumber) + 1;
    }
    if (numbers_barcodes())
        state.numbering.next_barcode = status.barcode_progressive.get() + 1;
    if (numbers_distributor_codes())
        state.numbering.next_distributor = status.distributor_progressive.get() + 1;
}

namespace {

/// Shows the code built, which becomes the field's proposal; a code that no longer fits leaves the field as it is,
/// with no proposal, and gives the reason.
ErrorCode propose(FormView& view, FourCharCode field, const std::optional<Text<16>>& built, Text<16>& proposal,
                  ErrorCode used_up) {
    proposal = Text<16>();
    if (!built)
        return used_up;
    show(view, field, *built);
    proposal = *built;
    return ok;
}

// The number, the prefix and the category are taken afresh at each call, so a change of category
// or producer rebuilds the code around the same number. The result replaces what the code field
// holds.
ErrorCode propose_code(ArticleWindowState& state, FormView& view) {
    return propose(view, "MGCD"_cc,
                   build_article_code(article_code_layout(), state.numbering.next_article, state.numbering.prefix,
                                      shown<Text<6>>(view, "MGCT"_cc)),
                   state.proposed_code, msg::article_numbers_used_up);
}

// The proposals are rebuilt whenever the category or the producer changes. The flag keeps the user
// from getting the same message each time, until `prepare_numbering` resets it.
void tell_used_up(ArticleWindowState& state, ErrorCode used_up) {
    if (used_up != ok && !state.numbering.told_used_up) {
        state.numbering.told_used_up = true;
        (void)show_message_by_code(used_up);
    }
}

} // namespace

void propose_article_codes(ArticleWindowState& state, FormView& view) {
    ErrorCode used_up = ok;
    // Keeps the first reason and lets the later proposals go on: with the article numbers used up,
    // the barcode and the distributor code are still proposed, and the user sees one message
    // rather than three.
    const auto first = [&used_up](ErrorCode answer) {
        if (used_up == ok)
            used_up = answer;
    };
    if (numbers_article_codes())
        first(propose_code(state, view));
    if (numbers_barcodes())
        first(propose(view, "MGBC"_cc,
                      build_article_barcode(session().status.barcode_mask, state.numbering.next_barcode),
                      state.proposed_barcode, msg::barcodes_used_up));
    if (numbers_distributor_codes())
        first(propose(view, "MGA2"_cc, build_vuvozivi_code(state.numbering.next_distributor),
                      state.proposed_distributor_code, msg::distributor_codes_used_up));
    tell_used_up(state, used_up);
}

// For changes that touch the article code and nothing else: the barcode and the distributor code
// do not depend on category or producer and keep what the user may have typed.
void propose_code_alone(ArticleWindowState& state, FormView& view) {
    if (numbers_article_codes())
        tell_used_up(state, propose_code(state, view));
}

ErrorCode propose_article_code(ArticleWindowState& state, FormView& view) {
    // The plain layout is left out here, so a change of producer does not rebuild its code.
    if (numbers_article_codes() && article_code_layout() != ArticleCodeLayout::Plain) {
        const Text<6> code = shown<Text<6>>(view, "MGPO"_cc);
        // Back to the neutral prefix first: a producer who is blank or has no reference must not
        // leave the previous producer's prefix in the code.
        state.numbering.prefix = Text<4>("0000");
        if (!code.is_blank()) {
            DBCFRecord producer{};
            if (TRY_VALUE(db::find(producer, PartyKey::by_code, code)) == 0)
                return msg::code_not_found;
            // The prefix is the first four characters of the producer's reference: "80123456"
            // gives "8012".
            if (!producer.reference.is_blank())
                state.numbering.prefix = Text<4>(producer.reference.view().substr(0, 4));
        }
        propose_code_alone(state, view);
    }
    return ok;
}

// Deposits 1 to 30 hold own goods, 31 to 40 the rest. Each group is summed by the class of its
// deposits, which comes from the titles in the state, so the titles must be loaded before the
// totals mean anything.
void show_deposit_totals(ArticleWindowState& state, FormView& view, bool own_goods) {
    const CompanyRules rules = company_rules();
    const ProgressiveBlock block = shown_block(view);
    const std::array<Quantity, 5> totals = sum_qty_by_deposit_class(rules, classes_of(state.titles), block.in_deposit,
                                                                    own_goods ? 1 : 31, own_goods ? 30 : 40);
    const std::array<FourCharCode, 3> fields =
        own_goods ? std::array{"MGPD"_cc, "MGPI"_cc, "MGPT"_cc} : std::array{"MGTD"_cc, "MGTI"_cc, "MGTT"_cc};
    // The first total has no field, hence the shift by one: fields 0, 1 and 2 show totals 1, 2 and
    // 3.
    for (std::size_t n = 0; n < fields.size(); ++n)
        show(view, fields[n], totals[n + 1]);
    // The fifth total is shown for the second group alone. Own goods have the availability to
    // renew instead, because it starts from the "MGPD" total just written.
    if (!own_goods)
        show(view, "MGGT"_cc, totals[4]);
    else
        show_availability(view);
}

// Works from the figures on the form: 10 in "MGPD", 4 in "MGQI" and 6 in "MGQO" give 10 - 4 = 6
// and then 6 + 6 = 12.
void show_availability(FormView& view) {
    const CompanyRules rules = company_rules();
    Quantity logical = shown<Quantity>(view, "MGPD"_cc);
    subtract_quantity(rules, shown<Quantity>(view, "MGQI"_cc), logical);
    Quantity future = logical;
    add_quantity(rules, shown<Quantity>(view, "MGQO"_cc), future);
    show(view, "MGGL"_cc, logical);
    show(view, "MGGF"_cc, future);
}

// The average cost weighs opening stock and purchases together: 10 pieces for 100.00 and 30 for
// 340.00 make 440.00 over 40, or 11.00. The average price comes from the sales alone: 20 pieces
// for 330.00 make 16.50.
void show_averages(FormView& view, bool second_currency) {
    const CompanyRules rules = company_rules();
    const ProgressiveBlock block = shown_block(view);
    Quantity quantity = block.opening_stock.quantity;
    add_quantity(rules, block.purchases.quantity, quantity);
    AmountPair value = block.opening_stock.value;
    add_amount_pair(rules, block.purchases.value, value);
    const AmountPair cost = compute_average_price(rules, quantity, value);
    const AmountPair price = compute_average_price(rules, block.sales.quantity, block.sales.value);
    show(view, "MGCU"_cc, cost);
    show(view, "MGPM"_cc, price);
    const AccountCurrency currency = second_currency ? AccountCurrency::Euro : AccountCurrency::Lire;
    // A percentage is a single figure, so it is worked out in one currency, the one the caller
    // says is being shown.
    show(view, "MGRC"_cc, calc_markup_percent(half_of(cost, currency), half_of(price, currency)));
}

void show_permanence_index(FormView& view) {
    constexpr int steps = 4;
    const Quantity rotation = shown<Quantity>(view, "MGRO"_cc);
    Quantity permanence{};
    // With no rotation there is nothing to divide by, and the index is shown as zero.
    if (!rotation.is_zero()) {
        const Amount period = Amount::from_units(shown<Int16>(view, "MGFI"_cc).get(), 0);
        // The reciprocal is rounded to four decimals before it is multiplied: a rotation of 4 over
        // 365 days gives 0.2500 and 91.25, a rotation of 3 over 360 gives 0.3333 and 119.988.
        permanence = to_quantity(rounded_product(steps, rounded_quotient(steps, 1_dec, rotation), period));
    }
    show(view, "MGXP"_cc, permanence);
}

// Copies code, description and stock to the strip of the record window. Without an archive, an
// open window or this very form in "FM02", it does nothing, so callers need not check.
void show_article_summary(ArticleWindowState& state, FormView& view) {
    const OpenRecordWindow open = state.archive ? open_record_window(*state.archive) : OpenRecordWindow{};
    FormView* strip = open.dialog ? WMGetFormView(*open.dialog, "FM02"_cc) : nullptr;
    if (!strip || !strip->shows<StandardArticleSummaryForm>())
        return;
    show(*strip, "XXCD"_cc, shown<Text<16>>(view, "MGCD"_cc));
    show(*strip, "XXDE"_cc, shown<Text<40>>(view, "MGDE"_cc));
    show(*strip, "XXGI"_cc, shown<Quantity>(view, "MGGI"_cc));
}

// Recomputes what the form derives, in an order that matters: the stock quantity comes first and
// the strip last, because the strip copies the stock from the form.
void refresh_standard_figures(ArticleWindowState& state, FormView& view) {
    const CompanyRules rules = company_rules();
    show(view, "MGGI"_cc, compute_stock_quantity(rules, shown_block(view)));
    show_deposit_totals(state, view, true);
    show_deposit_totals(state, view, false);
    show_averages(view, shows_second_currency());
    show_net_price(view);
    show_permanence_index(view);
    const AmountPair fifo = shown<AmountPair>(view, "MGVF"_cc);
    const Quantity fifo_quantity = shown<Quantity>(view, "MGFQ"_cc);
    // A zero quantity shows a zero value instead of being used as a divisor.
    show(view, "MGUF"_cc, fifo_quantity.is_zero() ? AmountPair{} : compute_average_price(rules, fifo_quantity, fifo));
    show(view, "MGDW"_cc, shown<DayNumber>(view, "MGFD"_cc));
    show_article_summary(state, view);
}

ErrorCode standard_article_proc(ArticleWindowState& state, FieldCall& call) {
    // The handling shared by record pages goes first; once it gives an answer, that answer is
    // final and nothing below runs.
    if (const std::optional<ErrorCode> common = record_page_event(call, articles_archive))
        return *common;
    FormView& view = call.view;
    if (call.n == field_event::reformatted) {
        const int shown_state = get_record_state(articles_archive);
        // A duplicate is a new record too, but it carries the figures of the article it was copied
        // from, which the defaults would overwrite.
        if (shown_state == record_state::new_record && !state.duplicate) {
            set_new_defaults(state, view);
            propose_article_codes(state, view);
        }
        set_field_editable(view, "MGLO"_cc, shown_state != record_state::stored);
        apply_discount_setting(state);
        // Comes after the defaults and the proposals, so that the derived figures and the strip
        // take them in.
        refresh_standard_figures(state, view);
        return ok;
    }
    // From here on the events concern a field; the other negative ones need no work from this
    // form.
    if (call.n < 0)
        return ok;
    bool own_goods = true;
    // Tested ahead of the switch because these codes are known by their pattern and have no case
    // of their own.
    if (is_deposit_quantity(call.code, own_goods)) {
        show_deposit_totals(state, view, own_goods);
        return ok;
    }
    switch (call.code) {
        case "MGCD"_cc: return check_article_code(view);
        case "MGAF"_cc:
            return complete_code(view, "MGAF"_cc, has(session().status.scanner.get(), ScannerFlags::AlternativeCode));
        case "MGBC"_cc:
            return complete_code(view, "MGBC"_cc, has(session().status.scanner.get(), ScannerFlags::Barcode));
        case "MGDE"_cc:
            fill_till_description(view);
            show_article_summary(state, view);
            return ok;
        case "MGCT"_cc: return apply_category(state, view);
        case "MGCC"_cc: return shown<Quantity>(view, "MGCC"_cc).is_zero() ? ErrorCode(msg::zero_unit_factor) : ok;
        case "MGCP"_cc: {
            const Text<10> account = shown<Text<10>>(view, "MGCP"_cc);
            return account.is_blank() ? ok : check_free_subaccount(account);
        }
        case "MGCI"_cc: show_price_with_vat(view); return ok;
        case "MGCF"_cc: return apply_supplier(state, view);
        case "MGAR"_cc:
            active_supplier(state).article_code = shown<Text<16>>(view, "MGAR"_cc);
            // Where the company uses the supplier's article code as the alternative code, typing
            // the one fills in the other.
            if (session().status.alternative_code_is_suppliers.get() != 0)
                show(view, "MGAF"_cc, shown<Text<16>>(view, "MGAR"_cc));
            return ok;
        // The supplier's discount stands between list and purchase price, so the chain restarts
        // from the list price. The markup, further down, stands after the purchase price and
        // restarts from there, which keeps a purchase price typed by hand.
        case "MGSA"_cc: return take_expression(state, call, PriceStart::ListPrice);
        case "MGA1"_cc: reprice(state, view, PriceStart::PurchasePrice); return ok;
        case "MGD1"_cc: active_supplier(state).price_date = shown<DayNumber>(view, "MGD1"_cc); return ok;
        case "MGLI"_cc: take_list_price(state, view); return ok;
        case "MGRI"_cc: return take_expression(state, call, PriceStart::PurchasePrice);
        case "MGPR"_cc: return take_sale_price(view);
        case "MGSP"_cc:
            // Must come before the net price, which reads the discount back from the form.
            TRY(normalise_discount_field(call, "MGSP"_cc, shown<DiscountText>(view, "MGSP"_cc).view()));
            show_net_price(view);
            return ok;
        case "MGCG"_cc:
        case "MGDH"_cc:
        case "MGDL"_cc:
        case "MGDP"_cc: size_from_group_head(view); return ok;
        case "MGIQ"_cc:
        case "MGIV"_cc:
        case "MGAQ"_cc:
        case "MGAV"_cc:
        case "MGCQ"_cc:
        case "MGVQ"_cc:
        case "MGVV"_cc:
        case "MGSQ"_cc:
            // These fields feed the averages and the stock alike. The stock is shown before the
            // strip, which copies it.
            show_averages(view, shows_second_currency());
            show(view, "MGGI"_cc, compute_stock_quantity(company_rules(), shown_block(view)));
            show_article_summary(state, view);
            return ok;
        case "MGQI"_cc:
        case "MGQO"_cc: show_availability(view); return ok;
        case "MGFI"_cc:
        case "MGRO"_cc: show_permanence_index(view); return ok;
        case "MGLO"_cc: return check_lots_switched_on(state, view);
        // A stored article keeps its code whatever producer is typed.
        case "MGPO"_cc: return is_new_article() ? propose_article_code(state, view) : ok;
        case "MGPX"_cc: state.list_price.changed = true; return ok;
        default: return ok;
    }
}

// The entry point from the forms: it finds the state that belongs to the archive's window and
// passes the call on. While the archive is not found, the events are accepted without effect.
ErrorCode dbmg_standard_field_proc(FieldCall& call) {
    ArchiveDesc* archive = find_archive_desc(articles_archive);
    if (!archive)
        return ok;
    return standard_article_proc(article_state(*archive), call);
}
