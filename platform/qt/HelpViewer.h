#pragma once

#include <QString>

class QWidget;

namespace velko {

// Shows a help file (HTML) in a simple window of the program; a missing file is
// reported in that window.
void ShowHelpContents(const QString& helpFile, QWidget* parent = nullptr);

}  // namespace velko
