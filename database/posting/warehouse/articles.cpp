#include "database/posting/warehouse/articles.h"

#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/rules.h"
#include "database/posting/warehouse/named_in_companies.h"
#include "database/read_batch.h"
#include "records/core/syst.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/kit_prices.h"
#include "records/rules/stock.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "resources/orders/order_rules.h"
#include "resources/sales/document_rules.h"
#include "resources/warehouse/messages.h"
#include "resources/warehouse/stock_rules.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace db {

namespace {

using WholeArticle = WithRows<DBMGRecord>;

/// The mark, then a digit for each code that the company numbers, the layout, the prefix and the three proposals.
constexpr std::string_view automatic_codes_mark = "MGAUTO";
constexpr std::size_t proposal_size = sizeof(Text<16>);
constexpr std::size_t automatic_codes_size = automatic_codes_mark.size() + 3 + 1 + 4 + 3 * proposal_size;

std::optional<AutomaticArticleCodes> asked_codes(const RuleContext& context) {
    const std::string_view text = text_of(context.extra);
    if (text.size() != automatic_codes_size || !text.starts_with(automatic_codes_mark))
        return std::nullopt;
    const std::string_view digits = text.substr(automatic_codes_mark.size());
    AutomaticArticleCodes codes{.article_code = digits[0] == '1',
                                .barcode = digits[1] == '1',
                                .distributor_code = digits[2] == '1',
                                .prefix = Text<4>(digits.substr(4, 4)),
                                .proposed_code = Text<16>(digits.substr(8, proposal_size)),
                                .proposed_barcode = Text<16>(digits.substr(8 + proposal_size, proposal_size)),
                                .proposed_distributor_code = Text<16>(digits.substr(8 + 2 * proposal_size))};
    switch (digits[3]) {
        case '1': codes.layout = ArticleCodeLayout::Prefixed; break;
        case '2': codes.layout = ArticleCodeLayout::CustomerEdition; break;
        default: codes.layout = ArticleCodeLayout::Plain; break;
    }
    return codes;
}

/// The number that a code of the counter's shape was built from: nothing for a code that was typed in another shape,
/// which the article keeps. A blank code asks for a number.
template <class Build>
std::optional<std::int64_t> number_of(const Text<16>& code, std::size_t first, std::size_t width, const Build& build) {
    if (code.is_blank())
        return 0;
    const std::string_view digits = code.view().substr(first, width);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    const std::optional<Text<16>> rebuilt = build(number);
    return rebuilt && *rebuilt == code ? std::optional(number) : std::nullopt;
}

/// The first number from `next` on whose code no article has under that key, and the code; nothing once the codes no
/// longer fit. A proposal that another workstation took meanwhile is so replaced by the next free one.
template <class Key, class Build>
ErrorCode first_free(Key key, std::int64_t sent, std::int64_t& next, Text<16>& code, const Build& build) {
    next = std::max(next, sent);
    for (;; ++next) {
        const std::optional<Text<16>> built = build(next);
        if (!built)
            return ER_FULL;
        if (!TRY_VALUE(exists(key, *built))) {
            code = *built;
            return ok;
        }
    }
}

/// The counter's value once the code is given, from `next`, the one after the counter's: nothing when the counter
/// stays. A blank code, or the window's own proposal, takes the first free number. A code that the user typed, even
/// one that the counter could have built (a scanned product's code with the company's own prefix), is kept; the
/// counter follows a higher one of its shape, and passes over it later in any case.
template <class Key, class Build>
ErrorCode give_number(Key key, Text<16>& code, const Text<16>& proposal, std::size_t first, std::size_t width,
                      std::int64_t next, const Build& build, std::optional<std::int64_t>& counter) {
    counter.reset();
    const std::optional<std::int64_t> shaped = number_of(code, first, width, build);
    if (!shaped)
        return ok;
    if (!code.is_blank() && code != proposal) {
        if (*shaped >= next)
            counter = *shaped;
        return ok;
    }
    TRY(first_free(key, *shaped, next, code, build));
    counter = next;
    return ok;
}

std::size_t number_offset(ArticleCodeLayout layout) {
    switch (layout) {
        case ArticleCodeLayout::Prefixed: return 3;
        case ArticleCodeLayout::CustomerEdition: return 7;
        case ArticleCodeLayout::Plain: break;
    }
    return 0;
}

std::size_t number_width(ArticleCodeLayout layout) {
    switch (layout) {
        case ArticleCodeLayout::Prefixed: return 7;
        case ArticleCodeLayout::CustomerEdition: return 5;
        case ArticleCodeLayout::Plain: break;
    }
    return 6;
}

ErrorCode give_article_code(const RuleContext& context, const AutomaticArticleCodes& codes, DBMGRecord& article) {
    const auto build = [&](std::int64_t number) {
        return build_article_code(codes.layout, number, codes.prefix, article.category);
    };
    const std::int64_t next = std::int64_t{TRY_VALUE(last_given_number(context.company, AutomaticCode::Articles))} + 1;
    std::optional<std::int64_t> number;
    const ErrorCode found = give_number(ArticleKey::by_code, article.code, codes.proposed_code,
                                        number_offset(codes.layout), number_width(codes.layout), next, build, number);
    if (found == ER_FULL)
        return msg::article_numbers_used_up;
    TRY(found);
    if (context.is_storing && number && *number <= INT32_MAX)
        TRY(QRMUpdateULXX(static_cast<std::int32_t>(*number), AutomaticCode::Articles));
    return ok;
}

ErrorCode give_barcode(const RuleContext& context, const AutomaticArticleCodes& codes, DBMGRecord& article) {
    SystemStatus status;
    TRY(read(status, context.company));
    const auto build = [&](std::int64_t counter) { return build_article_barcode(status.barcode_mask, counter); };
    if (!build(0) && (article.barcode.is_blank() || article.barcode == codes.proposed_barcode))
        return msg::barcode_mask_not_numeric;
    std::optional<std::int64_t> counter;
    const ErrorCode found =
        give_number(ArticleKey::by_barcode, article.barcode, codes.proposed_barcode, 9, 3,
                    std::int64_t{std::max(status.barcode_progressive.get(), std::int16_t{0})} + 1, build, counter);
    if (found == ER_FULL)
        return msg::barcodes_used_up;
    TRY(found);
    if (!context.is_storing || !counter)
        return ok;
    return modify<SystemStatus>(context.company, [&](SystemStatus& stored) {
        stored.barcode_progressive = std::max(stored.barcode_progressive.get(), static_cast<std::int16_t>(*counter));
    });
}

ErrorCode give_distributor_code(const RuleContext& context, const AutomaticArticleCodes& codes, DBMGRecord& article) {
    SystemStatus status;
    TRY(read(status, context.company));
    const bool asks_number =
        article.distributor_code.is_blank() || article.distributor_code == codes.proposed_distributor_code;
    std::optional<std::int64_t> number;
    const ErrorCode found =
        give_number(ArticleKey::by_distributor_code, article.distributor_code, codes.proposed_distributor_code, 1, 11,
                    std::int64_t{std::max(status.distributor_progressive.get(), 0)} + 1, build_vuvozivi_code, number);
    if (found == ER_FULL || (asks_number && number && *number > INT32_MAX))
        return msg::distributor_codes_used_up;
    TRY(found);
    if (!context.is_storing || !number || *number > INT32_MAX)
        return ok;
    return modify<SystemStatus>(context.company, [&](SystemStatus& stored) {
        stored.distributor_progressive =
            std::max(stored.distributor_progressive.get(), static_cast<std::int32_t>(*number));
    });
}

/// A check only proposes the codes; the insert gives them, and raises the counters, inside its own transaction, so
/// that two workstations that proposed the same codes store two and a refused or cancelled entry uses no number.
ErrorCode give_automatic_codes(const RuleContext& context, WholeArticle& article) {
    const std::optional<AutomaticArticleCodes> codes = asked_codes(context);
    if (!codes)
        return ok;
    if (codes->article_code)
        TRY(give_article_code(context, *codes, article.record));
    if (codes->barcode)
        TRY(give_barcode(context, *codes, article.record));
    if (codes->distributor_code)
        TRY(give_distributor_code(context, *codes, article.record));
    return ok;
}

/// An import sends its article with a check first, and is told of a missing code as a window is.
ErrorCode check_article_code(const RuleContext&, const WholeArticle*, const WholeArticle& article) {
    return article.record.code.is_blank() ? msg::code_missing : ok;
}

/// A kit is sold as one article: its parts are articles that are not kits themselves.
ErrorCode check_kit_parts(const RuleContext&, const WholeArticle*, const WholeArticle& article) {
    if (article.record.type.get() != ArticleType::Kit)
        return ok;
    if (article.rows.size() > most_kit_parts)
        return msg::kit_too_long;
    ReadBatch parts;
    for (const DBMXRow& part : article.rows)
        parts.find(ArticleKey::by_code, part.article);
    TRY(parts.wait());
    for (const DBMXRow& part : article.rows) {
        DBMGRecord component;
        if (TRY_VALUE(find(component, ArticleKey::by_code, part.article)) != 0 &&
            component.type.get() == ArticleType::Kit)
            return msg::kit_in_kit;
    }
    return ok;
}

/// A new article, a duplicate among them, has no history yet: its rotation index and FIFO value are computed from
/// movements that it does not have, as its progressives are.
ErrorCode start_without_history(const RuleContext&, const WholeArticle* old, WholeArticle& article) {
    if (old)
        return ok;
    article.record.rotation = {};
    article.record.fifo = {};
    return ok;
}

bool has_stock(const CompanyRules& rules, const DBMGRecord& article) {
    return std::ranges::any_of(article.stock, [&](const StockYear& year) {
        const ProgressiveBlock& block = year.latest;
        return !compute_stock_quantity(rules, block).is_zero() || !block.own_goods.is_zero() ||
               !block.third_party_goods.is_zero();
    });
}

/// In any warehouse of any company that shares the article, in either open year.
ErrorCode keep_article_with_stock(const WholeArticle& article) {
    CompanyRules rules;
    TRY(load_company_rules(rules));
    bool found = false;
    TRY(for_each_warehouse_of(DBMGRecord::archive_code, article.record.head.number.get(),
                              [&](int, Warehouse, ByteView record) {
                                  found = found || has_stock(rules, record_in<DBMGRecord>(record));
                                  return ok;
                              }));
    return found ? msg::article_has_stock : ok;
}

ErrorCode keep_kit_component(const WholeArticle& article) {
    return TRY_VALUE(exists(KitPartKey::by_component, article.record.code)) ? msg::article_in_kit : ok;
}

/// An article that names itself as its primary is no other's.
ErrorCode keep_primary_article(const WholeArticle& article) {
    Scan<DBMGRecord> articles(ArticleKey::by_primary_article, article.record.code);
    for (const DBMGRecord& other : articles)
        if (other.head.number != article.record.head.number)
            return msg::article_is_primary;
    return articles.status();
}

/// Each company keeps its own agreements, which may name an article that it shares with others.
ErrorCode keep_agreement_article(const WholeArticle& article) {
    std::vector<int> companies;
    TRY(companies_seeing(DBMGRecord::archive_code, DBRQRow::archive_code, companies));
    const auto key = AgreementRowKey::by_article(article.record.code);
    for (const int company : companies) {
        ByteScan rows(DBRQRow::archive_code, AgreementRowKey::by_article.number, key, Warehouse::Reference, company);
        DBRQRow row;
        const bool found = rows.next(writable_bytes_of(row));
        TRY(rows.status());
        if (found)
            return msg::article_in_agreement;
    }
    return ok;
}

/// Each company keeps its own fiscal documents, whose rows may name an article that it shares with others.
ErrorCode keep_document_article(const WholeArticle& article) {
    const auto key = FiscalDocumentRowKey::by_article;
    return TRY_VALUE(is_named_in_any_company<DBRIRow>(DBMGRecord::archive_code, key, key(article.record.code)))
               ? msg::article_in_document
               : ok;
}

/// Each company keeps its own orders, customers' and suppliers', whose rows may name an article that it shares.
ErrorCode keep_ordered_article(const WholeArticle& article) {
    const auto customers = CustomerOrderRowKey::by_article;
    const auto suppliers = SupplierOrderRowKey::by_article;
    const Text<16>& code = article.record.code;
    if (TRY_VALUE(is_named_in_any_company<DBRORow>(DBMGRecord::archive_code, customers, customers(code))) ||
        TRY_VALUE(is_named_in_any_company<DBRARow>(DBMGRecord::archive_code, suppliers, suppliers(code))))
        return msg::article_in_orders;
    return ok;
}

/// What still names the article. The movements and lots keep it with rules of their own.
ErrorCode keep_article_in_use(const RuleContext&, const WholeArticle& article) {
    TRY(keep_article_with_stock(article));
    TRY(keep_kit_component(article));
    TRY(keep_primary_article(article));
    TRY(keep_agreement_article(article));
    TRY(keep_document_article(article));
    TRY(keep_ordered_article(article));
    return ok;
}

/// Its kit parts and its data of every warehouse go with the article itself; its prices, one in each list that has
/// it, are found list by list.
ErrorCode remove_article_prices(const RuleContext&, const WholeArticle* old, const WholeArticle* now) {
    if (now || !old)
        return ok;
    const std::int32_t article = old->record.head.number.get();
    for (std::int32_t list = INT16_MIN; list <= INT16_MAX; ++list) {
        Scan<DBLPRecord> prices(ListPriceKey::by_list_and_article);
        prices.from(ListPriceKey::by_list_and_article(static_cast<std::int16_t>(list)));
        const DBLPRecord* first = prices.next();
        TRY(prices.status());
        if (!first)
            return ok;
        list = first->list.get();
        const RecordId id = TRY_VALUE(find_id(ListPriceKey::by_list_and_article, first->list, Int32(article)));
        if (id != 0)
            TRY(QRMKillArchFromRecID(DBLPRecord::archive_code, id));
    }
    return ok;
}

} // namespace

RequestOptions automatic_article_codes(bool article_code, bool barcode, bool distributor_code) {
    return automatic_article_codes(
        {.article_code = article_code, .barcode = barcode, .distributor_code = distributor_code});
}

RequestOptions automatic_article_codes(const AutomaticArticleCodes& codes) {
    std::string mark(automatic_codes_mark);
    mark += codes.article_code ? '1' : '0';
    mark += codes.barcode ? '1' : '0';
    mark += codes.distributor_code ? '1' : '0';
    mark += static_cast<char>('0' + static_cast<int>(codes.layout));
    mark += codes.prefix.view();
    for (const Text<16>* proposal : {&codes.proposed_code, &codes.proposed_barcode, &codes.proposed_distributor_code})
        mark += proposal->view();
    return marked_options(mark);
}

void add_article_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Warehouse);
    rules.give_code(give_automatic_codes);
    rules.check(check_article_code);
    rules.check(check_kit_parts);
    rules.prepare(start_without_history);
    rules.post(remove_article_prices);
    rules.may_delete(keep_article_in_use);
}

} // namespace db
