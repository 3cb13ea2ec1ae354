/*
 * Creates, opens, reads and changes resource files, which lie on disk or, when an ObjLocation is
 * given, inside a store. The functions check their arguments and pass the work on to the
 * OpenResourceFile that a ResFile owns; a closed ResFile gives ER_PARAM. Finding a resource, or
 * stepping a cursor to it, also leaves the underlying object at the resource's data, and the reads
 * and RFRewriteData rely on that position. So nothing that moves it may come between the lookup
 * and the transfer. Several functions return a size inside a successful ErrorCode.
 */
#include "framework/runtime/resources/resource_file.h"

#include "framework/runtime/grow_buffer.h"
#include "framework/runtime/resources/open_resource_file.h"

#include <algorithm>

using resources::header_size;
using resources::OpenResourceFile;

namespace {

constexpr int usual_capacity = 64;
constexpr int max_capacity = 4095;
constexpr FourCharCode preferences_file_type = "TPRF"_cc;

// With a map, the file is two headers followed by zeroed room for `capacity` more, and the file
// header gives the map's place, right after itself. Without one, the offset is 0 and the final
// resize cuts off the map's header.
ByteVector empty_file(ResCreate flags, int capacity) {
    const bool with_map = !has(flags, ResCreate::WithoutMap);
    const int room = capacity * header_size;
    const std::array<ResourceHeader, 2> headers{
        {{file_header_type, any_id, with_map ? header_size : 0, 0}, {resource_map_type, any_id, 0, room}}};
    ByteVector bytes(bytes_of(headers).begin(), bytes_of(headers).end());
    bytes.resize(with_map ? sizeof headers + room : header_size);
    return bytes;
}

ErrorCode fill_object(ObjLocation* location, const FileSpec& spec, ByteView bytes) {
    ObjHandle object;
    TRY(FIObjOpenInPlace(object, location, spec, FileMode::Write));
    TRY(FIObjWriteAll(object, bytes));
    TRY(FIObjFlush(object));
    return FIObjClose(object);
}

ErrorCode open_resource_file(ResFile& file, ObjLocation* location, const FileSpec& spec, ResOpen flags) {
    // Lets go of a file the caller still had open, and leaves `file` closed if a step below fails;
    // it is set only once the map has been read.
    file = {};
    if (!has(flags, ResOpen::ReadWrite))
        flags |= ResOpen::ReadWrite;
    ObjHandle object;
    TRY(FIObjOpenInPlace(object, location, spec, has(flags, ResOpen::Write) ? FileMode::ReadWrite : FileMode::Read));
    auto opened = std::make_unique<OpenResourceFile>(std::move(object), flags);
    TRY(opened->read_map());
    file = ResFile(std::move(opened));
    return ok;
}

// any_type is a wildcard for searches, not a type a resource can have, and RFCopyResources skips
// the reserved types for the same reason they are refused here: callers do not write them.
bool can_be_written(FourCharCode type) { return type != any_type && !is_reserved_type(type); }

} // namespace

// These are defined here because unique_ptr needs the complete OpenResourceFile to destroy it.
ResFile::ResFile() = default;
ResFile::ResFile(std::unique_ptr<OpenResourceFile> file) : file_(std::move(file)) {}
ResFile::ResFile(ResFile&&) noexcept = default;
ResFile& ResFile::operator=(ResFile&&) noexcept = default;
ResFile::~ResFile() = default;

bool ResFile::is_big_endian() const { return file_ && file_->is_big_endian(); }

ErrorCode RFCreate(const FileSpec& spec, ResCreate flags) {
    return RFCreateFile(nullptr, spec, FourCharCode::None, flags, usual_capacity);
}

ErrorCode RFCreateInStore(ObjLocation& location, const FileSpec& spec, FourCharCode file_type, ResCreate flags) {
    return RFCreateFile(&location, spec, file_type, flags, usual_capacity);
}

ErrorCode RFCreateFile(ObjLocation* location, const FileSpec& spec, FourCharCode file_type, ResCreate flags,
                       int capacity) {
    // Checked before the deletion below, so that a bad capacity does not cost the caller the old
    // file. A capacity below 1 is accepted and means the usual 64.
    if (capacity > max_capacity)
        return ER_PARAM;
    // The result is ignored because there may be no old file; if one remains, FIObjCreate decides
    // the outcome.
    if (has(flags, ResCreate::Replace))
        static_cast<void>(FIObjDelete(location, spec));
    TRY(FIObjCreate(location, spec, file_type));
    const ErrorCode filled = fill_object(location, spec, empty_file(flags, capacity < 1 ? usual_capacity : capacity));
    // A partly written file is deleted, and the caller gets the write's error rather than the
    // deletion's.
    if (filled.failed())
        static_cast<void>(FIObjDelete(location, spec));
    return filled;
}

ErrorCode RFOpenFile(ResFile& file, const FileSpec& spec, ResOpen flags) {
    return open_resource_file(file, nullptr, spec, flags);
}

ErrorCode RFOpenInStore(ResFile& file, ObjLocation& location, const FileSpec& spec, ResOpen flags) {
    return open_resource_file(file, &location, spec, flags);
}

ErrorCode RFCloseFile(ResFile& file) {
    // Moved out first, so the caller's file is closed whatever close() returns, and a second call
    // gives ER_PARAM.
    const ResFile closing = std::move(file);
    return closing.is_open() ? closing.get()->close() : ER_PARAM;
}

ErrorCode RFClose(ResFile& file) { return RFCloseFile(file); }

ErrorCode RFFindResource(ResFile& file, ResourceHeader& header) {
    return file.is_open() ? file.get()->find(header) : ER_PARAM;
}

ErrorCode RFReadBytes(ResFile& file, ByteSpan buffer, int* count_read) {
    if (!file.is_open())
        return ER_PARAM;
    const int count = FIObjRead(file.get()->object(), buffer);
    // Set even when the read falls short, so the caller can tell how much of the buffer was
    // filled.
    if (count_read)
        *count_read = count;
    return count == std::ssize(buffer) ? ok : FIObjError(file.get()->object());
}

ErrorCode RFLoadResource(ResFile& file, ResourceHeader& header, OwnedHandle& data) {
    // Emptied first and filled only after a full read, so on failure the caller holds no old or
    // partial data.
    data.reset();
    TRY(RFFindResource(file, header));
    OwnedHandle loaded = MMNewHandle(header.size);
    if (!loaded)
        return ER_NO_MEMORY;
    TRY(RFReadBytes(file, handle_bytes(loaded)));
    data = std::move(loaded);
    return ok;
}

ErrorCode RFLoadResourceById(ResFile& file, FourCharCode type, ResourceId id, OwnedHandle& data) {
    ResourceHeader header{type, id};
    TRY(RFLoadResource(file, header, data));
    return header.size;
}

ErrorCode RFLoadIntoBuffer(ResFile& file, FourCharCode type, ResourceId id, ByteVector& buffer, bool append) {
    const int size = TRY_VALUE(RFResourceSize(file, type, id));
    // When appending 6 bytes to a buffer of 10, the data goes to bytes 10 to 15, and a failed read
    // cuts the buffer back to 10. Without `append` a failed read leaves it empty, but a resource
    // that is not found leaves it unchanged.
    const std::size_t start = append ? buffer.size() : 0;
    buffer.resize(start + size);
    const ErrorCode read = RFReadBytes(file, ByteSpan(buffer).subspan(start));
    if (read.failed())
        buffer.resize(start);
    return read.failed() ? read : size;
}

ErrorCode RFLoadIntoBuffer(ResFile& file, FourCharCode type, ResourceId id, GrowBuffer& buffer, bool append) {
    // Loaded into a separate vector first, so a failed read does not touch the caller's buffer.
    ByteVector data;
    const int size = TRY_VALUE(RFLoadIntoBuffer(file, type, id, data));
    if (!append)
        TRY(BFEmpty(buffer));
    TRY(BFAppend(buffer, data));
    return size;
}

ErrorCode RFGetResource(ResFile& file, FourCharCode type, ResourceId id, ByteSpan buffer) {
    const std::size_t size = TRY_VALUE(RFResourceSize(file, type, id));
    // A 10-byte resource fills only the first 10 bytes of a 16-byte buffer, and a 4-byte buffer
    // gets its first 4. Both give ok, not the size.
    return RFReadBytes(file, buffer.first(std::min(size, buffer.size())));
}

ErrorCode RFResourceSize(ResFile& file, FourCharCode type, ResourceId id) {
    ResourceHeader header{type, id};
    TRY(RFFindResource(file, header));
    return header.size;
}

ErrorCode RFWriteResource(ResFile& file, const ResourceHeader& header, ByteView data, ResWrite flags) {
    if (!file.is_open() || !can_be_written(header.type) || header.size < 0)
        return ER_PARAM;
    // Here `data` is ignored and need not match header.size; otherwise the two must be equal.
    if (flags == ResWrite::HeaderOnly)
        return file.get()->write(header, std::nullopt);
    return header.size == std::ssize(data) ? file.get()->write(header, data) : ER_PARAM;
}

ErrorCode RFAddResource(ResFile& file, FourCharCode type, ResourceId id, ByteView data) {
    return RFWriteResource(file, {type, id, 0, static_cast<std::int32_t>(data.size())}, data);
}

ErrorCode RFPutResource(ResFile& file, FourCharCode type, ResourceId id, ByteView data) {
    return RFAddResource(file, type, id, data);
}

ErrorCode RFRewriteData(ResFile& file, FourCharCode type, ResourceId id, ByteView data) {
    if (!file.is_open() || !can_be_written(type))
        return ER_PARAM;
    // This must come before the lookup: RFResourceSize leaves the object at the resource's data,
    // which is where FIObjWriteAll then writes. The header is not changed, so writing 60 bytes to
    // a resource of 100 keeps its size at 100 and its last 40 bytes as they were.
    TRY(file.get()->prepare_for_change());
    if (std::ssize(data) > TRY_VALUE(RFResourceSize(file, type, id)))
        return ER_PARAM;
    TRY(FIObjWriteAll(file.get()->object(), data));
    return FIObjFlush(file.get()->object());
}

ErrorCode RFRemoveResource(ResFile& file, FourCharCode type, ResourceId id) {
    return file.is_open() && can_be_written(type) ? file.get()->remove(type, id) : ER_PARAM;
}

ErrorCode RFForEachResource(ResFile& file, FourCharCode type, ResourceId id, const ResourceVisitor& visit) {
    ResourceCursor cursor{type, id};
    // A visitor's failure ends the walk and becomes the result.
    while (TRY_VALUE(RFIterNext(file, cursor)) != no_more_entries)
        TRY(visit(file, cursor.header, cursor.position));
    return ok;
}

void RFIterInit(ResourceCursor& cursor, FourCharCode type, ResourceId id) { cursor = {type, id}; }

ErrorCode RFIterNext(ResFile& file, ResourceCursor& cursor) {
    return file.is_open() ? file.get()->next(cursor) : ER_PARAM;
}

ErrorCode RFCopyResources(const FileSpec& destination, const FileSpec& source, const ResourceCopyProgress& progress) {
    ResFile output;
    ResFile input;
    TRY(RFOpenFile(output, destination, ResOpen::ReadWrite));
    TRY(RFOpenFile(input, source, ResOpen::Read));
    ByteVector data;
    TRY(RFForEachResource(input, any_type, any_id, [&](ResFile&, const ResourceHeader& header, int) {
        // When `progress` returns false before a copy, only that resource is skipped; its answer
        // after a copy is ignored.
        if (is_reserved_type(header.type) || (progress && !progress(CopyStep::Before, header)))
            return ok;
        data.resize(header.size);
        // No lookup is needed, since the walk has just placed `input` at this resource's data.
        TRY(RFReadBytes(input, data));
        TRY(RFWriteResource(output, header, data));
        if (progress)
            progress(CopyStep::After, header);
        return ok;
    }));
    // Closed explicitly, because the destructor could not report a failure to close.
    return RFCloseFile(output);
}

ErrorCode RFOpenPrefsFile(ResFile& file, std::string_view name, const FileSpec& folder,
                          const std::function<ErrorCode(ResFile&)>& initialise, SpecialFolder folder_flags) {
    FileSpec spec = folder.with_name(name);
    // Any failure here, not just a missing file, leads on to the preferences folder. If that
    // folder cannot be had, the same place is tried again.
    if (RFOpenFile(file, spec, ResOpen::ReadWrite).succeeded())
        return ok;
    if (FileSpec preferences; FAGetSpecialFolder(folder_flags | SpecialFolder::Preferences, preferences).succeeded())
        spec = preferences.with_name(name);
    // Only a missing file is created anew; one that exists but fails to open is left alone and its
    // error returned.
    if (const ErrorCode opened = RFOpenFile(file, spec, ResOpen::ReadWrite); opened != ER_FILE_NOT_FOUND)
        return opened;

    TRY(RFCreateFile(nullptr, spec, preferences_file_type, ResCreate::Replace, usual_capacity));
    ErrorCode result = RFOpenFile(file, spec, ResOpen::ReadWrite);
    if (result.succeeded() && initialise)
        result = initialise(file);
    // The file is closed before it is deleted. Deleting it makes the next call create and
    // initialise it again, instead of opening one that was only partly set up.
    if (result.failed()) {
        file = {};
        static_cast<void>(FADeleteFile(spec));
    }
    return result;
}
