// The action bar's state: its four action signals, its two sheets and the delayed hand-over of a choice.
#include "capture/ActionBarModel.h"

#include "support/EventLoopWait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace brivane::capture;
using namespace brivane::actions;

namespace {

// Keeps delayed work until the test runs it, and remembers the delays asked for.
struct FakeScheduler {
    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::function<void()>> work;

    ActionBarModel::Scheduler scheduler() {
        return [this](std::chrono::milliseconds delay, std::function<void()> item) {
            delays.push_back(delay);
            work.push_back(std::move(item));
        };
    }
    void runAll() {
        for (auto& item : std::exchange(work, {})) {
            item();
        }
    }
};

class ActionBarModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model.setScheduler(timer.scheduler());
        model.setPrinter([this](const std::string& line) { printed.push_back(line); });
        QObject::connect(&model, &ActionBarModel::explainRequested, [this] { calls.push_back("explain"); });
        QObject::connect(&model, &ActionBarModel::answerRequested, [this] { calls.push_back("answer"); });
        QObject::connect(&model, &ActionBarModel::translateRequested,
                         [this](const QString& language) { translated = language; });
        QObject::connect(&model, &ActionBarModel::rewriteRequested,
                         [this](RewriteStyle style) { rewritten = style; });
    }

    ActionBarModel model;
    FakeScheduler timer;
    std::vector<std::string> printed;
    std::vector<std::string> calls;
    std::optional<QString> translated;
    std::optional<RewriteStyle> rewritten;
};

} // namespace

TEST_F(ActionBarModelTest, ExplainAndAnswerActAtOnceWithoutASheet) {
    // WHEN Explain, then Answer is pressed
    model.explain();
    model.answer();
    // THEN both handlers ran at once, in order, with no sheet and nothing scheduled
    EXPECT_EQ(calls, (std::vector<std::string>{"explain", "answer"}));
    EXPECT_FALSE(model.languagePickerShown());
    EXPECT_FALSE(model.stylePickerShown());
    EXPECT_TRUE(timer.work.empty());
}

TEST_F(ActionBarModelTest, EnglishReachesTheTranslateSlotWithItsLeadingBlankHalfASecondLater) {
    // GIVEN the language sheet, opened by Translate
    QSignalSpy sheet(&model, &ActionBarModel::languagePickerShownChanged);
    model.translate();
    ASSERT_TRUE(model.languagePickerShown());

    // WHEN "🇬🇧 English" is picked
    model.onLanguageSelected(QStringLiteral("🇬🇧 English"));

    // THEN the sheet closes at once, and nothing more happens before the half second
    EXPECT_FALSE(model.languagePickerShown());
    ASSERT_EQ(sheet.count(), 2);
    EXPECT_EQ(sheet.at(1).at(0).toBool(), false);
    EXPECT_EQ(timer.delays, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)});
    EXPECT_TRUE(printed.empty());
    EXPECT_FALSE(translated.has_value());

    // WHEN the half second has passed
    timer.runAll();

    // THEN the two lines are printed and the receiver gets " English"
    EXPECT_EQ(printed, (std::vector<std::string>{"Selected language: 🇬🇧 English",
                                                 "Result Selected language:  English"}));
    EXPECT_EQ(translated, QStringLiteral(" English"));
}

TEST_F(ActionBarModelTest, LanguageTextsDropOnlyTheFirstCharacter) {
    const struct {
        QString label;
        QString language;
    } cases[] = {
        {QStringLiteral("🇨🇳 Chinese (Mandarin)"), QStringLiteral(" Chinese (Mandarin)")},
        {QStringLiteral("🇮🇳 Tamil"), QStringLiteral(" Tamil")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        // GIVEN a picked label WHEN its delay passes THEN the receiver gets the label without its flag
        translated.reset();
        model.onLanguageSelected(c.label);
        timer.runAll();
        EXPECT_EQ(translated, c.language) << c.label.toStdString();
    }
}

TEST_F(ActionBarModelTest, EachToneArrivesAsItselfAndAnUnknownLabelAsConversational) {
    for (RewriteStyle style : kAllRewriteStyles) {
        // GIVEN the tone sheet WHEN a tone is picked and the delay passes
        model.rewrite();
        ASSERT_TRUE(model.stylePickerShown());
        rewritten.reset();
        model.onRewriteStyleSelected(rewriteStyleLabel(style));
        EXPECT_FALSE(model.stylePickerShown());
        EXPECT_FALSE(rewritten.has_value());
        timer.runAll();
        // THEN the Rewrite receiver gets that tone, and nothing is printed
        EXPECT_EQ(rewritten, style) << rewriteStyleCaseName(style).toStdString();
    }
    EXPECT_TRUE(printed.empty());

    model.onRewriteStyleSelected(QStringLiteral("Formal")); // no flag: not a tone's label
    timer.runAll();
    EXPECT_EQ(rewritten, RewriteStyle::conversational);
}

TEST_F(ActionBarModelTest, AChoiceGoesToTheReceiverConnectedWhenItsDelayEnds) {
    // GIVEN a language picked while one selection view owned the bar
    model.onLanguageSelected(QStringLiteral("🇫🇷 French"));
    // WHEN a newer selection view takes the bar over before the delay ends
    std::optional<QString> newer;
    model.disconnectActions();
    QObject::connect(&model, &ActionBarModel::translateRequested,
                     [&newer](const QString& language) { newer = language; });
    timer.runAll();
    // THEN the newer handler acts and the old one does not
    EXPECT_EQ(newer, QStringLiteral(" French"));
    EXPECT_FALSE(translated.has_value());

    // AND with no receiver a choice does nothing
    model.disconnectActions();
    model.onLanguageSelected(QStringLiteral("🇫🇷 French"));
    timer.runAll();
}

TEST_F(ActionBarModelTest, ResetClosesAnOpenSheetAndKeepsTheReceivers) {
    // GIVEN both sheet flags set
    model.translate();
    model.rewrite();
    QSignalSpy languages(&model, &ActionBarModel::languagePickerShownChanged);
    QSignalSpy styles(&model, &ActionBarModel::stylePickerShownChanged);

    // WHEN the bar is reset twice
    model.resetSheets();
    model.resetSheets();

    // THEN both closed once and the second reset changed nothing; the receivers still act
    EXPECT_FALSE(model.languagePickerShown());
    EXPECT_FALSE(model.stylePickerShown());
    EXPECT_EQ(languages.count(), 1);
    EXPECT_EQ(styles.count(), 1);
    model.explain();
    EXPECT_EQ(calls, std::vector<std::string>{"explain"});
}

TEST_F(ActionBarModelTest, TheRealTimerHandsTheChoiceOverOnTheEventLoop) {
    // GIVEN the default scheduler
    ActionBarModel real;
    std::optional<QString> language;
    real.setPrinter([](const std::string&) {});
    QObject::connect(&real, &ActionBarModel::translateRequested,
                     [&language](const QString& text) { language = text; });

    // WHEN English is picked
    real.onLanguageSelected(QStringLiteral("🇬🇧 English"));

    // THEN nothing happens inside the call, and " English" arrives from the event loop
    EXPECT_FALSE(language.has_value());
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return language.has_value(); }));
    EXPECT_EQ(*language, QStringLiteral(" English"));
}

TEST_F(ActionBarModelTest, APendingChoiceOfADestroyedModelDoesNothing) {
    // GIVEN a choice pending on a model that goes away before its delay ends
    std::optional<QString> language;
    {
        ActionBarModel shortLived;
        shortLived.setScheduler(timer.scheduler());
        QObject::connect(&shortLived, &ActionBarModel::translateRequested,
                         [&language](const QString& text) { language = text; });
        shortLived.onLanguageSelected(QStringLiteral("🇬🇧 English"));
    }
    // WHEN the delay ends THEN nothing runs
    timer.runAll();
    EXPECT_FALSE(language.has_value());
}
