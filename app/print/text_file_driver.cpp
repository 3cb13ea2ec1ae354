// A print to a text file: the character grid's bytes as they are (Windows-1252), lines ending in CR LF. The file is
// written under a temporary name and takes the place of one of the same name only when the whole job went well.
#include "app/print/output_drivers.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/file_spec.h"

namespace {

class prn_text_file_driver final : public PMTextDriver {
public:
    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override {
        TRY(PMTextDriver::start_job(job, output));
        const OutputRecord record = output != nullptr ? *output : PMInitOutputRecord();
        pending_.clear();
        failure_ = ok;
        return file_.open(spec_from_native_path(record.path));
    }

    ErrorCode end_page(PrintContext& job) override {
        TRY(PMTextDriver::end_page(job));
        return flush();
    }

    ErrorCode end_job(PrintContext& job) override {
        const ErrorCode flushed = flush();
        if (flushed.failed() || job.first_error.failed()) {
            file_.discard();
            return flushed;
        }
        return file_.commit();
    }

protected:
    ErrorCode emit(PrintContext&, std::uint8_t character) override {
        if (failure_.failed())
            return failure_;
        pending_.push_back(character);
        return pending_.size() >= buffer_size ? flush() : ok;
    }

    ErrorCode emit_style(PrintContext&, PrintStyle) override { return ok; }

private:
    static constexpr std::size_t buffer_size = 64 * 1024;

    ErrorCode flush() {
        if (failure_.succeeded() && !pending_.empty())
            failure_ = FAWriteExact(file_.file(), ByteView(pending_));
        pending_.clear();
        return failure_.failed() ? failure_ : ok;
    }

    AtomicFile file_;
    ByteVector pending_;
    /// The first write that failed: every later one fails with it.
    ErrorCode failure_;
};

} // namespace

std::unique_ptr<OutputDriver> make_text_file_driver() { return std::make_unique<prn_text_file_driver>(); }
