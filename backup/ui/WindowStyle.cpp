#include "WindowStyle.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

void SetApplicationTitle(const QString& title) {
    QGuiApplication::setApplicationDisplayName(title);
    // The platform puts the application title into a window's title only when
    // that is set; setting it again makes windows already shown follow.
    for (QWindow* window : QGuiApplication::topLevelWindows()) window->setTitle(window->title());
}

}  // namespace velko
