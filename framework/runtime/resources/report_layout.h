// The stored form of a report layout: a `prla` resource, whose id is the layout's code, and one `prmd` resource per
// band. The resource compiler writes it, the print engine reads it, and so do users' print modules and spool files,
// so that nothing in it is trusted: app/print/print_layout.h checks every size and offset before it is used.
//
// Numbers are little-endian. Coordinates are points (1/72 inch), relative to the rectangle that holds them.
#pragma once

#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/stored.h"

#include <array>

inline constexpr FourCharCode layout_resource_type = "prla"_cc;
inline constexpr FourCharCode band_resource_type = "prmd"_cc;
/// A file of users' print modules: their layouts, and a tree of pictures in `sdrt` resources.
inline constexpr FourCharCode user_modules_file_type = "EDIC"_cc;

enum class LayoutFlag : std::uint32_t {
    None = 0,
    /// The body is the whole printable rectangle, and no band is moved down to its top.
    WholePrintable = 0x1,
    /// PMSetLayoutBands takes the rectangle it is given; without it, flags 1 or 4 reset the rectangle.
    BandsTakeRect = 0x2,
    BandsResetRect = 0x4,
    /// The body lies between the page header and the page footer.
    BodyBetweenPageBands = 0x8,
    Landscape = 0x10,
    /// The narrower print styles of a character printer below 132 columns; the second wins.
    Condensed = 0x20,
    MoreCondensed = 0x40,
};
FLAG_ENUM(LayoutFlag);

/// Left, top, right, bottom. In a layout's or band's own rectangle a value counts from the container's top or left
/// edge; a negative one, and zero for right and bottom, from its bottom or right edge (GXResolveRect).
struct StoredRect {
    Int32 left;
    Int32 top;
    Int32 right;
    Int32 bottom;
};

static_assert(sizeof(StoredRect) == 16);

/// The head of a `prla` resource; the ids of the band resources follow it, one UInt32 each, in band order.
struct LayoutHead {
    Stored<FourCharCode> code;
    /// A user's copy of a layout is used only while its version equals the dictionary's.
    UInt32 version;
    std::array<char, 64> name{}; ///< zero-terminated
    UInt32 allocated_size;       ///< not read
    UInt32 total_size;           ///< not read
    UInt32 reserve1;
    Stored<LayoutFlag> flags;
    Stored<FourCharCode> page_header; ///< the band printed at the top of every page; 0 for none
    Stored<FourCharCode> page_footer;
    Stored<FourCharCode> detail;             ///< band -1
    StoredRect rect;                         ///< of the body, within the printable rectangle
    StoredRect body;                         ///< computed when the layout is attached; not read
    std::array<Int32, 3> printer_settings{}; ///< kept for character printers, not used
    Int32 form_length;                       ///< lines per page on a character grid; 0 or less: the job's
    UInt32 reserve2;
    UInt32 band_count;
    UInt32 reserve3;
};

static_assert(sizeof(LayoutHead) == 160);

enum class BandFlag : std::uint32_t {
    None = 0,
    Bold = 0x4,
    /// A line of the tab-separated text output.
    DataLine = 0x8,
    /// Placed by its line number on a character grid.
    ByLines = 0x20,
    /// Placed below the last band printed, its offsets counting from there.
    Floating = 0x80,
};
FLAG_ENUM(BandFlag);

enum class TextStyleFlag : std::uint16_t { None = 0, Bold = 1, Italic = 2, Underline = 4 };
FLAG_ENUM(TextStyleFlag);

/// A font by the number of the table in framework/ui/graphics/fonts.cpp, and its size in points.
struct StoredTextStyle {
    Int16 font;
    Stored<TextStyleFlag> style;
    Int16 size;
    Int16 reserve;
};

static_assert(sizeof(StoredTextStyle) == 8);

/// The head of a `prmd` resource. After it come the band record's description (a BandRecordHead and its fields), the
/// items from `items_at`, and the character image from `image_at`. The resource ends at `record_at`; the band's record,
/// `BandRecordHead::record_size` bytes, is not stored.
struct BandHead {
    Stored<FourCharCode> code;
    UInt32 reserve1;
    Stored<BandFlag> flags;
    UInt32 size;         ///< not read
    UInt32 record_at;    ///< the length of the stored band
    StoredRect rect;     ///< within the printable rectangle
    StoredRect resolved; ///< computed; not read
    Int16 line;          ///< on a character grid; negative counts from the bottom
    Int16 lines;         ///< its height on a character grid
    StoredTextStyle style;
    UInt32 reserve2;
    UInt32 item_count;
    UInt32 items_at;
    UInt32 image_at;
    UInt32 reserve3;
};

static_assert(sizeof(BandHead) == 84);

/// The description of the band's record, at offset 84 of the band; `field_count` FormFields follow. The record is the
/// one a report routine fills, field by field, by code.
struct BandRecordHead {
    UInt16 field_count;
    UInt16 record_size;
    std::array<std::uint8_t, 8> reserve{};
};

static_assert(sizeof(BandRecordHead) == 12 && sizeof(FormField) == 12);

/// What an item is. Any other value is a field of the band's record: its code, or its number from 1.
enum class ItemKind : std::int32_t {
    FixedText = -1,
    Picture = -2,
    Line = -3,
    Box = -4,
    Expression = -6,
    PageNumber = -7,
    PrintDate = -8,
    PrintTime = -9,
    ZLine = -10,
    VariableMarker = -20,
};

enum class ItemFlag : std::uint16_t {
    None = 0,
    TopBorder = 0x1,
    RightBorder = 0x2,
    BottomBorder = 0x4,
    LeftBorder = 0x8,
    Borders = 0xF,
    BordersWithCurrentPen = 0x10,
    StretchPicture = 0x20,
    RightEdgeIn = 0x40, ///< texts; on pictures the framework's second option
    /// The preview reports clicks on it: the item's field names a record (FieldItemData::link).
    HotSpot = 0x80,
    /// Texts and fields are shrunk to fit; a picture is drawn by the application's item procedure (bar codes).
    ShrinkToFit = 0x100,
    UserDrawn = 0x100,
    Wrap = 0x800,
    /// Characters placed one by one, `__CS` points apart.
    Spaced = 0x1000,
    OwnStyle = 0x8000,
};
FLAG_ENUM(ItemFlag);

enum class PenFlag : std::uint8_t { None = 0, Dotted = 0x1, KeepCurrent = 0x8, DoubleWidth = 0x10 };
FLAG_ENUM(PenFlag);

/// The item's pen, and with ItemFlag::OwnStyle its own font.
struct ItemStyle {
    Stored<PenFlag> pen;
    std::uint8_t size = 0; ///< of its own font, in points
    UInt16 pen_colour;     ///< an entry of the framework's palette; 0 black
    Int16 font;
    Stored<TextStyleFlag> style;
};

static_assert(sizeof(ItemStyle) == 8);

/// Each item is at least 40 bytes, its length even. Its data follows the head.
struct ItemHead {
    UInt32 reserve;
    Int32 kind; ///< ItemKind, or a field's code or number
    Int16 length;
    Stored<ItemFlag> flags;
    StoredRect rect; ///< within the band's rectangle
    /// The low byte is the display width in characters (for a fixed text: its length), bits 8-9 the alignment (0 left,
    /// 1 right, 2 centred), the others those of FieldFormat. On a field the upper 16 bits hold no pool offset: they are
    /// the hot-spot value, the key number of the link.
    UInt32 format;
    ItemStyle style;
};

static_assert(sizeof(ItemHead) == 40);

inline constexpr std::uint32_t alignment_bits = 0x300;
inline constexpr std::uint32_t align_right = 0x100;
inline constexpr std::uint32_t align_centre = 0x200;

/// The data of each kind of item:
/// - a fixed text: its characters, Windows-1252, as many as the format's width;
/// - a picture: a UInt32, the picture's id in the picture tree;
/// - an expression: a big-endian u16 length, that many characters of its name, then the compiled program;
/// - a variable marker: `__CS` and an Int32, the character spacing for the rest of the page;
/// - a field: a FieldItemData, then its further path steps (FieldKey values), then its extras in the order of the
///   flags.
enum class FieldExtra : std::uint16_t {
    None = 0,
    /// A FieldLink: a click in the preview opens the record whose key is the printed value.
    Link = 0x1,
    /// A Stored<FourCharCode>: a text list whose entry the value numbers; the entry's text is printed.
    TextList = 0x2,
    /// The field is an AmountPair: the half that `___E` chooses is printed, at that currency's decimals.
    AmountPair = 0x4,
};
FLAG_ENUM(FieldExtra);

struct FieldItemData {
    UInt16 further_steps; ///< path steps after the item's kind, each a UInt32
    Stored<FieldExtra> extras;
};

static_assert(sizeof(FieldItemData) == 4);

struct FieldLink {
    Stored<FourCharCode> archive;
    Int32 key; ///< the index, from 1
};

static_assert(sizeof(FieldLink) == 8);

/// The character image of a band: a byte string that a character printer or a text file prints line by line.
/// 0 ends it, 0xA0 prints a blank, a byte other than 1 prints itself; 1 introduces a command:
enum class ImageCommand : std::uint8_t {
    Literal1 = 1, ///< prints the byte 1
    Repeat = 2,   ///< count, character
    MoveTo = 3,   ///< line, column of the page; 0 keeps the present one
    MoveBy = 4,   ///< lines, columns
    Style = 5,    ///< a print style
    /// format word (4 bytes, little-endian), field number (2 bytes, big-endian, from 1 in the band's table, or one of
    /// the image_* numbers below): prints the field's value in the format's width.
    Field = 6,
    /// length (2 bytes big-endian) of the whole command after this byte, code length (2 bytes big-endian), the
    /// program: runs it.
    Expression = 7,
    /// format word (4 bytes), count n (1 byte), n path steps (4 bytes big-endian each): prints a nested field.
    NestedField = 8,
};

inline constexpr std::uint8_t image_escape = 1;
inline constexpr std::uint8_t image_blank = 0xA0;
inline constexpr std::uint16_t image_page_number = 0xFFF9;
inline constexpr std::uint16_t image_print_date = 0xFFF8;
inline constexpr std::uint16_t image_print_time = 0xFFF7;

/// The styles a character printer is sent.
enum class PrintStyle : std::uint8_t {
    Reset = 1,
    Normal = 2,
    Condensed = 3,
    MoreCondensed = 4,
    BoldOn = 5,
    BoldOff = 6,
};
