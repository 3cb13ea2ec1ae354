// What tells the situations of the customers' orders from those of the suppliers': the archives and keys, the report
// codes, the bands of their layouts and the fields that the report writes itself.
#pragma once

#include "app/orders/order_numbers.h"
#include "database/posting/orders/order_rows.h"
#include "framework/runtime/four_char_code.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"

// Holds only types and static members, so it serves as a template argument: print_movements<Side>
// takes Head, kind, order_number_field and number() from it by name. SupplierSituationSide offers
// the same names, and a member that such a template uses must exist in both.
struct CustomerSituationSide {
    using Row = DBRORow;
    using Head = DBORRecord;
    static constexpr FourCharCode head_archive = DBORRecord::archive_code;
    static constexpr auto by_article = CustomerOrderRowKey::by_article;
    static constexpr FourCharCode report = "SIAO"_cc;
    /// What the print of an article's card sets its job up with.
    static constexpr FourCharCode card_dialog = "SIOR"_cc;
    static constexpr FourCharCode layout = "LSAO"_cc;
    static constexpr FourCharCode page_header = "SAOH"_cc;
    static constexpr FourCharCode article_head = "SAOM"_cc;
    static constexpr FourCharCode row_band = "SAOR"_cc;
    static constexpr FourCharCode party_line = "SAOZ"_cc;
    static constexpr FourCharCode article_foot = "SAOF"_cc;
    static constexpr FourCharCode report_foot = "SAO2"_cc;
    static constexpr FourCharCode order_number_field = "NORD"_cc;
    static constexpr FourCharCode order_date_field = "ORDT"_cc;
    static constexpr FourCharCode party_field = "ORCF"_cc;
    static constexpr FourCharCode net_price_field = "PNET"_cc;
    // The movement print ORs kind.link_bit into the order's internal number, and the result is the
    // reference by which it finds the stock movement rows.
    static constexpr db::OrderKind kind = db::customer_orders;

    // The reference points into the row and lasts no longer than it does; copy the code to keep it
    // past the next row of a scan.
    static const Text<6>& party(const Row& row) { return row.customer; }
    static std::int32_t number(const Row& row) { return customer_order_number(row); }
    // The number to show, not the key: the movement print writes this one in its heading but
    // searches with order.head.number.
    static std::int32_t number(const Head& head) { return customer_order_number(head); }
};

struct SupplierSituationSide {
    using Row = DBRARow;
    using Head = DBAQRecord;
    static constexpr FourCharCode head_archive = DBAQRecord::archive_code;
    static constexpr auto by_article = SupplierOrderRowKey::by_article;
    static constexpr FourCharCode report = "SIAA"_cc;
    static constexpr FourCharCode card_dialog = "SIAQ"_cc;
    static constexpr FourCharCode layout = "LSAA"_cc;
    static constexpr FourCharCode page_header = "SAAH"_cc;
    static constexpr FourCharCode article_head = "SAAM"_cc;
    static constexpr FourCharCode row_band = "SAAR"_cc;
    static constexpr FourCharCode party_line = "SAAZ"_cc;
    static constexpr FourCharCode article_foot = "SAAF"_cc;
    static constexpr FourCharCode report_foot = "SAA2"_cc;
    static constexpr FourCharCode order_number_field = "NORD"_cc;
    // The date and the party have other field codes than on the customers' side, while NORD and
    // PNET are common to both.
    static constexpr FourCharCode order_date_field = "AQDT"_cc;
    static constexpr FourCharCode party_field = "AQCF"_cc;
    static constexpr FourCharCode net_price_field = "PNET"_cc;
    // Its is_supplier makes the movement print swap the page header for the supplier's heading
    // band.
    static constexpr db::OrderKind kind = db::supplier_orders;

    static const Text<6>& party(const Row& row) { return row.supplier; }
    static std::int32_t number(const Row& row) { return supplier_order_number(row); }
    static std::int32_t number(const Head& head) { return supplier_order_number(head); }
};
