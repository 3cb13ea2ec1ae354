// What FTP and HTTP transfers share: the session, its progress procedure, and their failures. All calls block.
#pragma once

#include "framework/runtime/error.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr ErrorCode ER_INTERNET_TIMED_OUT = -12002;
inline constexpr ErrorCode ER_INTERNET_REFUSED = -12003; ///< by the server: INGetLastReply says why
inline constexpr ErrorCode ER_INTERNET_UNKNOWN_HOST = -12007;
inline constexpr ErrorCode ER_INTERNET_LOGIN_REFUSED = -12014;
inline constexpr ErrorCode ER_INTERNET_NO_CONNECTION = -12029;
inline constexpr ErrorCode ER_INTERNET_CONNECTION_LOST = -12031;

enum class Traffic { Received = 1, Sent = 2 };

/// Told of each piece that an FTP transfer moves.
using InternetProgress = std::function<void(Traffic, int byte_count)>;

namespace internet {
class Channel;
}

/// Owns its connections: once it is closed or destroyed they answer ER_BAD_OBJECT.
struct InternetSession {
    bool is_open = false;
    std::string agent;
    InternetProgress progress;
    std::vector<std::shared_ptr<internet::Channel>> channels;
};

/// The proxy is the one that the environment names.
ErrorCode INOpenSession(InternetSession& session, InternetProgress progress = {}, std::string_view agent = {});
void INCloseSession(InternetSession& session);

struct ServerReply {
    int code = 0;
    std::string text;
};

/// The last reply of an FTP server, or status line of an HTTP server, to this thread.
ServerReply INGetLastReply();
