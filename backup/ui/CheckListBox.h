#pragma once
// A list of check boxes, one per line. Only the user's own toggles are
// reported: marks the program sets stay silent.

#include <QListWidget>
#include <QStringList>

namespace velko {

class CheckListBox final : public QListWidget {
    Q_OBJECT
public:
    CheckListBox(const QStringList& items, int itemHeight, QWidget* parent);

    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

signals:
    void ClickCheck();
};

}  // namespace velko
