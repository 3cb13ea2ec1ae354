// The print front end: what a report routine calls. The print dialog chooses the destination, the job is set up on
// the report's layout, bands are filled and printed while the user may pause or cancel, and the job ends.
//
// Report routines use `ReportPrint`, which makes every step and closes them all on every path:
//
//     ReportPrint print({.report = "TBAI"_cc, .layout = "TBAI"_cc, .total = count});
//     if (!print.started())
//         return print.outcome();
//     print.header(HeaderValues{...});
//     for (const VatRate& rate : rates) {
//         print.progress(++n);
//         if (!print.band("ROAI"_cc, row_from(rate)))
//             break;
//     }
//     return print.finish();   // PrintOutcome::Completed only when every page reached its destination
#pragma once

#include "app/print/print_job.h"
#include "app/print/print_state.h"

#include <functional>
#include <optional>

/// 0, ER_NOT_FOUND (-1 of old) when there is no layout, or a failure already shown to the user (the missing layout
/// too); ER_CANCELLED when the user cancelled the system's print dialog.
ErrorCode prn_begin_job(FourCharCode layout_code, PrintDestination destination, std::int32_t form_length,
                        LayoutHandle& layout, PrintContext& job);
/// Ends the job; a cancelled one keeps no file. A driver that fails at the end is shown once, and leaves its failure in
/// PrintState::failure.
void prn_end_job(LayoutHandle& layout, PrintContext& job);

/// Fills the fields that a band shares with the company record `TBUT`, and the company archive's name into the
/// field `ARCH` when the band has one.
void prn_fill_firm_fields(RecordDescriptor band);
void copy_company_archive_name(std::span<char> record, std::size_t n);

/// PMPrintBand after a poll; ER_PRINT_CANCELLED when the user has cancelled, or the job holds an error.
ErrorCode prn_print_band(PrintContext& job, FourCharCode band);
/// A page that the driver could not end is shown once, and cancels the print.
ErrorCode prn_end_page(PrintContext& job, bool cancelled);
/// The job's error, when it holds one, for prn_poll_cancel: the print manager keeps it in the job.
void prn_watch_job(PrintContext* job);

/// Where a print went: a second print may follow it there without asking again.
struct PrintTarget {
    PrintDestination destination = PrintDestination::None;
    DiskKind disk_kind = DiskKind::Spool;
    std::string disk_file; ///< UTF-8; empty unless the destination holds a disk file
    std::uint8_t printer_class = 1;
};

struct ReportRequest {
    FourCharCode report = FourCharCode::None; ///< names the report to the user and the server
    FourCharCode layout = FourCharCode::None; ///< its layout; the report's code when none
    /// The code the print dialog is set up with, when it is not the report's: `FourCharCode::None` prints in the
    /// fixed currency and proposes no file name.
    std::optional<FourCharCode> dialog;
    std::int32_t total = 3; ///< for the progress bar only
    int printer_class = 1;
    /// Straight to the preview, without the dialog (card prints).
    bool preview_only = false;
    /// Straight to this tab-separated text file (a UTF-8 path), without the dialog: unattended runs.
    std::string tab_separated_file;
    /// Straight to this destination, without the dialog: a print that follows another where that one went.
    std::optional<PrintTarget> target;
    std::int32_t form_length = 0;
    /// Asked once the report is declared, before the dialog: questions to the user, say. False gives the print up.
    std::function<bool()> prepare;
};

/// The twelve steps of a report, from declaring it to the server to closing the dialog, in one object.
class ReportPrint {
public:
    explicit ReportPrint(const ReportRequest& request);
    ~ReportPrint();
    ReportPrint(const ReportPrint&) = delete;
    ReportPrint& operator=(const ReportPrint&) = delete;

    /// False when refused, cancelled in the dialog or unable to begin; outcome() says which.
    bool started() const;
    PrintOutcome outcome() const { return outcome_; }
    PrintDestination destination() const { return destination_; }
    /// Where the print goes, once it has started.
    const PrintTarget& target() const { return target_; }

    PrintContext& job() { return job_; }
    PrintLayout& layout() { return *layout_; }

    /// The band's record, to fill by code. An empty descriptor when the layout has no such band.
    RecordDescriptor record(FourCharCode band);
    /// Clears the band's record and copies into it the fields that `values` shares with it.
    void fill(FourCharCode band, ConstRecordDescriptor values);
    /// The page header: `values`, then the firm fields and the company archive's name, which always come from the
    /// company, so that the struct generated for the header band may be passed. Done once; it prints on every page.
    void header(ConstRecordDescriptor values = {});
    void header(FourCharCode band, ConstRecordDescriptor values);

    /// Prints the band as its record stands. False once the user has cancelled: stop the loop.
    [[nodiscard]] bool print(FourCharCode band);
    /// fill, then print.
    [[nodiscard]] bool band(FourCharCode band, ConstRecordDescriptor values);
    void compute(FourCharCode band);
    /// Starts a new page, as documents do.
    [[nodiscard]] bool new_page();

    void progress(std::int32_t record);
    void set_total(std::int32_t total);
    [[nodiscard]] bool cancelled();

    /// The page footer (by default right below the last band), the end of the page and of the job, and the dialog
    /// closed. The outcome.
    PrintOutcome finish(FooterFlag footer = FooterFlag::BelowLastBand);
    /// The same for a report without a page footer: the page ends as the last band left it.
    PrintOutcome finish_without_footer();

private:
    PrintOutcome end(std::optional<FooterFlag> footer);
    /// Starts a page; false, with the failure told and the print cancelled, when the page cannot start.
    bool open_page();
    void close(bool completed);

    ReportRequest request_;
    PrintOutcome outcome_ = PrintOutcome::Refused;
    PrintDestination destination_ = PrintDestination::None;
    PrintTarget target_;
    PrintContext job_;
    LayoutHandle layout_;
    bool declared_ = false;
    bool job_begun_ = false;
    bool cancelled_ = false;
    bool closed_ = false;
    std::int32_t last_record_ = 0;
};
