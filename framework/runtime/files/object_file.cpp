#include "framework/runtime/files/object_file.h"

#include "framework/runtime/files/folders.h"
#include "framework/runtime/files/system_calls.h"

using files::remember;

namespace {

constexpr std::string_view store_mark = "*BJM";
constexpr ErrorCode opened_a_store = 1;

StoreDriver store_driver;

class PlainObjectFile final : public ObjectFile {
public:
    explicit PlainObjectFile(FileHandle file) : file_(std::move(file)) {}

    int read(ByteSpan buffer, SeekFrom from, int distance) override { return FARead(file_, buffer, from, distance); }

    int write(ByteView bytes, SeekFrom from, int distance) override {
        const int count = FAWrite(file_, bytes, from, distance);
        return count > 0 && write_through(file_).succeeded() ? count : 0;
    }

    ErrorCode seek(SeekFrom from, int distance) override { return FASeek(file_, from, distance); }
    ErrorCode tell() override { return FATell(file_); }
    ErrorCode size() override { return FAGetFileSize(file_); }
    ErrorCode flush() override { return FAFlush(file_); }
    ErrorCode close() override { return FACloseFile(file_); }
    ErrorCode last_error() const override { return FAGetLastError(file_); }

private:
    FileHandle file_;
};

ObjectStore* store_of(const ObjLocation* location) { return location ? location->store.get() : nullptr; }

FileSpec plain_file(const ObjLocation* location, const FileSpec& object) {
    if (!location || object.status().failed())
        return object;
    return location->folder.with_name(FIObjName(object));
}

/// A name that was refused is not handed to a store either.
ErrorCode check_name(const FileSpec& object) { return remember(FileSpec().with_name(object.name()).status()); }

} // namespace

void set_store_driver(StoreDriver driver) { store_driver = std::move(driver); }

ErrorCode FIObjMakeLocation(const FileSpec& spec, LocationKind kind) {
    if (kind == LocationKind::Store)
        return store_driver.create ? store_driver.create(spec) : ER_NOT_INITIALISED;
    return FAFolderExists(spec).succeeded() ? ER_EXISTS : FACreateFolder(spec);
}

ErrorCode FICreateLocation(const FileSpec& spec, bool as_store) {
    return FIObjMakeLocation(spec, as_store ? LocationKind::Store : LocationKind::Folder);
}

ErrorCode FIObjOpenLocation(ObjLocation& location, const FileSpec& spec, StoreOpenFlags flags) {
    const ErrorCode kind = TRY_VALUE(FAGetItemKind(spec));
    if (kind == item_is_absent)
        return ER_FILE_NOT_FOUND;
    if (kind == item_is_folder) {
        location.store = nullptr;
        return FAFolderExists(spec, &location.folder);
    }
    if (TRY_VALUE(FIIsStoreFile(spec)) == 0)
        return ER_WRONG_KIND;
    TRY(store_driver.open ? store_driver.open(location.store, spec, flags) : ER_NOT_INITIALISED);
    return opened_a_store;
}

ErrorCode FIObjOpenLocationLenient(ObjLocation& location, const FileSpec& spec, StoreOpenFlags flags) {
    const ErrorCode result = FIObjOpenLocation(location, spec, flags);
    if (result != ER_WRONG_KIND)
        return result == ER_FILE_NOT_FOUND ? ok : result;
    FileSpec file = spec;
    TRY(FANormalizeSpec(file));
    location = {.folder = file.without_name()};
    return ok;
}

ErrorCode FIObjFlushLocation(ObjLocation& location) {
    if (location.store)
        return location.store->flush();
    FAFlushVolume(location.folder);
    return ok;
}

ErrorCode FIObjLocationCommitValue(ObjLocation& location, std::int32_t& value) {
    value = 0;
    return location.store ? location.store->get_commit_value(value) : ok;
}

ErrorCode FIObjCloseLocation(ObjLocation& location) {
    const std::unique_ptr<ObjectStore> store = std::move(location.store);
    return store ? store->close() : ok;
}

bool FIObjIsStore(const ObjLocation& location) { return location.store != nullptr; }

ErrorCode FIObjLocationChanged(ObjLocation& location) {
    return location.store ? location.store->changed() : ER_WRONG_MODE;
}

ErrorCode FIObjCommitLocation(ObjLocation& location, std::int32_t commit_value) {
    return location.store ? location.store->commit(commit_value) : ER_WRONG_MODE;
}

ErrorCode FIObjReplayLocation(ObjLocation& location) {
    return location.store ? location.store->replay_journal() : ER_WRONG_MODE;
}

ErrorCode FIObjSpecInLocation(const ObjLocation* location, FileSpec& file, const FileSpec& object) {
    if (store_of(location))
        return ER_PARAM;
    file = plain_file(location, object);
    return file.status();
}

std::string FIObjName(const FileSpec& spec) {
    return std::string(spec.name().substr(spec.name().find_last_of("\\:") + 1));
}

ErrorCode FIObjCreate(ObjLocation* location, const FileSpec& spec, FourCharCode type) {
    constexpr int first_version = 1;
    TRY(check_name(spec));
    if (ObjectStore* store = store_of(location))
        return store->create_object(FIObjName(spec), first_version, type);
    return FACreateFile(plain_file(location, spec));
}

ErrorCode FIObjDelete(ObjLocation* location, const FileSpec& spec) {
    TRY(check_name(spec));
    if (ObjectStore* store = store_of(location))
        return store->delete_object(FIObjName(spec));
    return FADeleteFile(plain_file(location, spec));
}

ObjHandle FIObjOpen(ObjLocation* location, const FileSpec& spec, FileMode access) {
    ObjHandle object;
    return FIObjOpenInPlace(object, location, spec, access).succeeded() ? std::move(object) : nullptr;
}

ErrorCode FIObjOpenInPlace(ObjHandle& object, ObjLocation* location, const FileSpec& spec, FileMode access) {
    object = nullptr;
    TRY(check_name(spec));
    if (ObjectStore* store = store_of(location))
        return remember(store->open_object(object, FIObjName(spec), access));
    FileHandle file;
    TRY(FAOpenFileInPlace(file, plain_file(location, spec), access));
    object = std::make_unique<PlainObjectFile>(std::move(file));
    return ok;
}

ErrorCode FIObjClose(ObjHandle& object) {
    const ObjHandle closing = std::move(object);
    return closing ? closing->close() : ER_PARAM;
}

ErrorCode FIObjError(const ObjHandle& object) { return object ? object->last_error() : FAGetLastError(); }

ErrorCode FIObjSeek(ObjHandle& object, SeekFrom from, int distance) {
    return object ? object->seek(from, distance) : ER_PARAM;
}

ErrorCode FIObjTell(ObjHandle& object) { return object ? object->tell() : ER_PARAM; }
ErrorCode FIObjSize(ObjHandle& object) { return object ? object->size() : ER_PARAM; }
ErrorCode FIObjFlush(ObjHandle& object) { return object ? object->flush() : ER_PARAM; }

int FIObjRead(ObjHandle& object, ByteSpan buffer, SeekFrom from, int distance) {
    if (object)
        return object->read(buffer, from, distance);
    files::last_result = ER_PARAM;
    return 0;
}

int FIObjWrite(ObjHandle& object, ByteView bytes, SeekFrom from, int distance) {
    if (object)
        return object->write(bytes, from, distance);
    files::last_result = ER_PARAM;
    return 0;
}

ErrorCode FIObjReadAll(ObjHandle& object, ByteSpan buffer, SeekFrom from, int distance) {
    return FIObjRead(object, buffer, from, distance) == std::ssize(buffer) ? ok : FIObjError(object);
}

ErrorCode FIObjWriteAll(ObjHandle& object, ByteView bytes, SeekFrom from, int distance) {
    return FIObjWrite(object, bytes, from, distance) == std::ssize(bytes) ? ok : FIObjError(object);
}

ErrorCode FIObjImportFile(ObjLocation* location, const FileSpec& object, const FileSpec& file,
                          const ObjectCopyOptions& options, const TransferProgress& progress) {
    TRY(check_name(object));
    if (ObjectStore* store = store_of(location))
        return store->import_file(FIObjName(object), file, options, progress);
    return FACopyFile(plain_file(location, object), file, options.flags, options.chunk_size, progress);
}

ErrorCode FIObjExportFile(ObjLocation* location, const FileSpec& file, const FileSpec& object,
                          const ObjectCopyOptions& options, const TransferProgress& progress) {
    TRY(check_name(object));
    if (ObjectStore* store = store_of(location))
        return store->export_file(file, FIObjName(object), options, progress);
    return FACopyFile(file, plain_file(location, object), options.flags, options.chunk_size, progress);
}

ErrorCode FIIsStoreFile(const FileSpec& spec) {
    FileHandle file;
    TRY(FAOpenFileInPlace(file, spec, FileMode::Read));
    std::array<std::uint8_t, store_mark.size()> start{};
    if (const ErrorCode read = FAReadExact(file, start); read != ER_END_OF_FILE)
        TRY(read);
    return text_of(start) == store_mark ? 1 : 0;
}
