/*
 * Keeps a byte array in a resizable memory handle: the size of the block is the capacity, and a
 * separate count says how much is in use. Appending goes through BFInsert, which makes room in
 * whole steps, opens a gap and fills it. Many results carry a length or an offset in the ErrorCode
 * in place of an error, so callers check them with TRY or unpack them with TRY_VALUE. A buffer
 * needs a successful BFInitSized before it can take bytes. Since resizing can move the block,
 * addresses are fetched again afterwards.
 */
#include "framework/runtime/grow_buffer.h"

#include <algorithm>
#include <cstring>

// The class names this struct as its friend, which lets the free functions here reach the private
// fields without each being declared in the header.
struct GrowBufferFields {
    static OwnedHandle& handle(GrowBuffer& buffer) { return buffer.handle_; }
    static MemHandle handle(const GrowBuffer& buffer) { return buffer.handle_; }
    static int& used(GrowBuffer& buffer) { return buffer.used_; }
    static int& step(GrowBuffer& buffer) { return buffer.step_; }
};

namespace {

using Fields = GrowBufferFields;

constexpr int max_step = 65535;

bool is_valid_step(int step) { return step >= 0 && step <= max_step; }

// Comparing with `used - offset` avoids a sum that could overflow. With 10 bytes in use and offset
// 8, a length of 2 passes and 3 gives ER_RANGE. A negative length passes, so callers deal with it
// themselves.
ErrorCode check_stretch(const GrowBuffer& buffer, int offset, std::ptrdiff_t length) {
    const int used = TRY_VALUE(BFLength(buffer));
    return offset < 0 || offset > used || length > used - offset ? ER_RANGE : ok;
}

bool lies_in(ByteView block, const void* address) {
    // std::less gives a total order even for pointers into different blocks, which the built-in <
    // does not promise.
    const std::less<const void*> before;
    return !before(address, block.data()) && before(address, block.data() + block.size());
}

// Null bytes mean zeros. memmove is needed because BFWriteAt may be given a source that overlaps
// its destination in the same buffer.
void copy_or_clear(std::uint8_t* destination, const void* bytes, std::size_t length) {
    if (bytes)
        std::memmove(destination, bytes, length);
    else
        std::memset(destination, 0, length);
}

/// Grows in whole steps until `length` more bytes fit.
ErrorCode make_room(GrowBuffer& buffer, std::size_t length) {
    const std::size_t needed = Fields::used(buffer) + length;
    if (needed <= MMGetHandleSize(BFHandle(buffer)))
        return ok;
    const std::size_t step = Fields::step(buffer);
    // Rounds up to a multiple of the step: with 1,000 bytes used, 100 more and a step of 1,024,
    // the capacity becomes 2,048. The step cannot be 0 here, as BFInitSized sets a positive one
    // along with the storage.
    return MMSetHandleSizeClear(BFHandle(buffer), (needed + step - 1) / step * step);
}

} // namespace

GrowBuffer::GrowBuffer(int size, int step) {
    // A failure leaves no storage, which the first use reports.
    (void)BFInitSized(*this, size, step);
}

ByteSpan GrowBuffer::bytes() {
    const ByteSpan block = handle_bytes(handle_);
    // The count is cut to the block, so a capacity that has shrunk or storage that is gone never
    // yields a span beyond it.
    return block.first(std::min<std::size_t>(used_, block.size()));
}

ByteView GrowBuffer::bytes() const { return const_cast<GrowBuffer*>(this)->bytes(); }

ErrorCode BFInit(GrowBuffer& buffer) { return BFInitSized(buffer, GrowBuffer::default_step, GrowBuffer::default_step); }

ErrorCode BFInitSized(GrowBuffer& buffer, int size, int step) {
    if (!is_valid_step(step) || size < 0)
        return ER_PARAM;
    // The new block is obtained before the old one is replaced, so a failure leaves the earlier
    // storage and contents in place.
    OwnedHandle handle = MMNewHandleClear(size);
    if (!handle)
        return ER_NO_MEMORY;
    Fields::handle(buffer) = std::move(handle);
    Fields::used(buffer) = 0;
    Fields::step(buffer) = step > 0 ? step : GrowBuffer::default_step;
    return ok;
}

ErrorCode BFSetStep(GrowBuffer& buffer, int step) {
    if (!is_valid_step(step))
        return ER_PARAM;
    return step > 0 ? std::exchange(Fields::step(buffer), step) : Fields::step(buffer);
}

void BFClear(GrowBuffer& buffer) {
    (void)Fields::handle(buffer).release();
    // The release has to come first, because assigning over a handle that still owned the block
    // would free it. The step returns to 0 as well, so the buffer needs BFInit before further use.
    buffer = GrowBuffer();
}

void BFDispose(GrowBuffer& buffer) { Fields::handle(buffer).reset(); }

ErrorCode BFEmpty(GrowBuffer& buffer) { return BFSetCapacity(buffer, 0); }

bool BFIsAllocated(const GrowBuffer& buffer) { return is_live_handle(BFHandle(buffer)); }

MemHandle BFHandle(const GrowBuffer& buffer) { return Fields::handle(buffer); }

OwnedHandle BFDetachHandle(GrowBuffer& buffer) { return std::move(Fields::handle(buffer)); }

ErrorCode BFLength(const GrowBuffer& buffer) {
    const ByteView bytes = buffer.bytes();
    // Missing storage is recognised by the null pointer, not by a length of zero.
    return bytes.data() ? static_cast<int>(bytes.size()) : ER_PARAM;
}

ErrorCode BFCapacity(const GrowBuffer& buffer) {
    return BFIsAllocated(buffer) ? static_cast<int>(MMGetHandleSize(BFHandle(buffer))) : ER_PARAM;
}

ErrorCode BFSetLength(GrowBuffer& buffer, int length) {
    if (length < 0 || length > TRY_VALUE(BFCapacity(buffer)))
        return ER_PARAM;
    return std::exchange(Fields::used(buffer), length);
}

ErrorCode BFSetCapacity(GrowBuffer& buffer, int size) {
    if (size < 0 || !BFIsAllocated(buffer))
        return ER_PARAM;
    TRY(MMSetHandleSizeClear(BFHandle(buffer), size));
    // size() already cuts the count to the new block. With 300 bytes used, a capacity of 200
    // stores and returns 200, while 500 leaves 300.
    return Fields::used(buffer) = buffer.size();
}

ErrorCode BFAppend(GrowBuffer& buffer, const void* bytes, std::ptrdiff_t length) {
    const int offset = TRY_VALUE(BFLength(buffer));
    TRY(BFInsert(buffer, offset, bytes, length));
    return offset;
}

ErrorCode BFAppendBuffer(GrowBuffer& destination, const GrowBuffer& source) {
    return BFIsAllocated(source) ? BFAppend(destination, source.bytes()) : ER_PARAM;
}

ErrorCode BFCopy(GrowBuffer& destination, const GrowBuffer& source) {
    if (!BFIsAllocated(source))
        return ER_PARAM;
    // Without this test, BFEmpty would discard the source before it was copied.
    if (&destination == &source)
        return ok;
    TRY(BFEmpty(destination));
    return BFAppendBuffer(destination, source);
}

ErrorCode BFAppendByte(GrowBuffer& buffer, std::uint8_t byte, bool only_once) {
    const int used = TRY_VALUE(BFLength(buffer));
    if (only_once && used > 0 && buffer.bytes().back() == byte)
        return used;
    // A full buffer grows by exactly one byte here, not by a step. BFAppend then finds enough room
    // and make_room does nothing.
    if (BFCapacity(buffer) == used)
        TRY(MMSetHandleSize(BFHandle(buffer), static_cast<std::size_t>(used) + 1));
    TRY(BFAppend(buffer, byte));
    return used + 1;
}

ErrorCode BFAlign(GrowBuffer& buffer, int unit) {
    if (unit <= 0)
        return ER_PARAM;
    // The outer remainder keeps an aligned buffer unchanged. With a unit of 8, 13 bytes get 3
    // zeros and 16 get none.
    return BFAppend(buffer, nullptr, (unit - buffer.size() % unit) % unit);
}

ErrorCode BFInsert(GrowBuffer& buffer, int offset, const void* bytes, std::ptrdiff_t length) {
    const ByteView block = handle_bytes(BFHandle(buffer));
    if (!block.data() || length < 0)
        return ER_PARAM;
    // Nothing to insert is a success whatever the offset, since the range is tested only below.
    if (length == 0)
        return ok;
    const int used = Fields::used(buffer);
    if (offset > used)
        return ER_RANGE;
    if (offset < 0)
        offset = used;

    // Bytes from the buffer itself are copied out first, because growing may move the block and
    // opening the gap shifts them. The copy lies outside the block, so the second call does not
    // come here again.
    if (lies_in(block, bytes)) {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        if (length > block.data() + block.size() - first)
            return ER_PARAM;
        return BFInsert(buffer, offset, ByteVector(first, first + length));
    }

    TRY(make_room(buffer, length));
    // The address is taken only after make_room, which may have moved the block. The tail must
    // then be shifted before the gap is filled, or its bytes would be overwritten.
    std::uint8_t* gap = handle_bytes(BFHandle(buffer)).data() + offset;
    if (offset < used)
        std::memmove(gap + length, gap, used - offset);
    copy_or_clear(gap, bytes, length);
    Fields::used(buffer) += static_cast<int>(length);
    return ok;
}

ErrorCode BFDelete(GrowBuffer& buffer, int offset, int length, bool shrink) {
    TRY(check_stretch(buffer, offset, length));
    if (length <= 0)
        return ok;
    const ByteSpan tail = buffer.bytes().subspan(offset);
    std::memmove(tail.data(), tail.data() + length, tail.size() - length);
    Fields::used(buffer) -= length;

    const int spare = BFCapacity(buffer).value() - buffer.size();
    // Gives back whole steps only. With 100 bytes left, a capacity of 3,100 and a step of 1,024,
    // the spare 3,000 is cut to 952, making the capacity 1,052. A spare of one step or less stays,
    // which saves resizing at the next append.
    if (shrink && spare > Fields::step(buffer))
        TRY(BFSetCapacity(buffer, buffer.size() + spare % Fields::step(buffer)));
    return ok;
}

ErrorCode BFWriteAt(GrowBuffer& buffer, const void* bytes, int offset, std::ptrdiff_t length) {
    TRY(check_stretch(buffer, offset, length));
    if (length > 0)
        copy_or_clear(buffer.bytes().data() + offset, bytes, length);
    return ok;
}

ErrorCode BFFill(GrowBuffer& buffer, std::uint8_t byte, int offset, int length) {
    TRY(check_stretch(buffer, offset, length));
    if (length > 0)
        std::ranges::fill(buffer.bytes().subspan(offset, length), byte);
    return ok;
}

ErrorCode BFReadAt(const GrowBuffer& buffer, void* destination, int offset, std::ptrdiff_t length) {
    TRY(check_stretch(buffer, offset, length));
    // Unlike writing and filling, reading nothing is an error. A read of 4 bytes at offset 8
    // returns 12, ready to serve as the next offset.
    if (length <= 0 || !destination)
        return ER_RANGE;
    std::memmove(destination, buffer.bytes().data() + offset, length);
    return offset + static_cast<int>(length);
}

ErrorCode BFConvertLineEnds(GrowBuffer& buffer, int offset, int length, LineEndConversion conversion) {
    TRY(check_stretch(buffer, offset, 0));
    if (conversion.from == LineEndStyle::None || conversion.to == LineEndStyle::None)
        return 0;
    if (length < 0 || length > buffer.size() - offset)
        length = buffer.size() - offset;

    // The converted text is a string of its own, so it survives the resizing below. If 10 bytes
    // become 12, two are inserted at the offset; if they become 8, two are deleted. The stretch
    // then has its new length and is overwritten whole, leaving what follows it intact.
    const std::string converted = TXConvertLineEnds(buffer.text().substr(offset, length), conversion);
    const std::ptrdiff_t growth = std::ssize(converted) - length;
    TRY(growth >= 0 ? BFInsert(buffer, offset, nullptr, growth) : BFDelete(buffer, offset, static_cast<int>(-growth)));
    TRY(BFWriteAt(buffer, converted, offset));
    return static_cast<int>(converted.size());
}

int BFFindRecord(const GrowBuffer& buffer, int record_size, int key_offset,
                 const std::function<bool(ByteView)>& matches) {
    // This also ensures a positive record size, without which the loop would not advance.
    if (key_offset < 0 || key_offset >= record_size)
        return -1;
    // An incomplete record at the end is not looked at. In 50 bytes with records of 20, those at 0
    // and 20 are tried; with a key offset of 4, a match in the second returns 24.
    for (int record = 0; record <= buffer.size() - record_size; record += record_size)
        if (matches(buffer.bytes().subspan(record + key_offset, record_size - key_offset)))
            return record + key_offset;
    return -1;
}

int BFFindRecord(const GrowBuffer& buffer, ByteSource key, int record_size, int key_offset) {
    // The key needs to match only the start of the field, so an empty key finds the first record.
    // One longer than the rest of the record never matches.
    return BFFindRecord(buffer, record_size, key_offset,
                        [&](ByteView field) { return text_of(field).starts_with(text_of(key)); });
}

int BFFindRecordByText(const GrowBuffer& buffer, std::string_view key, int record_size, int key_offset) {
    return BFFindRecord(buffer, record_size, key_offset,
                        [&](ByteView field) { return before_terminator(text_of(field)) == key; });
}

// The earlier lock state is discarded, so this pairs with BFUnlock; a caller who must restore it
// uses BFLockSaveState and BFUnlockRestoreState.
ByteSpan BFLock(GrowBuffer& buffer, int offset) {
    int state = 0;
    return BFLockSaveState(buffer, offset, state);
}

ByteSpan BFLockSaveState(GrowBuffer& buffer, int offset, int& state) {
    // An offset equal to the length is accepted: the block is locked and the span is empty, so an
    // unlock is still due.
    if (check_stretch(buffer, offset, 0).failed())
        return {};
    MMLockHandleSaveState(BFHandle(buffer), state);
    return buffer.bytes().subspan(offset);
}

void BFUnlock(GrowBuffer& buffer) { MMUnlockHandle(BFHandle(buffer)); }

void BFUnlockRestoreState(GrowBuffer& buffer, int state) { MMUnlockHandleRestoreState(BFHandle(buffer), state); }
