// The program's components as the application makes them: one set of parts wired to each other,
// freed in an order that leaves nothing an answer still uses.
#include "AppDelegateTestSupport.h"
#include "account/AuthManager.h"
#include "app/AppComponents.h"
#include "app/HotkeySettingsView.h"
#include "app/HotkeySettingsViewModel.h"
#include "app/SettingsView.h"
#include "app/SettingsWindow.h"
#include "app/ShortcutNames.h"
#include "app/WindowController.h"
#include "platform/KeyboardShortcuts.h"
#include "services/ChatApiKey.h"
#include "services/OpenAIConfiguration.h"
#include "support/EventLoopWait.h"
#include "support/FakeAuth.h"
#include "support/FakeChatServer.h"
#include "support/RunTask.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace brivane::app {
namespace {

using namespace std::chrono_literals;
using test::FakeAuth;
using test::FakeChatServer;

class AppComponentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        test::useFreshFolders(folder);
        qputenv(services::OpenAIConfiguration::kBaseUrlVariable, chat.baseUrl().toString().toUtf8());
    }
    void TearDown() override { qunsetenv(services::OpenAIConfiguration::kBaseUrlVariable); }

    // The program's components over the loopback backend and chat service, the chat key in memory.
    std::unique_ptr<AppComponents> makeComponents() {
        auto components = std::make_unique<AppComponents>(AppComponents::Options{
            .backend = auth.client, .secrets = std::make_shared<test::MemorySecretStore>()});
        components->chatKey().setStoredKey(QStringLiteral("sk-test"));
        return components;
    }

    QTemporaryDir folder;
    FakeAuth auth;
    FakeChatServer chat;
};

TEST_F(AppComponentsTest, TheSettingsWindowShowsTheProgramsOwnHotKey) {
    // GIVEN the program's components, with a capture shortcut recorded on their hot keys
    auto components = makeComponents();
    components->shortcuts().setShortcut(kCaptureShortcut, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));

    // WHEN the settings window opens
    SettingsView* settings = components->settingsWindow().open();

    // THEN its General tab shows that shortcut: the tab works over the same hot keys
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->generalTab()->viewModel().captureShortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
}

TEST_F(AppComponentsTest, AnAnswerStillStreamingWhenTheProgramIsTakenDownIsStoredWhole) {
    // GIVEN a signed-in program whose chat service answers slowly
    chat.setScenario(FakeChatServer::answer({"late ", "answer"}, 300ms));
    auto components = makeComponents();
    test::runTask(components->auth().signIn(QString::fromStdString(*FakeAuth::kAlice.email),
                                            QString::fromStdString(FakeAuth::kAlice.password)));
    // AND an answer window whose request is under way
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    components->windows().showAnswerWindow(picture, actions::CaptureAction::Explain());
    ASSERT_TRUE(test::processEventsUntil([&] { return chat.requestCount() == 1; }));

    // WHEN the program's components are freed (its windows with them) while the answer streams
    components.reset();

    // THEN the request runs to its end and the whole answer is stored for the user
    ASSERT_TRUE(test::processEventsUntil([&] { return !auth.backend.rows().empty(); }, 10s));
    const QJsonObject row =
        QJsonDocument::fromJson(QByteArray::fromStdString(auth.backend.rows()[0])).object();
    EXPECT_EQ(row.value(QStringLiteral("result")).toString(), QStringLiteral("late answer"));
    EXPECT_EQ(row.value(QStringLiteral("user_id")).toString(), FakeAuth::kAliceUid);
}

} // namespace
} // namespace brivane::app
