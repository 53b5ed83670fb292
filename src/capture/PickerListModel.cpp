/*
 * Holds the picker's labels, its current label and whether the sheet is shown. select and close
 * emit only when their state actually changes, while pressSelect emits on every press that has a
 * selection.
 */
#include "capture/PickerListModel.h"

#include "actions/RewriteStyle.h"
#include "actions/TranslationLanguages.h"

namespace brivane::capture {

QStringList PickerListModel::itemsFor(PickerMode mode) {
    if (mode == PickerMode::languages) {
        return actions::TranslationLanguages::labels();
    }
    QStringList tones;
    // Tone labels follow the order of kAllRewriteStyles.
    for (actions::RewriteStyle style : actions::kAllRewriteStyles) {
        tones << actions::rewriteStyleLabel(style);
    }
    return tones;
}

PickerListModel::PickerListModel(PickerMode mode, std::optional<QString> current, QObject* parent)
    : QObject(parent), mode_(mode), items_(itemsFor(mode)) {
    // A starting label the list does not show leaves nothing selected.
    if (current && items_.contains(*current)) {
        current_ = std::move(current);
    }
}

void PickerListModel::select(const QString& label) {
    if (!items_.contains(label) || current_ == label) {
        return;
    }
    current_ = label;
    emit currentChanged();
}

void PickerListModel::pressSelect() {
    if (current_) {
        emit itemSelected(*current_);
    }
}

void PickerListModel::close() {
    // A second close does nothing, so presentedChanged fires at most once.
    if (!presented_) {
        return;
    }
    presented_ = false;
    emit presentedChanged(false);
}

} // namespace brivane::capture
