#include "SystemTrayShell.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QPointer>
#include <QSystemTrayIcon>

#include "TaskTray.h"

namespace velko {
namespace {

// Whether the icon shows a balloon of its own that was not clicked yet. On a
// StatusNotifierItem host Qt's balloons are desktop notices, and Qt reports a
// click on any notice of the program as a click on its balloon: a notice sent
// without the icon must not open the settings window a second time.
constexpr const char* kBalloonShown = "velkoBalloonShown";

void ApplyMembers(QSystemTrayIcon& icon, const NotifyIconData& data) {
    if (data.Flags & NIF_ICON) icon.setIcon(data.Icon);
    if (data.Flags & NIF_TIP) icon.setToolTip(QString::fromStdString(data.Tip));
    if (data.Flags & NIF_INFO) {
        icon.showMessage(QString::fromStdString(data.InfoTitle), QString::fromStdString(data.Info),
                         QSystemTrayIcon::Warning);
        icon.setProperty(kBalloonShown, true);
    }
}

// Asked the way Qt asks when it makes its first tray icon: with a registered
// StatusNotifierItem host, Qt's icons live on the session bus, where the host
// reports a click as an activation and never sends a double click.
bool HostReportsActivationsOnly() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusInterface watcher(watcherName, QStringLiteral("/StatusNotifierWatcher"), watcherName, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// Qt reports activations; the tray component expects the shell's mouse messages.
void SendMouseMessages(TNotifyWindow* window, int id, QSystemTrayIcon::ActivationReason reason,
                       bool activationsOnly) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            // Where the host never reports a double click, its activation is
            // the way to the icon's double-click command.
            if (activationsOnly) {
                window->WMTaskTray(id, WM_LBUTTONDBLCLK);
                break;
            }
            // A click: the left button went down and up.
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

SystemTrayShell::SystemTrayShell() : activationsOnly_(HostReportsActivationsOnly()) {}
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
        const bool activationsOnly = activationsOnly_;
        QObject::connect(
            icon.get(), &QSystemTrayIcon::activated, icon.get(),
            [window, id, activationsOnly](QSystemTrayIcon::ActivationReason reason) {
                if (window) SendMouseMessages(window, id, reason, activationsOnly);
            },
            Qt::QueuedConnection);
        QSystemTrayIcon* const shown = icon.get();
        QObject::connect(
            shown, &QSystemTrayIcon::messageClicked, shown,
            [window, id, shown] {
                if (!shown->property(kBalloonShown).toBool()) return;
                shown->setProperty(kBalloonShown, false);
                if (window) window->WMTaskTray(id, NIN_BALLOONUSERCLICK);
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
