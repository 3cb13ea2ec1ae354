// What the print engine's tests share: layouts made with the builder, read back or written into a modules file, with
// their character images (layout_bytes.h), compiled expressions, and a graphic driver that draws each page on a
// surface and keeps the texts it shows.
#pragma once

#include "app/print/output_drivers.h"
#include "framework/platform/application.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/report_layout_builder.h"
#include "framework/runtime/resources/small_db.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/graphics/shapes.h"
#include "tests/app/print/layout_bytes.h"
#include "tests/support/testing.h"
#include "tools/expression/expression_compiler.h"

inline ByteVector compiled(std::string_view source) {
    CompiledExpression expression = compile_expression(source);
    EXPECT_FALSE(expression.error) << source << ": " << (expression.error ? expression.error->message : "");
    return expression.program;
}

/// The layout as a spool file or a modules file keeps it, read back.
inline LayoutHandle layout_from(const LayoutBuilder& builder) {
    LayoutHandle layout;
    EXPECT_OK(PrintLayout::from_stored(stored_layout(builder), layout));
    return layout;
}

/// The user's print modules, where a report looks for its layout before the dictionary.
inline FileSpec user_modules_file() { return program_folder().with_name("QuenMod.edic"); }

/// Writes a modules file that holds that layout alone, its bands numbered from 1000, with an empty picture tree.
inline void write_layout_modules(const LayoutBuilder& layout, const FileSpec& spec = user_modules_file()) {
    ASSERT_OK(RFCreate(spec, ResCreate::Replace));
    ResFile file;
    ASSERT_OK(RFOpenFile(file, spec, ResOpen::ReadWrite));
    ASSERT_OK(RFPutResource(file, layout_resource_type, layout.code(), layout.layout_resource(1000)));
    for (const auto& [id, bytes] : layout.band_resources(1000))
        ASSERT_OK(RFPutResource(file, band_resource_type, id, bytes));
    SDTree pictures;
    ASSERT_OK(SDOpenRoot(pictures));
    ASSERT_OK(SDSaveToResFile(pictures, file, SDSave::Compact));
    SDCloseRoot(pictures);
    ASSERT_OK(RFCloseFile(file));
}

inline constexpr std::uint32_t amount_format =
    FieldFormat(14, FormatFlag::AlignRight | FormatFlag::Separators | FormatFlag::ShowZero).with_decimals(2).word();

/// Sets a decimal field of a band's record to a whole amount, with two decimals.
inline void set_amount(PrintContext& job, FourCharCode band, FourCharCode field, std::int64_t units) {
    BandReference reference;
    ASSERT_OK(PMGetBandRecord(job, band, reference));
    FieldRef value;
    ASSERT_OK(FVFieldRef(value, reference.record, field));
    ASSERT_OK(DNFromLong(2, units, DecimalRef(value.bytes)));
}

inline void set_text(PrintContext& job, FourCharCode band, FourCharCode field, std::string_view text) {
    BandReference reference;
    ASSERT_OK(PMGetBandRecord(job, band, reference));
    FieldRef value;
    ASSERT_OK(FVFieldRef(value, reference.record, field));
    ASSERT_OK(FVConvertValue(field_of(text), value));
}

/// Draws every page on a surface of the page's size, and keeps what each page shows.
class SurfaceDriver : public OutputDriver {
public:
    explicit SurfaceDriver(int resolution = 72) : resolution_(resolution) {}

    ErrorCode start_job(PrintContext& job, const OutputRecord*) override {
        job.horizontal_resolution = resolution_;
        job.vertical_resolution = resolution_;
        return ok;
    }
    ErrorCode start_page(PrintContext& job) override {
        const Rect page = PMScaleRect(job, job.page);
        surface = std::make_unique<Surface>(Size{page.width(), page.height()});
        port = std::make_unique<Port>(*surface);
        port->background = white_color;
        const PortScope scope(*port);
        GXEraseRect(surface->bounds());
        return ok;
    }
    ErrorCode end_page(PrintContext&) override {
        std::vector<DrawnText> texts = surface->texts_in(surface->bounds());
        std::vector<std::string>& page = pages.emplace_back();
        for (const DrawnText& text : texts)
            page.push_back(to_utf8(text.text));
        return ok;
    }
    ErrorCode begin_band(PrintContext&, PrintBand&, Placement) override {
        scope_.emplace(*port);
        return ok;
    }
    ErrorCode end_band(PrintContext&, PrintBand&, Placement) override {
        scope_.reset();
        return ok;
    }

    std::vector<std::vector<std::string>> pages;
    std::unique_ptr<Surface> surface;
    std::unique_ptr<Port> port;

private:
    int resolution_;
    std::optional<PortScope> scope_;
};

/// Makes the fonts and surfaces available without a display.
class PrintTest : public testing::Test {
protected:
    platform::Application application{platform::Application::Display::None};
};
