#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace brivane::test {

// A small HTTP server on 127.0.0.1 with fixed answers per path, run on its own thread for the
// life of the object. Unknown paths answer 404.
class LoopbackHttpServer {
  public:
    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        // For 3xx answers.
        std::string location;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void setResponse(const std::string& path, Response response);
    int port() const noexcept { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    int requestCount(const std::string& path) const;

  private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Response> responses_;
    std::map<std::string, int> requestCounts_;
};

} // namespace brivane::test
