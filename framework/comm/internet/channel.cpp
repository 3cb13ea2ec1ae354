/*
 * Carries out single transfers over libcurl. A session owns its channels and callers hold weak
 * pointers, so closing the session makes Channel::run() answer ER_BAD_OBJECT. perform() sets the
 * common options, the callbacks and then the exchange's own options, and blocks while libcurl
 * hands data to the sink or takes it from the source. A failure in either stops the transfer and
 * is the result; otherwise error_of() translates libcurl's code. The server's last status line is
 * kept per thread, apart from that result.
 */
#include "framework/comm/internet/channel.h"

#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>

namespace {

constexpr std::string_view default_agent = "Microsoft Internet Explorer";
constexpr long connect_seconds = 20;
constexpr long stall_seconds = 60;

thread_local ServerReply last_reply;

/// What libcurl's callbacks work on during one exchange.
struct Running {
    const internet::Exchange& exchange;
    const InternetProgress& progress;
    ErrorCode local_failure;

    void INStatusCallback(Traffic traffic, std::size_t count) const {
        if (progress && count > 0)
            progress(traffic, static_cast<int>(count));
    }
};

std::size_t on_received(char* data, std::size_t, std::size_t count, Running* running) {
    if (running->exchange.sink)
        running->local_failure = running->exchange.sink(bytes_of(std::string_view(data, count)));
    if (running->local_failure.failed())
        return CURL_WRITEFUNC_ERROR;
    running->INStatusCallback(Traffic::Received, count);
    return count;
}

std::size_t on_sending(std::uint8_t* buffer, std::size_t, std::size_t room, Running* running) {
    const ErrorCode count = running->exchange.source({buffer, room});
    if (count.failed()) {
        running->local_failure = count;
        return CURL_READFUNC_ABORT;
    }
    running->INStatusCallback(Traffic::Sent, count.value());
    return count.value();
}

/// Keeps "550 No such file" and "HTTP/1.0 404 Not Found"; other lines are headers. The answer to a QUIT after a
/// failure must not hide that failure's own.
std::size_t on_reply_line(char* data, std::size_t, std::size_t count, void*) {
    constexpr int ftp_goodbye = 221;
    std::string_view line(data, count);
    line = line.substr(0, line.find_first_of("\r\n"));
    // In "HTTP/1.0 404 Not Found" the code follows the first space, so 404 is parsed with 3
    // digits; an FTP reply begins with its code.
    const std::string_view status = line.starts_with("HTTP/") ? line.substr(line.find(' ') + 1) : line;
    int digits = 0;
    if (const int code = TXParseInteger(status, &digits); digits == 3 && code != ftp_goodbye)
        last_reply = {code, std::string(line)};
    return count;
}

ErrorCode error_of(CURLcode code) {
    switch (code) {
        case CURLE_OK: return ok;
        case CURLE_OUT_OF_MEMORY: return ER_NO_MEMORY;
        case CURLE_URL_MALFORMAT: return ER_PARAM;
        case CURLE_OPERATION_TIMEDOUT: return ER_INTERNET_TIMED_OUT;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST: return ER_INTERNET_UNKNOWN_HOST;
        case CURLE_LOGIN_DENIED: return ER_INTERNET_LOGIN_REFUSED;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_COULDNT_CONNECT: return ER_INTERNET_NO_CONNECTION;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return ER_INTERNET_CONNECTION_LOST;
        // Among these are an HTTP status that counts as a failure and an FTP command that the
        // server turned down; INGetLastReply() then holds its line.
        default: return ER_INTERNET_REFUSED;
    }
}

/// Anything else would turn the name into another part of the address.
bool is_server_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char character) {
        return TXIsAlnum(character) || std::string_view(".-_:[]").find(character) != std::string_view::npos;
    });
}

} // namespace

ErrorCode INOpenSession(InternetSession& session, InternetProgress progress, std::string_view agent) {
    // Runs once in the process, however many sessions are opened, and its result holds for all of
    // them.
    static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK)
        return ER_UNAVAILABLE;
    if (internet::has_line_break(agent))
        return ER_PARAM;
    session = {true, std::string(agent.empty() ? default_agent : agent), std::move(progress)};
    return ok;
}

void INCloseSession(InternetSession& session) { session = {}; }

ServerReply INGetLastReply() { return last_reply; }

namespace internet {

ErrorCode Channel::open(InternetSession& session, Server server, InternetProgress progress,
                        std::weak_ptr<Channel>& channel) {
    // Cleared first, so that after a failure the caller does not go on using an earlier channel.
    channel.reset();
    if (!session.is_open)
        return ER_BAD_OBJECT;
    if (!is_server_name(server.name))
        return ER_INTERNET_UNKNOWN_HOST;
    if (has_line_break(server.user) || has_line_break(server.password))
        return ER_PARAM;
    const auto& opened = session.channels.emplace_back(std::make_shared<Channel>());
    opened->server_ = std::move(server);
    opened->agent_ = session.agent;
    opened->progress_ = std::move(progress);
    channel = opened;
    return ok;
}

ErrorCode Channel::run(const std::weak_ptr<Channel>& channel, const Exchange& exchange) {
    // Holds the channel for the whole exchange, even if a callback closes the session meanwhile.
    const std::shared_ptr<Channel> alive = channel.lock();
    return alive ? alive->perform(exchange) : ER_BAD_OBJECT;
}

ErrorCode Channel::perform(const Exchange& exchange) {
    if (!curl_)
        curl_.reset(curl_easy_init());
    CURL* const curl = curl_.get();
    if (!curl)
        return ER_NO_MEMORY;

    // libcurl gets pointers to this local object, so the options must be forgotten before it goes
    // out of scope.
    Running running{exchange, progress_};
    set_common_options(server_.scheme + "://" + server_.name + "/" + exchange.path);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_reply_line);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_received);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &running);
    if (exchange.source) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, on_sending);
        curl_easy_setopt(curl, CURLOPT_READDATA, &running);
    }
    // Called last, so it can override the options above; it must not be empty, since calling an
    // empty std::function throws.
    exchange.set_options(curl);

    // An exchange that fails before the server answers must not show the reply to an earlier one.
    last_reply = {};
    const CURLcode result = curl_easy_perform(curl);
    // This forgets the options, and the addresses in them; the connection stays.
    curl_easy_reset(curl);
    // libcurl would report a failed sink or source only as its own write or abort error, which
    // error_of() turns into ER_INTERNET_REFUSED.
    return running.local_failure.failed() ? running.local_failure : error_of(result);
}

void Channel::set_common_options(const std::string& url) {
    CURL* const curl = curl_.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent_.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_seconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, stall_seconds);
    // Less than 1 byte a second for 60 seconds ends the transfer as timed out; a long transfer
    // that keeps moving has no limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall_seconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    if (!server_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, server_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, server_.password.c_str());
    }
}

// The length is given because the set contains a zero character, at which a plain literal would
// end; c_str() would cut a text there too.
bool has_line_break(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

ErrorCode download_to_file(const FileSpec& target, FileMode options, const std::function<ErrorCode(Sink)>& fetch) {
    using IfExists = AtomicFile::IfExists;
    AtomicFile output;
    // Opened before the fetch, so that a refused target costs no request to the server.
    TRY(output.open(target, has(options, FileMode::DeleteFirst) ? IfExists::Replace : IfExists::Refuse));
    TRY(fetch([&](ByteView bytes) { return FAWriteExact(output.file(), bytes); }));
    return output.commit();
}

} // namespace internet
