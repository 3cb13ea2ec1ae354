/*
 * Builds the printed lines of one movement and the summary of its values by account and VAT code.
 * The line printer walks the rows once, fills each line from the row and its article, and
 * accumulates the total it prints at the end. The summary first turns rows into entries sorted by
 * account and VAT code, then folds neighbouring entries into groups. Both take their articles
 * through the caller's reader, so a code already looked up is not searched again, and both stop at
 * the first band that the print refuses.
 */
#include "app/warehouse/prints/movement_lines.h"

#include "app/print/print_front.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/amounts.h"
#include "records/rules/movement_orders.h"
#include "resources/warehouse/movement_prints.h"

#include <algorithm>

namespace movement_prints {
namespace {

constexpr FourCharCode head_band = "ROMV"_cc;
constexpr FourCharCode row_band = "RORM"_cc;
constexpr FourCharCode total_band = "FORM"_cc;
constexpr FourCharCode summary_heading = "HPM2"_cc;
constexpr FourCharCode summary_band = "ROPM"_cc;
constexpr FourCharCode summary_total = "FOPM"_cc;

// Each test excludes just the opposite type, so a movement that is neither a load nor an unload
// answers true to both and shows its quantity in both columns.
bool loads(MovementType type) { return type != MovementType::Unload; }
bool unloads(MovementType type) { return type != MovementType::Load; }

/// The unit value that the prints show: with VAT where the program's options say so.
AmountPair shown_unit_value(const DBRMRow& row) {
    // Only the lowest bit of the option counts; other bits in it change nothing here.
    return (program_prefs().vat_inclusive_prints.get() & 1) != 0 ? row.unit_value_with_vat : row.unit_value;
}

// Must order by the same two fields that same_group compares, or equal entries would not end up
// side by side.
bool before(const CounterpartEntry& a, const CounterpartEntry& b) {
    if (a.account != b.account)
        return a.account < b.account;
    return a.vat_code < b.vat_code;
}

bool same_group(const CounterpartEntry& a, const CounterpartEntry& b) {
    return a.account == b.account && a.vat_code == b.vat_code;
}

} // namespace

const DBMGRecord* ArticleReader::operator()(const Text<16>& code) {
    // The empty place is made before the search, so a blank code or a failed search stays recorded
    // as null and is not tried again. Map nodes do not move, so a pointer handed out stays valid
    // while the reader lives, even as other codes are added.
    const auto [place, added] = known_.try_emplace(std::string(code.view()));
    if (added && !code.is_blank()) {
        DBMGRecord article{};
        if (db::value_or_reported(db::find(article, ArticleKey::by_code, code)) != 0)
            place->second = article;
    }
    return place->second ? &*place->second : nullptr;
}

std::vector<CounterpartEntry> counterpart_entries(MovementType type, std::span<const DBRMRow> rows,
                                                  ArticleReader& articles) {
    std::vector<CounterpartEntry> entries;
    if (type != MovementType::Load && type != MovementType::Unload)
        return entries;
    const CompanyRules rules = company_rules();
    for (const DBRMRow& row : rows) {
        // The account comes from the article, so a row without one has no group to join and is
        // left out, although its line still prints.
        const DBMGRecord* article = articles(row.article);
        if (article == nullptr)
            continue;
        // The amount takes the plain unit value whatever the VAT option of the prints says, so it
        // can differ from the total on the row's line.
        entries.push_back(
            {.account = type == MovementType::Unload ? article->sales_account : article->purchases_account,
             .vat_code = row.vat_code,
             .amount = calc_pair_times_quantity(rules, row.quantity, row.unit_value),
             .vat_rate = row.vat_rate});
    }
    std::ranges::stable_sort(entries, before);
    return entries;
}

std::vector<CounterpartEntry> counterpart_groups(const std::vector<CounterpartEntry>& sorted) {
    const CompanyRules rules = company_rules();
    std::vector<CounterpartEntry> groups;
    for (const CounterpartEntry& entry : sorted) {
        // Only the last group is compared, which is why the input must be sorted. Amounts 10 and 5
        // on one account and code, then 7 on another, give groups of 15 and 7. The group keeps the
        // VAT rate of its first entry.
        if (groups.empty() || !same_group(groups.back(), entry))
            groups.push_back({.account = entry.account, .vat_code = entry.vat_code, .vat_rate = entry.vat_rate});
        add_amount_pair(rules, entry.amount, groups.back().amount);
    }
    return groups;
}

ErrorCode print_movement_lines(ReportPrint& print, const DBMVRecord& head, std::span<const DBRMRow> rows,
                               ArticleReader& articles, bool progress_by_row) {
    if (!print.band(head_band, head))
        return ER_PRINT_CANCELLED;
    const CompanyRules rules = company_rules();
    const MovementType type = head.type.get();
    bands::limv::Form total{};
    std::int32_t counter = 0;
    for (const DBRMRow& row : rows) {
        if (progress_by_row)
            print.progress(++counter);
        bands::limv::Rorm line{};
        FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(line));
        // A row whose article is gone prints without its article's fields.
        if (const DBMGRecord* article = articles(row.article))
            FVCopyMatchingFields(ConstRecordDescriptor(*article), RecordDescriptor(line));
        // Set after the field copies, so that a matching field of the row or article cannot
        // overwrite it; the line's total is then worked out from this shown value.
        line.unit_value = shown_unit_value(row);
        if (loads(type))
            line.loaded = row.quantity;
        if (unloads(type))
            line.unloaded = row.quantity;
        line.total = calc_pair_times_quantity(rules, row.quantity, line.unit_value);
        // The supplier bit shares the field with the order's number and is cleared so that the
        // number alone prints.
        line.order = row.order.get() & ~supplier_order_bit;
        add_amount_pair(rules, line.total, total.total);
        if (!print.band(row_band, line))
            return ER_PRINT_CANCELLED;
    }
    if (!rows.empty() && !print.band(total_band, total))
        return ER_PRINT_CANCELLED;
    return ok;
}

ErrorCode print_counterpart_bands(ReportPrint& print, const DBMVRecord& head, std::span<const DBRMRow> rows,
                                  ArticleReader& articles) {
    const std::vector<CounterpartEntry> entries = counterpart_entries(head.type.get(), rows, articles);
    if (entries.empty())
        return ok;
    if (!print.print(summary_heading))
        return ER_PRINT_CANCELLED;
    const CompanyRules rules = company_rules();
    bands::limv::Fopm total{};
    std::size_t done = 0;
    for (const CounterpartEntry& group : counterpart_groups(entries)) {
        // The bar passes the entries that the line adds up.
        for (; done < entries.size() && same_group(entries[done], group); ++done)
            print.progress(static_cast<std::int32_t>(done + 1));
        const bands::limv::Ropm line{
            .account = group.account, .vat_code = group.vat_code, .vat_rate = group.vat_rate, .amount = group.amount};
        add_amount_pair(rules, group.amount, total.total);
        if (!print.band(summary_band, line))
            return ER_PRINT_CANCELLED;
    }
    return print.band(summary_total, total) ? ok : ER_PRINT_CANCELLED;
}

} // namespace movement_prints
