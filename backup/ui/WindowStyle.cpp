#include "WindowStyle.h"

#include <QScreen>
#include <QWidget>

namespace velko {
namespace {

QFont MakeFont(const QString& family, QFont::StyleHint hint, int pixelSize, bool bold) {
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont ProportionalFont(int pixelSize, bool bold) {
    return MakeFont(QStringLiteral("IPAPGothic"), QFont::SansSerif, pixelSize, bold);
}

QFont FixedPitchFont(int pixelSize, bool bold) {
    return MakeFont(QStringLiteral("IPAGothic"), QFont::Monospace, pixelSize, bold);
}

void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

}  // namespace velko
