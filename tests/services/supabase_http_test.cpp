// One exchange with the backend: the readable part of its error answers in every shape its
// services use, header values that could split the request, redirects and transfers cut short.
#include "services/SupabaseHttp.h"

#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "support/FakeBackend.h"
#include "support/KeptSession.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using brivane::services::SupabaseClient;
using brivane::services::SupabaseConfig;
using brivane::services::SupabaseError;
using brivane::services::SupabaseHttp;
using brivane::test::FakeBackend;
using brivane::test::MemorySecretStore;
using brivane::test::runTask;

// A server on 127.0.0.1 that answers every connection with the same bytes and hangs up: a
// backend that breaks the protocol in the way a test needs.
class CannedServer {
  public:
    explicit CannedServer(QByteArray answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Answer once the request has arrived, then hang up.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write(answer_);
                    socket->flush();
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

  private:
    QByteArray answer_;
    QTcpServer server_;
};

SupabaseError signInError(SupabaseClient& client) {
    try {
        runTask(client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("p")));
    } catch (const SupabaseError& error) {
        return error;
    }
    ADD_FAILURE() << "the sign-in succeeded";
    return SupabaseError(SupabaseError::Kind::Network, QString());
}

TEST(SupabaseHttpErrorDetails, EveryServiceShapeGivesStatusCodeAndMessage) {
    struct Case {
        int status;
        const char* body;
        int expectedStatus;
        const char* code;
        const char* message;
    };
    // GIVEN the error bodies of auth (three generations), rest and storage, and non-JSON answers
    const std::vector<Case> cases{
        {400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})", 400,
         "invalid_credentials", "Invalid login credentials"},
        {400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})", 400,
         "invalid_grant", "Invalid login credentials"},
        {400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})", 400,
         "invalid_credentials", "Invalid login credentials"},
        {406,
         R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})",
         406, "PGRST116", "JSON object requested, multiple (or no) rows returned"},
        {400,
         R"({"statusCode":"409","code":"ResourceAlreadyExists","error":"Duplicate","message":"The resource already exists"})",
         409, "ResourceAlreadyExists", "The resource already exists"},
        {400, R"({"statusCode":"404","error":"Bucket not found","message":"Bucket not found"})", 404, "",
         "Bucket not found"},
        {401, R"({"message":"Invalid API key"})", 401, "", "Invalid API key"},
        {502, "<html><body>Bad Gateway</body></html>", 502, "", "an answer that is not JSON"},
        {500, "", 500, "", "no details given"},
        {400, R"({"statusCode":"banana","message":"odd"})", 400, "", "odd"},
    };
    for (const Case& c : cases) {
        // WHEN the details are read
        const auto details = SupabaseHttp::errorDetails({c.status, QByteArray(c.body)});
        // THEN status (the body's for storage), code and message are as the service meant them
        EXPECT_EQ(details.status, c.expectedStatus) << c.body;
        EXPECT_EQ(details.code, QString::fromUtf8(c.code)) << c.body;
        EXPECT_EQ(details.message, QString::fromUtf8(c.message)) << c.body;
    }
}

} // namespace

TEST(SupabaseHttpTransport, RedirectsAndTransfersCutShortAreSaidAsSuch) {
    // GIVEN backends that send the request elsewhere, or break off an answer after its headers
    const QByteArray session = R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":{"id":")"
                               R"(5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b"}})";
    const struct {
        const char* name;
        QByteArray answer;
        SupabaseError::Kind kind;
        const char* says;
    } cases[] = {
        {"a redirect to another host",
         "HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.2:9/auth/v1/token\r\n"
         "Content-Length: 0\r\n\r\n",
         SupabaseError::Kind::Network, "redirected to another address; not followed"},
        {"a redirect to https on another host",
         "HTTP/1.1 301 Moved Permanently\r\nLocation: https://evil.example/auth/v1/token\r\n"
         "Content-Length: 0\r\n\r\n",
         SupabaseError::Kind::Network, "redirected to another address; not followed"},
        {"a redirect without a target", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n",
         SupabaseError::Kind::Network, "redirected to another address; not followed"},
        {"a body cut short of its length",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n" + session,
         SupabaseError::Kind::Network, "broke off"},
    };
    for (const auto& c : cases) {
        CannedServer server(c.answer);
        SupabaseClient client(SupabaseConfig{server.url(), QStringLiteral("key")},
                              std::make_shared<MemorySecretStore>());

        // WHEN signing in against it
        const SupabaseError error = signInError(client);

        // THEN it fails as what happened on the way, not as a refusal or an unreadable answer
        EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says))) << c.name << ": " << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("127.0.0.1"))) << c.name << ": " << error.what();
    }
}

TEST(SupabaseHttpTransport, AChunkedAnswerCutShortIsNeverASession) {
    // GIVEN a backend that breaks off a chunked answer in the middle of a chunk. (Qt reports the
    // cut as an error or, when it sees the closed connection first, hands over what came as if
    // whole: either way no session may come of it.)
    const QByteArray session = R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":{"id":")"
                               R"(5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b"}})";
    CannedServer server(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
        QByteArray::number(session.size() * 2, 16) + "\r\n" + session.left(session.size() - 2));
    for (int attempt = 0; attempt < 10; ++attempt) {
        SupabaseClient client(SupabaseConfig{server.url(), QStringLiteral("key")},
                              std::make_shared<MemorySecretStore>());

        // WHEN signing in against it
        const SupabaseError error = signInError(client);

        // THEN it fails as a broken transfer or an unreadable answer
        EXPECT_TRUE(error.kind() == SupabaseError::Kind::Network ||
                    error.kind() == SupabaseError::Kind::InvalidResponse)
            << error.what();
    }
}

TEST(SupabaseHttpHeaders, AKeyThatCouldSplitTheRequestIsRefusedAndNothingIsSent) {
    // GIVEN anonymous keys holding a line break, another control character or a blank
    FakeBackend fake;
    fake.addUser({"5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b", "alice@example.com", "pw"});
    for (const QString& key :
         {fake.anonKey() + QStringLiteral("\r\nX-Injected: from-the-key"), QStringLiteral("anon\nkey"),
          QStringLiteral("anon\x01key"), QStringLiteral("anon key"), QStringLiteral("anon\u0085key")}) {
        const SupabaseConfig config{fake.url(), key};

        // WHEN the program asks whether the backend is usable, and signs in anyway
        SupabaseClient client(config, std::make_shared<MemorySecretStore>());
        const SupabaseError error = signInError(client);

        // THEN it is not configured, the message names the setting, and no request left
        EXPECT_FALSE(config.isConfigured());
        EXPECT_EQ(error.kind(), SupabaseError::Kind::NotConfigured) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("BRIVANE_SUPABASE_ANON_KEY"))) << error.what();
        EXPECT_TRUE(fake.requests().empty());
    }
}

TEST(SupabaseHttpHeaders, ATokenThatCouldSplitTheRequestIsRefusedAndNothingIsSent) {
    // GIVEN a kept session whose access token holds CR LF
    FakeBackend fake;
    const SupabaseConfig config{fake.url(), fake.anonKey()};
    auto secrets = std::make_shared<MemorySecretStore>();
    brivane::test::keepSession(*secrets, config, QStringLiteral("token\r\nX-Injected: from-the-token"),
                               QStringLiteral("5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b"));
    SupabaseClient client(config, secrets);

    // WHEN a row is saved with it
    try {
        runTask(client.rest().insertReturningSingle(QStringLiteral("user_entries"), QJsonObject{},
                                                    QStringLiteral("id")));
        ADD_FAILURE() << "the row was sent";
    } catch (const SupabaseError& error) {
        // THEN it is refused here with a message that says what to do, and nothing reached the backend
        EXPECT_EQ(error.kind(), SupabaseError::Kind::InvalidRequest) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("sign in again"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("X-Injected"))) << error.what();
    }
    EXPECT_TRUE(fake.requests().empty());
}
