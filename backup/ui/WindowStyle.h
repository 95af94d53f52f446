#pragma once
// How the tool's windows look and sit. IPAPGothic (fonts-ipafont-gothic) stands
// in for the proportional Japanese UI font the layout was made with, IPAGothic
// for its fixed-pitch companion; fontconfig falls back to any Japanese font.

#include <QFont>

class QWidget;

namespace velko {

QFont ProportionalFont(int pixelSize, bool bold = false);
QFont FixedPitchFont(int pixelSize, bool bold = false);

// Places a window of fixed size in the middle of its screen.
void CentreOnScreen(QWidget& window);

// The application title: the caption of the message boxes, and what the
// windows' task-bar entries show after their own captions.
void SetApplicationTitle(const QString& title);

}  // namespace velko
