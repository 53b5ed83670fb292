#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace brivane::test {

// A loopback stand-in for the hosted backend: auth (password and refresh grants, user, global
// logout), the REST insert into "user_entries" and uploads into the bucket "assets", in the
// documented answer shapes. It runs on its own thread; every answer can be scripted per route.
// Access tokens are HS256 JSON Web Tokens with an expiry, bound to a session that logout ends.
class FakeBackend {
  public:
    struct User {
        std::string id; // lower-case UUID, as the backend writes it
        std::optional<std::string> email;
        std::string password;
    };

    // One answer to play instead of the normal behaviour.
    struct Scripted {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        // Waits this long before answering (or until the fake stops).
        std::chrono::milliseconds delay{0};
    };

    // What reached the fake.
    struct Request {
        std::string method;
        std::string path; // decoded, without the query
        std::string query;
        std::multimap<std::string, std::string> headers; // names in lower case
        std::string body;
        std::string header(const std::string& name) const;
    };

    struct StoredObject {
        std::string bytes;
        std::string contentType;
        std::string cacheControl;
        std::string ownerId;
    };

    // Listens on 127.0.0.1 at `port` (0: any free port).
    explicit FakeBackend(int port = 0);
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    QString url() const;
    int port() const { return port_; }
    // The anonymous key the fake accepts as "apikey".
    QString anonKey() const;

    void addUser(User user);
    // Lifetime of new access tokens (expires_in).
    void setTokenLifetime(std::chrono::seconds lifetime);
    // The next request on `route` ("POST /auth/v1/token", "POST /rest/v1/user_entries",
    // "POST /storage/v1/object", "POST /auth/v1/logout", "GET /auth/v1/user") gets `answer`.
    // Storage routes match by prefix.
    void scriptNext(const std::string& route, Scripted answer);
    // Ends every session (as an administrator would); kept refresh tokens stop working.
    void endAllSessions();

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& route) const;
    std::vector<std::string> rows() const;               // inserted rows as stored JSON text
    std::map<std::string, StoredObject> objects() const; // by key "assets/<path>"

    // Rows, objects (key, size, type, cache control) and requests (with their header names) as JSON; also
    // served at GET /__fake/state for a test that runs the fake as a separate process (which scripts answers
    // with POST /__fake/script, {"route", "status", "body"}).
    std::string stateJson() const;

    // An HS256 token for `userId` with `lifetime`, bound to a new session.
    std::string issueAccessToken(const std::string& userId, std::chrono::seconds lifetime);

  private:
    struct Session {
        std::string userId;
        std::string refreshToken;
        bool refreshUsed = false;
    };

    void handle(const httplib::Request& request, httplib::Response& response);
    bool playScripted(const std::string& route, httplib::Response& response);
    void handleToken(const httplib::Request& request, httplib::Response& response);
    void handleUser(const httplib::Request& request, httplib::Response& response);
    void handleLogout(const httplib::Request& request, httplib::Response& response);
    void handleInsert(const httplib::Request& request, httplib::Response& response);
    void handleUpload(const httplib::Request& request, httplib::Response& response);

    std::string sessionAnswer(const User& user);
    // The user id of a valid bearer token, or none (then `reason` says why).
    std::optional<std::string> verify(const httplib::Request& request, std::string& reason);
    std::string sign(const std::string& payload) const;
    std::string newUuid();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::string secret_ = "fake-backend-signing-secret";

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<User> users_;
    std::chrono::seconds tokenLifetime_{3600};
    std::map<std::string, std::deque<Scripted>> scripts_;
    std::vector<Request> requests_;
    std::map<std::string, Session> sessions_; // by session id
    std::vector<std::string> rows_;
    std::map<std::string, StoredObject> objects_;
    unsigned long long counter_ = 0;
};

} // namespace brivane::test
