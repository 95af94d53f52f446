#pragma once
// A text grid of one column and a fixed number of rows, without headers. The
// cell editor opens on the cell the user moves to and writes every keystroke
// through, so that the cells always hold what the user sees. Only the user's
// edits are reported: text that the program sets stays silent. The Tab key
// moves on to the next control, as everywhere else in the window.

#include <QString>
#include <QTableWidget>

namespace velko {

class StringGrid final : public QTableWidget {
    Q_OBJECT
public:
    StringGrid(int rows, int columnWidth, int rowHeight, QWidget* parent);

    QString Cell(int row) const;
    void SetCell(int row, const QString& text);

signals:
    void CellEdited();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

}  // namespace velko
