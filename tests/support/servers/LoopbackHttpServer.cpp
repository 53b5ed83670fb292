/*
 * Answers GET requests on any path from a table of canned responses keyed by path, counting each
 * request per path under one mutex shared with setResponse and requestCount. The constructor binds
 * a free loopback port, runs the listen loop on its own thread, then polls for up to ten seconds
 * until the server runs, so a request sent right after construction finds it listening.
 */
#include "support/LoopbackHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace brivane::test {

LoopbackHttpServer::LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        // Counted before the lookup, so requestCount also sees paths that got the 404.
        ++requestCounts_[request.path];
        const auto found = responses_.find(request.path);
        if (found == responses_.end()) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        response.status = found->second.status;
        if (!found->second.location.empty()) {
            response.set_header("Location", found->second.location);
        }
        response.set_content(found->second.body, found->second.contentType.c_str());
    });
    // bind_to_any_port gives the port it chose, or a value of zero or less when binding failed.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("could not bind a loopback port");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // After ten seconds the wait gives up without an error and the constructor still returns.
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Stop comes first because listen_after_bind blocks until it, and the join would never return.
    server_->stop();
    thread_.join();
}

void LoopbackHttpServer::setResponse(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    responses_[path] = std::move(response);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackHttpServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = requestCounts_.find(path);
    return found == requestCounts_.end() ? 0 : found->second;
}

} // namespace brivane::test
