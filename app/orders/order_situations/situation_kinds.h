// What the situations of the customers' and the suppliers' orders differ in (archives, keys, bands, the party of a
// row, the number shown), and what their prints share: which rows a selection keeps, and the records that a print
// reads again and again, each read once.
#pragma once

#include "app/fiscal/date_range.h"
#include "app/orders/order_numbers.h"
#include "app/orders/order_situations/order_situations.h"
#include "app/orders/situation_records.h"
#include "app/print/print_front.h"
#include "database/database.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

struct SituationBands {
    FourCharCode layout;
    FourCharCode report;
    FourCharCode rows_header;    ///< of the rows, and of the summary by article
    FourCharCode parties_header; ///< of the totals by party
    FourCharCode orders_header;  ///< of the totals by order
    FourCharCode dates_header;   ///< of the rows by delivery date
    FourCharCode party_head;
    FourCharCode row;
    FourCharCode article_total;
    FourCharCode total; ///< of an order or of a party
    FourCharCode party_foot;
    FourCharCode report_foot;        ///< after the party feet
    FourCharCode totals_report_foot; ///< after the totals by party or by order
    FourCharCode date_party_head;
    FourCharCode date_row;
    FourCharCode date_party_foot;
};

struct CustomerSituation {
    using Head = DBORRecord;
    using Row = DBRORow;
    static constexpr SituationBands bands{
        "LISO"_cc, "SIOR"_cc, "SOHD"_cc, "SOH2"_cc, "SOH3"_cc, "SOHX"_cc, "SOCF"_cc, "SORO"_cc,
        "SORZ"_cc, "SOR2"_cc, "SOFO"_cc, "SOF2"_cc, "SOF3"_cc, "SOCX"_cc, "SORX"_cc, "SOF4"_cc,
    };
    static constexpr auto by_party = Row::Key::by_customer;
    static constexpr auto by_party_and_article = Row::Key::by_customer_and_article;
    static const Text<6>& party(const Row& row) { return row.customer; }
    static std::int32_t shown_number(const Row& row) { return customer_order_number(row); }
    static const Text<4>& agent(const Head& head) { return head.agent; }
};

struct SupplierSituation {
    using Head = DBAQRecord;
    using Row = DBRARow;
    static constexpr SituationBands bands{
        "LISA"_cc, "SIAQ"_cc, "SAHD"_cc, "SAH2"_cc, "SAH3"_cc, "SAHX"_cc, "SACF"_cc, "SARA"_cc,
        "SARZ"_cc, "SAR2"_cc, "SAFO"_cc, "SAF2"_cc, "SAF3"_cc, "SACX"_cc, "SARX"_cc, "SAF4"_cc,
    };
    static constexpr auto by_party = Row::Key::by_supplier;
    static constexpr auto by_party_and_article = Row::Key::by_supplier_and_article;
    static const Text<6>& party(const Row& row) { return row.supplier; }
    static std::int32_t shown_number(const Row& row) { return supplier_order_number(row); }
};

/// Whether the row passes the selection's own bounds: its order confirmed (or unconfirmed ones asked for), its order
/// date, shown number and delivery date within their bounds, and fulfilled or not as asked.
template <class Kind>
bool within_selection(const OrderSituationSelection& selection, const typename Kind::Row& row) {
    const OrderRowFlags flags = row.flags.get();
    if (!selection.unconfirmed && !has(flags, OrderRowFlags::Counted))
        return false;
    if (!within(row.order_date, selection.from_date, selection.to_date) ||
        !within(Kind::shown_number(row), selection.from_number, selection.to_number) ||
        !within(row.expected_delivery, selection.from_delivery, selection.to_delivery))
        return false;
    return lists_row(selection.rows, flags);
}

/// A row that the cards list: of a confirmed order, not fulfilled, with something ordered.
template <class Row>
bool is_open_row(const Row& row) {
    const OrderRowFlags flags = row.flags.get();
    return has(flags, OrderRowFlags::Counted) && !has(flags, OrderRowFlags::Fulfilled) && !row.quantity.is_zero();
}

/// What a print writes into a band beside the fields of its records: the number the company shows, the order's date
/// and the row's net unit price that the band values it at. A total of several rows takes them empty.
struct SituationRowValues {
    Int32 order;
    DayNumber order_date;
    AmountPair net_price;

    static RecordLayout layout() {
        static constexpr FormField fields[] = {{"NORD"_cc, FieldType::Integer, 4, 0, 1},
                                               {"DTOR"_cc, FieldType::Date, 2, 4, 1},
                                               {"PNET"_cc, FieldType::CodedNumber, 16, 6, 1}};
        return {fields, sizeof(SituationRowValues)};
    }
};

template <class Kind>
SituationRowValues row_values(const typename Kind::Row& row) {
    return {.order = Kind::shown_number(row), .order_date = row.order_date, .net_price = row.net_unit_price};
}

/// Copies into the band what `values` shares with it, keeping the rest: a total band gathers its figures across the
/// rows and is cleared only once printed.
inline void copy_into(ReportPrint& print, FourCharCode band, ConstRecordDescriptor values) {
    FVCopyMatchingFields(values, print.record(band));
}

/// The row band of a row: the row, its order's head, its shown number and its net price.
template <class Kind>
void fill_row_band(ReportPrint& print, FourCharCode band, const typename Kind::Row& row,
                   const typename Kind::Head& head) {
    print.fill(band, row);
    copy_into(print, band, head);
    copy_into(print, band, row_values<Kind>(row));
}
