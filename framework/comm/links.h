// Opens mail and web links with the desktop's programs. A link may come from a customer's record, so it is not trusted.
#pragma once

#include "framework/runtime/error.h"

#include <string_view>

/// The desktop needs no opening or closing; the context only marks the stretch in which links are opened.
struct LinkContext {
    bool is_open = false;
};

ErrorCode INOpenLinks(LinkContext& context);
void INCloseLinks(LinkContext& context);

/// INMailTo for a link that begins with "MAILTO:" in any case, else INBrowse. A link that is refused gives ER_PARAM.
ErrorCode INOpenLink(const LinkContext& context, std::string_view link);

/// Of the query only subject, body, cc and bcc are kept: others could attach a local file.
ErrorCode INMailTo(const LinkContext& context, std::string_view link);

/// An http or https address, "http://" being understood; or "file:///" and the path of an .html page, as a spec prints
/// it.
ErrorCode INBrowse(const LinkContext& context, std::string_view link);
