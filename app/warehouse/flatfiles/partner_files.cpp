#include "app/warehouse/flatfiles/partner_files.h"

#include "app/exchange/flat_files.h"
#include "app/exchange/line_source.h"
#include "app/exchange/partner_records.h"
#include "app/exchange/tab_fields.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/discounts/class_hooks.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/text_format.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/rules/kit_prices.h"
#include "records/tables/tbai.h"
#include "records/warehouse/dbmg.h"
#include "resources/exchange/partner_files.h"

#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view inventory_path_file = "INVRPT-PATH.TXT";
constexpr std::string_view product_path_file = "ANPROD-PATH.TXT";
constexpr std::string_view product_config_file = "ANPROD-CONFIG.TXT";

// ---- What the user is told ----

ErrorCode told(ErrorCode code, std::string_view text) {
    (void)show_message_box(text, 1, ButtonSet::Error);
    return code;
}

ErrorCode missing_article(std::size_t row, const DBRLRow& line) {
    return told(ER_NO_KEY, TXFormat(program_text("PFMG"_cc), static_cast<int>(row + 1), line.article.trimmed()));
}

/// A value of the article that does not fit its field refuses the file, which names the article.
ErrorCode refused_value(ErrorCode refused, const Text<16>& article) {
    return told(refused, TXFormat(program_text("PFNR"_cc), article.trimmed(), message_text(refused)));
}

void tell_written(const std::string& name) {
    (void)show_message_box(TXFormat(program_text("PFOK"_cc), name), 0, ButtonSet::Information);
}

// ---- The database ----

/// The next number of a file counter of the company, drawn in a transaction that changes that field alone, so that
/// two workstations never get the same one. A file that fails later still uses it up.
ErrorOr<std::int32_t> draw_file_counter(Stored<std::int32_t> SystemStatus::*counter) {
    std::int32_t drawn = 0;
    TRY(db::modify<SystemStatus>(db::current_company(), [&](SystemStatus& status) {
        drawn = next_file_counter((status.*counter).get());
        status.*counter = drawn;
    }));
    return drawn;
}

/// The class's customer with its id. A class by group, or a code that names nobody, is told and refuses the file.
ErrorOr<std::pair<DBCFRecord, RecordId>> class_customer(const DBCSRecord& head) {
    if (head.type.get() == DiscountClassType::OfGroup || head.party.is_blank())
        return told(ER_NO_KEY, program_text("PFGR"_cc));
    DBCFRecord customer;
    const RecordId id = TRY_VALUE(db::find(customer, PartyKey::by_code, head.party));
    if (id == 0)
        return told(ER_NO_KEY, TXFormat(program_text("PFCF"_cc), head.party.trimmed()));
    return std::pair(customer, id);
}

/// The companion of an article is the kit whose code is the article's followed by "K": the price in the second
/// currency of its first component other than the article itself.
ErrorOr<std::optional<Amount>> companion_amount(const Text<16>& code) {
    const std::string_view own = code.trimmed();
    if (own.size() >= Text<16>::size())
        return std::optional<Amount>();
    DBMGRecord kit;
    const RecordId id = TRY_VALUE(db::find(kit, ArticleKey::by_code, Text<16>(std::string(own) + "K")));
    if (id == 0 || kit.type.get() != ArticleType::Kit)
        return std::optional<Amount>();
    std::vector<DBMXRow> parts;
    TRY(db::read_rows(parts, id));
    // A kit's components that count are those of its rows that it may hold.
    if (parts.size() > most_kit_parts)
        parts.resize(most_kit_parts);
    for (const DBMXRow& part : parts)
        if (part.article != code)
            return std::optional<Amount>(part.price.second);
    return std::optional<Amount>();
}

/// The net price of the row in the second currency, with the companion's amount when it is to be added.
ErrorCode line_price(const DBRLRow& row, const std::optional<Amount>& companion, Amount& price) {
    price = row.net_price.second;
    if (companion)
        TRY(DNAdd(ScaleRule::Larger, Rounding::HalfUp, *companion, price));
    return ok;
}

struct ClassArticle {
    DBMGRecord article;
    std::optional<Amount> companion;
};

/// The article of each row with its companion, in the rows' order; a row that names no article stops it, with its
/// message.
ErrorCode read_class_articles(std::span<const DBRLRow> rows, std::vector<ClassArticle>& articles) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ClassArticle found;
        // A row of a producer or a category names no article, and the partner's files list articles only.
        if (rows[i].article.is_blank() || TRY_VALUE(db::find(found.article, ArticleKey::by_code, rows[i].article)) == 0)
            return missing_article(i, rows[i]);
        found.companion = TRY_VALUE(companion_amount(rows[i].article));
        articles.push_back(std::move(found));
    }
    return ok;
}

std::string producer_name(const Text<6>& producer) {
    DBCFRecord party;
    if (producer.is_blank() || db::value_or_reported(db::find(party, PartyKey::by_code, producer)) == 0)
        return {};
    return std::string(party.name.view());
}

Percent vat_rate(const Text<4>& code) {
    TBAIRecord vat;
    if (code.is_blank() || db::value_or_reported(db::find(vat, VatCodeKey::by_code, code)) == 0)
        return {};
    return vat.rate;
}

// ---- The file ----

PartnerStamp stamp_now() {
    const DayNumber today = DTToday();
    return {today, DTClockMillis()};
}

/// The counter, the folder and the name of a file; told to the user when one of them fails.
struct FilePlace {
    std::int32_t counter = 0;
    FileSpec folder;
    std::string name;
};

ErrorCode place_file(Stored<std::int32_t> SystemStatus::*counter, std::string_view prefix, std::string_view path_file,
                     FilePlace& place) {
    const ErrorOr<std::int32_t> drawn = draw_file_counter(counter);
    if (drawn.failed()) {
        report_error(drawn.error());
        return drawn.error();
    }
    place.counter = drawn.value();
    place.name = make_counter_file_name(prefix, place.counter);
    if (const ErrorCode made = exchange_folder(path_file, place.folder); made.failed()) {
        (void)show_message_by_code(made);
        return made;
    }
    return ok;
}

ErrorCode tell_unwritten(ErrorCode failed, const std::string& name) {
    report_error(failed, "PFIL"_cc, name);
    return failed;
}

ErrorCode locations_needed(const LocationNumbers& numbers, bool with_partner) {
    const bool complete =
        is_location_number(numbers.sender) &&
        (!with_partner || (is_location_number(numbers.receiver) && is_location_number(numbers.buyer)));
    if (complete)
        return ok;
    (void)show_message_by_code(msg::partner_location_missing);
    return msg::partner_location_missing;
}

// ---- The configuration of the product master ----

/// What ANPROD-CONFIG.TXT says of a customer: prices sent as zeros, and the companion added to them.
struct ProductMasterFlags {
    bool zero_prices = false;
    bool adds_companion = false;
};

bool flag_is_set(std::span<const char> flag) { return flag[0] == 'S' || flag[0] == 's'; }

/// The customers that the configuration names, each by its first line. A file that is missing is no configuration;
/// one that cannot be read is told, and the export goes on without it.
std::map<std::string, ProductMasterFlags> read_product_master_config() {
    std::map<std::string, ProductMasterFlags> entries;
    const FileSpec spec = program_folder().with_name(product_config_file);
    if (FAGetItemKind(spec) == item_is_absent)
        return entries;
    LineSource source;
    ErrorCode read = source.open(spec);
    SourceLine line;
    while (read.succeeded() && (read = source.next(line)).succeeded()) {
        if (line.text.starts_with('#'))
            continue;
        std::array<char, 6> code;
        std::array<char, 2> first;
        std::array<char, 2> second;
        for (std::span<char> field : {std::span<char>(code), std::span<char>(first), std::span<char>(second)})
            std::ranges::fill(field, ' ');
        const char* cursor = line.text.data();
        const char* end = cursor + line.text.size();
        for (std::span<char> field : {std::span<char>(code), std::span<char>(first), std::span<char>(second)})
            (void)read_tab_field(cursor, end, field);
        const std::string key(code.data(), code.size());
        if (!without_padding(key).empty())
            entries.try_emplace(key, ProductMasterFlags{flag_is_set(first), flag_is_set(second)});
    }
    if (read != ER_END_OF_FILE)
        report_error(read, "anpr"_cc, product_config_file);
    return entries;
}

} // namespace

ErrorCode export_inventory_report(const DBCSRecord& head, std::span<const DBRLRow> rows, std::string& name) {
    const LocationNumbers locations = installation_location_numbers();
    TRY(locations_needed(locations, true));
    const PartnerStamp stamp = stamp_now();
    FilePlace place;
    TRY(place_file(&SystemStatus::exported_ad, "INVRPF", inventory_path_file, place));
    name = place.name;

    std::vector<std::string> records;
    if (const ErrorCode filled = inventory_report_head(locations, place.counter, stamp, session().company, records);
        filled.failed())
        return told(filled, message_text(filled));
    const DBCFRecord customer = TRY_VALUE(class_customer(head)).first;
    TRY(inventory_report_party(customer.alternative_code, stamp, records));
    std::vector<ClassArticle> articles;
    TRY(read_class_articles(rows, articles));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Amount price;
        std::string record;
        ErrorCode filled = line_price(rows[i], articles[i].companion, price);
        if (filled.succeeded())
            filled = inventory_report_line(static_cast<std::int64_t>(i + 1), articles[i].article, price, record);
        if (filled.failed())
            return refused_value(filled, articles[i].article.code);
        records.push_back(std::move(record));
    }
    std::string count;
    TRY(inventory_report_count(static_cast<std::int64_t>(rows.size()), count));
    records.push_back(count);

    if (const ErrorCode written = write_crlf_records(place.folder.with_name(place.name), records); written.failed())
        return tell_unwritten(written, place.name);
    tell_written(place.name);
    return ok;
}

ErrorCode export_product_master(const DBCSRecord& head, std::span<const DBRLRow> rows, std::string& name) {
    const LocationNumbers locations = installation_location_numbers();
    TRY(locations_needed(locations, false));
    const PartnerStamp stamp = stamp_now();
    FilePlace place;
    TRY(place_file(&SystemStatus::exported_deferred_vat, "ANPROD", product_path_file, place));
    name = place.name;
    const std::map<std::string, ProductMasterFlags> config = read_product_master_config();

    const auto [party, party_id] = TRY_VALUE(class_customer(head));
    const auto entry = config.find(std::string(party.code.view()));
    const ProductMasterFlags flags = entry == config.end() ? ProductMasterFlags{} : entry->second;

    std::vector<ClassArticle> articles;
    TRY(read_class_articles(rows, articles));
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DBMGRecord& article = articles[i].article;
        const std::string producer = producer_name(article.producer);
        ProductMasterLine line{.producer_name = producer,
                               .vat_rate = vat_rate(article.vat_code),
                               .vat_code = article.vat_code,
                               .has_companion = articles[i].companion.has_value(),
                               .companion = articles[i].companion.value_or(Amount())};
        ErrorCode filled = ok;
        if (!flags.zero_prices)
            filled = line_price(rows[i], flags.adds_companion ? articles[i].companion : std::nullopt, line.price);
        std::string record;
        if (filled.succeeded())
            filled = product_master_line(article, line, record);
        if (filled.failed())
            return refused_value(filled, article.code);
        lines.push_back(std::move(record));
    }

    // The customer's message number is drawn with the file: it moves on only for a file that was written whole.
    const FileSpec spec = place.folder.with_name(place.name);
    bool file_written = false;
    ErrorCode file_failure = ok;
    const ErrorCode drawn = db::modify<DBCFRecord>(party_id, [&](DBCFRecord& stored) -> ErrorCode {
        const std::int32_t last = stored.message_count.get();
        const std::int32_t message = last < 0 || last == std::numeric_limits<std::int32_t>::max() ? 1 : last + 1;
        stored.message_count = message;
        std::vector<std::string> records;
        TRY(product_master_head(locations.sender, stored.reference, message, stamp, session().company, records));
        records.insert(records.end(), lines.begin(), lines.end());
        file_failure = write_crlf_records(spec, records);
        TRY(file_failure);
        file_written = true;
        return ok;
    });
    if (drawn.failed()) {
        if (file_failure.failed())
            return tell_unwritten(file_failure, place.name);
        // The customer kept its number: the file that would repeat it goes.
        if (file_written)
            (void)FADeleteFile(spec);
        report_error(drawn, "PFCL"_cc);
        return drawn;
    }
    tell_written(place.name);
    return ok;
}

void register_partner_files() {
    set_inventory_report_export([](const DBCSRecord& head, std::span<const DBRLRow> rows) {
        std::string name;
        (void)export_inventory_report(head, rows, name);
    });
    set_product_master_export([](const DBCSRecord& head, std::span<const DBRLRow> rows) {
        std::string name;
        (void)export_product_master(head, rows, name);
    });
}
