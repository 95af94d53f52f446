#include "DisplayFallback.h"

#include <QByteArray>
#include <QtGlobal>

namespace velko {

void ChooseDisplayPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    const bool displayNamed =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", QByteArray(displayNamed ? "xcb;offscreen" : "offscreen"));
}

}  // namespace velko
