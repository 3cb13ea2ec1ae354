// The kinds of the open-items print that this part of the ledger prints, and the scan that its statements share.
#include "app/ledger/open_item_prints/open_item_statements.h"

#include "app/print/print_front.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"

std::int32_t open_item_count() { return std::max(0, db::count(DBPARecord::archive_code).value()); }

// The pointer leads into this object and holds only until a call with another code. Before the
// first call no code is held, so even a blank one is looked up.
const DBCFRecord* ItemParty::find(const Text<6>& code) {
    if (code_ != code) {
        // Kept before the read, so that a missing party is not searched again for its other items.
        code_ = code;
        party_.emplace();
        if (db::value_or_reported(db::find(*party_, PartyKey::by_code, code)) == 0)
            party_.reset();
    }
    return party_ ? &*party_ : nullptr;
}

bool read_item_rows(RecordId item, std::vector<DBRPRow>& rows) {
    if (const ErrorCode read = db::read_rows(rows, item); read.failed()) {
        report_error(read, "LIPA"_cc);
        return false;
    }
    return true;
}

bool scan_party_items(ReportPrint& print, const OpenItemsSelection& selection, char letter,
                      const std::function<bool(const ScannedItem&)>& take) {
    Text<6> start = selection.from_code;
    // Suppliers start at F at the earliest: a blank from code or C00100 becomes F, which skips the
    // customers, while F00010 stays as typed.
    if (letter == 'F' && start.view() < std::string_view("F"))
        start = Text<6>("F");
    db::Scan<DBPARecord> items(OpenItemKey::by_document);
    items.from(OpenItemKey::by_document(start));

    ItemParty parties;
    std::int32_t examined = 0;
    bool completed = true;
    for (const DBPARecord& item : items) {
        print.progress(++examined);
        if (print.cancelled()) {
            completed = false;
            break;
        }
        const char first = item.party[0];
        // Customers come before suppliers: a code past the letter ends the customers, and the suppliers' scan
        // passes over what follows them.
        if (first != letter) {
            if (letter == 'C' && first > letter)
                break;
            continue;
        }
        // Codes only rise along the scan, which began at the from code, so the first one outside
        // the range is past its end. The date test below can only skip, because the next item may
        // still be in range.
        if (!selection.within_codes(item.party))
            break;
        if (!selection.within_dates(item.document_date))
            continue;
        // Looked up after the code and date tests, so parties whose items all fall outside them
        // are never read.
        const DBCFRecord* known = parties.find(item.party);
        if (!passes_item_filters(selection, item, known))
            continue;
        // The item is handed over by reference and the party by pointer, so a routine that needs
        // either after its call must copy it.
        if (!take({.item = item, .id = items.id(), .party = known})) {
            completed = false;
            break;
        }
    }
    // A failed read ends the loop just as the last item does; only the status tells them apart.
    if (const ErrorCode status = items.status(); status.failed()) {
        report_error(status, "LIPA"_cc);
        return false;
    }
    return completed;
}

void register_open_item_statements() {
    add_open_items_report(OpenItemsReport::Archive, print_open_items_archive);
    add_open_items_report(OpenItemsReport::CustomerStatement,
                          [](const OpenItemsSelection& selection) { print_account_statement(selection, 'C'); });
    add_open_items_report(OpenItemsReport::SupplierStatement,
                          [](const OpenItemsSelection& selection) { print_account_statement(selection, 'F'); });
    add_open_items_report(OpenItemsReport::SupplierBankSchedule, print_bank_schedule);
    add_open_items_report(OpenItemsReport::SupplierPayments, [](const OpenItemsSelection& selection) {
        print_supplier_list(selection, SupplierList::Payments);
    });
    add_open_items_report(OpenItemsReport::SupplierInvoices, [](const OpenItemsSelection& selection) {
        print_supplier_list(selection, SupplierList::Invoices);
    });
}
