#pragma once
// Notices through org.freedesktop.Notifications on the session bus. The call
// does not wait for the service: its answer, or the bus's refusal when no
// service owns the name, comes back to the event loop.

#include <set>

#include <QIcon>
#include <QObject>

#include "DesktopNotices.h"

namespace velko {

class FreedesktopNotices final : public QObject, public DesktopNotices {
    Q_OBJECT

public:
    // `appName` names the program to the service; the icon goes with every notice.
    FreedesktopNotices(QString appName, QIcon icon, QObject* parent = nullptr);

    void Notify(const std::string& title, const std::string& text,
                std::function<void()> undelivered) override;

private Q_SLOTS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    const QString appName_;
    const QIcon icon_;
    std::set<uint> shown_;  // the notices of this program the service still shows
};

}  // namespace velko
