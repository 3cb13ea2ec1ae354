// Two workstations insert, change and delete journal entries of every sort at once; afterwards the VAT protocols are
// unique, and every account, customer and supplier has the balance that ledger finds in a text journal written from
// the typed entries by a script of its own (journal_ledger.py).
//
// MOXAL_JOURNAL_MIX_SEED repeats a run; MOXAL_JOURNAL_MIX_OPERATIONS sets each workstation's number of requests.
#include "app/ledger/open_items/open_item_checks.h"
#include "app/ledger/procedures/balances.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/posting/company.h"
#include "database/posting/ledger/journal_tables.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "resources/ledger/journal.h"
#include "tests/database/support/processes.h"
#include "tests/database/support/typed_entries.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using Cents = std::int64_t;

/// Beside the preset company: a VAT code partly deductible, and customers and suppliers to work with.
constexpr std::string_view additions = R"(
TBAI code=22P description="IVA 22% indetraibile 40%" rate=22 non_deductible=40 list_kind=2 needs_reverse_charge=1
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=C00002 name="Colorificio Beta Snc" summary_account=1
DBCF code=C00003 name="Edilizia Gamma Spa" summary_account=1
DBCF code=F00001 name="Grossista Delta Srl" summary_account=6
DBCF code=F00002 name="Trasporti Epsilon Sas" summary_account=6
DBCF code=F00003 name="Import Zeta GmbH" summary_account=6
)";

// The additions start with a line break, so their first row cannot run into the last line of the
// preset.
std::string company_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

// The sign is written apart from the figures because whole division loses it below one unit: -50 /
// 100 is 0, yet the text must be "-0.50".
std::string money(Cents cents) {
    char text[32];
    const Cents magnitude = cents < 0 ? -cents : cents;
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(magnitude / 100),
                  static_cast<long long>(magnitude % 100));
    return text;
}

/// A decimal's text with a point, whichever the current decimal point is.
std::string plain(DecimalView value) {
    std::string text = DNToText(value);
    std::ranges::replace(text, ',', '.');
    return text;
}

/// "-12.5" is -1250; two decimals at most, as ledger prints them.
Cents cents_of(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    Cents units = 0, fraction = 0;
    // The count is -1 until a point or comma is met, then the number of decimals read. Digits
    // after the second decimal are dropped without rounding, and a thousands separator would be
    // taken for the decimal point, so the text must not have one.
    int decimals = -1;
    for (const char c : text) {
        if (c == '.' || c == ',')
            decimals = 0;
        else if (decimals < 0)
            units = units * 10 + (c - '0');
        else if (decimals < 2)
            fraction = fraction * 10 + (c - '0'), ++decimals;
    }
    // Pads the fraction to two digits. "-12.5" leaves fraction 5 after one decimal, which becomes
    // 50, so the result is -(12 x 100 + 50) = -1250. Without a point the count goes from -1 to 1
    // and then 2 while the fraction stays 0, so "7" gives 700.
    for (; decimals < 2; decimals = decimals < 0 ? 1 : decimals + 1)
        fraction *= 10;
    return (negative ? -1 : 1) * (units * 100 + fraction);
}

Amount amount(Cents cents) { return Amount::from_units(cents, 2); }

// Fixed-width texts come padded with blanks, which are cut so that the script sees the bare code.
// Quotes and backslashes are not escaped, so this suits codes and not free text.
std::string quoted(std::string_view text) {
    std::string trimmed(text);
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    return "\"" + trimmed + "\"";
}

template <std::size_t N>
std::string quoted(const Text<N>& text) {
    return quoted(text.view());
}

// The remainders hold the year to four digits and the month and day to two, so the text takes 10
// characters and its end mark and fits the buffer.
std::string iso_date(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10'000, date.month % 100, date.day % 100);
    return text;
}

/// The sorts of entry of the books' table, each with its causal.
enum class Line {
    Sale,
    Purchase,
    ReverseCharge,
    SelfInvoice,
    PartialReverseCharge,
    EuPurchase,
    SplitSale,
    SplitPurchase,
    Takings,
    DailyTakings,
    SaleCreditNote,
    PurchaseCreditNote,
    Collection,
    Payment,
    DeferredSale,
    DeferredCollection,
};
// Must equal the number of sorts above: insert casts a draw from 0 to 15 to a Line, so a sort
// added without raising this would not be drawn.
constexpr int line_count = 16;

/// An entry that this workstation stored, as it was typed.
struct Stored {
    Line line;
    RecordId number;
    // The workstation's index, a dash and a running count, such as "1-7". No two workstations
    // share an index, so open items named after it do not collide.
    std::string document;
    // Drawn or taken from the settled invoice on the first send and kept for updates; it stays
    // empty for takings.
    std::string party;
    std::vector<RecordId> integration; ///< the entries that bring the integration customer back to zero
    RecordId refers_to = 0;            ///< the invoice that a credit note, collection or payment settles
};

/// An entry that settles an invoice waits until this workstation has stored one.
constexpr ErrorCode no_invoice_yet = ER_NOT_FOUND;

/// One workstation's share of the mix; every request that the books accept goes into its log.
class Workstation {
public:
    Workstation(int index, std::uint64_t seed, std::ostream& log) : index_(index), random_(seed), log_(log) {}

    // Of the ten values, 0 to 5 insert, 6 and 7 update, 8 and 9 delete. While nothing is stored
    // each request is an insert, which also keeps pick_stored from drawing out of an empty list.
    void run(int operations) {
        for (int i = 0; i < operations; ++i) {
            const int choice = pick(10);
            if (choice < 6 || stored_.empty())
                insert(static_cast<Line>(pick(line_count)));
            else if (choice < 8)
                update(pick_stored());
            else
                remove(pick_stored());
        }
    }

private:
    // All choices come from this one generator, so the order of the calls is part of what a seed
    // means: adding or moving a draw changes the requests that follow it. n must be above zero, as
    // it is the divisor.
    int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    std::size_t pick_stored() { return static_cast<std::size_t>(pick(static_cast<int>(stored_.size()))); }

    /// Multiples of 2.50, so that every VAT and non-deductible share here comes out in whole cents.
    Cents taxable() { return 250 * (1 + pick(400)); }

    // Days stop at 28 so that the date exists in any month. The year is the current one because
    // books_balances compares the totals of the current year.
    DayNumber day() { return DTDayFromYMD(year_, 1 + pick(12), 1 + pick(28)); }

    // Gives C00001 to C00003 or F00001 to F00003, the cards listed in additions; a wider range
    // would name parties that are not there.
    std::string party(char kind) { return std::string(1, kind) + "0000" + std::to_string(1 + pick(3)); }

    /// The open item of an invoice of this workstation, as a row names it: two digits of the year and the document.
    std::string item_of(const Stored& invoice) const {
        // Adding 100 keeps the leading zero of the year: 2026 gives 126 and then "26", 2005 would
        // give 105 and "05". Document "0-3" of 2026 is thus item "260-3".
        return std::to_string(year_ % 100 + 100).substr(1) + invoice.document;
    }

    /// One of this workstation's invoices of those lines; on an update, the one that the entry settled before.
    const Stored* find_invoice(Stored& entry, std::initializer_list<Line> lines) {
        // An entry already tied to an invoice gets that one or nothing, without a new draw. The
        // pointer returned looks into stored_, so it holds until that vector next grows or
        // shrinks.
        if (entry.refers_to != 0) {
            const auto same = std::ranges::find(stored_, entry.refers_to, &Stored::number);
            return same == stored_.end() ? nullptr : &*same;
        }
        std::vector<const Stored*> found;
        for (const Stored& each : stored_)
            if (std::ranges::find(lines, each.line) != lines.end())
                found.push_back(&each);
        if (found.empty())
            return nullptr;
        const Stored* invoice = found[static_cast<std::size_t>(pick(static_cast<int>(found.size())))];
        // Remembered in the entry, so that a later update names the same open item again.
        entry.refers_to = invoice->number;
        return invoice;
    }

    // The document number is used up even when the entry is then skipped for want of an invoice;
    // gaps do no harm, a repeated number would.
    void insert(Line line) {
        Stored entry{line, 0, std::to_string(index_) + "-" + std::to_string(++documents_), "", {}};
        const DayNumber date = day();
        const ErrorCode number = send(RequestCode::Insert, entry, date, 0);
        // Tested before failed(), so that having nothing to settle skips the request, while any
        // other refusal stops the workstation.
        if (number == no_invoice_yet)
            return;
        if (number.failed())
            throw std::runtime_error("an insert of line " + std::to_string(static_cast<int>(line)) +
                                     " was refused: " + std::to_string(number.value()));
        // The number must be set before integrate, which reads the entry back by it. The entry is
        // stored last, so that its copy in stored_ holds the integration entries too.
        entry.number = number.value();
        integrate(entry);
        stored_.push_back(entry);
    }

    // The empty date is a placeholder: send puts in the one the entry was stored with. Integration
    // entries are not rewritten; they are entries of their own in the books and in the log, so
    // both sides still count the same amounts.
    void update(std::size_t index) {
        Stored& entry = stored_[index];
        const ErrorCode sent = send(RequestCode::Update, entry, DayNumber(), entry.number);
        if (sent.failed())
            throw std::runtime_error("the update of entry " + std::to_string(entry.number) + " of line " +
                                     std::to_string(static_cast<int>(entry.line)) +
                                     " was refused: " + std::to_string(sent.value()));
    }

    void remove(std::size_t index) {
        // A copy, because the list of integration entries is needed after the purchase itself has
        // gone from the books.
        const Stored entry = stored_[index];
        // The main entry goes first. If it is refused because others are linked to it, nothing has
        // changed yet and the entry stays in stored_ with its integration; deleting the
        // integration first would leave half of the pair.
        const ErrorCode refused = QRMDeleteArc(DBPNRecord::archive_code, entry.number);
        if (refused == msg::linked_record_has_other_rows)
            return; // collected, credited or settled meanwhile
        if (refused.failed())
            throw std::runtime_error("delete refused: " + std::to_string(refused.value()));
        log_deleted(entry.number);
        for (const RecordId integration : entry.integration) {
            if (QRMDeleteArc(DBPNRecord::archive_code, integration).failed())
                throw std::runtime_error("the integration entry was not deleted");
            log_deleted(integration);
        }
        stored_.erase(stored_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void log_deleted(RecordId number) { log_ << R"({"op": "delete", "number": )" << number << "}\n" << std::flush; }

    // Each request takes exactly one line, since mix counts line ends to know how many were
    // accepted; the entry's JSON must therefore hold no line break. The flush puts the line in the
    // file at once, not when the stream closes.
    void log_entry(std::string_view op, RecordId number, const std::string& entry) {
        log_ << R"({"op": ")" << op << R"(", "number": )" << number << R"(, "entry": )" << entry << "}\n" << std::flush;
    }

    /// Builds the entry of its line afresh (keeping its document, party and date on an update) and sends it.
    ErrorCode send(RequestCode code, Stored& entry, DayNumber date, RecordId id);

    /// The sale to the integration customer that a reverse charge or an EU purchase needs, as the window writes it.
    void integrate(Stored& purchase);

    ErrorCode send_general(RequestCode code, Stored& entry, DayNumber date, RecordId id);
    ErrorCode send_document(RequestCode code, Stored& entry, DayNumber date, RecordId id);
    ErrorCode send_takings(RequestCode code, Stored& entry, DayNumber date, RecordId id);

    // Starts the document numbers, which keeps them apart from those of the other workstations.
    int index_;
    std::mt19937_64 random_;
    std::ostream& log_;
    // Read once, so that the dates and the two digits of item_of stay in the same year for the
    // whole run.
    int year_ = calendar_date(DTToday()).year;
    // Goes up with each insert that is tried and does not go back on a delete, so a document
    // number is not used twice.
    int documents_ = 0;
    // Holds the main entries that are still in the books, from which updates, deletes and invoices
    // to settle are drawn. Integration entries are reached through their purchase.
    std::vector<Stored> stored_;
    // The date of each accepted entry by its number; an update changes amounts and rows but must
    // send this date again.
    std::map<RecordId, DayNumber> dates_;
    std::string sent_json_; ///< the last entry sent, for the log
};

// What a sort of VAT document is typed with. The VAT code is drawn for each row from vat_codes,
// and a null causal means that the sort is not such a document.
struct DocumentLine {
    const char* causal;
    char party;
    EntryType type;
    std::vector<const char*> vat_codes;
    const char* account;
};

// An EU purchase has the same causal as a plain purchase and differs by its entry type, which
// makes send_document build another kind of entry. Takings, collections and payments fall to the
// default, whose null causal is what is_document tests; a new document sort without a case here
// would be sent as a general entry.
DocumentLine document_line(Line line) {
    switch (line) {
        case Line::Sale: return {"FV", 'C', EntryType::VatDocument, {"22", "10", "4"}, "30.01.001"};
        case Line::Purchase: return {"FA", 'F', EntryType::VatDocument, {"22", "22P", "22I"}, "20.01.001"};
        case Line::ReverseCharge: return {"FARC", 'F', EntryType::VatDocument, {"RC22"}, "20.01.001"};
        case Line::SelfInvoice: return {"FAAU", 'F', EntryType::VatDocument, {"22"}, "20.01.001"};
        case Line::PartialReverseCharge: return {"FARP", 'F', EntryType::VatDocument, {"22", "RC22"}, "20.01.001"};
        case Line::EuPurchase: return {"FA", 'F', EntryType::EuDocument, {"22"}, "20.01.001"};
        case Line::SplitSale: return {"FVSP", 'C', EntryType::VatDocument, {"22", "10"}, "30.01.001"};
        case Line::SplitPurchase: return {"FASP", 'F', EntryType::VatDocument, {"22", "22P"}, "20.01.001"};
        case Line::SaleCreditNote: return {"NV", 'C', EntryType::VatDocument, {"22"}, "30.01.001"};
        case Line::PurchaseCreditNote: return {"NA", 'F', EntryType::VatDocument, {"22"}, "20.01.001"};
        case Line::DeferredSale: return {"FVDI", 'C', EntryType::VatDocument, {"22"}, "30.01.001"};
        default: return {};
    }
}

bool is_document(Line line) { return document_line(line).causal != nullptr; }

// Any code but "10" and "4" counts as 22, which covers 22, 22P, 22I and RC22. A code of another
// rate added to document_line needs its own case here, or the typed VAT would not match it.
int rate_of(std::string_view code) { return code == "10" ? 10 : code == "4" ? 4 : 22; }

// Amounts go out as text with a point, so that the script does not read them as binary fractions.
// The party is cut to its first six characters, the length of a party code.
template <class Head, class Row>
std::string document_json(const TypedEntry<Head, Row>& typed) {
    std::string rows;
    for (const Row& row : typed.rows)
        rows += std::string(rows.empty() ? "" : ", ") + R"({"account": )" + quoted(row.counter_account) +
                R"(, "taxable": ")" + plain(row.taxable) + R"(", "vat_code": )" + quoted(row.vat_code) +
                R"(, "vat": ")" + plain(row.vat) + "\"}";
    return R"({"type": )" + std::to_string(static_cast<int>(typed.head.type.get())) + R"(, "causal": )" +
           quoted(typed.head.causal) + R"(, "date": ")" + iso_date(typed.head.date) + R"(", "party": )" +
           quoted(typed.head.party.view().substr(0, 6)) + R"(, "rows": [)" + rows + "]}";
}

// Both sides of a row are written as typed, including the "#" that stands for a side without an
// account. The party appears as an account in a row, so the head has no field for it.
std::string general_json(const TypedGeneral& typed) {
    std::string rows;
    for (const GeneralEntryRow& row : typed.rows)
        rows += std::string(rows.empty() ? "" : ", ") + R"({"debit": )" + quoted(row.debit) + R"(, "credit": )" +
                quoted(row.credit) + R"(, "debit_amount": ")" + plain(row.debit_amount) + R"(", "credit_amount": ")" +
                plain(row.credit_amount) + "\"}";
    return R"({"type": 1, "causal": )" + quoted(typed.head.causal) + R"(, "date": ")" + iso_date(typed.head.date) +
           R"(", "rows": [)" + rows + "]}";
}

template <class Head, class Row>
void fill_document(TypedEntry<Head, Row>& typed, const DocumentLine& line, const Stored& entry, DayNumber date,
                   std::function<int(int)> pick, std::function<Cents()> taxable) {
    Head& head = typed.head;
    head.type = line.type;
    head.date = head.document_date = date;
    head.causal = Text<4>(line.causal);
    head.document_number = Text<10>(entry.document);
    head.party = Text<10>(entry.party);
    head.payment_term = "RD";
    Cents total_taxable = 0, total_vat = 0;
    // The number of rows, 1 to 3, is drawn once in the loop's first part; a draw in the condition
    // would change the limit on each pass.
    for (int row = 0, rows = 1 + pick(3); row < rows; ++row) {
        Row& typed_row = typed.rows.emplace_back();
        const char* code = line.vat_codes[static_cast<std::size_t>(pick(static_cast<int>(line.vat_codes.size())))];
        // The division leaves no remainder because t is a multiple of 250: at 22 per cent 250
        // gives 55, at 10 per cent 25, at 4 per cent 10. Of the 55, the 40 per cent not deductible
        // under 22P is 22, again whole.
        const Cents t = taxable(), v = t * rate_of(code) / 100;
        typed_row.counter_account = Text<10>(line.account);
        typed_row.taxable = amount(t);
        typed_row.vat_code = Text<4>(code);
        typed_row.vat = amount(v);
        typed_row.description = "Merce";
        total_taxable += t;
        total_vat += v;
    }
    // The head's totals are the sums of the rows just typed, and the control total repeats the
    // document total, so the entry agrees with itself. Rows of 250 and 500 at 22 per cent give 750
    // taxable, 165 VAT and a total of 915.
    head.taxable = amount(total_taxable);
    head.vat = amount(total_vat);
    head.document_total = head.control_total = amount(total_taxable + total_vat);
}

// An id of 0 means an insert. For an update the given date is replaced by the stored one, and at()
// throws if the number was not recorded here.
ErrorCode Workstation::send(RequestCode code, Stored& entry, DayNumber date, RecordId id) {
    if (id != 0)
        date = dates_.at(id);
    ErrorCode sent;
    if (is_document(entry.line))
        sent = send_document(code, entry, date, id);
    else if (entry.line == Line::Takings || entry.line == Line::DailyTakings)
        sent = send_takings(code, entry, date, id);
    else
        sent = send_general(code, entry, date, id);
    // The log gets a request after the books have accepted it, so refused ones do not reach the
    // script. An insert takes its number from the result, an update keeps its id.
    if (sent.succeeded()) {
        const RecordId number = id != 0 ? id : sent.value();
        dates_[number] = date;
        log_entry(id != 0 ? "update" : "insert", number, sent_json_);
    }
    return sent;
}

ErrorCode Workstation::send_document(RequestCode code, Stored& entry, DayNumber date, RecordId id) {
    const DocumentLine line = document_line(entry.line);
    // Drawn on the first send alone; an update finds the party filled in and keeps it.
    if (entry.party.empty())
        entry.party = party(line.party);
    const auto picker = [this](int n) { return pick(n); };
    const auto amounts = [this] { return taxable(); };
    // EU documents have a head and rows of their own type, but are filled and written out by the
    // same templates.
    if (line.type == EntryType::EuDocument) {
        TypedEu typed;
        fill_document(typed, line, entry, date, picker, amounts);
        sent_json_ = document_json(typed);
        return send_entry(code, typed, id);
    }
    TypedVat typed;
    fill_document(typed, line, entry, date, picker, amounts);
    if (entry.line == Line::SaleCreditNote || entry.line == Line::PurchaseCreditNote) {
        // A credit note lowers an invoice of its party.
        const Stored* invoice =
            find_invoice(entry, entry.line == Line::SaleCreditNote ? std::initializer_list{Line::Sale}
                                                                   : std::initializer_list{Line::Purchase});
        if (!invoice)
            return no_invoice_yet;
        // The entry was filled with a party drawn at random, which must give way to the invoice's
        // own in both the stored entry and the typed head, as the open item belongs to that party.
        // The JSON is made afterwards so that it holds the final party.
        entry.party = invoice->party;
        typed.head.party = Text<10>(entry.party);
        typed.head.open_item = Text<12>(item_of(*invoice));
    }
    sent_json_ = document_json(typed);
    return send_entry(code, typed, id);
}

ErrorCode Workstation::send_takings(RequestCode code, Stored& entry, DayNumber date, RecordId id) {
    // Daily takings are typed as one total without rows, so neither a VAT code nor a counter
    // account is sent with them.
    if (entry.line == Line::DailyTakings) {
        TypedDailyTakings typed;
        typed.head.type = EntryType::DailyTakings;
        typed.head.date = date;
        typed.head.causal = "COV";
        const Cents total = taxable();
        typed.head.takings_total = amount(total);
        sent_json_ =
            R"({"type": 5, "causal": "COV", "date": ")" + iso_date(date) + R"(", "total": ")" + money(total) + "\"}";
        return send_entry(code, typed, id);
    }
    TypedTakings typed;
    typed.head.type = EntryType::Takings;
    typed.head.date = date;
    typed.head.causal = "CO";
    Cents total = 0;
    std::string rows;
    for (int row = 0, count = 1 + pick(3); row < count; ++row) {
        const char* vat_code = pick(2) == 0 ? "22" : "10";
        // Rows of takings carry the gross, VAT included: a taxable 250 is typed as 305 at 22 per
        // cent and as 275 at 10. Starting from the taxable amount keeps the VAT inside the gross
        // in whole cents.
        const Cents t = taxable(), gross = t + t * rate_of(vat_code) / 100;
        TakingsEntryRow& typed_row = typed.rows.emplace_back();
        typed_row.counter_account = "30.01.004";
        typed_row.gross = amount(gross);
        typed_row.vat_code = Text<4>(vat_code);
        typed_row.description = "Incasso del giorno";
        total += gross;
        rows += std::string(rows.empty() ? "" : ", ") + R"({"account": "30.01.004", "gross": ")" + money(gross) +
                R"(", "vat_code": ")" + vat_code + "\"}";
    }
    // The totals of the head are sums of gross amounts, unlike those of a VAT document, which
    // keeps taxable and VAT apart.
    typed.head.takings_total = typed.head.control_total = amount(total);
    sent_json_ =
        R"({"type": 4, "causal": "CO", "date": ")" + iso_date(date) + R"(", "party": "", "rows": [)" + rows + "]}";
    return send_entry(code, typed, id);
}

// "#" marks a side without an account, whose amount is left unset. With "05.01.001" and "#" the
// row is a debit alone; with an account on both sides the same amount is debited to one and
// credited to the other.
GeneralEntryRow general_row(std::string_view debit, std::string_view credit, Cents cents) {
    GeneralEntryRow row;
    row.debit = Text<10>(debit);
    row.credit = Text<10>(credit);
    if (debit != "#")
        row.debit_amount = amount(cents);
    if (credit != "#")
        row.credit_amount = amount(cents);
    row.description = "Movimento";
    return row;
}

ErrorCode Workstation::send_general(RequestCode code, Stored& entry, DayNumber date, RecordId id) {
    TypedGeneral typed;
    typed.head.type = EntryType::General;
    typed.head.date = typed.head.document_date = date;
    typed.head.document_number = Text<10>(entry.document);
    // From 1.00 to 500.99, drawn without regard to the invoice, so a payment may settle part of it
    // or go beyond it.
    const Cents paid = 100 + pick(50'000);
    if (entry.line == Line::Collection || entry.line == Line::DeferredCollection) {
        const Stored* invoice =
            find_invoice(entry, entry.line == Line::Collection ? std::initializer_list{Line::Sale, Line::SplitSale}
                                                               : std::initializer_list{Line::DeferredSale});
        if (!invoice)
            return no_invoice_yet;
        entry.party = invoice->party;
        // Cash is debited and the customer credited by the same amount, on two rows, since the
        // open item belongs to the customer's row alone.
        GeneralEntryRow from_customer = general_row("#", invoice->party, paid);
        from_customer.open_item = Text<12>(item_of(*invoice));
        typed.rows = {general_row("05.01.001", "#", paid), from_customer};
        typed.head.causal = entry.line == Line::Collection ? "INC" : "INDI";
        if (entry.line == Line::DeferredCollection) {
            // The VAT that falls due moves out of the suspense account, as the bookkeeper types it.
            DBFDRecord deferral;
            // The deferral is looked up by the number of the invoice's journal entry; without one
            // there is no VAT to release and the request is given up like one without an invoice.
            if (db::required(db::find(deferral, DeferredVatKey::by_journal_entry, Int32(invoice->number))).failed())
                return no_invoice_yet;
            // The VAT contained in a gross amount at 22 per cent: of 12200 paid, 2200 is VAT. Odd
            // cents are cut, so 100 gives 18. The fixed rate fits because a DeferredSale is typed
            // with code 22 alone.
            const Cents due = paid * 22 / 122;
            typed.head.deferred_vat = deferral.head.number;
            typed.head.vat = amount(due);
            typed.rows.push_back(general_row("13.01.003", "13.01.001", due));
        }
    } else {
        // The mirror of the collection: the supplier is debited with the open item, and the other
        // account credited. Self-invoices, EU purchases and partial reverse charges are not among
        // the purchases paid.
        const Stored* invoice = find_invoice(entry, {Line::Purchase, Line::SplitPurchase, Line::ReverseCharge});
        if (!invoice)
            return no_invoice_yet;
        entry.party = invoice->party;
        GeneralEntryRow to_supplier = general_row(invoice->party, "#", paid);
        to_supplier.open_item = Text<12>(item_of(*invoice));
        typed.rows = {to_supplier, general_row("#", "05.02.001", paid)};
        typed.head.causal = "PAG";
    }
    sent_json_ = general_json(typed);
    return send_entry(code, typed, id);
}

void Workstation::integrate(Stored& purchase) {
    const bool eu = purchase.line == Line::EuPurchase;
    if (!eu && purchase.line != Line::ReverseCharge && purchase.line != Line::SelfInvoice &&
        purchase.line != Line::PartialReverseCharge)
        return;
    // As the window does, the integration's causal and customer come from the fixed codes.
    CompanyFixedData fixed;
    must(QRMUpdate_Local_CoFix(fixed));
    const bool self_invoice = purchase.line == Line::SelfInvoice;
    const Text<4> causal = eu             ? fixed.eu_sale_causal
                           : self_invoice ? fixed.self_invoice_causal
                                          : fixed.reverse_charge_causal;
    const std::string customer(eu             ? fixed.eu_customer.trimmed()
                               : self_invoice ? fixed.self_invoice_customer.trimmed()
                                              : fixed.reverse_charge_customer.trimmed());
    // The integration takes the purchase's rows, only the reverse-charged ones for a partial reverse charge.
    const auto make = [&]<class Head, class Row>(TypedEntry<Head, Row> typed) {
        // The rows are read back from the books, not taken from what was typed, so the integration
        // starts from what was stored. What belongs to the purchase alone, such as its protocol,
        // payment term and open item, is then cleared or replaced.
        must(read_typed_entry(purchase.number, typed));
        typed.head.causal = causal;
        typed.head.party = Text<10>(customer);
        typed.head.protocol = 0;
        typed.head.vat_register = "V1";
        typed.head.payment_term = Text<8>();
        typed.head.collection_causal = Text<4>();
        typed.head.open_item = Text<12>();
        if constexpr (std::is_same_v<Head, EuEntry>)
            typed.head.foreign_supplier = Text<6>(purchase.party);
        std::erase_if(typed.rows, [&](const Row& row) {
            return purchase.line == Line::PartialReverseCharge && row.vat_code != Text<4>("RC22");
        });
        for (Row& row : typed.rows)
            row.counter_account = Text<10>(customer);
        // Each row of a partial reverse charge may have drawn plain 22, and then none is left and
        // no integration is written.
        if (typed.rows.empty())
            return;
        // Sent directly and not through send, so dates_ has no date for it; that is enough because
        // integration entries are not updated. It has to be logged here for the same reason.
        const RecordId number = must(send_entry(RequestCode::Insert, typed));
        log_entry("insert", number, document_json(typed));
        purchase.integration.push_back(number);
    };
    if (eu)
        make(TypedEu{});
    else
        make(TypedVat{});
}

/// The company as the script needs it, read from the books: causals, VAT codes, fixed accounts and control accounts.
std::string company_json() {
    CompanyFixedData fixed;
    must(QRMUpdate_Local_CoFix(fixed));
    std::string causals, vat_codes, controls;
    db::Scan all_causals(AccountingCausalKey::by_code);
    for (const TBCCRecord& causal : all_causals)
        causals += std::string(causals.empty() ? "" : ", ") + quoted(causal.code) + R"(: {"type": )" +
                   std::to_string(static_cast<int>(causal.type.get())) + R"(, "vat_handling": )" +
                   std::to_string(static_cast<int>(causal.vat_handling.get())) + R"(, "first_credit": )" +
                   quoted(causal.proposals[0].credit) + "}";
    // A scan that breaks off looks like one that has ended, so its status is asked after the loop;
    // otherwise the script could be given half a table. The scans below follow the same order.
    must(all_causals.status());
    db::Scan all_vat_codes(VatCodeKey::by_code);
    for (const TBAIRecord& code : all_vat_codes)
        vat_codes += std::string(vat_codes.empty() ? "" : ", ") + quoted(code.code) + R"(: {"rate": ")" +
                     plain(code.rate) + R"(", "non_deductible": ")" + plain(code.non_deductible) +
                     R"(", "reverse_charge": )" + std::to_string(static_cast<int>(code.needs_reverse_charge.get())) +
                     "}";
    must(all_vat_codes.status());
    db::Scan parties(PartyKey::by_code);
    for (const DBCFRecord& party : parties) {
        // Positions 1 to 5 are the customers' control accounts and those from 6 on the suppliers':
        // C00001 with 1 takes the first customer account, F00001 with 6 the first supplier
        // account. A card without a position would give an index below the array, so each must
        // have one.
        const int position = party.summary_account.get();
        const Text<10>& control = position <= 5 ? fixed.customer_accounts[static_cast<std::size_t>(position - 1)]
                                                : fixed.supplier_accounts[static_cast<std::size_t>(position - 6)];
        controls += std::string(controls.empty() ? "" : ", ") + quoted(party.code) + ": " + quoted(control);
    }
    must(parties.status());
    // The names are the keys that the script gets, so a change here has to be made there too.
    const std::pair<const char*, std::string> accounts[] = {
        {"sales_vat", quoted(fixed.sales_vat_account)},
        {"purchases_vat", quoted(fixed.purchases_vat_account)},
        {"takings_vat", quoted(fixed.takings_vat_account)},
        {"suspended_vat", quoted(fixed.suspended_vat_account)},
        {"eu_sales_vat", quoted(fixed.eu_sales_vat_account)},
        {"eu_purchases_vat", quoted(fixed.eu_purchases_vat_account)},
        {"split_vat", quoted(fixed.split_payment_vat_account)},
        {"takings_cash", quoted(fixed.takings_cash_account)},
        {"eu_customer", quoted(fixed.eu_customer)},
        {"reverse_charge_customer", quoted(fixed.reverse_charge_customer)},
        {"self_invoice_customer", quoted(fixed.self_invoice_customer)},
    };
    std::string fixed_json;
    for (const auto& [name, value] : accounts)
        fixed_json += std::string(fixed_json.empty() ? "" : ", ") + "\"" + name + "\": " + value;
    return R"({"company": {"causals": {)" + causals + R"(}, "vat_codes": {)" + vat_codes + R"(}, "fixed": {)" +
           fixed_json + R"(}, "controls": {)" + controls + "}}}\n";
}

// A text that is not a number reads as 0, which is still a valid seed. The drawn seed is shown
// with any failure through the trace in mix.
std::uint64_t chosen_seed() {
    if (const char* seed = std::getenv("MOXAL_JOURNAL_MIX_SEED"))
        return std::strtoull(seed, nullptr, 10);
    return std::random_device()();
}

// A text that is not a number gives 0 requests, and mix then fails because it wants more accepted
// requests than that.
int chosen_operations() {
    const char* operations = std::getenv("MOXAL_JOURNAL_MIX_OPERATIONS");
    return operations ? std::atoi(operations) : 120;
}

/// What the books hold for each card: debit less credit in the current year.
std::map<std::string, Cents> books_balances() {
    std::map<std::string, Cents> found;
    db::Scan accounts(::AccountKey::by_code);
    // Accounts of other levels are passed over. Accounts and parties go into one map, so their
    // codes must not coincide; a code such as "05.01.001" cannot be taken for "C00001".
    for (const DBSKRecord& account : accounts)
        if (account.level == AccountLevel::SubAccount)
            found[std::string(account.code.trimmed())] = cents_of(plain(account.totals[0].latest.balance));
    must(accounts.status());
    db::Scan parties(PartyKey::by_code);
    for (const DBCFRecord& party : parties)
        found[std::string(party.code.trimmed())] = cents_of(plain(party.totals[0].latest.balance));
    must(parties.status());
    return found;
}

/// Register and calendar year of every VAT protocol that is given more than once.
std::vector<std::string> repeated_protocols() {
    // A number may come back in another register or another year, so the key has all three parts.
    // General entries are passed over. The text reported gives the register and the protocol
    // without the year.
    std::set<std::tuple<std::string, int, int>> seen;
    std::vector<std::string> repeated;
    db::Scan entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        if (entry.type.get() == EntryType::General)
            continue;
        const auto key =
            std::tuple(std::string(entry.vat_register.view()), calendar_date(entry.date).year, entry.protocol.get());
        if (!seen.insert(key).second)
            repeated.push_back(std::get<0>(key) + " " + std::to_string(std::get<2>(key)));
    }
    must(entries.status());
    return repeated;
}

class JournalAgainstLedger : public testing::TestWithParam<EngineKind> {
protected:
    /// That many workstations at once, each making that many requests, then the comparison and the checks.
    void mix(int count, int operations);
};

// Runs each test below once on SQLite and once on PostgreSQL, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(On, JournalAgainstLedger, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(JournalAgainstLedger, TwoWorkstationsLeaveUniqueProtocolsAndTheBalancesOfLedger) { mix(2, chosen_operations()); }

// Eight writers queue for their turn far more often than two, and each takes its numbers from the counters that the
// writer before it has just moved.
TEST_P(JournalAgainstLedger, EightWorkstationsLeaveUniqueProtocolsAndTheBalancesOfLedger) {
    // Half the requests each, so by default 8 x 60 = 480 in all, against 2 x 120 = 240 in the test
    // above.
    mix(8, chosen_operations() / 2);
}

// The order matters: the company is written out while the books are open, the workstations run to
// their end, and the books are compared with ledger and checked by their own procedures after
// that.
void JournalAgainstLedger::mix(int count, int operations) {
    const std::uint64_t seed = chosen_seed();
    SCOPED_TRACE("MOXAL_JOURNAL_MIX_SEED=" + std::to_string(seed));
    TestDatabase database(company_template(), GetParam());
    write_file(sandbox_path("company.jsonl"), company_json());
    // SQLite does not allow an open connection to be carried across a fork, so the parent gives up
    // its own before it starts the workstations and logs in again when they have finished.
    if (GetParam() == EngineKind::Sqlite)
        QRMLogout();

    std::vector<std::string> logs;
    std::vector<std::unique_ptr<Child>> workstations;
    for (int index = 0; index < count; ++index) {
        logs.push_back(sandbox_path("workstation-" + std::to_string(index) + ".jsonl"));
        // The index and the path are copied because the loop goes on to change both, and a growing
        // logs would move the string that a reference points to. The seed and the database outlive
        // the workstations and can be captured by reference.
        workstations.push_back(std::make_unique<Child>([&, index, path = logs.back()](Child&) {
            // Each workstation opens a connection of its own, so that they compete for the books
            // as separate programs do.
            db::Connection own(db::program_definition());
            must(own.open(database.location));
            std::ofstream log(path);
            // The index is added to the seed so that the workstations make different requests, yet
            // one seed still fixes the draws of them all.
            Workstation(index, seed + static_cast<std::uint64_t>(index), log).run(operations);
        }));
    }
    for (auto& workstation : workstations)
        ASSERT_TRUE(workstation->succeeded()) << "a workstation stopped: see its message above";

    if (GetParam() == EngineKind::Sqlite)
        database.log_in();
    // A mix that the books mostly refused would prove nothing.
    std::size_t accepted = 0;
    // Counts one line for each accepted request, integration entries included. With two
    // workstations of 120 requests, more than 120 of the 240 tries must have left a line.
    for (const std::string& log : logs)
        accepted += static_cast<std::size_t>(std::ranges::count(read_file(log), '\n'));
    EXPECT_GT(accepted, static_cast<std::size_t>(operations));
    EXPECT_EQ(repeated_protocols(), std::vector<std::string>());

    // The script gets the path for the text journal, then the company, then the logs in the order
    // of the workstations.
    std::vector<std::string> arguments = {"--journal", sandbox_path("journal.ledger"), sandbox_path("company.jsonl")};
    arguments.insert(arguments.end(), logs.begin(), logs.end());
    const ProgramResult script = run_python("tests/app/ledger/procedures/journal_ledger.py", arguments);
    ASSERT_EQ(script.exit_code, 0) << script.errors;
    std::map<std::string, Cents> expected;
    std::istringstream lines(script.output);
    // The output is read as pairs of code and balance split at blanks, so neither may contain one;
    // the loop ends at the first incomplete pair.
    for (std::string code, balance; lines >> code >> balance;)
        expected[code] = cents_of(balance);

    const std::map<std::string, Cents> found = books_balances();
    std::vector<std::string> differences;
    // A card that ledger does not list counts as zero there. The test with contains also keeps
    // expected from gaining entries, which the second loop would then go through.
    for (const auto& [code, balance] : found)
        if (const auto wanted = expected.contains(code) ? expected[code] : 0; wanted != balance)
            differences.push_back(code + ": " + money(balance) + " in the books, " + money(wanted) + " by ledger");
    // The other direction: a code that ledger knows and the books have no card for is a
    // difference, unless its balance is zero.
    for (const auto& [code, balance] : expected)
        if (!found.contains(code) && balance != 0)
            differences.push_back(code + ": no card, " + money(balance) + " by ledger");
    EXPECT_EQ(differences, std::vector<std::string>());

    // The books' own checks find nothing either: the balances, the automatic open items and the exposure. They
    // work with the session's copy of the company, as in the program.
    SessionArea& area = session();
    // Emptied first, so that nothing an earlier test left in the session takes part in the checks.
    // The status is read before the company record, whose number is asked of the area itself.
    area = {};
    ASSERT_OK(QRMUpdate_Local_Systatus(area.status));
    ASSERT_OK(QRMUpdate_Local_CoFix(area.fixed_data));
    ASSERT_OK(db::read(area.company, area.company_number()));
    // When the books hold no euro rate the fixed lire rate stands in.
    area.exchange_rate = db::find_euro_rate().value_or(lire_per_euro);
    CompanyRules rules;
    ASSERT_OK(db::journal_company_rules(rules));
    std::vector<std::string> differing_cards;
    EXPECT_EQ(rebuild_balances(rules, {.differs =
                                           [&](const BalanceDifference& card) {
                                               // The codes are collected beside the returned count,
                                               // so that a failure names the cards that differ.
                                               differing_cards.emplace_back(card.code);
                                               return true;
                                           }}),
              0);
    EXPECT_EQ(differing_cards, std::vector<std::string>());
    std::vector<std::string> missing_items;
    EXPECT_EQ(find_missing_automatic_open_items([&](std::string_view line) {
                  missing_items.emplace_back(line);
                  return true;
              }),
              0);
    EXPECT_EQ(missing_items, std::vector<std::string>());
    std::string exposure_log;
    // This check reports through a text and not through a callback; both the count and the text
    // must come back empty.
    EXPECT_EQ(rebuild_cf_exposure(exposure_log), 0);
    EXPECT_EQ(exposure_log, "");
    // The session outlasts the test, so it is emptied again for the next one.
    area = {};
    // Asked last, so that faults raised by the checks above are included.
    EXPECT_EQ(database.faults(), std::vector<std::string>());
}

} // namespace
