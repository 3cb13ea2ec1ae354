// The rows of framework agreements loaded from a supplier's tab-separated file: the lines taken apart and checked,
// gathered by agreement, and each agreement's rows replaced under its lock, with the lines left out told apart.
#pragma once

#include "app/archives/import_outcome_log.h"
#include "app/shell/archive_desc.h"
#include "framework/runtime/files/file_spec.h"
#include "records/rules/company_rules.h"
#include "records/warehouse/dbac.h"

#include <functional>
#include <string_view>
#include <vector>

/// The tag that the first line of an agreement file begins with.
inline constexpr FourCharCode agreement_file_tag = "ACQD"_cc;

/// One line of an agreement file taken apart: the agreement's code (blank in a file of one agreement), the article's
/// alternative code, the quantity and the two prices, which the file gives in the second currency.
struct AgreementFileLine {
    int number = 0; ///< in the file, the tag's line being 1
    Text<16> agreement;
    Text<16> article;
    Quantity quantity{};
    AmountPair purchase_price{};
    AmountPair sale_price{};
};

/// Why a line of the file gave no row. The order is that of the texts that tell them (`ACR1` and on).
enum class LineFault {
    None = 0,
    Article,       ///< no alternative code, one longer than a code, or no article has it
    Quantity,      ///< not a number, or one that the quantity cannot hold
    PurchasePrice, ///< the same of the purchase price
    SalePrice,     ///< the same of the sale price
    Agreement,     ///< no agreement code, one longer than a code, or no agreement has it
    Unreadable,    ///< a character that the records cannot hold, or a line too long to read whole
    Locked,        ///< the agreement is in use on another workstation: none of its lines were written
    NotWritten,    ///< the agreement refused its rows: none of its lines were written
    Blank,         ///< nothing on it: passed over without a word
};

/// Splits a line at its TABs and checks each field: a code that does not fit its 16 characters, and a quantity or a
/// price that is not a plain decimal number or does not fit its field, are faults, never cut. A price becomes its
/// second-currency half at that currency's price decimals and the first currency's conversion of it.
LineFault read_import_line(std::string_view text, bool names_agreement, const CompanyRules& rules,
                           AgreementFileLine& line);

/// A line that gave no row, as the outcome of the import tells it; for an agreement that could not be written, its
/// first line.
struct RefusedLine {
    int number = 0;
    LineFault fault = LineFault::None;
    Text<16> agreement;
    Text<16> article;
    ErrorCode result = ok; ///< why the agreement could not be written
};

/// What an import did: the agreements whose rows it replaced, with how many, and the lines that it left out.
struct AgreementImportOutcome {
    struct Stored {
        RecordId agreement = 0;
        int rows = 0;
    };
    std::vector<Stored> stored;
    std::vector<RefusedLine> refused;
    int lines = 0;          ///< read after the tag, blank ones included
    bool cancelled = false; ///< the rows read until then were written all the same
    std::string locked_by;  ///< the workstation that held the agreement of a single import

    int rows_imported() const;
    /// The agreement met last, whose rows were written; 0 when none was.
    RecordId last_agreement() const;
};

/// Called at every line with the place reached in the file, the file's size and the line's article; false stops the
/// reading.
using ImportPacer = std::function<bool(int position, int size, const Text<16>& article)>;

/// Replaces the rows of the agreement numbered `agreement` by those of the file, and answers that number. The
/// agreement stays as it was when the file is not an agreement file (msg::agreement_file_not_valid), when no line of
/// it is good (msg::agreement_import_empty), when the agreement is not stored (msg::agreement_not_stored), while
/// another workstation holds it (ER_RECORD_LOCKED) and when it refuses the rows (the refusal).
ErrorCode import_agreement_rows(const FileSpec& file, RecordId agreement, const ImportPacer& pacer,
                                AgreementImportOutcome& outcome);
/// The same for a file whose lines name their agreements: each agreement's lines are gathered wherever they stand, and
/// the lines of an agreement that is not stored are left out. The answer is the agreement written last.
ErrorCode import_agreements(const FileSpec& file, const ImportPacer& pacer, AgreementImportOutcome& outcome);

/// The outcome log that the import prints: the rows imported as its count of imported records, and a line for each line
/// of the file that gave no row.
ErrorCode fill_import_report(ImportOutcomeLog& log, const AgreementImportOutcome& outcome);

/// The import button of the agreement window: the file is asked for under a progress window, and its rows go into the
/// shown agreement, or with `many` into the agreements its lines name. The user is told what was imported and what was
/// left out; the agreement written last is the answer, or -1 when none was.
ErrorCode start_agreement_import(ArchiveDesc& agreements);
ErrorCode start_agreements_import(ArchiveDesc& agreements);
