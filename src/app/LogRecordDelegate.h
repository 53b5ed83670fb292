#pragma once

#include <QStyledItemDelegate>

namespace brivane::app {

// One log record per row, all rows alike in height so that a list of a whole ring lays out at
// once: the header in bold over the body's first line (further lines are marked with a return
// sign); the whole record shows as a tool tip.
class LogRecordDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kPadding = 6;
    static constexpr int kLineGap = 4;

    // The body on one line: its closing line feed dropped, inner line feeds shown as " ⏎ ".
    static QString oneLineBody(const QString& body);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace brivane::app
