// The loopback fake backend as a program of its own, for end-to-end tests that start the real
// program against it. It prints its address and anonymous key, then serves until SIGTERM/SIGINT.
//
//   brivane_fake_backend [--port N] [--token-lifetime SECONDS] [--user ID,EMAIL,PASSWORD]...
//
// Output (one line each, flushed):
//   BRIVANE_SUPABASE_URL=http://127.0.0.1:N
//   BRIVANE_SUPABASE_ANON_KEY=<key>
// GET <url>/__fake/state answers the stored rows, objects and the requests seen, as JSON;
// POST <url>/__fake/script with {"route", "status", "body"} plays that answer on the route's next request.
#include "support/FakeBackend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

int usage() {
    std::fputs(
        "usage: brivane_fake_backend [--port N] [--token-lifetime SECONDS] [--user ID,EMAIL,PASSWORD]...\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    int lifetime = 3600;
    std::vector<brivane::test::FakeBackend::User> users;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        const std::string value = argv[++i];
        if (argument == "--port") {
            port = std::atoi(value.c_str());
        } else if (argument == "--token-lifetime") {
            lifetime = std::atoi(value.c_str());
        } else if (argument == "--user") {
            const auto first = value.find(',');
            const auto second = value.find(',', first == std::string::npos ? first : first + 1);
            if (first == std::string::npos || second == std::string::npos) {
                return usage();
            }
            users.push_back({value.substr(0, first), value.substr(first + 1, second - first - 1),
                             value.substr(second + 1)});
        } else {
            return usage();
        }
    }

    // Wait for the stop signals synchronously: block them before the server threads start.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        brivane::test::FakeBackend fake(port);
        fake.setTokenLifetime(std::chrono::seconds(lifetime));
        for (auto& user : users) {
            fake.addUser(std::move(user));
        }
        std::printf("BRIVANE_SUPABASE_URL=%s\n", fake.url().toStdString().c_str());
        std::printf("BRIVANE_SUPABASE_ANON_KEY=%s\n", fake.anonKey().toStdString().c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brivane_fake_backend: %s\n", error.what());
        return 1;
    }
    return 0;
}
