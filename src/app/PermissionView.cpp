/*
 * Builds the screen-recording permission page: a heading, one wrapped label per detail line, and
 * an Allow button named after the permission's title. Clicking the button calls requestAccess on
 * the permission. The permission's granted signal is forwarded as continued, whether access was
 * already there or arrives through later polling. resizeEvent keeps the backing beneath the
 * content.
 */
#include "app/PermissionView.h"

#include "app/Permission.h"
#include "ui/ColorScheme.h"
#include "ui/FadingHoverStyle.h"
#include "ui/SymbolIcons.h"
#include "ui/TranslucentPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brivane::app {

PermissionView::PermissionView(Permission& permission, QWidget* parent)
    : QWidget(parent), permission_(permission) {
    backing_ = new ui::TranslucentPanel(true, this);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(24, 32, 24, 32);
    main->setSpacing(18);
    main->addStretch(1);

    auto* heading = new QLabel(tr("Enable Screen Recording Permissions"), this);
    QFont largeTitle = heading->font();
    largeTitle.setPointSizeF(largeTitle.pointSizeF() * 2.0);
    heading->setFont(largeTitle);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    main->addWidget(heading);

    for (const QString& line : permission_.details()) {
        auto* detail = new QLabel(line, this);
        detail->setAlignment(Qt::AlignCenter);
        detail->setWordWrap(true);
        // Each detail is capped at three lines of text; longer text is cut there.
        detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 3);
        main->addWidget(detail);
    }

    // Icon and text of the button itself: the hover style watches the button, not child widgets.
    allowButton_ = new QPushButton(
        ui::symbolIcon(QStringLiteral("checkmark.seal"), palette().color(QPalette::ButtonText)),
        tr("Allow ") + permission_.title(), this);
    allowButton_->setObjectName(QStringLiteral("allowButton"));
    allowButton_->setIconSize(QSize(22, 22));
    QFont medium = allowButton_->font();
    medium.setWeight(QFont::Medium);
    allowButton_->setFont(medium);
    allowButton_->setMinimumHeight(35);
    ui::FadingHoverStyle::apply(allowButton_, ui::colorSchemeOf(palette()));
    // Equal stretches on both sides centre the button, which keeps its own width.
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setContentsMargins(0, 4, 0, 0);
    buttonRow->addStretch(1);
    buttonRow->addWidget(allowButton_);
    buttonRow->addStretch(1);
    main->addLayout(buttonRow);
    main->addStretch(1);

    // Repeated clicks restart the permission's single poll timer rather than adding another one.
    connect(allowButton_, &QPushButton::clicked, &permission_, &Permission::requestAccess);
    // granted() fires once per wait, so continued() is not reported twice for one grant.
    connect(&permission_, &Permission::granted, this, &PermissionView::continued);
}

void PermissionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    backing_->setGeometry(rect());
    backing_->lower();
}

} // namespace brivane::app
