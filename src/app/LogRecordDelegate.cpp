/*
 * Paints each log row from the same LogRecordLayout breaks that size it. sizeHint asks the layout
 * for the row height; paint draws the item background, then the header lines, the spacing, the
 * body lines and any note, moving one shared top position down. rowLayout caches a single layout
 * and rebuilds it when the item font changes.
 */
#include "app/LogRecordDelegate.h"

#include "app/LogViewerModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace brivane::app {

LogRecordDelegate::~LogRecordDelegate() = default;

const LogRecordLayout& LogRecordDelegate::rowLayout(const QFont& font) const {
    // Compared with the body font because the cached header font is a bold copy; a rebuild
    // discards the cached advance tables.
    if (!layout_ || layout_->bodyFont() != font) {
        QFont headline = font;
        headline.setBold(true);
        layout_ = std::make_unique<LogRecordLayout>(headline, font);
    }
    return *layout_;
}

void LogRecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The text is cleared so the style draws only background, selection and focus; the lines are
    // drawn afterwards.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const LogRecordLayout& layout = rowLayout(option.font);
    const qreal width = LogRecordLayout::textWidth(option.rect.width());
    const QPalette::ColorRole textRole =
        option.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    const qreal left = option.rect.left() + LogRecordLayout::kPadding;
    qreal top = option.rect.top() + LogRecordLayout::kPadding;

    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(option.palette.color(textRole));
    const auto drawLines = [&](const QString& text, const std::vector<LogRecordLayout::Line>& lines,
                               const QFont& font, qreal lineHeight) {
        painter->setFont(font);
        const qreal ascent = QFontMetricsF(font).ascent();
        for (const auto& line : lines) {
            // Lines starting below the row are skipped; the clip rect hides the part of a line
            // that overhangs.
            if (top > option.rect.bottom()) {
                break;
            }
            // Text is placed on its baseline, one ascent below the line's top.
            painter->drawText(QPointF(left, top + ascent), text.mid(line.start, line.length));
            top += lineHeight;
        }
    };
    const QString header = index.data(LogViewerModel::HeaderRole).toString();
    const auto headerLines = layout.headerLines(header, width);
    drawLines(header, headerLines, layout.headerFont(), layout.headerLineHeight());
    top += LogRecordLayout::kSpacing;
    const QString body = index.data(LogViewerModel::BodyRole).toString();
    // The header's line count goes in so the body is cut to the room the header leaves.
    const auto shown = layout.shownBody(body, width, headerLines.size());
    drawLines(body, shown.lines, layout.bodyFont(), layout.bodyLineHeight());
    // A record too tall to draw says, whole, how much of it is left out.
    drawLines(shown.note, shown.noteLines, layout.noteFont(), layout.bodyLineHeight());
    painter->restore();
}

QSize LogRecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view hands in its viewport's width; rows are as wide as the list.
    const int width = option.rect.width() > 0 ? option.rect.width() : 200;
    const int height = rowLayout(option.font)
                           .rowHeight(index.data(LogViewerModel::HeaderRole).toString(),
                                      index.data(LogViewerModel::BodyRole).toString(), width);
    return {width, height};
}

} // namespace brivane::app
