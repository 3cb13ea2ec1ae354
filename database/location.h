// Where a database is.
#pragma once

#include <string>
#include <string_view>

namespace db {

inline constexpr std::string_view database_extension = ".moxl";

struct Location {
    enum class Kind { File, Server };

    static Location file(std::string path) { return {Kind::File, std::move(path)}; }
    static Location server(std::string connection) { return {Kind::Server, std::move(connection)}; }

    /// A server when the text is a `postgresql://` address or begins with a setting such as `host=`; else a file.
    static Location parse(std::string_view text);

    Kind kind = Kind::File;
    std::string address; ///< a path, or a libpq connection string without a password
};

} // namespace db
