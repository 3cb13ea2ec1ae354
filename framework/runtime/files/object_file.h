// Named streams of bytes that are either plain files in a folder or objects inside a store.
#pragma once

#include "framework/runtime/files/file.h"

/// An open object of either kind. Its destructor closes it.
class ObjectFile {
public:
    virtual ~ObjectFile() = default;

    virtual int read(ByteSpan buffer, SeekFrom from, int distance) = 0;
    virtual int write(ByteView bytes, SeekFrom from, int distance) = 0;
    virtual ErrorCode seek(SeekFrom from, int distance) = 0;
    virtual ErrorCode tell() = 0;
    virtual ErrorCode size() = 0;
    virtual ErrorCode flush() = 0;
    virtual ErrorCode close() = 0;
    virtual ErrorCode last_error() const = 0;
};

using ObjHandle = std::unique_ptr<ObjectFile>;

struct ObjectCopyOptions {
    FileMode flags = FileMode::None; ///< as for FACopyFile
    int chunk_size = 0;
    bool create_object = false; ///< importing into a store: the object does not exist yet
    int version = 1;            ///< of such an object
    FourCharCode type = FourCharCode::None;
};

/// An open store, as this layer needs it. Its destructor closes it.
class ObjectStore {
public:
    virtual ~ObjectStore() = default;

    virtual ErrorCode create_object(std::string_view name, int version, FourCharCode type) = 0;
    virtual ErrorCode delete_object(std::string_view name) = 0;
    virtual ErrorCode open_object(ObjHandle& object, std::string_view name, FileMode access) = 0;
    virtual ErrorCode import_file(std::string_view name, const FileSpec& file, const ObjectCopyOptions& options,
                                  const TransferProgress& progress) = 0;
    virtual ErrorCode export_file(const FileSpec& file, std::string_view name, const ObjectCopyOptions& options,
                                  const TransferProgress& progress) = 0;

    virtual ErrorCode flush() = 0;
    /// 1 when there are unwritten changes.
    virtual ErrorCode changed() = 0;
    virtual ErrorCode commit(std::int32_t commit_value) = 0;
    virtual ErrorCode replay_journal() = 0;
    virtual ErrorCode get_commit_value(std::int32_t& value) = 0;
    virtual ErrorCode close() = 0;
};

/// The members are declared with the stores.
enum class StoreOpenFlags : std::uint32_t;

/// How stores come to be. Until the storage package has installed its own, a store is ER_NOT_INITIALISED.
struct StoreDriver {
    std::function<ErrorCode(const FileSpec& spec)> create;
    std::function<ErrorCode(std::unique_ptr<ObjectStore>& store, const FileSpec& spec, StoreOpenFlags flags)> open;
};

void set_store_driver(StoreDriver driver);

/// An open store, or else a folder. Where a location is optional, none means the plain file of that name.
struct ObjLocation {
    std::unique_ptr<ObjectStore> store;
    FileSpec folder;
};

enum class LocationKind { Folder = 0, Store = 0x2 };

/// A folder that exists is ER_EXISTS.
ErrorCode FIObjMakeLocation(const FileSpec& spec, LocationKind kind);
ErrorCode FICreateLocation(const FileSpec& spec, bool as_store);

/// 0 for a folder, 1 for a store; any other file is ER_WRONG_KIND.
ErrorCode FIObjOpenLocation(ObjLocation& location, const FileSpec& spec, StoreOpenFlags flags = {});
/// Takes any other file for the folder that holds it, and leaves the location alone when nothing is there.
ErrorCode FIObjOpenLocationLenient(ObjLocation& location, const FileSpec& spec, StoreOpenFlags flags = {});

ErrorCode FIObjFlushLocation(ObjLocation& location);
ErrorCode FIObjLocationCommitValue(ObjLocation& location, std::int32_t& value);
ErrorCode FIObjCloseLocation(ObjLocation& location);
bool FIObjIsStore(const ObjLocation& location);

/// These three are ER_WRONG_MODE for a folder.
ErrorCode FIObjLocationChanged(ObjLocation& location);
ErrorCode FIObjCommitLocation(ObjLocation& location, std::int32_t commit_value);
ErrorCode FIObjReplayLocation(ObjLocation& location);

/// The plain file that is the object; ER_PARAM for a store.
ErrorCode FIObjSpecInLocation(const ObjLocation* location, FileSpec& file, const FileSpec& object);

/// In a location, an object goes by the last component of its spec's name.
std::string FIObjName(const FileSpec& spec);

/// Only a store keeps the type.
ErrorCode FIObjCreate(ObjLocation* location, const FileSpec& spec, FourCharCode type = FourCharCode::None);
ErrorCode FIObjDelete(ObjLocation* location, const FileSpec& spec);

/// Null on failure, with the reason in FIObjError. Writes to a plain file are not held back in a buffer.
ObjHandle FIObjOpen(ObjLocation* location, const FileSpec& spec, FileMode access);
ErrorCode FIObjOpenInPlace(ObjHandle& object, ObjLocation* location, const FileSpec& spec, FileMode access);
ErrorCode FIObjClose(ObjHandle& object);

/// The handle's last result; for a null handle, that of the last opening.
ErrorCode FIObjError(const ObjHandle& object);

ErrorCode FIObjSeek(ObjHandle& object, SeekFrom from, int distance);
ErrorCode FIObjTell(ObjHandle& object);
ErrorCode FIObjSize(ObjHandle& object);
ErrorCode FIObjFlush(ObjHandle& object);

/// These give the count moved.
int FIObjRead(ObjHandle& object, ByteSpan buffer, SeekFrom from = SeekFrom::Current, int distance = 0);
int FIObjWrite(ObjHandle& object, ByteView bytes, SeekFrom from = SeekFrom::Current, int distance = 0);

ErrorCode FIObjReadAll(ObjHandle& object, ByteSpan buffer, SeekFrom from = SeekFrom::Current, int distance = 0);
ErrorCode FIObjWriteAll(ObjHandle& object, ByteView bytes, SeekFrom from = SeekFrom::Current, int distance = 0);

ErrorCode FIObjImportFile(ObjLocation* location, const FileSpec& object, const FileSpec& file,
                          const ObjectCopyOptions& options = {}, const TransferProgress& progress = {});
ErrorCode FIObjExportFile(ObjLocation* location, const FileSpec& file, const FileSpec& object,
                          const ObjectCopyOptions& options = {}, const TransferProgress& progress = {});

/// 1 when the file begins as a store does, else 0.
ErrorCode FIIsStoreFile(const FileSpec& spec);
