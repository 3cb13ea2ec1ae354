// The connection to the desktop: starting the toolkit, letting it work, and the few effects that leave the program.
#pragma once

#include "framework/runtime/error.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// The toolkit runs while at least one lives; windows, fonts and images need it. Without a display it has a screen of
/// 1366 x 768 in memory, and stays until the process ends.
class Application {
public:
    enum class Display { Desktop, None };

    /// Ask display_available() first: the toolkit ends the program when it finds no desktop.
    explicit Application(Display display = Display::Desktop);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

bool display_available();

/// What the program needs from the world outside it. Tests put their own in its place.
class Host {
public:
    virtual ~Host() = default;

    /// Lets the toolkit queue what has happened, without waiting.
    virtual void poll();
    /// As poll(), but first waits until something happens; the next tick comes within 16 ms.
    virtual void wait();
    /// False when the host posts the ticks itself.
    virtual bool wants_timer() const { return true; }
    virtual void beep();
    /// Starts a program on its own, without a shell. Paths are UTF-8; an empty folder is the current one.
    virtual ErrorCode start_program(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& folder);
    /// Does not return.
    virtual void exit(int status);
};

Host& host();
/// None: the real one again.
void set_host(Host* host);

} // namespace platform
