// The activity journal's entries as readable lines: what was done to which record, which workstation came and went,
// and which procedure started or ended with what parameters.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/four_char_code.h"
#include "records/core/lglg.h"

#include <functional>
#include <optional>
#include <string>

/// Where the names of archives and of events come from: the dictionary's lists, or a test's table.
struct JournalNames {
    std::function<std::optional<std::string>(FourCharCode)> archive;
    std::function<std::optional<std::string>(FourCharCode)> event;
};

// The pieces of a line, each preceded by " - " when `separated`.
void append_journal_number(std::string& line, std::int32_t value, bool separated);
/// The day as six digits, ddmmyy.
void append_journal_date(std::string& line, DayNumber day, bool separated);
/// hh:mm:ss.
void append_journal_time(std::string& line, std::uint32_t time, bool separated);
/// The characters as they are, but those that would not print, which become points.
void append_journal_text(std::string& line, std::string_view text, bool separated);
void append_journal_decimal(std::string& line, DecimalView value, bool separated);

/// The line of one entry. An event or an archive that the names do not know, and bytes that do not print, still give
/// a line, with the raw values.
std::string format_journal_entry(const LGLGRecord& entry, const JournalNames& names);
