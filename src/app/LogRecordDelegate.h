#pragma once

#include "app/LogRecordLayout.h"

#include <QStyledItemDelegate>

#include <memory>

namespace brivane::app {

// One log record per row, in full: the header in bold and below it the body as it is, in the
// body font, both wrapped to the list's width (LogRecordLayout says where the lines break).
class LogRecordDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~LogRecordDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row layout for a list whose items use `font`.
    const LogRecordLayout& rowLayout(const QFont& font) const;

  private:
    mutable std::unique_ptr<LogRecordLayout> layout_;
};

} // namespace brivane::app
