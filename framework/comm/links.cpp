/*
 * Checks links, rewrites them as escaped addresses and gives them to the desktop through xdg-open.
 * INOpenLink() sends mail links to INMailTo() and the rest to INBrowse(), which takes local pages,
 * HTTP and HTTPS addresses, and names without a scheme. Both refuse to work while the context is
 * not open, which is all that INOpenLinks() and INCloseLinks() change.
 */
#include "framework/comm/links.h"

#include "framework/comm/percent_encoding.h"
#include "framework/platform/application.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_tools.h"
#include "framework/runtime/windows_1252.h"

#include <algorithm>

namespace {

constexpr std::string_view mail_prefix = "MAILTO:";
constexpr std::string_view file_prefix = "FILE:///";

ErrorCode open_on_desktop(const std::string& address) {
    // The callers put a scheme of their own in front, so the text of a link is not taken for an
    // option of xdg-open.
    return platform::host().start_program("xdg-open", {address}, {});
}

bool begins_with(std::string_view link, std::string_view capitals) {
    return TXToUpper(link.substr(0, capitals.size())) == capitals;
}

std::string as_address(std::string_view text) {
    return percent_encoded(to_utf8(text), std::string(address_punctuation) + '#');
}

/// "ftp://host" and "javascript:code" have one; "host:8080/page" has not.
bool has_scheme(std::string_view link) {
    const std::size_t colon = link.find_first_of(":/?#");
    if (colon == link.npos || link[colon] != ':')
        return false;
    // In "host:8080/page" the colon is at 4 and the slash at 9, which leaves "8080": all digits,
    // so a port.
    const std::string_view port = link.substr(colon + 1, link.find_first_of("/?#", colon) - colon - 1);
    return port.empty() || !std::ranges::all_of(port, TXIsDigit);
}

std::string harmless_mail_fields(std::string_view query) {
    std::string kept;
    while (!query.empty()) {
        const std::string_view field = query.substr(0, query.find('&'));
        query.remove_prefix(std::min(field.size() + 1, query.size()));
        // Fields with other names are dropped: "subject=Hi&x=1&cc=a@b" becomes
        // "?subject=Hi&cc=a@b".
        for (const std::string_view name : {"SUBJECT=", "BODY=", "CC=", "BCC="}) {
            if (begins_with(field, name))
                kept += (kept.empty() ? "?" : "&") + TXToLower(name) +
                        percent_encoded(to_utf8(field.substr(name.size())), "%@,");
        }
    }
    return kept;
}

ErrorCode open_local_page(std::string_view text) {
    const std::string_view path_text = text.substr(0, text.rfind('#'));
    FileSpec page;
    // A colon at index 1 is that of a drive, as in "C:/a.html"; a text that is not absolute gets a
    // leading backslash.
    const bool is_absolute = path_text.starts_with('\\') || path_text.starts_with('/') || path_text.find(':') == 1;
    TRY(FASpecFromText(page, (is_absolute ? "" : "\\") + std::string(path_text)));
    if (TXToLower(FAGetExtension(page.name())) != "html")
        return ER_PARAM;
    if (TRY_VALUE(FAGetItemKind(page)) != item_is_file)
        return ER_FILE_NOT_FOUND;
    std::string path;
    TRY(native_path(page, path));
    // A # within the path is escaped, while the one that starts the fragment stays.
    return open_on_desktop("file://" + percent_encoded(path, "/") + as_address(text.substr(path_text.size())));
}

} // namespace

ErrorCode INOpenLinks(LinkContext& context) {
    context.is_open = true;
    return ok;
}

void INCloseLinks(LinkContext& context) { context.is_open = false; }

ErrorCode INOpenLink(const LinkContext& context, std::string_view link) {
    return begins_with(link, mail_prefix) ? INMailTo(context, link) : INBrowse(context, link);
}

ErrorCode INMailTo(const LinkContext& context, std::string_view link) {
    if (!context.is_open)
        return ER_NOT_INITIALISED;
    if (!begins_with(link, mail_prefix))
        return ER_PARAM;
    link.remove_prefix(mail_prefix.size());
    const std::string_view recipients = link.substr(0, link.find('?'));
    // Without a question mark the recipients are the whole link, and min() keeps substr() from
    // starting past the end, which would throw.
    const std::string_view query = link.substr(std::min(recipients.size() + 1, link.size()));
    return open_on_desktop("mailto:" + percent_encoded(to_utf8(recipients), "@,+") + harmless_mail_fields(query));
}

ErrorCode INBrowse(const LinkContext& context, std::string_view link) {
    if (!context.is_open)
        return ER_NOT_INITIALISED;
    if (begins_with(link, file_prefix))
        return open_local_page(link.substr(file_prefix.size()));
    for (const std::string_view scheme : {"HTTP://", "HTTPS://"}) {
        if (begins_with(link, scheme))
            return open_on_desktop(TXToLower(scheme) + as_address(link.substr(scheme.size())));
    }
    // What may still pass is a name such as "host:8080/page"; a scheme not handled above is
    // refused.
    return link.empty() || has_scheme(link) ? ER_PARAM : open_on_desktop("http://" + as_address(link));
}
