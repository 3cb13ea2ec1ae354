// From the choice of the print dialog to a running job: the layout (the user's customised one when it is current), the
// printer settings for its orientation, the output driver and the page.
#include "app/print/job_setup.h"

#include "app/print/output_drivers.h"
#include "app/print/preview.h"
#include "app/print/print_devices.h"
#include "app/print/print_dialog_window.h"
#include "app/print/print_registration.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/file_dialogs.h"
#include "resources/print/print_dialog.h"

namespace {

// Prepares a print, and takes it down again. prn_begin_job loads the layout, settles the system
// printer's settings when they are needed, lets prn_setup_page choose the driver and page and
// start the job, and attaches the layout last; prn_end_job undoes this in turn. The printer
// settings, the running driver and the user modules live in function statics, so one print at a
// time can use them. The remaining functions keep page set-ups in the preferences file and serve
// the page set-up command.
constexpr std::string_view modules_file_name = "QuenMod.edic";
constexpr std::string_view modules_folder_name = "Quenvast";
constexpr FourCharCode modules_file_type = "EDIC"_cc;

/// Preview and disk lay the page out on A4, whatever the printer has; a PDF file on the paper of its own set-up.
constexpr Rect a4_portrait{0, 0, 595, 840};
constexpr int printable_inset = 5;

// Lives as long as the program. An empty setting means that none has been loaded or chosen yet.
struct PrinterState {
    std::optional<platform::PrinterSettings> settings;
    /// The set-ups of PDF output, portrait and landscape, which the configuration form starts from.
    std::array<std::optional<platform::PrinterSettings>, 2> pdf_setups;
    bool use_margins = true;
};

PrinterState& printer_state() {
    static PrinterState state;
    return state;
}

const PrinterClass& printer_group() {
    // Class numbers count from 1, and one out of range is brought to the nearest end: 0 gives the
    // first class, 9 the fourth.
    const int number = std::clamp<int>(print_state().printer_class, 1, 4);
    return program_prefs().printer_classes.at(static_cast<std::size_t>(number - 1));
}

/// The sheet of a PDF file as it lies in portrait, in points: the paper that the PDF set-up of the layout's orientation
/// chose, or A4 while there is none.
Rect pdf_sheet(bool landscape) {
    const std::optional<platform::PrinterSettings>& setup = printer_state().pdf_setups[landscape ? 1 : 0];
    // A set-up without a usable paper size counts as none, so that the page never gets an empty or
    // negative rectangle.
    if (!setup || setup->paper_width <= 0 || setup->paper_height <= 0)
        return a4_portrait;
    return {0, 0, in_points(setup->paper_width), in_points(setup->paper_height)};
}

bool keeps_page_setup_per_orientation() { return program_prefs().automatic_orientation.get() != 0; }

PageSetupId setup_for(bool landscape) { return landscape ? PageSetupId::Landscape : PageSetupId::Portrait; }

/// The settings, unless their printer has gone: then the default printer's.
std::optional<platform::PrinterSettings> on_present_printer(const std::optional<platform::PrinterSettings>& settings) {
    // Empty settings also lead to the default printer, and the result is still empty when there is
    // no default one, so callers have to test it.
    if (settings && platform::has_printer(settings->printer))
        return settings;
    return platform::default_printer_settings();
}

bool settings_match(const std::optional<platform::PrinterSettings>& settings, bool landscape) {
    return settings && settings->landscape == landscape;
}

/// The layout from the dictionary, or the user's copy of it when the user modules hold one of the same version.
LayoutHandle load_layout(FourCharCode code) {
    // The dictionary's layout is loaded first because it is the fallback on each path below, and
    // its version is what the user's copy is measured against.
    LayoutHandle layout = PMLoadLayout(data_dictionary().file, code);
    const ErrorCode modules = prn_load_user_modules();
    if (modules.failed()) {
        // Other failures, such as a module file that is not there, pass without a message.
        // pictures_reported means that prn_load_user_modules has already told the user.
        if ((modules == ER_BAD_OBJECT || modules == ER_PARAM) && !user_modules().pictures_reported)
            (void)show_message_box(program_text("EMPP"_cc), 0, ButtonSet::Continue);
        return layout;
    }
    LayoutHandle custom = PMLoadLayout(user_modules().file, code);
    if (!custom)
        return layout;
    // The user's copy also wins when the dictionary has no such layout, as there is then no
    // version to differ from.
    if (!layout || PMGetLayoutVersion(*custom) == PMGetLayoutVersion(*layout))
        return custom;
    (void)show_message_box(program_text("EMVE"_cc), 0, ButtonSet::Continue);
    return layout;
}

/// The system printer's settings for a layout of that orientation: a set-up kept for it, or one the user makes now.
ErrorCode choose_printer_settings(bool landscape) {
    if (!platform::has_system_printer())
        return msg::no_system_printer;
    std::optional<platform::PrinterSettings>& current = current_printer_settings();
    // This replaces settings whose printer has gone before the orientation is compared, so a match
    // is always one on a printer that is present or the default.
    current = printer_settings_in_use();
    if (settings_match(current, landscape))
        return ok;

    ResFile prefs;
    // When the preferences file cannot be opened, the print goes on as if set-ups were not kept
    // per orientation: the user is asked and the answer is not stored.
    const bool per_orientation = keeps_page_setup_per_orientation() && open_prefs_file(prefs).succeeded();
    if (per_orientation) {
        std::optional<platform::PrinterSettings> kept;
        // The orientation is tested again because the dialog's answer is stored under the layout's
        // orientation whatever the user picked; one that does not match is passed over here and
        // asked for anew.
        if (prn_load_page_setup(prefs, setup_for(landscape), kept).succeeded() && settings_match(kept, landscape)) {
            current = kept;
            return ok;
        }
    }
    const std::string text = TXFormat(program_text("ORIE"_cc), program_text(landscape ? "ORIZ"_cc : "VERT"_cc));
    // The notice must stay a named local: it does not wait for an answer, and it remains on screen
    // beside the dialog until this function returns.
    const ModelessMessageBox notice(text, ButtonSet::Continue);
    TRY(prn_page_setup_retry(current));
    if (per_orientation) {
        (void)prn_save_page_setup(prefs, setup_for(landscape), current);
        (void)RFCloseFile(prefs);
    }
    return ok;
}

ErrorCode set_up_port_printer(PrintContext& job, OutputDriver& driver, const PrinterClass& group) {
    const std::span<const PrintDevice> devices = print_devices();
    if (devices.empty())
        return ER_NOT_FOUND;
    // Device numbers count from 1, so 3 picks index 2; a result of 0 or less, for a device not
    // found, falls back to the first.
    const int found = find_print_device(group.definition.get());
    TRY(PMSetDeviceRecord(job, driver, devices[static_cast<std::size_t>(std::max(found, 1) - 1)]));
    constexpr std::array letters{'A', 'B', '1', '2'};
    // The port is a position in the list of letters, not the letter itself: 2 gives 'B' and 3
    // gives '1'. Numbers outside 1 to 4 go to the nearest end.
    const int port = std::clamp<int>(group.port.get(), 1, 4);
    return PMSetPortLetter(job, driver, letters.at(static_cast<std::size_t>(port - 1)));
}

/// A port that did not open answers with the system's error, which has no text of its own: the box says what to check.
std::string port_failure_text(PrintDestination destination, ErrorCode failure) {
    if (destination != PrintDestination::Printer || printer_group().kind.get() == PrinterClass::system_printer ||
        is_message_code(failure))
        return {};
    return to_utf8(message_text(msg::printer_port_unavailable));
}

// The cancelled state has to be set before PMEndJob, since DiskDriver::end_job asks
// job_was_cancelled whether to discard its file. The driver is reset only after the job has ended,
// and the layout is disposed of before the user modules it may have come from are closed.
void release_failed_job(LayoutHandle& layout, PrintContext& job) {
    // What a driver has begun to write is dropped.
    print_state().run_state = RunState::Cancelled;
    // The set-up can fail before the job has been started, and then there is nothing to end.
    if (job.is_open())
        (void)PMEndJob(job);
    running_driver().reset();
    PMDisposeLayout(layout);
    prn_release_user_modules();
}

} // namespace

std::optional<platform::PrinterSettings>& current_printer_settings() { return printer_state().settings; }

std::optional<platform::PrinterSettings> printer_settings_in_use() {
    return on_present_printer(current_printer_settings());
}

void PMSetUseMargins(bool on) { printer_state().use_margins = on; }
bool PMUsesMargins() { return printer_state().use_margins; }

bool job_was_cancelled(const PrintContext& job) {
    // A job with any recorded error counts as cancelled too, so either condition alone keeps a
    // disk file from being committed.
    return print_state().run_state == RunState::Cancelled || job.first_error.failed();
}

// Owns the driver from prn_setup_page until the job has ended. The job is started with a reference
// to this object, so it must not be replaced while the job is open.
std::unique_ptr<OutputDriver>& running_driver() {
    static std::unique_ptr<OutputDriver> driver;
    return driver;
}

UserModules& user_modules() {
    static UserModules modules;
    return modules;
}

int prn_get_form_length(int paper_code, std::int32_t& lines) {
    // Zero or a negative code carries the number of lines itself: -50 gives 50 lines and the
    // returned code 7. Positive codes come back unchanged, and those not listed, 5 among them,
    // mean 66 lines.
    if (paper_code <= 0) {
        lines = -paper_code;
        return 7;
    }
    switch (paper_code) {
        case 1: lines = 24; break;
        case 2: lines = 33; break;
        case 3: lines = 36; break;
        case 4: lines = 48; break;
        case 6: lines = 72; break;
        default: lines = 66; break;
    }
    return paper_code;
}

// Empty settings write nothing and succeed, so a set-up stored earlier stays in the file.
ErrorCode prn_save_page_setup(ResFile& file, PageSetupId id, const std::optional<platform::PrinterSettings>& settings) {
    if (!settings)
        return ok;
    return RFPutResource(file, page_setup_type, static_cast<std::int32_t>(id), settings->to_block());
}

ErrorCode prn_load_page_setup(ResFile& file, PageSetupId id, std::optional<platform::PrinterSettings>& settings) {
    ByteVector block;
    TRY(RFLoadIntoBuffer(file, page_setup_type, static_cast<std::int32_t>(id), block));
    // The block is decoded into a local first, so settings keeps its old value when the resource
    // is missing or damaged; callers that ignore the result rely on this.
    std::optional<platform::PrinterSettings> loaded = platform::PrinterSettings::from_block(block);
    if (!loaded)
        return ER_BAD_OBJECT;
    settings = std::move(loaded);
    return ok;
}

void load_page_setups() {
    ResFile file;
    if (open_prefs_file(file).failed())
        return;
    // A set-up that was never made is no failure; a damaged one is left for the next page set-up to replace.
    (void)prn_load_page_setup(file, PageSetupId::General, current_printer_settings());
    (void)prn_load_page_setup(file, PageSetupId::PdfPortrait, printer_state().pdf_setups[0]);
    (void)prn_load_page_setup(file, PageSetupId::PdfLandscape, printer_state().pdf_setups[1]);
    (void)RFCloseFile(file);
}

// Writes the general set-up only. Those kept per orientation and those for PDF are stored at the
// moment the user makes them.
void save_page_setups() {
    if (!current_printer_settings())
        return;
    ResFile file;
    if (const ErrorCode opened = open_prefs_file(file); opened.failed()) {
        report_error(opened, "PRFS"_cc);
        return;
    }
    if (const ErrorCode saved = prn_save_page_setup(file, PageSetupId::General, current_printer_settings());
        saved.failed())
        report_error(saved, "PAG2"_cc);
    if (const ErrorCode closed = RFCloseFile(file); closed.failed())
        report_error(closed, "PRFS"_cc);
}

ErrorCode prn_page_setup_retry(std::optional<platform::PrinterSettings>& settings) {
    if (!platform::has_system_printer())
        return msg::no_system_printer;
    // The dialog starts from a copy, so giving it up returns ER_CANCELLED and leaves the caller's
    // settings as they were.
    std::optional<platform::PrinterSettings> start = on_present_printer(settings);
    if (!start)
        return msg::no_system_printer;
    platform::PageSetupDialog dialog(*start, PMUsesMargins());
    // Does not go on until the user has answered, which is why the result can be read straight
    // after it.
    wait_for_system(SystemWait::Dialog, [&] { return dialog.answered(); });
    std::optional<platform::PrinterSettings> chosen = dialog.result();
    if (!chosen)
        return ER_CANCELLED;
    settings = std::move(chosen);
    return ok;
}

ErrorCode prn_save_printer_prefs(bool landscape) {
    ResFile file;
    TRY(open_prefs_file(file));
    const PageSetupId id = landscape ? PageSetupId::PdfLandscape : PageSetupId::PdfPortrait;
    std::optional<platform::PrinterSettings>& settings = printer_state().pdf_setups[landscape ? 1 : 0];
    (void)prn_load_page_setup(file, id, settings);
    // The stored set-up, if it could be read, has just replaced the one in memory and is what the
    // dialog opens with; otherwise it opens with the one in memory. A cancelled dialog ends here,
    // before anything is written.
    TRY(prn_page_setup_retry(settings));
    TRY(prn_save_page_setup(file, id, settings));
    return RFCloseFile(file);
}

ErrorCode prn_load_user_modules() {
    UserModules& modules = user_modules();
    // Modules still loaded are let go first: this puts the program's picture root back, so the
    // root taken over below is never that of an earlier set of modules.
    prn_release_user_modules();
    modules.pictures_reported = false;
    // A negative option makes the user pick the file on each load. Otherwise the file beside the
    // program comes first, and the settings folder is searched only when there is none.
    if (program_prefs().print_options.get() < 0) {
        FileTypeList types;
        GXAddFileType(types, modules_file_type, "Doc. Configuratore Stampe", "edic");
        FileReply reply;
        if (!GXGetFile(reply, types, GetFileFlags::File, program_text("PRMO"_cc)))
            return -1;
        TRY(RFOpenFile(modules.file, reply.spec, ResOpen::Read));
    } else if (const FileSpec beside = program_folder().with_name(modules_file_name);
               FAGetItemKind(beside) == item_is_file) {
        // A file that is there but cannot be read is told of, and not passed over for another.
        TRY(RFOpenFile(modules.file, beside, ResOpen::Read));
    } else {
        // The user's own folder of application settings.
        FileSpec data_folder;
        TRY(FAGetSpecialFolder(SpecialFolder::Preferences | SpecialFolder::OnlyTest, data_folder));
        FileSpec folder;
        TRY(FAFolderExists(data_folder.with_name(modules_folder_name), &folder));
        TRY(RFOpenFile(modules.file, folder.with_name(modules_file_name), ResOpen::Read));
    }

    // The call hands back the root that was in use. The modules' pictures are opened as its child,
    // or as a root of their own when there was none, and that old root is kept for putting back
    // later.
    SDTree* program_tree = PMSetPictureRoot(nullptr);
    ErrorCode loaded = program_tree ? SDOpenChild(modules.pictures, *program_tree) : SDOpenRoot(modules.pictures);
    if (loaded.succeeded())
        loaded = SDLoadFromResFile(modules.pictures, modules.file);
    // After a failure everything is undone here, because loaded is still false and
    // prn_release_user_modules would do nothing: the tree and the file are closed and the
    // program's root is set again.
    if (loaded.failed()) {
        report_error(loaded, "EMOD"_cc);
        modules.pictures_reported = true;
        if (SDIsOpen(modules.pictures))
            SDCloseRoot(modules.pictures);
        (void)RFCloseFile(modules.file);
        PMSetPictureRoot(program_tree);
        return loaded;
    }
    modules.previous_root = program_tree;
    PMSetPictureRoot(&modules.pictures);
    modules.loaded = true;
    return ok;
}

// Does nothing unless a load succeeded, so the clean-up paths may call it freely. The former root
// is put back before the modules' tree is closed, so that the picture root never points to a
// closed tree.
void prn_release_user_modules() {
    UserModules& modules = user_modules();
    if (!modules.loaded)
        return;
    PMSetPictureRoot(modules.previous_root);
    SDCloseRoot(modules.pictures);
    (void)RFCloseFile(modules.file);
    modules.previous_root = nullptr;
    modules.loaded = false;
}

// The job must already have been through PMInitJob. The driver stays in a local until the page is
// set, so an early return for a port printer destroys it and leaves running_driver untouched.
ErrorCode prn_setup_page(PrintContext& job, PrintDestination destination, LayoutFlag layout_flags,
                         std::int32_t form_length) {
    const PrinterClass& group = printer_group();
    const PrintState& state = print_state();
    std::unique_ptr<OutputDriver> driver;
    OutputRecord output = PMInitOutputRecord();
    const OutputRecord* given = nullptr;
    if (destination == PrintDestination::Printer) {
        if (group.kind.get() == PrinterClass::system_printer) {
            driver = make_printer_driver();
        } else {
            driver = make_port_device_driver();
            TRY(set_up_port_printer(job, *driver, group));
        }
    } else if (destination == PrintDestination::Disk && state.disk_kind == DiskKind::Pdf) {
        driver = prn_pdf_driver();
        // PDF output gets the user's path directly and does not pass through prn_disk_driver, so
        // the temporary file of that driver plays no part here.
        output = {.creator = "MOXS"_cc, .flags = OutputFileFlag::WriteFile, .path = state.disk_file};
        given = &output;
    } else if (destination == PrintDestination::Disk) {
        driver = prn_disk_driver(static_cast<int>(state.disk_kind), state.disk_file);
    } else {
        driver = make_preview_driver();
    }

    // A length given by the caller wins, and 0 asks for the one of the printer class: with class
    // code 3 that is 36 lines.
    std::int32_t lines = form_length;
    if (lines == 0)
        (void)prn_get_form_length(group.form_length.get(), lines);
    // Width code 2 gives 132 columns, which is also the width from which a character printer is no
    // longer set to condensed type.
    PMSetTextPageSize(job, group.width.get() == 2 ? 132 : 80, lines);

    if (destination != PrintDestination::Printer) {
        const bool landscape = has(layout_flags, LayoutFlag::Landscape);
        const bool pdf = destination == PrintDestination::Disk && state.disk_kind == DiskKind::Pdf;
        Rect page = pdf ? pdf_sheet(landscape) : a4_portrait;
        // The sheet is described in portrait, so landscape swaps its sides: A4 becomes 840 wide
        // and 595 high.
        if (landscape)
            page = Rect{0, 0, page.bottom, page.right};
        PMSetPageRects(job, page, page.inset(printable_inset, printable_inset));
    }
    running_driver() = std::move(driver);
    return PMStartNewJob(job, *running_driver(), given);
}

// On success the caller has to finish with prn_end_job. On failure the layout, the driver and the
// user modules have been released already, and a message has been shown unless the user cancelled.
ErrorCode prn_begin_job(FourCharCode layout_code, PrintDestination destination, std::int32_t form_length,
                        LayoutHandle& layout, PrintContext& job) {
    print_state().failure = ok;
    layout = load_layout(layout_code);
    if (!layout) {
        prn_release_user_modules();
        report_print_error(msg::print_layout_missing, layout_code);
        return ER_NOT_FOUND;
    }
    const std::string& name = print_state().default_name;
    PMInitJob(job, name.empty() ? program_text("PRTI"_cc) : name);

    const LayoutFlag flags = PMGetLayoutFlags(*layout);
    // Each step runs only if the one before succeeded, so the first failure reaches the single
    // clean-up below.
    ErrorCode set = ok;
    if (destination == PrintDestination::Printer && printer_group().kind.get() == PrinterClass::system_printer)
        set = choose_printer_settings(has(flags, LayoutFlag::Landscape));
    if (set.succeeded())
        set = prn_setup_page(job, destination, flags, form_length);
    if (set.succeeded())
        set = PMAttachLayout(job, *layout);
    if (set.failed()) {
        release_failed_job(layout, job);
        if (set != ER_CANCELLED)
            report_print_error(set, "OPPG"_cc, port_failure_text(destination, set));
        return set;
    }
    // prn_end_job withdraws this address with nullptr, so the job object has to stay where it is
    // between the two calls.
    prn_watch_job(&job);
    return ok;
}

void prn_end_job(LayoutHandle& layout, PrintContext& job) {
    if (job.is_open()) {
        // A job that ends with an error keeps no file: a cancelled print is one.
        if (print_state().run_state == RunState::Cancelled && !job.first_error.failed())
            job.first_error = ER_CANCELLED;
        // A cancellation is the user's own wish and is not noted as a failure.
        if (const ErrorCode ended = PMEndJob(job); ended.failed() && ended != ER_CANCELLED)
            note_print_failure(ended, "OPPG"_cc);
    }
    prn_watch_job(nullptr);
    // The driver may go only now, because PMEndJob still works through it.
    running_driver().reset();
    PMDisposeLayout(layout);
    prn_release_user_modules();
}

namespace {

void run_page_setup_command() {
    // Changes the settings in memory; save_page_setups is what writes them to the preferences
    // file.
    const ErrorCode chosen = prn_page_setup_retry(current_printer_settings());
    if (chosen == msg::no_system_printer)
        (void)show_message_by_code(chosen);
    else if (chosen.failed() && chosen != ER_CANCELLED)
        report_error(chosen, "PGST"_cc);
}

} // namespace

void register_print_front() {
    // Margins are on unless the feature flag for having no system printer is set.
    PMSetUseMargins((program_prefs().feature_flags.get() & feature::no_system_printer) == 0);
    load_page_setups();
    register_command(
        "PGST"_cc, [](FourCharCode) { run_page_setup_command(); }, CommandCheck::None);
}
