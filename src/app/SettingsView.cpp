/*
 * Builds the settings window from two tab views, each set in a fixed 400 x 300 frame inside the
 * fixed 500 x 400 window, and keeps the window title in step with the selected tab.
 */
#include "app/SettingsView.h"

#include "app/AccountSettingsView.h"
#include "app/HotkeySettingsView.h"
#include "ui/SymbolIcons.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace brivane::app {

namespace {

constexpr int kTabWidth = 400;
constexpr int kTabHeight = 300;

// The tab's content in a fixed 400 x 300 frame, centred on the page.
QWidget* framed(QWidget* content, QWidget* parent) {
    // The page, not the content, becomes the tab; adding the content to the page's layout
    // reparents it onto the page.
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    content->setFixedSize(kTabWidth, kTabHeight);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return page;
}

} // namespace

SettingsView::SettingsView(SettingsModel& settings, HotkeySettingsViewModel* general,
                           AccountSettingsViewModel* account, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    // Made without a parent; framed's layout reparents each onto its page.
    general_ = new HotkeySettingsView(general);
    account_ = new AccountSettingsView(account);
    const QColor tint = palette().color(QPalette::WindowText);
    tabs_->addTab(framed(general_, tabs_), ui::symbolIcon(QStringLiteral("gear"), tint), tr("General"));
    tabs_->addTab(framed(account_, tabs_), ui::symbolIcon(QStringLiteral("at"), tint), tr("Account"));
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { setWindowTitle(tabs_->tabText(index)); });
    // The tabs were added before the connection, so the first tab's title is set here by hand;
    // after that, selecting Account (index 1) sets the title to that tab's label.
    setWindowTitle(tabs_->tabText(tabs_->currentIndex()));
}

} // namespace brivane::app
