#pragma once

#include "capture/PickerList.h"
#include "ui/ExpandableButton.h"
#include "ui/GlowBorder.h"
#include "ui/GlowModel.h"
#include "ui/TranslucentPanel.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QToolButton;

namespace brivane::capture {

class ActionBarModel;

// The action bar's content: Explain, then Answer, Translate and Rewrite as icon buttons that
// show their text on hover, on a translucent rounded back layer with a glowing border. The
// language and tone sheets open as small windows hanging from the bar while their flag is set.
class ActionBar final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCornerRadius = 12;
    static constexpr int kPadding = 4; // transparent margin around the visible bar
    static constexpr double kIconSize = 15.0;

    ActionBar(ActionBarModel* model, ui::GlowModel* glowModel, QWidget* parent = nullptr);
    ~ActionBar() override;

    QToolButton* explainButton() const noexcept { return explain_; }
    ui::ExpandableButton* answerButton() const noexcept { return answer_; }
    ui::ExpandableButton* translateButton() const noexcept { return translate_; }
    ui::ExpandableButton* rewriteButton() const noexcept { return rewrite_; }
    ui::GlowBorder* glow() const noexcept { return glow_; }
    // The open sheets, if any.
    PickerList* languagesSheet() const { return languagesSheet_.data(); }
    PickerList* stylesSheet() const { return stylesSheet_.data(); }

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
    PickerList* openSheet(bool languages);
    static void closeSheet(QPointer<PickerList>& sheet);
    QRect barRect() const;

    ActionBarModel* model_;
    ui::TranslucentPanel* backing_;
    QWidget* content_;
    QToolButton* explain_;
    ui::ExpandableButton* answer_;
    ui::ExpandableButton* translate_;
    ui::ExpandableButton* rewrite_;
    ui::GlowBorder* glow_;
    QPointer<PickerList> languagesSheet_;
    QPointer<PickerList> stylesSheet_;
    std::optional<QPoint> dragOffset_; // pointer minus window position while dragging
};

} // namespace brivane::capture
