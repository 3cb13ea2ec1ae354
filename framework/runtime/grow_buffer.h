// A growable array of bytes in a memory handle, for rows and texts that pass between packages.
#pragma once

#include "framework/runtime/memory.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/text_tools.h"

#include <functional>

/// Frees its storage by itself. It has none until BFInit, and meanwhile operations on its contents answer ER_PARAM.
/// Growing moves the bytes: spans and references into it last only until then.
class GrowBuffer {
public:
    static constexpr int default_step = 1024;

    GrowBuffer() = default;
    /// As BFInitSized: `GrowBuffer rows(0);` is ready for appending.
    explicit GrowBuffer(int size, int step = default_step);

    /// The bytes in use; none without storage.
    ByteSpan bytes();
    ByteView bytes() const;
    int size() const { return static_cast<int>(bytes().size()); }
    bool empty() const { return bytes().empty(); }
    std::string_view text() const { return text_of(bytes()); }

    /// The whole rows among them.
    template <PlainBytes Row>
    std::span<Row> rows() {
        return {reinterpret_cast<Row*>(bytes().data()), bytes().size() / sizeof(Row)};
    }
    template <PlainBytes Row>
    std::span<const Row> rows() const {
        return {reinterpret_cast<const Row*>(bytes().data()), bytes().size() / sizeof(Row)};
    }

private:
    friend struct GrowBufferFields;

    OwnedHandle handle_;
    int used_ = 0;
    int step_ = 0;
};

/// Both free any earlier storage. The step is 1 to 65,535; 0 means the default.
ErrorCode BFInit(GrowBuffer& buffer);
ErrorCode BFInitSized(GrowBuffer& buffer, int size, int step);
/// Returns the previous step; 0 only asks.
ErrorCode BFSetStep(GrowBuffer& buffer, int step);
/// Forgets the storage without freeing it: for when someone else has taken over BFHandle.
void BFClear(GrowBuffer& buffer);
void BFDispose(GrowBuffer& buffer);
ErrorCode BFEmpty(GrowBuffer& buffer);

bool BFIsAllocated(const GrowBuffer& buffer);
/// The block is as long as the capacity, not the length.
MemHandle BFHandle(const GrowBuffer& buffer);
OwnedHandle BFDetachHandle(GrowBuffer& buffer);

ErrorCode BFLength(const GrowBuffer& buffer);
ErrorCode BFCapacity(const GrowBuffer& buffer);
/// Within the capacity. Returns the previous length.
ErrorCode BFSetLength(GrowBuffer& buffer, int length);
/// Returns the length, cut to the new capacity.
ErrorCode BFSetCapacity(GrowBuffer& buffer, int size);

/// Returns the offset at which the bytes landed. Null stands for zeros; the bytes may lie in the buffer itself.
ErrorCode BFAppend(GrowBuffer& buffer, const void* bytes, std::ptrdiff_t length);
ErrorCode BFAppendBuffer(GrowBuffer& destination, const GrowBuffer& source);
ErrorCode BFCopy(GrowBuffer& destination, const GrowBuffer& source);
/// With `only_once`, not when it is the last byte already. Returns the new length.
ErrorCode BFAppendByte(GrowBuffer& buffer, std::uint8_t byte, bool only_once = false);
/// Appends zeros up to a multiple of the unit. Returns the previous length.
ErrorCode BFAlign(GrowBuffer& buffer, int unit);
/// A negative offset is the end.
ErrorCode BFInsert(GrowBuffer& buffer, int offset, const void* bytes, std::ptrdiff_t length);
ErrorCode BFDelete(GrowBuffer& buffer, int offset, int length, bool shrink = false);
ErrorCode BFWriteAt(GrowBuffer& buffer, const void* bytes, int offset, std::ptrdiff_t length);
ErrorCode BFFill(GrowBuffer& buffer, std::uint8_t byte, int offset, int length);
/// Returns the offset after the bytes read.
ErrorCode BFReadAt(const GrowBuffer& buffer, void* destination, int offset, std::ptrdiff_t length);
/// A negative length reaches to the end. Returns the new length of the stretch.
ErrorCode BFConvertLineEnds(GrowBuffer& buffer, int offset, int length, LineEndConversion conversion);

/// Bytes, a text or a stored value, whose size is its own.
class ByteSource : public ByteView {
public:
    ByteSource(const std::convertible_to<ByteView> auto& bytes) : ByteView(bytes) {}
    ByteSource(const std::convertible_to<std::string_view> auto& text) : ByteView(bytes_of(std::string_view(text))) {}
    ByteSource(const PlainBytes auto& value) : ByteView(bytes_of(value)) {}
};

inline ErrorCode BFAppend(GrowBuffer& buffer, ByteSource source) {
    return BFAppend(buffer, source.data(), std::ssize(source));
}
inline ErrorCode BFInsert(GrowBuffer& buffer, int offset, ByteSource source) {
    return BFInsert(buffer, offset, source.data(), std::ssize(source));
}
inline ErrorCode BFWriteAt(GrowBuffer& buffer, ByteSource source, int offset) {
    return BFWriteAt(buffer, source.data(), offset, std::ssize(source));
}
inline ErrorCode BFReadAt(const GrowBuffer& buffer, ByteSpan destination, int offset) {
    return BFReadAt(buffer, destination.data(), offset, std::ssize(destination));
}
ErrorCode BFReadAt(const GrowBuffer& buffer, PlainBytes auto& destination, int offset) {
    return BFReadAt(buffer, &destination, offset, sizeof destination);
}

ErrorCode BFAppendFormat(GrowBuffer& buffer, std::string_view format, const auto&... arguments) {
    return BFAppend(buffer, TXFormat(format, arguments...));
}
ErrorCode BFInsertFormat(GrowBuffer& buffer, int offset, std::string_view format, const auto&... arguments) {
    return BFInsert(buffer, offset, TXFormat(format, arguments...));
}

/// The offset of the key field of the first record that matches, or -1. `matches` sees a record from its key field on.
int BFFindRecord(const GrowBuffer& buffer, int record_size, int key_offset,
                 const std::function<bool(ByteView)>& matches);
int BFFindRecord(const GrowBuffer& buffer, ByteSource key, int record_size, int key_offset);
/// For key fields that hold a terminated text.
int BFFindRecordByText(const GrowBuffer& buffer, std::string_view key, int record_size, int key_offset);

/// The bytes in use from the offset on. With a null data() the offset was out of range and nothing is locked.
ByteSpan BFLock(GrowBuffer& buffer, int offset = 0);
void BFUnlock(GrowBuffer& buffer);
ByteSpan BFLockSaveState(GrowBuffer& buffer, int offset, int& state);
void BFUnlockRestoreState(GrowBuffer& buffer, int state);

class BufferLock {
public:
    explicit BufferLock(GrowBuffer& buffer) : buffer_(buffer), lock_(BFHandle(buffer)) {}

    ByteSpan bytes() const { return buffer_.bytes(); }

private:
    GrowBuffer& buffer_;
    HandleLock lock_;
};
