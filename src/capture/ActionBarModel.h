#pragma once

#include "actions/RewriteStyle.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

namespace brivane::capture {

// The action bar's state and actions: the four handler slots that the current selection view
// fills, the two sheet flags, and the hand-over of a picked language or tone to its slot.
class ActionBarModel final : public QObject {
    Q_OBJECT
  public:
    // A choice reaches its slot this long after its sheet closed.
    static constexpr std::chrono::milliseconds kChoiceDelay{500};

    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    explicit ActionBarModel(QObject* parent = nullptr);

    // ---- Handler slots (each new selection view replaces all four) ----
    void setButton1ClickHandler(std::function<void()> handler) { button1_ = std::move(handler); }
    void setButton2ClickHandler(std::function<void()> handler) { button2_ = std::move(handler); }
    void setButton3ClickHandler(std::function<void(const QString&)> handler) { button3_ = std::move(handler); }
    void setButton4ClickHandler(std::function<void(actions::RewriteStyle)> handler) { button4_ = std::move(handler); }
    const std::function<void()>& button1ClickHandler() const noexcept { return button1_; }
    const std::function<void()>& button2ClickHandler() const noexcept { return button2_; }
    const std::function<void(const QString&)>& button3ClickHandler() const noexcept { return button3_; }
    const std::function<void(actions::RewriteStyle)>& button4ClickHandler() const noexcept { return button4_; }

    // ---- Sheets ----
    bool showingLanguagesAlert() const noexcept { return showingLanguages_; }
    bool showingConversationalStyleAlert() const noexcept { return showingStyles_; }
    void setShowingLanguagesAlert(bool showing);
    void setShowingConversationalStyleAlert(bool showing);

    // ---- Bar buttons ----
    // Explain and Answer act at once; Translate and Rewrite open their sheet.
    void explain();
    void answer();
    void translate();
    void rewrite();

    // A label picked in the language sheet ("🇬🇧 English"): the sheet closes at once, and after
    // kChoiceDelay the language without its flag (" English") goes to the Translate slot.
    void onLanguageSelected(const QString& label);
    // A label picked in the tone sheet ("🏛️ Formal"): the sheet closes at once, and after
    // kChoiceDelay its tone (conversational for an unknown label) goes to the Rewrite slot.
    void onRewriteStyleSelected(const QString& label);

    // Closes an open sheet (tone first, then languages). The handler slots stay.
    void resetSheets();

    // Where delayed choices are scheduled (a single-shot timer on this object by default) and
    // where the two language lines are printed (standard output by default).
    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }
    void setPrinter(std::function<void(const std::string&)> printer) { printer_ = std::move(printer); }

  signals:
    void showingLanguagesAlertChanged(bool showing);
    void showingConversationalStyleAlertChanged(bool showing);

  private:
    void print(const QString& line) const;

    std::function<void()> button1_;
    std::function<void()> button2_;
    std::function<void(const QString&)> button3_;
    std::function<void(actions::RewriteStyle)> button4_;
    bool showingLanguages_ = false;
    bool showingStyles_ = false;
    Scheduler scheduler_;
    std::function<void(const std::string&)> printer_;
};

} // namespace brivane::capture
