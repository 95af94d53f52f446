/*
 * Sets Qt's platform before the application object exists, and later asks which one it got.
 */
#include "DisplayFallback.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include "DisplayNamed.h"

namespace velko {

void ChooseDisplayPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    // xcb is tried first, and offscreen takes over when xcb fails.
    qputenv("QT_QPA_PLATFORM", QByteArray(DisplayNamed() ? "xcb;offscreen" : "offscreen"));
}

bool DrawsOffScreen() {
    return IsOffScreenPlatform(QGuiApplication::platformName().toStdString());
}

}  // namespace velko
