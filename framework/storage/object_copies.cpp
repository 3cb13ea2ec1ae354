// Copies between a file and a named object of a store, in chunks, with their progress.
#include "framework/runtime/files/atomic_file.h"
#include "framework/storage/named_objects.h"

#include <algorithm>

using fi::check_store;
using fi::keep_first;

namespace {

constexpr int largest_chunk = 2 * 1024 * 1024;
constexpr int default_chunk = 1024 * 1024;
/// What a negative request gets: a little under the largest.
constexpr int chunk_for_negative = 1997152;

} // namespace

// The result is above zero for every request, so the copy buffers are never empty. Small positive
// requests are kept as they are: 1 copies byte by byte, while 3,000,000 becomes 2,097,152.
int FICopyChunkSize(int requested) {
    if (requested == 0)
        return default_chunk;
    if (requested < 0)
        return chunk_for_negative;
    return std::min(requested, largest_chunk);
}

// The outer lock is held for the whole copy, including the progress calls. Chunks already written
// stay in the object when the copy fails or is cancelled.
ErrorCode FIImportFile(FIStore& store, std::string_view name, const FileSpec& file, std::uint16_t version,
                       FourCharCode type, CopyFlags flags, int chunk_size, const CopyProgress& progress) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(FICopyChunkSize(chunk_size)));
    // The source is opened first, so that an import that cannot start changes nothing.
    FileHandle source = FAOpenFile(file, FileMode::Read);
    if (!source)
        return FAGetLastError(source);
    // Used only to report progress; the reads decide where the copy ends.
    const std::int32_t total = TRY_VALUE(FAGetFileSize(source));
    // Deleting comes before creating so that both flags together replace an object. With
    // CreateFirst alone, a taken name fails.
    if (has(flags, CopyFlags::DeleteFirst))
        TRY(FIDeleteObject(store, name));
    if (has(flags, CopyFlags::CreateFirst))
        TRY(FICreateStreamObject(store, name, version, type));
    std::unique_ptr<FIObjectHandle> object = FIOpenObject(store, name);
    if (!object)
        return FIObjectError(nullptr);
    // From here failures are gathered in `result` instead of returned, so that both closes below
    // are reached.
    ErrorCode result;
    if (progress && !progress(-1, total))
        result = ER_CANCELLED;
    std::int64_t done = 0;
    while (result.succeeded()) {
        const int read = FARead(source, buffer);
        const ErrorCode why = FAGetLastError(source);
        // A short read is normal at the end of the file; with any other error it ends the copy
        // before its bytes are written.
        if (read < static_cast<int>(buffer.size()) && why.failed() && why != ER_END_OF_FILE) {
            result = why;
            break;
        }
        if (read <= 0)
            break;
        const ErrorCode written = FIWriteObject(*object, ByteView(buffer).first(static_cast<std::size_t>(read)));
        // The write must report exactly the bytes read. A mismatch without an error on the handle
        // becomes ER_RANGE, so it cannot pass as success.
        if (written.value() != read) {
            result = object->last_error.failed() ? object->last_error : ErrorCode(ER_RANGE);
            break;
        }
        done += read;
        if (progress && !progress(done, total))
            result = ER_CANCELLED;
        // A short chunk is the last: 2.5 MB in 1 MB chunks ends here after the third read, while
        // exactly 2 MB needs a third read that returns 0.
        if (read < static_cast<int>(buffer.size()))
            break;
    }
    result = keep_first(result, FICloseObject(*object));
    return keep_first(result, FACloseFile(source));
}

ErrorCode FIExportFile(FIStore& store, const FileSpec& file, std::string_view name, CopyFlags flags, int chunk_size,
                       const CopyProgress& progress) {
    const OuterLock outer = FIOuterLock();
    TRY(check_store(store));
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(FICopyChunkSize(chunk_size)));
    std::unique_ptr<FIObjectHandle> object = FIOpenObject(store, name);
    if (!object)
        return FIObjectError(nullptr);
    // Every return before the commit at the end leaves the export uncommitted, which is what
    // preserves an existing file.
    AtomicFile target;
    TRY(target.open(file,
                    has(flags, CopyFlags::DeleteFirst) ? AtomicFile::IfExists::Replace : AtomicFile::IfExists::Refuse));
    const std::int32_t total = TRY_VALUE(FIGetObjectSize(*object));
    if (progress && !progress(-1, total))
        return ER_CANCELLED;
    std::int64_t done = 0;
    for (;;) {
        const std::int32_t read = TRY_VALUE(FIReadObject(*object, buffer));
        // The count alone cannot tell the end of the stream from a failure, so a short read also
        // consults the handle's error.
        if (read < static_cast<int>(buffer.size()) && object->last_error.failed() &&
            object->last_error != fi::FI_END_OF_FILE)
            return object->last_error;
        // Only an empty read ends this loop, so a short last chunk is followed by one more read.
        if (read == 0)
            break;
        TRY(FAWriteExact(target.file(), ByteView(buffer).first(static_cast<std::size_t>(read))));
        done += read;
        if (progress && !progress(done, total))
            return ER_CANCELLED;
    }
    // Closed before the commit, so a failing close also keeps the new file from taking its place.
    TRY(FICloseObject(*object));
    return target.commit();
}
