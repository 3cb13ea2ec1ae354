// The framework's windows: making and closing them, their procedures, activation, place and title.
// A call on a window that has closed does nothing.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/arg.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/windows/window_events.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

enum class NewWindowFlags : std::uint32_t {
    None = 0,
    Visible = 0x10000,
    SystemMenu = 0x20000, ///< gives it a close box
    SizeBoxes = 0x40000,
    Floating = 0x80000, ///< stays above the others and never becomes active
    Resizable = 0x100000,
    Relative = 0x200000, ///< the rectangle is resolved against the desk
    Modal = 0x400000,
    ThinBorder = 0x1000000,
    Marked = 0x2000000,
    NoMenuBarCorrection = 0x4000000,
    PlainBorder = 0x8000000
};
FLAG_ENUM(NewWindowFlags);

enum class WindowFlags : std::uint16_t {
    None = 0,
    Resizable = 0x02,
    Marked = 0x08,
    SizeBox = 0x80,
    Floating = 0x100,
    Modal = 0x200,
    PopUp = 0x400
};
FLAG_ENUM(WindowFlags);

struct WindowData {
    FourCharCode class_code = FourCharCode::None;
    Arg user_value;  ///< the dialog object, once one is attached
    Arg owner_value; ///< the member number of a member's window
    WindowFlags flags = WindowFlags::None;
};

/// The procedure and all that it captures outlive every call of it, even when it closes its own window.
using WindowProc = std::function<int(WindowId window, const WindowData& data, WindowEvent event, Arg a, Arg b)>;
/// Called by WMSelectWindow in place of activating the window.
using ActivationProc = std::function<void(WindowId window, FourCharCode class_code)>;
using LastWindowProc = std::function<void()>;

int WMNullProc(WindowId, const WindowData&, WindowEvent, Arg, Arg);
/// An ActivationProc that beeps.
void refuse_activation(WindowId, FourCharCode);

/// As a right or bottom edge: the default size. In WMMoveWindow: the present value.
inline constexpr int default_coordinate = std::numeric_limits<int>::min();

/// The procedure is called when the last window that is neither floating nor modal has closed.
void WMInitWindowList(LastWindowProc last_window = {});
LastWindowProc WMSetLastWindowProc(LastWindowProc last_window);

/// `client` is the client area on the desk; the window is kept inside the desk, and shrunk if it must be. Only a
/// floating window keeps the two values. None when there is no frame.
WindowId WMNewWindow(const Rect& client, std::string_view title, NewWindowFlags flags, FourCharCode class_code,
                     WindowProc procedure, Arg user_value = {}, Arg owner_value = {}, WindowId behind = WindowId::None);
WindowId WMNewWindowEx(const Rect& client, std::string_view title, NewWindowFlags flags, FourCharCode class_code,
                       WindowProc procedure, Arg user_value, Arg owner_value, WindowId behind,
                       std::optional<Color> background);

/// A visible window without border above all others, for a drop-down list. `client` is in the owner's client
/// coordinates. It gets the mouse and the wheel, while the owner stays active and gets the keys. It hears Dismiss
/// when it is to close, and closes with its owner.
WindowId WMNewPopUpWindow(WindowId owner, const Rect& client, FourCharCode class_code, WindowProc procedure);

/// Closes it without asking. From then on it gets no event, and a port on it falls back to the frame.
void WMDisposeWindow(WindowId window);
/// As the close box: sends Close and, unless that is refused, disposes of the window. True when it is gone.
bool WMCloseWindow(WindowId window, int value = 0);
/// The window that handles the next Command event is closed afterwards, as by WMCloseWindow.
void WMCloseAfterCommand(int value);

bool WMWindowExists(WindowId window);
std::optional<WindowData> WMGetWindowData(WindowId window);
/// None for a window that has closed.
WindowFlags WMGetWindowFlags(WindowId window);
bool WMIsModalWindow(WindowId window);
bool WMIsWindowVisible(WindowId window);
/// Topmost first.
std::vector<WindowId> WMGetWindows();

/// Each gives what it replaces. The flags of a window cannot be changed.
WindowProc WMSetWindowInfo(WindowId window, WindowProc procedure);
ActivationProc WMSetWindowInfo(WindowId window, ActivationProc activation);
WindowData WMSetWindowInfo(WindowId window, const WindowData& data);

/// Calls the window's procedure inside its port. None stands for the active window.
int WMCallWindow(WindowId window, WindowEvent event, Arg a = {}, Arg b = {});
int WMCallActiveWindow(WindowEvent event, Arg a = {}, Arg b = {});
void WMSendNullEventToAll(Arg a, Arg b);

WindowId WMGetActiveWindow();
void WMSelectWindow(WindowId window);
void WMShowWindow(WindowId window, bool visible);
void WMMaximizeWindow(WindowId window);
/// The user cannot drag its client area smaller than this.
void WMSetMinimumSize(WindowId window, Size size);

enum class DeskFlags { WithMenuBar = 0, ClientOnly = 1 };
/// WMNewWindow counts the menu bar as part of the desk, and so moves a window up by its height.
Rect WMGetDeskRect(DeskFlags flags = DeskFlags::WithMenuBar);
/// From (0, 0).
Rect WMGetClientRect(WindowId window);
/// The client area on the desk.
Rect WMGetClientRectInParent(WindowId window);

enum class MoveFlags {
    None = 0,
    Repaint = 0x01,
    KeepPosition = 0x04,
    KeepSize = 0x08,
    AddTop = 0x10,
    AddLeft = 0x20,
    AddHeight = 0x40,
    AddWidth = 0x80
};
FLAG_ENUM(MoveFlags);

/// Places the client area. A change of size sends Resize before it returns.
void WMMoveWindow(WindowId window, int left, int top, int width, int height, MoveFlags flags = MoveFlags::Repaint);

/// Keeps the first 259 characters.
void WMSetTitle(WindowId window, std::string_view title);
std::string WMGetTitle(WindowId window);

template <class... Arguments>
void WMSetTitleF(WindowId window, std::string_view format, const Arguments&... arguments) {
    WMSetTitle(window, TXFormat(format, arguments...));
}

/// The colour that the window is erased with, and the background colour of its port.
void WMSetBackColor(WindowId window, Color color);
/// The same, and sets the background colour of the current port too, whose previous colour it gives.
Color WMSetWindowBackColor(WindowId window, Color color);
