// The till receipts whose stock movements wait for a quiet moment: the till stores a receipt at once and leaves its
// movements to the idle time, so that the customer is not kept waiting.
#pragma once

#include "framework/runtime/error.h"
#include "records/core/tbmf.h"
#include "records/sales/dbsn.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

/// No more receipts wait at once: the next one posts those that wait first.
inline constexpr std::size_t largest_pending_receipts = 32;

/// The bit of the workstation's receipt options that leaves the movements of a receipt to the idle time.
inline constexpr std::int16_t receipt_movements_at_idle = 0x2;

/// Posts movement rows of one receipt as stock movements, on the till that issued it; the point of sale registers it.
using ReceiptMovementsProc =
    std::function<ErrorCode(std::span<const MovementRowEntry> rows, const DBSNRecord& receipt, const TBMFRecord& till)>;
void register_receipt_movements(ReceiptMovementsProc procedure);

/// The till calls it for each receipt it has stored. Without the idle posting on, or anybody to post, it keeps nothing.
void add_pending_receipt(std::uint32_t receipt);

/// The numbers that wait, in the order issued; the list is empty afterwards.
std::vector<std::uint32_t> take_pending_receipts();
std::size_t pending_receipt_count();

/// Posts the movements of every receipt that waits, at idle time and at logout.
void post_pending_receipts();

/// Unloads for what was sold, then loads for what was returned; the receipt's number becomes the last one posted.
/// A failure is reported, and a receipt that is no longer stored is passed over. Nothing is posted while nobody
/// has registered the posting.
void post_pending_receipt(std::uint32_t receipt);
