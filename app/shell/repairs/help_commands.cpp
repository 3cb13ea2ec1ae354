// The help menu: the pages that come with the program, the supplier's web site and a mail to its support.
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "app/shell/repairs/repairs.h"
#include "framework/comm/links.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/windows/windows.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both names also serve the failure message when no page exists, since there is then no link to
// take a name from.
constexpr std::string_view how_to_page = "Come.html";
constexpr std::string_view overview_page = "CheCosa.html";

/// Where the pages are looked for: those that the firm has put in the program's folder, then those that come with
/// the program; each in its folder "Help", or the folder itself when it has none.
std::vector<fs::path> help_folders() {
    // The order of the roots is the order of preference. If the shared folder cannot be had, the
    // program's folder is still searched.
    std::vector<FileSpec> roots = {program_folder()};
    if (FileSpec shipped; FAGetSharedResFolder(shipped).succeeded())
        roots.push_back(shipped);
    std::vector<fs::path> folders;
    for (const FileSpec& root : roots) {
        std::string path;
        // An empty path must be skipped: joined with "Help" it would become relative to the
        // working directory.
        if (root.status().failed() || native_path(root.without_name(), path).failed() || path.empty())
            continue;
        // The overload with an error code does not throw. A folder that cannot be examined counts
        // as having no "Help", and the search goes on in the folder itself.
        std::error_code ignored;
        const fs::path help = fs::path(path) / "Help";
        folders.push_back(fs::is_directory(help, ignored) ? help : fs::path(path));
    }
    return folders;
}

/// A window's code names its page only when it is letters and digits: nothing else reaches a path.
bool names_a_page(FourCharCode window) {
    // The text becomes both a folder and a file name in candidate_pages, so separators and dots
    // are refused. A window whose code fails here gets the overview page.
    const std::string code = code_to_text(window);
    return window != FourCharCode::None && code.size() == 4 && std::ranges::all_of(code, [](char c) {
               return TXIsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

// Lists paths in order of preference without looking whether they exist; help_page_link does that.
// For WhatIs, folders A and B and window MXCF, the order is A/MXCF/MXCF.html, A/MXCF.html,
// B/MXCF/MXCF.html, B/MXCF.html, A/CheCosa.html, B/CheCosa.html.
std::vector<fs::path> candidate_pages(HelpKind kind, FourCharCode window) {
    const std::vector<fs::path> folders = help_folders();
    std::vector<fs::path> pages;
    if (kind == HelpKind::HowTo) {
        for (const fs::path& folder : folders)
            pages.push_back(folder / how_to_page);
        return pages;
    }
    if (names_a_page(window)) {
        const std::string code = code_to_text(window);
        for (const fs::path& folder : folders) {
            pages.push_back(folder / code / (code + ".html"));
            pages.push_back(folder / (code + ".html"));
        }
    }
    // A separate loop, so that a window's own page in the last folder still comes before the
    // overview page in the first.
    for (const fs::path& folder : folders)
        pages.push_back(folder / overview_page);
    return pages;
}

// None, when there is no window data, leads help_target to the overview page.
FourCharCode window_in_front() {
    const std::optional<WindowData> data = WMGetWindowData(WMGetActiveWindow());
    return data ? data->class_code : FourCharCode::None;
}

std::string pref_text(FourCharCode name) {
    std::string text;
    ResFile prefs;
    if (open_prefs_file(prefs).succeeded()) {
        (void)get_pref_string(prefs, name, text);
        (void)RFCloseFile(prefs);
    }
    // Trimming makes a preference of blanks count as unset. For "  a b " the first kept position
    // is 2 and the last 4, so 4 - 2 + 1 = 3 characters remain.
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// What a failure names: the page, or the address.
struct HelpTarget {
    std::string shown;
    // Empty when there is nothing to open, which run_help_command turns into a failure of -1.
    std::string link;
};

HelpTarget help_target(HelpKind kind) {
    switch (kind) {
        case HelpKind::HowTo:
        case HelpKind::WhatIs: {
            const FourCharCode window = kind == HelpKind::WhatIs ? window_in_front() : FourCharCode::None;
            std::string link = help_page_link(kind, window);
            const std::string name = link.empty() ? std::string(kind == HelpKind::HowTo ? how_to_page : overview_page)
                                                  : link.substr(link.find_last_of("/\\:") + 1);
            return {name, std::move(link)};
        }
        case HelpKind::WebSite: {
            std::string address = supplier_web_site();
            return {address, address};
        }
        case HelpKind::SupportMail: {
            const std::string address = pref_text(pref_string::supplier_support_mail);
            // A bare "mailto:" would not be empty and would get past the check in
            // run_help_command.
            return {address, address.empty() ? std::string() : "mailto:" + address};
        }
    }
    return {};
}

// The text HLNA is a format that takes the target first and the error number second.
void tell_unreachable(std::string_view target, ErrorCode failure) {
    (void)show_message_box(TXFormat(program_text("HLNA"_cc), std::string(target), static_cast<int>(failure.value())), 1,
                           ButtonSet::Continue);
}

} // namespace

std::string help_page_link(HelpKind kind, FourCharCode window) {
    if (kind != HelpKind::HowTo && kind != HelpKind::WhatIs)
        return {};
    // The first candidate that is a regular file wins; one that cannot be examined is passed over
    // like a missing one.
    for (const fs::path& page : candidate_pages(kind, window)) {
        std::error_code ignored;
        if (fs::is_regular_file(page, ignored))
            return "file:///" + FASpecToPath(spec_from_native_path(page.string()));
    }
    return {};
}

std::string supplier_web_site() { return pref_text(pref_string::supplier_web_site); }

// With the internet disabled nothing opens, not even a local page, and the answer is still ok. The
// links are closed only when opening them succeeded, and the user is told of a failure after that.
ErrorCode run_help_command(HelpKind kind) {
    if (!is_internet_enabled())
        return ok;
    const HelpTarget target = help_target(kind);
    LinkContext links;
    ErrorCode result = INOpenLinks(links);
    if (result.succeeded()) {
        result = target.link.empty() ? ErrorCode(-1) : INOpenLink(links, target.link);
        INCloseLinks(links);
    }
    if (result.failed())
        tell_unreachable(target.shown, result);
    return result;
}

// Whether an address is set is tested once, here, while the address itself is read again when its
// command runs. One set later gets no command until this is called again.
void register_help_commands() {
    using enum CommandCheck;
    register_command(
        "COME"_cc, [](FourCharCode) { (void)run_help_command(HelpKind::HowTo); }, None);
    register_command(
        "COSA"_cc, [](FourCharCode) { (void)run_help_command(HelpKind::WhatIs); }, None);
    // The supplier's addresses are blank until set, and the menu offers neither while it is blank.
    if (!supplier_web_site().empty())
        register_command(
            "HTTP"_cc, [](FourCharCode) { (void)run_help_command(HelpKind::WebSite); }, None);
    if (!pref_text(pref_string::supplier_support_mail).empty())
        register_command(
            "MAIL"_cc, [](FourCharCode) { (void)run_help_command(HelpKind::SupportMail); }, None);
}
