// The VAT data of the year: the deferred VAT items unlinked from the journal entries that made them, and the yearly
// VAT figures of the customers, suppliers and registers moved on when the VAT year closes.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"

class ProgressBox;

// Unlinking ("Scollegamento IVA Differita")

struct DeferredVatUnlinking {
    int unlinked = 0; ///< items and rows whose link was cleared
    int failed = 0;   ///< items and rows that could not be written, or a scan that broke off; each is logged
};

/// Asks whether to unlink; false for an empty or reversed period, or when the user says no.
bool confirm_unlink_deferred_vat(DayNumber from, DayNumber to);

/// Clears the journal link of every deferred VAT item whose VAT date, and of every collection row whose chargeability
/// date, lies in the period. A failed write is logged on the server and counted, and the others go on.
DeferredVatUnlinking unlink_deferred_vat(DayNumber from, DayNumber to, ProgressBox* progress = nullptr);

// The year roll

/// What each customer and supplier collected for the year after the VAT year becomes the VAT year's, and the
/// following year starts empty; each register's last protocol of the following year becomes the VAT year's. Called
/// by the closing of the VAT year, in its transaction: every record is written or none (nested in the caller's
/// transaction, when it has one).
ErrorCode roll_vat_year_data();

/// The command UIVD, a print window.
void register_vat_year();
