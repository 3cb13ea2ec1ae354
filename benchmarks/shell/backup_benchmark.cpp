// A backup and a restore of a database of 500 MB may take at most twice what zlib alone needs to compress or expand
// the same bytes at the same level, in memory that stays the same whatever the size: the automatic backup runs on a
// workstation while its user works.
#include "app/shell/backup/backup.h"
#include "app/shell/wizard.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/resident_memory.h"
#include "database/administration.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "records/warehouse/dbmg.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t wanted_size = 500u * 1024 * 1024;

void must(ErrorCode code) {
    if (code.failed())
        throw std::runtime_error("failed with " + std::to_string(code.value()));
}

// A relative name is resolved against the current directory at the time of the call, so
// "copia.sqzz" lands wherever the measurement runs.
FileSpec spec_of(const fs::path& path) { return spec_from_native_path(fs::absolute(path).string()); }

/// Made once for the run, outside the sandboxes: a company with articles enough for 500 MB, and its backup.
class Books {
public:
    ~Books() { fs::remove_all(folder_); }

    // Builds the company at the first call and hands out the remembered path afterwards. path_ is
    // set only once the last batch is committed, so a failure on the way, which must turns into an
    // exception, never leaves a half-filled database remembered as the finished one.
    const std::string& database() {
        if (!path_.empty())
            return path_;
        fs::create_directories(folder_);
        db::Location location;
        must(create_company_archive(default_wizard_settings(2026), spec_from_native_path(folder_.string() + "/"),
                                    location));
        db::Connection connection(db::program_definition());
        must(connection.open(location));
        must(QRMClientSetCurrentAzienda(1));
        // The size is looked at between committed batches, so the file ends at or above the wanted
        // size, with the last batch as the overshoot.
        for (int batch = 0; fs::file_size(location.address) < wanted_size; ++batch) {
            db::Transaction transaction;
            for (int i = 0; i < 5000; ++i) {
                // Numbers run on across the batches, which keeps the codes distinct: i = 7 in
                // batch 3 gives 15007 and the code A15007.
                const int number = batch * 5000 + i;
                DBMGRecord article;
                article.code = "A" + std::to_string(number);
                article.description =
                    "Articolo numero " + std::to_string(number) + " della serie " + std::to_string(number % 97);
                article.long_description = "Descrizione estesa dell'articolo " + std::to_string(number * 7919 % 100003);
                article.unit = "PZ";
                article.vat_code = "22";
                must(db::append(article));
            }
            must(transaction.commit());
        }
        return path_ = location.address;
    }

    // make_backup is given only the target, so the company is opened first and the connection
    // stays open around the call.
    const std::string& backup() {
        if (!backup_.empty())
            return backup_;
        db::Connection connection(db::program_definition());
        must(connection.open(db::Location::file(database())));
        backup_ = (folder_ / "copia.sqzz").string();
        must(make_backup(spec_of(backup_)));
        return backup_;
    }

private:
    // The process number in the name keeps two runs at the same time out of each other's folder,
    // which the destructor deletes whole.
    fs::path folder_ = fs::temp_directory_path() / ("moxal-backup-" + std::to_string(getpid()));
    std::string path_;
    std::string backup_;
} books;

/// What one side reports beside the ratio: the bytes, the time of one run and how far the memory grew.
void tell(const char* side, std::uintmax_t bytes, double seconds, long grown_kib) {
    std::fprintf(stderr, "%s: %ju bytes in %.2f s, resident memory grew %ld KiB\n", side, bytes, seconds, grown_kib);
}

// Shared by all four sides, so that their figures are taken alike. Callers fetch the books before
// calling, so building them counts neither in the time nor in the memory. The time told is the
// mean of the iterations and includes the deletion that ends each work.
template <class Work>
void timed(benchmark::State& state, const char* side, std::uintmax_t bytes, const Work& work) {
    // Without the reset, a higher peak left by building the books would show up as growth of this
    // work.
    ResidentMemory::reset_peak();
    const long before = ResidentMemory::current_kib();
    const auto started = std::chrono::steady_clock::now();
    int runs = 0;
    for (auto _ : state) {
        work();
        ++runs;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / runs;
    tell(side, bytes, seconds, ResidentMemory::peak_kib() - before);
    state.counters["bytes"] = static_cast<double>(bytes);
}

/// Raw deflate or inflate of a file into another with zlib alone, in pieces of the same size.
void zlib_copy(const std::string& from, const std::string& to, bool compress) {
    std::ifstream input(from, std::ios::binary);
    std::ofstream output(to, std::ios::binary | std::ios::trunc);
    z_stream stream{};
    // Negative window bits select bare deflate data, without the zlib header and checksum.
    if (compress)
        deflateInit2(&stream, backup_compression_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    else
        inflateInit2(&stream, -MAX_WBITS);
    std::vector<char> in(256 * 1024), out(256 * 1024);
    // The deflate data of a backup starts at this offset; inflate cannot begin at the bytes before
    // it.
    if (!compress)
        input.seekg(static_cast<std::streamoff>(backup_data_offset));
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        input.read(in.data(), static_cast<std::streamsize>(in.size()));
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(input.gcount());
        // When the length is an exact multiple of 256 KiB, the last full piece does not yet set
        // eof. The next read brings 0 bytes, and that empty piece carries Z_FINISH.
        const bool last = input.gcount() == 0 || input.eof();
        // One piece of input can yield more than one buffer of output, so zlib is called again as
        // long as it fills the buffer; space left over means that it has no more to give for this
        // input.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            result = compress ? deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH) : inflate(&stream, Z_NO_FLUSH);
            output.write(out.data(), static_cast<std::streamsize>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
        if (last && compress)
            break;
        // Z_BUF_ERROR only says that a call could make no progress, as when the output was filled
        // exactly and the extra turn finds nothing left.
        if (result < 0 && result != Z_BUF_ERROR)
            throw std::runtime_error("zlib failed");
    }
    compress ? deflateEnd(&stream) : inflateEnd(&stream);
}

void backing_up(benchmark::State& state) {
    const std::string& path = books.database();
    db::Connection connection(db::program_definition());
    must(connection.open(db::Location::file(path)));
    timed(state, "shell.backup", fs::file_size(path), [] {
        must(make_backup(spec_of("copia.sqzz")));
        fs::remove("copia.sqzz");
    });
}

void compressing(benchmark::State& state) {
    const std::string& path = books.database();
    timed(state, "zlib deflate", fs::file_size(path), [&] {
        zlib_copy(path, "copia.deflate", true);
        fs::remove("copia.deflate");
    });
}

void restoring(benchmark::State& state) {
    const std::string& backup = books.backup();
    // The bytes told are those of the expanded database, not of the backup that is read, so this
    // side and the plain inflate report the same figure.
    timed(state, "shell.restore", fs::file_size(books.database()), [&] {
        BackupHeader header;
        must(restore_compressed_file(spec_of(backup), spec_of("ripristino.moxl"), header));
        fs::remove("ripristino.moxl");
    });
}

void expanding(benchmark::State& state) {
    const std::string& backup = books.backup();
    timed(state, "zlib inflate", fs::file_size(books.database()), [&] {
        zlib_copy(backup, "ripristino.moxl", false);
        fs::remove("ripristino.moxl");
    });
}

const Comparison backup("shell.backup_of_500_mb", 2, backing_up, compressing);
const Comparison restore("shell.restore_of_500_mb", 2, restoring, expanding);

} // namespace
