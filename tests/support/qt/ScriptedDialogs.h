#pragma once
// Dialogs answered by the test: every box shown is recorded, and questions are
// answered from a queue (No when the queue is empty).

#include <deque>

#include <QString>
#include <QStringList>

#include "Dialogs.h"

namespace velko {

class ScriptedDialogs final : public Dialogs {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool Confirm(const QString& caption, const QString& text, const QString& yesText,
                 const QString& noText) override {
        questions << caption + QStringLiteral("|") + text + QStringLiteral("|") + yesText +
                         QStringLiteral("|") + noText;
        if (answers.empty()) return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void ShowError(const QString& text) override { errors << text; }

    QStringList messages;
    QStringList questions;
    QStringList errors;
    std::deque<bool> answers;
};

}  // namespace velko
