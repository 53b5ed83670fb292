#include "app/LogRecordDelegate.h"

#include "app/LogViewerModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace brivane::app {

namespace {

QFont headlineFont(const QFont& base) {
    QFont font = base;
    font.setBold(true);
    return font;
}

} // namespace

QString LogRecordDelegate::oneLineBody(const QString& body) {
    QString text = body;
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    text.replace(QLatin1Char('\n'), QStringLiteral(" \u23CE "));
    return text;
}

void LogRecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRect area = option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFont headline = headlineFont(option.font);
    const QFontMetrics headlineMetrics(headline);
    const QFontMetrics bodyMetrics(option.font);
    const QPalette::ColorRole textRole =
        option.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;

    painter->save();
    painter->setPen(option.palette.color(textRole));
    painter->setFont(headline);
    const QRect headerRect(area.left(), area.top(), area.width(), headlineMetrics.height());
    painter->drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter,
                      headlineMetrics.elidedText(index.data(LogViewerModel::HeaderRole).toString(),
                                                 Qt::ElideRight, area.width()));
    painter->setFont(option.font);
    const QRect bodyRect(area.left(), headerRect.bottom() + 1 + kLineGap, area.width(), bodyMetrics.height());
    painter->drawText(bodyRect, Qt::AlignLeft | Qt::AlignVCenter,
                      bodyMetrics.elidedText(oneLineBody(index.data(LogViewerModel::BodyRole).toString()),
                                             Qt::ElideRight, area.width()));
    painter->restore();
}

QSize LogRecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int height = QFontMetrics(headlineFont(option.font)).height() + kLineGap +
                       QFontMetrics(option.font).height() + 2 * kPadding;
    return {option.rect.width() > 0 ? option.rect.width() : 200, height};
}

bool LogRecordDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event != nullptr && event->type() == QEvent::ToolTip && index.isValid()) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace brivane::app
