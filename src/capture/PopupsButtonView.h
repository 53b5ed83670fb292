#pragma once

#include "capture/LanguagesListView.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QToolButton;

namespace brivane::capture {

class ExpandableButton;
class GlowEffect;
class GlowEffectVM;
class PopupsButtonViewModel;
class VisualEffectView;

// The action bar's content: Explain, then Answer, Translate and Rewrite as icon buttons that
// show their text on hover, on a translucent rounded back layer with a glowing border. The
// language and tone sheets open as small windows hanging from the bar while their flag is set.
class PopupsButtonView final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCornerRadius = 12;
    static constexpr int kPadding = 4; // transparent margin around the visible bar
    static constexpr double kIconSize = 15.0;

    PopupsButtonView(PopupsButtonViewModel* vm, GlowEffectVM* glowVM, QWidget* parent = nullptr);
    ~PopupsButtonView() override;

    QToolButton* explainButton() const noexcept { return explain_; }
    ExpandableButton* answerButton() const noexcept { return answer_; }
    ExpandableButton* translateButton() const noexcept { return translate_; }
    ExpandableButton* rewriteButton() const noexcept { return rewrite_; }
    GlowEffect* glow() const noexcept { return glow_; }
    // The open sheets, if any.
    LanguagesListView* languagesSheet() const { return languagesSheet_.data(); }
    LanguagesListView* stylesSheet() const { return stylesSheet_.data(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Dragging the bar's background moves its window.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void showLanguagesSheet(bool showing);
    void showStylesSheet(bool showing);
    LanguagesListView* openSheet(bool languages);
    static void closeSheet(QPointer<LanguagesListView>& sheet);
    QRect barRect() const;

    PopupsButtonViewModel* vm_;
    VisualEffectView* backing_;
    QWidget* content_;
    QToolButton* explain_;
    ExpandableButton* answer_;
    ExpandableButton* translate_;
    ExpandableButton* rewrite_;
    GlowEffect* glow_;
    QPointer<LanguagesListView> languagesSheet_;
    QPointer<LanguagesListView> stylesSheet_;
    std::optional<QPoint> dragOffset_; // pointer minus window position while dragging
};

} // namespace brivane::capture
