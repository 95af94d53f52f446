#include "DisplayFallback.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include "DisplayNamed.h"

namespace velko {
namespace {

bool IsOffScreenPlatform(const QByteArray& name) {
    return name == "offscreen" || name == "minimal";
}

}  // namespace

void ChooseDisplayPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    qputenv("QT_QPA_PLATFORM", QByteArray(DisplayNamed() ? "xcb;offscreen" : "offscreen"));
}

bool DrawsOffScreen() {
    return IsOffScreenPlatform(QGuiApplication::platformName().toLatin1());
}

}  // namespace velko
