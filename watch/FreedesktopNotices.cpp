#include "FreedesktopNotices.h"

#include <utility>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QPixmap>

namespace velko {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The action a click on the notice itself chooses.
const QString kOpenAction = QStringLiteral("default");
// The icon's and the menu entry's name where the program is installed; the
// pixels go along for a service that cannot find it (a program run from its
// build folder).
const QString kIconName = QStringLiteral("velkowatch");
constexpr int kIconSize = 48;

// The hint "image-data": width, height, row stride, alpha, bits per sample,
// channels and the RGBA bytes, as the notification protocol lays them out.
QVariant ImageData(const QIcon& icon) {
    const QImage image =
        icon.pixmap(kIconSize, kIconSize).toImage().convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument data;
    data.beginStructure();
    data << image.width() << image.height() << static_cast<int>(image.bytesPerLine()) << true << 8
         << 4
         << QByteArray(reinterpret_cast<const char*>(image.constBits()),
                       static_cast<qsizetype>(image.sizeInBytes()));
    data.endStructure();
    return QVariant::fromValue(data);
}

}  // namespace

FreedesktopNotices::FreedesktopNotices(QString appName, QIcon icon, QObject* parent)
    : QObject(parent), appName_(std::move(appName)), icon_(std::move(icon)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                SLOT(ActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                SLOT(NotificationClosed(uint, uint)));
}

void FreedesktopNotices::Notify(const std::string& title, const std::string& text,
                                std::function<void()> undelivered) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (undelivered) undelivered();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The menu entry names the program to a desktop that groups notices by it.
    QVariantMap hints{{QStringLiteral("desktop-entry"), kIconName}};
    if (!icon_.isNull()) hints.insert(QStringLiteral("image-data"), ImageData(icon_));
    call << appName_ << 0u << kIconName << QString::fromStdString(title) << QString::fromStdString(text)
         << QStringList{kOpenAction, QStringLiteral("Backup設定")} << hints << -1;
    // Without a service the bus refuses at once; a service that hangs is given
    // the bus's usual time before the notice goes the other way.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, undelivered = std::move(undelivered)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    if (undelivered) undelivered();
                    return;
                }
                shown_.insert(reply.value());
            });
}

void FreedesktopNotices::ActionInvoked(uint id, const QString& actionKey) {
    // Every program's notices are announced on the bus; only ours count.
    if (!shown_.count(id) || actionKey != kOpenAction) return;
    if (OnActivated) OnActivated();
}

void FreedesktopNotices::NotificationClosed(uint id, uint) {
    shown_.erase(id);
}

}  // namespace velko
