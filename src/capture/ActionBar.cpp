/*
 * Builds the floating bar's widget: a translucent backing, a centred row with Explain and three
 * expandable buttons split by thin dividers, and a glow border on top, all sized to one inset
 * rectangle. Button clicks go straight to the ActionBarModel. The model's two picker flags drive
 * the sheets: a flag turning on opens a PickerList window, and turning off closes it. The sheet's
 * own dismissal only clears the flag, so every close passes through the model. Left-button drags
 * on the bar's background move the whole window, using dragOffset_ between press and release.
 */
#include "capture/ActionBar.h"

#include "capture/ActionBarModel.h"
#include "capture/ActionBarPlacement.h"
#include "capture/PickerList.h"
#include "ui/ColorScheme.h"
#include "ui/ExpandableButton.h"
#include "ui/ExpandableButtonLabel.h"
#include "ui/FadingHoverStyle.h"
#include "ui/GenerateGradientStops.h"
#include "ui/GlowBorder.h"
#include "ui/SymbolIcons.h"
#include "ui/TranslucentPanel.h"
#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

namespace brivane::capture {

namespace {

// A 1 x 20 plain vertical line placed between two buttons of the row.
QFrame* makeDivider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedSize(1, 20);
    return divider;
}

} // namespace

ActionBar::ActionBar(ActionBarModel* model, ui::GlowModel* glowModel, QWidget* parent)
    : QWidget(parent), model_(model) {
    // Lets the kPadding margin outside barRect() stay see-through, so only the rounded bar shows.
    setAttribute(Qt::WA_TranslucentBackground);

    // Back to front: the translucent back layer, the buttons, the glow border.
    backing_ = new ui::TranslucentPanel(true, this);
    content_ = new QWidget(this);

    const QColor foreground = palette().color(QPalette::WindowText);
    explain_ = new QToolButton(content_);
    explain_->setText(tr("Explain"));
    explain_->setIcon(ui::symbolIcon(QStringLiteral("brain"), foreground));
    explain_->setIconSize(QSize(18, 18));
    explain_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    explain_->setFixedHeight(35);
    QFont medium = explain_->font();
    medium.setWeight(QFont::Medium);
    explain_->setFont(medium);
    explain_->setCursor(Qt::ArrowCursor);
    ui::FadingHoverStyle::apply(explain_, ui::colorSchemeOf(palette()));
    connect(explain_, &QToolButton::clicked, model_, &ActionBarModel::explain);

    answer_ = new ui::ExpandableButton(tr("Answer"), QStringLiteral("checkmark.circle.badge.questionmark"),
                                       kIconSize, kIconSize, content_);
    translate_ =
        new ui::ExpandableButton(tr("Translate"), QStringLiteral("globe"), kIconSize, kIconSize, content_);
    rewrite_ = new ui::ExpandableButton(tr("Rewrite"), QStringLiteral("square.and.pencil"), kIconSize,
                                        kIconSize, content_);
    connect(answer_, &ui::ExpandableButton::clicked, model_, &ActionBarModel::answer);
    connect(translate_, &ui::ExpandableButton::clicked, model_, &ActionBarModel::translate);
    connect(rewrite_, &ui::ExpandableButton::clicked, model_, &ActionBarModel::rewrite);

    // The stretches at both ends take all spare width, so the buttons stay centred whatever the
    // bar's width.
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(5, 0, 4, 0);
    row->setSpacing(4);
    row->addStretch(1);
    row->addWidget(explain_, 0, Qt::AlignVCenter);
    row->addWidget(makeDivider(content_), 0, Qt::AlignVCenter);
    row->addWidget(answer_, 0, Qt::AlignVCenter);
    row->addWidget(makeDivider(content_), 0, Qt::AlignVCenter);
    row->addWidget(translate_, 0, Qt::AlignVCenter);
    row->addWidget(makeDivider(content_), 0, Qt::AlignVCenter);
    row->addWidget(rewrite_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    glow_ = new ui::GlowBorder(ui::generateGradientStops(), glowModel, this);
    // The backing must lie under content_, which was created after it, and the glow must lie over
    // both.
    backing_->lower();
    glow_->raise();

    // The bar never opens sheets on its own: it follows the model's flags, so the model's state
    // and the open windows stay in step.
    connect(model_, &ActionBarModel::languagePickerShownChanged, this, &ActionBar::showLanguagesSheet);
    connect(model_, &ActionBarModel::stylePickerShownChanged, this, &ActionBar::showStylesSheet);
}

// Sheets are children of the bar's window, not of the bar, so they are closed here rather than
// left behind. closeSheet does nothing for a sheet that is already gone.
ActionBar::~ActionBar() {
    closeSheet(languagesSheet_);
    closeSheet(stylesSheet_);
}

// With the 350 x 45 window and kPadding 4, this gives the rectangle at (4, 4) of size 342 x 37.
QRect ActionBar::barRect() const {
    return rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

// All three layers get the same rectangle, so the glow outlines exactly the backing, and the
// buttons sit inside it.
void ActionBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect bar = barRect();
    backing_->setGeometry(bar);
    content_->setGeometry(bar);
    glow_->setGeometry(bar);
}

void ActionBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden window gets no leave events: drop the hover look now, so that the next capture
    // does not show a button as hovered that the pointer left long ago.
    QEvent leave(QEvent::Leave);
    // Each expandable button gets both a hover-leave at (-1, -1), a point outside any widget, and
    // a plain leave on its label. Then finishAnimation is called so the button starts its next
    // showing at rest.
    QCoreApplication::sendEvent(explain_, &leave);
    for (ui::ExpandableButton* button : {answer_, translate_, rewrite_}) {
        QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
        QCoreApplication::sendEvent(button, &hoverLeave);
        QCoreApplication::sendEvent(button->label(), &leave);
        button->finishAnimation();
    }
}

void ActionBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The offset is the pointer's place relative to the window's corner. For example, with the
    // pointer at (500, 300) and the window at (420, 280), it is (80, 20). Presses that a child
    // button accepts never arrive here.
    dragOffset_ = event->globalPosition().toPoint() - window()->pos();
    event->accept();
}

void ActionBar::mouseMoveEvent(QMouseEvent* event) {
    // There is no offset when the press was not a left press on the background, or when it has
    // ended. Such moves are passed on unchanged.
    if (!dragOffset_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Keeps the grabbed point under the pointer: with offset (80, 20), a pointer at (600, 350)
    // puts the window at (520, 330).
    window()->move(event->globalPosition().toPoint() - *dragOffset_);
    event->accept();
}

void ActionBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only the left button ends the drag. Releasing another button while dragging leaves the
        // drag running.
        dragOffset_.reset();
    }
    QWidget::mouseReleaseEvent(event);
}

void ActionBar::showLanguagesSheet(bool showing) {
    if (!showing) {
        closeSheet(languagesSheet_);
    } else if (!languagesSheet_) {
        languagesSheet_ = openSheet(true);
    }
}

void ActionBar::showStylesSheet(bool showing) {
    if (!showing) {
        closeSheet(stylesSheet_);
    } else if (!stylesSheet_) {
        stylesSheet_ = openSheet(false);
    }
}

PickerList* ActionBar::openSheet(bool languages) {
    // The lambda below captures the model, not the bar, and is tied to the model's life, so a
    // dismissal still reaches the model after the bar is gone.
    ActionBarModel* model = model_;
    // A new sheet each time, so no earlier selection shows. A child window of the bar's window
    // stays above it.
    auto* sheet =
        new PickerList(std::nullopt, languages ? PickerMode::languages : PickerMode::rewriteStyle, window());
    sheet->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    connect(sheet, &PickerList::itemSelected, model,
            languages ? &ActionBarModel::onLanguageSelected : &ActionBarModel::onRewriteStyleSelected);
    // Dismissing only clears the model's flag. The flag's change signal then calls
    // showLanguagesSheet or showStylesSheet with false, and that closes this sheet. A selection
    // takes the same path through onLanguageSelected or onRewriteStyleSelected.
    connect(sheet, &PickerList::dismissed, model, [model, languages] {
        if (languages) {
            model->setLanguagePickerShown(false);
        } else {
            model->setStylePickerShown(false);
        }
    });

    const QRect barFrame = window()->frameGeometry();
    const QScreen* screen = window()->screen();
    // Without a screen, the bar's own frame serves as the bounds, so the sheet is at least kept
    // over the bar.
    const QRectF screenRect = screen != nullptr ? QRectF(screen->geometry()) : QRectF(barFrame);
    // Uses the sheet's size before it is shown, and the bar window's frame, both in global
    // coordinates as sheetOrigin expects.
    const QPointF origin = ActionBarPlacement::sheetOrigin(barFrame, screenRect, sheet->size());
    sheet->move(origin.toPoint());
    ui::WindowPlacement::bringForward(*sheet);
    return sheet;
}

void ActionBar::closeSheet(QPointer<PickerList>& sheet) {
    if (!sheet) {
        return;
    }
    // Later: the sheet may be closing from inside its own Select or close button.
    sheet->hide();
    sheet->deleteLater();
    // Clearing the pointer lets the next "shown" open a new sheet even before deleteLater has
    // destroyed this one.
    sheet.clear();
}

} // namespace brivane::capture
