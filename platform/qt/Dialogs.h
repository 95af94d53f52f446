#pragma once
// Every message box of both programs goes through this small layer, so that
// tests can answer the dialogs without a person.

#include <QString>

class QWidget;

namespace velko {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An information box with a single OK button; caption: the application title.
    virtual void ShowMessage(const QString& text) = 0;
    // A question with a Yes button (the default) and a No button (Esc answers No).
    // True when the answer is Yes.
    virtual bool Confirm(const QString& caption, const QString& text, const QString& yesText,
                         const QString& noText) = 0;
    // The general error box: the text, an error icon, OK; caption: the application title.
    virtual void ShowError(const QString& text) = 0;
};

// The real boxes, modal over the given parent.
class MessageBoxDialogs final : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void ShowMessage(const QString& text) override;
    bool Confirm(const QString& caption, const QString& text, const QString& yesText,
                 const QString& noText) override;
    void ShowError(const QString& text) override;

private:
    QWidget* parent_;
};

// For a run that nobody watches: nothing may wait for a person, so texts go to
// standard error and questions are answered No.
class UnattendedDialogs final : public Dialogs {
public:
    void ShowMessage(const QString& text) override;
    bool Confirm(const QString& caption, const QString& text, const QString& yesText,
                 const QString& noText) override;
    void ShowError(const QString& text) override;
};

}  // namespace velko
