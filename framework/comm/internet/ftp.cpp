/*
 * Turns FTP operations into exchanges on one channel, whose control connection libcurl can keep
 * from call to call. INConnectFTP() opens the channel and logs in with an exchange that moves no
 * file; after that, transfers go through transfer() and a deletion through send_command().
 * Downloads pass through download_to_file(), and uploads read the local file piece by piece as
 * libcurl asks.
 */
#include "framework/comm/internet/ftp.h"

#include "framework/comm/internet/channel.h"
#include "framework/comm/percent_encoding.h"

using internet::Channel;

namespace {

using CommandList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

CommandList one_command(const std::string& command) {
    return {curl_slist_append(nullptr, command.c_str()), curl_slist_free_all};
}

void set_ftp_options(CURL* curl) {
    // Names go out as full paths with no change of folder, so DELE, which is sent as written, and
    // a transfer mean the same path.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Without a tunnel a proxy would turn the commands into HTTP, and pass over those it has no word for.
    curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
}

/// A name that is empty or ends in a slash would ask for a folder's listing.
bool is_remote_file_name(std::string_view name) {
    return !name.empty() && !name.ends_with('/') && !internet::has_line_break(name);
}

ErrorCode send_command(const FtpConnection& connection, const CommandList& command) {
    const auto set_options = [&](CURL* curl) {
        set_ftp_options(curl);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        // libcurl keeps only the pointer to the list, so the list must live until run() returns.
        curl_easy_setopt(curl, CURLOPT_QUOTE, command.get());
    };
    return Channel::run(connection.channel, {.set_options = set_options});
}

ErrorCode transfer(const FtpConnection& connection, std::string_view remote_name, FtpType type, internet::Sink sink,
                   internet::Source source) {
    if (!is_remote_file_name(remote_name))
        return ER_PARAM;
    // Our texts have the CR LF of the wire already, which libcurl's own text mode would convert.
    const CommandList set_type = one_command(type == FtpType::Text ? "TYPE A" : "TYPE I");
    const auto set_options = [&](CURL* curl) {
        set_ftp_options(curl);
        // Sent after libcurl's own TYPE and so replaces it. Binary is spelled out too, because an
        // earlier text transfer leaves a kept connection in TYPE A.
        curl_easy_setopt(curl, CURLOPT_PREQUOTE, set_type.get());
        // A text's size on the server may not match what arrives: 10 lines of 99 characters and LF
        // count 1,000 bytes there but come as 1,010 with CR LF, and libcurl would stop at 1,000.
        curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, long{type == FtpType::Text});
    };
    return Channel::run(connection.channel,
                        {percent_encoded(remote_name), std::move(sink), std::move(source), set_options});
}

} // namespace

ErrorCode INConnectFTP(InternetSession& session, FtpConnection& connection, std::string_view server,
                       std::string_view user, std::string_view password) {
    TRY(Channel::open(session, {"ftp", std::string(server), std::string(user), std::string(password)}, session.progress,
                      connection.channel));
    const ErrorCode logged_in = send_command(connection, {nullptr, curl_slist_free_all});
    // The channel just added is the session's last; removing it makes the caller's weak pointer
    // expire.
    if (logged_in.failed())
        session.channels.pop_back();
    return logged_in;
}

void INDisconnectFTP(FtpConnection&) {}

ErrorCode INFtpGetFile(const FtpConnection& connection, std::string_view remote_name, const FileSpec& local,
                       FtpType type, FileMode options) {
    return internet::download_to_file(local, options, [&](internet::Sink sink) {
        return transfer(connection, remote_name, type, std::move(sink), {});
    });
}

ErrorCode INFtpGetFileInto(const FtpConnection& connection, std::string_view remote_name, const FileSpec& folder,
                           std::string_view local_name, FtpType type, FileMode options) {
    FileSpec place = folder;
    TRY(FANormalizeSpec(place, nullptr, Normalize::NameIsFolder | Normalize::AddBackslash));
    return INFtpGetFile(connection, remote_name, place.with_name(local_name), type, options);
}

ErrorCode INFtpPutFile(const FtpConnection& connection, const FileSpec& local, std::string_view remote_name,
                       FtpType type) {
    FileHandle file;
    TRY(FAOpenFileInPlace(file, local, FileMode::Read));
    return transfer(connection, remote_name, type, {}, [&](ByteSpan buffer) -> ErrorCode {
        const int count = FARead(file, buffer);
        const ErrorCode status = FAGetLastError(file);
        // ER_END_OF_FILE is no failure here: the bytes read before it still go out, and a count of
        // 0 ends the upload.
        return status.failed() && status != ER_END_OF_FILE ? status : count;
    });
}

ErrorCode INFtpDeleteFile(const FtpConnection& connection, std::string_view remote_name) {
    if (!is_remote_file_name(remote_name))
        return ER_PARAM;
    return send_command(connection, one_command("DELE " + std::string(remote_name)));
}
