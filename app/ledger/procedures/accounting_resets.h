// The year's maintenance procedures of the accounting archives: clearing the progressive figures, removing the closed
// open items, purging old records and reconciling the customers' and suppliers' cards with their open items.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <functional>

/// The archives that "Azzeramenti Contabili" clears, by the bits of its check boxes.
namespace reset_groups {
inline constexpr std::uint32_t account_cards = 1; ///< the sub-accounts' totals and openings
inline constexpr std::uint32_t parties = 2;       ///< the customers' and suppliers' totals, openings and VAT lists
inline constexpr std::uint32_t vat_summaries = 4; ///< the twelve amounts of every VAT summary
} // namespace reset_groups

/// Clears the progressive figures of one archive (`DBSK`, `DBCF` or `TBPI`) in one transaction, so that a failure
/// leaves the archive as it was; a card archive's run is recorded in the server journal. `step` hears each record.
ErrorCode reset_archive_progressives(FourCharCode archive, const std::function<void()>& step = {});

/// The records that a reset of the groups reads, for the progress.
std::int32_t count_reset_records(std::uint32_t groups);

/// The resets of the ticked groups, after the user agreed, in the order account cards, customers and suppliers, VAT
/// summaries; an archive that fails is told and the others are still cleared. The first failure.
ErrorCode run_accounting_resets(std::uint32_t groups);

/// This client's one long operation, from the end of a procedure's print until its writes are done.
class ClientStateScope {
public:
    explicit ClientStateScope(FourCharCode code);
    ~ClientStateScope();
    ClientStateScope(const ClientStateScope&) = delete;
    ClientStateScope& operator=(const ClientStateScope&) = delete;
    /// False when another operation runs: it has been told.
    bool declared() const { return declared_; }

private:
    bool declared_;
};

/// The four windows of these procedures and their commands.
void register_year_resets();
