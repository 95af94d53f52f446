#include "CheckListBox.h"

#include <QSignalBlocker>

namespace velko {

CheckListBox::CheckListBox(const QStringList& items, int itemHeight, QWidget* parent) : QListWidget(parent) {
    setFrameShape(QFrame::NoFrame);
    // Drawn in the window's face colour, so that the lists read as part of their box.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
    setSpacing(0);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The layout leaves the texts just their width; an ellipsis would eat them.
    setTextElideMode(Qt::ElideNone);
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, itemHeight));
    }
    // Every change of an item's data comes from the user once SetChecked is silent.
    connect(this, &QListWidget::itemChanged, this, &CheckListBox::ClickCheck);
}

bool CheckListBox::Checked(int index) const {
    return item(index)->checkState() == Qt::Checked;
}

void CheckListBox::SetChecked(int index, bool checked) {
    const QSignalBlocker silent(this);
    item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace velko
