// Resource files: blocks of bytes found by type and id, as in the preferences, the dictionary and print modules.
#pragma once

#include "framework/runtime/files/folders.h"
#include "framework/runtime/files/object_file.h"
#include "framework/runtime/memory.h"
#include "framework/runtime/resources/resource_id.h"

class GrowBuffer;

/// The format's own types, which can be visited but not written or removed.
inline constexpr FourCharCode file_header_type = "mapl"_cc;
inline constexpr FourCharCode resource_map_type = "rmap"_cc;
inline constexpr FourCharCode deleted_resource_type = "rdel"_cc;

constexpr bool is_reserved_type(FourCharCode type) {
    return type == file_header_type || type == resource_map_type || type == deleted_resource_type;
}

struct ResourceHeader {
    FourCharCode type = FourCharCode::None;
    ResourceId id;
    /// 0, but for the file header (the map's position), the map (its count) and what is deleted (its former type).
    std::int32_t extra = 0;
    std::int32_t size = 0;

    friend bool operator==(const ResourceHeader&, const ResourceHeader&) = default;
};

enum class ResOpen { Read = 0x1, Write = 0x2, ReadWrite = 0x3, BigEndian = 0x20000 };
enum class ResCreate { None = 0, Replace = 0x1, WithoutMap = 0x2 };
enum class ResWrite { Whole = 0, HeaderOnly = 0x1 };
FLAG_ENUM(ResOpen);
FLAG_ENUM(ResCreate);

namespace resources {
class OpenResourceFile;
}

/// Owns an open resource file, or is closed; every operation refuses a closed one with ER_PARAM.
/// The destructor closes it, but only RFCloseFile can tell whether the map was written.
class ResFile {
public:
    ResFile();
    explicit ResFile(std::unique_ptr<resources::OpenResourceFile> file);
    ResFile(ResFile&&) noexcept;
    ResFile& operator=(ResFile&&) noexcept;
    ~ResFile();

    bool is_open() const { return file_ != nullptr; }
    bool is_big_endian() const;
    resources::OpenResourceFile* get() const { return file_.get(); }

private:
    std::unique_ptr<resources::OpenResourceFile> file_;
};

ErrorCode RFCreate(const FileSpec& spec, ResCreate flags = ResCreate::None);
ErrorCode RFCreateInStore(ObjLocation& location, const FileSpec& spec, FourCharCode file_type, ResCreate flags);
/// `capacity` is the map's first room, at most 4,095 entries; 0 asks for 64. The map grows when it must.
ErrorCode RFCreateFile(ObjLocation* location, const FileSpec& spec, FourCharCode file_type, ResCreate flags,
                       int capacity);

/// A file of another kind is ER_PARAM and a damaged one ER_RANGE. Opening and reading never change a file.
ErrorCode RFOpenFile(ResFile& file, const FileSpec& spec, ResOpen flags);
ErrorCode RFOpenInStore(ResFile& file, ObjLocation& location, const FileSpec& spec, ResOpen flags);

ErrorCode RFCloseFile(ResFile& file);
ErrorCode RFClose(ResFile& file);

/// Completes a header from its type and id, which may be any_type and any_id, and moves to the data.
ErrorCode RFFindResource(ResFile& file, ResourceHeader& header);
/// Reads on from where a find or a visit has left the file.
ErrorCode RFReadBytes(ResFile& file, ByteSpan buffer, int* count_read = nullptr);

ErrorCode RFLoadResource(ResFile& file, ResourceHeader& header, OwnedHandle& data);
/// These give the resource's size. Without `append` the buffer is emptied first.
ErrorCode RFLoadResourceById(ResFile& file, FourCharCode type, ResourceId id, OwnedHandle& data);
ErrorCode RFLoadIntoBuffer(ResFile& file, FourCharCode type, ResourceId id, GrowBuffer& buffer, bool append = false);
ErrorCode RFLoadIntoBuffer(ResFile& file, FourCharCode type, ResourceId id, ByteVector& buffer, bool append = false);
/// Copies as much as fits, and leaves the rest of a larger buffer alone.
ErrorCode RFGetResource(ResFile& file, FourCharCode type, ResourceId id, ByteSpan buffer);
ErrorCode RFResourceSize(ResFile& file, FourCharCode type, ResourceId id);

/// These replace a resource of the same type and id. Once they have returned, the end of the process loses nothing.
/// `data` has the header's size, or is empty with HeaderOnly.
ErrorCode RFWriteResource(ResFile& file, const ResourceHeader& header, ByteView data, ResWrite flags = ResWrite::Whole);
ErrorCode RFAddResource(ResFile& file, FourCharCode type, ResourceId id, ByteView data);
ErrorCode RFPutResource(ResFile& file, FourCharCode type, ResourceId id, ByteView data);

/// Overwrites the start of a resource and flushes the file. More bytes than it has are ER_PARAM.
ErrorCode RFRewriteData(ResFile& file, FourCharCode type, ResourceId id, ByteView data);
ErrorCode RFRemoveResource(ResFile& file, FourCharCode type, ResourceId id);

/// Called with the file at the resource's data. A failure ends the walk and is its result.
using ResourceVisitor = std::function<ErrorCode(ResFile& file, const ResourceHeader& header, int position)>;

/// In file order. any_type also visits the reserved types.
ErrorCode RFForEachResource(ResFile& file, FourCharCode type, ResourceId id, const ResourceVisitor& visit);

struct ResourceCursor {
    FourCharCode type = any_type;
    ResourceId id = any_id;
    int next_position = 0;
    int position = 0;
    ResourceHeader header;
};

void RFIterInit(ResourceCursor& cursor, FourCharCode type, ResourceId id);
/// ok with the next match in the cursor and the file at its data, or no_more_entries.
ErrorCode RFIterNext(ResFile& file, ResourceCursor& cursor);

enum class CopyStep { Before = 0, After = 1 };

/// Before a resource, answers whether to copy it.
using ResourceCopyProgress = std::function<bool(CopyStep step, const ResourceHeader& header)>;

ErrorCode RFCopyResources(const FileSpec& destination, const FileSpec& source,
                          const ResourceCopyProgress& progress = {});

/// Opens the file of that name in `folder`, else in the preferences folder, where a missing one is created and
/// handed to `initialise`. If that fails, the file is removed, so that the next start tries again.
ErrorCode RFOpenPrefsFile(ResFile& file, std::string_view name, const FileSpec& folder,
                          const std::function<ErrorCode(ResFile&)>& initialise = {},
                          SpecialFolder folder_flags = SpecialFolder::PerUser);
