#include "DisplayFallback.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

namespace velko {
namespace {

bool IsOffScreenPlatform(const QByteArray& name) {
    return name == "offscreen" || name == "minimal";
}

}  // namespace

bool DisplayNamed() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) return !IsOffScreenPlatform(chosen);
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void ChooseDisplayPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    qputenv("QT_QPA_PLATFORM", QByteArray(DisplayNamed() ? "xcb;offscreen" : "offscreen"));
}

bool DrawsOffScreen() {
    return IsOffScreenPlatform(QGuiApplication::platformName().toLatin1());
}

}  // namespace velko
