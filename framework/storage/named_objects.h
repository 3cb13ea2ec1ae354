// Stores of named objects: a directory of names in tree 0 of the main index set, and for each object an index set of
// its own with its info, up to 24 trees and a stream. Objects are opened into handles and read and written like files.
#pragma once

#include "framework/storage/data_list.h"

#include <functional>

struct FIObjectHandle {
    static constexpr FourCharCode tag_value = "BJFH"_cc;

    FIObjectHandle() = default;
    FIObjectHandle(const FIObjectHandle&) = delete;
    FIObjectHandle& operator=(const FIObjectHandle&) = delete;
    /// Closes it.
    ~FIObjectHandle();

    FourCharCode tag = tag_value;
    std::uint32_t id = 0;
    FIStore* store = nullptr;
    ErrorCode last_error;
    FIObjectInfo info;
    bool found = false;
    bool set_open = false;
    bool with_stream = false;
    /// Shared by every handle open on the object, so that none writes back what another has changed.
    FIIndexSet* set = nullptr;
    FIStream stream;
};

/// What FINextObject gives.
struct FIObjectListing {
    std::string name;
    std::uint32_t id = 0;
    FIObjectInfo info;
};

/// The longest name of an object.
inline constexpr std::size_t object_name_length = 99;

ErrorCode FICreateStore(const FileSpec& spec);
ErrorCode FIOpenStore(FIStore& store, const FileSpec& spec, StoreOpenFlags flags);
ErrorCode FIFlushStore(FIStore& store);
ErrorCode FICommitStore(FIStore& store, std::int32_t commit_value);
ErrorCode FICloseStore(FIStore& store);
ErrorCode FIStoreChanged(FIStore& store);
ErrorCode FIGetCommitValue(FIStore& store, std::int32_t& value);
ErrorCode FIReplayJournal(FIStore& store);

/// FI_NAME_EXISTS when the name is taken, whatever the case of its letters.
ErrorCode FICreateStreamObject(FIStore& store, std::string_view name, std::uint16_t version, FourCharCode type);
ErrorCode FICreateObject(FIStore& store, std::string_view name, FourCharCode type);
/// ER_BUSY while it is open.
ErrorCode FIDeleteObject(FIStore& store, std::string_view name);
ErrorCode FITruncateObject(FIStore& store, std::string_view name);
ErrorCode FIGetObjectInfo(FIStore& store, std::string_view name, FIObjectInfo& info, std::uint32_t& id);
ErrorCode FIRewindObjects(FIStore& store);
/// The next object in name order; FI_END_OF_TREE after the last.
ErrorCode FINextObject(FIStore& store, FIObjectListing& listing);
ErrorCode FICheckObject(FIStore& store, std::string_view name, FIWalkReport& report);
ErrorCode FIRecountObject(FIStore& store, std::string_view name);
ErrorCode FIClearObjectTree(FIStore& store, std::string_view name, int index);

/// With its stream. Null on failure, whose reason is FIObjectError(nullptr).
std::unique_ptr<FIObjectHandle> FIOpenObject(FIStore& store, std::string_view name);
ErrorCode FIOpenObjectInPlace(FIStore& store, FIObjectHandle& handle, std::string_view name);
/// Without its stream, for its trees.
std::unique_ptr<FIObjectHandle> FIOpenObjectIndexes(FIStore& store, std::string_view name);
ErrorCode FIOpenObjectIndexesInPlace(FIStore& store, FIObjectHandle& handle, std::string_view name);
ErrorCode FICloseObject(FIObjectHandle& handle);
ErrorCode FIObjectError(const FIObjectHandle* handle);
ErrorCode FIFlushObject(FIObjectHandle& handle);
ErrorCode FIWriteObject(FIObjectHandle& handle, ByteView data, SeekFrom from = SeekFrom::Current, int offset = 0);
ErrorCode FIReadObject(FIObjectHandle& handle, ByteSpan buffer, SeekFrom from = SeekFrom::Current, int offset = 0);
ErrorCode FIGetObjectPos(FIObjectHandle& handle);
ErrorCode FISetObjectPos(FIObjectHandle& handle, int offset, SeekFrom from);
ErrorCode FIGetObjectSize(FIObjectHandle& handle);
ErrorCode FICreateObjectTree(FIObjectHandle& handle, int index, std::uint8_t flags, KeyType type,
                             std::uint8_t key_length, std::uint16_t data_length);
ErrorCode FIOpenObjectTree(FIObjectHandle& handle, FITree& tree, int index, std::uint32_t options);

enum class CopyFlags : std::uint32_t { None = 0, DeleteFirst = 0x1000, CreateFirst = 0x8000 };
FLAG_ENUM(CopyFlags);

/// Called with -1 first, then with the bytes done; false cancels.
using CopyProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

/// DeleteFirst fails on an absent object. The file is opened before anything changes.
ErrorCode FIImportFile(FIStore& store, std::string_view name, const FileSpec& file, std::uint16_t version,
                       FourCharCode type, CopyFlags flags, int chunk_size, const CopyProgress& progress = {});
/// An existing file is refused without DeleteFirst. A failed export leaves an existing file as it was.
ErrorCode FIExportFile(FIStore& store, const FileSpec& file, std::string_view name, CopyFlags flags, int chunk_size,
                       const CopyProgress& progress = {});

/// A chunk size as the copies use it: 0 is 1 MB, a negative one 1,997,152 bytes, none above 2 MB.
int FICopyChunkSize(int requested);

ErrorCode FIGetObjectTreeDesc(FIStore& store, std::string_view name, int index, FITreeDesc& desc);
/// Frees a tree of an open handle's object, passing over damaged nodes.
ErrorCode FIClearHandleTree(FIObjectHandle& handle, int index);
std::uint32_t FISuspendStoreJournal(FIStore& store, bool level);
void FIResumeStoreJournal(FIStore& store, std::uint32_t saved);
/// The page as it lies in the file.
ErrorCode FIReadRawPage(FIStore& store, ByteSpan page, std::uint32_t offset);

/// The trees of an object's index set, one by one.
struct FITreeList {
    std::uint32_t next = 0;
    std::uint32_t count = 0;
    std::uint32_t set_offset = 0;
    FIIndexSet set;
    FITreeDesc last;
};
/// The number of trees.
ErrorCode FIOpenTreeList(FIStore& store, FITreeList& list, std::uint32_t set_offset);
/// 1 to the count with the next descriptor in `list.last`, then 32000.
ErrorCode FINextTreeInfo(FIStore& store, FITreeList& list);

/// What FIInspectObject found.
struct FIObjectInspection {
    std::uint32_t id = 0;
    std::uint32_t list_root = 0;
    std::uint32_t problems = 0; ///< 1 the id is no page, 2 its set cannot be read
    int trees = 0;
};
ErrorCode FIInspectObject(FIStore& store, std::string_view name, FIObjectInspection& inspection);

/// Copies the whole stream, from its start, to an open file at its position; `written` counts the bytes.
ErrorCode FICopyObjectToFile(FIObjectHandle& handle, FileHandle& file, std::int64_t& written,
                             const CopyProgress& progress = {});

/// Puts together what can be found of an object's stream in a damaged store file: every data page of the object, by
/// the low half of its owner's id, at its place. Needs no directory and no list; the store need not be open.
ErrorCode FISalvageObject(const FileSpec& store, std::uint32_t object_id, const FileSpec& output,
                          const CopyProgress& progress = {});
