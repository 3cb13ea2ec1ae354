// What the print front end keeps beside the print state: the system printer's settings and the page set-ups kept in
// the preferences file, the user print modules, and the print commands.
#pragma once

#include "app/print/page_setups.h"
#include "app/print/print_front.h"
#include "framework/platform/printing.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/resources/small_db.h"

#include <optional>

/// Thousandths of an inch, as the printer settings measure paper and margins, to points.
inline int in_points(std::int32_t thousandths) { return static_cast<int>(thousandths * 72 / 1000); }

/// The settings that the next print on the system printer starts from; none until the printer has been set up once
/// (then the system's default printer serves).
std::optional<platform::PrinterSettings>& current_printer_settings();
/// The settings to print with: the current ones, unless their printer has gone; then the default printer's. None when
/// the system has no printer.
std::optional<platform::PrinterSettings> printer_settings_in_use();
/// Whether the page set-up's margins narrow the printed page; on unless the preferences say otherwise.
void PMSetUseMargins(bool on);
bool PMUsesMargins();

/// Nothing is written for settings that are none. ER_NOT_FOUND when the file has no such set-up, ER_BAD_OBJECT for one
/// that is damaged; `settings` is replaced only on success.
ErrorCode prn_save_page_setup(ResFile& file, PageSetupId id, const std::optional<platform::PrinterSettings>& settings);
ErrorCode prn_load_page_setup(ResFile& file, PageSetupId id, std::optional<platform::PrinterSettings>& settings);
/// Loads the set-ups 1, 4 and 5 at start, 1 becoming the current settings.
void load_page_setups();
/// The page set-up dialog on `settings`, which it replaces on success. ER_NOT_FOUND when no printer is installed,
/// ER_CANCELLED when the user cancelled.
ErrorCode prn_page_setup_retry(std::optional<platform::PrinterSettings>& settings);
/// Driver, page size and start of the job.
ErrorCode prn_setup_page(PrintContext& job, PrintDestination destination, LayoutFlag layout_flags,
                         std::int32_t form_length);

/// The user's print modules, open for one job: the file of customised layouts and its pictures.
struct UserModules {
    ResFile file;
    SDTree pictures;
    SDTree* previous_root = nullptr;
    bool loaded = false;
    /// The file opened but its pictures could not be read: reported already.
    bool pictures_reported = false;
};
UserModules& user_modules();
ErrorCode prn_load_user_modules();
void prn_release_user_modules();

/// The page of the system printer in points: the sheet, narrowed by the page set-up's margins when they are in use.
Rect printer_page_rect(Size sheet, Size resolution, const std::optional<platform::PrinterSettings>& settings,
                       bool use_margins);

/// Whether the job ends without having printed whole: cancelled, or stopped by a failure. A file driver then keeps
/// nothing.
bool job_was_cancelled(const PrintContext& job);

/// The output driver of the running job, which the front end owns from its set-up to its end.
std::unique_ptr<OutputDriver>& running_driver();
