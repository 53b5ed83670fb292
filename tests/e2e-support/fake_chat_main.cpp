// The loopback chat-completions fake as a program of its own, for end-to-end tests that start the
// real program against it. Every request gets the same short streamed answer. It prints its base
// URL, then one line per request received, and writes each request's body to the dump folder.
// With --pause-ms, every piece of the answer waits that long, so a test can watch it stream in.
// With --answer-file, the answer is that file's text instead, one piece per line.
//
//   brivane_fake_chat --dump FOLDER [--pause-ms N] [--answer-file FILE]
//
// Output (one line each, flushed):
//   BRIVANE_OPENAI_BASE_URL=http://127.0.0.1:N/v1
//   REQUEST <n> <method> <target> <body bytes>     (the body is in FOLDER/request-<n>.json)
#include "support/FakeChatServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <time.h>

namespace {

int usage() {
    std::fputs("usage: brivane_fake_chat --dump FOLDER [--pause-ms N] [--answer-file FILE]\n", stderr);
    return 2;
}

// The lines of a file, each with its line break, so no piece cuts a character in two.
std::optional<std::vector<std::string>> answerLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line + "\n");
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    long pauseMs = 0;
    std::vector<std::string> answer{"The picture ", "shows a test pattern."};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string argument = argv[i];
        if (argument == "--dump") {
            folder = argv[i + 1];
        } else if (argument == "--pause-ms") {
            pauseMs = std::strtol(argv[i + 1], nullptr, 10);
        } else if (argument == "--answer-file") {
            auto lines = answerLines(argv[i + 1]);
            if (!lines) {
                std::fprintf(stderr, "brivane_fake_chat: cannot read %s\n", argv[i + 1]);
                return 2;
            }
            answer = std::move(*lines);
        } else {
            return usage();
        }
    }
    if (folder.empty() || argc % 2 == 0 || pauseMs < 0) {
        return usage();
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        brivane::test::FakeChatServer server;
        server.setScenario(brivane::test::FakeChatServer::answer(answer, std::chrono::milliseconds(pauseMs)));
        std::printf("BRIVANE_OPENAI_BASE_URL=%s\n", server.baseUrl().toString().toStdString().c_str());
        std::fflush(stdout);

        std::size_t reported = 0;
        const timespec poll{0, 20 * 1000 * 1000};
        for (;;) {
            const auto requests = server.requests();
            for (; reported < requests.size(); ++reported) {
                const auto& request = requests[reported];
                const std::string path = folder + "/request-" + std::to_string(reported + 1) + ".json";
                std::ofstream(path, std::ios::binary) << request.body;
                std::printf("REQUEST %zu %s %s %zu\n", reported + 1, request.method.c_str(),
                            request.target.c_str(), request.body.size());
                std::fflush(stdout);
            }
            if (sigtimedwait(&stopSignals, nullptr, &poll) > 0) {
                break;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brivane_fake_chat: %s\n", error.what());
        return 1;
    }
    return 0;
}
