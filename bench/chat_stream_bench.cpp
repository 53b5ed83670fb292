// Cost of reading a streamed chat answer: the event-stream parser and the chunk decoder over a
// 4,000-piece answer (about a long reply), fed in 16 KiB reads and in 1-byte reads. Prints the
// time per piece, the ratio of 1-byte to 16 KiB reads (near 1 means the cost does not depend on how
// the network cuts the bytes) and the ratio to the answer's own arrival time at 50 pieces a second.
#include "services/ChatChunkDecoder.h"
#include "services/ServerSentEventParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <variant>

using brivane::services::ChatChunkDecoder;
using brivane::services::ServerSentEventParser;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPieces = 4000;
constexpr int kRounds = 5;

std::string makeBody() {
    std::string body;
    for (int i = 0; i < kPieces; ++i) {
        body += "data: {\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"created\":1700000000,"
                "\"model\":\"gpt-4o\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\" word" +
                std::to_string(i) + "\"},\"finish_reason\":null}]}\n\n";
        if (i % 100 == 0) {
            body += ": keep-alive\n\n";
        }
    }
    body += "data: [DONE]\n\n";
    return body;
}

// Seconds for one pass; fails loudly if a piece is lost.
double pass(const std::string& body, std::size_t readSize) {
    const auto start = Clock::now();
    ServerSentEventParser parser;
    int pieces = 0;
    for (std::size_t pos = 0; pos < body.size(); pos += readSize) {
        for (const auto& event : parser.feed(std::string_view(body).substr(pos, readSize))) {
            if (!ChatChunkDecoder::isDoneMarker(event.data) &&
                std::holds_alternative<brivane::services::ChatStreamResult>(
                    ChatChunkDecoder::decode(event.data))) {
                ++pieces;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (pieces != kPieces) {
        std::fprintf(stderr, "lost pieces: %d of %d\n", pieces, kPieces);
        std::exit(1);
    }
    return seconds;
}

double best(const std::string& body, std::size_t readSize) {
    double fastest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        fastest = std::min(fastest, pass(body, readSize));
    }
    return fastest;
}

} // namespace

int main() {
    const std::string body = makeBody();
    const double large = best(body, 16 * 1024);
    const double tiny = best(body, 1);
    const double arrival = kPieces / 50.0;
    std::printf("answer: %d pieces, %zu bytes\n", kPieces, body.size());
    std::printf("16 KiB reads: %.3f ms total, %.2f us per piece\n", large * 1e3, large * 1e6 / kPieces);
    std::printf("1-byte reads: %.3f ms total, %.2f us per piece\n", tiny * 1e3, tiny * 1e6 / kPieces);
    std::printf("ratio 1-byte / 16 KiB reads: %.2f\n", tiny / large);
    std::printf("ratio of decoding time to arrival time at 50 pieces/s: %.6f\n", large / arrival);
    return 0;
}
