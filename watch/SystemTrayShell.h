#pragma once
// The notification shell over Qt's tray icons. A desktop whose panel comes up
// after the monitor (usual at login) still gets the icon: Qt shows it once the
// tray is there, so a missing tray is not a refused add. A click on a balloon
// comes back as NIN_BALLOONUSERCLICK.

#include <map>
#include <memory>

#include "NotifyShell.h"

class QSystemTrayIcon;

namespace velko {

class SystemTrayShell final : public NotifyShell {
public:
    SystemTrayShell();
    ~SystemTrayShell() override;

    // Refused, as by any notification shell, for an identifier already added.
    bool Add(const NotifyIconData& data) override;
    // Refused for an identifier not added. Members without their flag stay as they are.
    bool Modify(const NotifyIconData& data) override;
    bool Delete(const NotifyIconData& data) override;

private:
    const bool activationsOnly_;  // the tray host reports no double clicks
    std::map<int, std::unique_ptr<QSystemTrayIcon>> icons_;
};

}  // namespace velko
