/*
 * Turns an export's settings and values into what reaches the disk: a folder, a numbered name,
 * zero-padded fields and records. exchange_folder takes the folder from read_path_file or, failing
 * that, builds one in the program's folder, and hands it to make_folder either way. The two
 * padding functions assign `out` last, so a refused value leaves the caller's text alone. Nothing
 * is remembered between calls: the last counter and the records belong to the caller.
 */
#include "app/exchange/flat_files.h"

#include "app/exchange/line_source.h"
#include "app/shell/session_area.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/text_tools.h"
#include "resources/exchange/partner_files.h"

#include <filesystem>

namespace {

constexpr std::int32_t largest_file_counter = 9'999'999;

bool is_absolute(std::string_view path) {
    return path.starts_with('\\') || path.starts_with('/') || (path.size() >= 2 && path[1] == ':');
}

/// The database's name without its folders: a server that answers with a path must not send the files there.
std::string bare_database_name() {
    const std::string& name = session().company_name;
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

/// Makes the folder and those above it that are missing.
ErrorCode make_folder(const FileSpec& folder) {
    if (FAFolderExists(folder).succeeded())
        return ok;
    std::string path;
    if (native_path(folder, path).failed())
        return msg::exchange_folder_not_made;
    // The result of create_directories is not consulted; passing `failed` keeps it from throwing
    // for a folder it cannot make, and the second look at the folder decides. A folder that
    // another program made in the meantime therefore counts as success.
    std::error_code failed;
    std::filesystem::create_directories(path, failed);
    return FAFolderExists(folder).succeeded() ? ok : msg::exchange_folder_not_made;
}

/// The digits of a value rounded to `decimals`: its whole part without leading zeros, then exactly `decimals` digits.
struct DecimalDigits {
    std::string whole;
    std::string fraction;
    bool negative = false;
};

ErrorCode decimal_digits(DecimalView value, int decimals, DecimalDigits& digits) {
    Decimal<16> rounded;
    TRY(DNResize(value, rounded));
    if (rounded.scale() > decimals)
        TRY(DNRound(decimals, Rounding::HalfUp, rounded));
    digits.negative = rounded.is_negative();
    const std::string text = DNToText(rounded);
    std::size_t at = text.starts_with('-') ? 1 : 0;
    // For the text 12.5 and three decimals, `whole` becomes 12 and `fraction` 5, then 500. For
    // 0.75 the whole part ends up empty, so it needs no digits of the field and the caller's
    // padding supplies the zeros.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        digits.whole += text[at++];
    if (at < text.size())
        digits.fraction = text.substr(at + 1);
    digits.fraction.resize(static_cast<std::size_t>(decimals), '0');
    const std::size_t first = digits.whole.find_first_not_of('0');
    digits.whole.erase(0, first == std::string::npos ? digits.whole.size() : first);
    return ok;
}

} // namespace

bool read_path_file(std::string_view name, FileSpec& folder) {
    LineSource source;
    SourceLine line;
    if (source.open(program_folder().with_name(name)).failed() || source.next(line).failed())
        return false;
    std::string path(without_padding(line.text));
    // On a line of blanks find_first_not_of gives npos, and the erase then empties the path, which
    // the next test turns into false.
    path.erase(0, path.find_first_not_of(' '));
    if (path.empty())
        return false;
    if (!is_absolute(path))
        path = FASpecToPath(program_folder()) + path;
    if (!path.ends_with('\\') && !path.ends_with('/'))
        path += '\\';
    FileSpec named;
    if (FASpecFromText(named, path).failed() || named.status().failed())
        return false;
    // Assigned last, so `folder` is unchanged whenever the result is false.
    folder = named;
    return true;
}

ErrorCode exchange_folder(std::string_view path_file, FileSpec& folder) {
    if (!read_path_file(path_file, folder))
        TRY(FASpecFromText(folder, FASpecToPath(program_folder()) + bare_database_name() + "_Out\\"));
    return make_folder(folder);
}

// Zero and negative values lead to 1 as well, so the result stays within 1 to 9,999,999 and fits
// the seven digits of the file name.
std::int32_t next_file_counter(std::int32_t last) { return last < 0 || last >= largest_file_counter ? 1 : last + 1; }

std::string make_counter_file_name(std::string_view prefix, std::int32_t counter) {
    return TXFormat("%s%07d.txt", prefix, counter);
}

std::string format_date_yyyymmdd(DayNumber day) {
    if (!day.is_set())
        return std::string(8, '0');
    const CalendarDate date = calendar_date(day);
    return TXFormat("%04d%02d%02d", date.year, date.month, date.day);
}

std::string format_time_hhmm(TimeOfDay time) {
    const std::uint32_t minutes = DTMillisToSeconds(time) / 60;
    return TXFormat("%02d%02d", static_cast<int>(minutes / 60 % 24), static_cast<int>(minutes % 60));
}

ErrorCode put_int_zero_padded(std::int64_t value, int width, std::string& out) {
    if (value < 0)
        return msg::exchange_number_negative;
    const std::string digits = std::to_string(value);
    if (digits.size() > static_cast<std::size_t>(width))
        return msg::exchange_number_too_wide;
    out = std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
    return ok;
}

ErrorCode put_decimal_zero_padded(DecimalView value, int integer_digits, int decimal_digits_wanted, char sign,
                                  std::string& out) {
    DecimalDigits digits;
    TRY(decimal_digits(value, decimal_digits_wanted, digits));
    if (digits.negative && sign == 0)
        return msg::exchange_number_negative;
    // Tested after rounding: 999.996 with three whole and two decimal digits has become 1000.00
    // and is refused.
    if (digits.whole.size() > static_cast<std::size_t>(integer_digits))
        return msg::exchange_number_too_wide;
    std::string field;
    // The sign takes a place of its own: 12.345 with five whole digits, two decimals and '+' gives
    // +0001235, eight characters.
    if (sign != 0)
        field += digits.negative ? '-' : sign;
    field += std::string(static_cast<std::size_t>(integer_digits) - digits.whole.size(), '0') + digits.whole;
    out = field + digits.fraction;
    return ok;
}

ErrorCode write_crlf_records(const FileSpec& spec, std::span<const std::string> records) {
    AtomicFile file;
    TRY(file.open(spec));
    for (const std::string& record : records) {
        TRY(FAWriteExact(file.file(), record));
        TRY(FAWriteExact(file.file(), std::string_view("\r\n")));
    }
    // A failed write returns before this point, so the file is not committed.
    return file.commit();
}
