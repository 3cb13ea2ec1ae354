// HTTP/1.0 downloads. Redirects are followed; a status of 400 or more, or a body that is cut short, is a failure.
#pragma once

#include "framework/comm/internet/session.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/memory.h"

struct HttpConnection {
    std::weak_ptr<internet::Channel> channel;
    ByteVector body; ///< of the last INHttpSendGet
    std::size_t body_read = 0;
};

/// The server, whose name may end in :port, is first contacted by a request.
ErrorCode INConnectHTTP(InternetSession& session, HttpConnection& connection, std::string_view server,
                        std::string_view user = {}, std::string_view password = {});
void INCloseHTTP(HttpConnection& connection);

/// `object` is a path with its query, if any.
ErrorCode INHttpSendGet(HttpConnection& connection, std::string_view object);

/// The next bytes of the answer to INHttpSendGet; gives their number, 0 at the end.
ErrorCode INHttpRead(HttpConnection& connection, ByteSpan buffer);

/// An existing file is replaced only with FileMode::DeleteFirst, and only by a complete download.
ErrorCode INHttpGetToFile(HttpConnection& connection, std::string_view object, const FileSpec& file, FileMode flags);

/// The handle then holds exactly the body; an empty body leaves it as it was.
ErrorCode INHttpDownloadToHandle(HttpConnection& connection, std::string_view object, MemHandle handle);

/// The first of the two above when there is a file, else the second.
ErrorCode INHttpDownload(HttpConnection& connection, std::string_view object, const FileSpec* file, MemHandle handle,
                         FileMode flags);
