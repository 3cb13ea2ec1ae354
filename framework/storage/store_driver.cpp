// The stores behind the object files of the runtime: a location that is a store holds its objects here.
#include "framework/storage/card_file.h"
#include "framework/storage/named_objects.h"

namespace {

// Presents one open object handle through the runtime's ObjectFile interface. The handle is owned
// here and goes away with this wrapper.
class StoreObject final : public ObjectFile {
public:
    explicit StoreObject(std::unique_ptr<FIObjectHandle> handle) : handle_(std::move(handle)) {}

    int read(ByteSpan buffer, SeekFrom from, int distance) override {
        return FIReadObject(*handle_, buffer, from, distance).value();
    }
    int write(ByteView bytes, SeekFrom from, int distance) override {
        const ErrorCode written = FIWriteObject(*handle_, bytes, from, distance);
        // The int result has no room for an error code, so a failed write comes out as 0.
        return written.failed() ? 0 : written.value();
    }
    ErrorCode seek(SeekFrom from, int distance) override { return FISetObjectPos(*handle_, distance, from); }
    ErrorCode tell() override { return FIGetObjectPos(*handle_); }
    ErrorCode size() override { return FIGetObjectSize(*handle_); }
    ErrorCode flush() override { return FIFlushObject(*handle_); }
    // A handle with no store behind it has nothing left to close, and that counts as success.
    ErrorCode close() override { return handle_->store ? FICloseObject(*handle_) : ok; }
    /// The end of a read is the runtime's end of file.
    ErrorCode last_error() const override {
        return handle_->last_error == fi::FI_END_OF_FILE ? ER_END_OF_FILE : handle_->last_error;
    }

private:
    std::unique_ptr<FIObjectHandle> handle_;
};

// Presents an FIStore through the ObjectStore interface. Most calls pass straight on; the work is
// in turning the runtime's options, versions and progress callbacks into the forms the store
// takes.
class NamedStore final : public ObjectStore {
public:
    ~NamedStore() override {
        // Also runs for a store whose open failed, hence the test. A destructor can't return the
        // result of the close, so a caller who needs it must call close() first.
        if (store_.is_open())
            static_cast<void>(FICloseStore(store_));
    }

    ErrorCode open(const FileSpec& spec, StoreOpenFlags flags) { return FIOpenStore(store_, spec, flags); }

    ErrorCode create_object(std::string_view name, int version, FourCharCode type) override {
        // Only the low 16 bits of the version are kept: 65537 would be stored as 1.
        return FICreateStreamObject(store_, name, static_cast<std::uint16_t>(version), type);
    }
    ErrorCode delete_object(std::string_view name) override { return FIDeleteObject(store_, name); }
    ErrorCode open_object(ObjHandle& object, std::string_view name, FileMode) override {
        std::unique_ptr<FIObjectHandle> handle = FIOpenObject(store_, name);
        // With no handle to ask, the reason is fetched through a null one. `object` is left as it
        // was on this path.
        if (!handle)
            return FIObjectError(nullptr);
        object = std::make_unique<StoreObject>(std::move(handle));
        return ok;
    }
    ErrorCode import_file(std::string_view name, const FileSpec& file, const ObjectCopyOptions& options,
                          const TransferProgress& progress) override {
        // The two flags come from different places, DeleteFirst from the mode bits and CreateFirst
        // from its own bool, and both may be set at once. An export takes only the first.
        CopyFlags flags = has(options.flags, FileMode::DeleteFirst) ? CopyFlags::DeleteFirst : CopyFlags::None;
        if (options.create_object)
            flags = flags | CopyFlags::CreateFirst;
        return FIImportFile(store_, name, file, static_cast<std::uint16_t>(options.version), options.type, flags,
                            options.chunk_size, adapt(progress));
    }
    ErrorCode export_file(const FileSpec& file, std::string_view name, const ObjectCopyOptions& options,
                          const TransferProgress& progress) override {
        const CopyFlags flags = has(options.flags, FileMode::DeleteFirst) ? CopyFlags::DeleteFirst : CopyFlags::None;
        return FIExportFile(store_, file, name, flags, options.chunk_size, adapt(progress));
    }
    ErrorCode flush() override { return FIFlushStore(store_); }
    ErrorCode changed() override { return FIStoreChanged(store_); }
    ErrorCode commit(std::int32_t commit_value) override { return FICommitStore(store_, commit_value); }
    ErrorCode replay_journal() override { return FIReplayJournal(store_); }
    ErrorCode get_commit_value(std::int32_t& value) override { return FIGetCommitValue(store_, value); }
    ErrorCode close() override { return store_.is_open() ? FICloseStore(store_) : ok; }

    FIStore& store() { return store_; }

private:
    static CopyProgress adapt(const TransferProgress& progress) {
        // An empty callback must stay empty: wrapped in the lambda it would look callable and then
        // fail when called.
        if (!progress)
            return {};
        // The callback is captured by copy, so the result doesn't depend on the caller's
        // reference. Its counts are narrowed from 64 bits to int.
        return [progress](std::int64_t done, std::int64_t total) {
            return progress(static_cast<int>(done), static_cast<int>(total));
        };
    }

    FIStore store_;
};

} // namespace

void install_store_driver() {
    set_store_driver({
        .create = [](const FileSpec& spec) { return FICreateStore(spec); },
        .open =
            [](std::unique_ptr<ObjectStore>& store, const FileSpec& spec, StoreOpenFlags flags) {
                auto opened = std::make_unique<NamedStore>();
                // A failed open returns here, before `store` is assigned, so the caller's pointer
                // changes only on success.
                TRY(opened->open(spec, flags));
                store = std::move(opened);
                return ok;
            },
    });
}

FIStore* FIStoreOfLocation(ObjLocation& location) {
    // The cast gives null both for a location without a store and for a store of another class.
    // The pointer returned is borrowed and lasts only as long as the location keeps that store.
    auto* named = dynamic_cast<NamedStore*>(location.store.get());
    return named ? &named->store() : nullptr;
}
