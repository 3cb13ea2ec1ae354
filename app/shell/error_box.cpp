#include "app/shell/error_box.h"

#include "app/shell/dictionary.h"
#include "app/shell/shell_state.h"
#include "database/qrm.h"
#include "framework/platform/system_dialogs.h"
#include "framework/runtime/error_decoding.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/shell.h"

#include <cstring>
#include <utility>

namespace {

constexpr std::size_t largest_report = 2047;
constexpr FourCharCode no_tag = "none"_cc;

bool error_box_open = false;
bool journal_reports = true; ///< false while a report comes from the database itself

/// The dictionary's explanation of a tag and a number; empty when it has none.
std::string explanation(FourCharCode tag, int number) {
    ByteVector bytes;
    if (!data_dictionary().file.is_open() || RFLoadIntoBuffer(data_dictionary().file, tag, number, bytes).failed() ||
        bytes.size() <= 4)
        return {};
    const std::string text(reinterpret_cast<const char*>(bytes.data()) + 4, bytes.size() - 4);
    return "'" + std::string(text.c_str()) + "'\r\r";
}

std::string report_text(ErrorCode code, FourCharCode tag, std::string_view text, bool fatal) {
    const DecodedError decoded = ERDecodeCode(code);
    std::string message = TXFormat("Errore: %d / %R (%s)\r\r", decoded.local_number, tag, decoded.package_name);
    const FourCharCode explained = tag == FourCharCode::None ? no_tag : tag;
    if (std::string exact = explanation(explained, decoded.local_number); !exact.empty()) {
        message += exact;
    } else {
        message += explanation(explained, 0);
        message += explanation(no_tag, decoded.local_number);
    }
    message += text.empty() ? program_text(fatal ? "SHUT"_cc : "ERRW"_cc) : from_utf8_lossy(text);
    return message.substr(0, largest_report);
}

/// "Esci dal Programma" gives true. Only one box is open at a time; a report meanwhile shows nothing.
bool show_error_box(const std::string& message, bool fatal) {
    if (error_box_open)
        return false;
    error_box_open = true;
    platform::AlertRequest request{.text = message, .icon = platform::AlertIcon::Stop};
    if (fatal)
        request.buttons = {"Esci dal Programma"};
    else
        request.buttons = {"Continua a Rischio", "Esci dal Programma"};
    SHBeep();
    const platform::AlertBox box(request);
    wait_for_system(SystemWait::Dialog, [&] { return box.answer().has_value(); });
    error_box_open = false;
    return fatal || *box.answer() == 1;
}

void show_error_report(ErrorCode code, FourCharCode tag, std::string_view text, Severity severity) {
    if (shell_state().connected && journal_reports)
        QRMAdd_Internal_Err(tag, code, 0, text);
    const bool fatal = severity == Severity::Fatal;
    if (show_error_box(report_text(code, tag, text, fatal), fatal) || fatal)
        SHExitProcess(-1);
}

} // namespace

void install_error_box() {
    if (ErrorReporter watching = set_error_reporter(show_error_report))
        set_error_reporter(std::move(watching));
}

void report_error_unjournalled(ErrorCode code, FourCharCode tag, std::string_view text) {
    struct Restore {
        ~Restore() { journal_reports = journalled; }
        bool journalled;
    } const restore{std::exchange(journal_reports, false)};
    report_error(code, tag, text);
}
