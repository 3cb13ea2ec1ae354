#include "app/print/buffered_file.h"

#include "framework/runtime/files/file_spec.h"

ErrorCode BufferedFile::open(const OutputRecord* output) {
    const OutputRecord record = output != nullptr ? *output : PMInitOutputRecord();
    pending_.clear();
    failure_ = ok;
    return file_.open(spec_from_native_path(record.path));
}

ErrorCode BufferedFile::flush() {
    if (failure_.succeeded() && !pending_.empty())
        failure_ = FAWriteExact(file_.file(), ByteView(pending_));
    pending_.clear();
    return failure();
}

ErrorCode BufferedFile::finish(const PrintContext& job) {
    const ErrorCode flushed = flush();
    if (flushed.failed() || job.first_error.failed()) {
        file_.discard();
        return flushed;
    }
    return file_.commit();
}
