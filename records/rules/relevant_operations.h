// The VAT-relevant operations of a year: the record that a journal entry or a till receipt becomes, and how the
// communication arranges those records in its sections (quadri), one list for each, sorted by counterpart and, in the
// aggregated format, added up for each counterpart.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbil.h"
#include "records/tables/tbcc.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/// What one source document, a journal entry or a till receipt, brings to its operation.
struct RelevantOperationSource {
    bool receipt = false;
    Text<6> party;
    CausalType causal_type = CausalType::CustomerInvoice;
    VatHandling vat_handling = VatHandling::None;
    YesNo services = YesNo::No;
    DayNumber registered_on;
    DayNumber document_date;
    std::int32_t source_number = 0;
    std::int32_t vat_protocol = 0;
    Text<10> document_number;
    Text<4> vat_code; ///< of the last row counted
    Amount taxable;
    Amount vat;
    bool self_invoice_causal = false; ///< the entry's causal is the company's causal of self-invoices
    bool summary_party = false;       ///< the counterpart is a summary account ("*RIEP")
};

/// The values of the run that every operation carries.
struct RelevantOperationsRun {
    std::int16_t communication_kind = 0;
    std::int16_t year = 0;
    Text<2> period;
};

/// The section of the communication: the counterpart's own section when it names one (2 to 6), else a receipt is an
/// operation without invoice and an entry follows its causal's type.
OperationSection relevant_operation_section(const DBCFRecord& party, const RelevantOperationSource& source);

/// Whether the counterpart's own settings leave it out of the communication.
bool is_left_out_of_relevant_operations(const DBCFRecord& party);

/// The record of the operation, without its number. `rate_reference` is the VAT-list reference of the source's VAT
/// code, none when the code is blank or unknown.
DBILRecord make_relevant_operation(const RelevantOperationsRun& run, const RelevantOperationSource& source,
                                   const DBCFRecord& party, std::optional<VatListKind> rate_reference);

/// The sections of the communication, in the order of their bits in the selection.
enum class Quadro : std::uint8_t { FE, FR, NE, NR, DF, FN, SE, BL, TU, FA, SA };
inline constexpr std::size_t quadro_count = 11;

constexpr std::uint32_t quadro_bit(Quadro quadro) { return 1u << static_cast<unsigned>(quadro); }

/// Lines of each section in one module of the communication.
int lines_per_module(Quadro quadro);

/// The two letters of a section.
std::string_view quadro_letters(Quadro quadro);

enum class CommunicationFormat : std::uint8_t { Analytic = 1, Aggregated = 2 };

/// Sort keys of the lists: 16 characters, blank-padded.
Text<16> dbil_sales_key(const DBILRecord& record);
Text<16> dbil_purchase_key(const DBILRecord& record);

/// An operation of a list: where it lies among the records taken, and its key.
struct ListedOperation {
    Text<16> key;
    std::size_t record = 0;
};

/// The operations of each counterpart added up over the year, for the sections with invoice (FA).
struct FAGroup {
    Text<16> key;
    Text<16> tax_code;
    Text<12> vat_number;
    YesNo summary = YesNo::No;
    std::int32_t active = 0;
    std::int32_t passive = 0;
    YesNo rental = YesNo::No;
    std::int16_t vehicle = 1;
    /// Active taxable, VAT, taxable with VAT not shown, notes' taxable and VAT; then the same five, passive.
    std::array<Amount, 10> amounts{};
    Text<6> party;
};

/// The operations without invoice of one fiscal code (SA).
struct SAGroup {
    Text<16> key;
    std::int32_t count = 0;
    Amount total;
    YesNo rental = YesNo::No;
    std::int16_t vehicle = 1;
    Text<6> party;
};

/// The operations of one counterpart of a black-list country, not resident, or providing services from abroad (BL).
struct BLGroup {
    enum class Kind : std::uint8_t { BlackList, NonResident, Services };
    Kind kind = Kind::BlackList;
    Text<16> key;
    Text<24> surname;
    Text<20> first_name;
    DayNumber birth_date;
    Text<40> birthplace;
    Text<2> birth_province;
    Text<4> birth_state;
    Text<60> company_name;
    Text<40> seat_town;
    Text<4> seat_state;
    Text<40> seat_address;
    Text<12> vat_number;
    /// Active taxable, VAT, reference-1 goods, reference-1 services, notes' taxable and VAT; passive taxable, VAT,
    /// reference 1, notes' taxable and VAT.
    std::array<Amount, 11> amounts{};
    Text<6> party;
};

/// The records of a year arranged for the communication.
struct RelevantOperationLists {
    std::vector<DBILRecord> records;
    /// FE to TU; FA and SA stay empty (their groups are below).
    std::array<std::vector<ListedOperation>, quadro_count> lists;
    std::vector<FAGroup> fa;
    std::vector<SAGroup> sa;
    std::vector<BLGroup> bl;
    /// Operations without invoice left out of SA because they have no fiscal code.
    std::int32_t without_tax_code = 0;

    const std::vector<ListedOperation>& list(Quadro quadro) const { return lists[static_cast<std::size_t>(quadro)]; }
    const DBILRecord& record_of(const ListedOperation& listed) const { return records[listed.record]; }
    std::int32_t bl_groups(BLGroup::Kind kind) const;
};

/// Arranges the records, in the order given: each goes to the lists that the selected bits and the format ask for,
/// each list is sorted by its key, equal keys by registration date and then number, and in the aggregated format the
/// groups are added up. Fails only on an amount that does not fit.
ErrorCode arrange_relevant_operations(std::vector<DBILRecord> records, std::uint32_t quadri, CommunicationFormat format,
                                      RelevantOperationLists& lists);
