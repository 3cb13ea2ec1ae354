#include "app/shell/pref_strings.h"

#include "framework/runtime/resources/resource_file.h"

#include <algorithm>

namespace {

constexpr FourCharCode string_type = "CSTR"_cc;
/// A text is kept with its terminating zero, in a block no smaller than this.
constexpr std::size_t smallest_block = 256;

} // namespace

ErrorCode get_pref_string(ResFile& file, FourCharCode name, std::string& text) {
    ByteVector stored;
    TRY(RFLoadIntoBuffer(file, string_type, name, stored));
    const auto end = std::ranges::find(stored, std::uint8_t{0});
    text.assign(stored.begin(), end);
    return ok;
}

ErrorCode put_pref_string(ResFile& file, FourCharCode name, std::string_view text) {
    ByteVector block(std::max(text.size() + 1, smallest_block), 0);
    std::ranges::copy(text, block.begin());
    return RFPutResource(file, string_type, name, block);
}
