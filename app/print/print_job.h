// The print manager: a print job (`PrintContext`) driven through an output driver, its pages, and the bands of its
// layout placed on them, with page headers and footers, columns and totals. Coordinates are points until a driver
// scales them to its device.
#pragma once

#include "app/print/print_layout.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"

#include <functional>
#include <map>
#include <span>

class PMTextDriver;
using CharacterGrid = PMTextDriver;
class OutputDriver;
class Spool;
struct PrintDevice;
struct PrintItem;

inline constexpr FourCharCode job_tag = "prnt"_cc;

/// Failures of the print manager.
inline constexpr ErrorCode ER_NO_SUCH_BAND = ER_NOT_FOUND;
inline constexpr ErrorCode ER_PAGE_OPEN = ER_PARAM;
inline constexpr ErrorCode ER_SPOOL_NOT_OPEN = ER_UNAVAILABLE;
inline constexpr ErrorCode ER_ZERO_HEIGHT = ER_UNAVAILABLE;
inline constexpr ErrorCode ER_PAGE_NOT_OPEN = package_error(ErrorPackage::General, 24);

enum class JobFlag : std::uint32_t {
    None = 0,
    PageOpen = 0x1,
    /// The job was read back from a spool file.
    ReplayCopy = 0x2,
    /// Set by a driver at the start of a band: the manager draws none of its items.
    BandTaken = 0x4,
    CharacterGrid = 0x8,
    /// Items go to the driver (DriverOperation 11) instead of being drawn.
    ItemsToDriver = 0x10,
    PrintableGiven = 0x20,
    PageGiven = 0x40,
    Spooling = 0x80,
    /// The page lies outside the page range: its bands run their expressions and draw nothing.
    PageSkipped = 0x100,
    /// The page header and footer are printed on a page that no band printed on: they are no data.
    EmptyPage = 0x200,
    KeepPictures = 0x400,
};
FLAG_ENUM(JobFlag);

/// Where a band goes: at its own place, or right below the last band printed.
enum class Placement { AtItsPlace = 0, BelowLast = 2 };

/// The variables that layouts' expressions read and write, besides the fields of the bands and the index variables
/// `___A` to `___H`. Each job has its own, so that a replay or a second window leaves a running print alone.
struct PrintVariables {
    std::array<Amount, 10> page_totals{};  ///< `__P0` to `__P9`, cleared at each new page
    std::array<Amount, 10> grand_totals{}; ///< `__G0` to `__G9`, cleared at the start of the job
    std::array<std::string, 4> texts;      ///< `__S0` to `__S3`, of up to 150 characters
    std::int32_t record_counter = 0;       ///< `__RC`, cleared at the start of the job
    std::int32_t character_spacing = 0;    ///< `__CS`, cleared at each new page
};

/// Pictures loaded during a job, by id: the stored 'pict' blocks of framework/runtime/resources/picture_block.h.
using PictureCache = std::map<std::uint32_t, ByteVector>;

/// The record of one print job. A report routine owns it for the print; only the print manager and the drivers touch
/// its fields.
struct PrintContext {
    bool is_open() const { return tag == job_tag; }
    bool has(JobFlag flag) const { return ::has(flags, flag); }

    FourCharCode tag = FourCharCode::None;
    JobFlag flags = JobFlag::None;
    std::int32_t page_number = 0;
    DayNumber date;
    std::uint32_t time = 0; ///< milliseconds of the day
    /// The range of pages to output; 0 for all.
    std::int32_t first_page = 0;
    std::int32_t last_page = 0;
    /// Device units per inch.
    std::int32_t horizontal_resolution = 72;
    std::int32_t vertical_resolution = 72;
    /// In points, or in characters and lines on a character grid.
    Rect page;
    Rect printable;
    /// Of the last band printed on the page; all zero on an empty page. Points.
    Rect last_printed;
    PrintLayout* layout = nullptr;
    bool layout_locked = false;
    OutputDriver* driver = nullptr;
    std::int32_t page_width = 80;  ///< characters per line on a character grid
    std::int32_t form_length = 66; ///< lines per page on a character grid
    PrintBand* current_band = nullptr;
    const PrintItem* current_item = nullptr;
    /// Of a replay copy: the spool it came from.
    Spool* spool_owner = nullptr;
    PictureCache pictures;
    /// Set by a character-grid driver at the start of the job.
    CharacterGrid* grid = nullptr;
    std::int32_t columns = 1;
    std::int32_t current_column = 1;
    std::int32_t column_step = 0;
    std::int32_t first_column_left = 0;
    std::string title; ///< the document's name, up to 255 characters
    PrintVariables variables;
    /// The first failure since PMInitJob or PMGetLastError with reset.
    ErrorCode first_error;
};

/// What a file driver writes to, handed over at the start of a job.
enum class OutputFileFlag : std::uint32_t { None = 0, WriteFile = 0x1, DisposeAtEnd = 0x4, DeleteOnDispose = 0x10 };
FLAG_ENUM(OutputFileFlag);

struct OutputRecord {
    FourCharCode creator = "PMLB"_cc;
    FourCharCode type = FourCharCode::None; ///< none for the driver's own: `PMSP` or `TEXT`
    OutputFileFlag flags = OutputFileFlag::None;
    std::string path = "temp"; ///< UTF-8
};
OutputRecord PMInitOutputRecord();

/// What the orientation check answers.
enum class Orientation { Matches = 0, LandscapeNeeded = 1, PortraitNeeded = 2 };

/// One procedure per kind of output, told of each step of the job. Each operation answers 0 (or a positive value) or
/// a failure; what a driver does not serve answers 0. Operation numbers are those of the driver table.
class OutputDriver {
public:
    virtual ~OutputDriver() = default;

    /// 0: open the device or file; set the resolution and the rectangles the caller has not given.
    virtual ErrorCode start_job(PrintContext&, const OutputRecord*) { return ok; }
    /// 1
    virtual ErrorCode end_job(PrintContext&) { return ok; }
    /// 2, with the layout locked
    virtual ErrorCode start_page(PrintContext&) { return ok; }
    /// 3
    virtual ErrorCode end_page(PrintContext&) { return ok; }
    /// 4 and 5, around each band printed
    virtual ErrorCode begin_band(PrintContext&, PrintBand&, Placement) { return ok; }
    virtual ErrorCode end_band(PrintContext&, PrintBand&, Placement) { return ok; }
    /// 6 and 7
    virtual ErrorCode page_setup(PrintContext&) { return ok; }
    virtual ErrorCode print_dialog(PrintContext&) { return ok; }
    /// 8
    virtual ErrorCode layout_attached(PrintContext&, PrintLayout&) { return ok; }
    /// 9 and 10: what the character grid emits
    virtual ErrorCode put_character(PrintContext&, std::uint8_t) { return ok; }
    virtual ErrorCode select_style(PrintContext&, PrintStyle) { return ok; }
    /// 11, with JobFlag::ItemsToDriver: one item, its rectangle scaled to the device
    virtual ErrorCode output_item(PrintContext&, const PrintItem&, const Rect&) { return ok; }
    /// 13: an Orientation, or a failure
    virtual ErrorCode check_orientation(PrintContext&, bool /*landscape*/) { return ok; }
    /// 14: `A`, `B` the serial ports 1 and 2, `1`, `2` the parallel ports
    virtual ErrorCode set_port(PrintContext&, char /*letter*/) { return ok; }
    /// 15
    virtual ErrorCode set_device(PrintContext&, const PrintDevice&) { return ok; }
};

/// The application's procedure for pictures flagged ItemFlag::UserDrawn: the bar codes of labels.
using ItemProcedure = std::function<ErrorCode(PrintContext& job, PrintBand& band, const PrintItem& item,
                                              const Rect& device_rect, std::uint32_t picture)>;

/// Once at start: the picture tree searched for pictures (the dictionary's) and the item procedure.
struct SDTree;
void PMInit(SDTree* pictures, ItemProcedure item_procedure);
/// Installs another tree, as the user modules do, chained in front; returns the one it replaces.
SDTree* PMSetPictureRoot(SDTree* pictures);
/// The picture of that id: from the job's cache, else from the tree, into the cache. Null when there is none.
const ByteVector* PMFindPicture(PrintContext& job, std::uint32_t picture);
const ItemProcedure& PMItemProcedure();

void PMInitJob(PrintContext& job, std::string_view title = {});
ErrorCode PMPageSetupDialog(PrintContext& job, OutputDriver& driver);
/// An Orientation, or a failure.
ErrorCode PMCheckOrientation(PrintContext& job, OutputDriver& driver, bool landscape);
ErrorCode PMSetDeviceRecord(PrintContext& job, OutputDriver& driver, const PrintDevice& device);
ErrorCode PMSetPortLetter(PrintContext& job, OutputDriver& driver, char letter);
/// Values of 0 or less keep the present ones.
void PMSetTextPageSize(PrintContext& job, std::int32_t columns, std::int32_t lines);
void PMSetPageRects(PrintContext& job, const std::optional<Rect>& page, const std::optional<Rect>& printable);
ErrorCode PMStartJob(PrintContext& job, OutputDriver& driver, bool clear_pictures,
                     const OutputRecord* output = nullptr);
ErrorCode PMStartNewJob(PrintContext& job, OutputDriver& driver, const OutputRecord* output = nullptr);
ErrorCode PMEndJob(PrintContext& job);
ErrorCode PMAttachLayout(PrintContext& job, PrintLayout& layout);

/// 0 also for a page outside the range, which is skipped.
ErrorCode PMNewPage(PrintContext& job);
std::int32_t PMSetPageNumber(PrintContext& job, std::int32_t number);
ErrorCode PMEndPage(PrintContext& job);

/// What a report routine writes into: the band's record, described field by field.
struct BandReference {
    RecordDescriptor record;
};
ErrorCode PMGetBandRecord(PrintContext& job, FourCharCode band, BandReference& reference);
ErrorCode PMClearBand(PrintContext& job, FourCharCode band);

enum class PrintedBits : std::int32_t { None = 0, PageHeader = 1, PageFooter = 2, NewPage = 8 };
FLAG_ENUM(PrintedBits);
/// With page breaks, headers and footers: the PrintedBits. Fails only when a page header could not be printed.
ErrorCode PMPrintBand(PrintContext& job, FourCharCode band);
/// Without page handling; band -1 draws the Z line.
ErrorCode PMPrintBandAt(PrintContext& job, FourCharCode band, Placement placement);

enum class FooterFlag : std::uint32_t { None = 0, BelowLastBand = 0x4, ZLine = 0x8 };
FLAG_ENUM(FooterFlag);
ErrorCode PMPrintPageFooter(PrintContext& job, FooterFlag flags);
/// Runs the band's expressions without printing it.
ErrorCode PMComputeBand(PrintContext& job, FourCharCode band);
/// How many times the bands, one below the other, still fit on the page.
ErrorCode PMCountBandsFitting(PrintContext& job, std::span<const FourCharCode> bands);
void PMSetColumns(PrintContext& job, std::int32_t columns, std::int32_t width);
ErrorCode PMSetBandBold(PrintContext& job, FourCharCode band, bool on);
ErrorCode PMGetLastError(PrintContext& job, bool reset);
double PMScaleX(const PrintContext& job);
double PMScaleY(const PrintContext& job);

/// Where a band lies now, in points, for a placement mode: the spool and the preview's hit test place bands as the
/// manager does.
Rect PMPlaceBand(PrintContext& job, PrintBand& band, Placement placement);
/// Points to device units.
Rect PMScaleRect(const PrintContext& job, const Rect& points);

/// Renders one band at its place (the band renderer): items, character image or driver items, and its expressions.
ErrorCode PMRenderBand(PrintContext& job, PrintBand& band, Placement placement);
/// Runs one expression item of a band, with the print manager's variables.
ErrorCode PMRunExpression(PrintContext& job, PrintBand& band, const PrintItem& item);
/// The text a field, page number, date or time item shows: at most 512 characters, the format's width.
std::string PMFormatItem(PrintContext& job, const PrintBand& band, const PrintItem& item);

/// The application's side of formatting: the decimals of a currency (1 or 2) for amount pairs, and the text of a
/// list's entry. The print engine installs them at start.
struct ItemTextServices {
    std::function<int(int currency)> amount_decimals;
    std::function<std::string(FourCharCode list, std::int32_t entry)> list_entry;
};
void PMSetItemTextServices(ItemTextServices services);
