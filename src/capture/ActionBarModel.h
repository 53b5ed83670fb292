#pragma once

#include "actions/RewriteStyle.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

namespace brivane::capture {

// The action bar's state and actions: the four action signals that the current selection view
// receives, the two sheet flags, and the hand-over of a picked language or tone.
class ActionBarModel final : public QObject {
    Q_OBJECT
  public:
    // A choice is requested this long after its sheet closed.
    static constexpr std::chrono::milliseconds kChoiceDelay{500};

    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    explicit ActionBarModel(QObject* parent = nullptr);

    // Drops every receiver of the four action signals: a new selection view takes the bar over.
    void disconnectActions();

    // ---- Pickers: whether the language or the tone sheet is shown ----
    bool languagePickerShown() const noexcept { return languagePickerShown_; }
    bool stylePickerShown() const noexcept { return stylePickerShown_; }
    void setLanguagePickerShown(bool showing);
    void setStylePickerShown(bool showing);

    // ---- Bar buttons ----
    // Explain and Answer act at once; Translate and Rewrite open their sheet.
    void explain();
    void answer();
    void translate();
    void rewrite();

    // A label picked in the language sheet ("🇬🇧 English"): the sheet closes at once, and after
    // kChoiceDelay the language without its flag (" English") is requested.
    void onLanguageSelected(const QString& label);
    // A label picked in the tone sheet ("🏛️ Formal"): the sheet closes at once, and after
    // kChoiceDelay its tone (conversational for an unknown label) is requested.
    void onRewriteStyleSelected(const QString& label);

    // Closes an open sheet (tone first, then languages). The action receivers stay.
    void resetSheets();

    // Where delayed choices are scheduled (a single-shot timer on this object by default) and
    // where the two language lines are printed (standard output by default).
    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }
    void setPrinter(std::function<void(const std::string&)> printer) { printer_ = std::move(printer); }

  signals:
    void languagePickerShownChanged(bool showing);
    void stylePickerShownChanged(bool showing);
    // The four actions, received by whichever selection view owns the bar when they fire.
    void explainRequested();
    void answerRequested();
    void translateRequested(const QString& language);
    void rewriteRequested(actions::RewriteStyle style);

  private:
    void print(const QString& line) const;

    bool languagePickerShown_ = false;
    bool stylePickerShown_ = false;
    Scheduler scheduler_;
    std::function<void(const std::string&)> printer_;
};

} // namespace brivane::capture
