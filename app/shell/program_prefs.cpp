/*
 * Holds this workstation's preferences in one block in memory and moves it between the preferences
 * file and the database client library. Loading starts from the defaults, converts the stored
 * block by its version, puts values outside their range back to their reset value and stores the
 * block again if its form was old or unknown. Saving writes the block and then hands the tuning to
 * the client library. The range tables serve both the defaults and the validation, so the two
 * cannot drift apart.
 */
#include "app/shell/program_prefs.h"

#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/resource_file.h"

#include <cstring>

namespace {

constexpr std::string_view prefs_file_name = "Moxal_Cli.tprf";
constexpr FourCharCode prefs_type = "CPGM"_cc;
constexpr int prefs_id = 1;
/// What the first version stored before the database client's tuning values.
constexpr std::size_t first_version_size = 128;

template <class T>
struct Range {
    Stored<T> ProgramPrefs::*field;
    std::int64_t low, high, reset;

    bool holds(const ProgramPrefs& prefs) const {
        // Widened to 64 bits, so that one comparison serves signed 16-bit and unsigned 32-bit
        // fields alike.
        const std::int64_t value = (prefs.*field).get();
        return value >= low && value <= high;
    }
    void restore(ProgramPrefs& prefs) const { prefs.*field = static_cast<T>(reset); }
};

// Each row gives the lowest value, the highest and the one restored: a `retries` of 0 lies outside
// 1 to 30000 and becomes 8. A field without a row is never checked. Rows are found by their field,
// not their position, so their order is free.
constexpr Range<std::int16_t> short_ranges[] = {
    {&ProgramPrefs::largest_client_count, 1, 128, 16},
    {&ProgramPrefs::records_per_deferred_check, 1, 30000, 5},
    {&ProgramPrefs::volume_flush_tenths, 40, 30000, 200},
    {&ProgramPrefs::deferred_check_tenths, 10, 30000, 40},
    // Reset below its own range, as it always has been: 10 to 39 become 10.
    {&ProgramPrefs::statistics_tenths, 40, 30000, 10},
    {&ProgramPrefs::largest_server_count, 4, 1024, 32},
    {&ProgramPrefs::largest_company_count, 1, 512, 3},
    {&ProgramPrefs::read_ahead, 4, 8192, 12},
    {&ProgramPrefs::status_request_seconds, 1, 30000, 4},
    {&ProgramPrefs::low_timeout, 1, 30000, 19},
    {&ProgramPrefs::retries, 1, 30000, 8},
    {&ProgramPrefs::high_timeout, 1, 30000, 10},
    {&ProgramPrefs::pool_count, 8, 30000, 8},
    {&ProgramPrefs::largest_request_delay, 1, 30000, 20},
    {&ProgramPrefs::request_wait, 1, 30000, 180},
    {&ProgramPrefs::detached_task_count, 1, 1000, 10},
    {&ProgramPrefs::time_in_queue, 1, 30000, 5},
};

constexpr Range<std::uint32_t> long_ranges[] = {
    {&ProgramPrefs::idle_milliseconds, 0, 30000, 25},       {&ProgramPrefs::request_pool_size, 30720, 10485760, 307200},
    {&ProgramPrefs::largest_card_size, 4096, 102400, 4096}, {&ProgramPrefs::largest_lock_count, 400, 100000, 2000},
    {&ProgramPrefs::log_size_warning, 100, 1048576, 2000},  {&ProgramPrefs::disk_space_warning, 10, 102400, 100},
};

/// The database client's tuning values, which the first version did not store.
void set_tuning_defaults(ProgramPrefs& prefs) {
    // Of the short ranges, only these five fields lie past the 128 bytes of the first version; the
    // others were stored and must keep their values. All the long ranges lie past them. Validation
    // alone would not do: an `idle_milliseconds` left at 0 is within its range and would stay 0
    // instead of becoming 25.
    for (const auto field :
         {&ProgramPrefs::pool_count, &ProgramPrefs::largest_request_delay, &ProgramPrefs::request_wait,
          &ProgramPrefs::detached_task_count, &ProgramPrefs::time_in_queue})
        for (const auto& range : short_ranges)
            if (range.field == field)
                range.restore(prefs);
    for (const auto& range : long_ranges)
        range.restore(prefs);
}

// Runs as the callback of RFOpenPrefsFile and stores fresh defaults, not the preferences in
// memory, so a changed but unsaved option does not slip into a new file.
ErrorCode initialise_prefs_file(ResFile& file) {
    const ProgramPrefs defaults = default_program_prefs();
    return RFPutResource(file, prefs_type, prefs_id, bytes_of(defaults));
}

} // namespace

std::uint32_t stored_block_version(ByteView stored) {
    UInt32 version;
    // The 0 returned here matches neither known version, so a block this short leads to the
    // defaults and is then stored again.
    if (stored.size() < sizeof version)
        return 0;
    std::memcpy(&version, stored.data(), sizeof version);
    return version.get();
}

ErrorCode open_prefs_file(ResFile& file) {
    return RFOpenPrefsFile(file, prefs_file_name, program_folder(), initialise_prefs_file);
}

// The starting point for a new file, for the memory before loading and for a block of unknown
// version. Fields not named here or in the range tables stay zero.
ProgramPrefs default_program_prefs() {
    ProgramPrefs prefs{};
    prefs.version = ProgramPrefs::current_version;
    for (PrinterClass& printer : prefs.printer_classes)
        printer = {1, 1, 5, 1, 1};
    prefs.print_options = 1;
    prefs.backup_reminder_days = 5;
    prefs.modules = 0x1FFF;
    prefs.ledger_form_length = 1;
    prefs.label_printer_model = 1;
    prefs.label_printer_port = 1;
    prefs.reserved_78 = 1;
    prefs.receipt_movements = 1;
    prefs.merge_receipt_articles = 1;
    prefs.client_option = 1;
    prefs.automatic_orientation = 1;
    prefs.reserved_88 = 0x1FFF;
    prefs.automatic_backup = 1;
    for (const auto& range : short_ranges)
        range.restore(prefs);
    for (const auto& range : long_ranges)
        range.restore(prefs);
    prefs.cash_register_port = 2;
    prefs.reserved_176 = 8;
    // 21 is 0x1 + 0x4 + 0x10: external PLU, remote tables and a buffer of 400 receipts.
    prefs.point_of_sale_flags = 21;
    return prefs;
}

std::string software_producer_tax_code(const ProgramPrefs& prefs) {
    std::string code(prefs.software_producer_tax_code.data(), prefs.software_producer_tax_code.size());
    // The length 2 is needed because the set begins with a NUL, which would otherwise end it at
    // once. A code with any other character is returned whole, at its full eleven characters,
    // embedded NULs included.
    const bool unset = code.find_first_not_of(std::string_view("\0 ", 2)) == std::string::npos;
    return unset ? std::string(prefs.software_producer_tax_code.size(), '0') : code;
}

// Each field is judged by itself, so one bad value does not cost the user the rest of the options.
void validate_program_prefs(ProgramPrefs& prefs) {
    for (const auto& range : short_ranges)
        if (!range.holds(prefs))
            range.restore(prefs);
    for (const auto& range : long_ranges)
        if (!range.holds(prefs))
            range.restore(prefs);
}

ProgramPrefs program_prefs_from(ByteView stored) {
    ProgramPrefs prefs = default_program_prefs();
    const std::uint32_t version = stored_block_version(stored);
    // A longer block is accepted and its tail ignored. A current block that is too short matches
    // neither branch and leaves the defaults.
    if (version == ProgramPrefs::current_version && stored.size() >= sizeof prefs) {
        std::memcpy(writable_bytes_of(prefs).data(), stored.data(), sizeof prefs);
    } else if (version == ProgramPrefs::first_version && stored.size() >= first_version_size) {
        // The defaults are cleared first, so fields past byte 128 that have no range, such as
        // `cash_register_port`, end up zero here and not at their default.
        prefs = ProgramPrefs{};
        std::memcpy(writable_bytes_of(prefs).data(), stored.data(), first_version_size);
        set_tuning_defaults(prefs);
        // The copy brought the old version number with it; the block now has the current layout
        // and must say so when it is stored.
        prefs.version = ProgramPrefs::current_version;
    }
    validate_program_prefs(prefs);
    return prefs;
}

// Made with the defaults on the first call, so a caller that comes before load_program_prefs still
// finds usable values. Loading assigns into the same object, and references taken earlier see the
// new values.
ProgramPrefs& program_prefs() {
    static ProgramPrefs prefs = default_program_prefs();
    return prefs;
}

ErrorCode load_program_prefs() {
    // Set first, so that each early return below leaves the defaults in memory and not an earlier
    // state.
    program_prefs() = default_program_prefs();
    ResFile file;
    if (const ErrorCode opened = open_prefs_file(file); opened.failed()) {
        report_error(opened, "PRFS"_cc);
        return opened;
    }
    ByteVector stored;
    if (const ErrorCode read = RFLoadIntoBuffer(file, prefs_type, prefs_id, stored); read.failed()) {
        report_error(read, "CPGM"_cc);
        // The file lacks only its block: the defaults are stored, so that the next start does not report it again.
        if (read == ER_NOT_FOUND && RFPutResource(file, prefs_type, prefs_id, bytes_of(program_prefs())).succeeded())
            (void)RFCloseFile(file);
        // The read error is returned even when the defaults were stored just above, so the caller
        // still learns that nothing was read.
        return read;
    }
    program_prefs() = program_prefs_from(stored);
    // An older or unknown block is stored again as it is now read.
    if (stored_block_version(stored) != ProgramPrefs::current_version || stored.size() < sizeof(ProgramPrefs))
        TRY(RFPutResource(file, prefs_type, prefs_id, bytes_of(program_prefs())));
    return RFCloseFile(file);
}

ErrorCode write_program_prefs(ResFile& file) {
    return RFPutResource(file, prefs_type, prefs_id, bytes_of(program_prefs()));
}

// A failed open or write returns before the hand-over, leaving the client library with its earlier
// tuning. A failure to close is returned only after the library has received the new values.
ErrorCode save_program_prefs() {
    ResFile file;
    TRY(open_prefs_file(file));
    TRY(write_program_prefs(file));
    // The client library works with the tuning just saved from now on.
    hand_client_conf();
    return RFCloseFile(file);
}

ClientConf build_client_conf(const ProgramPrefs& prefs) {
    ClientConf conf{};
    // The version is that of the preferences block, so raising `current_version` also changes what
    // the client library is told.
    conf.version = prefs.version.get();
    conf.client_option = prefs.client_option.get();
    conf.client_flags = prefs.client_flags.get();
    conf.low_timeout = prefs.low_timeout.get();
    conf.retries = prefs.retries.get();
    conf.high_timeout = prefs.high_timeout.get();
    conf.idle_milliseconds = prefs.idle_milliseconds.get();
    conf.request_pool_size = prefs.request_pool_size.get();
    conf.pool_count = prefs.pool_count.get();
    conf.largest_request_delay = prefs.largest_request_delay.get();
    conf.request_wait = prefs.request_wait.get();
    conf.fixed_server_port = prefs.fixed_server_port.get();
    conf.passive_delay = prefs.passive_delay.get();
    return conf;
}

// A refusal is reported here and not returned, so save_program_prefs can succeed although the
// library did not take the tuning.
void hand_client_conf() {
    const ClientConf conf = build_client_conf(program_prefs());
    if (const ErrorCode set = QRMClientSetConfPGM(bytes_of(conf)); set.failed())
        report_error(set, "SETC"_cc);
}
