/*
 * Serves scripted HTTP responses on a kernel-chosen loopback port over raw POSIX sockets. An
 * accept thread starts one thread per connection, and each of those reads one request, records it,
 * takes the next Scenario, writes its status line, headers and pieces, then closes. Scenarios come
 * first from the queue filled by enqueue() and otherwise from the one set by setScenario(). Pieces
 * can be delayed and sent chunked or raw, and a response can end cleanly, drop or stall until the
 * client leaves or the server stops. Static helpers build streamed chat-completion events in
 * server-sent-events form and common scenarios from them.
 */
#include "support/FakeChatServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace brivane::test {

namespace {

// MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE. Any error
// or zero-byte send returns false, and the caller then stops writing.
bool sendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips spaces and tabs from both ends; an all-blank input gives an empty string.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only the listed codes get their usual phrase; any other status still sends a status line, with
// "Status" as its phrase.
const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Reads one request (headers and a Content-Length body); none if the peer went first.
std::optional<FakeChatServer::Request> readRequest(int socket) {
    std::string buffer;
    char chunk[8192];
    std::size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the headers; any bytes past it already belong to the
    // body.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return std::nullopt;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    FakeChatServer::Request request;
    const std::string head = buffer.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    // The target is the text between the first two spaces: "POST /v1/chat/completions HTTP/1.1"
    // gives "/v1/chat/completions".
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // Walks each header line after the request line. Lines without a colon are skipped, and a
    // repeated name keeps its last value.
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line =
            head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
        }
    }
    // Without Content-Length the body is whatever arrived together with the headers.
    std::size_t length = 0;
    if (const auto it = request.headers.find("content-length"); it != request.headers.end()) {
        length = std::stoul(it->second);
    }
    request.body = buffer.substr(headerEnd + 4);
    // Stops once the body holds at least length bytes; if the connection closes first, the request
    // is dropped.
    while (request.body.size() < length) {
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return std::nullopt;
        }
        request.body.append(chunk, static_cast<std::size_t>(n));
    }
    return request;
}

} // namespace

std::string FakeChatServer::Request::header(const std::string& lowerCaseName) const {
    const auto it = headers.find(lowerCaseName);
    return it == headers.end() ? std::string() : it->second;
}

FakeChatServer::FakeChatServer() {
    listenSocket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenSocket_ < 0) {
        throw std::runtime_error("socket failed");
    }
    const int yes = 1;
    ::setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenSocket_, 64) != 0) {
        ::close(listenSocket_);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t size = sizeof address;
    ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &size);
    // sin_port is in network byte order.
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

FakeChatServer::~FakeChatServer() {
    {
        // stopping_ is set under the lock so waitOrStop and waitUntilStopOrPeerGone see it;
        // notifying then wakes every delayed or stalled writer at once.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    ::shutdown(listenSocket_, SHUT_RDWR);
    // The shutdown above makes the blocked accept() fail, which ends acceptLoop.
    acceptThread_.join();
    ::close(listenSocket_);
    // Threads are swapped out under the lock and joined without it; serve() takes mutex_ when it
    // finishes, so joining while holding the lock would deadlock.
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
        // A client may keep a spare connection open without sending on it: wake its reader.
        for (const int socket : openSockets_) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
}

QUrl FakeChatServer::baseUrl() const {
    // The URL includes the /v1 path prefix.
    return QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(port_));
}

void FakeChatServer::setScenario(Scenario scenario) {
    std::lock_guard lock(mutex_);
    scenario_ = std::move(scenario);
}

void FakeChatServer::enqueue(Scenario scenario) {
    std::lock_guard lock(mutex_);
    // Queued scenarios are each used once, in order, before the fallback from setScenario().
    queued_.push_back(std::move(scenario));
}

std::vector<FakeChatServer::Request> FakeChatServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeChatServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Counts connections that serve() has fully closed, including ones whose request never arrived.
std::size_t FakeChatServer::finishedCount() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void FakeChatServer::acceptLoop() {
    for (;;) {
        const int socket = ::accept(listenSocket_, nullptr, nullptr);
        // The lock is taken only after accept returns, so waiting for a client blocks no one else.
        // A connection accepted once stopping_ is set is closed without being served.
        std::lock_guard lock(mutex_);
        if (socket < 0 || stopping_) {
            if (socket >= 0) {
                ::close(socket);
            }
            return;
        }
        // Tracked so the destructor can shut down a connection whose reader still blocks in recv.
        openSockets_.insert(socket);
        connections_.emplace_back([this, socket] { serve(socket); });
    }
}

FakeChatServer::Scenario FakeChatServer::nextScenario() {
    std::lock_guard lock(mutex_);
    if (!queued_.empty()) {
        Scenario scenario = std::move(queued_.front());
        queued_.pop_front();
        return scenario;
    }
    // Returned as a copy, so the same fallback serves every later request.
    return scenario_;
}

bool FakeChatServer::waitOrStop(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // True when the whole delay passed; false as soon as stopping_ is set, since the notify ends
    // wait_for early.
    return !stopSignal_.wait_for(lock, delay, [this] { return stopping_; });
}

bool FakeChatServer::waitUntilStopOrPeerGone(int socket) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Checks for a stop every 20 ms and, between checks, polls the socket without
            // blocking.
            if (stopSignal_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; })) {
                return false;
            }
        }
        pollfd descriptor{socket, POLLIN, 0};
        if (::poll(&descriptor, 1, 0) > 0) {
            char byte;
            // MSG_PEEK leaves the byte unread; a result of 0 or an error means the peer closed or
            // the socket failed, which ends the stall.
            if (::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
                return false; // the client closed
            }
        }
    }
}

void FakeChatServer::serve(int socket) {
    // One request per connection: the answer always ends with "Connection: close".
    if (std::optional<Request> request = readRequest(socket)) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(*request);
        }
        // Taken after the request is recorded, so requests() already includes it while a delayed
        // answer is being sent.
        const Scenario scenario = nextScenario();
        std::string head =
            "HTTP/1.1 " + std::to_string(scenario.status) + " " + reasonPhrase(scenario.status) + "\r\n";
        if (!scenario.contentType.empty()) {
            head += "Content-Type: " + scenario.contentType + "\r\n";
        }
        // There is never a Content-Length, so without chunked framing the client only knows the
        // body ended when the socket closes.
        head += "Cache-Control: no-cache\r\nConnection: close\r\n";
        if (!scenario.location.empty()) {
            head += "Location: " + scenario.location + "\r\n";
        }
        if (scenario.framing == Framing::chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        }
        head += "\r\n";
        bool alive = sendAll(socket, head);
        for (const Piece& piece : scenario.pieces) {
            // A stop during a delay counts like a dead peer: no further pieces and no ending.
            if (!alive || (piece.delayBefore.count() > 0 && !waitOrStop(piece.delayBefore))) {
                alive = false;
                break;
            }
            if (piece.bytes.empty()) {
                continue; // an empty chunk would end a chunked body
            }
            if (scenario.framing == Framing::chunked) {
                char size[32];
                // The chunk size is in hex, e.g. 300 bytes gives "12c\r\n".
                std::snprintf(size, sizeof size, "%zx\r\n", piece.bytes.size());
                alive = sendAll(socket, size + piece.bytes + "\r\n");
            } else {
                alive = sendAll(socket, piece.bytes);
            }
        }
        if (alive) {
            // Only a live connection gets its ending. complete writes the zero-size last chunk
            // under chunked framing, drop closes straight after the pieces, and stall keeps the
            // socket open.
            switch (scenario.ending) {
            case Ending::complete:
                if (scenario.framing == Framing::chunked) {
                    sendAll(socket, "0\r\n\r\n");
                }
                break;
            case Ending::drop:
                break;
            case Ending::stall:
                waitUntilStopOrPeerGone(socket);
                break;
            }
        }
    }
    ::shutdown(socket, SHUT_RDWR);
    std::lock_guard lock(mutex_);
    // Removed from openSockets_ before close, so the destructor never shuts down a descriptor
    // number the OS may have reused.
    openSockets_.erase(socket);
    ::close(socket);
    // Counted after the socket is closed, so finishedCount() rises only for connections that are
    // fully finished.
    ++finished_;
}

std::string FakeChatServer::jsonEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string FakeChatServer::chunkEvent(const std::optional<std::string>& content,
                                       const std::optional<std::string>& finishReason) {
    // No content gives the empty delta {}, as a stream's closing event carries. The finish reason
    // is quoted but not escaped, so "stop" gives "finish_reason":"stop".
    std::string delta = content ? "{\"content\":\"" + jsonEscape(*content) + "\"}" : "{}";
    std::string finish = finishReason ? "\"" + *finishReason + "\"" : "null";
    // id, created and model are the same in every event.
    return "data: "
           "{\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"created\":1700000000,\"model\":"
           "\"gpt-4o\","
           "\"choices\":[{\"index\":0,\"delta\":" +
           delta + ",\"finish_reason\":" + finish + "}]}\n\n";
}

std::string FakeChatServer::doneEvent() {
    return "data: [DONE]\n\n";
}

// One event per text, then one with the finish reason and no content, then [DONE]; every event but
// [DONE] waits delay first. Two texts give four pieces.
FakeChatServer::Scenario FakeChatServer::answer(const std::vector<std::string>& texts,
                                                std::chrono::milliseconds delay,
                                                const std::string& finishReason) {
    Scenario scenario;
    for (const std::string& text : texts) {
        scenario.pieces.push_back(Piece{chunkEvent(text), delay});
    }
    scenario.pieces.push_back(Piece{chunkEvent(std::nullopt, finishReason), delay});
    scenario.pieces.push_back(Piece{doneEvent(), {}});
    return scenario;
}

FakeChatServer::Scenario FakeChatServer::errorStatus(int status, const std::string& message,
                                                     const std::string& type, const std::string& code) {
    // An empty code is written as JSON null rather than as an empty string.
    std::string codeJson = "null";
    if (!code.empty()) {
        codeJson = std::string("\"").append(jsonEscape(code)).append("\"");
    }
    return json(status, "{\"error\":{\"message\":\"" + jsonEscape(message) + "\",\"type\":\"" +
                            jsonEscape(type) + "\",\"param\":null,\"code\":" + codeJson + "}}");
}

FakeChatServer::Scenario FakeChatServer::keepAlivesOnly(int count, std::chrono::milliseconds interval) {
    Scenario scenario;
    for (int i = 0; i < count; ++i) {
        // Alternates an SSE comment line with a bare newline, each after interval, and sends no
        // data events; count 3 gives comment, newline, comment.
        scenario.pieces.push_back(Piece{i % 2 == 0 ? ": keep-alive\n\n" : "\n", interval});
    }
    return scenario;
}

FakeChatServer::Scenario FakeChatServer::redirect(int status, const std::string& location) {
    // Has no pieces, so the body is empty and the client sees only the status and Location.
    Scenario scenario;
    scenario.status = status;
    scenario.contentType = "text/plain";
    scenario.location = location;
    return scenario;
}

// The whole body goes out as one piece, with no delay.
FakeChatServer::Scenario FakeChatServer::json(int status, const std::string& body) {
    Scenario scenario;
    scenario.status = status;
    scenario.contentType = "application/json";
    scenario.pieces.push_back(Piece{body, {}});
    return scenario;
}

} // namespace brivane::test
