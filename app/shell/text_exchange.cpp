/*
 * Keeps one set of exchange operations in the program registry, accepts it only when complete, and
 * registers the commands that open the import and export window.
 */
#include "app/shell/text_exchange.h"

#include "app/shell/commands.h"
#include "app/shell/import_export_form.h"
#include "app/shell/menus.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/text_tools.h"

#include <optional>

namespace {

struct InstalledExchange {
    std::optional<TextExchange> exchange;
};

std::optional<TextExchange>& installed() { return program_registry().part<InstalledExchange>().exchange; }

bool is_complete(const TextExchange& exchange) {
    return exchange.archive_fields && exchange.field_map && exchange.export_archive && exchange.import_archive;
}

} // namespace

std::string_view ExchangeField::title_text() const {
    return before_terminator(std::string_view(title.data(), title.size()));
}

void ExchangeField::set_title(std::string_view text) {
    title.fill(0);
    // Copies at most 63 bytes, so a zero byte remains at the end. The fill before it also matters
    // for comparison: the defaulted equality looks at all 64 bytes, including those after the
    // terminator.
    text.copy(title.data(), std::min(text.size(), title.size() - 1));
}

void set_text_exchange(TextExchange exchange) {
    if (!is_complete(exchange))
        report_fatal("Reality Check: the text exchange lacks an operation");
    program_registry().to_fill<InstalledExchange>("the text exchange").exchange = std::move(exchange);
    // Installed again, it keeps the commands it registered the first time.
    if (is_command_registered("IMPO"_cc))
        return;
    register_command("IMPO"_cc, [](FourCharCode) { open_import_export(ExchangeMode::Import); });
    register_command("EXPO"_cc, [](FourCharCode) { open_import_export(ExchangeMode::Export); });
    // Once the menus are up, they offer the new commands at once.
    refresh_menus();
}

// Points into the registry's own copy, so a later installation changes what an earlier caller's
// pointer shows.
const TextExchange* text_exchange() { return installed() ? &*installed() : nullptr; }
