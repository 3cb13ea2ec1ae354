/*
 * Turns the sides of a journal row into fixed-width records and writes them as tab-separated
 * lines. A blank record takes the entry's fields first, then each printed side in turn fills in
 * its account, amounts and balance and is copied out. The writer goes through open, write and
 * finish in that order and carries one failure through all three, so its caller needs to look at
 * the result only at the end.
 */
#include "app/fiscal/journal_list/flat_file.h"

#include "framework/runtime/dates.h"

#include <algorithm>
#include <string>

namespace {

// The order has to follow flat_file_widths and Field. The compiler checks only the count, so a
// swapped pair would put a heading over the wrong column.
constexpr std::array<std::string_view, 12> field_names = {
    "MOPN \\ Numero interno",  "MOND \\ Numero Documento",     "RNXX \\ Codice PdC",
    "RNID \\ Importo Dare",    "RNIA \\ Importo Avere",        "RNSA \\ Saldo",
    "MODC \\ Data Competenza", "MODT \\ Data Registrazione",   "MODD \\ Data Documento",
    "MOCA \\ Cod. Causale",    "RBCR \\ Cod. Centro di Costo", "RNCF \\ Cod. Cliente-Forn.",
};

enum Field : std::size_t {
    number_field,
    document_field,
    account_field,
    debit_field,
    credit_field,
    balance_field,
    competence_date_field,
    registration_date_field,
    document_date_field,
    causal_field,
    cost_centre_field,
    party_field,
};

// The widths before a field add up to its offset: debit_field is 3, so it starts at 10 + 10 + 10 =
// 30, and balance_field at 60.
constexpr std::size_t field_start(std::size_t field) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < field; ++i)
        start += flat_file_widths[i];
    return start;
}
// Changing a width without the record size stops the build; two widths exchanged keep the sum of
// 125 and pass.
static_assert(field_start(flat_file_widths.size()) == flat_file_record_size);

// The span points into the record itself, so writing to it changes the record, and it must not
// outlive it.
std::span<char> field_of(FlatFileRecord& record, Field field) {
    return std::span(record).subspan(field_start(field), flat_file_widths[field]);
}

// Text longer than the field is cut without an error. The result counts the characters of the text
// that were written, not the padding.
std::size_t put_text(std::span<char> field, std::string_view text) {
    const std::size_t length = std::min(text.size(), field.size());
    // The whole field is blanked first because the credit side is written over the debit side: a
    // shorter text must not leave the end of the longer one behind.
    std::ranges::fill(field, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // A line is one record of tab-separated fields: a tab or a line end inside a text would break it.
        field[i] = c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    }
    return length;
}

/// An entry without the date, a general one without its document's, has zeros: what reads back as no date.
void put_date(FlatFileRecord& record, Field field, DayNumber day) {
    (void)put_text(field_of(record, field),
                   day.is_set() ? DTDateToText(day, DateText::Digits | DateText::FullYear) : "00000000");
}

bool is_party_code(const Text<10>& account) {
    const std::string_view code = account.view();
    return !code.empty() && (code[0] == 'C' || code[0] == 'F');
}

/// One side: its account and, for a customer or supplier, its code; its amount in its own column, "0" in the other,
/// and the balance, negative for a credit unless the account is of costs or revenues, where a debit is negative.
void fill_side(FlatFileRecord& record, const Text<10>& account, const Amount& amount, bool debit,
               const IncomeStatementAccount& income_statement) {
    (void)put_text(field_of(record, account_field), account.trimmed());
    // Stays false for a customer or supplier, and for every account when the caller passes no
    // function.
    bool counts_reversed = false;
    if (is_party_code(account))
        (void)put_text(field_of(record, party_field), account.trimmed().substr(0, flat_file_widths[party_field]));
    else
        counts_reversed = income_statement && income_statement(account);
    (void)format_amount_field(amount, field_of(record, debit ? debit_field : credit_field));
    (void)put_text(field_of(record, debit ? credit_field : debit_field), "0");
    // A credit of 100 gives -100 on an ordinary account, where false equals false, and 100 on a
    // revenue account. A debit of 100 gives 100 and -100.
    const bool negative = debit == counts_reversed;
    (void)format_amount_field(negative ? -amount : amount, field_of(record, balance_field));
}

} // namespace

std::size_t format_amount_field(DecimalView amount, std::span<char> field) { return put_text(field, DNToText(amount)); }

std::size_t format_number_field(std::int64_t number, std::span<char> field) {
    return put_text(field, std::to_string(number));
}

std::vector<FlatFileRecord> flat_file_records(const DBPNRecord& entry, const DBRNRow& row, bool debit_side,
                                              bool credit_side, const IncomeStatementAccount& income_statement) {
    FlatFileRecord record;
    // The array starts uninitialized, and fields that get no text below, such as the cost centre,
    // go out as these blanks.
    record.fill(' ');
    (void)format_number_field(entry.head.number.get(), field_of(record, number_field));
    (void)put_text(field_of(record, document_field), entry.document_number.trimmed());
    put_date(record, competence_date_field, entry.date);
    put_date(record, registration_date_field, entry.date);
    put_date(record, document_date_field, entry.document_date);
    (void)put_text(field_of(record, causal_field), entry.causal.trimmed());
    (void)put_text(field_of(record, party_field), row.party.trimmed());

    std::vector<FlatFileRecord> lines;
    if (debit_side) {
        fill_side(record, row.debit, row.debit_amount, true, income_statement);
        // The vector keeps a copy, so filling the credit side into the same record leaves this
        // line as it is. A row with both sides gives two lines, debit first.
        lines.push_back(record);
    }
    if (credit_side) {
        fill_side(record, row.credit, row.credit_amount, false, income_statement);
        lines.push_back(record);
    }
    return lines;
}

ErrorCode write_flat_file_header(FileHandle& file) {
    std::string line;
    for (const std::string_view name : field_names) {
        if (!line.empty())
            line += '\t';
        line += name;
    }
    line += "\r\n";
    return FAWriteExact(file, line);
}

ErrorCode write_flat_file_line(FileHandle& file, const FlatFileRecord& record) {
    std::string line;
    // Room for the 125 characters, 11 tabs between the 12 fields, and CR LF: 125 + 12 + 1 = 138.
    line.reserve(flat_file_record_size + flat_file_widths.size() + 1);
    std::size_t start = 0;
    for (std::size_t field = 0; field < flat_file_widths.size(); ++field) {
        if (field > 0)
            line += '\t';
        line.append(record.data() + start, flat_file_widths[field]);
        start += flat_file_widths[field];
    }
    line += "\r\n";
    return FAWriteExact(file, line);
}

void JournalFlatFile::open(const FileSpec& target) {
    failure_ = file_.open(target);
    if (failure_.succeeded())
        failure_ = write_flat_file_header(file_.file());
}

void JournalFlatFile::write(std::span<const FlatFileRecord> records) {
    for (const FlatFileRecord& record : records) {
        // Checked before each record, so nothing is written after a failed open, and the first
        // failure is never replaced by a later result.
        if (failure_.failed())
            return;
        failure_ = write_flat_file_line(file_.file(), record);
    }
}

// After a failure the new file is dropped and the older one stays; otherwise the result is that of
// the commit, which can fail too.
ErrorCode JournalFlatFile::finish() {
    if (failure_.failed()) {
        file_.discard();
        return failure_;
    }
    return file_.commit();
}
