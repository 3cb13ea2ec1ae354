// A print to a text file: the character grid's bytes as they are (Windows-1252), lines ending in CR LF. The file is
// written under a temporary name and takes the place of one of the same name only when the whole job went well.
#include "app/print/buffered_file.h"
#include "app/print/output_drivers.h"

namespace {

class prn_text_file_driver final : public PMTextDriver {
public:
    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override {
        TRY(PMTextDriver::start_job(job, output));
        return file_.open(output);
    }

    ErrorCode end_page(PrintContext& job) override {
        TRY(PMTextDriver::end_page(job));
        return file_.flush();
    }

    ErrorCode end_job(PrintContext& job) override { return file_.finish(job); }

protected:
    ErrorCode emit(PrintContext&, std::uint8_t character) override {
        if (file_.failure().failed())
            return file_.failure();
        file_.append(character);
        return file_.flush_if_full();
    }

    ErrorCode emit_style(PrintContext&, PrintStyle) override { return ok; }

private:
    BufferedFile file_;
};

} // namespace

std::unique_ptr<OutputDriver> make_text_file_driver() { return std::make_unique<prn_text_file_driver>(); }
