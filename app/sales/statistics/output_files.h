// What the outputs of the statistics share: where their files go and how they are told, the settings they need, and
// the exporter of the generated invoice.
#pragma once

#include "app/sales/statistics/statistics.h"
#include "app/sales/statistics/statistics_outputs.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace statistics_outputs {

/// The records, each followed by CR LF, into the program's folder under `name`, whole or not at all; the user is told
/// of the file written or of the failure. Answers ok either way: the failure has been told.
ErrorCode write_output_file(const std::string& name, std::span<const std::string> records);
ErrorCode tell_unwritten(const std::string& name, ErrorCode failure);
/// The file is not written: the figures of that article do not fit it.
ErrorCode tell_refused_article(const std::string& name, std::string_view article);

/// A setting that an output needs: what the message calls it, and its value.
using NeededSetting = std::pair<std::string_view, std::string_view>;
/// Whether a setting is blank; the user is then told which ones the output (`what`, as the message names it) lacks,
/// and on which page of the program's configuration.
bool refused_for_settings(std::string_view what, std::string_view page, std::initializer_list<NeededSetting> settings);

/// The stock file's partner is known by ten digits.
bool is_stock_partner_code(std::string_view code);

const DocumentExporter& document_exporter();

void register_warehouse_outputs();
void register_flash_file();

} // namespace statistics_outputs
