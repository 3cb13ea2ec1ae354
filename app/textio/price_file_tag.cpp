/*
 * Tells a price file's kind from its first line alone, by looking up that line's prefix in a fixed
 * list.
 */
#include "app/textio/price_file_tag.h"

#include "app/exchange/line_source.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<FourCharCode, 7> price_file_tags = {"OPGT"_cc, "PRAP"_cc, "PRCP"_cc, "OPDS"_cc,
                                                         "ACQD"_cc, "BALD"_cc, "BARB"_cc};

} // namespace

FourCharCode read_price_file_tag(const FileSpec& file) {
    LineSource source;
    SourceLine line;
    // Short-circuiting matters here: next runs only on an opened source.
    if (source.open(file).failed() || source.next(line).failed() || line.text.size() < 4)
        return FourCharCode::None;
    // Whatever follows is ignored, so a line starting "OPGTX" still yields OPGT.
    const FourCharCode tag = code_from_text(line.text.substr(0, 4));
    return std::ranges::find(price_file_tags, tag) != price_file_tags.end() ? tag : FourCharCode::None;
}
