/*
 * Builds the answer panel: a header with logo, wordmark and close button, a divider, a stacked
 * content area, and a bottom bar with Copy and Try Again. The AnswerViewModel drives the panel:
 * its signals choose the content page, replace or extend the Markdown text, swap the copy symbol,
 * set the error reason and toggle the scroll bar. Buttons and the window's own close call back
 * into the same model. The request starts on the first show. Size changes of the shown content are
 * reported as a rectangle in the window's coordinates through textAreaResized.
 */
#include "capture/AnswerView.h"

#include "capture/AnswerViewModel.h"
#include "capture/AnswerWindow.h"
#include "markdown/MarkdownView.h"
#include "ui/ExpandableButton.h"
#include "ui/ExpandableButtonLabel.h"
#include "ui/GenerateGradientStops.h"
#include "ui/GlowBorder.h"
#include "ui/GlowModel.h"
#include "ui/SymbolIcons.h"
#include "ui/TranslucentPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane::capture {

namespace {

// Shared by the header and the bottom bar, so both bars have the same height.
constexpr int kBarHeight = 45;
constexpr int kSideMargin = 8;
constexpr double kIconSize = 15.0;

const QString kCopySymbol = QStringLiteral("rectangle.portrait.on.rectangle.portrait");
const QString kCheckSymbol = QStringLiteral("checkmark");
const QString kRetrySymbol = QStringLiteral("arrow.triangle.2.circlepath");

} // namespace

AnswerView::AnswerView(std::shared_ptr<AnswerViewModel> model, QWidget* window, ui::GlowModel* glowModel,
                       QWidget* parent)
    : QWidget(parent), model_(std::move(model)), window_(window), glowModel_(glowModel) {
    setAttribute(Qt::WA_TranslucentBackground);

    // Back to front: the translucent backing, the content column, the glow border.
    backing_ = new ui::TranslucentPanel(false, this);

    // The 4-point bottom margin keeps the bottom bar clear of the backing's lower edge.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);

    column->addWidget(makeHeader());

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    content_ = new QStackedWidget(this);
    progressPage_ = new QWidget(content_);
    auto* progressLayout = new QVBoxLayout(progressPage_);
    auto* progress = new QProgressBar(progressPage_);
    // A 0..0 range makes QProgressBar show a busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(60, 6);
    progressLayout->addWidget(progress, 0, Qt::AlignCenter);
    // shownState() compares pages by identity, so the order they are added in does not matter to
    // it.
    content_->addWidget(progressPage_);

    errorPage_ = makeErrorView();
    content_->addWidget(errorPage_);

    markdownView_ = new MarkdownView(content_);
    markdownView_->setMinimumHeight(10);
    // The scroll bar starts hidden; only the model's isScrollBarVisibleChanged turns it on.
    markdownView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(markdownView_, &MarkdownView::contentHeightChanged, this, &AnswerView::textBlockResized);
    content_->addWidget(markdownView_);

    auto* contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    contentRow->addWidget(content_);
    // Stretch 1 gives all spare height to the content, while the header and bottom bar keep
    // kBarHeight.
    column->addLayout(contentRow, 1);

    column->addWidget(makeBottomBar());

    AnswerViewModel* answer = model_.get();
    connect(answer, &AnswerViewModel::displayStateChanged, this, &AnswerView::showState);
    connect(answer, &AnswerViewModel::textReset, this, &AnswerView::resetText);
    connect(answer, &AnswerViewModel::textAppended, this, &AnswerView::appendText);
    connect(answer, &AnswerViewModel::isCopiedChanged, this, &AnswerView::showCopied);
    connect(answer, &AnswerViewModel::errorChanged, this, &AnswerView::showErrorReason);
    connect(answer, &AnswerViewModel::isScrollBarVisibleChanged, this, [this](bool visible) {
        markdownView_->setVerticalScrollBarPolicy(visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    });
    connect(answer, &AnswerViewModel::closeRequested, this, &AnswerView::closeClicked);
    // The window manager's close is the close button's too.
    if (auto* answerWindow = qobject_cast<AnswerWindow*>(window)) {
        connect(answerWindow, &AnswerWindow::closeRequested, answer, &AnswerViewModel::close);
    }

    // The glow border lies over everything and lets the mouse through.
    glow_ = new ui::GlowBorder(ui::generateGradientStops(), glowModel, this);
    backing_->lower();
    glow_->raise();

    // The model may already hold state before this view exists, so the view syncs to it once here
    // instead of waiting for the next change.
    showState(answer->displayState());
    resetText(answer->resultText());
    showCopied(answer->isCopied());
    showErrorReason();
}

void AnswerView::showErrorReason() {
    errorReason_->setText(model_->errorReason());
    // Hidden when empty, so no blank line is left under the fixed error text.
    errorReason_->setVisible(!model_->errorReason().isEmpty());
}

AnswerView::~AnswerView() = default;

QWidget* AnswerView::makeHeader() {
    auto* header = new QWidget(this);
    header->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);

    const QColor foreground = palette().color(QPalette::WindowText);
    auto* logo = new QLabel(header);
    logo->setFixedSize(24, 33);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(ui::SymbolIcons::artwork(QStringLiteral("AppLogo2"), foreground).pixmap(QSize(24, 33)));
    row->addWidget(logo);

    auto* wordmark = new QWidget(header);
    auto* lines = new QVBoxLayout(wordmark);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(14);
    for (const QString& text : {QStringLiteral("BRI"), QStringLiteral("VANE")}) {
        auto* line = new QLabel(text, wordmark);
        line->setFont(bold);
        // The two lines overlap slightly, as in the logo.
        line->setFixedHeight(QFontMetrics(bold).height() - 5);
        lines->addWidget(line);
    }
    row->addWidget(wordmark);
    row->addStretch(1);

    auto* close = new QToolButton(header);
    close->setIcon(ui::symbolIcon(QStringLiteral("xmark"), foreground));
    close->setIconSize(QSize(14, 14));
    close->setAutoRaise(true);
    close->setToolTip(tr("Close"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [this] { model_->close(); });
    closeButton_ = close;
    row->addWidget(close);
    return header;
}

QWidget* AnswerView::makeErrorView() {
    auto* page = new QWidget(content_);
    auto* lines = new QVBoxLayout(page);
    lines->addStretch(1);
    QFont title2 = font();
    title2.setPointSize(17);
    QFont heavy = title2;
    heavy.setWeight(QFont::Black);
    QFont largeTitle = heavy;
    largeTitle.setPointSize(26);
    // The lines are a symbol in the largest, heaviest font, a heavy "Error!", then two plain lines
    // at 17 points.
    const std::pair<QString, QFont> texts[] = {
        {QStringLiteral("\u2639\uFE0E"), largeTitle},
        {tr("Error!"), heavy},
        {tr("Something went wrong."), title2},
        {tr("Please try again."), title2},
    };
    for (const auto& [text, textFont] : texts) {
        auto* label = new QLabel(text, page);
        label->setFont(textFont);
        label->setAlignment(Qt::AlignCenter);
        lines->addWidget(label);
    }
    // Why it went wrong, as plain text: it may quote what the service sent.
    errorReason_ = new QLabel(page);
    errorReason_->setTextFormat(Qt::PlainText);
    errorReason_->setAlignment(Qt::AlignCenter);
    errorReason_->setWordWrap(true);
    errorReason_->setVisible(false);
    lines->addWidget(errorReason_);
    errorTryAgainButton_ =
        new ui::ExpandableButton(tr("Try Again"), kRetrySymbol, kIconSize, kIconSize, page);
    // Both Try Again buttons call sendMessage, the same call that starts the first request.
    connect(errorTryAgainButton_, &ui::ExpandableButton::clicked, model_.get(),
            &AnswerViewModel::sendMessage);
    lines->addWidget(errorTryAgainButton_, 0, Qt::AlignCenter);
    lines->addStretch(1);
    return page;
}

QWidget* AnswerView::makeBottomBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    row->setSpacing(0);

    // The symbol of Copy changes after a copy: two buttons in one place, one shown at a time.
    copySlot_ = new QStackedWidget(bar);
    copyButton_ = new ui::ExpandableButton(tr("Copy"), kCopySymbol, kIconSize, kIconSize, copySlot_);
    // Both buttons copy, so a second click after the check mark appears copies again.
    copiedButton_ = new ui::ExpandableButton(tr("Copy"), kCheckSymbol, kIconSize, kIconSize, copySlot_);
    connect(copyButton_, &ui::ExpandableButton::clicked, model_.get(), &AnswerViewModel::copy);
    connect(copiedButton_, &ui::ExpandableButton::clicked, model_.get(), &AnswerViewModel::copy);
    copySlot_->addWidget(copyButton_);
    copySlot_->addWidget(copiedButton_);
    row->addWidget(copySlot_);

    tryAgainButton_ = new ui::ExpandableButton(tr("Try Again"), kRetrySymbol, kIconSize, kIconSize, bar);
    connect(tryAgainButton_, &ui::ExpandableButton::clicked, model_.get(), &AnswerViewModel::sendMessage);
    row->addWidget(tryAgainButton_);
    row->addStretch(1);
    return bar;
}

QAbstractButton* AnswerView::copyButton() const {
    // Returns the label of whichever button is visible, so a click on it lands on the shown
    // button.
    return showsCheckMark() ? copiedButton_->label() : copyButton_->label();
}

bool AnswerView::showsCheckMark() const {
    return copySlot_->currentWidget() == copiedButton_;
}

QAbstractButton* AnswerView::tryAgainButton() const {
    return tryAgainButton_->label();
}

QAbstractButton* AnswerView::errorTryAgainButton() const {
    return errorTryAgainButton_->label();
}

AnswerDisplayState AnswerView::shownState() const {
    if (content_->currentWidget() == progressPage_) {
        return AnswerDisplayState::loading;
    }
    if (content_->currentWidget() == errorPage_) {
        return AnswerDisplayState::failed;
    }
    return AnswerDisplayState::answer;
}

void AnswerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // started_ limits the request to the first show; hiding and showing the window again sends
    // nothing.
    if (!started_) {
        started_ = true;
        model_->sendMessage();
    }
}

void AnswerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The backing and glow cover the whole view; the layout places everything else over them.
    backing_->setGeometry(rect());
    glow_->setGeometry(rect());
}

void AnswerView::showState(AnswerDisplayState state) {
    switch (state) {
    case AnswerDisplayState::loading:
        content_->setCurrentWidget(progressPage_);
        break;
    case AnswerDisplayState::failed:
        content_->setCurrentWidget(errorPage_);
        // The error view needs more room than a fresh window has; let the window grow to show it whole.
        reportContentFrame(errorPage_, errorPage_->sizeHint().height());
        break;
    case AnswerDisplayState::answer:
        content_->setCurrentWidget(markdownView_);
        break;
    }
}

void AnswerView::resetText(const QString& text) {
    markdownView_->showMarkdown(text);
}

void AnswerView::appendText(const QString& piece) {
    markdownView_->appendMarkdown(piece);
}

void AnswerView::showCopied(bool copied) {
    copySlot_->setCurrentWidget(copied ? copiedButton_ : copyButton_);
}

void AnswerView::textBlockResized(int height) {
    // The first height is only remembered, and an unchanged height is ignored. For example, 120
    // then 120 reports nothing, and 120 then 160 reports once with 160.
    const bool firstLayout = !textBlockHeight_.has_value();
    if (!firstLayout && *textBlockHeight_ == height) {
        return;
    }
    textBlockHeight_ = height;
    if (!firstLayout) {
        reportContentFrame(markdownView_, height);
    }
}

void AnswerView::reportContentFrame(QWidget* block, int height) {
    // Falls back to this widget's own top-level window when window_ is unset or already destroyed.
    const QWidget* origin = window_ ? window_.data() : window();
    const QPoint topLeft = block->mapTo(origin, QPoint(0, 0));
    // Uses the height passed in, not the block's current height, so the receiver learns the size
    // the content wants.
    emit textAreaResized(QRect(topLeft, QSize(block->width(), height)));
}

void AnswerView::closeClicked() {
    // Once window_ is gone there is nothing to close, and nothing is stopped or emitted.
    if (!window_) {
        return;
    }
    if (glowModel_) {
        // Stops the glow's timers before the window is asked to close, so none fire against a
        // window that is going away.
        glowModel_->stopTimers();
    }
    emit windowCloseRequested(window_.data());
}

} // namespace brivane::capture
