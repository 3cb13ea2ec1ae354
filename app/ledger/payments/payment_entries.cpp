// What a run of payment orders pays: the transfers of the bank file, one to each run of lines of a supplier, and the
// journal entries of the payment and of the bank's charges.
#include "app/ledger/journal/procedure_entries.h"
#include "app/ledger/payments/payment_orders.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "records/rules/rounding.h"

#include <cstdio>

namespace {

/// The date as the bank and the journal read it in a description: ddmmyyyy.
std::string eight_digit_date(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    char text[16];
    // The remainders keep each part to its width, so the text has eight digits: 5 March 2024 gives
    // 05032024.
    std::snprintf(text, sizeof text, "%02d%02d%04d", date.day % 100, date.month % 100, date.year % 10000);
    return text;
}

/// Adds the piece while the description stays within its length; false once a piece did not fit.
bool append_piece(std::string& description, std::string_view piece) {
    if (description.size() + piece.size() > payment_description_length)
        return false;
    description += piece;
    return true;
}

// The first piece that does not fit ends the description: the || chain skips the line's other
// pieces, and full keeps out later lines, even short ones that would fit. Pieces already added
// stay, so the last line may show its document without its date.
void describe_line(std::string& description, bool& full, const PaymentLine& line) {
    full = full || !append_piece(description, line.document.view()) ||
           !append_piece(description, eight_digit_date(line.document_date)) || !append_piece(description, "-") ||
           !append_piece(description, line.traceability.trimmed());
}

} // namespace

// Only neighbouring lines are joined: suppliers A, A, B, A give three groups, two of them for A,
// so the order of the lines decides how many transfers there are.
PaymentTransfers group_payment_transfers(std::span<const PaymentLine> lines, bool pays_only_transfers) {
    PaymentTransfers transfers;
    for (std::size_t first = 0; first < lines.size();) {
        std::size_t end = first;
        CbiTransferEntry entry{.supplier = lines[first].supplier};
        bool full = false;
        for (; end < lines.size() && lines[end].supplier == entry.supplier; ++end) {
            // The sum goes on after the description is full. A negative line lowers it: 100 and
            // -30 give 70.
            add_amount_2dec(lines[end].amount.second, entry.amount);
            if (!full)
                describe_line(entry.description, full, lines[end]);
        }
        // A group that comes to zero or less gets no transfer. Its lines still count as paid,
        // unless pays_only_transfers is set: then they are left out and the supplier is named once
        // in left_out.
        const bool stored = entry.amount.is_positive();
        if (stored || !pays_only_transfers)
            transfers.paid.insert(transfers.paid.end(), lines.begin() + first, lines.begin() + end);
        if (stored)
            transfers.entries.push_back(std::move(entry));
        else if (pays_only_transfers &&
                 std::ranges::find(transfers.left_out, entry.supplier) == transfers.left_out.end())
            transfers.left_out.push_back(entry.supplier);
        first = end;
    }
    return transfers;
}

// A causal of up to 5 characters stays whole, as 5 + 19 = 24; a longer one is cut to 5, so
// PAGAMENTO becomes PAGAM.
Text<24> payment_row_description(std::string_view causal, const Text<10>& document, DayNumber date) {
    // The document and its date take 19 characters; a longer causal gives way to them.
    std::string text(causal.substr(0, causal.size() + 19 > 24 ? 5 : causal.size()));
    const std::string_view number = document.trimmed();
    // The space goes in only if everything still fits: after PAGAM, a document of 9 characters
    // makes 5 + 1 + 9 + 1 + 8 = 24 and gets it, one of 10 does not.
    if (!text.empty() && text.back() != ' ' && text.size() + 1 + number.size() + 1 + 8 <= 24)
        text += ' ';
    text += number;
    text += ' ';
    text += eight_digit_date(date);
    return Text<24>(std::string_view(text).substr(0, 24));
}

namespace {

// Used for both the payment and the charges. The previous-year flag comes from the same ground as
// in entry_row, so head and rows agree on the year.
DBPNRecord entry_head(const PaymentPostingGround& ground, const Text<4>& causal) {
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = ground.date;
    head.document_date = ground.date;
    head.causal = causal;
    head.document_number = Text<10>("AUTO");
    EntryFlags flags = EntryFlags::General | EntryFlags::ByProcedure;
    if (ground.previous_year)
        flags = flags | EntryFlags::PreviousYear;
    head.flags = flags;
    head.payment_state = PaymentState::Normal;
    return head;
}

DBRNRow entry_row(const PaymentPostingGround& ground) {
    DBRNRow row{};
    row.date = ground.date;
    row.flags = ground.previous_year ? EntryRowFlags::General | EntryRowFlags::PreviousYear : EntryRowFlags::General;
    return row;
}

} // namespace

// Each line debits its supplier against "#", and a last row credits the bank with the total
// against "#". The total is summed from the amounts already put in the rows, so both sides are in
// the ground's currency.
PaymentEntry build_payment_entry(const PaymentPostingGround& ground, std::span<const PaymentLine> lines) {
    PaymentEntry entry{.head = entry_head(ground, ground.causal)};
    const std::string_view causal = ground.causal_description.trimmed();
    Amount total;
    for (const PaymentLine& line : lines) {
        DBRNRow row = entry_row(ground);
        row.debit = Text<10>(line.supplier.view());
        row.credit = Text<10>("#");
        row.debit_amount = half_of(line.amount, ground.currency);
        row.description = payment_row_description(causal, line.document, line.document_date);
        row.open_item = Text<12>(std::string(line.year.view()) + std::string(line.document.view()));
        total = rounded_sum(ground.decimals, total, row.debit_amount);
        entry.rows.push_back(row);
    }
    DBRNRow bank = entry_row(ground);
    bank.debit = Text<10>("#");
    bank.credit = ground.bank_account;
    bank.credit_amount = total;
    bank.description = Text<24>(causal.substr(0, 24));
    entry.rows.push_back(bank);
    return entry;
}

std::optional<PaymentEntry> build_charges_entry(const PaymentPostingGround& ground) {
    // Without an amount, a causal and an account there is no charges entry, and
    // post_payment_entries stores the payment alone.
    if (ground.charges.is_zero() || ground.charges_causal.is_blank() || ground.charges_account.is_blank())
        return std::nullopt;
    PaymentEntry entry{.head = entry_head(ground, ground.charges_causal)};
    DBRNRow row = entry_row(ground);
    row.debit = ground.charges_account;
    row.credit = ground.bank_account;
    // One row names both accounts, so it carries the same amount on each side.
    row.debit_amount = row.credit_amount = ground.charges;
    entry.rows.push_back(row);
    return entry;
}

ErrorCode post_payment_entries(const ArchiveDesc& journal, const PaymentEntry& payment,
                               const std::optional<PaymentEntry>& charges) {
    // Declared outside the lambda, so that it outlives the transaction and can be told afterwards.
    ProcedureEntryFailure failure;
    const ErrorCode posted = [&]() -> ErrorCode {
        // Both entries share one transaction: if either cannot be stored, the lambda returns
        // before the commit, so the payment is not committed without its charges.
        db::Transaction transaction;
        TRY(store_procedure_entry(journal, payment.head, payment.rows, failure));
        if (charges)
            TRY(store_procedure_entry(journal, charges->head, charges->rows, failure));
        return transaction.commit();
    }();
    // Only now that the transaction has ended may a box wait for the user.
    tell_procedure_entry_failure(failure);
    return posted;
}
