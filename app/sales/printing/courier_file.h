// The courier file that the documents list writes beside itself: a line for each listed document, separated by
// semicolons, which a parcel carrier's software imports. Three formats exist; the workstation's preferences choose
// one, and two of them carry the firm's own account and departure depot at the carrier.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbdf.h"

#include <string>
#include <string_view>

enum class CourierFormat {
    Fnvab = 1,           ///< 12 quoted columns, named in a header line
    CustomerEdition = 2, ///< 23 columns, none quoted, named in a header line
    Plain = 3,           ///< 10 quoted columns, no header line
};

/// The firm's codes at the carrier, which formats 1 and 2 write in each line: kept in the workstation's preferences
/// (`pref_string::courier_account`, `pref_string::courier_depot`), which the program's configuration shows on its
/// page "Vendite".
struct CourierSettings {
    std::string account; ///< the sender's customer account, 7 digits
    std::string depot;   ///< the departure depot, 3 digits
};

/// By the program preferences: the feature bit of the FNVAB format, else the customer edition's format, else the
/// plain one.
CourierFormat courier_format();
CourierSettings courier_settings();

/// msg::courier_settings_missing when the format needs the account and depot and either is blank.
ErrorCode check_courier_settings(CourierFormat format, const CourierSettings& settings);

/// "FNVAB_" for the FNVAB format, else "VETTORE_", the day as ddmmyyyy, "_", the time as hhmmss and ".CSV".
std::string courier_file_name(CourierFormat format, DayNumber day, int hours, int minutes, int seconds);

/// One field as it is written, with its separator: at its full width; quoted, with each quote doubled; unquoted,
/// with each semicolon turned into a comma; either way a line end within it becomes a blank.
void csv_write_field(std::string& line, std::string_view text, bool last, bool quoted);

/// The header line of the format, with its CR LF; empty for the plain format, which has none.
std::string courier_header_line(CourierFormat format);
/// The document's line, with its CR LF. `destination` is the customer record of the document's destination code,
/// null when that code is not a customer.
std::string courier_document_line(CourierFormat format, const CourierSettings& settings, const DBDFRecord& document,
                                  const DBCFRecord* destination);

/// The file of one run: lines gathered as the documents are listed, the header before the first one, and written
/// at the end after what the file already held, so that a run in the same second adds to it. Nothing of a run
/// reaches the file unless all of it does.
class CourierFile {
public:
    CourierFile(CourierFormat format, CourierSettings settings, FileSpec spec);

    void write_document(const DBDFRecord& document, const DBCFRecord* destination);
    /// The failure of reading what the file held or of writing it, once it has been reported under the tag `filc`.
    ErrorCode finish();

    const FileSpec& spec() const { return spec_; }

private:
    CourierFormat format_;
    CourierSettings settings_;
    FileSpec spec_;
    std::string text_;
    int line_number_ = 1;
};
