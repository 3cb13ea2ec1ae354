/*
 * Reads the partners' settings from the preferences, holds the installed document exporter,
 * registers the outputs and gives them shared steps for writing a file and telling the user how it
 * went. The settings are read from the preferences file at each call, while the exporter stays in
 * the program registry, put there by one function and handed out by another. The write and tell
 * helpers show their own message and then answer ok, even when the file was not written, so a run
 * that gets this answer has no failure to show a second time.
 */
#include "app/sales/statistics/statistics_outputs.h"

#include "app/exchange/flat_files.h"
#include "app/sales/statistics/output_files.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_format.h"
#include "resources/sales/statistics_outputs.h"

#include <algorithm>

namespace {

// The registry is asked for a part by its type, so the exporter gets a type of its own.
struct InstalledExporter {
    DocumentExporter exporter;
};

} // namespace

StatisticsOutputSettings statistics_output_settings() {
    StatisticsOutputSettings settings;
    ResFile prefs;
    if (open_prefs_file(prefs).failed())
        return settings;
    auto& invoice = settings.invoice;
    // In the order of pref_string::partner_settings.
    std::string* const values[] = {
        &settings.sell_out_partner, &settings.stock_partner, &settings.flash_partner,
        &settings.flash_email,      &invoice.code,           &invoice.name,
        &invoice.address,           &invoice.town,           &invoice.postcode,
        &invoice.province,          &invoice.vat_number,     &invoice.agent,
        &invoice.payment_term,      &invoice.causal,         &invoice.accounting_causal,
        &invoice.warehouse,
    };
    // Values and preference strings pair by position alone: this catches a differing count, not
    // two entries swapped, so a new setting goes at the same place in both lists.
    static_assert(std::size(values) == std::size(pref_string::partner_settings));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        (void)get_pref_string(prefs, pref_string::partner_settings[i], *values[i]);
        *values[i] = std::string(without_padding(*values[i]));
    }
    (void)RFCloseFile(prefs);
    return settings;
}

void set_document_exporter(DocumentExporter exporter) {
    program_registry().to_fill<InstalledExporter>("the exporter of documents").exporter = std::move(exporter);
}

void register_statistics_outputs() {
    statistics_outputs::register_warehouse_outputs();
    statistics_outputs::register_flash_file();
}

namespace statistics_outputs {

const DocumentExporter& document_exporter() { return program_registry().part<InstalledExporter>().exporter; }

ErrorCode write_output_file(const std::string& name, std::span<const std::string> records) {
    if (const ErrorCode written = write_crlf_records(program_folder().with_name(name), records); written.failed())
        return tell_unwritten(name, written);
    (void)show_message_box(TXFormat(program_text("SQOK"_cc), name), 0, ButtonSet::Information);
    return ok;
}

ErrorCode tell_unwritten(const std::string& name, ErrorCode) {
    (void)show_message_box(TXFormat(program_text("SQWR"_cc), name), 1, ButtonSet::Error);
    return ok;
}

ErrorCode tell_refused_article(const std::string& name, std::string_view article) {
    (void)show_message_box(TXFormat(program_text("SQNR"_cc), name, std::string(article)), 1, ButtonSet::Error);
    return ok;
}

// True when a setting is empty or only padding, after one message naming them all: with the first
// and third of three blank, it lists "first, third".
bool refused_for_settings(std::string_view what, std::string_view page, std::initializer_list<NeededSetting> settings) {
    std::string missing;
    // Here `what` is the setting's name and hides the parameter, which the message below uses.
    for (const auto& [what, value] : settings)
        if (without_padding(value).empty())
            missing += (missing.empty() ? "" : ", ") + std::string(what);
    if (missing.empty())
        return false;
    (void)show_message_box(TXFormat(program_text("SQST"_cc), std::string(what), std::string(page), missing), 1,
                           ButtonSet::Error);
    return true;
}

// Exactly ten ASCII digits, padding not allowed for: "0012345678" passes, "12345678" and "12345678
// " do not.
bool is_stock_partner_code(std::string_view code) {
    return code.size() == 10 && std::ranges::all_of(code, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace statistics_outputs
