#include "HelpViewer.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace velko {

void ShowHelpContents(const QString& helpFile, QWidget* parent) {
    // One viewer per program, reused, so that repeated clicks do not pile up windows.
    // QPointer: the viewer goes when its parent window does.
    static QPointer<QDialog> viewer;
    static QTextBrowser* browser = nullptr;
    if (!viewer) {
        viewer = new QDialog(parent, Qt::Window);
        viewer->setObjectName(QStringLiteral("HelpViewer"));
        viewer->resize(560, 480);
        browser = new QTextBrowser(viewer);
        browser->setOpenExternalLinks(false);
        auto* layout = new QVBoxLayout(viewer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
    }
    QFile file(helpFile);
    if (file.open(QIODevice::ReadOnly)) {
        browser->setHtml(QString::fromUtf8(file.readAll()));
        viewer->setWindowTitle(helpFile.section(QLatin1Char('/'), -1));
    } else {
        browser->setPlainText(QStringLiteral("ヘルプファイル %1 が見つかりません。").arg(helpFile));
        viewer->setWindowTitle(QStringLiteral("ヘルプ"));
    }
    viewer->show();
    viewer->raise();
}

}  // namespace velko
