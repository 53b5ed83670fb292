/*
 * Builds the picker sheet's widgets around a PickerListModel and keeps the two in step. A user's
 * selection in the list is pushed into the model, and each change of the model's current label is
 * pushed back into the list by syncSelection. Select and close presses go straight to the model;
 * its itemSelected is re-emitted, and its presented flag turning false becomes dismissed. All
 * wiring is done before the first syncSelection, so the starting label appears selected.
 */
#include "capture/PickerList.h"

#include "ui/ColorScheme.h"
#include "ui/FadingHoverStyle.h"
#include "ui/SymbolIcons.h"

#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane::capture {

PickerList::PickerList(std::optional<QString> current, PickerMode mode, QWidget* parent)
    : QWidget(parent), model_(new PickerListModel(mode, std::move(current), this)),
      list_(new QListWidget(this)), select_(new QPushButton(tr("Select"), this)),
      close_(new QToolButton(this)) {
    setFixedSize(kWidth, kHeight);

    QFont titleFont = list_->font();
    // Rows are drawn 1.4 times the list's normal size, so a 13 pt font becomes 18.2 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    list_->setFont(titleFont);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->addItems(model_->items());

    const QColor foreground = palette().color(QPalette::WindowText);
    QFont medium = select_->font();
    medium.setWeight(QFont::Medium);
    select_->setFont(medium);
    select_->setIcon(ui::symbolIcon(QStringLiteral("checkmark.circle"), foreground));
    select_->setIconSize(QSize(18, 18));
    select_->setFixedHeight(35);
    ui::FadingHoverStyle::apply(select_, ui::colorSchemeOf(palette()));

    close_->setIcon(ui::symbolIcon(QStringLiteral("xmark"), foreground));
    close_->setIconSize(QSize(10, 10));
    close_->setAccessibleName(tr("Close"));
    close_->setFixedSize(18, 18);
    close_->setStyleSheet(QStringLiteral("QToolButton { border-radius: 9px; font-size: 9px; }"));

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close_, 0, Qt::AlignTop);

    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(4, 8, 20, 4); // the trailing room keeps the close button clear
    listRow->addWidget(list_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 6, 8);
    column->addLayout(closeRow);
    column->addLayout(listRow, 1);
    column->addWidget(select_, 0, Qt::AlignHCenter);

    // Selection, not the current row: focus alone moves the current row to the first item.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = list_->selectedItems();
        if (!selected.isEmpty()) {
            // Single selection leaves at most one item here. The model ignores a label it already
            // holds, so the echo caused by syncSelection stops at this call.
            model_->select(selected.first()->text());
        }
    });
    connect(model_, &PickerListModel::currentChanged, this, &PickerList::syncSelection);
    connect(select_, &QPushButton::clicked, model_, &PickerListModel::pressSelect);
    connect(close_, &QToolButton::clicked, model_, &PickerListModel::close);
    connect(model_, &PickerListModel::itemSelected, this, &PickerList::itemSelected);
    connect(model_, &PickerListModel::presentedChanged, this, [this](bool presented) {
        if (!presented) {
            emit dismissed();
        }
    });
    // Shows the label passed in if the model accepted it; otherwise nothing is selected.
    syncSelection();
}

void PickerList::syncSelection() {
    const auto& current = model_->current();
    if (!current) {
        list_->setCurrentRow(-1);
        list_->clearSelection();
        return;
    }
    // A label missing from the items gives -1, for which item() returns null, so the list is left
    // as it is.
    const int row = static_cast<int>(model_->items().indexOf(*current));
    // Skipping a row that is already selected avoids a needless selection change and its
    // itemSelectionChanged round trip.
    if (list_->item(row) != nullptr && !list_->item(row)->isSelected()) {
        list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
}

} // namespace brivane::capture
