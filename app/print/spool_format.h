// The layout of a spool file, for the spool's reader and writer and for the tests that damage one on purpose.
//
//     header (120 bytes) | job section | pages | page index | pictures
//
// A page is a page head and its bands; a band is a band head, the band's record and its stored items. The index gives
// each page's place in the file, so that any page is read without walking the others. Numbers are little-endian.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/resources/report_layout.h"

inline constexpr std::int32_t spool_writing = -1;
inline constexpr std::int32_t spool_complete = 0x10000;
/// A complete file of an older kind, without pictures.
inline constexpr std::int32_t spool_complete_without_pictures = 0;

struct SpoolHeader {
    Stored<FourCharCode> tag;
    Int32 state;
    Int32 page_count;
    UInt32 header_size;
    UInt32 job_size;
    UInt32 first_page;
    UInt32 index_at;
    UInt32 index_size;
    DateTime created;
    DateTime completed;
    std::array<char, 64> name{}; ///< zero-terminated, Windows-1252
    Int32 picture_count;
    UInt32 pictures_at;
    UInt32 pictures_size;
};

static_assert(sizeof(SpoolHeader) == 120);

/// The job as a replay needs it; the stored layout follows, `layout_size` bytes.
struct SpoolJob {
    StoredRect page;
    StoredRect printable;
    Int32 horizontal_resolution;
    Int32 vertical_resolution;
    Int32 page_width;
    Int32 form_length;
    UInt32 flags; ///< JobFlag
    DateTime started;
    Int32 page_number;
    std::array<char, 256> title{}; ///< zero-terminated, Windows-1252
    UInt32 layout_size;
};

static_assert(sizeof(SpoolJob) == 322);

/// The page number, date and time as the job held them when the page started.
struct SpoolPageHead {
    Int32 page_number;
    DateTime job_time;
};

static_assert(sizeof(SpoolPageHead) == 10);

/// Followed by `record_size` bytes of the band's record and `data_size` bytes of items.
struct SpoolBandHead {
    Stored<FourCharCode> code;
    Int32 placement;
    Stored<BandFlag> flags;
    StoredRect rect; ///< where the band was printed, in points of the page
    StoredTextStyle style;
    UInt32 item_count;
    UInt32 record_size;
    UInt32 data_size;
};

static_assert(sizeof(SpoolBandHead) == 48);

struct SpoolIndexEntry {
    UInt32 offset; ///< from the first page
    UInt32 size;
    UInt32 band_count;
};

static_assert(sizeof(SpoolIndexEntry) == 12);

/// Followed by `size` bytes: a stored picture block.
struct SpoolPictureHead {
    UInt32 reserve;
    UInt32 size;
    UInt32 id;
    Stored<FourCharCode> kind; ///< `pict`
};

static_assert(sizeof(SpoolPictureHead) == 16);

inline constexpr FourCharCode spool_picture_kind = "pict"_cc;
