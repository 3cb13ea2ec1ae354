// Plain, passive FTP.
#pragma once

#include "framework/comm/internet/session.h"
#include "framework/runtime/files/file.h"

enum class FtpType { Text = 1, Binary = 2 };

struct FtpConnection {
    std::weak_ptr<internet::Channel> channel;
};

/// Logs in. The server's name may end in :port.
ErrorCode INConnectFTP(InternetSession& session, FtpConnection& connection, std::string_view server,
                       std::string_view user, std::string_view password);

/// Does nothing: the connection ends with its session.
void INDisconnectFTP(FtpConnection& connection);

/// An existing local file is replaced only with FileMode::DeleteFirst, and only by a complete download.
ErrorCode INFtpGetFile(const FtpConnection& connection, std::string_view remote_name, const FileSpec& local,
                       FtpType type, FileMode options);
ErrorCode INFtpGetFileInto(const FtpConnection& connection, std::string_view remote_name, const FileSpec& folder,
                           std::string_view local_name, FtpType type, FileMode options);

ErrorCode INFtpPutFile(const FtpConnection& connection, const FileSpec& local, std::string_view remote_name,
                       FtpType type);
ErrorCode INFtpDeleteFile(const FtpConnection& connection, std::string_view remote_name);

/// A nominal size, as the total of a progress bar. No server is asked.
constexpr int INFtpGetFileSize() { return 512'000; }
