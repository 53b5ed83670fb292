#pragma once

#include "capture/AnswerDisplayState.h"
#include "ui/ExpandableButton.h"
#include "ui/GlowBorder.h"
#include "ui/GlowModel.h"
#include "ui/TranslucentPanel.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;
class QAbstractButton;
class QLabel;

namespace brivane::markdown {
class MarkdownView;
}

namespace brivane::capture {

class AnswerViewModel;
using markdown::MarkdownView;

// The content of an answer window: header with the close button, the progress indicator, the
// error view or the streamed answer, and the bottom bar with Copy and Try Again. All state lives in
// the AnswerViewModel; this widget shows it and forwards the buttons.
class AnswerView final : public QWidget {
    Q_OBJECT

  public:
    // `glowModel`: the window's glow timers, stopped by the close button.
    AnswerView(std::shared_ptr<AnswerViewModel> model, QWidget* window, ui::GlowModel* glowModel,
               QWidget* parent = nullptr);
    ~AnswerView() override;

    AnswerViewModel& model() const noexcept { return *model_; }
    AnswerDisplayState shownState() const;
    // The widgets a test presses or reads. copyButton() is the one showing now: the copy symbol, or
    // the check mark after a copy.
    QAbstractButton* closeButton() const noexcept { return closeButton_; }
    QAbstractButton* copyButton() const;
    bool showsCheckMark() const;
    QAbstractButton* tryAgainButton() const;
    QAbstractButton* errorTryAgainButton() const;
    // The line under the error view's fixed text saying why the request failed; hidden when unknown.
    QLabel* errorReasonLabel() const noexcept { return errorReason_; }
    MarkdownView* markdownView() const noexcept { return markdownView_; }

  signals:
    // The text block's frame in window coordinates, on every change of its size after the first layout.
    void textAreaResized(const QRect& frame);
    // The close button, with the hosting window.
    void windowCloseRequested(QWidget* window);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* makeHeader();
    QWidget* makeErrorView();
    QWidget* makeBottomBar();
    void showState(AnswerDisplayState state);
    void resetText(const QString& text);
    void appendText(const QString& piece);
    void showCopied(bool copied);
    void showErrorReason();
    void textBlockResized(int height);
    void reportContentFrame(QWidget* block, int height);
    void closeClicked();

    std::shared_ptr<AnswerViewModel> model_;
    QPointer<QWidget> window_;
    QPointer<ui::GlowModel> glowModel_;
    ui::TranslucentPanel* backing_ = nullptr;
    ui::GlowBorder* glow_ = nullptr;
    bool started_ = false;
    std::optional<int> textBlockHeight_;

    QStackedWidget* content_ = nullptr;
    QWidget* progressPage_ = nullptr;
    QWidget* errorPage_ = nullptr;
    MarkdownView* markdownView_ = nullptr;
    QAbstractButton* closeButton_ = nullptr;
    QStackedWidget* copySlot_ = nullptr;
    ui::ExpandableButton* copyButton_ = nullptr;
    ui::ExpandableButton* copiedButton_ = nullptr;
    ui::ExpandableButton* tryAgainButton_ = nullptr;
    ui::ExpandableButton* errorTryAgainButton_ = nullptr;
    QLabel* errorReason_ = nullptr;
};

} // namespace brivane::capture
