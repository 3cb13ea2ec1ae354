// The drivers that record a job into a spool: the disk destination's spool file, and the preview's window.
#include "app/print/spool.h"
#include "framework/runtime/files/folders.h"

#include <filesystem>

namespace {

/// A page of a spool file when the caller gives none, in points.
constexpr Rect default_spool_page{0, 0, 640, 800};
/// How many free temporary names are tried before a preview gives up.
constexpr int temporary_name_attempts = 100;

SpoolFlag spool_flags(OutputFileFlag flags) {
    SpoolFlag result = SpoolFlag::None;
    if (has(flags, OutputFileFlag::WriteFile))
        result |= SpoolFlag::WriteFile;
    if (has(flags, OutputFileFlag::DisposeAtEnd))
        result |= SpoolFlag::DisposeAtEnd;
    if (has(flags, OutputFileFlag::DeleteOnDispose))
        result |= SpoolFlag::DeleteOnDispose;
    return result;
}

/// Gives the job its default page, when the caller has set none, and creates the spool as the output record says.
ErrorCode start_spool_job(PrintContext& job, Spool& spool, const OutputRecord& output) {
    if (!job.has(JobFlag::PageGiven))
        job.page = default_spool_page;
    if (!job.has(JobFlag::PrintableGiven))
        job.printable = default_spool_page;
    const FourCharCode type = output.type == FourCharCode::None ? spool_file_type : output.type;
    TRY(PMCreateSpoolFile(spool, output.creator, type, output.path, spool_flags(output.flags)));
    job.flags |= JobFlag::Spooling;
    return ok;
}

/// A spool file of a new name in the temporary folder, deleted when its spool is disposed of.
ErrorCode make_temporary_spool_record(OutputRecord& output) {
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(failed);
    if (failed)
        return ER_UNAVAILABLE;
    FileSpec spec = spec_from_native_path(folder.string() + "/");
    TRY(FAMakeTempName(spec, "moxal-stampa-", ".tmp", 24));
    std::string path;
    TRY(native_path(spec, path));
    output = OutputRecord{.creator = "MOXS"_cc,
                          .type = FourCharCode::None,
                          .flags = OutputFileFlag::WriteFile | OutputFileFlag::DeleteOnDispose,
                          .path = path};
    return ok;
}

class PMSpoolDriver : public OutputDriver {
public:
    PMSpoolDriver() : owned_(std::make_unique<Spool>()), spool_(*owned_) {}
    explicit PMSpoolDriver(Spool& spool) : spool_(spool) {}

    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override {
        if (job.has(JobFlag::ReplayCopy))
            return ok;
        return start_spool_job(job, spool_, output ? *output : PMInitOutputRecord());
    }

    ErrorCode end_job(PrintContext& job) override {
        if (job.has(JobFlag::ReplayCopy))
            return ok;
        const ErrorCode finished = PMFinishSpoolFile(spool_);
        if (has(spool_.flags(), SpoolFlag::DisposeAtEnd))
            PMDisposeSpool(spool_);
        return finished;
    }

    ErrorCode start_page(PrintContext& job) override {
        return job.has(JobFlag::ReplayCopy) ? ok : PMSpoolStartPage(spool_, job);
    }

    ErrorCode end_page(PrintContext& job) override {
        return job.has(JobFlag::ReplayCopy) ? ok : PMSpoolEndPage(spool_);
    }

    ErrorCode begin_band(PrintContext& job, PrintBand& band, Placement placement) override {
        if (job.has(JobFlag::ReplayCopy))
            return ok;
        job.flags |= JobFlag::BandTaken;
        return PMSpoolWriteBand(spool_, job, band, placement);
    }

    ErrorCode layout_attached(PrintContext& job, PrintLayout& layout) override {
        return job.has(JobFlag::ReplayCopy) ? ok : PMSpoolWriteJob(spool_, job, layout);
    }

protected:
    Spool& spool() { return spool_; }

private:
    std::unique_ptr<Spool> owned_;
    Spool& spool_;
};

/// The window's page view shows the spool's pages by replaying them; the job itself draws nothing.
class PMWindowDriver : public PMSpoolDriver {
public:
    explicit PMWindowDriver(Spool& spool) : PMSpoolDriver(spool) {}

    ErrorCode start_job(PrintContext& job, const OutputRecord* output) override {
        if (job.has(JobFlag::ReplayCopy))
            return ok;
        if (output)
            return start_spool_job(job, spool(), *output);
        // Another program may create the free name first; then the next one is tried.
        for (int attempt = 1;; ++attempt) {
            OutputRecord temporary;
            TRY(make_temporary_spool_record(temporary));
            const ErrorCode started = start_spool_job(job, spool(), temporary);
            if (started != ER_FILE_EXISTS || attempt == temporary_name_attempts)
                return started;
        }
    }

    ErrorCode end_job(PrintContext& job) override {
        if (job.has(JobFlag::ReplayCopy))
            return ok;
        // The pages are shown again from the spool, with the pictures the job loaded.
        job.flags |= JobFlag::KeepPictures;
        return PMFinishSpoolFile(spool());
    }
};

} // namespace

std::unique_ptr<OutputDriver> make_spool_driver() { return std::make_unique<PMSpoolDriver>(); }

std::unique_ptr<OutputDriver> make_window_driver(Spool& spool) { return std::make_unique<PMWindowDriver>(spool); }
