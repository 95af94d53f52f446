/*
 * MessageBoxDialogs builds a QMessageBox on the stack for each call, modal over parent_, and
 * blocks in exec until it is answered; UnattendedDialogs writes each text as one line on standard
 * error, in the local encoding, and returns at once.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace velko {

void MessageBoxDialogs::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent_);
    box.exec();
}

bool MessageBoxDialogs::Confirm(const QString& caption, const QString& text, const QString& yesText,
                                const QString& noText) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(yesText, QMessageBox::YesRole);
    QPushButton* no = box.addButton(noText, QMessageBox::NoRole);
    // Enter gives Yes and Esc gives No; Confirm is true only when the Yes button itself was the
    // one clicked.
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void MessageBoxDialogs::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent_);
    box.exec();
}

void UnattendedDialogs::ShowMessage(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

bool UnattendedDialogs::Confirm(const QString&, const QString& text, const QString&,
                                const QString&) {
    // The caption and button texts are dropped, and the answer is always No.
    ShowMessage(text);
    return false;
}

void UnattendedDialogs::ShowError(const QString& text) {
    ShowMessage(text);
}

}  // namespace velko
