// A store in the test's folder, opened and closed around each test.
#pragma once

#include "framework/runtime/files/file_spec.h"
#include "framework/storage/index_set.h"
#include "framework/storage/store.h"
#include "tests/support/testing.h"

#include <filesystem>

inline FileSpec spec_in_sandbox(std::string_view name) { return spec_from_native_path(sandbox_path(name).string()); }

inline std::uintmax_t file_size_of(std::string_view name) { return std::filesystem::file_size(sandbox_path(name)); }

class StoreTest : public testing::Test {
protected:
    // Runs again for each test, since the framework builds a new fixture object every time. ASSERT
    // macros cannot be used in a constructor, so the results are dropped.
    StoreTest() {
        static_cast<void>(FIInit());
        static_cast<void>(FICoreInit());
    }

    // NoTreeZero is added whatever the caller passes; the flags argument replaces only Deferred.
    void open_direct(StoreOpenFlags flags = StoreOpenFlags::Deferred) {
        ASSERT_OK(FICoreCreate(spec, StoreOpenFlags::None));
        ASSERT_OK(FICoreOpen(store, spec, flags | StoreOpenFlags::NoTreeZero));
    }

    // Closes first, so the pages are read through a newly opened store.
    void reopen(StoreOpenFlags flags = StoreOpenFlags::Deferred) {
        ASSERT_OK(FICoreClose(store, -1));
        ASSERT_OK(FICoreOpen(store, spec, flags | StoreOpenFlags::NoTreeZero));
    }

    FileSpec spec = spec_in_sandbox("test.idx");
    FIStore store;
};
