// The archive of open items as a list: each item with its customer's or supplier's name and then its rows, in the
// order that the archive's list shows. The check of the balances lists only the items whose balance in euro is not
// what their balance in lire converts to.
#include "app/ledger/open_item_prints/open_item_statements.h"
#include "app/print/print_front.h"
#include "app/shell/archive_desc.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/rules/amounts.h"
#include "resources/ledger/open_item_statements.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int by_document_key = 2;

/// The key that the archive's list is sorted by, or the code's when the list was never opened.
int list_key() {
    const ArchiveDesc* archive = find_archive_desc(DBPARecord::archive_code);
    return archive != nullptr && archive->list.key_number > 0 ? archive->list.key_number : by_document_key;
}

class ArchiveList {
public:
    ArchiveList(ReportPrint& print, const OpenItemsSelection& selection)
        : print_(print), selection_(selection), rules_(company_rules()) {}

    /// False once the print was cancelled.
    bool take(const DBPARecord& item, RecordId id);

private:
    bool print_item(const DBPARecord& item, RecordId id);
    bool print_balance_check(const DBPARecord& item);

    ReportPrint& print_;
    const OpenItemsSelection& selection_;
    const CompanyRules rules_;
    ItemParty parties_;
};

bool ArchiveList::take(const DBPARecord& item, RecordId id) {
    if (!selection_.within_codes(item.party) || !selection_.within_dates(item.document_date))
        return true;
    if (!passes_item_filters(selection_, item, parties_.find(item.party)))
        return true;
    return selection_.has(OpenItemsOptions::CurrencyCheck) ? print_balance_check(item) : print_item(item, id);
}

bool ArchiveList::print_item(const DBPARecord& item, RecordId id) {
    bands::paar::Rapa head{};
    FVCopyMatchingFields(ConstRecordDescriptor(item), RecordDescriptor(head));
    if (const DBCFRecord* party = parties_.find(item.party))
        head.description = Text<24>(party->name.trimmed());
    if (!print_.band("RAPA"_cc, head))
        return false;

    std::vector<DBRPRow> rows;
    if (!read_item_rows(id, rows))
        return false;
    // The due dates of preset instalments stand beside the rows.
    const std::vector<InstalmentEntry> instalments = preset_instalments(item);
    const std::size_t lines = std::max(rows.size(), instalments.size());
    for (std::size_t k = 0; k < lines; ++k) {
        bands::paar::Rap2 line{};
        if (k < rows.size()) {
            const DBRPRow& row = rows[k];
            FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(line));
            if (has(row.flags.get(), OpenItemRowFlags::Decreases))
                negate_amount_pair(line.amount);
        }
        if (k < instalments.size()) {
            line.due = instalments[k].due;
            line.instalment = instalments[k].amount;
        }
        if (!print_.band("RAP2"_cc, line))
            return false;
    }
    return true;
}

bool ArchiveList::print_balance_check(const DBPARecord& item) {
    const Amount difference = euro_balance_difference(rules_, item.balance);
    if (difference.is_zero())
        return true;
    bands::paar::Raps line{};
    FVCopyMatchingFields(ConstRecordDescriptor(item), RecordDescriptor(line));
    line.difference = difference;
    return print_.band("RAPS"_cc, line);
}

} // namespace

Amount euro_balance_difference(const CompanyRules& rules, const AmountPair& balance) {
    // In euro's decimals, whichever currency the year is kept in.
    AmountPair difference{{}, balance.second};
    subtract_amount_pair(rules, {{}, convert_amount_to_c2(rules, balance.first)}, difference);
    return difference.second;
}

void print_open_items_archive(const OpenItemsSelection& selection) {
    ReportPrint print({.report = "LIPA"_cc, .layout = "PAAR"_cc, .total = open_item_count()});
    if (!print.started())
        return;
    bands::paar::Hapa header{};
    header.from = selection.from;
    header.to = selection.has_to_date() ? selection.to : DTToday();
    print.header(header);

    const int key = list_key();
    db::ByteScan items(DBPARecord::archive_code, key);
    // In the order of the codes the scan begins at the first code asked for and ends past the last.
    if (key == by_document_key)
        items.from(OpenItemKey::by_document(selection.from_code));
    ArchiveList list(print, selection);
    DBPARecord item{};
    std::int32_t examined = 0;
    while (items.next(writable_bytes_of(item))) {
        print.progress(++examined);
        if (print.cancelled())
            break;
        if (key == by_document_key && item.party > selection.to_code)
            break;
        if (!list.take(item, items.id()))
            break;
    }
    if (const ErrorCode status = items.status(); status.failed())
        report_error(status, "LIPA"_cc);
    (void)print.finish();
}
