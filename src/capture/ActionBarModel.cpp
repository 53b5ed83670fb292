/*
 * Keeps the two picker flags and turns the bar's clicks into the four action signals. Explain and
 * Answer signal at once, while Translate and Rewrite only raise their sheet's flag. A selection in
 * a sheet lowers the flag first, then hands a job to the scheduler; after kChoiceDelay the job
 * emits the request to whatever receivers are connected then. The scheduler and the printer are
 * replaceable callables that default to a Qt single-shot timer and standard output.
 */
#include "capture/ActionBarModel.h"

#include "actions/TranslationLanguages.h"

#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace brivane::capture {

ActionBarModel::ActionBarModel(QObject* parent) : QObject(parent) {
    // The timer uses this object as its context, so a pending choice is dropped if the model is
    // destroyed first.
    scheduler_ = [this](std::chrono::milliseconds delay, std::function<void()> work) {
        QTimer::singleShot(delay, this, std::move(work));
    };
    printer_ = [](const std::string& line) {
        // The flush makes each line appear at once even when standard output is a pipe.
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

void ActionBarModel::setLanguagePickerShown(bool showing) {
    // Signals only on a real change, so setting the same value twice neither reopens nor recloses
    // a sheet.
    if (languagePickerShown_ == showing) {
        return;
    }
    languagePickerShown_ = showing;
    emit languagePickerShownChanged(showing);
}

void ActionBarModel::setStylePickerShown(bool showing) {
    if (stylePickerShown_ == showing) {
        return;
    }
    stylePickerShown_ = showing;
    emit stylePickerShownChanged(showing);
}

void ActionBarModel::disconnectActions() {
    // Only the four action signals lose their receivers. The two picker signals stay connected to
    // the bar.
    disconnect(this, &ActionBarModel::explainRequested, nullptr, nullptr);
    disconnect(this, &ActionBarModel::answerRequested, nullptr, nullptr);
    disconnect(this, &ActionBarModel::translateRequested, nullptr, nullptr);
    disconnect(this, &ActionBarModel::rewriteRequested, nullptr, nullptr);
}

void ActionBarModel::explain() {
    emit explainRequested();
}

void ActionBarModel::answer() {
    emit answerRequested();
}

void ActionBarModel::translate() {
    setLanguagePickerShown(true);
}

void ActionBarModel::rewrite() {
    setStylePickerShown(true);
}

void ActionBarModel::onLanguageSelected(const QString& label) {
    setLanguagePickerShown(false);
    // A replaced scheduler may run the job after this model is gone; the guard turns that into a
    // no-op.
    QPointer<ActionBarModel> self(this);
    scheduler_(kChoiceDelay, [self, label] {
        if (!self) {
            return;
        }
        self->print(QStringLiteral("Selected language: ") + label);
        const QString language = actions::TranslationLanguages::languageFromLabel(label);
        self->print(QStringLiteral("Result Selected language: ") + language);
        // Emitted now: whichever selection view owns the bar at this moment acts.
        emit self->translateRequested(language);
    });
}

void ActionBarModel::onRewriteStyleSelected(const QString& label) {
    setStylePickerShown(false);
    QPointer<ActionBarModel> self(this);
    scheduler_(kChoiceDelay, [self, label] {
        if (!self) {
            return;
        }
        const actions::RewriteStyle style =
            actions::rewriteStyleFromLabel(label).value_or(actions::RewriteStyle::conversational);
        emit self->rewriteRequested(style);
    });
}

void ActionBarModel::resetSheets() {
    setStylePickerShown(false);
    setLanguagePickerShown(false);
}

void ActionBarModel::print(const QString& line) const {
    // Nothing is printed when the printer was set to an empty function.
    if (printer_) {
        printer_(line.toStdString());
    }
}

} // namespace brivane::capture
