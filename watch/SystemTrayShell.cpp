#include "SystemTrayShell.h"

#include <QPointer>
#include <QSystemTrayIcon>

#include "TaskTray.h"

namespace velko {
namespace {

void ApplyMembers(QSystemTrayIcon& icon, const NotifyIconData& data) {
    if (data.Flags & NIF_ICON) icon.setIcon(data.Icon);
    if (data.Flags & NIF_TIP) icon.setToolTip(QString::fromStdString(data.Tip));
}

// Qt reports activations; the tray component expects the shell's mouse messages.
void SendMouseMessages(TNotifyWindow* window, int id, QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:  // a click: the left button went down and up
            window->WMTaskTray(id, WM_LBUTTONDOWN);
            window->WMTaskTray(id, WM_LBUTTONUP);
            break;
        case QSystemTrayIcon::Context: window->WMTaskTray(id, WM_RBUTTONDOWN); break;
        case QSystemTrayIcon::DoubleClick: window->WMTaskTray(id, WM_LBUTTONDBLCLK); break;
        case QSystemTrayIcon::MiddleClick: window->WMTaskTray(id, WM_MBUTTONDOWN); break;
        case QSystemTrayIcon::Unknown: break;
    }
}

}  // namespace

SystemTrayShell::SystemTrayShell() = default;
SystemTrayShell::~SystemTrayShell() = default;

bool SystemTrayShell::Add(const NotifyIconData& data) {
    if (icons_.count(data.ID)) return false;
    auto icon = std::make_unique<QSystemTrayIcon>();
    ApplyMembers(*icon, data);
    if (data.Flags & NIF_MESSAGE) {
        // Queued, as the shell posts its messages: a menu opened for one click
        // must not run inside the tray's own event handling.
        const QPointer<TNotifyWindow> window = data.Window;
        const int id = data.ID;
        QObject::connect(
            icon.get(), &QSystemTrayIcon::activated, icon.get(),
            [window, id](QSystemTrayIcon::ActivationReason reason) {
                if (window) SendMouseMessages(window, id, reason);
            },
            Qt::QueuedConnection);
    }
    icon->show();
    icons_.emplace(data.ID, std::move(icon));
    return true;
}

bool SystemTrayShell::Modify(const NotifyIconData& data) {
    const auto found = icons_.find(data.ID);
    if (found == icons_.end()) return false;
    ApplyMembers(*found->second, data);
    return true;
}

bool SystemTrayShell::Delete(const NotifyIconData& data) {
    return icons_.erase(data.ID) > 0;
}

}  // namespace velko
