#include "app/textio/typed_records.h"

#include "app/exchange/tab_fields.h"
#include "app/ledger/cost_centres/movements_from_entries.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "app/textio/import_run.h"
#include "database/database.h"
#include "database/posting/warehouse/lot_quantities.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/text_tools.h"
#include "records/ledger/dbpn.h"
#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbcr.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "resources/archives/rules.h"
#include "resources/textio/textio.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Instalments

/// One of the twelve short instalments that a VAT or EU entry brings from a file: its due date and the amount in the
/// second currency, the first being derived from it.
struct ImportedInstalment {
    DayNumber due;
    Amount amount;
};
static_assert(sizeof(ImportedInstalment) == 10);

using ImportedInstalments = std::array<ImportedInstalment, 12>;

template <class Entry>
void widen(Entry& entry, const CompanyRules& rules) {
    static_assert(sizeof(entry.imported_instalments) == sizeof(ImportedInstalments));
    ImportedInstalments imported;
    std::memcpy(static_cast<void*>(imported.data()), &entry.imported_instalments, sizeof imported);
    for (std::size_t n = 0; n < imported.size(); ++n) {
        InstalmentEntry& instalment = entry.instalments[n];
        instalment.due = imported[n].due;
        instalment.amount.second = imported[n].amount;
        instalment.amount.first = convert_amount_to_c1(rules, imported[n].amount);
    }
}

template <class Entry>
void narrow(Entry& entry) {
    ImportedInstalments imported;
    for (std::size_t n = 0; n < imported.size(); ++n)
        imported[n] = {entry.instalments[n].due, entry.instalments[n].amount.second};
    std::memcpy(&entry.imported_instalments, static_cast<const void*>(imported.data()), sizeof imported);
}

/// The entry of the journal descriptor's current kind, when it is a VAT or EU entry.
template <class Action>
void with_instalment_entry(ArchiveDesc& archive, Action action) {
    if (archive.code != DBPNRecord::archive_code)
        return;
    if (archive.window.record_kind == static_cast<int>(EntryType::VatDocument)) {
        if (VatEntry* entry = archive.record_as<VatEntry>())
            action(*entry);
    } else if (archive.window.record_kind == static_cast<int>(EntryType::EuDocument)) {
        if (EuEntry* entry = archive.record_as<EuEntry>())
            action(*entry);
    }
}

// Cost centres

template <class Row>
ErrorCode check_row_cost_centres(const ArchiveDesc& archive) {
    const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(std::max(archive.window.rows_in_use, 0)),
                                                   archive.window.rows.size() / sizeof(Row));
    for (std::size_t n = 0; n < rows; ++n) {
        Row row;
        std::memcpy(&row, archive.window.rows.data() + n * sizeof(Row), sizeof row);
        for (const RowAllocation& allocation : row.allocations) {
            if (allocation.cost_centre.is_blank())
                break;
            if (!TRY_VALUE(db::exists(CostCentreKey::by_code, allocation.cost_centre)))
                return msg::discount_code_missing;
        }
    }
    return ok;
}

// Lots

/// The record type that begins a line: its first field in decimal digits. 0 for a line that begins with no number.
int line_type(std::string_view text) {
    const char* cursor = text.data();
    std::array<char, 16> field{};
    (void)read_tab_field(cursor, text.data() + text.size(), field);
    std::string_view digits = before_terminator(std::string_view(field.data(), field.size()));
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    int type = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), type);
    return error == std::errc{} && end == digits.data() + digits.size() ? type : 0;
}

/// The next line that is not passed over; ER_END_OF_FILE when none is left.
ErrorCode next_record_line(const NextLine& next, SourceLine& line) {
    do
        TRY(next(line));
    while (is_passed_over(line));
    return ok;
}

/// Appends the current lot line and those that follow it to `read`, and leaves in `line` the first other line.
/// Answers that line's type, or ER_END_OF_FILE.
ErrorCode pass_lot_lines(const NextLine& source, SourceLine& line, std::vector<std::string>& read) {
    while (line_type(line.text) == lot_line_type) {
        read.push_back(line.text);
        TRY(next_record_line(source, line));
    }
    return line_type(line.text);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

/// An optional minus, digits and at most one decimal point ("," or "."); blank is zero.
bool is_decimal_text(std::string_view text) {
    text = trimmed(text);
    return text.empty() || DNIsPlainText(text);
}

/// One lot line: "99", article, lot, quantity and a whole number, separated by TAB.
struct LotLine {
    Text<16> article;
    Text<30> lot;
    Quantity quantity;
    std::int16_t count = 0;
};

/// An article or lot code longer than its field, or a malformed number, is the record's error.
ErrorCode read_lot_line(std::string_view text, int quantity_decimals, LotLine& lot) {
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    std::array<char, 16> type{};
    std::array<char, 64> article{};
    std::array<char, 64> code{};
    std::array<char, 64> quantity{};
    std::array<char, 64> count{};
    (void)read_tab_field(cursor, end, type);
    (void)read_tab_field(cursor, end, article);
    (void)read_tab_field(cursor, end, code);
    (void)read_tab_field(cursor, end, quantity);
    (void)read_tab_field(cursor, end, count);
    const auto view = [](const auto& field) { return before_terminator(std::string_view(field.data(), field.size())); };
    // The article and the lot code name the lot: cut, they would name another one.
    const auto used = [](std::string_view text) { return text.substr(0, text.find_last_not_of(' ') + 1).size(); };
    if (used(view(article)) > Text<16>::size() || used(view(code)) > Text<30>::size())
        return msg::import_key_too_long;
    lot.article = Text<16>(view(article));
    lot.lot = Text<30>(view(code));
    if (!is_decimal_text(view(quantity)))
        return msg::import_number_malformed;
    std::string amount(trimmed(view(quantity)));
    std::ranges::replace(amount, '.', ',');
    const ErrorCode converted =
        DNFromText(quantity_decimals, Rounding::HalfUp, amount.empty() ? "0" : amount, lot.quantity);
    if (converted == ER_RANGE)
        return msg::import_number_too_large;
    TRY(converted);
    const std::string_view whole = trimmed(view(count));
    int value = 0;
    if (!whole.empty()) {
        const auto [stop, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
        if (error == std::errc::result_out_of_range)
            return msg::import_number_too_large;
        if (error != std::errc{} || stop != whole.data() + whole.size())
            return msg::import_number_malformed;
        if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
            return msg::import_number_too_large;
    }
    lot.count = static_cast<std::int16_t>(value);
    return ok;
}

/// The lot's number, the lot being made when it is new.
ErrorCode find_or_make_lot(ArchiveDesc& lots, const LotLine& line, std::int32_t& number) {
    DBLORecord lot{};
    if (TRY_VALUE(db::find(lot, LotKey::by_article, line.article, line.lot)) != 0) {
        number = lot.head.number.get();
        return ok;
    }
    lot = DBLORecord{};
    lot.article = line.article;
    lot.identifier = line.lot;
    lots.window.record.assign(sizeof lot, 0);
    std::memcpy(lots.window.record.data(), &lot, sizeof lot);
    lots.window.record_kind = 0;
    lots.window.rows_in_use = 0;
    TRY(write_archive_record(lots, true, 0, WriteMode::Procedure));
    TRY(write_archive_record(lots, true, 0, WriteMode::Direct));
    if (TRY_VALUE(db::find(lot, LotKey::by_article, line.article, line.lot)) == 0)
        return ER_NO_KEY;
    number = lot.head.number.get();
    return ok;
}

/// Load or unload, as the stock movement's causal moves the goods; a missing causal counts as a load.
LotDirection direction_of(const Text<4>& causal_code) {
    TBCMRecord causal{};
    if (db::value_or_reported(db::find(causal, StockCausalKey::by_code, causal_code)) == 0)
        return LotDirection::In;
    return classify_movement_kind(get_tbcm_kind(causal)) == MovementClass::Load ? LotDirection::In : LotDirection::Out;
}

/// The lots and their movement of one stock movement, all or nothing.
ErrorCode store_imported_lots(const DBMVRecord& movement, const std::vector<LotLine>& lines) {
    ArchiveDesc* lots = find_archive_desc(DBLORecord::archive_code);
    ArchiveDesc* movements = find_archive_desc(DBMLRecord::archive_code);
    db::Transaction transaction;
    std::vector<DBRTRow> rows;
    for (const LotLine& line : lines) {
        DBRTRow row{};
        std::int32_t lot = 0;
        TRY(find_or_make_lot(*lots, line, lot));
        row.lot = lot;
        row.quantity = line.quantity;
        row.movement = movement.head.number.get();
        row.movement_row = line.count;
        rows.push_back(row);
    }
    DBMLRecord head = db::lot_movement_head(movement, direction_of(movement.causal));
    // A stock movement imported again brings its lots again: they replace what it moved before, never count twice.
    // One that holds the lots of other movements too is left as it is.
    DBRTRow earlier{};
    RecordId replaced = TRY_VALUE(db::find(earlier, LotMovementRowKey::by_movement, movement.head.number)) != 0
                            ? earlier.head.master.get()
                            : 0;
    if (replaced != 0) {
        std::vector<DBRTRow> moved;
        TRY(db::read_rows(moved, replaced));
        if (std::ranges::any_of(moved,
                                [&](const DBRTRow& row) { return row.movement.get() != movement.head.number.get(); }))
            replaced = 0;
    }
    if (replaced != 0) {
        DBMLRecord stored{};
        TRY(db::read(stored, replaced));
        head.head = stored.head;
    }
    movements->window.record.assign(sizeof head, 0);
    std::memcpy(movements->window.record.data(), &head, sizeof head);
    movements->window.record_kind = 0;
    movements->window.rows.assign(reinterpret_cast<const std::uint8_t*>(rows.data()),
                                  reinterpret_cast<const std::uint8_t*>(rows.data() + rows.size()));
    movements->window.rows_in_use = static_cast<int>(rows.size());
    movements->window.rows_allocated = movements->window.rows_in_use;
    TRY(write_archive_record(*movements, replaced == 0, replaced, WriteMode::Procedure));
    TRY(write_archive_record(*movements, replaced == 0, replaced, WriteMode::Direct));
    return transaction.commit();
}

} // namespace

void widen_imported_instalments(ArchiveDesc& archive) {
    const CompanyRules rules = company_rules();
    with_instalment_entry(archive, [&](auto& entry) { widen(entry, rules); });
}

void narrow_instalments_for_export(ArchiveDesc& archive) {
    with_instalment_entry(archive, [](auto& entry) { narrow(entry); });
}

ErrorCode check_entry_cost_centres(const ArchiveDesc& archive) {
    if (archive.code != DBPNRecord::archive_code)
        return ok;
    switch (static_cast<EntryType>(archive.window.record_kind)) {
        case EntryType::General: return check_row_cost_centres<GeneralEntryRow>(archive);
        case EntryType::VatDocument: return check_row_cost_centres<VatEntryRow>(archive);
        case EntryType::EuDocument: return check_row_cost_centres<EuEntryRow>(archive);
        case EntryType::Takings: return check_row_cost_centres<TakingsEntryRow>(archive);
        default: return ok;
    }
}

void generate_cost_centre_movements(ArchiveDesc& archive) {
    if (archive.code != DBPNRecord::archive_code)
        return;
    // An entry imported again replaces the movement that it had.
    if (const ErrorCode removed = delete_cost_movement_of_entry(archive.window.head.number.get()); removed.failed()) {
        report_error(removed, "DBMC"_cc);
        return;
    }
    generate_cost_movement_from_entry_plain(archive, true);
}

bool lots_are_kept() {
    return find_archive_desc(DBLORecord::archive_code) != nullptr &&
           find_archive_desc(DBMLRecord::archive_code) != nullptr;
}

ErrorCode import_lot_lines(ArchiveDesc& archive, const NextLine& source, SourceLine& line,
                           std::vector<std::string>& read) {
    const auto refuse = [&](ErrorCode refusal) {
        const ErrorCode passed = pass_lot_lines(source, line, read);
        return passed.failed() && passed != ER_END_OF_FILE ? passed : refusal;
    };
    if (archive.code != DBMVRecord::archive_code && archive.code != DBDFRecord::archive_code)
        return refuse(msg::lots_archive_not_moved);
    if (!lots_are_kept())
        return refuse(msg::import_lots_not_kept);
    // A document's lots go with the movement that its store made: its rows are the document's article rows, in order,
    // and a lot line names the article row by its ordinal among them.
    DBMVRecord movement{};
    if (archive.code == DBDFRecord::archive_code) {
        if (archive.window.record.size() < sizeof(DBDFRecord))
            return refuse(msg::lots_movement_missing);
        DBDFRecord document;
        std::memcpy(&document, archive.window.record.data(), sizeof document);
        const ErrorOr<RecordId> found = document.head.number.get() < 1
                                            ? ErrorOr<RecordId>(RecordId{0})
                                            : db::find(movement, StockMovementKey::by_document, document.head.number);
        if (found.failed())
            return found.error();
        if (found.value() == 0)
            return refuse(msg::lots_movement_missing);
    } else {
        if (archive.window.record.size() < sizeof(DBMVRecord))
            return refuse(msg::lots_movement_missing);
        std::memcpy(&movement, archive.window.record.data(), sizeof movement);
    }
    if (movement.head.number.get() < 1)
        return refuse(msg::lots_movement_missing);

    const int decimals = company_rules().quantity_decimals;
    std::vector<LotLine> lines;
    ErrorCode malformed = ok;
    ErrorCode ended = ok;
    while (line_type(line.text) == lot_line_type) {
        read.push_back(line.text);
        LotLine lot;
        if (malformed.succeeded()) {
            malformed = read_lot_line(line.text, decimals, lot);
            lines.push_back(lot);
        }
        ended = next_record_line(source, line);
        if (ended.failed())
            break;
    }
    if (ended.failed() && ended != ER_END_OF_FILE)
        return ended;
    if (malformed.failed())
        return malformed;
    if (!lines.empty())
        TRY(store_imported_lots(movement, lines));
    return ended.failed() ? ended : ErrorCode(line_type(line.text));
}
