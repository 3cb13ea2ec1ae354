// The check of the lots: each lot's loaded and unloaded quantities and its stock, recomputed from its movement rows,
// against what the lot keeps.
#include "app/print/print_front.h"
#include "app/sales/lots_credit/lots_credit.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/request_block.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"
#include "records/warehouse/dbmg.h"
#include "resources/sales/lot_reports.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr FourCharCode report_code = "VERL"_cc;
constexpr FourCharCode line_band = "VLRO"_cc;

struct LotQuantities {
    Quantity loaded;
    Quantity unloaded;
    Quantity stock;

    bool operator==(const LotQuantities& other) const {
        return loaded == other.loaded && unloaded == other.unloaded && stock == other.stock;
    }
};

LotQuantities stored_quantities(const DBLORecord& lot) { return {lot.loaded, lot.unloaded, lot.stock}; }

class LotCheck {
public:
    explicit LotCheck(bool definitive) : definitive_(definitive), rules_(company_rules()) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    struct Outcome {
        DBLORecord stored{}; ///< as the lot was before the check
        LotQuantities now{}; ///< from its movement rows
        bool differs = false;
        std::vector<std::int32_t> missing_movements;
    };

    /// Reads the lot again, sums its rows and, in a definitive run, stores what they give, all in one transaction.
    ErrorOr<bool> settle(RecordId id, Outcome& outcome);
    /// Whether the movement loads; nullopt when it is not stored.
    ErrorOr<std::optional<bool>> loads(std::int32_t movement);
    const Text<40>& description_of(const Text<16>& article);

    bool definitive_;
    CompanyRules rules_;
    std::map<std::int32_t, bool> directions_;
    std::map<std::string, Text<40>> descriptions_;
};

ErrorOr<std::optional<bool>> LotCheck::loads(std::int32_t movement) {
    if (const auto known = directions_.find(movement); known != directions_.end())
        return std::optional<bool>(known->second);
    DBMLRecord head;
    if (TRY_VALUE(db::find(head, LotMovementKey::by_number, Int32(movement))) == 0)
        return std::optional<bool>();
    const bool load = head.direction.get() == LotDirection::In;
    directions_.emplace(movement, load);
    return std::optional<bool>(load);
}

const Text<40>& LotCheck::description_of(const Text<16>& article) {
    const auto [place, added] = descriptions_.try_emplace(std::string(article.view()));
    if (added)
        if (const auto found = db::find_coded(ArticleKey::by_code, article))
            place->second = found->description;
    return place->second;
}

/// The lot as the server sends it to a window; under the lot's lock, the copy that a later write is compared with.
ErrorCode request_lot(RecordId id, DBLORecord& lot) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBLORecord::archive_code, RequestCode::Read, id);
    header.kind = common_record_kind;
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMProcessReq(*request));
    const ByteView master = QRMGetMasterPtr(*request);
    if (master.size() != sizeof lot)
        return ER_BAD_CALL;
    std::memcpy(&lot, master.data(), sizeof lot);
    return QRMDestroyReq(request);
}

/// Stores the lot as a window does: its rules take the corrected quantities and make the stock and its mark follow.
ErrorCode update_lot(RecordId id, const DBLORecord& lot) {
    QRMLocalRequest header;
    QRMFillSimpleHeader(header, DBLORecord::archive_code, RequestCode::Update, id);
    header.kind = common_record_kind;
    header.master_count = 1;
    header.master_length = static_cast<std::int32_t>(sizeof lot);
    QRMRequestRef request = QRMInitNewReq(header);
    TRY(QRMAppendData2Req(*request, bytes_of(lot)));
    TRY(QRMProcessReq(*request));
    return QRMDestroyReq(request);
}

ErrorOr<bool> LotCheck::settle(RecordId id, Outcome& outcome) {
    db::Transaction transaction;
    std::optional<db::RecordLock> lock;
    if (definitive_) {
        lock.emplace(DBLORecord::archive_code, id);
        TRY(lock->status());
    }
    DBLORecord lot;
    TRY(request_lot(id, lot));
    outcome.stored = lot;
    LotQuantities now{};
    db::Scan<DBRTRow> rows(LotMovementRowKey::by_lot, lot.head.number);
    while (const DBRTRow* row = rows.next()) {
        const std::optional<bool> load = TRY_VALUE(loads(row->head.master.get()));
        if (!load) {
            outcome.missing_movements.push_back(row->head.master.get());
            continue;
        }
        add_quantity(rules_, row->quantity, *load ? now.loaded : now.unloaded);
    }
    TRY(rows.status());
    now.stock = now.loaded;
    subtract_quantity(rules_, now.unloaded, now.stock);
    outcome.now = now;
    // A mark that does not follow the stock keeps the lot out of the lists of what is in stock: it is a difference
    // too, which the definitive run mends with the quantities.
    const bool mark_follows = (lot.stock_mark.view() == "S ") == !lot.stock.is_zero();
    outcome.differs = !(stored_quantities(lot) == now) || !mark_follows;
    if (!outcome.differs || !definitive_) {
        TRY(transaction.commit());
        return false;
    }
    lot.loaded = now.loaded;
    lot.unloaded = now.unloaded;
    lot.stock = now.stock;
    TRY(update_lot(id, lot));
    TRY(transaction.commit());
    return true;
}

PrintOutcome LotCheck::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBLORecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    bands::verl::Vlhd header{};
    header.processing = Text<11>(program_text(definitive_ ? "LVDE"_cc : "LVPR"_cc));
    print.header(header);
    db::Scan<DBLORecord> scan(LotKey::by_article);
    std::int32_t counter = 0;
    bool cancelled = false;
    while (const DBLORecord* lot = scan.next()) {
        print.progress(++counter);
        if (print.cancelled()) {
            cancelled = true;
            break;
        }
        Outcome outcome;
        const ErrorOr<bool> settled = settle(scan.id(), outcome);
        for (const std::int32_t movement : outcome.missing_movements)
            report_error(ER_NO_KEY, report_code, TXFormat("%d", movement));
        if (settled.failed()) {
            // A lot that went since the scan read it is no longer to check.
            if (settled.error() != ER_NO_KEY)
                report_error(settled.error(), report_code, lot->identifier.trimmed());
            continue;
        }
        if (!outcome.differs)
            continue;
        bands::verl::Vlro line{};
        line.article = outcome.stored.article;
        line.article_description = description_of(outcome.stored.article);
        line.identifier = outcome.stored.identifier;
        line.loaded = outcome.stored.loaded;
        line.unloaded = outcome.stored.unloaded;
        line.stock = outcome.stored.stock;
        line.loaded_now = outcome.now.loaded;
        line.unloaded_now = outcome.now.unloaded;
        line.stock_now = outcome.now.stock;
        if (!print.band(line_band, line)) {
            cancelled = true;
            break;
        }
    }
    if (const ErrorCode read = scan.status(); read.failed() && !cancelled)
        report_error(read, report_code);
    return print.finish();
}

} // namespace

PrintOutcome check_lots(bool definitive, const std::string& tab_separated_file) {
    return LotCheck(definitive).run(tab_separated_file);
}
