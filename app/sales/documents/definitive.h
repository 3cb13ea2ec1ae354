// A fiscal document made definitive: stored with its number and the definitive flag, with the type's counter, its
// journal entries with their open items and its bills, in one transaction. Either all of it is stored or none, so no
// number is used twice or skipped and no document is posted twice. The document window's print and the batch prints
// share it.
//
//     DefinitiveDocument document{.id = id, .head = head, .rows = rows};
//     if (ask_definitive_warnings(document, numbering.next_number()) != 0)   // before, outside the transaction
//         return;
//     const DefinitiveOutcome outcome = store_definitive_document(document, numbering);
//     unlock_tbtd_numbering(numbering, outcome.number_used(), head.date);
//     tell_definitive_outcome(document, outcome);
#pragma once

#include "app/sales/documents/numbering.h"
#include "app/sales/posting/document_posting.h"
#include "database/types.h"
#include "records/sales/dbdf.h"

#include <cstdint>
#include <functional>
#include <vector>

/// A stored document about to take its number, as read under its lock.
struct DefinitiveDocument {
    RecordId id = 0;
    DBDFRecord head{};
    std::vector<DBRIRow> rows;
    /// In the customer edition, a delivery note whose first row came from a customer order writes its number and date
    /// into that order (ADDT).
    bool links_order = false;
    /// What else belongs to the document's transaction (the marks on the notes that a deferred invoice takes, and
    /// their movements), run after the document is stored with its number; its failure fails the whole.
    std::function<ErrorCode(const DBDFRecord& stored)> also;
};

/// The head as it is stored once definitive: the number given and the definitive flag.
DBDFRecord definitive_head(const DBDFRecord& head, std::int32_t number);

/// The checking request of the document with its number and flag, as its store will send it: a refusal, or ok after
/// the user went on past its warnings (and those of its stock movement). Shows what it finds; for before the
/// transaction, since no box may wait inside one. ER_CANCELLED when the user chose "Correggi".
ErrorCode ask_definitive_warnings(const DefinitiveDocument& document, std::int32_t number);

/// What store_definitive_document did.
struct DefinitiveOutcome {
    ErrorCode result = ok;
    std::int32_t number = 0;              ///< the number given
    bool committed = false;               ///< everything is stored
    DocumentPostingFailure posting;       ///< what stopped the posting or the bills, to be told after the transaction
    FourCharCode failed_step = "CODF"_cc; ///< the write that failed, for the report

    /// The number to release the type's lock with: 0 unless everything is stored.
    std::int32_t number_used() const { return committed ? number : 0; }
};

/// In one transaction: the document stored by its update request with the lock's next number and the definitive
/// flag (the layer gives the number to its stock movement and lot movement and corrects the customer's exposure), the
/// order link, the type's counter, the journal entries of the kinds that are posted and the bills of those that have
/// them (not credit notes), then `also`. Any failure rolls back all of it. Shows nothing and asks nothing.
DefinitiveOutcome store_definitive_document(DefinitiveDocument& document, NumberingLock& numbering);

/// After the transaction: the failure journalled as CODF (phase 0x80000000) with the number, the type and the error,
/// what stopped the posting or the bills told, naming the document, and any other failure shown; a success
/// journalled as CODF (phase 0x8000000).
void tell_definitive_outcome(const DefinitiveDocument& document, const DefinitiveOutcome& outcome);

/// ADDT: the delivery note's number and date written into the customer order with that internal number; nothing when
/// there is none. Inside the document's transaction.
ErrorCode write_order_delivery_note(std::int32_t order, std::int32_t number, DayNumber date);

/// Installs the definitive print on the fiscal document window's "Stampa": the document saved, locked and printed with
/// the next number of its type, and on "Sì" made definitive as above; a definitive document is printed again as it is.
void register_definitive_print();
