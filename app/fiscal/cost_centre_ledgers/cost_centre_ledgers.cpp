// The cost-centre ledgers. The rows of an account come in the order of centre and date, so each centre's rows before
// the period are read, and summed into the balance it carries in, before its first row of the period prints. A
// centre with no row in the period prints nothing, and its sum goes nowhere.
#include "app/fiscal/cost_centre_ledgers/cost_centre_ledgers.h"

#include "app/archives/business_tables.h"
#include "app/archives/program_helpers.h"
#include "app/fiscal/cost_centre_balance/cost_centre_rows.h"
#include "app/print/print_dialog_window.h"
#include "app/print/print_front.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbsk.h"
#include "records/record_filter.h"
#include "records/rules/amounts.h"
#include "records/tables/tbcr.h"

#include <array>
#include <optional>
#include <set>

namespace {

using bands::pacr::Fpc1;
using bands::pacr::Fpcr;
using bands::pacr::Hpcr;
using bands::pacr::Rpc1;
using bands::pacr::Rpcr;

constexpr FourCharCode heading_band = "HPCR"_cc;
constexpr FourCharCode centre_band = "RPC1"_cc;
constexpr FourCharCode row_band = "RPCR"_cc;
constexpr FourCharCode centre_footer = "FPC1"_cc;
constexpr FourCharCode account_footer = "FPCR"_cc;

/// The check boxes of the window, in their order.
constexpr std::uint32_t journal_only_box = 0x1; ///< "Solo i movimenti da Prima Nota"
constexpr std::uint32_t period_only_box = 0x2;  ///< "Totali limitati al periodo"

class CentreLedgers {
public:
    CentreLedgers(ReportPrint& print, const CostCentreLedgersSelection& selection, ByteView conditions,
                  const SystemStatus& status)
        : print_(print), selection_(selection), conditions_(conditions), rules_(company_rules()),
          every_nature_(cost_centre_prints::every_nature_takes_part(status)) {}

    /// ok at the end of the cards, ER_PRINT_CANCELLED once the print stopped, or the failure of a read.
    ErrorCode run();

private:
    bool takes_part(const DBSKRecord& card) const;
    ErrorCode print_account(const DBSKRecord& card);
    /// The rows of the account that the selection walks through, in the order of centre and date.
    db::KeyRange account_rows(const Text<10>& account) const;
    bool prints_row(const DBRBRow& row, const DBMCRecord& movement) const;
    /// Before the row that begins a centre: the end of the centre before, and the new one's heading.
    bool begin_centre(const DBRBRow& row);
    bool print_row(const DBRBRow& row, const DBMCRecord& movement);
    bool close_account();
    bool close_centre();
    Text<40> centre_name(const Text<16>& code);
    /// The page heading as it stands, for the engine to print on the next page.
    void write_heading(const Amount& balance, DayNumber on);

    ReportPrint& print_;
    const CostCentreLedgersSelection& selection_;
    ByteView conditions_;
    const CompanyRules rules_;
    const bool every_nature_;
    Hpcr heading_{};
    std::int32_t counter_ = 0;
    bool printed_an_account_ = false;
    std::set<RecordId> heads_told_; ///< the movements whose head could not be read, told to the user once

    // The account being printed.
    bool account_printed_ = false;
    bool centre_on_page_ = false;
    std::optional<Text<16>> centre_; ///< the centre that the last printed row belongs to
    Amount balance_;                 ///< its running balance
    Amount account_total_;
    // The centre whose rows are being read, and what its rows before the period come to.
    std::optional<Text<16>> read_centre_;
    Amount carried_;
    DayNumber carried_on_;
};

ErrorCode CentreLedgers::run() {
    // The firm's fields and the dates, kept in the heading's copy so that each later change keeps them.
    heading_.from = selection_.from;
    heading_.to = selection_.to;
    print_.header(heading_band, ConstRecordDescriptor(heading_));
    FVCopyMatchingFields(ConstRecordDescriptor(print_.record(heading_band)), RecordDescriptor(heading_));

    db::Scan<DBSKRecord> cards(AccountKey::by_code);
    if (!selection_.from_account.is_blank())
        cards.from(AccountKey::by_code(selection_.from_account));
    const bool has_to_account = !selection_.to_account.is_blank();
    while (const DBSKRecord* card = cards.next()) {
        if (print_.cancelled())
            return ER_PRINT_CANCELLED;
        print_.progress(++counter_);
        if (has_to_account && card->code > selection_.to_account)
            break;
        if (takes_part(*card))
            TRY(print_account(*card));
    }
    return cards.status();
}

void CentreLedgers::write_heading(const Amount& balance, DayNumber on) {
    // No balance to show before the centre has a row.
    heading_.balance_label = on.is_set() ? Text<8>("Saldo al") : Text<8>();
    heading_.balance_date = on;
    heading_.balance = balance;
    FVCopyMatchingFields(ConstRecordDescriptor(heading_), print_.record(heading_band));
}

bool CentreLedgers::takes_part(const DBSKRecord& card) const {
    if (card.level.get() != AccountLevel::SubAccount)
        return false;
    if (!every_nature_) {
        const std::optional<AccountNature> nature = get_dbsk_field78(card.code);
        if (nature != AccountNature::Costs && nature != AccountNature::Revenues)
            return false;
    }
    return match_record_filter(DBSKRecord::archive_code, bytes_of(card), conditions_);
}

db::KeyRange CentreLedgers::account_rows(const Text<10>& account) const {
    const bool centre_given = !selection_.centre.is_blank();
    if (!centre_given)
        return {CostMovementRowKey::by_account(account), CostMovementRowKey::by_account(account)};
    // "Tutti" with a centre runs from that centre through the ones after it.
    return {CostMovementRowKey::by_account(account, selection_.centre),
            selection_.centres == LedgerCentres::OnlyOne ? CostMovementRowKey::by_account(account, selection_.centre)
                                                         : CostMovementRowKey::by_account(account)};
}

ErrorCode CentreLedgers::print_account(const DBSKRecord& card) {
    FVCopyMatchingFields(ConstRecordDescriptor(card), RecordDescriptor(heading_));
    heading_.centre = Text<16>();
    heading_.centre_name = Text<40>();
    write_heading({}, {});
    account_printed_ = false;
    centre_.reset();
    read_centre_.reset();
    balance_ = account_total_ = carried_ = {};
    carried_on_ = {};

    db::Scan<DBRBRow> rows(CostMovementRowKey::by_account, account_rows(card.code));
    while (const DBRBRow* row = rows.next()) {
        if (read_centre_ != row->cost_centre) {
            read_centre_ = row->cost_centre;
            carried_ = {};
            carried_on_ = {};
        }
        DBMCRecord movement;
        if (const ErrorCode read = db::read(movement, row->head.master.get()); read.failed()) {
            // Each row of the movement reads its head again: the failure is told for the first.
            if (heads_told_.insert(row->head.master.get()).second)
                report_error_some(read);
            continue;
        }
        if (selection_.from.is_set() && row->date < selection_.from) {
            if (!selection_.period_only) {
                add_amount_cur(rules_, row->amount, carried_);
                carried_on_ = row->date;
            }
            continue;
        }
        if (!prints_row(*row, movement))
            continue;
        if ((centre_ != row->cost_centre && !begin_centre(*row)) || !print_row(*row, movement)) {
            TRY(rows.status());
            return ER_PRINT_CANCELLED;
        }
    }
    TRY(rows.status());
    return close_account() ? ok : ER_PRINT_CANCELLED;
}

bool CentreLedgers::prints_row(const DBRBRow& row, const DBMCRecord& movement) const {
    if (selection_.to.is_set() && row.date > selection_.to)
        return false;
    if (selection_.journal_only && movement.journal_entry.get() == 0)
        return false;
    return match_record_filter(DBMCRecord::archive_code, bytes_of(movement), conditions_);
}

bool CentreLedgers::begin_centre(const DBRBRow& row) {
    if (!account_printed_) {
        // Each account on a page of its own.
        if (printed_an_account_ && !print_.new_page())
            return false;
        centre_on_page_ = false;
        account_printed_ = true;
    } else if (!close_centre()) {
        return false;
    }
    static constexpr std::array together = {centre_band, row_band, centre_footer};
    if (PMCountBandsFitting(print_.job(), together) <= 0) {
        if (!print_.new_page())
            return false;
        centre_on_page_ = false;
    }
    const Text<40> name = centre_name(row.cost_centre);
    if (!centre_on_page_) {
        // The first centre of a page stands in its heading.
        heading_.centre = row.cost_centre;
        heading_.centre_name = name;
        write_heading(carried_, carried_on_);
        centre_on_page_ = true;
    } else {
        Rpc1 line{};
        line.centre = row.cost_centre;
        line.centre_name = name;
        line.balance = carried_;
        if (!print_.band(centre_band, line))
            return false;
    }
    centre_ = row.cost_centre;
    balance_ = carried_;
    return true;
}

bool CentreLedgers::print_row(const DBRBRow& row, const DBMCRecord& movement) {
    add_amount_cur(rules_, row.amount, balance_);
    Rpcr line{};
    FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(line));
    FVCopyMatchingFields(ConstRecordDescriptor(movement), RecordDescriptor(line));
    line.balance = balance_;
    if (!print_.band(row_band, line))
        return false;
    // A page that begins after this row goes on with this centre and balance.
    write_heading(balance_, row.date);
    return true;
}

bool CentreLedgers::close_centre() {
    Fpc1 footer{};
    footer.balance = balance_;
    add_amount_cur(rules_, balance_, account_total_);
    return print_.band(centre_footer, footer);
}

bool CentreLedgers::close_account() {
    if (!account_printed_)
        return true;
    if (!close_centre())
        return false;
    Fpcr footer{};
    footer.total = account_total_;
    if (!print_.band(account_footer, footer))
        return false;
    printed_an_account_ = true;
    return true;
}

Text<40> CentreLedgers::centre_name(const Text<16>& code) {
    TBCRRecord centre;
    if (db::value_or_reported(db::find(centre, CostCentreKey::by_code, code)) == 0)
        return Text<40>();
    return Text<40>(centre.description.trimmed());
}

} // namespace

CostCentreLedgersSelection read_cost_centre_ledgers_selection(const CostCentreLedgersData& options,
                                                              const CostCentreLedgersSelectionForm& form) {
    CostCentreLedgersSelection selection;
    selection.centres = options.which == static_cast<std::uint8_t>(LedgerCentres::OnlyOne) ? LedgerCentres::OnlyOne
                                                                                           : LedgerCentres::All;
    selection.journal_only = (options.options.get() & journal_only_box) != 0;
    selection.period_only = (options.options.get() & period_only_box) != 0;
    // The form's record starts as zeros: texts are padded with blanks, as the keys hold them.
    selection.centre = Text<16>(form.code.trimmed());
    selection.from_account = Text<10>(form.dcod.trimmed());
    selection.to_account = Text<10>(form.acod.trimmed());
    selection.from = form.ddat;
    selection.to = form.adat;
    return selection;
}

PrintOutcome print_cost_centre_ledgers(const CostCentreLedgersSelection& selection, ByteView conditions) {
    SystemStatus status;
    if (const ErrorCode read = db::read(status, db::current_company()); read.failed()) {
        report_error(read, "PACR"_cc);
        return PrintOutcome::Failed;
    }
    session().status = status;
    const ErrorCode cards = db::count(DBSKRecord::archive_code);
    ReportPrint print({.report = "PACR"_cc, .layout = "PACR"_cc, .total = cards.failed() ? 0 : cards.value()});
    if (!print.started())
        return print.outcome();
    CentreLedgers ledgers(print, selection, conditions, status);
    const ErrorCode result = ledgers.run();
    if (result.failed() && result != ER_PRINT_CANCELLED)
        note_print_failure(result, "PACR"_cc);
    return print.finish();
}
