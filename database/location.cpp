/*
 * Tells server addresses from file paths by their opening characters.
 */
#include "database/location.h"

#include <algorithm>
#include <array>

db::Location db::Location::parse(std::string_view text) {
    constexpr std::array server_openings{
        "postgresql://", "postgres://", "host=", "hostaddr=", "port=", "dbname=", "user=", "service="};
    // The match is case-sensitive and anchored, so ./host=a is a file path.
    const bool is_server =
        std::ranges::any_of(server_openings, [&](const char* opening) { return text.starts_with(opening); });
    return {is_server ? Kind::Server : Kind::File, std::string(text)};
}
