#pragma once

#include "capture/PickerListModel.h"

#include <QWidget>

class QListWidget;
class QPushButton;
class QToolButton;

namespace brivane::capture {

// The language or tone sheet: a list with single selection, a "Select" button and a small round
// close button in the top trailing corner. All state lives in the view model.
class PickerList final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 250;

    PickerList(std::optional<QString> current, PickerMode mode, QWidget* parent = nullptr);

    PickerListModel& model() noexcept { return *model_; }
    QListWidget* list() const noexcept { return list_; }
    QPushButton* selectButton() const noexcept { return select_; }
    QToolButton* closeButton() const noexcept { return close_; }

  signals:
    // "Select" was pressed on this label.
    void itemSelected(const QString& label);
    // The close button asked for the sheet to go (the caller's presented flag turns false).
    void dismissed();

  private:
    void syncSelection();

    PickerListModel* model_;
    QListWidget* list_;
    QPushButton* select_;
    QToolButton* close_;
};

} // namespace brivane::capture
