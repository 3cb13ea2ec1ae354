/*
 * Fetches objects by HTTP GET, either into the connection's body, to be read in pieces, or
 * straight into a file. Both ways go through get(), which runs one exchange on the connection's
 * channel. INHttpSendGet() replaces the body and the reading position that INHttpRead() moves
 * along, so a new request ends the reading of the last answer.
 */
#include "framework/comm/internet/http.h"

#include "framework/comm/internet/channel.h"
#include "framework/comm/percent_encoding.h"

#include <algorithm>

using internet::Channel;

namespace {

constexpr long max_redirects = 10;

void set_http_options(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // A status of 400 or more becomes an error of libcurl, so the server's error page is not
    // stored as the object.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

ErrorCode get(const HttpConnection& connection, std::string_view object, internet::Sink sink) {
    if (internet::has_line_break(object))
        return ER_PARAM;
    // perform() puts a slash before the path itself, so "/a?b=1" and "a?b=1" ask for the same
    // object.
    if (object.starts_with('/'))
        object.remove_prefix(1);
    return Channel::run(connection.channel, {.path = percent_encoded(object, address_punctuation),
                                             .sink = std::move(sink),
                                             .set_options = set_http_options});
}

} // namespace

ErrorCode INConnectHTTP(InternetSession& session, HttpConnection& connection, std::string_view server,
                        std::string_view user, std::string_view password) {
    INCloseHTTP(connection);
    return Channel::open(session, {"http", std::string(server), std::string(user), std::string(password)}, {},
                         connection.channel);
}

void INCloseHTTP(HttpConnection& connection) {
    if (const auto channel = connection.channel.lock())
        channel->hang_up();
    connection = {};
}

ErrorCode INHttpSendGet(HttpConnection& connection, std::string_view object) {
    // Keeps the channel but empties the body and sets body_read to 0, so after a failure nothing
    // of an older answer can be read.
    connection = {connection.channel};
    ByteVector body;
    TRY(get(connection, object, [&](ByteView bytes) {
        if (body.size() + bytes.size() > max_block_size)
            return ER_NO_MEMORY;
        body.insert(body.end(), bytes.begin(), bytes.end());
        return ok;
    }));
    connection.body = std::move(body);
    return ok;
}

ErrorCode INHttpRead(HttpConnection& connection, ByteSpan buffer) {
    if (connection.channel.expired())
        return ER_BAD_OBJECT;
    // body_read stays within the body, so the subtraction does not wrap: 10 bytes read with a
    // buffer of 4 give 4, 4, 2 and then 0.
    const std::size_t count = std::min(buffer.size(), connection.body.size() - connection.body_read);
    std::ranges::copy(ByteView(connection.body).subspan(connection.body_read, count), buffer.begin());
    connection.body_read += count;
    return static_cast<int>(count);
}

ErrorCode INHttpGetToFile(HttpConnection& connection, std::string_view object, const FileSpec& file, FileMode flags) {
    return internet::download_to_file(file, flags,
                                      [&](internet::Sink sink) { return get(connection, object, std::move(sink)); });
}

ErrorCode INHttpDownloadToHandle(HttpConnection& connection, std::string_view object, MemHandle handle) {
    TRY(INHttpSendGet(connection, object));
    if (connection.body.empty())
        return ok;
    TRY(MMSetHandleSize(handle, connection.body.size()));
    // The count that INHttpRead() gives is dropped; success is plain ok.
    TRY(INHttpRead(connection, handle_bytes(handle)));
    return ok;
}

ErrorCode INHttpDownload(HttpConnection& connection, std::string_view object, const FileSpec* file, MemHandle handle,
                         FileMode flags) {
    return file ? INHttpGetToFile(connection, object, *file, flags)
                : INHttpDownloadToHandle(connection, object, handle);
}
