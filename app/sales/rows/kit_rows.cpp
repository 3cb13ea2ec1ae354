// A kit typed into a document row becomes its components, as many of each as the kits given, under two header rows
// where the company or the workstation wants them: the rows after it move down to make room, with their lots. The
// components are priced by their kit rows, by the price list, by the customer's class, or share the class's special
// price of the kit; a workstation that invoices a kit as one article puts the kit's article on the header row at the
// kit's total and gives the components no price.
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/sub_dialogs.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/rows/row_filling.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/kits.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"
#include "records/rules/kit_prices.h"
#include "resources/sales/document_kits.h"
#include "resources/warehouse/movement_rows.h"

#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kit_parts_rule(description_width, '#');

/// What decides the rows of a kit, from the company and the workstation.
struct KitSettings {
    bool header_rows = false;    ///< the company heads the components with the kit's description
    bool as_one_article = false; ///< the workstation invoices the kit as its alternative code's article
    bool part_texts = false;     ///< each component's extended description follows it as text rows
    bool fixed_prices = false;   ///< the components keep the prices of the kit rows: no price list, no class
};

KitSettings kit_settings() {
    const SystemStatus& status = session().status;
    return {.header_rows = status.uses_kit_description.get() != 0,
            .as_one_article = (program_prefs().feature_flags.get() & document_option::kit_as_one_article) != 0,
            .part_texts = has(status.article_texts.get(), ArticleTextFlags::ExtraDescription),
            .fixed_prices = status.fixes_kit_prices.get() == 1};
}

/// Either header takes two rows, and both are counted in the room the kit needs.
bool writes_header_rows(const KitSettings& settings) { return settings.header_rows || settings.as_one_article; }

using KitPart = KitComponent;

int text_rows_of(const DBMGRecord& article) { return count_40_row_pages(extended_text(article).size()); }

/// A component that the articles lack takes its row, left blank, and no text rows; the others are all counted.
int rows_of_parts(const std::vector<KitPart>& parts, const KitSettings& settings) {
    int rows = static_cast<int>(parts.size());
    if (settings.part_texts)
        for (const KitPart& part : parts)
            if (part.article)
                rows += text_rows_of(*part.article);
    return rows + (writes_header_rows(settings) ? 2 : 0);
}

/// The unit price of each component within one kit, so that one kit costs the special price: every component takes
/// its share of the price by what its row is worth, and what rounding leaves over goes on the first rows that can
/// take it. The shares are of one kit, so they do not change with the number of kits. A kit worth nothing shares the
/// price by quantity; a row of quantity zero takes no share.
std::vector<AmountPair> special_price_shares(const CompanyRules& rules, const std::vector<KitPart>& parts,
                                             const AmountPair& special) {
    std::vector<KitRowPrice> rows;
    for (const KitPart& part : parts) {
        if (!part.article)
            continue;
        KitRowPrice row = kit_row_price(part);
        AmountPair unit = kit_row_value(rules, row);
        div_price_pair_by_qty(rules, row.quantity, unit);
        rows.push_back({.quantity = row.quantity, .price = unit, .standing_price = unit});
    }
    reprice_kit_to_total(rules, rows, special);
    std::vector<AmountPair> shares;
    std::size_t next = 0;
    for (const KitPart& part : parts)
        shares.push_back(part.article ? rows[next++].price : AmountPair{});
    return shares;
}

/// What the customer's class gives the kit as a whole: its special price, or its discount.
struct KitClassPrice {
    std::optional<AmountPair> special;
    std::optional<DiscountText> discount;
};

KitClassPrice kit_class_price(const DocumentWindowState& state, const DBMGRecord& kit, const KitSettings& settings) {
    if (state.discount_class <= 0 || settings.fixed_prices)
        return {};
    const ClassPrice found = find_class_price(kit.code, shown_head(state).customer);
    if (found.answer == ClassPrice::NetPrice)
        return {.special = found.net_price};
    return {.discount = found.discount};
}

void write_text_row(DocumentWindowState& state, int row, const Text<16>& code, std::string_view text) {
    set_text_row(state, row, text);
    document_row(*state.archive, row).shown.rica = code;
}

/// "#Articolo in Kit" with the kit's description, and "#Composto da:" over the components.
void write_kit_header_rows(DocumentWindowState& state, int row, const DBMGRecord& kit) {
    write_text_row(state, row, kit_header_code, kit.description.view());
    write_text_row(state, row + 1, kit_parts_code, kit_parts_rule);
}

/// The article of the kit's alternative code, so many as the kits at the kit's total, or "#Articolo N/D" when the
/// articles lack it; then "#Composto da:" over the components.
void write_kit_article_rows(DocumentWindowState& state, int row, const DBMGRecord& kit, const AmountPair& total,
                            const Quantity& kits, Warehouse warehouse, bool lots) {
    DBMGRecord article;
    const RecordId id =
        kit.alternative_code.is_blank()
            ? 0
            : db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, kit.alternative_code));
    if (id > 0) {
        begin_article_row(state, row, article, lots);
        DocumentRowEntry& entry = document_row(*state.archive, row);
        entry.shown.riqt = kits;
        entry.shown.ripu = total;
        entry.shown.ride = kit.description;
        complete_article_row(state, row, article, id, lots);
    } else {
        write_text_row(state, row, kit_article_missing_code, kit.description.view());
    }
    write_text_row(state, row + 1, kit_parts_code, kit_parts_rule);
}

/// The extended description of the component, 40 characters a row, from `row` on; answers the rows written.
int write_part_texts(DocumentWindowState& state, int row, const DBMGRecord& article) {
    const std::string_view text = extended_text(article);
    int written = 0;
    for (std::size_t at = 0; at < text.size(); at += description_width)
        set_text_row(state, row + written++, text.substr(at, description_width));
    return written;
}

/// The row of the store the kit was typed in: the one the dialog was opened for, else the current one.
int kit_row(const DocumentWindowState& state) {
    const int row = state.dialog_row >= 0 ? state.dialog_row : current_store_row(state);
    return state.archive && row < document_row_count(*state.archive) ? row : -1;
}

bool any_row_in_use(ArchiveDesc& archive, int from, int to) {
    for (int row = from; row < std::min(to, document_row_count(archive)); ++row)
        if (!document_row(archive, row).is_blank())
            return true;
    return false;
}

} // namespace

void open_kit_dialog(DocumentWindowState& state) {
    state.dialog_row = current_store_row(state);
    (void)open_sub_dialog(*state.archive, SubDialog::Kit);
}

bool check_kit_room(DocumentWindowState& state, int row, int needed) {
    if (needed > 1 && any_row_in_use(*state.archive, row + 1, row + needed))
        if (!shift_rows_down(state, row + 1, needed - 1))
            return false;
    return ensure_document_rows(state, row + std::max(needed, 1));
}

int count_kit_rows(RecordId kit_id, Warehouse warehouse) {
    const std::vector<KitPart> parts = db::value_or_reported(read_kit_components(kit_id, warehouse));
    return rows_of_parts(parts, kit_settings());
}

ErrorCode expand_kit_into_rows(DocumentWindowState& state) {
    const int row = kit_row(state);
    if (row < 0)
        return ok;
    ArchiveDesc& archive = *state.archive;
    (void)QRMUpdate_Local_Systatus(session().status);
    const Warehouse warehouse = document_warehouse(state);
    const ErrorOr<std::optional<TypedKit>> typed = read_typed_kit(document_row(archive, row).shown.rica, warehouse);
    if (typed.failed())
        return typed.error();
    if (!typed.value())
        return ok;
    const DBMGRecord& kit = typed.value()->kit;
    const std::vector<KitPart>& parts = typed.value()->parts;
    const KitSettings settings = kit_settings();
    const CompanyRules rules = company_rules();
    const Quantity kits = sub_dialogs(archive).result_quantity;

    // The kit's row becomes the first of the kit; the rows in the way move down with their lots, and the store grows
    // by as many pages as the kit needs.
    if (!check_kit_room(state, row, rows_of_parts(parts, settings)))
        return ER_NO_MEMORY;
    clear_doc_row_entry(state, row);

    const bool lots = document_lots_active(state, document_date(state));
    int next = row;
    if (settings.as_one_article) {
        write_kit_article_rows(state, next, kit, kit_value(rules, parts), kits, warehouse, lots);
        next += 2;
    } else if (settings.header_rows) {
        write_kit_header_rows(state, next, kit);
        next += 2;
    }

    const KitClassPrice kit_class = kit_class_price(state, kit, settings);
    const std::vector<AmountPair> shares =
        kit_class.special ? special_price_shares(rules, parts, *kit_class.special) : std::vector<AmountPair>{};
    const bool has_class = state.discount_class > 0 && !settings.fixed_prices;
    const int list = settings.fixed_prices ? 0 : shown_head(state).price_list.get();
    std::vector<std::string> missing;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const KitPart& part = parts[k];
        const int target = next++;
        if (!part.article) {
            missing.emplace_back(part.row.article.trimmed());
            continue;
        }
        const DBMGRecord& article = *part.article;
        begin_article_row(state, target, article, lots);
        DocumentRowEntry& entry = document_row(archive, target);
        entry.shown.riqt = part.row.quantity;
        mul_quantity(rules, kits, entry.shown.riqt);
        if (settings.as_one_article) {
            entry.shown.ripu = AmountPair{};
        } else if (kit_class.special) {
            // The kit's special price covers every component, those at their own price too.
            entry.shown.ripu = shares[k];
            entry.shown.risc = DiscountText();
        } else if (!takes_component_price(rules, kit_row_price(part))) {
            entry.shown.ripu = price_from_price_list(state, list, part.id, part.row.price);
            if (!has_class) {
                entry.shown.risc = part.row.discount;
            } else if (kit_class.discount && !kit_class.discount->is_blank()) {
                entry.shown.risc = *kit_class.discount;
            } else {
                take_class_price(entry.shown, find_class_price(article.code, shown_head(state).customer));
            }
        }
        complete_article_row(state, target, article, part.id, lots);
        if (settings.part_texts)
            next += write_part_texts(state, next, article);
    }

    sub_dialogs(archive).result_quantity = Quantity{};
    state.dialog_row = -1;
    refresh_parcel_totals(state, true);
    recompute_transport_charges(state);
    refresh_doc_totals_and_payment(state);
    redraw_doc_rows(state);
    refresh_row_figures(state, current_store_row(state));
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        (void)show_message_box(TXFormat(message_text(msg::kit_parts_missing), names), 1, ButtonSet::Error);
    }
    return ok;
}

void cancel_kit_row(DocumentWindowState& state) {
    const int row = kit_row(state);
    state.dialog_row = -1;
    if (row < 0)
        return;
    // Only the code goes, as for a repeated article: what the row held before stays.
    document_row(*state.archive, row).shown.rica = Text<16>();
    show_document_row(state, row);
    refresh_doc_totals_and_payment(state);
}
