// The way to write a whole file: nobody ever sees a part of it, and an older one lasts until the new one is complete.
#pragma once

#include "framework/runtime/files/file.h"

/// Writes under a temporary name beside the target. Unless it is committed, nothing of it remains.
///
///     AtomicFile output;
///     TRY(output.open(spec));
///     FAWrite(output.file(), text);
///     return output.commit();
class AtomicFile {
public:
    enum class IfExists { Replace, Refuse };

    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { discard(); }

    ErrorCode open(const FileSpec& target, IfExists if_exists = IfExists::Replace);

    FileHandle& file() { return file_; }

    /// For a writer that opens its file by name: close file(), and let it write here before the commit.
    const FileSpec& temporary_spec() const { return temporary_; }

    /// Fails if any write did. After a success the file is on the disk under its name.
    ErrorCode commit();
    void discard();

private:
    ErrorCode create_temporary();
    ErrorCode put_in_place();

    FileSpec target_;
    FileSpec temporary_;
    IfExists if_exists_ = IfExists::Replace;
    FileHandle file_;
    bool pending_ = false;
};

/// Replaces the file with these bytes, through an AtomicFile.
ErrorCode write_whole_file(const FileSpec& spec, ByteView bytes);
