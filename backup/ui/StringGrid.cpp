#include "StringGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace velko {
namespace {

// A line editor that commits as the user types.
class LiveEditDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // Files dropped over the editor are the window's business, not text to insert.
        editor->setAcceptDrops(false);
        // Committing emits a signal of the delegate, which the const signature does not foresee.
        auto* self = const_cast<LiveEditDelegate*>(this);
        connect(editor, &QLineEdit::textEdited, self, [self, editor] { emit self->commitData(editor); });
        return editor;
    }

    // Called again whenever the cell changes; resetting an unchanged text
    // would throw the user's cursor to the end.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (line->text() != text) line->setText(text);
    }
};

}  // namespace

StringGrid::StringGrid(int rows, int columnWidth, int rowHeight, QWidget* parent)
    : QTableWidget(rows, 1, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    setColumnWidth(0, columnWidth);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(false);
    setItemDelegate(new LiveEditDelegate(this));
    for (int row = 0; row < rows; ++row) setItem(row, 0, new QTableWidgetItem);
    // With SetCell silent, every change of a cell is the user's.
    connect(this, &QTableWidget::cellChanged, this, &StringGrid::CellEdited);
}

QString StringGrid::Cell(int row) const {
    return item(row, 0)->text();
}

void StringGrid::SetCell(int row, const QString& text) {
    const QSignalBlocker silent(this);
    item(row, 0)->setText(text);
}

// Tab in the cell editor asks for the next cell; the grid hands the focus on
// to the next control instead.
void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool leave =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    QTableWidget::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    if (leave) focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

}  // namespace velko
