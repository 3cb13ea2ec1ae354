// The reports of the lots and of the customers' credit: the check of the lots' quantities against their movements,
// the lists of the lots with the extended file that follows each lot to its customers, a lot's card, the serial
// numbers that one customer received of one article, the documents and customers over credit, and the framework
// agreements. Each report takes its choices as a plain struct, so that it can run without its window; a
// `tab_separated_file` sends it straight to that file, without the print dialog.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/text.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/lots.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- The check of the lots ----

/// Recomputes each lot's quantities from its movement rows and lists the lots whose stored ones differ; a definitive
/// run stores the recomputed ones, each lot read, recomputed and stored in one transaction, so that its stock and its
/// mark follow.
PrintOutcome check_lots(bool definitive, const std::string& tab_separated_file = {});

// ---- The serial numbers delivered ----

/// Whom and what the extraction is for, and when: the installation's settings.
struct SerialExtractionSettings {
    Text<6> customer;
    Text<16> article;
    DayNumber from;
    DayNumber to;
};
/// As the program's preferences keep them; the period is June 2010 while none is set.
SerialExtractionSettings serial_extraction_settings();

/// One line of the file.
struct SerialLine {
    std::int32_t movement = 0;
    Text<10> delivery_note;
    DayNumber delivery_note_date;
    Text<10> invoice;
    DayNumber invoice_date;
    Text<6> customer;
    Text<40> customer_name;
    Text<6> destination;
    Text<40> destination_name;
    Text<30> serial_number;
};
inline constexpr std::string_view serial_extraction_file_name = "estrazione_matricole.txt";
/// The title line and the lines, each ended by CR LF, the fields separated by tabs.
std::string serial_extraction_text(const std::vector<SerialLine>& lines);

/// The lines for the settings: the customer's movements of the period, their rows of the article and the lots tied
/// to those rows.
ErrorCode collect_serial_numbers(const SerialExtractionSettings& settings, std::vector<SerialLine>& lines);
/// The whole command: refused, with a message naming them, while a setting is blank; the file is written whole into
/// `folder` or not at all, and the user is told which.
ErrorCode extract_serial_numbers(const FileSpec& folder);

// ---- The lot lists and the lot card ----

enum class LotListOrder : std::uint8_t { InternalNumber = 1, Article = 2, Identifier = 3 };

struct LotListOptions {
    LotListOrder order = LotListOrder::Article;
    bool zero_stock = false;
    bool extended_file = false;
    Text<16> from_article;
    Text<16> to_article; ///< blank: to the last
};

/// One line of the extended file: a movement row of a listed lot, with its movement's customer and the delivery
/// note of that number and day.
struct ExtendedLotLine {
    Text<16> article;
    Text<30> identifier;
    Text<10> delivery_note;
    DayNumber delivery_note_date;
    DBCFRecord customer{}; ///< blank when it is missing
    DBDFRecord document{}; ///< blank when there is no such delivery note
};
/// "lotti_30122026_143005.txt".
std::string extended_lot_file_name(DateTime moment);
std::string extended_lot_title_line();
std::string extended_lot_line(const ExtendedLotLine& line);

/// The delivery note that a lot movement names by its number and day (DBDF key 3); a blank or unreadable number, or
/// a day with no delivery note of that number, gives none.
ErrorOr<bool> find_delivery_note(const Text<10>& number, DayNumber day, DBDFRecord& document);

/// LILO. The extended file goes into `folder`, whole or not at all.
PrintOutcome list_lots(const LotListOptions& options, const FileSpec& folder,
                       const std::string& tab_separated_file = {});
/// LILF: the lots in stock of the article (its code compared over `significant` characters), with their totals.
PrintOutcome list_article_lots(const Text<16>& article, int significant = 16,
                               const std::string& tab_separated_file = {});
/// SCLO: the lot's loads and unloads with the balance after each.
PrintOutcome print_lot_card(std::int32_t lot, const std::string& tab_separated_file = {});

// ---- The credit ----

enum class AuthorisationKind : std::uint8_t { Orders = 1, Documents = 2, Both = 3 };
enum class AuthorisationOrder : std::uint8_t { InternalNumber = 1, Number = 2, Date = 3, Customer = 4 };

struct AuthorisationOptions {
    AuthorisationKind kind = AuthorisationKind::Documents;
    AuthorisationOrder order = AuthorisationOrder::Date;
    bool waiting = true;     ///< those waiting for an authorisation
    bool authorised = false; ///< those given one
    bool exposure_detail = false;
    Text<2> suffix;
    DayNumber from_date;
    DayNumber to_date;
    std::int32_t from_number = 0;
    std::int32_t to_number = 0;
    Text<6> from_customer;
    Text<6> to_customer;
};
/// DFDA.
PrintOutcome list_documents_to_authorise(const AuthorisationOptions& options, ByteView conditions,
                                         const std::string& tab_separated_file = {});

struct OverCreditOptions {
    bool exposure_detail = false;
    Text<6> from_customer;
    Text<6> to_customer;
    Text<4> group;
    Text<4> agent;
    AmountPair threshold;
};
/// LCFF.
PrintOutcome list_customers_over_credit(const OverCreditOptions& options, ByteView conditions,
                                        const std::string& tab_separated_file = {});

// ---- The framework agreements ----

struct AgreementListOptions {
    bool by_article = false; ///< the analysis by article, else the archive
    bool detailed = false;   ///< the archive with the agreements' rows
    bool no_page_break = false;
    Text<16> from_article;
    Text<16> to_article;
    Text<16> from_code;
    Text<16> to_code;
    DayNumber from_date;
    DayNumber to_date; ///< none: open
};
/// Whether an agreement valid from `first` to `last` touches the range: a day of it within the range, or the whole
/// range within it. An open end of the range is the highest day.
bool agreement_touches_range(DayNumber first, DayNumber last, DayNumber from, DayNumber to);
/// LIAC or ANAR.
PrintOutcome list_framework_agreements(const AgreementListOptions& options, ByteView conditions,
                                       const std::string& tab_separated_file = {});

/// Installs the reports into the windows and hooks that start them.
void register_lots_credit_reports();
