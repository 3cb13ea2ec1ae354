// The euro half of every stored amount pair worked out again from its lira half, over the archives chosen, for the
// active company or for all of them.
#include "app/shell/progress.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/upgrades/company_rounds.h"
#include "app/shell/upgrades/euro_amounts.h"
#include "app/shell/upgrades/upgrades.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "records/record_head.h"
#include "records/rules/amounts.h"
#include "records/schema.h"

#include <algorithm>
#include <cstring>
#include <regex>

namespace {

/// Written back with the company's and the reference warehouse's figures, or as a plain record.
enum class Scan { Plain, Warehouse };

// One row of the table that drives the recalculation. Several rows may share a bit, which is how
// one tick in the caller's mask runs a head archive together with its rows: bit 2 selects DBPA and
// then DBRP.
struct EuroArchive {
    int bit;
    FourCharCode code;
    std::string_view label;
    Scan scan;
    /// The pairs by name, their halves left out; `[]` stands for every element of an array.
    std::vector<std::string_view> amounts;
    std::vector<std::string_view> prices;
};

// The table's order is the order of the run and of euro_archive_codes. Names are matched against
// the schema's field names when pairs are looked up, so a name that matches no field yields no
// pair and raises no error: after renaming a field in the schema, rename it here too. An index
// written out, as in `years[1].average_value`, picks that one element, while `years[].last_cost`
// picks each of them.
const std::vector<EuroArchive>& euro_archives() {
    static const std::vector<EuroArchive> archives{
        {0,
         "DBCF"_cc,
         "Clienti-Fornitori"_w,
         Scan::Warehouse,
         {"transport_charges", "credit_limit", "open_items_balance", "bills_falling_due", "to_be_invoiced",
          "turnover_target", "margin_target", "past_turnover[]"},
         {}},
        {1, "DBPN"_cc, "Prima Nota"_w, Scan::Plain, {"instalments[].amount"}, {}},
        {2,
         "DBPA"_cc,
         "Partite Aperte"_w,
         Scan::Plain,
         {"taxable", "vat", "total", "balance", "instalments[].amount"},
         {}},
        {2, "DBRP"_cc, "Partite Aperte (righe)"_w, Scan::Plain, {"amount"}, {}},
        {3,
         "DBCE"_cc,
         "Cespiti"_w,
         Scan::Plain,
         {"total_value", "depreciable_value", "depreciated_value", "non_depreciable_value", "updated_value"},
         {}},
        {3, "DBRC"_cc, "Cespiti (righe)"_w, Scan::Plain, {"amount"}, {}},
        {4,
         "DBPM"_cc,
         "Percipienti"_w,
         Scan::Plain,
         {"fee", "expenses", "taxable", "non_taxable", "withholding", "paid", "to_pay", "inps_taxable", "inps_payee",
          "inps_company", "enasarco", "inail_taxable", "inail_payee", "inail_company"},
         {}},
        {4, "DBRE"_cc, "Percipienti (righe)"_w, Scan::Plain, {"withholding", "interest"}, {}},
        {5,
         "DBMG"_cc,
         "Articoli di Magazzino"_w,
         Scan::Warehouse,
         {"stock[].latest.opening_stock.value", "stock[].latest.purchases.value", "stock[].latest.other_loads.value",
          "stock[].latest.sales.value", "stock[].latest.other_unloads.value", "stock[].taken_over.opening_stock.value",
          "stock[].taken_over.purchases.value", "stock[].taken_over.other_loads.value",
          "stock[].taken_over.sales.value", "stock[].taken_over.other_unloads.value"},
         {"list_price", "suppliers[].price", "sale_price", "price_with_vat", "future_price",
          "stock[].latest.previous_cost", "stock[].latest.last_cost", "stock[].taken_over.previous_cost",
          "stock[].taken_over.last_cost"}},
        {5, "DBMX"_cc, "Articoli di Magazzino (righe kit)"_w, Scan::Plain, {}, {"price"}},
        {6, "DBRM"_cc, "Carico-Scarico"_w, Scan::Plain, {}, {"unit_value", "unit_value_with_vat", "fiscal_unit_value"}},
        {7,
         "DBIN"_cc,
         "Dati Inventario"_w,
         Scan::Plain,
         {},
         {"years[1].average_value", "years[1].second_value", "years[].last_cost"}},
        {8, "DBLP"_cc, "Listini Prezzi"_w, Scan::Plain, {}, {"price"}},
        {9,
         "DBDF"_cc,
         "Documenti Fiscali"_w,
         Scan::Plain,
         {"packing_charges",
          "transport_charges",
          "collection_charges",
          "sundry_charges",
          "stamp_duty",
          "first_deduction.taxable",
          "first_deduction.vat",
          "second_deduction.taxable",
          "second_deduction.vat",
          "first_overdue",
          "second_overdue",
          "deposit",
          "cash_on_delivery",
          "interest",
          "taxable",
          "vat",
          "total",
          "instalments[].amount",
          "first_vat_taxable",
          "first_vat"},
         {}},
        {9,
         "DBRI"_cc,
         "Documenti Fiscali (righe)"_w,
         Scan::Plain,
         {},
         {"unit_price", "net_unit_value", "fiscal_unit_value", "unit_value_with_vat"}},
        {10,
         "DBAG"_cc,
         "Agenti"_w,
         Scan::Warehouse,
         {"current_year.turnover", "current_year.fixed_commissions", "current_year.variable_commissions",
          "current_year.other_figures[]", "previous_turnover", "previous_commissions"},
         {}},
        {11,
         "DBBZ"_cc,
         "Banche dell'Azienda"_w,
         Scan::Plain,
         {"sbf_line", "sbf_line_used", "discount_line", "discount_line_used", "operation_charge", "transfer_charge",
          "statement_stamp_duty", "keeping_charge", "closing_charge", "collection_charge", "bill_list_charge",
          "unpaid_charge", "unpaid_list_charge"},
         {}},
        {12,
         "DBEF"_cc,
         "Portafoglio Effetti"_w,
         Scan::Plain,
         {"invoices[].total", "invoices[].instalment", "amount"},
         {}},
        {13,
         "DBPR"_cc,
         "Provvigioni"_w,
         Scan::Plain,
         {"fixed_amount", "variable_amount"},
         {"unit_price", "net_unit_value"}},
        {14,
         "DBOR"_cc,
         "Ordini da Clienti"_w,
         Scan::Plain,
         {"packing_charges", "transport_charges", "collection_charges", "sundry_charges", "stamp_duty",
          "first_advance_taxable", "first_advance_vat", "second_advance_taxable", "second_advance_vat", "deposit",
          "cash_on_delivery", "total", "instalments[].amount"},
         {}},
        {14,
         "DBRO"_cc,
         "Ordini da Clienti (righe)"_w,
         Scan::Plain,
         {"total"},
         {"unit_price", "net_unit_price", "fiscal_unit_price", "unit_price_with_vat"}},
        {15,
         "DBAQ"_cc,
         "Ordini a Fornitori"_w,
         Scan::Plain,
         {"packing_charges", "transport_charges", "collection_charges", "sundry_charges", "other_charges",
          "other_total"},
         {}},
        {15,
         "DBRA"_cc,
         "Ordini a Fornitori (righe)"_w,
         Scan::Plain,
         {"total"},
         {"unit_price", "net_unit_price", "fiscal_unit_price", "unit_price_with_vat"}},
        {16, "DBRS"_cc, "Scontrini"_w, Scan::Plain, {"amount_with_vat", "amount_without_vat"}, {}},
        {17, "DBFD"_cc, "IVA Differita"_w, Scan::Plain, {"taxable", "vat", "balance"}, {}},
        {17, "DBRD"_cc, "IVA Differita (righe)"_w, Scan::Plain, {"vat"}, {}},
        {18, "DBRQ"_cc, "IVA Accordi Quadro (righe)"_w, Scan::Plain, {"purchase_price"}, {}},
    };
    return archives;
}

/// The name's pattern: `[]` for any element, everything else as it stands.
std::regex pair_pattern(std::string_view name) {
    // Builds the expression character by character. `instalments[].amount` becomes
    // `instalments\[[0-9]+\]\.amount\.first`, which matches `instalments[0].amount.first`;
    // `years[1].second_value` keeps its index and becomes `years\[1\]\.second_value\.first`.
    std::string pattern;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // The empty brackets must be tested before the single characters, or they would be escaped
        // as a literal `[]` and match no numbered element.
        if (name.substr(at, 2) == "[]") {
            pattern += "\\[[0-9]+\\]";
            // Steps over the closing bracket, which the two-character match has already used up.
            ++at;
        } else if (std::strchr(".[]", name[at]) != nullptr) {
            // Dots and brackets have a meaning of their own in an expression; unescaped, a dot
            // would match any character and `[1]` would match a bare 1.
            pattern += '\\';
            pattern += name[at];
        } else {
            pattern += name[at];
        }
    }
    // The pattern names the lira half, since add_pairs starts from that field and derives its
    // partner's name.
    return std::regex(pattern + "\\.first");
}

// Appends a pair for each schema field that the name matches, so one array name can give many
// pairs. Offsets come from the schema, which makes the pairs valid just for records of that
// archive.
void add_pairs(const ArchiveSchema& schema, std::string_view name, PairKind kind, std::vector<EuroPair>& pairs) {
    const std::regex pattern = pair_pattern(name);
    for (const ArchiveField& first : schema.fields) {
        // The whole field name has to match: `total` finds `total.first` but not
        // `other_total.first`.
        if (!std::regex_match(first.name.begin(), first.name.end(), pattern))
            continue;
        // Six is the length of `.first`: `balance.first` loses it and becomes `balance.second`.
        const std::string second_name = std::string(first.name.substr(0, first.name.size() - 6)) + ".second";
        const ArchiveField* second = schema.find_field(second_name);
        // Both halves must have the size of an Amount, because the conversion copies exactly that
        // many bytes at each offset. A field of another kind or size, or one without a second
        // half, is passed over without a word.
        if (first.kind == ValueKind::Decimal && first.size == sizeof(Amount) && second &&
            second->size == sizeof(Amount))
            pairs.push_back({.first = first.offset,
                             .second = second->offset,
                             .kind = kind,
                             .company_part = first.owner != FieldOwner::Record});
    }
}

// Copied out instead of read through a cast pointer, since an offset in a byte record promises no
// alignment. The caller answers for the offset and the Amount after it lying inside the record.
Amount read_amount(ByteView record, std::uint16_t offset) {
    Amount value;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

/// For a row, its master: a window that edits a document holds the lock of its head, and writes its rows with it.
struct LockTarget {
    FourCharCode archive;
    RecordId id;
};

LockTarget lock_target(const ArchiveSchema& schema, ByteView record, RecordId id) {
    // A record that is no row is locked under its own archive and id.
    if (schema.head != HeadKind::Row)
        return {schema.code, id};
    // A row carries its head structure in its first bytes, and the master's id is taken from
    // there. Many rows of one document therefore ask for the same lock, one after the other.
    RowHead head;
    std::memcpy(&head, record.data(), sizeof head);
    return {schema.master, head.master.get()};
}

// This function and write_by_id choose on the same `scan` value, so a record goes back through the
// family of calls that read it. Change one and the other must follow, or the figures kept beside
// the record would be lost or mixed up.
ErrorCode read_by_id(const EuroArchive& archive, RecordId id, ByteSpan record) {
    return archive.scan == Scan::Warehouse ? QRMGetArchFromRecID(archive.code, id, record)
                                           : QRMGetRecordFromRecID(archive.code, id, record);
}

ErrorCode write_by_id(const EuroArchive& archive, RecordId id, ByteView record) {
    return archive.scan == Scan::Warehouse ? QRMPutArchFromRecID(archive.code, id, record)
                                           : QRMPutRecordFromRecID(archive.code, id, record);
}

/// A kit's values follow from its components, and are not stored from here.
bool is_kept_as_stored(const EuroArchive& archive, ByteView record) {
    // The question arises for articles alone; records of the other archives are written whenever a
    // pair changed.
    if (archive.code != "DBMG"_cc)
        return false;
    const ArchiveSchema* schema = program_schema().find(archive.code);
    const ArchiveField* type = schema ? schema->find_field("type") : nullptr;
    // With no type field in the schema, an article counts as an ordinary one.
    if (!type)
        return false;
    std::int16_t value = 0;
    std::memcpy(&value, record.data() + type->offset, sizeof value);
    return value == 2;
}

/// One record, read again under its lock so that a change that another workstation saved meanwhile is not undone.
void recalculate_record(const EuroArchive& archive, const ArchiveSchema& schema, const std::vector<EuroPair>& pairs,
                        RecordId id, ByteView scanned, EuroRecalculationOutcome& outcome) {
    // The lock's target has to come from the scanned copy, because the record may be read for
    // rewriting only once the lock is held.
    const LockTarget target = lock_target(schema, scanned, id);
    // Held until the function returns, so that the second read, the conversion and the write all
    // happen under it.
    const db::RecordLock lock(target.archive, target.id);
    if (lock.status().failed()) {
        // A locked record is counted and skipped without a retry; the scan goes on with the next
        // one.
        ++outcome.locked;
        return;
    }
    // A buffer of its own: the scanned bytes may be out of date by now and serve just to find the
    // lock.
    ByteVector record(schema.size);
    if (const ErrorCode read = read_by_id(archive, id, record); read.failed()) {
        // Deleted since the scan passed it: nothing is left to convert.
        if (read != ER_NO_KEY)
            ++outcome.failed;
        return;
    }
    const CompanyRules rules = company_rules();
    // The conversion works on the local buffer, so a kit's new values are dropped with it when the
    // function returns here. An unchanged record is not written or counted, and a repeated run
    // over unchanged data reports nothing rewritten.
    if (!convert_euro_pairs(rules, pairs, record) || is_kept_as_stored(archive, record))
        return;
    // A refused write is recorded with the archive's code and counted, and does not stop the run:
    // records written before it stay converted.
    if (const ErrorCode written = write_by_id(archive, id, record); written.failed()) {
        QRMAdd_Internal_Err(archive.code, written, -20008);
        ++outcome.failed;
        return;
    }
    ++outcome.rewritten;
}

void recalc_euro_archive(const EuroArchive& archive, ProgressBox& progress, EuroRecalculationOutcome& outcome) {
    // An archive that the schema does not know is skipped, before the progress box takes its name.
    const ArchiveSchema* schema = program_schema().find(archive.code);
    if (!schema)
        return;
    // Worked out once for the archive, since each lookup builds expressions and walks through the
    // schema's fields.
    const std::vector<EuroPair> pairs = euro_pairs(archive.code);
    progress.set_text(TXFormat("Ric. Euro...%s", archive.label));
    // A negative count is shown as a total of 0. The total feeds the progress box alone; the scan
    // decides when the loop ends.
    progress.set_total(std::max(0, get_catalog_record_count(archive.code)));
    db::ByteScan scan(archive.code, 1);
    ByteVector record(schema->size);
    while (scan.next(record)) {
        progress.step(1);
        // The id belongs to the record that `next` has just put in the buffer, so both must be
        // passed on before the scan moves.
        recalculate_record(archive, *schema, pairs, scan.id(), record, outcome);
    }
    // A store that cannot be read has nothing the recalculation could change.
    (void)scan.status();
}

// One pair kept by company is enough. recalc_euro hands the answer to the round, which decides
// with it whether the archive is run for the company just entered.
bool has_company_part(const std::vector<EuroPair>& pairs) {
    return std::ranges::any_of(pairs, [](const EuroPair& pair) { return pair.company_part; });
}

} // namespace

// Amounts come before prices within an entry, and an archive that is absent from the schema or
// from the table gives an empty list.
std::vector<EuroPair> euro_pairs(FourCharCode archive) {
    std::vector<EuroPair> pairs;
    const ArchiveSchema* schema = program_schema().find(archive);
    if (!schema)
        return pairs;
    for (const EuroArchive& entry : euro_archives()) {
        if (entry.code != archive)
            continue;
        for (std::string_view name : entry.amounts)
            add_pairs(*schema, name, PairKind::Amount, pairs);
        for (std::string_view name : entry.prices)
            add_pairs(*schema, name, PairKind::Price, pairs);
    }
    return pairs;
}

std::vector<FourCharCode> euro_archive_codes() {
    std::vector<FourCharCode> codes;
    for (const EuroArchive& entry : euro_archives())
        codes.push_back(entry.code);
    return codes;
}

// The lira halves are read and left alone, so each euro half depends on its own lira half and the
// rules, not on earlier results. Pairs must come from the schema of this record's archive, as no
// offset is checked here.
bool convert_euro_pairs(const CompanyRules& rules, std::span<const EuroPair> pairs, ByteSpan record) {
    bool changed = false;
    for (const EuroPair& pair : pairs) {
        const Amount first = read_amount(record, pair.first);
        const Amount second =
            pair.kind == PairKind::Price ? convert_price_to_c2(rules, first) : convert_amount_to_c2(rules, first);
        // The comparison is between stored bytes. It is what lets the caller leave a record
        // unwritten when its euro halves already hold the result.
        if (std::memcmp(record.data() + pair.second, &second, sizeof second) == 0)
            continue;
        std::memcpy(record.data() + pair.second, &second, sizeof second);
        changed = true;
    }
    return changed;
}

EuroRecalculationOutcome recalc_euro(std::uint32_t archives, int company) {
    EuroRecalculationOutcome outcome;
    ProgressBox progress("Ric. Euro...", 3);
    CompanyRound round;
    // Any negative company means all of them: with three companies, -1 gives 0 to 2, while company
    // 1 gives 1 to 1. With no companies the last index is -1 and the loop does not run.
    const int first = company < 0 ? 0 : company;
    const int last = company < 0 ? company_count() - 1 : company;
    for (int index = first; index <= last; ++index) {
        // The company must be entered before its archives are touched, as the rules and the
        // records are those of the session's company. A failure ends the whole run, and the counts
        // reached so far are still returned.
        if (const ErrorCode entered = round.enter(index); entered.failed()) {
            report_error(entered, "AZIE"_cc);
            break;
        }
        // The mask is tested first, so the round is asked about chosen archives alone. A mask of
        // 0x204 has bits 2 and 9 and runs DBPA, DBRP, DBDF and DBRI in that order.
        for (const EuroArchive& archive : euro_archives())
            if ((archives & (1u << archive.bit)) != 0 &&
                round.takes_pass(archive.code, has_company_part(euro_pairs(archive.code))))
                recalc_euro_archive(archive, progress, outcome);
    }
    return outcome;
}
