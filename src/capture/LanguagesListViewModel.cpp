/*
 * Holds the items of a picker, either the translation language labels or the rewrite style labels,
 * chosen by mode at construction. The current item is always one of those items or none. select()
 * changes it and signals the change, pressSelect() hands it to the callback, and close() clears
 * the presented flag.
 */
#include "capture/LanguagesListViewModel.h"

#include "capture/RewriteStyle.h"
#include "capture/TranslationLanguages.h"

namespace brivane::capture {

QStringList LanguagesListViewModel::itemsFor(ModeSelector mode) {
    if (mode == ModeSelector::languages) {
        return TranslationLanguages::labels();
    }
    // The labels follow the order of kAllRewriteStyles.
    QStringList tones;
    for (RewriteStyle style : kAllRewriteStyles) {
        tones << rewriteStyleLabel(style);
    }
    return tones;
}

LanguagesListViewModel::LanguagesListViewModel(ModeSelector mode, std::optional<QString> current,
                                               std::function<void(const QString&)> onItemSelected,
                                               QObject* parent)
    : QObject(parent), mode_(mode), items_(itemsFor(mode)), onItemSelected_(std::move(onItemSelected)) {
    // A starting value that is not among the items is ignored, leaving no selection.
    if (current && items_.contains(*current)) {
        current_ = std::move(current);
    }
}

void LanguagesListViewModel::select(const QString& label) {
    // Unknown or unchanged labels emit nothing.
    if (!items_.contains(label) || current_ == label) {
        return;
    }
    current_ = label;
    emit currentChanged();
}

void LanguagesListViewModel::pressSelect() {
    // Does nothing while nothing is selected or no callback was given.
    if (current_ && onItemSelected_) {
        onItemSelected_(*current_);
    }
}

void LanguagesListViewModel::close() {
    // Repeated closes emit presentedChanged only once.
    if (!presented_) {
        return;
    }
    presented_ = false;
    emit presentedChanged(false);
}

} // namespace brivane::capture
