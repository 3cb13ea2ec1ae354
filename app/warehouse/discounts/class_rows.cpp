// The rows of a discount class in the window: each names a producer, a product category (or both) or one article, and
// gives a discount or, for an article, a net price. Their checks as they are typed, their descriptions, and the move
// between the stored rows and the pages of the window.
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/discounts.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/warehouse/discounts/class_hooks.h"
#include "app/warehouse/discounts/class_window.h"
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/ledger/dbcf.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/tables/tbct.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/discount_classes.h"
#include "resources/warehouse/messages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <string>

namespace {

constexpr FourCharCode classes = "DBCS"_cc;
constexpr int fields_per_row = 6;
static_assert(sizeof(DiscountClassRowsRow) == 96);

DiscountClassRowsRow& entry_at(ByteSpan bytes) { return *record_at<DiscountClassRowsRow>(bytes); }

bool names_something(const DiscountClassRowsRow& row) {
    return !row.rlpo.is_blank() || !row.rlct.is_blank() || !row.rlmg.is_blank();
}

/// The names that describe rows, each read once for all the rows of a class.
class RowNames {
public:
    std::string producer(const Text<6>& code) {
        return remembered(producers_, code, [&](std::string& name) {
            DBCFRecord party;
            if (db::value_or_reported(db::find(party, PartyKey::by_code, code)) == 0)
                return false;
            name = std::string(party.name.trimmed());
            return true;
        });
    }
    std::string category(const Text<6>& code) {
        return remembered(categories_, code, [&](std::string& name) {
            TBCTRecord category;
            if (db::value_or_reported(db::find(category, ProductCategoryKey::by_code, code)) == 0)
                return false;
            name = std::string(category.description.trimmed());
            return true;
        });
    }
    std::string article(const Text<16>& code) {
        return remembered(articles_, code, [&](std::string& name) {
            DBMGRecord article;
            if (db::value_or_reported(db::find(article, ArticleKey::by_code, code)) == 0)
                return false;
            name = std::string(article.description.trimmed());
            return true;
        });
    }

    /// What the row is called: the producer's name, the category's, the article's, or the producer and the category.
    std::optional<std::string> describe(const DiscountClassRowsRow& row) {
        const std::string producer_name = row.rlpo.is_blank() ? std::string() : producer(row.rlpo);
        const std::string category_name = row.rlct.is_blank() ? std::string() : category(row.rlct);
        const std::string article_name = row.rlmg.is_blank() ? std::string() : article(row.rlmg);
        return compose_selection_description(Text<40>::size(), row.rlpo, row.rlct, row.rlmg, producer_name,
                                             category_name, article_name);
    }

private:
    template <std::size_t N, class Read>
    static std::string remembered(std::map<Text<N>, std::string>& known, const Text<N>& code, Read read) {
        if (const auto found = known.find(code); found != known.end())
            return found->second;
        std::string name;
        if (!read(name))
            name.clear();
        return known[code] = name;
    }

    std::map<Text<6>, std::string> producers_;
    std::map<Text<6>, std::string> categories_;
    std::map<Text<16>, std::string> articles_;
};

void describe_row(DiscountClassRowsRow& row, RowNames& names) {
    if (const std::optional<std::string> description = names.describe(row))
        row.rlcd = *description;
}

// ---- The rows as they are typed ----

/// What a committed field of the rows page works on: the line, with the field's value already in it.
struct RowCall {
    FieldCall& call;
    DiscountClassRowsRow& row;
    int line; ///< from 0, on the page shown
};

void show_description(RowCall& line) {
    RowNames names;
    describe_row(line.row, names);
    if (const ErrorCode field = FMRowField(line.call.view, "RLCD"_cc, line.line + 1); field.succeeded())
        (void)line.call.view.update_field(field.value());
}

bool exists_party(const Text<6>& code) {
    DBCFRecord party;
    return db::value_or_reported(db::find(party, PartyKey::by_code, code)) != 0;
}
bool exists_category(const Text<6>& code) {
    TBCTRecord category;
    return db::value_or_reported(db::find(category, ProductCategoryKey::by_code, code)) != 0;
}

/// A producer or a category: a row of either is not a row of an article, and only an article has a net price.
ErrorCode check_group_code(RowCall& line, const auto& code, bool (*exists)(const Text<6>&)) {
    if (code.is_blank()) {
        show_description(line);
        return ok;
    }
    if (!line.row.rlmg.is_blank())
        return msg::article_row_with_category;
    if (!exists(code))
        return msg::code_not_found;
    show_description(line);
    return is_amount_pair_nonzero(line.row.rlpn) ? msg::net_price_without_article : ok;
}

/// The articles that share the code among their alternative codes are offered, once, when the program is set so and
/// the package that offers them is there: the field waits for the choice.
void offer_alternative_codes(RowCall& line, const Text<16>& typed) {
    ArchiveDesc& archive = described_archive(classes);
    DiscountClassWindow& window = class_window(archive);
    const bool just_chosen = std::exchange(window.alternative_just_chosen, false);
    const AlternativeCodesChoice& choice = alternative_codes_choice();
    if (just_chosen || !choice || program_prefs().alternative_codes_list.get() == 0)
        return;
    window.remembered_row = archive.window.current_page * rows_per_page + line.line;
    if (choice(archive, typed, archive.window.states.share<ChosenAlternative>()))
        FMSetFieldReply(line.call.view, 0);
}

ErrorCode check_article(RowCall& line) {
    if (line.row.rlmg.is_blank()) {
        show_description(line);
        return ok;
    }
    if (!line.row.rlct.is_blank() || !line.row.rlpo.is_blank())
        return msg::category_row_with_article;
    const Text<16> typed = line.row.rlmg;
    Text<16> code = typed;
    DBMGRecord article;
    if (!find_dbmg_by_any_code(code, article))
        return msg::code_not_found;
    // Found by its alternative code or its bar code, the row keeps the article's own.
    line.row.rlmg = article.code;
    if (const ErrorCode field = FMRowField(line.call.view, "RLMG"_cc, line.line + 1); field.succeeded())
        (void)line.call.view.update_field(field.value());
    show_description(line);
    offer_alternative_codes(line, typed);
    return ok;
}

/// A discount taken from the table of discounts is written out; a discount and a net price exclude each other.
ErrorCode check_discount(RowCall& line) {
    Amount value;
    DiscountText looked_up;
    const ErrorCode kind = parse_discount_expression(line.row.rlsc.view(), value, &looked_up);
    TRY(kind);
    if (kind == discount_kind::percentage_from_table) {
        line.row.rlsc = looked_up;
        if (const ErrorCode field = FMRowField(line.call.view, "RLSC"_cc, line.line + 1); field.succeeded())
            (void)line.call.view.update_field(field.value());
    }
    return !line.row.rlsc.is_blank() && is_amount_pair_nonzero(line.row.rlpn) ? msg::discount_with_net_price : ok;
}

ErrorCode check_net_price(RowCall& line) {
    if (!is_amount_pair_nonzero(line.row.rlpn))
        return ok;
    if (!line.row.rlsc.is_blank())
        return msg::net_price_with_discount;
    return !line.row.rlct.is_blank() || !line.row.rlpo.is_blank() ? msg::net_price_without_article : ok;
}

/// Two rows that name the same producer, category and article: only the first of them counts.
bool has_repeated_row(ArchiveDesc& archive) {
    std::vector<std::tuple<Text<6>, Text<6>, Text<16>>> named;
    for (int i = 0; i < archive.window.page_rows_allocated; ++i) {
        const ByteSpan bytes = page_row(archive, i);
        if (bytes.size() < sizeof(DiscountClassRowsRow))
            break;
        const DiscountClassRowsRow& row = entry_at(bytes);
        if (names_something(row))
            named.emplace_back(row.rlpo, row.rlct, row.rlmg);
    }
    std::ranges::sort(named);
    return std::ranges::adjacent_find(named) != named.end();
}

/// Leaving the rows checks the class as the store would, and warns of a repeated row, as "Accetta" does before it
/// stores the class: "Prosegui" goes on with it as it is, "Correggi" goes back to the rows.
ErrorCode leave_rows() {
    TRY(save_record_window_form(classes));
    ArchiveDesc& archive = described_archive(classes);
    if (!has_repeated_row(archive))
        return ok;
    return show_message_by_code(msg::class_row_repeated) > 0 ? ErrorCode(field_answer::refused) : ok;
}

} // namespace

ErrorCode class_rows_proc(FieldCall& call) {
    switch (call.n) {
        case field_event::entered:
            if (const int line = call.view.current_row(); line >= 0) {
                ArchiveDesc& archive = described_archive(classes);
                class_window(archive).remembered_row = archive.window.current_page * rows_per_page + line;
            }
            return ok;
        case field_event::leaving:
        case field_event::selection: return leave_rows();
        default: break;
    }
    DiscountClassRowsForm* form = call.form<DiscountClassRowsForm>();
    if (!form || call.n <= 0)
        return ok;
    const int line = (call.n - 1) / fields_per_row;
    if (line >= static_cast<int>(form->rows.size()))
        return ok;
    RowCall row{call, form->rows[line], line};
    switch (call.code) {
        case "RLPO"_cc: return check_group_code(row, row.row.rlpo, exists_party);
        case "RLCT"_cc: return check_group_code(row, row.row.rlct, exists_category);
        case "RLMG"_cc: return check_article(row);
        case "RLSC"_cc: return check_discount(row);
        case "RLPN"_cc: return check_net_price(row);
        default: return ok;
    }
}

void clear_class_row(ByteSpan row) {
    if (row.size() >= sizeof(DiscountClassRowsRow))
        entry_at(row) = DiscountClassRowsRow{};
}

void load_class_rows(ArchiveDesc& archive) {
    const int stored =
        std::min(archive.window.rows_in_use, static_cast<int>(archive.window.rows.size() / sizeof(DBRLRow)));
    RowNames names;
    for (int i = 0; i < archive.window.page_rows_allocated; ++i) {
        const ByteSpan bytes = page_row(archive, i);
        if (bytes.size() < sizeof(DiscountClassRowsRow))
            break;
        DiscountClassRowsRow& entry = entry_at(bytes);
        entry = DiscountClassRowsRow{};
        if (i >= stored)
            continue;
        const DBRLRow& row = record_in<DBRLRow>(ByteView(archive.window.rows).subspan(i * sizeof(DBRLRow)));
        entry.rlpo = row.producer;
        entry.rlct = row.category;
        entry.rlmg = row.article;
        entry.rlsc = row.discount;
        entry.rlpn = row.net_price;
        describe_row(entry, names);
    }
}

void collect_class_rows(ArchiveDesc& archive) {
    // A check on leaving a form comes before the window keeps the page's rows: the rows are taken as typed.
    if (DialogObject* dialog = open_record_window(archive).dialog)
        store_rows_page(archive, *dialog);
    std::vector<DBRLRow> rows;
    const DBCSRecord& head = archive.record_of<DBCSRecord>();
    for (int i = 0; i < archive.window.page_rows_allocated; ++i) {
        const ByteSpan bytes = page_row(archive, i);
        if (bytes.size() < sizeof(DiscountClassRowsRow))
            break;
        const DiscountClassRowsRow& entry = entry_at(bytes);
        if (!names_something(entry))
            continue;
        DBRLRow& row = rows.emplace_back();
        row.head.master = head.head.number;
        row.head.number = static_cast<std::int16_t>(rows.size());
        row.category = entry.rlct;
        row.article = entry.rlmg;
        row.discount = entry.rlsc;
        row.producer = entry.rlpo;
        row.net_price = entry.rlpn;
    }
    const std::size_t keep = std::max(rows.size() * sizeof(DBRLRow),
                                      static_cast<std::size_t>(archive.window.rows_allocated) * sizeof(DBRLRow));
    archive.window.rows.assign(keep, 0);
    if (!rows.empty())
        std::memcpy(archive.window.rows.data(), rows.data(), rows.size() * sizeof(DBRLRow));
    archive.window.rows_in_use = static_cast<int>(rows.size());
    archive.window.rows_allocated = std::max(archive.window.rows_allocated, archive.window.rows_in_use);
}

bool go_to_class_article(ArchiveDesc& archive, const Text<16>& searched) {
    const OpenRecordWindow open = open_record_window(archive);
    if (!open.dialog)
        return false;
    store_rows_page(archive, *open.dialog);
    const std::string_view prefix = searched.trimmed();
    for (int i = 0; i < archive.window.page_rows_allocated; ++i) {
        const ByteSpan bytes = page_row(archive, i);
        if (bytes.size() < sizeof(DiscountClassRowsRow))
            break;
        const DiscountClassRowsRow& row = entry_at(bytes);
        // A row without an article has no code to begin with anything.
        if (row.rlmg.is_blank() || !row.rlmg.view().starts_with(prefix))
            continue;
        const int page = i / rows_per_page, line = i % rows_per_page;
        if (page != archive.window.current_page)
            go_to_rows_page(archive, open.window, *open.dialog, page + 1);
        (void)WMSetFocusItem(*open.dialog, "FM02"_cc, 1);
        WMItemOp(*open.dialog, "FM02"_cc, WMFORM_MSG_GOTO_FIELD, 0, line * fields_per_row + 2);
        Item(*open.dialog, "VSFM"_cc).select(line + 1);
        return true;
    }
    return false;
}

void take_chosen_alternative(ArchiveDesc& archive, const Text<16>& code) {
    DiscountClassWindow& window = class_window(archive);
    const OpenRecordWindow open = open_record_window(archive);
    FormView* rows = open.dialog ? WMGetFormView(*open.dialog, "FM02"_cc) : nullptr;
    DiscountClassRowsForm* form = rows ? rows->form<DiscountClassRowsForm>() : nullptr;
    if (!form || !window.remembered_row)
        return;
    const int page = *window.remembered_row / rows_per_page, line = *window.remembered_row % rows_per_page;
    if (page != archive.window.current_page)
        go_to_rows_page(archive, open.window, *open.dialog, page + 1);
    form->rows[line].rlmg = code;
    if (const ErrorCode field = FMRowField(*rows, "RLMG"_cc, line + 1); field.succeeded()) {
        (void)rows->update_field(field.value());
        // The article chosen is checked as if it had been typed, without offering the choice again.
        window.alternative_just_chosen = true;
        FieldCall call{.view = *rows, .record = rows->record(), .code = "RLMG"_cc, .n = field.value()};
        RowCall row{call, form->rows[line], line};
        if (const ErrorCode checked = check_article(row); checked.value() < 0)
            (void)show_message_by_code(checked);
        window.alternative_just_chosen = false;
        (void)WMSetFocusItem(*open.dialog, "FM02"_cc, field.value());
    }
}
