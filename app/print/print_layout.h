// A report layout in memory: its page bands and bands, each with its record, items and character image. It is read
// from the stored form of framework/runtime/resources/report_layout.h, which comes from the dictionary, from a user's
// print modules or from a spool file, and is checked whole on the way in.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/resources/report_layout.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResFile;

/// Band codes of the layout's present page bands: the detail band, the page header and the page footer.
inline constexpr FourCharCode detail_band{static_cast<std::uint32_t>(-1)};
inline constexpr FourCharCode page_header_band{static_cast<std::uint32_t>(-2)};
inline constexpr FourCharCode page_footer_band{static_cast<std::uint32_t>(-3)};

/// A value below 2^24 names a band by its position from 1.
constexpr bool is_band_position(FourCharCode code) { return code_value(code) < 0x100'0000; }

/// What a damaged layout, spool or modules file gives.
inline constexpr ErrorCode ER_LAYOUT_DAMAGED = ER_BAD_OBJECT;

/// A rectangle as the stored form keeps it, and back.
inline Rect to_rect(const StoredRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
inline StoredRect to_stored_rect(const Rect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

struct ProgramBindings;

/// What an expression's variables were found to be, kept by the engine between the runs of its program. A copy of the
/// item starts without them.
class ProgramBindingsSlot {
public:
    ProgramBindingsSlot() = default;
    ProgramBindingsSlot(const ProgramBindingsSlot&) {}
    ProgramBindingsSlot& operator=(const ProgramBindingsSlot&) {
        bindings.reset();
        return *this;
    }

    std::shared_ptr<ProgramBindings> bindings;
};

struct PrintItem {
    ItemKind kind() const;
    bool is_field() const;
    /// A field, the page number, the print date or the print time: an item that prints a value.
    bool shows_value() const;
    /// A variable marker that sets `__CS`: its data begins with the name, then the value.
    bool is_spacing_marker() const;

    ItemHead head;
    /// The data after the head, as stored.
    ByteVector data;

    // Decoded from `data` when the item is read:
    std::string text;              ///< a fixed text
    std::uint32_t picture = 0;     ///< a picture's id
    std::string expression_name;   ///< an expression
    ByteVector program;            ///< an expression's compiled program
    std::int32_t marker_value = 0; ///< a variable marker's `__CS`
    FieldPath path;                ///< a field: its code or number, then its further steps
    FieldExtra extras = FieldExtra::None;
    std::optional<FieldLink> link;
    FourCharCode text_list = FourCharCode::None;
    mutable ProgramBindingsSlot bindings;
};

struct PrintBand {
    FourCharCode code() const { return head.code; }
    BandFlag flags() const { return head.flags; }
    bool has(BandFlag flag) const { return ::has(flags(), flag); }

    BandHead head;
    std::vector<FormField> fields;
    /// The record a report routine fills; as long as `BandRecordHead::record_size`.
    ByteVector record;
    std::vector<PrintItem> items;
    /// The character image, ending with its 0.
    ByteVector image;
    /// Where the band lies on the page, in points, as the print manager last placed it.
    Rect resolved;

    RecordDescriptor descriptor() { return {fields, record}; }
    ConstRecordDescriptor descriptor() const { return {fields, record}; }
};

/// `PrintLayout` is owned by a unique pointer, PMDisposeLayout being its destructor.
class PrintLayout {
public:
    LayoutHead head;
    std::vector<PrintBand> bands;
    /// Of the body: computed when the layout is attached to a job.
    Rect body;

    FourCharCode code() const { return head.code; }
    LayoutFlag flags() const { return head.flags; }

    /// By code, by position from 1, or one of the three page-band codes. Null when the layout has no such band.
    PrintBand* find_band(FourCharCode code);
    const PrintBand* find_band(FourCharCode code) const;

    /// The stored form: the `prla` resource followed by each `prmd` resource, as a spool file keeps it.
    ByteVector to_stored() const;
    static ErrorCode from_stored(ByteView stored, std::unique_ptr<PrintLayout>& layout);
};

using LayoutHandle = std::unique_ptr<PrintLayout>;

/// A layout with no bands; its name is cut to 63 characters.
LayoutHandle PMNewLayout(FourCharCode code, std::uint32_t version, std::string_view name);
/// Checks a stored band and appends it. ER_LAYOUT_DAMAGED for one whose offsets or sizes do not hold.
ErrorCode PMAppendBand(PrintLayout& layout, ByteView stored_band);

/// The layout of that code in a resource file, or none: when it is missing, or any band is missing or damaged.
LayoutHandle PMLoadLayout(ResFile& file, FourCharCode code);
void PMDisposeLayout(LayoutHandle& layout);

std::uint32_t PMGetLayoutVersion(const PrintLayout& layout);
LayoutFlag PMGetLayoutFlags(const PrintLayout& layout);

/// Each code replaces the layout's unless it is -1 (as FourCharCode) ; 0 removes the band. A negative `flags` keeps the
/// flags and the rectangle; otherwise they are replaced, the rectangle from `rect` with LayoutFlag::BandsTakeRect, and
/// reset to zero with flags 1 or 4.
inline constexpr FourCharCode keep_band{static_cast<std::uint32_t>(-1)};
void PMSetLayoutBands(PrintLayout& layout, FourCharCode header, FourCharCode footer, FourCharCode detail,
                      std::int64_t flags, const std::optional<StoredRect>& rect = std::nullopt);
