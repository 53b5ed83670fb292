/*
 * Builds the onboarding page: the app icon, a large shortcut label, a hidden red line for hot-key
 * problems, a centred block with the instruction and example lines, and the continue button. The
 * shortcut label starts with kDefaultCaptureKeys, and setHotKey replaces it together with the
 * problem line. Pressing the button writes false under kShowOnboardingKey, syncs the settings the
 * view owns and emits continued. resizeEvent keeps the translucent backing covering the whole
 * view, beneath the content.
 */
#include "app/OnboardingView.h"

#include "app/ShortcutNames.h"
#include "app/StartupNotices.h"
#include "platform/KeyboardShortcuts.h"
#include "ui/ColorScheme.h"
#include "ui/FadingHoverStyle.h"
#include "ui/ShadowedAppIcon.h"
#include "ui/TranslucentPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace brivane::app {

QStringList OnboardingView::exampleLines() {
    return {QStringLiteral("Attention is all you need"),
            QStringLiteral("Good vs. Evil - Friedrich Nietzsche"),
            QStringLiteral("ROAS as a north star metric"), QStringLiteral("Code A113")};
}

QString OnboardingView::shortcutText(const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) {
        // An empty key sequence means no capture shortcut, so the text points to the tray menu
        // instead.
        return tr("Choose Start capture in the tray menu");
    }
    return tr("Hit %1 on your keyboard").arg(platform::KeyboardShortcuts::displayText(shortcut));
}

void OnboardingView::setHotKey(const QKeySequence& shortcut, platform::HotKeyStatus status) {
    shortcut_->setText(shortcutText(shortcut));
    const QString problem = StartupNotices::hotKeyProblem(status);
    hotKeyProblem_->setText(problem);
    // An empty problem text hides the line, so no blank space is left under the shortcut.
    hotKeyProblem_->setVisible(!problem.isEmpty());
}

OnboardingView::OnboardingView(std::unique_ptr<QSettings> settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)) {
    backing_ = new ui::TranslucentPanel(true, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 0, 18, 0);
    column->setSpacing(8);
    // Together with the closing stretch, this centres the content vertically in the window.
    column->addStretch(1);

    column->addWidget(new ui::ShadowedAppIcon(this), 0, Qt::AlignHCenter);

    // The text uses the default keys until setHotKey reports the shortcut actually in force.
    auto* shortcut = new QLabel(shortcutText(kDefaultCaptureKeys), this);
    shortcut_ = shortcut;
    QFont largeTitle = shortcut->font();
    largeTitle.setPointSizeF(largeTitle.pointSizeF() * 2.0);
    shortcut->setFont(largeTitle);
    shortcut->setAlignment(Qt::AlignCenter);
    shortcut->setContentsMargins(0, 12, 0, 0);
    column->addWidget(shortcut);
    hotKeyProblem_ = new QLabel(this);
    hotKeyProblem_->setWordWrap(true);
    hotKeyProblem_->setAlignment(Qt::AlignCenter);
    hotKeyProblem_->setStyleSheet(QStringLiteral("QLabel { color: #d70015; }"));
    hotKeyProblem_->setVisible(false);
    column->addWidget(hotKeyProblem_);

    // The instruction and the lines under it form one block as wide as its widest line, centred
    // in the column; the lines start where the instruction starts.
    examples_ = new QWidget(this);
    // With a Maximum width policy, the block is no wider than its size hint, so AlignHCenter can
    // centre it instead of stretching it.
    examples_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* examples = new QVBoxLayout(examples_);
    examples->setContentsMargins(0, 0, 0, 0);
    examples->setSpacing(4);
    instruction_ = new QLabel(tr("Draw a box around one of these lines and click Explain:"), examples_);
    instruction_->setAlignment(Qt::AlignCenter);
    instruction_->setContentsMargins(0, 12, 0, 12);
    examples->addWidget(instruction_);
    for (const QString& line : exampleLines()) {
        auto* example = new QLabel(line, examples_);
        // Plain text keeps the example lines from being read as rich text.
        example->setTextFormat(Qt::PlainText);
        example->setWordWrap(true);
        example->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // At most three lines; a longer one is cut there and the others keep their places.
        example->setMaximumHeight(example->fontMetrics().lineSpacing() * 3);
        examples->addWidget(example);
        exampleLabels_.push_back(example);
    }
    column->addWidget(examples_, 0, Qt::AlignHCenter);

    // The whole padded button takes the click; its text is the button's own (the hover style
    // watches the button, not child widgets).
    continueButton_ = new QPushButton(tr("I get it. Let's go!"), this);
    continueButton_->setObjectName(QStringLiteral("continueButton"));
    QFont medium = continueButton_->font();
    medium.setWeight(QFont::Medium);
    continueButton_->setFont(medium);
    // Pads the text's own size hint, so a 120×30 hint gives a 144×46 minimum.
    continueButton_->setMinimumSize(continueButton_->sizeHint() + QSize(24, 16));
    // The hover colours follow the colour scheme derived from the view's palette.
    ui::FadingHoverStyle::apply(continueButton_, ui::colorSchemeOf(palette()));
    column->addSpacing(4);
    column->addWidget(continueButton_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(continueButton_, &QPushButton::clicked, this, &OnboardingView::continueAction);
}

OnboardingView::~OnboardingView() = default;

void OnboardingView::continueAction() {
    settings_->setValue(kShowOnboardingKey, false);
    // The value is synced before continued() is emitted, so a receiver that closes the window or
    // re-reads the settings finds it stored.
    settings_->sync();
    emit continued();
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    backing_->setGeometry(rect());
    // Lowered so the backing stays beneath the widgets that were added after it.
    backing_->lower();
}

} // namespace brivane::app
