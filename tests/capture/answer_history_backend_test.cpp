// A finished answer stored through the real account pieces against the loopback backend.
#include "capture/AnswerViewModel.h"

#include "account/AuthManager.h"
#include "account/StorageManager.h"
#include "account/SupabasePromptManager.h"
#include "capture/SupabasePromptHistoryWriter.h"
#include "services/SupabaseClient.h"
#include "support/EventLoopWait.h"
#include "support/FakeAnswerStream.h"
#include "support/FakeBackend.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingLogSink.h"
#include "support/RunTask.h"
#include "support/TestAccounts.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace brivane::capture {
namespace {

const test::FakeBackend::User& kAlice = test::TestAccounts::kAlice;
const QString& kAliceUid = test::TestAccounts::kAliceUid;

class AnswerHistoryBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend.addUser(kAlice);
        client = std::make_shared<services::SupabaseClient>(
            services::SupabaseConfig{backend.url(), backend.anonKey()},
            std::make_shared<test::MemorySecretStore>());
        auth = std::make_unique<account::AuthManager>(client);
        prompts = std::make_unique<account::SupabasePromptManager>(*client);
        storage = std::make_unique<account::StorageManager>(*client);
        history = std::make_shared<SupabasePromptHistoryWriter>(*auth, *prompts, *storage);
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::green);
        model = AnswerViewModel::create(picture, actions::CaptureAction::Explain(), {chat, nullptr, history});
        QObject::connect(model.get(), &AnswerViewModel::requestFinished, [this] { ++finished; });
    }
    void TearDown() override { chat->endAll(); }

    void answer(const QString& text) {
        model->sendMessage();
        chat->script(chat->requestCount() == 0 ? 0 : chat->requestCount() - 1)
            ->piece(text, QStringLiteral("stop"));
        ASSERT_TRUE(test::processEventsUntil([&] { return finished == 1; }, std::chrono::seconds(30)));
    }

    test::FakeBackend backend;
    std::shared_ptr<services::SupabaseClient> client;
    std::unique_ptr<account::AuthManager> auth;
    std::unique_ptr<account::SupabasePromptManager> prompts;
    std::unique_ptr<account::StorageManager> storage;
    std::shared_ptr<SupabasePromptHistoryWriter> history;
    std::shared_ptr<test::FakeAnswerStreamFactory> chat = std::make_shared<test::FakeAnswerStreamFactory>();
    std::shared_ptr<AnswerViewModel> model;
    int finished = 0;
};

TEST_F(AnswerHistoryBackendTest, SignedInAnswerBecomesARowAndAPicture) {
    // GIVEN a signed-in user
    test::runTask(auth->signIn(test::TestAccounts::email(kAlice), test::TestAccounts::password(kAlice)));

    // WHEN an answer completes
    answer(QStringLiteral("Photosynthesis turns light into sugar."));

    // THEN one row holds the whole answer under the upper-case user id
    const std::vector<std::string> rows = backend.rows();
    ASSERT_EQ(rows.size(), 1U);
    const QJsonObject row = QJsonDocument::fromJson(QByteArray::fromStdString(rows[0])).object();
    EXPECT_EQ(row.value(QStringLiteral("result")).toString(),
              QStringLiteral("Photosynthesis turns light into sugar."));
    EXPECT_EQ(row.value(QStringLiteral("user_id")).toString(), kAliceUid);
    EXPECT_EQ(row.value(QStringLiteral("prompt_type")).toString(), QStringLiteral("explain"));
    // AND the picture is stored as JPEG under the user and the row's id
    const QString id = row.value(QStringLiteral("id")).toVariant().toString();
    const auto objects = backend.objects();
    ASSERT_EQ(objects.size(), 1U);
    const std::string key = objects.begin()->first;
    EXPECT_EQ(key, "assets/" + kAliceUid.toStdString() + "/" + id.toStdString() + "/picture.jpg");
    EXPECT_EQ(objects.begin()->second.contentType, "image/jpeg");
    EXPECT_EQ(objects.begin()->second.bytes.rfind("\xFF\xD8", 0), 0U);
}

TEST_F(AnswerHistoryBackendTest, SignedOutAnswerTouchesNoBackend) {
    // GIVEN nobody signed in
    // WHEN an answer completes
    answer(QStringLiteral("text"));

    // THEN nothing reached the backend
    EXPECT_TRUE(backend.rows().empty());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(AnswerHistoryBackendTest, RefusedInsertIsLoggedAndNothingIsUploaded) {
    // GIVEN a signed-in user and a backend that refuses the row
    test::runTask(auth->signIn(test::TestAccounts::email(kAlice), test::TestAccounts::password(kAlice)));
    backend.scriptNext("POST /rest/v1/user_entries",
                       {403, R"({"code":"42501","message":"new row violates row-level security policy"})"});

    // WHEN an answer completes
    answer(QStringLiteral("text"));

    // THEN no picture was uploaded and the answer stays shown
    EXPECT_TRUE(backend.objects().empty());
    EXPECT_EQ(model->resultText(), QStringLiteral("text"));
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
}

TEST_F(AnswerHistoryBackendTest, AnEntryIdThatIsNotAUuidIsAFailedSave) {
    // GIVEN a signed-in user and a backend that answers the row with a forged id
    test::runTask(auth->signIn(test::TestAccounts::email(kAlice), test::TestAccounts::password(kAlice)));
    backend.scriptNext(
        "POST /rest/v1/user_entries",
        {201, R"({"id":"7b0e5c1a\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged\u001b[2J"})"});
    auto log = test::RecordingLogSink::attach();

    // WHEN an answer completes
    answer(QStringLiteral("text"));

    // THEN the save is logged as failed, no line holds the forged text, and nothing is uploaded
    EXPECT_EQ(log->linesContaining("Failed to save prompt entry into db: ").size(), 1U);
    EXPECT_TRUE(log->linesContaining("Forged").empty());
    EXPECT_TRUE(log->linesContaining("Save prompt entry id: ").empty());
    EXPECT_TRUE(backend.requestsTo("POST /storage/v1/object").empty());
    EXPECT_TRUE(backend.objects().empty());
}

TEST_F(AnswerHistoryBackendTest, AQuitWhileThePictureUploadsSaysThatTheRowIsStoredAndThePictureIsNot) {
    // GIVEN a signed-in user and a backend whose storage answers only after the quit's grace
    test::runTask(auth->signIn(test::TestAccounts::email(kAlice), test::TestAccounts::password(kAlice)));
    backend.scriptNext("POST /storage/v1/object", {200, R"({"Id":"late","Key":"late"})", "application/json",
                                                   AnswerViewModel::kQuitGrace + std::chrono::seconds(2)});
    auto log = test::RecordingLogSink::attach();

    // WHEN an answer completes and the program quits while its picture uploads
    model->sendMessage();
    chat->script(0)->piece(QStringLiteral("Stored without its picture."), QStringLiteral("stop"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return !backend.requestsTo("POST /storage/v1/object").empty(); }, std::chrono::seconds(30)));
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();

    // THEN one error line names the stored row and says that its picture is not stored
    ASSERT_EQ(backend.rows().size(), 1U);
    const QString id = QJsonDocument::fromJson(QByteArray::fromStdString(backend.rows()[0]))
                           .object()
                           .value(QStringLiteral("id"))
                           .toVariant()
                           .toString();
    const auto lines = log->linesContaining("The program quit while the history was being saved");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("row " + id.toStdString() + " is stored; its picture is not."), std::string::npos)
        << lines[0];
    EXPECT_TRUE(backend.objects().empty());

    // (the late answer comes, so that nothing is left waiting behind the test)
    EXPECT_TRUE(test::processEventsUntil([&] { return finished == 1; }, std::chrono::seconds(30)));
}

} // namespace
} // namespace brivane::capture
