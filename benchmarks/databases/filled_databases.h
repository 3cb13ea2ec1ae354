// Program databases that a benchmark fills once and that go with it when it ends.
#pragma once

#include "database/location.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class FilledDatabases {
public:
    /// In a folder of the temporary ones, named after `kind` and this process.
    explicit FilledDatabases(std::string_view kind);
    ~FilledDatabases();
    FilledDatabases(const FilledDatabases&) = delete;
    FilledDatabases& operator=(const FilledDatabases&) = delete;

    /// The database `name` of the folder; the first time it is asked for, it is created and `fill` appends its
    /// records in one transaction.
    db::Location with(const std::string& name, const std::function<void()>& fill);

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};
