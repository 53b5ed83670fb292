#include "capture/ActionBarModel.h"

#include "actions/TranslationLanguages.h"

#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace brivane::capture {

ActionBarModel::ActionBarModel(QObject* parent) : QObject(parent) {
    scheduler_ = [this](std::chrono::milliseconds delay, std::function<void()> work) {
        QTimer::singleShot(delay, this, std::move(work));
    };
    printer_ = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

void ActionBarModel::setShowingLanguagesAlert(bool showing) {
    if (showingLanguages_ == showing) {
        return;
    }
    showingLanguages_ = showing;
    emit showingLanguagesAlertChanged(showing);
}

void ActionBarModel::setShowingConversationalStyleAlert(bool showing) {
    if (showingStyles_ == showing) {
        return;
    }
    showingStyles_ = showing;
    emit showingConversationalStyleAlertChanged(showing);
}

// Each slot is copied before the call: the action may end the capture and a new selection view
// may then replace the slots.
void ActionBarModel::explain() {
    if (const auto handler = button1_) {
        handler();
    }
}

void ActionBarModel::answer() {
    if (const auto handler = button2_) {
        handler();
    }
}

void ActionBarModel::translate() {
    setShowingLanguagesAlert(true);
}

void ActionBarModel::rewrite() {
    setShowingConversationalStyleAlert(true);
}

void ActionBarModel::onLanguageSelected(const QString& label) {
    setShowingLanguagesAlert(false);
    QPointer<ActionBarModel> self(this);
    scheduler_(kChoiceDelay, [self, label] {
        if (!self) {
            return;
        }
        self->print(QStringLiteral("Selected language: ") + label);
        const QString language = actions::TranslationLanguages::languageFromLabel(label);
        self->print(QStringLiteral("Result Selected language: ") + language);
        // The slot is read now: whichever selection view owns the bar at this moment acts.
        if (const auto handler = self->button3_) {
            handler(language);
        }
    });
}

void ActionBarModel::onRewriteStyleSelected(const QString& label) {
    setShowingConversationalStyleAlert(false);
    QPointer<ActionBarModel> self(this);
    scheduler_(kChoiceDelay, [self, label] {
        if (!self) {
            return;
        }
        const actions::RewriteStyle style = actions::rewriteStyleFromLabel(label).value_or(actions::RewriteStyle::conversational);
        if (const auto handler = self->button4_) {
            handler(style);
        }
    });
}

void ActionBarModel::resetSheets() {
    setShowingConversationalStyleAlert(false);
    setShowingLanguagesAlert(false);
}

void ActionBarModel::print(const QString& line) const {
    if (printer_) {
        printer_(line.toStdString());
    }
}

} // namespace brivane::capture
