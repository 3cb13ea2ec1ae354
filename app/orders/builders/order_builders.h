// Fiscal documents, stock movements and supplier orders built from a head and a list of rows, without any window: the
// batch fulfilment, the purchase order generation and the imports store what they make through these. Each works in
// buffers of its own, so a record open in its window is never touched; the database's rules number, post and move
// stock when the record is stored.
#pragma once

#include "database/types.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/supplier_order_marks.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// The rows of one record to be built, in their order; they grow past any page of the windows.
using DocumentRowList = std::vector<DBRIRow>;
using MovementRowList = std::vector<DBRMRow>;
using SupplierOrderRowList = std::vector<DBRARow>;

/// What a builder stored: the record's id and its internal number, which the imports keep.
struct BuiltRecord {
    RecordId id = 0;
    std::int32_t number = 0;
};

/// The dates a run gives what it makes from orders: the document's, and the start of its transport.
struct GenerationDates {
    DayNumber document;
    DayNumber transport;
    TimeOfDay transport_time = no_time;
};

/// Stores a document and its rows (numbered 1..n here) as one request; the check first, which stores nothing when it
/// refuses. 0 also when the database only warned; else its refusal.
ErrorCode genera_dbdf_from_rowlist(const DBDFRecord& head, std::span<const DBRIRow> rows, BuiltRecord* built = nullptr);

/// The same for a stock movement, whose head first takes the zone of its customer or supplier and the kind of its
/// causal; its rows take the head's date.
ErrorCode genera_dbmv_from_rowlist(const DBMVRecord& head, std::span<const DBRMRow> rows, BuiltRecord* built = nullptr);

/// A document's head from a customer's order; `head` has been cleared by the caller. A number of 0 proposes the next
/// one of the order's document type, which its definitive print confirms.
void build_dbdf_head_from_dbor(const DBORRecord& order, DBDFRecord& head, DayNumber document_date,
                               DayNumber transport_date, TimeOfDay transport_time, std::int32_t number,
                               DocumentFlags flags);

/// A document row from an order row: with a quantity, the quantity and the fiscal quantity are that one.
void build_dbri_row_from_dbro(const DBRORow& order_row, DBRIRow& row, const std::optional<Quantity>& quantity);

/// Appends the document row of an order row delivering `delivered`.
void append_dbri_row_from_dbro(const DBORRecord& order, const DBRORow& order_row, const Quantity& delivered,
                               DocumentRowList& rows);

/// Appends the movement row of an order row delivering `delivered`, which is also what moves stock.
void append_dbrm_row_from_dbro(const DBORRecord& order, const DBRORow& order_row, const Quantity& delivered,
                               RecordId article_id, MovementRowList& rows);

/// Appends the text rows that name the order, as the company asks for them; how many.
int append_order_reference_rows(const DBORRecord& order, DocumentRowList& rows);

/// A document from an order's head and the rows given, its total and instalments worked out from those rows.
ErrorCode create_document_from_order(const DBORRecord& order, const GenerationDates& dates,
                                     std::span<const DBRIRow> rows, BuiltRecord* built = nullptr);

/// A stock movement from an order's head and the rows given.
ErrorCode create_movement_from_order(const DBORRecord& order, const GenerationDates& dates,
                                     std::span<const DBRMRow> rows, BuiltRecord* built = nullptr);

/// What a run makes of an order's rows: a fiscal document, or a stock movement.
enum class GenerationTarget { Movement, Document };

/// The rows of one order for either target; only those of the target are read.
struct OrderRowsToGenerate {
    DocumentRowList document;
    MovementRowList movement;
};

/// create_document_from_order or create_movement_from_order, by the target.
ErrorCode generate_from_order_rows(const DBORRecord& order, const GenerationDates& dates, GenerationTarget target,
                                   const OrderRowsToGenerate& rows, BuiltRecord* built = nullptr);

struct SupplierOrderToBuild {
    Text<6> supplier;
    Text<2> document_type;
    DayNumber date;
    DayNumber expected_delivery;
    Text<6> destination; ///< blank: the company's own address
    Text<6> invoicing;   ///< blank: none
    Text<16> agreement;  ///< blank: none
    Text<40> contact;    ///< blank: none
    Text<2> deposit;     ///< blank: the causal's entry deposit
    SupplierOrderOptions options = SupplierOrderOptions::None;
};

/// A supplier order from its supplier's record and the rows given, stored unconfirmed unless the options number it.
/// A refused check is shown and returned; a missing type, supplier or destination returns the lookup's failure.
ErrorCode genera_dbaq_from_rowlist(const SupplierOrderToBuild& order, std::span<const DBRARow> rows,
                                   BuiltRecord* built = nullptr);
