/*
 * Varies one kind of price for the articles of a code range, in place or generated from another
 * price, and stores the result in the article or in a numbered price list. change_prices hands the
 * work to a PriceRun, which reads the list heads, walks the articles, has vary_price compute each
 * new price and writes it. Writes are grouped into batches under one commit, and articles count as
 * changed only once their batch is committed. A price that cannot be used or an article locked
 * elsewhere is noted and passed over, while a database failure or a cancel ends the walk.
 * vary_price and recalc_dependent_prices only compute, on the values they are given.
 */
#include "app/warehouse/utilities/prices.h"

#include "app/archives/business_tables.h"
#include "app/shell/dictionary.h"
#include "app/warehouse/reports/article_walk.h"
#include "database/database.h"
#include "records/core/tbva.h"
#include "records/rules/amounts.h"
#include "records/rules/article_prices.h"
#include "records/rules/discounts.h"
#include "records/rules/rounding.h"
#include "records/warehouse/dbli.h"
#include "resources/warehouse/price_utilities.h"

#include <map>

namespace {

/// Articles changed under one commit: each keeps its own nested transaction, so a cancel or a failure never leaves
/// an article half changed, and the commits do not cost a disk wait each.
constexpr int batch_size = 200;

/// Only standard articles have prices of their own; a kit's is its rows'. A type never set is standard.
bool has_own_prices(const DBMGRecord& article) {
    const ArticleType type = article.type.get();
    return type == ArticleType::Standard || type == ArticleType{};
}

// A blank selection is empty once its padding is gone and matches everything; "AB" matches "AB12"
// but not "A".
bool begins_with(std::string_view field, std::string_view typed) {
    const std::string_view wanted = without_padding(typed);
    return field.substr(0, wanted.size()) == wanted;
}

// Returns a reference into the record, so that callers can write to the slot. The active supplier
// counts from 1: 2 gives suppliers[1], and a value outside 1 to 3 gives the first slot.
ArticleSupplier& supplier_of(DBMGRecord& article) {
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0];
}

bool selected(const PriceChange& change, const DBMGRecord& article) {
    return has_own_prices(article) && begins_with(article.category.view(), change.category.view()) &&
           begins_with(article.product_type.view(), change.product_type.view()) &&
           begins_with(current_supplier(article).code.view(), change.supplier.view());
}

/// One half raised by the expression, at its currency's price decimals; a zero half stays zero.
ErrorCode vary_half(const CompanyRules& rules, const ParsedDiscount& variation, AccountCurrency currency,
                    Amount& half) {
    if (half.is_zero())
        return ok;
    // A trial run of the sum, for percentages only: a half of 200 and a value of 10 give 2000,
    // then 20, then 220. The result is thrown away; what matters is that resizing it to a normal
    // amount fails when it is too large, before the half is touched.
    if (variation.kind != discount_kind::value_per_unit && !variation.value.is_zero()) {
        // The percentage of a price can overflow where the price itself fits: worked out wide, it must fit too.
        Decimal<16> raised;
        TRY(DNResize(half, raised));
        TRY(DNMultiply(ScaleRule::Accumulator, Rounding::HalfUp, variation.value, raised));
        TRY(DNDivide(ScaleRule::Accumulator, Rounding::Cut, 100.00_dec, raised));
        TRY(DNAdd(ScaleRule::Accumulator, Rounding::HalfUp, half, raised));
        Amount fits;
        TRY(DNResize(raised, fits));
    }
    // The discount routine returns the difference, not the new price, so it is added to the half;
    // rounding comes after the addition so that the sum has the currency's price decimals.
    const Amount amount = apply_discount(rules, discount_in_currency(rules, variation, currency), nullptr, half,
                                         currency, Precision::Prices);
    TRY(DNAdd(ScaleRule::Accumulator, Rounding::HalfUp, amount, half));
    return DNRound(rules.decimals(currency, Precision::Prices), Rounding::HalfUp, half);
}

ErrorCode convert_halves(const ListConversion& conversion, AmountPair& price) {
    // Each half has its own rate: the first is divided, the second multiplied. With a divisor of 4
    // and a multiplier of 1.25, halves of 110 and 40 become 27.5 and 50. The caller rules out a
    // zero divisor beforehand and rounds afterwards.
    TRY(DNDivide(ScaleRule::Accumulator, Rounding::Cut, conversion.divisor, price.first));
    return DNMultiply(ScaleRule::Accumulator, Rounding::HalfUp, conversion.multiplier, price.second);
}

/// Every decimal failure here is a result too large for a price.
PriceRefusal refusal_of(ErrorCode) { return PriceRefusal::Overflow; }

/// The list heads that a run reads, and the currencies of the target's conversion.
struct ListHeads {
    // A head stays empty when the run does not use that numbered list or the list does not exist;
    // an empty conversion means that prices are stored without one.
    std::optional<DBLIRecord> target;
    std::optional<DBLIRecord> source;
    std::optional<ListConversion> conversion;
};

// Keeps three results apart: a database error, a list that does not exist (an empty optional) and
// the head found.
ErrorOr<std::optional<DBLIRecord>> read_head(std::int16_t number) {
    DBLIRecord head{};
    const RecordId id = TRY_VALUE(db::find(head, PriceListKey::by_number, number));
    if (id == 0)
        return std::optional<DBLIRecord>();
    return std::optional<DBLIRecord>(head);
}

/// Prices reach a list kept in another currency converted, but only from a source in a currency of its own: a list
/// varied in place is already in its currency.
ErrorCode read_heads(const PriceChange& change, ListHeads& heads) {
    if (change.target == PriceListKind::Numbered)
        heads.target = TRY_VALUE(read_head(change.target_list));
    if (change.generate && change.source == PriceListKind::Numbered)
        heads.source = TRY_VALUE(read_head(change.source_list));
    if (!change.generate || !heads.target || heads.target->currency.is_blank())
        return ok;
    // A source that is not a numbered list, or whose head was not found, has a blank currency
    // here, so it counts as different from the target's and its prices are converted.
    const Text<2> source_currency = heads.source ? heads.source->currency : Text<2>();
    if (source_currency == heads.target->currency)
        return ok;
    TBVARecord currency{};
    // A currency that is missing from its table leaves the conversion empty. One that is present
    // with a zero rate does set it, and vary_price then refuses each price that reaches it.
    if (TRY_VALUE(db::find(currency, CurrencyKey::by_code, heads.target->currency)) == 0)
        return ok;
    heads.conversion = ListConversion{.divisor = currency.lire_per_unit, .multiplier = currency.units_per_euro};
    return ok;
}

// Borrows the walk's current record, so it serves for a single step of the walk.
struct ArticleAt {
    const DBMGRecord& record;
    RecordId id;
};

// Serves one run only: the outcome, the list heads and the VAT rates build up in its members. The
// rules and the change are held by reference and must outlive it.
class PriceRun {
public:
    PriceRun(const CompanyRules& rules, const PriceChange& change) : rules_(rules), change_(change) {}

    PriceChangeOutcome run(const PriceChangeProgress& progress);

private:
    ErrorCode change_article(const ArticleAt& article, bool& written);
    ErrorCode source_price(const DBMGRecord& article, RecordId id, AmountPair& price);
    ErrorCode store_in_article(RecordId id, const AmountPair& price);
    ErrorCode store_in_list(RecordId article, const AmountPair& price);
    Percent vat_rate(const Text<4>& code);
    void refuse(const DBMGRecord& article, PriceRefusal why);

    const CompanyRules& rules_;
    const PriceChange& change_;
    ListHeads heads_;
    // VAT rates already looked up, by code, so that each code is asked for once per run; the
    // transparent comparison lets a text view be searched without building a string.
    std::map<std::string, Percent, std::less<>> rates_;
    PriceChangeOutcome outcome_;
};

ErrorCode PriceRun::source_price(const DBMGRecord& article, RecordId id, AmountPair& price) {
    // When generating, the starting price comes from the source; otherwise the target's present
    // price is varied in place.
    const PriceListKind kind = change_.generate ? change_.source : change_.target;
    switch (kind) {
        case PriceListKind::Catalogue: price = article.list_price; return ok;
        case PriceListKind::Purchase: price = current_supplier(article).price; return ok;
        case PriceListKind::Sale: price = article.sale_price; return ok;
        case PriceListKind::Numbered: {
            DBLPRecord row{};
            const std::int16_t list = change_.generate ? change_.source_list : change_.target_list;
            const RecordId found =
                TRY_VALUE(db::find(row, ListPriceKey::by_list_and_article, list, static_cast<std::int32_t>(id)));
            // An article without a row in the list starts from a zero price, which a variation
            // leaves at zero; a fixed price still gives it a value.
            price = found == 0 ? AmountPair{} : row.price;
            return ok;
        }
    }
    price = {};
    return ok;
}

Percent PriceRun::vat_rate(const Text<4>& code) {
    const auto known = rates_.find(code.view());
    if (known != rates_.end())
        return known->second;
    return rates_.emplace(std::string(code.view()), get_vat_rate(code)).first->second;
}

/// Read again inside the transaction, so that a posting of another workstation meanwhile is kept.
ErrorCode PriceRun::store_in_article(RecordId id, const AmountPair& price) {
    return db::modify<DBMGRecord>(id, [&](DBMGRecord& article) {
        switch (change_.target) {
            case PriceListKind::Catalogue: article.list_price = price; break;
            case PriceListKind::Purchase: supplier_of(article).price = price; break;
            // Only the sale price is left for this branch, because change_article sends numbered
            // lists to store_in_list.
            default: article.sale_price = price; break;
        }
        // Has to follow the assignment above, since the other prices are worked out from the new
        // one; both then reach the archive in the same write.
        if (change_.recalculate)
            recalc_dependent_prices(rules_, article, change_.target, vat_rate(article.vat_code));
    });
}

/// A list made before the article has no row for it: the row is made now.
ErrorCode PriceRun::store_in_list(RecordId article, const AmountPair& price) {
    // Nested in the batch's transaction: the row found or made here is complete before the run
    // goes on to the next article.
    db::Transaction transaction;
    DBLPRecord row{};
    const auto number = static_cast<std::int32_t>(article);
    const RecordId id = TRY_VALUE(db::find(row, ListPriceKey::by_list_and_article, change_.target_list, number));
    row.price = price;
    // An existing row changes only its price; list, article and currency are filled in just for a
    // new one.
    if (id != 0) {
        TRY(db::put(row, id));
    } else {
        row.list = change_.target_list;
        row.article = number;
        // The head can be read without a test because the run stops at the start when the target
        // list has none.
        row.currency = heads_.target->currency;
        TRY(db::append(row));
    }
    return transaction.commit();
}

void PriceRun::refuse(const DBMGRecord& article, PriceRefusal why) {
    const FourCharCode text = why == PriceRefusal::ZeroExchange ? "VLCZ"_cc
                              : why == PriceRefusal::Negative   ? "VLNG"_cc
                                                                : "VLOV"_cc;
    outcome_.refused.push_back(std::string(without_padding(article.code.view())) + " (" + program_text(text) + ")");
}

// A refused price and a locked article both return ok with `written` false, so the walk goes on;
// an error returned from here ends it.
ErrorCode PriceRun::change_article(const ArticleAt& article, bool& written) {
    written = false;
    AmountPair source{};
    TRY(source_price(article.record, article.id, source));
    const VariedPrice varied = vary_price(rules_, change_, source, heads_.conversion);
    // Tested before anything is locked or written: a refused article keeps its old price.
    if (varied.refusal != PriceRefusal::None) {
        refuse(article.record, varied.refusal);
        return ok;
    }
    const FourCharCode archive = change_.target == PriceListKind::Numbered ? "DBLP"_cc : DBMGRecord::archive_code;
    if (archive == DBMGRecord::archive_code) {
        // Held until the end of this block, so it covers the article's reading and writing in
        // store_in_article.
        const db::RecordLock lock(archive, article.id);
        if (lock.status() == ER_RECORD_LOCKED) {
            outcome_.locked.emplace_back(without_padding(article.record.code.view()));
            return ok;
        }
        TRY(store_in_article(article.id, varied.price));
    } else {
        TRY(store_in_list(article.id, varied.price));
    }
    written = true;
    return ok;
}

PriceChangeOutcome PriceRun::run(const PriceChangeProgress& progress) {
    if (const ErrorCode read = read_heads(change_, heads_); read.failed()) {
        outcome_.failure = read;
        return outcome_;
    }
    // Deleted since the window checked it: no row is made for a list that is not there.
    if (change_.target == PriceListKind::Numbered && !heads_.target) {
        outcome_.failure = msg::price_list_missing;
        return outcome_;
    }
    ArticleWalk walk({.from_code = change_.from_code, .to_code = change_.to_code});
    auto batch = std::make_unique<db::Transaction>();
    std::string last_in_batch;
    int in_batch = 0, changed_in_batch = 0;
    // The batch's figures move to the outcome only after its commit has succeeded, so `changed`
    // and `last_changed` describe what was really stored. The counters restart either way.
    const auto commit = [&]() {
        const ErrorCode committed = batch->commit();
        if (committed.succeeded()) {
            outcome_.changed += changed_in_batch;
            if (!last_in_batch.empty())
                outcome_.last_changed = last_in_batch;
        }
        in_batch = changed_in_batch = 0;
        last_in_batch.clear();
        return committed;
    };
    while (const DBMGRecord* article = walk.next()) {
        // Asked before the article is touched, and for each article read, selected or not. A
        // cancel leaves the loop, and the commit after it still keeps the articles already done in
        // this batch.
        if (progress && !progress(walk.read(), article->code)) {
            outcome_.cancelled = true;
            break;
        }
        if (!selected(change_, *article))
            continue;
        bool written = false;
        // Only the loop ends here: the final commit below keeps the earlier articles of the batch,
        // and this failure stays the one reported.
        if (const ErrorCode failed = change_article({*article, walk.id()}, written); failed.failed()) {
            outcome_.failure = failed;
            break;
        }
        if (written) {
            ++changed_in_batch;
            last_in_batch = std::string(without_padding(article->code.view()));
        }
        // Counts the selected articles, refused and locked ones included: 450 of them are
        // committed after 200, after 400 and, for the last 50, after the loop.
        if (++in_batch == batch_size) {
            if (const ErrorCode committed = commit(); committed.failed()) {
                outcome_.failure = committed;
                return outcome_;
            }
            // The next batch needs a new transaction, as the old one has been committed; assigning
            // it also destroys the old one.
            batch = std::make_unique<db::Transaction>();
        }
    }
    const ErrorCode scanned = walk.status();
    // Commits the last, partly filled batch, also after a cancel or a failure. The first failure
    // wins: an article's over the commit's, and the commit's over the walk's.
    if (const ErrorCode committed = commit(); committed.failed() && outcome_.failure.succeeded())
        outcome_.failure = committed;
    if (scanned.failed() && outcome_.failure.succeeded())
        outcome_.failure = scanned;
    return outcome_;
}

} // namespace

PriceListKind price_list_kind(int value) {
    return value >= 1 && value <= 4 ? static_cast<PriceListKind>(value) : PriceListKind::Numbered;
}

// The order is fixed: variation, conversion into the list's currency, rounding to the step, and
// the sign test last, on the price that would be stored. Each refusal returns the source price
// unchanged with its reason, so no half-computed pair gets out.
VariedPrice vary_price(const CompanyRules& rules, const PriceChange& change, const AmountPair& source,
                       const std::optional<ListConversion>& conversion) {
    // A fixed price is taken as given: no variation, conversion or rounding is applied to it, and
    // the source does not matter.
    if (change.fixed_price)
        return {.price = change.fixed};
    VariedPrice varied{.price = source};
    const ParsedDiscount variation = parse_discount(rules, change.variation.view());
    for (const AccountCurrency currency : {AccountCurrency::Lire, AccountCurrency::Euro})
        if (const ErrorCode failed = vary_half(rules, variation, currency, half_of(varied.price, currency));
            failed.failed())
            return {.price = source, .refusal = refusal_of(failed)};
    if (conversion) {
        // Tested before the division, so that a missing rate is reported as such and not as an
        // overflow.
        if (conversion->divisor.is_zero() || conversion->multiplier.is_zero())
            return {.price = source, .refusal = PriceRefusal::ZeroExchange};
        if (const ErrorCode failed = convert_halves(*conversion, varied.price); failed.failed())
            return {.price = source, .refusal = refusal_of(failed)};
        // The conversion leaves more decimals than a price has, so both halves are rounded again
        // before the step is applied.
        for (const AccountCurrency currency : {AccountCurrency::Lire, AccountCurrency::Euro})
            (void)DNRound(rules.decimals(currency, Precision::Prices), Rounding::HalfUp,
                          half_of(varied.price, currency));
    }
    // Any setting other than Up rounds down to the step.
    const Rounding direction = change.rounding == Rounding::Up ? Rounding::Up : Rounding::Cut;
    round_to_step_if_set(direction, varied.price.first, change.step.first);
    round_to_step_if_set(direction, varied.price.second, change.step.second);
    if (varied.price.first.is_negative() || varied.price.second.is_negative())
        return {.price = source, .refusal = PriceRefusal::Negative};
    return varied;
}

void recalc_dependent_prices(const CompanyRules& rules, DBMGRecord& article, PriceListKind changed,
                             const Percent& vat_rate) {
    // A numbered list's price lives in its own row, and no price in the article is derived from
    // it.
    if (changed == PriceListKind::Numbered)
        return;
    ArticleSupplier& supplier = supplier_of(article);
    if (changed == PriceListKind::Sale) {
        // With a sale price of zero in both halves the price with VAT is left as it was instead of
        // being recomputed from nothing.
        if (is_amount_pair_nonzero(article.sale_price))
            article.price_with_vat = price_with_vat(rules, article.sale_price, vat_rate);
        return;
    }
    // The repricing works on this copy, built after the new price has been set in the article;
    // only the three derived prices are copied back, so the list price and the markup stay as they
    // are.
    ArticlePrices prices{.list_price = article.list_price,
                         .supplier_discount = supplier.discount,
                         .purchase_price = supplier.price,
                         .markup = article.markup,
                         .sale_price = article.sale_price,
                         .vat_rate = vat_rate,
                         .price_with_vat = article.price_with_vat};
    // The starting point says where the chain begins: from the list price the purchase price is
    // derived as well, from the purchase price only what follows it.
    reprice_article(rules, prices,
                    changed == PriceListKind::Catalogue ? PriceStart::ListPrice : PriceStart::PurchasePrice);
    supplier.price = prices.purchase_price;
    article.sale_price = prices.sale_price;
    article.price_with_vat = prices.price_with_vat;
}

ErrorCode check_price_lists(const PriceChange& change) {
    // The source list is asked for whatever the kind of run, as the window shows it.
    const std::pair<PriceListKind, std::int16_t> named[] = {{change.target, change.target_list},
                                                            {change.source, change.source_list}};
    for (const auto& [kind, number] : named) {
        if (kind != PriceListKind::Numbered)
            continue;
        // A database error is returned as itself; only a search that worked and found nothing
        // reports the list as missing.
        if (!TRY_VALUE(db::exists(PriceListKey::by_number, number)))
            return msg::price_list_missing;
    }
    return ok;
}

// The run object lives for this call only, so the references it keeps to the rules and the change
// stay valid throughout.
PriceChangeOutcome change_prices(const CompanyRules& rules, const PriceChange& change,
                                 const PriceChangeProgress& progress) {
    return PriceRun(rules, change).run(progress);
}
