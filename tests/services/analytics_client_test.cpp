#include "services/AnalyticsClient.h"

#include "platform/UserDefaults.h"
#include "support/EventLoopWait.h"
#include "support/FakeChatServer.h"
#include "support/RecordingLogSink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using brivane::services::AnalyticsClient;
using brivane::services::AnalyticsConfiguration;
using brivane::test::FakeChatServer;

namespace {

const QString kInstance = QStringLiteral("0123456789abcdef0123456789abcdef");

// Keeps the user defaults of a test in a folder of its own.
class TemporaryConfigHome {
  public:
    TemporaryConfigHome() : previous_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    }
    ~TemporaryConfigHome() { qputenv("XDG_CONFIG_HOME", previous_); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

AnalyticsConfiguration configurationFor(const FakeChatServer& server) {
    AnalyticsConfiguration configuration;
    configuration.appId = QStringLiteral("1:123:android:abc");
    configuration.apiSecret = QStringLiteral("s3cret");
    configuration.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/mp/collect").arg(server.port()));
    return configuration;
}

} // namespace

TEST(AnalyticsClient, BuildsAMeasurementProtocolBody) {
    // GIVEN an event with two text parameters
    // WHEN its body is built
    const auto body =
        AnalyticsClient::eventBody(kInstance, QStringLiteral("event_translate"),
                                   {{QStringLiteral("user_name"), QStringLiteral("ada@example.com")},
                                    {QStringLiteral("language"), QStringLiteral(" English")}});

    // THEN it names the instance and holds the one event with its parameters as texts
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(QJsonDocument::fromJson(*body).object(),
              (QJsonObject{{QStringLiteral("app_instance_id"), kInstance},
                           {QStringLiteral("events"),
                            QJsonArray{QJsonObject{
                                {QStringLiteral("name"), QStringLiteral("event_translate")},
                                {QStringLiteral("params"),
                                 QJsonObject{{QStringLiteral("user_name"), QStringLiteral("ada@example.com")},
                                             {QStringLiteral("language"), QStringLiteral(" English")}}}}}}}));
}

TEST(AnalyticsClient, KeepsToTheServiceLimits) {
    // GIVEN a name over 40 characters, and a value over 100 characters
    // WHEN bodies are built
    const auto longName = AnalyticsClient::eventBody(kInstance, QString(41, QLatin1Char('e')), {});
    const auto longValue =
        AnalyticsClient::eventBody(kInstance, QStringLiteral("event_explain"),
                                   {{QStringLiteral("user_name"), QString(150, QLatin1Char('u'))}});

    // THEN the event with the long name cannot be sent and the long value is shortened to 100
    EXPECT_FALSE(longName.has_value());
    ASSERT_TRUE(longValue.has_value());
    const auto params = QJsonDocument::fromJson(*longValue)
                            .object()[QStringLiteral("events")][0][QStringLiteral("params")]
                            .toObject();
    EXPECT_EQ(params[QStringLiteral("user_name")].toString().size(), 100);
}

TEST(AnalyticsClient, MakesTheInstanceIdOnceAndKeepsIt) {
    // GIVEN empty user defaults
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("Brivane.conf")), QSettings::IniFormat);

    // WHEN the instance id is asked for twice, and again from a fresh settings object
    const QString first = AnalyticsClient::appInstanceId(settings);
    const QString second = AnalyticsClient::appInstanceId(settings);
    QSettings reopened(dir.filePath(QStringLiteral("Brivane.conf")), QSettings::IniFormat);

    // THEN it is 32 lower-case hex digits, the same every time, and stored
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch())
        << first.toStdString();
    EXPECT_EQ(first, second);
    EXPECT_EQ(AnalyticsClient::appInstanceId(reopened), first);
}

TEST(AnalyticsClient, ReplacesAStoredIdThatIsNotValid) {
    // GIVEN a damaged stored id
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("Brivane.conf")), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(AnalyticsClient::kInstanceIdKey), QStringLiteral("not-an-id"));

    // WHEN the id is asked for
    const QString id = AnalyticsClient::appInstanceId(settings);

    // THEN a new valid one replaces it
    EXPECT_NE(id, QStringLiteral("not-an-id"));
    EXPECT_EQ(id.size(), 32);
}

TEST(AnalyticsClient, PostsTheEventToTheConfiguredStream) {
    // GIVEN a collector and a configured client
    TemporaryConfigHome home;
    FakeChatServer collector;
    collector.setScenario(FakeChatServer::json(204, ""));
    AnalyticsClient client(configurationFor(collector));

    // WHEN an event is logged
    client.logEvent(QStringLiteral("event_explain"),
                    {{QStringLiteral("user_name"), QStringLiteral("ada@example.com")}});

    // THEN one POST arrives with the app id and secret in the query and the event in the body
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return collector.requestCount() == 1; }));
    const auto request = collector.requests().front();
    EXPECT_EQ(request.method, "POST");
    const QUrl target(QString::fromStdString("http://x" + request.target));
    EXPECT_EQ(target.path(), QStringLiteral("/mp/collect"));
    const QUrlQuery query(target);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("firebase_app_id"), QUrl::FullyDecoded),
              QStringLiteral("1:123:android:abc"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("api_secret")), QStringLiteral("s3cret"));
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    const QString instance = body[QStringLiteral("app_instance_id")].toString();
    EXPECT_EQ(instance,
              brivane::platform::UserDefaults::open()->value(AnalyticsClient::kInstanceIdKey).toString());
    EXPECT_EQ(body[QStringLiteral("events")][0][QStringLiteral("name")].toString(),
              QStringLiteral("event_explain"));
}

TEST(AnalyticsClient, AFailedSendIsOnlyLogged) {
    // GIVEN a collector that refuses everything
    TemporaryConfigHome home;
    FakeChatServer collector;
    collector.setScenario(FakeChatServer::json(500, "{}"));
    auto recorded = brivane::test::RecordingLogSink::attach();
    AnalyticsClient client(configurationFor(collector));

    // WHEN an event is logged
    client.logEvent(QStringLiteral("event_answer"), {{QStringLiteral("user_name"), QStringLiteral("a@b.c")}});

    // THEN the caller sees nothing, and a debug line without the secret names the event
    ASSERT_TRUE(brivane::test::processEventsUntil(
        [&] { return !recorded->linesContaining("event_answer").empty(); }));
    for (const auto& line : recorded->linesContaining("event_answer")) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos);
    }
}

TEST(AnalyticsClient, UnconfiguredDropsEventsWithADebugLine) {
    // GIVEN a client without an app id and secret, and a collector that would take anything
    FakeChatServer collector;
    AnalyticsConfiguration configuration;
    configuration.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/mp/collect").arg(collector.port()));
    auto recorded = brivane::test::RecordingLogSink::attach();
    AnalyticsClient client(configuration);

    // WHEN an event is logged
    client.logEvent(QStringLiteral("event_explain"),
                    {{QStringLiteral("user_name"), QStringLiteral("a@b.c")}});
    brivane::test::processEventsFor(50ms);

    // THEN nothing was sent and a debug line says the event was dropped
    EXPECT_FALSE(client.isConfigured());
    EXPECT_EQ(collector.requestCount(), 0U);
    const auto lines = recorded->lines();
    const bool logged = std::any_of(lines.begin(), lines.end(), [](const auto& entry) {
        return entry.second == brivane::logger::Level::debug &&
               entry.first.find("event_explain dropped") != std::string::npos;
    });
    EXPECT_TRUE(logged);
}
