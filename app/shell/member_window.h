// A window that a member opens for the length of a call, such as a box that asks something.
#pragma once

#include <memory>

class DialogObject;

/// Opens the member's window, or that of a temporary copy of the member while its own is open already (a box shown
/// over a box). The window closes, and the copy goes, with the object.
class MemberWindow {
public:
    MemberWindow(int member, int window);
    ~MemberWindow();
    MemberWindow(const MemberWindow&) = delete;
    MemberWindow& operator=(const MemberWindow&) = delete;

    /// Null when the window could not be opened.
    DialogObject* dialog() const { return dialog_.get(); }

    /// Places the window as the members place a new one, after its items have changed its size.
    void center() const;

private:
    int member_ = -1;
    bool copy_ = false;
    std::shared_ptr<DialogObject> dialog_;
};
