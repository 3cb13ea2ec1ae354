#include "framework/ui/dialogs/stored_text.h"

#include "framework/runtime/big_integer.h"
#include "framework/runtime/bits.h"
#include "framework/runtime/text.h"
#include "framework/ui/dialogs/data_record.h"

namespace {

constexpr std::size_t longest_counted_text = 255;

bool store_integer(ByteSpan room, std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (text.find_first_not_of("0123456789", text.starts_with('-') ? 1 : 0) != text.npos)
        return false;
    // A byte for each digit is more than any number needs.
    ByteVector number(text.size() + 1);
    DNBigIntFromText(text, number);
    if (DNBigIntSignificantBytes(number) > std::ssize(room))
        return false;
    BOWidenSigned(number, room);
    return true;
}

} // namespace

std::string load_text(TextStorage storage, ByteView room) {
    if (room.empty())
        return {};
    switch (storage) {
        case TextStorage::Padded: return std::string(without_padding(terminated_text(room)));
        case TextStorage::Terminated: break;
        case TextStorage::Counted: return std::string(text_of(room).substr(1, room.front()));
        case TextStorage::Integer: return DNBigIntToText(room);
    }
    return std::string(terminated_text(room));
}

bool store_text(TextStorage storage, ByteSpan room, std::string_view text) {
    if (room.empty())
        return true;
    switch (storage) {
        case TextStorage::Padded:
            std::ranges::fill(room, ' ');
            std::ranges::copy(text.substr(0, room.size()), room.begin());
            break;
        case TextStorage::Terminated: store_terminated_text(room, text); break;
        case TextStorage::Counted:
            text = text.substr(0, std::min(room.size() - 1, longest_counted_text));
            std::ranges::fill(room, 0);
            room.front() = static_cast<std::uint8_t>(text.size());
            std::ranges::copy(text, room.begin() + 1);
            break;
        case TextStorage::Integer: return store_integer(room, text);
    }
    return true;
}
