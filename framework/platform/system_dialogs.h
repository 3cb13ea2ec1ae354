// The toolkit's own dialogs. Each is on the screen from its construction; its caller waits in the event pump.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class AlertIcon { None, Warning, Information, Question, Stop };

struct AlertRequest {
    std::string title;
    std::string text; ///< plain; CR or LF breaks a line
    AlertIcon icon = AlertIcon::None;
    std::vector<std::string_view> buttons;
    std::size_t default_button = 0;
    std::size_t escape_button = 0;
};

class AlertBox {
public:
    explicit AlertBox(const AlertRequest& request);
    ~AlertBox();

    /// The index of the button, once the user has answered.
    std::optional<std::size_t> answer() const;

private:
    struct Widget;
    std::unique_ptr<Widget> widget_;
};

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::string folder; ///< UTF-8; empty for the home folder
    std::string name;
    std::vector<std::string> filters; ///< such as "Testo (*.txt)"
};

struct FileProposal {
    std::string path; ///< UTF-8
    std::size_t filter = 0;
};

/// It stays open until it is destroyed, so that the caller can refuse what the user proposes.
class FileDialog {
public:
    explicit FileDialog(const FileDialogRequest& request);
    ~FileDialog();

    bool cancelled() const;
    /// What the user has confirmed since the last call.
    std::optional<FileProposal> take_proposal();

private:
    struct Widget;
    std::unique_ptr<Widget> widget_;
};

} // namespace platform
