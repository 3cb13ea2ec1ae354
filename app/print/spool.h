// Spool files: a print job recorded band by band, its field values already turned into text, so that its pages can
// later be shown, printed or searched for the record a printed code names. The preview records its job the same way.
//
// A spool file carries its own layout and job fields and trusts nothing it reads: every offset, size and count is
// checked, and a damaged file gives ER_LAYOUT_DAMAGED.
#pragma once

#include "app/print/print_job.h"
#include "framework/platform/window_id.h"

#include <memory>

inline constexpr FourCharCode spool_file_type = "PMSP"_cc;
inline constexpr FourCharCode spool_tag = "pmfh"_cc;

/// A spool file whose job had not ended when it was left.
inline constexpr ErrorCode ER_SPOOL_INCOMPLETE = ER_RANGE;
/// A page outside 1 to the page count.
inline constexpr ErrorCode ER_NO_SUCH_PAGE = ER_PARAM;

enum class SpoolFlag : std::uint32_t {
    None = 0,
    WriteFile = 0x1,
    ReadMode = 0x2,
    DisposeAtEnd = 0x4,
    Complete = 0x8,
    DeleteOnDispose = 0x10,
    Open = 0x20,
    BuffersReady = 0x40,
};
FLAG_ENUM(SpoolFlag);

/// What a hit test found: the linked field under a point of the page shown.
struct SpoolHit {
    FourCharCode field = FourCharCode::None;
    std::string value; ///< as printed, Windows-1252
    FieldLink link{};
    std::uint16_t hot_spot = 0; ///< the upper half of the item's format word
};

/// One spool, being written or read. Its job copy is the PrintContext that replays its pages.
class Spool {
public:
    Spool();
    ~Spool();

    PrintContext& job_copy() { return *job_copy_; }
    int page_count() const;
    int current_page() const;
    bool is_complete() const;
    SpoolFlag flags() const;
    const std::string& path() const;

    struct State;
    std::unique_ptr<State> state;

private:
    std::unique_ptr<PrintContext> job_copy_;
};

ErrorCode PMCreateSpoolFile(Spool& spool, FourCharCode creator, FourCharCode type, const std::string& path,
                            SpoolFlag flags);
ErrorCode PMSpoolWriteJob(Spool& spool, const PrintContext& job, const PrintLayout& layout);
ErrorCode PMSpoolStartPage(Spool& spool, const PrintContext& job);
ErrorCode PMSpoolWriteBand(Spool& spool, PrintContext& job, PrintBand& band, Placement placement);
ErrorCode PMSpoolEndPage(Spool& spool);
ErrorCode PMFinishSpoolFile(Spool& spool);
/// Opens a spool file for replay through `driver`, which the caller keeps alive.
ErrorCode PMOpenSpoolFile(Spool& spool, const std::string& path, OutputDriver& driver, SpoolFlag flags);
ErrorCode PMSpoolGotoPage(Spool& spool, bool relative, int page);
/// Prints the page again through the job copy's driver; 0 is the current page, or page 1 when none is.
ErrorCode PMReplayPage(Spool& spool, int page, bool erase);
/// 1 with the hit, ER_NOT_FOUND when no linked field lies under the point (device units).
ErrorCode PMSpoolHitTest(Spool& spool, Point point, SpoolHit& hit);
void PMDisposeSpool(Spool& spool);
/// Prints the pages of a spool file again through the driver, whose job start may choose a range of them (the system
/// printer's dialog does).
ErrorCode PMPrintSpoolFile(const std::string& path, OutputDriver& driver);

/// Drivers that write a job to a spool, draw it into a window while spooling it, or write tab-separated text.
std::unique_ptr<OutputDriver> make_spool_driver();
/// The preview's recorder: it spools into a temporary file, unless given another, and draws nothing itself: the
/// preview window's page view shows the pages from the spool.
std::unique_ptr<OutputDriver> make_window_driver(Spool& spool);
std::unique_ptr<OutputDriver> make_tab_text_driver();
