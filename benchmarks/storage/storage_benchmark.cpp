/*
 * Measures the storage layer in two ways: how the time of a tree grows with its keys, and what
 * moving a large object through a store costs beside plain file copies. Each Comparison pairs a
 * measured side with its yardstick and a limit on their ratio. Every iteration creates its store
 * anew and closes it, so these steps are timed too, while keys and source file are prepared before
 * the loop.
 */
#include "benchmarks/harness/comparison.h"
#include "framework/storage/btree.h"
#include "framework/storage/named_objects.h"
#include "tests/support/sandbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>

namespace {

constexpr std::size_t object_size = 50'000'000;

const FileSpec store_file = spec_from_native_path("data.idx");

// Marks the measurement as failed but does not leave the caller: the rest of the iteration still
// runs.
void require(benchmark::State& state, ErrorCode result) {
    if (result.failed())
        state.SkipWithError("an operation failed");
}

/// Inserts that many keys in random order into a counted tree of a deferred store, then finds each of them.
Comparison::Side insert_and_find(int count) {
    return [count](benchmark::State& state) {
        static_cast<void>(FIInit());
        std::vector<std::uint32_t> keys(static_cast<std::size_t>(count));
        // The multiplier is odd, so distinct indexes stay distinct after the cut to 32 bits and no
        // key occurs twice: 1 gives 2654435761, 2 gives 1013904226.
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = static_cast<std::uint32_t>(i * 2654435761u);
        // The fixed seed gives every run the same order, so that runs can be compared.
        std::ranges::shuffle(keys, std::mt19937(3));
        for (auto _ : state) {
            FIStore store;
            require(state, FICoreCreate(store_file, StoreOpenFlags::None));
            require(state, FICoreOpen(store, store_file, StoreOpenFlags::Deferred | StoreOpenFlags::NoTreeZero));
            require(state, FICreateTree(store, nullptr, 0, FITreeDesc::Counted, KeyType::Bytes, 8, KeyShape::no_data));
            FITree tree;
            require(state, FIOpenTree(store, nullptr, tree, 0, 0));
            FIKeyEntry entry;
            // Only the first four bytes are rewritten for each key; the other four stay zero.
            std::array<std::uint8_t, 8> key{};
            for (const std::uint32_t value : keys) {
                fi::put32(key.data(), value);
                require(state, FIKeyBuild(tree.shape, entry, ByteView(key), static_cast<std::int32_t>(value)));
                require(state, FITreeInsert(tree, entry));
            }
            for (const std::uint32_t value : keys) {
                fi::put32(key.data(), value);
                require(state, FIKeyBuild(tree.shape, entry, ByteView(key), 0));
                require(state, FITreeFind(tree, entry));
            }
            require(state, FICloseTree(tree));
            require(state, FICoreClose(store, -1));
        }
    };
}

void make_source() {
    std::string bytes(object_size, '\0');
    // 31 and 253 have no common factor, so the pattern runs through all values from 0 to 252
    // before it repeats.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 % 253);
    write_file("source.bin", bytes);
}

void import_and_export(benchmark::State& state) {
    static_cast<void>(FIInit());
    make_source();
    for (auto _ : state) {
        require(state, FICreateStore(store_file));
        FIStore store;
        require(state, FIOpenStore(store, store_file, StoreOpenFlags::Deferred));
        require(state, FIImportFile(store, "archivio", spec_from_native_path("source.bin"), 1, "DATA"_cc,
                                    CopyFlags::CreateFirst, 0));
        // The store is open as Deferred, so the flush puts the writing of the object inside the
        // measured time, as fsync does in the plain copies.
        require(state, FIFlushStore(store));
        require(state, FIExportFile(store, spec_from_native_path("copy.bin"), "archivio", CopyFlags::DeleteFirst, 0));
        require(state, FICloseStore(store));
    }
}

void copy_with_sync(const char* from, const char* to) {
    const int source = ::open(from, O_RDONLY);
    const int target = ::open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(1 << 20);
    for (ssize_t count; (count = ::read(source, buffer.data(), buffer.size())) > 0;)
        if (::write(target, buffer.data(), static_cast<std::size_t>(count)) != count)
            break;
    ::fsync(target);
    ::close(target);
    ::close(source);
}

// Two copies, because the other side also moves the bytes twice, into the store and out again.
void two_plain_copies(benchmark::State& state) {
    make_source();
    for (auto _ : state) {
        copy_with_sync("source.bin", "first.bin");
        copy_with_sync("first.bin", "second.bin");
    }
}

// Ten times the keys, each with a search about 1.2 times as deep (log 200,000 to log 20,000),
// would give about 12; the limit of 20 leaves room above that.
const Comparison tree_growth("storage.insert_and_find", 20, insert_and_find(200'000), insert_and_find(20'000));
const Comparison object_copies("storage.import_and_export", 10, import_and_export, two_plain_copies);

} // namespace
