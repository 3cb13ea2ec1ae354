/*
 * Measures line reading and expansion against the C library and zlib, and resource and title
 * lookups against themselves at a tenth of the size. Every side prepares its own data before its
 * timed loop, so none depends on another having run first. The sides that use a file share the one
 * name "data", so they must not run at the same time in one folder.
 */
#include "benchmarks/harness/comparison.h"
#include "framework/runtime/files/compressed_stream.h"
#include "framework/runtime/resources/query_list.h"
#include "tests/support/sandbox.h"

#include <zlib.h>

#include <cstdio>

namespace {

constexpr std::size_t megabyte = 1'000'000;
constexpr int backup_chunk = 51'200;

const FileSpec data_file = spec_from_native_path("data");

// SkipWithError marks the run as failed but does not return from the benchmark, so the caller
// still goes on to its next statement.
void require(benchmark::State& state, ErrorCode result) {
    if (result.failed())
        state.SkipWithError("an operation failed");
}

std::string export_text(std::size_t size) {
    std::string text;
    // Whole rows are added until the size is reached, so the text can end a few bytes past it. A
    // row is about 50 characters, well under the readers' 256-byte buffers, so one fgets call
    // takes one row.
    for (int row = 0; text.size() < size; ++row)
        text +=
            "Ferramenta Alfa Srl\tVia Roma " + std::to_string(row) + "\tMilano\t" + std::to_string(row % 977) + "\r\n";
    return text;
}

void read_lines(benchmark::State& state) {
    write_file("data", export_text(50 * megabyte));
    char line[256];
    for (auto _ : state) {
        FileHandle file = FAOpenFile(data_file, FileMode::Read);
        require(state, FAGetLastError(file));
        for (int length = 0; FAReadLine(file, line, length, LineMode::TextLine).succeeded();)
            benchmark::DoNotOptimize(line);
    }
}

void read_lines_with_fgets(benchmark::State& state) {
    write_file("data", export_text(50 * megabyte));
    char line[256];
    for (auto _ : state) {
        std::FILE* file = std::fopen("data", "r");
        while (std::fgets(line, sizeof line, file))
            benchmark::DoNotOptimize(line);
        std::fclose(file);
    }
}

ErrorCode write_backup() {
    ZStream stream = ZSOpen(data_file, ZStreamMode::Write, Z_BEST_SPEED);
    TRY(ZSWrite(stream, bytes_of(export_text(100 * megabyte))));
    // The close's result is returned too, so a backup that fails only at its end is also reported.
    return ZSClose(stream);
}

void expand(benchmark::State& state) {
    require(state, write_backup());
    ByteVector chunk(backup_chunk);
    for (auto _ : state) {
        ZStream stream = ZSOpen(data_file, ZStreamMode::Read);
        while (ZSRead(stream, chunk) > 0)
            benchmark::DoNotOptimize(chunk.data());
        require(state, ZSClose(stream));
    }
}

void expand_with_zlib(benchmark::State& state) {
    require(state, write_backup());
    std::string packed = read_file("data");
    ByteVector chunk(backup_chunk);
    for (auto _ : state) {
        z_stream zlib{.next_in = reinterpret_cast<Bytef*>(packed.data()), .avail_in = static_cast<uInt>(packed.size())};
        // Negative window bits tell zlib to expect raw deflate data with no header or checksum, so
        // the file must hold such a stream from its first byte.
        inflateInit2(&zlib, -MAX_WBITS);
        do {
            // Each call overwrites the same chunk. inflate returns Z_OK while output remains and
            // Z_STREAM_END after the last piece, which ends the loop after about 1,954 chunks for
            // 100 MB.
            zlib.next_out = chunk.data();
            zlib.avail_out = backup_chunk;
        } while (inflate(&zlib, Z_NO_FLUSH) == Z_OK);
        inflateEnd(&zlib);
    }
}

Comparison::Side find_resources(int count) {
    // The count is captured by value because the benchmark runs after this function has returned.
    return [count](benchmark::State& state) {
        ResFile file;
        require(state, RFCreate(data_file, ResCreate::Replace));
        require(state, RFOpenFile(file, data_file, ResOpen::ReadWrite));
        for (int id = 0; id < count; ++id)
            require(state, RFAddResource(file, "FORM"_cc, id, ByteVector(500)));
        require(state, RFCloseFile(file));
        require(state, RFOpenFile(file, data_file, ResOpen::Read));
        for (auto _ : state)
            for (int id = 0; id < count; ++id)
                require(state, RFResourceSize(file, "FORM"_cc, id));
    };
}

Comparison::Side find_titles(int count) {
    return [count](benchmark::State& state) {
        SDTree tree;
        require(state, SDOpenRoot(tree));
        const int list =
            SDNewQueryList(tree, 2, root_node, "CardDesc", 0, QueryEncoding::String, QueryEncoding::String).value();
        // The keys are formatted ahead, as in "DBCF.[7]" for 7, so the timed loop pays only for
        // the lookups.
        std::vector<std::string> keys;
        for (int number = 0; number < count; ++number) {
            keys.push_back(TXFormat("DBCF.[%d]", number));
            require(state, SDQueryAdd(tree, list, bytes_of(keys.back()), bytes_of("Ragione sociale")));
        }
        for (auto _ : state)
            for (const std::string& key : keys)
                require(state, SDQueryFind(tree, list, bytes_of(key)));
    };
}

const Comparison lines("files.read_lines", 3, read_lines, read_lines_with_fgets);
const Comparison expansion("files.expand", 1.5, expand, expand_with_zlib);
// Ten times the resources means ten times the lookups, so a limit of 15 lets one lookup cost at
// most 1.5 times as much. A walk through the whole list for each would come near 100 times.
const Comparison resource_lookup("files.find_resources", 15, find_resources(10'000), find_resources(1'000));
const Comparison title_lookup("files.find_titles", 15, find_titles(10'000), find_titles(1'000));

} // namespace
