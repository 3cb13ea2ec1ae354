#include "app/shell/member_window.h"

#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/members/members.h"
#include "framework/ui/windows/windows.h"

#include <algorithm>

MemberWindow::MemberWindow(int member, int window) {
    const Member* model = SHMemberEntry(member);
    if (!model)
        return;
    member_ = member;
    if (model->window != WindowId::None) {
        const FourCharCode stem{code_value(model->code) & ~0xFFu};
        const ErrorCode added = SHMemberAddLike(member, main_member, stem);
        if (added.failed())
            return;
        member_ = added.value();
        copy_ = true;
        SHMemberEntry(member_)->flags |= MemberFlags::Temporary;
    }
    if (SHMemberSend(member_, MemberMessage::Open, OpenFlags::ByNumber, window) < 0)
        return;
    if (DialogObject* opened = SHMemberDialog(member_))
        dialog_ = opened->shared_from_this();
}

MemberWindow::~MemberWindow() {
    if (dialog_ && !dialog_->closed)
        WMCloseDialog(*dialog_);
    if (copy_ && SHMemberEntry(member_))
        (void)SHMemberRemove(member_);
}

void MemberWindow::center() const {
    if (!dialog_ || dialog_->closed)
        return;
    const Rect desk = WMGetDeskRect();
    const Rect client = WMGetClientRectInParent(dialog_->window);
    WMMoveWindow(dialog_->window, std::max(0, desk.width() - client.width()) / 2,
                 std::max(0, desk.height() - client.height()) * 2 / 5, default_coordinate, default_coordinate,
                 MoveFlags::KeepSize | MoveFlags::Repaint);
}
