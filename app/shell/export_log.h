// The log of the unattended export, kept from start to quit when this workstation's options ask for it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// Where the unattended export keeps its copies, and when it runs.
struct UnattendedExportSettings {
    std::string backup_folder;
    std::string restore_folder;
    std::string stripped_name;
    std::string export_time;
};

/// The export subsystem reads its settings file; none when it is absent.
using ExportSettingsReader = std::function<std::optional<UnattendedExportSettings>()>;
void register_export_settings_reader(ExportSettingsReader reader);

/// At start, with the unattended export on: makes this run's log in the user's Logs folder and writes which settings
/// were found. A log that cannot be made is reported, and the program goes on without one.
void open_export_log();
/// The settings read at start; none without the unattended export or its settings file.
const std::optional<UnattendedExportSettings>& unattended_export_settings();

/// A line with the day and the time before it; nothing when no log is open.
void write_export_log_line(std::string_view text);
bool export_log_is_open();
void close_export_log();
