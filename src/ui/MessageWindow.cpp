/*
 * Builds a non-modal, always-on-top information dialog with an icon, a wrapping text label and one
 * OK button in a fixed-size grid. present sets the title and text, then lets WindowPlacement bring
 * the window forward. Links clicked in rich text are re-emitted as a QUrl through linkActivated
 * instead of being opened.
 */
#include "ui/MessageWindow.h"

#include "ui/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace brivane::ui {

namespace {

constexpr int kIconSize = 32;
// Wide enough that a sentence with an address reads on a few lines, not down a narrow column.
constexpr int kTextMinimumWidth = 320;
constexpr int kTextMaximumWidth = 520;

} // namespace

MessageWindow::MessageWindow(Qt::TextFormat format, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      text_(new QLabel(this)), ok_(nullptr) {
    // Never modal: a message left open, even behind another program, must not freeze the program.
    setWindowModality(Qt::NonModal);
    // The dialog deletes itself when closed, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(kIconSize));
    icon->setAlignment(Qt::AlignTop);

    text_->setTextFormat(format);
    text_->setWordWrap(true);
    text_->setMinimumWidth(kTextMinimumWidth);
    text_->setMaximumWidth(kTextMaximumWidth);
    text_->setOpenExternalLinks(false);
    // Plain text gets no link flag at all; rich text gets mouse link access but no keyboard link
    // flags, so Return stays with the default OK button.
    text_->setTextInteractionFlags(format == Qt::PlainText
                                       ? Qt::TextSelectableByMouse
                                       : Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    connect(text_, &QLabel::linkActivated, this,
            [this](const QString& link) { emit linkActivated(QUrl(link)); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The window is held at the layout's size hint, which the label's width bounds of 320 to 520
    // points limit while the text wraps.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(icon, 0, 0);
    grid->addWidget(text_, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    ok_->setFocus();
}

void MessageWindow::present(const QString& title, const QString& text) {
    setWindowTitle(title);
    text_->setText(text);
    WindowPlacement::bringForward(*this);
}

} // namespace brivane::ui
