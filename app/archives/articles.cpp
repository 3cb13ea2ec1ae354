/*
 * Looks up articles and what hangs on them: discount classes, agreements, kits, deposit titles and
 * notes. An article is found by trying its keys in turn, and its price by scanning the rows of the
 * customer's own class and then of the customer's group. The functions keep no state between
 * calls, except that one overload reads its scanner flags from the session. Some answer a missing
 * record with an empty result, others with an error code, so a caller must know which kind it
 * uses.
 */
#include "app/archives/articles.h"

#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/grow_buffer.h"
#include "records/ledger/dbcf.h"
#include "resources/archives/rules.h"

#include <algorithm>

namespace {

using ArticleCodeKey = RecordKey<DBMGRecord, Text<16>>;

/// Looks the code up on one key, and again completed to an EAN-13 when the company wants it and the code is numeric.
bool find_by(ArticleCodeKey key, Text<16>& code, DBMGRecord& article, bool completes) {
    // The code exactly as typed goes first, so a stored short code wins over its completed form.
    if (db::value_or_reported(db::find(article, key, code)) != 0)
        return true;
    if (!completes)
        return false;
    const Text<16> typed = code;
    if (complete_ean13_if_numeric(code) && db::value_or_reported(db::find(article, key, code)) != 0)
        return true;
    // Completion has changed the caller's code; the next key must start from what was typed.
    code = typed;
    return false;
}

/// The best of the rows of a class that are not for the article itself, in the order in which they win.
struct Candidates {
    // The order of the enumerators is the priority: winner() takes the first slot filled, so
    // moving one changes prices.
    enum Kind { CategoryAndProducer, Category, Producer, CategoryPrefix, Count };
    std::array<std::optional<DiscountText>, Count> best;

    // A row counts only if its blank fields fit the kind: one with both category and producer set
    // must match on both. Of two rows of the same kind, the later replaces the earlier.
    void consider(const DBRLRow& row, const DBMGRecord& article) {
        const bool has_category = !row.category.is_blank(), has_producer = !row.producer.is_blank();
        Text<6> prefix;
        // For an article of category 'AB12' a row with category 'AB' is a prefix match, weaker
        // than a row for its producer. If the article's category is just 'AB', the exact test
        // above has already taken the row.
        prefix = article.category.view().substr(0, 2);
        if (has_category && has_producer && row.category == article.category && row.producer == article.producer)
            best[CategoryAndProducer] = row.discount;
        else if (has_category && !has_producer && row.category == article.category)
            best[Category] = row.discount;
        else if (has_producer && !has_category && row.producer == article.producer)
            best[Producer] = row.discount;
        else if (has_category && !has_producer && row.category == prefix)
            best[CategoryPrefix] = row.discount;
    }

    std::optional<DiscountText> winner() const {
        const auto found = std::ranges::find_if(best, [](const auto& candidate) { return candidate.has_value(); });
        return found == best.end() ? std::nullopt : *found;
    }
};

ClassPrice price_in_class(RecordId number, const DBMGRecord& article) {
    std::vector<DBRLRow> rows;
    if (db::read_rows(rows, number).failed())
        return {};
    Candidates candidates;
    for (const DBRLRow& row : rows) {
        if (row.article == article.code) {
            // Two zero amounts mean that the row carries a discount and no net price. The
            // article's own row ends the search even when its discount is blank.
            if (row.net_price.first.is_zero() && row.net_price.second.is_zero())
                return {.answer = ClassPrice::Discount, .discount = row.discount};
            return {.answer = ClassPrice::NetPrice, .net_price = row.net_price};
        }
        candidates.consider(row, article);
    }
    if (const std::optional<DiscountText> discount = candidates.winner())
        return {.answer = ClassPrice::Discount, .discount = *discount};
    return {};
}

} // namespace

// Tries the article code, then the alternative code, then the barcode. Each key has its own flag
// for completion.
bool find_dbmg_by_any_code(Text<16>& code, DBMGRecord& article, ScannerFlags completes) {
    if (code.is_blank())
        return false;
    if (find_by(ArticleKey::by_code, code, article, has(completes, ScannerFlags::ArticleCode)))
        return true;
    if (find_by(ArticleKey::by_alternative_code, code, article, has(completes, ScannerFlags::AlternativeCode)) ||
        find_by(ArticleKey::by_barcode, code, article, has(completes, ScannerFlags::Barcode))) {
        // The caller goes on with the article's main code, whichever other code was typed.
        code = article.code;
        return true;
    }
    return false;
}

bool find_dbmg_by_any_code(Text<16>& code, DBMGRecord& article) {
    return find_dbmg_by_any_code(code, article, session().status.scanner);
}

ClassPrice find_class_price(const Text<16>& article_code, const Text<6>& customer) {
    DBMGRecord article;
    if (db::value_or_reported(db::find(article, ArticleKey::by_code, article_code)) == 0)
        return {};
    DBCSRecord own;
    if (const RecordId found = db::value_or_reported(db::find(own, DiscountClassKey::by_party, customer)); found != 0) {
        // An own class without a row for this article does not end the search; the group's class
        // is asked next.
        if (const ClassPrice price = price_in_class(found, article); price.answer != ClassPrice::Nothing)
            return price;
    }
    DBCFRecord party;
    DBCSRecord group;
    if (db::value_or_reported(db::find(party, PartyKey::by_code, customer)) == 0 ||
        get_dbcs_by_code(party.group, group).failed())
        return {};
    return price_in_class(group.head.number, article);
}

// Changes only the customer's own class, never the group's, and only a row that already exists for
// the article with a blank discount; otherwise the answer is ER_NO_KEY.
ErrorCode set_class_article_price(const Text<16>& article, const AmountPair& price, const Text<6>& customer) {
    DBCSRecord own;
    const RecordId number = TRY_VALUE(db::required(db::find(own, DiscountClassKey::by_party, customer)));
    db::Request<DBCSRecord> request;
    TRY(request.load(number));
    const auto row = std::ranges::find_if(
        request.rows, [&](const DBRLRow& each) { return each.article == article && each.discount.is_blank(); });
    if (row == request.rows.end())
        return ER_NO_KEY;
    // The row is changed inside the loaded request, so update() sends it along with the rest of
    // the class.
    row->net_price = price;
    return request.update();
}

ErrorCode get_dbcs_by_code(const Text<4>& group, DBCSRecord& record) {
    // A customer without a group ends here, before a blank key could be searched.
    if (group.is_blank())
        return ER_NO_KEY;
    return db::required(db::find(record, DiscountClassKey::by_group, group));
}

// A blank or unknown code gives the empty answer, with no objection and no commission category.
// The period is tested before the party, so when both are wrong the day is the one reported.
AgreementCheck check_dbac_limits(const Text<16>& code, DayNumber day, const Text<6>& party, AgreementParty side) {
    DBACRecord agreement;
    if (code.is_blank() || db::value_or_reported(db::find(agreement, AgreementKey::by_code, code)) == 0)
        return {};
    // An agreement without a first or a last day is open on that side.
    if ((agreement.first_day.is_set() && day < agreement.first_day) ||
        (agreement.last_day.is_set() && day > agreement.last_day))
        return {.answer = msg::day_outside_agreement};
    const Text<6>& holder = side == AgreementParty::Customer ? agreement.customer : agreement.supplier;
    // An agreement without a holder on this side suits everyone, and a blank party is not checked.
    if (!party.is_blank() && !holder.is_blank() && party != holder)
        return {.answer = msg::agreement_of_another_party};
    return {.commission_category = agreement.commission_category};
}

// A position whose title is not found keeps what the table held before the call.
void load_deposit_titles(DepositTitleTable& table) {
    for (int position = 0; position < deposit_title_count; ++position) {
        TBDERecord title;
        if (db::value_or_reported(db::find(title, DepositTitleKey::by_code, make_deposit_title_code(position))) != 0)
            table[position] = {title.description, title.state, title.owner};
    }
}

DepositClasses classes_of(const DepositTitleTable& table) {
    DepositClasses classes;
    for (int position = 0; position < deposit_title_count; ++position)
        classes.state[position] = static_cast<int>(table[position].state);
    return classes;
}

ErrorCode read_dbmg_notes_text(const Text<16>& article, std::size_t room, bool pad, std::string& text) {
    GrowBuffer notes(0);
    TRY(QRMRead_Notes2(DBMGRecord::archive_code, bytes_of(article), notes));
    text = std::string(notes.text());
    constexpr std::size_t line = 40;
    // Pads to whole lines: 85 characters leave 5 over, so 35 blanks make 120. An empty text stays
    // empty. The cut to the room comes last and may break a line again.
    if (pad && text.size() % line != 0)
        text.resize(text.size() + line - text.size() % line, ' ');
    if (text.size() > room)
        text.resize(room);
    return ok;
}

// Answers the record's id, 0 when the key gives none, and -1 when the id was found but its record
// could not be read.
ErrorCode read_record_by_key_ref(FourCharCode archive, int key_number, ByteView key, ByteSpan record,
                                 Warehouse warehouse) {
    const ErrorCode id = QRMKey2RecID(archive, key_number, key);
    if (id.failed())
        return 0;
    if (QRMGetArchFromREFRecID(archive, id.value(), record, warehouse).failed())
        return -1;
    return id;
}

ErrorCode read_detail_row_with_id(FourCharCode row_archive, RecordId master, int number, ByteSpan row,
                                  RecordSpec& spec) {
    // The bytes of this struct are the search key, so the order and width of its fields must match
    // the index.
    struct RowKey {
        Int32 master;
        Int16 number;
    } const key{master, static_cast<std::int16_t>(number)};
    RecordId id = 0;
    TRY(QRMGetRecDataFromKey(row_archive, 1, bytes_of(key), row, id));
    // Set only after a successful read; on failure the caller's spec is untouched.
    spec = {id, 0};
    return ok;
}

ErrorOr<std::vector<KitComponent>> read_kit_components(RecordId kit_id, Warehouse warehouse) {
    // A kit has at most this many components; further rows are not read.
    constexpr std::size_t most_components = 100;
    std::vector<DBMXRow> rows;
    TRY(db::read_rows(rows, kit_id));
    if (rows.size() > most_components)
        rows.resize(most_components);
    std::vector<KitComponent> components;
    components.reserve(rows.size());
    for (const DBMXRow& row : rows) {
        KitComponent component{.row = row};
        DBMGRecord article;
        // A failed search gives up the whole kit, whereas an article that is merely absent leaves
        // a component with its row alone.
        const RecordId id = TRY_VALUE(db::find(article, warehouse, ArticleKey::by_code, row.article));
        if (id > 0) {
            component.article = article;
            component.id = id;
        }
        components.push_back(std::move(component));
    }
    return components;
}

// Tells three cases apart: no agreement, an agreement without a row for the article, and both
// found.
AgreementRowFound find_agreement_row(const Text<16>& agreement, const Text<16>& article) {
    AgreementRowFound found;
    DBACRecord head;
    const RecordId id =
        agreement.is_blank() ? 0 : db::value_or_reported(db::find(head, AgreementKey::by_code, agreement));
    if (id == 0)
        return found;
    found.agreement_found = true;
    DBRQRow row;
    // The rows are keyed by article and then by the agreement's record id, not by its code, hence
    // the search for the head first.
    if (db::value_or_reported(
            db::find(row, AgreementRowKey::by_article, article, Int32(static_cast<std::int32_t>(id)))) != 0)
        found.row = row;
    return found;
}
