#pragma once
// A notice to the user outside the notification area: the desktop's
// notification service, which every Linux desktop runs, tray or not.

#include <functional>
#include <string>

namespace velko {

class DesktopNotices {
public:
    virtual ~DesktopNotices() = default;

    // Sends a notice with the program's icon and one action. When no service
    // takes it, `undelivered` is called instead (perhaps later, never after
    // the notices object is gone), so that the caller can show it another way.
    virtual void Notify(const std::string& title, const std::string& text,
                        std::function<void()> undelivered) = 0;

    // Called when the user chooses a notice that was delivered.
    std::function<void()> OnActivated;
};

}  // namespace velko
