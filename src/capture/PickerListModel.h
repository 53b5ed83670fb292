#pragma once

#include "capture/PickerMode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brivane::capture {

// The picker's state: which list it shows, the single selected row, "Select" and close.
// It only reports the chosen label; closing the sheet after a choice is the caller's work.
class PickerListModel final : public QObject {
    Q_OBJECT
  public:
    PickerListModel(PickerMode mode, std::optional<QString> current, QObject* parent = nullptr);

    PickerMode mode() const noexcept { return mode_; }
    // The 50 language labels or the six tone labels, in their order.
    const QStringList& items() const noexcept { return items_; }
    const std::optional<QString>& current() const noexcept { return current_; }
    bool isPresented() const noexcept { return presented_; }

    // Selects a row by its label; a label the list does not show is ignored.
    void select(const QString& label);
    // Emits itemSelected with the selected label; nothing without a selection.
    void pressSelect();
    // The close button: the sheet goes away, nothing else happens.
    void close();

    static QStringList itemsFor(PickerMode mode);

  signals:
    void currentChanged();
    void presentedChanged(bool presented);
    // "Select" was pressed on this label.
    void itemSelected(const QString& label);

  private:
    PickerMode mode_;
    QStringList items_;
    std::optional<QString> current_;
    bool presented_ = true;
};

} // namespace brivane::capture
