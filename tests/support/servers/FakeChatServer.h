#pragma once

#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace brivane::test {

// An HTTP/1.1 server on 127.0.0.1 with its own threads, scripted per request: the status, the
// body in pieces with a pause before each, and how the answer ends (normally, by dropping the
// connection, or by going silent). It records every request. Made for chat-completions streams,
// but it answers any path, so other fakes of simple JSON services can use it too.
class FakeChatServer {
  public:
    struct Piece {
        std::string bytes;
        std::chrono::milliseconds delayBefore{0};
    };

    enum class Ending {
        complete, // the body is ended properly
        drop,     // the connection is closed in the middle of the body
        stall,    // nothing more is sent until the client goes or the server stops
    };

    enum class Framing {
        chunked,        // Transfer-Encoding: chunked, one chunk per piece
        closeDelimited, // no length: the body ends when the connection closes
    };

    struct Scenario {
        int status = 200;
        std::string contentType = "text/event-stream"; // none is sent when empty
        std::vector<Piece> pieces;
        Ending ending = Ending::complete;
        Framing framing = Framing::chunked;
        std::string location; // sent as a Location header when not empty
    };

    struct Request {
        std::string method;
        std::string target;                         // path and query as sent
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;

        std::string header(const std::string& lowerCaseName) const;
    };

    FakeChatServer();
    ~FakeChatServer();
    FakeChatServer(const FakeChatServer&) = delete;
    FakeChatServer& operator=(const FakeChatServer&) = delete;

    int port() const noexcept { return port_; }
    // "http://127.0.0.1:<port>/v1"
    QUrl baseUrl() const;

    // The answer to every request that has no queued scenario.
    void setScenario(Scenario scenario);
    // Answers for the next requests, in order of arrival.
    void enqueue(Scenario scenario);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    // Connections whose handler has finished (answered, dropped or released).
    std::size_t finishedCount() const;

    // --- Builders for chat-completions streams ---
    // "data: {chunk}\n\n" with one choice of the given content (none: no "content") and finish reason.
    static std::string chunkEvent(const std::optional<std::string>& content,
                                  const std::optional<std::string>& finishReason = std::nullopt);
    static std::string doneEvent(); // "data: [DONE]\n\n"
    // One piece per text, then a piece with the finish reason, then [DONE].
    static Scenario answer(const std::vector<std::string>& texts, std::chrono::milliseconds delay = {},
                           const std::string& finishReason = "stop");
    // A JSON error body like the service's: {"error":{"message":...,"type":...,"param":null,"code":...}}
    static Scenario errorStatus(int status, const std::string& message,
                                const std::string& type = "invalid_request_error",
                                const std::string& code = "");
    // A stream that sends only ": keep-alive" comments (and blank lines), `count` of them, `interval` apart.
    static Scenario keepAlivesOnly(int count, std::chrono::milliseconds interval);
    // A plain JSON answer.
    static Scenario json(int status, const std::string& body);
    // A redirect (e.g. 307) to `location`.
    static Scenario redirect(int status, const std::string& location);
    // Escapes a text for a JSON string (without the quotes).
    static std::string jsonEscape(const std::string& text);

  private:
    void acceptLoop();
    void serve(int socket);
    Scenario nextScenario();
    bool waitOrStop(std::chrono::milliseconds delay);
    bool waitUntilStopOrPeerGone(int socket);

    int listenSocket_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    Scenario scenario_;
    std::deque<Scenario> queued_;
    std::vector<Request> requests_;
    std::size_t finished_ = 0;
    std::vector<std::thread> connections_;
    std::set<int> openSockets_;
    std::thread acceptThread_;
};

} // namespace brivane::test
