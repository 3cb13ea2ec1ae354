// One connection to a server, over libcurl. Only ftp.cpp and http.cpp use it.
#pragma once

#include "framework/comm/internet/session.h"
#include "framework/runtime/files/file.h"

#include <curl/curl.h>

namespace internet {

using Sink = std::function<ErrorCode(ByteView)>;
/// Fills the buffer and gives the count, 0 at the end.
using Source = std::function<ErrorCode(ByteSpan)>;

struct Exchange {
    std::string path; ///< escaped, without the first slash
    Sink sink;
    Source source;
    std::function<void(CURL*)> set_options;
};

struct Server {
    std::string scheme;
    std::string name; ///< may end in :port
    std::string user;
    std::string password;
};

class Channel {
public:
    /// Adds a channel to the session. It contacts nobody yet.
    static ErrorCode open(InternetSession& session, Server server, InternetProgress progress,
                          std::weak_ptr<Channel>& channel);

    /// ER_BAD_OBJECT when the channel is gone. A failure of the sink or the source is the result.
    static ErrorCode run(const std::weak_ptr<Channel>& channel, const Exchange& exchange);

    /// Drops the connection; the next exchange would make a new one.
    void hang_up() { curl_.reset(); }

private:
    ErrorCode perform(const Exchange& exchange);
    void set_common_options(const std::string& url);

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl_{nullptr, curl_easy_cleanup};
    Server server_;
    std::string agent_;
    InternetProgress progress_;
};

/// Such a text could add a command or a header of its own.
bool has_line_break(std::string_view text);

/// Stores what `fetch` hands to its sink, so that a failure leaves an older file as it was. An existing file is
/// ER_FILE_EXISTS without FileMode::DeleteFirst.
ErrorCode download_to_file(const FileSpec& target, FileMode options, const std::function<ErrorCode(Sink)>& fetch);

} // namespace internet
