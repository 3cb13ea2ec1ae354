// The options of this workstation, kept in the client preferences file: printers, modules, the database client's
// tuning, the cash register and the feature flags.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"
#include "framework/runtime/stored.h"

#include <array>
#include <cstddef>
#include <string>

class ResFile;

struct PrinterClass {
    Int16 kind; ///< `system_printer_kind`, or a printer on a port
    Int16 port;
    Int16 form_length;
    Int16 width;
    UInt32 definition;
};
static_assert(sizeof(PrinterClass) == 12);
/// The kind of a printer class that prints through the system's printer; the others drive a printer on a port.
inline constexpr std::int16_t system_printer_kind = 1;

/// Stored as it is, in resource CPGM 1 of the preferences file.
struct ProgramPrefs {
    static constexpr std::uint32_t current_version = 0x10003;
    static constexpr std::uint32_t first_version = 0x10001;

    UInt32 version;
    std::array<PrinterClass, 4> printer_classes;
    Int16 print_options;
    Int16 backup_reminder;
    Int16 backup_reminder_days;
    Int16 modules;
    Int16 reserved_60;
    Int16 ledger_form_length;
    Int16 accounting_print_options;
    Int16 vat_extraction;
    Int16 vat_inclusive_prints;
    Int16 invoice_provisional_notes;
    Int16 sales_document_options;
    Int16 label_printer_model;
    Int16 label_printer_port;
    Int16 reserved_78;
    Int16 receipt_movements;
    Int16 merge_receipt_articles;
    Int16 client_option;
    Int16 automatic_orientation;
    Int16 reserved_88;
    Int16 automatic_backup;
    Int16 largest_client_count;
    Int16 records_per_deferred_check;
    Int16 volume_flush_tenths;
    Int16 deferred_check_tenths;
    Int16 statistics_tenths;
    Int16 largest_server_count;
    Int16 largest_company_count;
    Int16 read_ahead;
    Int16 reserved_108;
    Int16 server_batch_mode;
    Int16 client_flags;
    UInt32 fixed_server_address; ///< IPv4, its first number in the high byte; 0 for none
    Int16 status_request_seconds;
    Int16 low_timeout;
    Int16 retries;
    Int16 high_timeout;
    std::array<std::uint8_t, 4> reserved_126{};
    UInt32 idle_milliseconds;
    UInt32 request_pool_size;
    Int16 pool_count;
    UInt32 largest_card_size;
    UInt32 largest_lock_count;
    UInt32 log_size_warning;
    Int16 largest_request_delay;
    Int16 request_wait;
    UInt32 disk_space_warning;
    Int16 detached_task_count;
    Int16 time_in_queue;
    Int16 cash_register_active;
    std::array<std::uint8_t, 6> reserved_166{};
    Int16 cash_register_port;
    Int16 reserved_174;
    Int16 reserved_176;
    Int16 reserved_178;
    UInt32 automatic_backup_time;
    UInt32 fixed_server_port;
    Int16 client_timeout;
    Int16 alternative_codes_list;
    std::array<char, 4> fiscal_register{};
    UInt32 passive_delay;
    Int16 cash_register_type;
    Int16 window_options;
    std::array<char, 120> cash_register_connection{};
    UInt32 point_of_sale_flags;
    /// The fiscal code of the producer of the software that the telematic files name; zeros or blanks stand for
    /// eleven zeros.
    std::array<char, 11> software_producer_tax_code{};
    std::array<std::uint8_t, 1087> reserved_339{};
    Int16 font_choice;
    UInt32 feature_flags;
};
static_assert(sizeof(ProgramPrefs) == 1432);
static_assert(offsetof(ProgramPrefs, modules) == 58 && offsetof(ProgramPrefs, client_flags) == 112 &&
              offsetof(ProgramPrefs, idle_milliseconds) == 130 && offsetof(ProgramPrefs, time_in_queue) == 162 &&
              offsetof(ProgramPrefs, fixed_server_port) == 184 && offsetof(ProgramPrefs, window_options) == 202 &&
              offsetof(ProgramPrefs, point_of_sale_flags) == 324 && offsetof(ProgramPrefs, feature_flags) == 1428);

namespace feature {
inline constexpr std::uint32_t no_system_printer = 0x1;
inline constexpr std::uint32_t customer_labels = 0x10;
inline constexpr std::uint32_t stock_sellout_job = 0x100;
inline constexpr std::uint32_t edi_orders = 0x200;
inline constexpr std::uint32_t unattended_export = 0x1000;
inline constexpr std::uint32_t no_batch_export = 0x10000;
/// The batch fulfilment lists each customer's rows by the articles' location, the order of picking them.
inline constexpr std::uint32_t fulfilment_by_location = 0x80000;
} // namespace feature

/// The bit of client_flags that adapts the program to one customer's way of working.
inline constexpr std::uint16_t customer_edition_flag = 0x100;

/// The workstation's options of the fiscal documents' window.
namespace document_option {
// Of feature_flags:
/// The charges of documents dated before the rate went up in September 2011 go on the old standard rate's code.
inline constexpr std::uint32_t charges_on_old_rate = 0x20;
/// A unit price typed into a row becomes the customer's class price of the article.
inline constexpr std::uint32_t typed_price_is_class_price = 0x400;
/// A kit is invoiced as one article, its alternative code, at the kit's total; its components carry no price.
inline constexpr std::uint32_t kit_as_one_article = 0x800;
/// A document may not be saved without an agent (the customer edition asks for one too).
inline constexpr std::uint32_t agent_required = 0x4000;
/// The row detail shows the article's last price to the customer in the internal reference.
inline constexpr std::uint32_t shows_last_sale_price = 0x100000;
// Of client_flags:
/// The quantity of an article sold in packages is typed as base times height.
inline constexpr std::uint16_t dimensions_dialog = 0x40;
/// A definitive invoice may change its VAT summary.
inline constexpr std::uint16_t definitive_summary_changes = 0x200;
/// Ctrl+/ opens the reference cost of a customer order's row to typing; otherwise the cost is the article's or the
/// agreement's.
inline constexpr std::uint16_t typed_reference_cost = 0x4000;
// Of sales_document_options:
/// The VAT summary of a document that charges VAT alone keeps its amounts.
inline constexpr std::int16_t only_vat_keeps_amounts = 0x4;
/// Unit prices are typed with their VAT.
inline constexpr std::int16_t prices_include_vat = 0x8;
// Of alternative_codes_list:
/// A code that several articles share as alternative code offers them to choose; a class price comes with the
/// discount "0".
inline constexpr std::int16_t offers_alternative_codes = 0x1;
} // namespace document_option

ProgramPrefs default_program_prefs();
/// The producer's fiscal code of the preferences, eleven characters: eleven zeros unless one is set.
std::string software_producer_tax_code(const ProgramPrefs& prefs);
/// A value outside its range takes its default.
void validate_program_prefs(ProgramPrefs& prefs);
/// The block as stored: the current version whole; the first keeps its printers and options; any other gives the
/// defaults.
ProgramPrefs program_prefs_from(ByteView stored);

/// This workstation's, from start to quit.
ProgramPrefs& program_prefs();

/// Whether the program runs adapted to that one customer's way of working: by these preferences, or by this
/// workstation's.
inline bool is_customer_edition(const ProgramPrefs& prefs) {
    return (static_cast<std::uint16_t>(prefs.client_flags.get()) & customer_edition_flag) != 0;
}
inline bool is_customer_edition() { return is_customer_edition(program_prefs()); }

/// Reads "Moxal_Cli.tprf" of the data folder, making it with the defaults when it is missing. A damaged file is
/// reported, and the defaults are used. The tuning reaches the client library only through hand_client_conf.
ErrorCode load_program_prefs();
ErrorCode save_program_prefs();
/// Stores the preferences in memory as the block of an open preferences file.
ErrorCode write_program_prefs(ResFile& file);
/// "Moxal_Cli.tprf" of the data folder, made with the default program preferences when it is missing.
ErrorCode open_prefs_file(ResFile& file);
/// The version word with which each block of the preferences file begins; 0 for a block too short to hold one.
std::uint32_t stored_block_version(ByteView stored);

/// The tuning of the database client library, taken from the preferences and handed to it as it stands.
struct ClientConf {
    UInt32 version;
    Int16 client_option;
    Int16 client_flags;
    Int16 low_timeout;
    Int16 retries;
    Int16 high_timeout;
    UInt32 idle_milliseconds;
    UInt32 request_pool_size;
    Int16 pool_count;
    Int16 largest_request_delay;
    Int16 request_wait;
    UInt32 fixed_server_port;
    UInt32 passive_delay;
};
static_assert(sizeof(ClientConf) == 36);

ClientConf build_client_conf(const ProgramPrefs& prefs);
/// Gives the client library the tuning of the preferences in memory; a refusal is reported.
void hand_client_conf();
